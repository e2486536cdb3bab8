/*
 * Reads the style line of a skin into a text style, and the colour notations used there. Fields
 * are taken by position, and a style word may itself carry a colour, which goes through the same
 * colour parser as the colour field. Keywords are matched in upper case only.
 */
#include "skin/skin_text_style.h"

#include <string>
#include <vector>

#include "core/nimbrel_options.h"
#include "platform/sys/wformat.h"
#include "skin/skin_line_text.h"

bool ParseSkinColour(std::wstring_view text, COLORREF* colour, bool* today) {
  const std::wstring t(text);
  int red = 0, green = 0, blue = 0;
  if (plat::ScanW(t.c_str(), L"%d-%d-%d", &red, &green, &blue) == 3) {
    if (colour)
      *colour = (static_cast<COLORREF>(red) & 0xFF) | (static_cast<COLORREF>(green) << 8) |
                (static_cast<COLORREF>(blue) << 16);
    if (today) *today = false;
    return true;
  }
  auto set = [&](COLORREF c, bool isToday) {
    if (colour) *colour = c;
    if (today) *today = isToday;
    return true;
  };
  if (text.starts_with(L"TODAY")) return set(0x808080, true);
  // Must precede the shorter "HIGHLIGHT" test, which is a prefix of both names and would otherwise
  // claim them.
  if (text.starts_with(L"HIGHLIGHTTEXT") || text.starts_with(L"HIGHLIGHTEXT")) return set(0xFFC0C0, false);
  if (text.starts_with(L"HIGHLIGHT")) return set(0xC0C0C0, false);
  return false;
}

namespace {

// Searches inside the word, so "BOLDITALIC" sets both properties. Upper and lower case exclude
// each other, and the one handled last wins.
void ApplyStyleWord(std::wstring_view word, CSkinTextStyle* style) {
  if (word.find(L"NORMAL") != std::wstring_view::npos) style->weight = 400;
  if (word.find(L"BOLD") != std::wstring_view::npos) style->weight = 700;
  if (word.find(L"UPPER") != std::wstring_view::npos) {
    style->upperCase = true;
    style->lowerCase = false;
  }
  if (word.find(L"LOWER") != std::wstring_view::npos) {
    style->lowerCase = true;
    style->upperCase = false;
  }
  if (word.find(L"ITALIC") != std::wstring_view::npos) style->italic = true;
  if (word.find(L"UNDERLINE") != std::wstring_view::npos) style->underline = true;
  if (word.find(L"SHADOW") != std::wstring_view::npos) style->shadow = true;
  // "GLOWEXPAND-4" does not contain "GLOW-", so it sets the expansion without switching the glow
  // on. An unreadable colour leaves the glow on with kNoColour.
  if (const size_t at = word.find(L"GLOW-"); at != std::wstring_view::npos) {
    style->glow = true;
    if (!ParseSkinColour(word.substr(at + 5), &style->glowColour, nullptr))
      style->glowColour = CSkinTextStyle::kNoColour;
  }
  if (const size_t at = word.find(L"GLOWEXPAND-"); at != std::wstring_view::npos) {
    const std::wstring rest(word.substr(at));
    plat::ScanW(rest.c_str(), L"GLOWEXPAND-%d", &style->glowExpand);
  }
}

void ApplyStyleWords(std::wstring_view words, CSkinTextStyle* style) {
  size_t i = 0;
  while (i < words.size()) {
    while (i < words.size() && words[i] == L' ') ++i;
    size_t end = words.find(L' ', i);
    if (end == std::wstring_view::npos) end = words.size();
    if (end > i) ApplyStyleWord(words.substr(i, end - i), style);
    i = end;
  }
}

}  // namespace

bool ParseTextStyle(const wchar_t* line, CSkinTextStyle* style) {
  if (!style) return false;
  *style = CSkinTextStyle();
  if (!line) return false;
  const std::wstring_view text(line);
  const std::vector<CSkinField> fields = SplitSkinFields(text);
  int counted = 0;
  size_t i = 0;
  // slot is the meaning and i the field; they part when a colour takes three fields. In
  // "Arial,12,BOLD,255,0,0,90" the colour starts at field 3, i moves on to 5, and slot 5 reads the
  // angle from field 6.
  for (int slot = 1; slot <= 5 && i < fields.size(); ++slot, ++i) {
    const std::wstring_view f = fields[i].text;
    switch (slot) {
      case 1:
        style->face = std::wstring(f).c_str();
        ++counted;
        break;
      case 2: {
        const std::wstring t(f);
        float size = 0;
        if (plat::ScanW(t.c_str(), L"%f", &size) == 1) {
          const double factor = g_dpiX >= 120 && g_dpiX <= 140 ? 0.55 : 0.64;
          style->size = static_cast<float>(static_cast<double>(size) * factor);
          ++counted;
        }
        break;
      }
      case 3:
        ApplyStyleWords(f, style);
        ++counted;
        break;
      case 4: {
        if (ParseSkinColour(f, &style->colour, &style->today)) {
          ++counted;
          break;
        }
        // The commas were used up by the split, so the three numbers are scanned from the original
        // line at this field's offset.
        const std::wstring rest(text.substr(fields[i].offset));
        int red = 0, green = 0, blue = 0;
        if (plat::ScanW(rest.c_str(), L"%d,%d,%d", &red, &green, &blue) == 3) {
          style->colour = static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
          style->today = false;
          i += 2;
          ++counted;
        }
        break;
      }
      default: {
        const std::wstring t(f);
        plat::ScanW(t.c_str(), L"%d", &style->angle);
        break;
      }
    }
  }
  // Tested after the factor: a written size of 1.5 becomes 0.96 and so ends as 8.0, as does a
  // missing size.
  if (style->size < 1.0f) style->size = 8.0f;
  // The angle is not counted. On false the style still holds whatever was read.
  return counted >= 4;
}
