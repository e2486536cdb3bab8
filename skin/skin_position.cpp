/*
 * Turns the text of a skin's position line into pixel numbers and DrawText flags. The line is
 * split into fields: the first four alternate between the horizontal and the vertical parser, and
 * the fifth is read as alignment letters. Both parsers share one routine, where the axis picks the
 * dpi and the size that percentages refer to. Offsets and plain numbers are scaled with the global
 * dpi values in force at the call, so a result does not follow a later dpi change. Sums are made
 * in 64 bits and clamped, which keeps oversized input within int.
 */
#include "skin/skin_position.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "core/nimbrel_options.h"
#include "platform/sys/numbers.h"
#include "platform/sys/wcrt.h"
#include "platform/sys/wformat.h"
#include "skin/skin_line_text.h"

namespace {

int Saturate(std::int64_t v) {
  return static_cast<int>(
      std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Rounds the magnitude and restores the sign afterwards, so a value and its negative scale to
// mirrored results. With dpi 120 and base 96, 15 gives (1800 + 48) / 96 = 19 and -15 gives -19.
int ScaleSkin(int value, bool highRes, bool hidpi, int dpi) {
  const std::int64_t magnitude = value < 0 ? -std::int64_t{value} : std::int64_t{value};
  const std::int64_t sign = value < 0 ? -1 : 1;
  if (highRes && !hidpi) {
    const int base = g_dpiBase;
    if (base < 1) return value;
    return Saturate(sign * ((magnitude * dpi + base / 2) / base));
  }
  if (hidpi && !highRes) {
    if (dpi < 1) return value;
    return Saturate(sign * ((magnitude * 96 + dpi / 2) / dpi));
  }
  return value;
}

enum class Axis { X, Y };

int AxisScale(Axis axis, int value, bool highRes, bool hidpi) {
  return axis == Axis::X ? ScaleSkinX(value, highRes, hidpi) : ScaleSkinY(value, highRes, hidpi);
}

// The order of the tests matters: a percentage also starts with a number, so it must be tried
// before the plain number, and the letter forms come last. A null out still reports whether the
// field parses.
bool ParseSkinValue(Axis axis, std::wstring_view field, int* out, const RECT& parent, bool highRes,
                    bool hidpi, int refWidth, int refHeight) {
  const int width = refWidth >= 1 ? refWidth : parent.right - parent.left;
  const int height = refHeight >= 1 ? refHeight : parent.bottom - parent.top;
  const std::wstring text(field);  // the scanner wants a terminated text
  const wchar_t* f = text.c_str();

  int number = 0;
  // The scan counts 1 as soon as the number is read, whether or not a percent sign follows, hence
  // the separate search for the sign.
  if (text.find(L'%') != std::wstring::npos && plat::ScanW(f, L"%d%%", &number) == 1) {
    int offset = 0;
    int read = 0;
    if (text.find(L'-') != std::wstring::npos) {
      // For "50%-10" the pattern consumes the minus, so offset arrives as 10 and is negated here.
      // With a width of 200 and no scaling the result is 100 - 10 = 90.
      if (plat::ScanW(f, L"%d%%-%d", &read, &offset) == 2)
        offset = Saturate(-std::int64_t{offset});
      else
        offset = 0;
    } else if (text.find(L'+') != std::wstring::npos) {
      if (plat::ScanW(f, L"%d%%+%d", &read, &offset) != 2) offset = 0;
    }
    const std::int64_t size = axis == Axis::X ? width : height;
    if (out)
      *out =
          Saturate(std::int64_t{AxisScale(axis, offset, highRes, hidpi)} + size * std::int64_t{number} / 100);
    return true;
  }
  if (plat::ScanW(f, L"%d", &number) == 1) {
    if (out) *out = AxisScale(axis, number, highRes, hidpi);
    return true;
  }
  std::wstring_view trimmed = field;
  while (!trimmed.empty() && (trimmed.back() == L' ' || trimmed.back() == L'\t')) trimmed.remove_suffix(1);
  // A lone letter names a dimension, not the field's own axis: "H" in an x field gives the height.
  if (trimmed.size() == 1) {
    const wchar_t c = trimmed[0];
    if (c == L'W' || c == L'w') {
      if (out) *out = width;
      return true;
    }
    if (c == L'H' || c == L'h') {
      if (out) *out = height;
      return true;
    }
    return false;
  }
  // Skips the letter and the minus, so "W-10" yields 10; a bare "W-" yields 0 and thus the full
  // width.
  const LONG after = text.size() > 2 ? plat::ParseLong(f + 2) : 0;
  if (text.find(L"W-") != std::wstring::npos || text.find(L"w-") != std::wstring::npos) {
    if (out) *out = Saturate(std::int64_t{width} - ScaleSkinX(after, highRes, hidpi));
    return true;
  }
  if (text.find(L"H-") != std::wstring::npos || text.find(L"h-") != std::wstring::npos) {
    if (out) *out = Saturate(std::int64_t{height} - ScaleSkinY(after, highRes, hidpi));
    return true;
  }
  return false;
}

bool EndsWithNoCase(std::wstring_view text, std::wstring_view tail) {
  return text.size() >= tail.size() && plat::EqualsNoCase(text.substr(text.size() - tail.size()), tail);
}

}  // namespace

int ScaleSkinX(int value, bool highRes, bool hidpi) { return ScaleSkin(value, highRes, hidpi, g_dpiX); }
int ScaleSkinY(int value, bool highRes, bool hidpi) { return ScaleSkin(value, highRes, hidpi, g_dpiY); }

bool ParseSkinX(std::wstring_view field, int* out, const RECT& parent, bool highRes, bool hidpi, int refWidth,
                int refHeight) {
  return ParseSkinValue(Axis::X, field, out, parent, highRes, hidpi, refWidth, refHeight);
}

bool ParseSkinY(std::wstring_view field, int* out, const RECT& parent, bool highRes, bool hidpi, int refWidth,
                int refHeight) {
  return ParseSkinValue(Axis::Y, field, out, parent, highRes, hidpi, refWidth, refHeight);
}

bool ParseSkinPosition(const wchar_t* line, const RECT& parent, bool highRes, bool hidpi, int refWidth,
                       int refHeight, int* x, int* y, int* width, int* height, UINT* format) {
  if (!line) return true;
  const std::wstring_view text(line);
  if (EndsWithNoCase(text, L".TGA") || EndsWithNoCase(text, L".PNG") || EndsWithNoCase(text, L".BMP"))
    return false;
  using FieldParser = bool (*)(std::wstring_view, int*, const RECT&, bool, bool, int, int);
  // Indexed by field number. Index 4 is the alignment and has no entry here, so the field limit
  // passed to the splitter must stay in step with these tables.
  const FieldParser parsers[4] = {ParseSkinX, ParseSkinY, ParseSkinX, ParseSkinY};
  int* const outputs[4] = {x, y, width, height};
  const std::vector<CSkinField> fields = SplitSkinFields(text, 5);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i == 4) {
      if (format) *format = ParseTextAlignment(fields[i].text);
    } else if (!parsers[i](fields[i].text, outputs[i], parent, highRes, hidpi, refWidth, refHeight)) {
      return false;
    }
  }
  return true;
}

// Letters act in order and a later one can undo an earlier one: "CR" ends right-aligned, and "VW"
// ends without DT_SINGLELINE while "WV" keeps it.
UINT ParseTextAlignment(std::wstring_view letters) {
  UINT format = DT_NOPREFIX;
  for (wchar_t c : letters) {
    switch (plat::ToUpperChar(c)) {
      case L'L':
        format &= ~DT_CENTER;
        break;
      case L'C':
        format = (format | DT_CENTER) & ~DT_RIGHT;
        break;
      case L'R':
        format = (format | DT_RIGHT) & ~DT_CENTER;
        break;
      case L'T':
        // DT_TOP is 0, so top alignment is expressed by clearing the other two vertical flags.
        format &= ~(DT_VCENTER | DT_BOTTOM);
        break;
      case L'V':
        format = (format | DT_VCENTER | DT_SINGLELINE) & ~DT_BOTTOM;
        break;
      case L'B':
        format = (format | DT_BOTTOM | DT_SINGLELINE) & ~DT_VCENTER;
        break;
      case L'W':
        format = (format | DT_WORDBREAK) & ~DT_SINGLELINE;
        break;
      case L'E':
        format |= DT_WORD_ELLIPSIS;
        break;
      default:
        break;
    }
  }
  return format;
}
