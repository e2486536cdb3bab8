// The wide scanner (ScanV, ScanW).
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/sys/numbers.h"
#include "platform/sys/utf.h"
#include "platform/sys/wcrt.h"
#include "platform/sys/wformat.h"
#include "platform/sys/wformat_spec.h"

namespace plat {
namespace {

using namespace wformat_detail;

// Walks the set from left to right: a character followed by '-' and another one is an inclusive
// range, anything else stands for itself. In "0-9_" the first three characters match 0 to 9 and
// the last matches the underscore. A '-' at the end has no right bound and is a literal.
bool InSet(const std::wstring& set, bool negate, wchar_t c) {
  bool found = false;
  for (size_t i = 0; i < set.size() && !found; ++i) {
    if (i + 2 < set.size() && set[i + 1] == L'-') {
      if (c >= set[i] && c <= set[i + 2]) found = true;
      // Together with the loop's own step this passes all three characters of the range.
      i += 2;
    } else if (set[i] == c) {
      found = true;
    }
  }
  return found != negate;
}

// Converts with room for a single byte and stores '?' when that does not give exactly one, so each
// character fills one byte of the destination.
void StoreNarrowChar(char* dest, wchar_t c) {
  BOOL unused = FALSE;
  char tmp[1];
  if (WideCharToMultiByte(CP_ACP, 0, &c, 1, tmp, 1, nullptr, &unused) == 1)
    *dest = tmp[0];
  else
    *dest = '?';
}

// Stores a scanned text into a wide or narrow destination. The width bounds the narrow form in
// bytes as well, so a UTF-8 expansion never writes past a width-sized buffer.
void StoreText(void* dest, bool narrow, const std::wstring& text, size_t width, bool terminate) {
  if (!narrow) {
    auto* d = static_cast<wchar_t*>(dest);
    // The caller already cut the text to the width, so no further limit is needed; the terminator
    // goes one past it.
    std::wmemcpy(d, text.data(), text.size());
    if (terminate) d[text.size()] = 0;
    return;
  }
  auto* d = static_cast<char*>(dest);
  size_t n = 0;
  if (!terminate) {  // %C: one byte per character
    for (wchar_t c : text) StoreNarrowChar(d + n++, c);
    return;
  }
  for (wchar_t c : text) {
    std::string bytes = WideToUtf8(std::wstring_view(&c, 1));
    // Stops before a character that would not fit whole. With width 4 and the text "aé€", the
    // sizes are 1, 2 and 3 bytes: the first two make 3, the third would make 6, so the terminator
    // goes to d[3]. It is not part of the width, so the destination needs width + 1 bytes.
    if (width != static_cast<size_t>(-1) && n + bytes.size() > width) break;
    std::memcpy(d + n, bytes.data(), bytes.size());
    n += bytes.size();
  }
  d[n] = 0;
}

}  // namespace

// Walks the format and the input side by side and returns the number of fields stored. The result
// is -1 for a null argument, or when the input ended before a conversion could start on it.
// Arguments are taken from a copy of the list, so the caller's own list keeps its position.
int ScanV(const wchar_t* text, const wchar_t* fmt, va_list args) {
  if (!text || !fmt) return -1;
  va_list ap;
  va_copy(ap, args);
  const wchar_t* in = text;
  const wchar_t* f = fmt;
  int stored = 0;
  bool inputFailure = false;
  bool anyConversion = false;
  while (*f) {
    // White space in the format matches a run of any length in the input, an empty one included.
    if (IsWideSpace(*f)) {
      while (IsWideSpace(*f)) ++f;
      while (IsWideSpace(*in)) ++in;
      continue;
    }
    if (*f != L'%' || f[1] == L'%') {
      wchar_t want = *f;
      // For "%%" the format moves to the second '%', and white space before the percent sign in
      // the input is skipped; a plain literal skips none.
      if (want == L'%') {
        ++f;
        while (IsWideSpace(*in)) ++in;
      }
      if (!*in) {
        inputFailure = true;
        break;
      }
      if (*in != want) break;
      ++in;
      ++f;
      continue;
    }
    ++f;
    bool suppress = false;
    if (*f == L'*') {
      suppress = true;
      ++f;
    }
    // The largest size_t means no width, so the loops below can compare with it and need no
    // special case. A written width of 0 counts as none too.
    size_t width = static_cast<size_t>(-1);
    if (*f >= L'0' && *f <= L'9') {
      width = ReadNumber(f);
      if (width == 0) width = static_cast<size_t>(-1);
    }
    Size size = ReadSize(f);
    wchar_t conv = *f;
    if (!conv) break;
    ++f;
    // %n stores how many characters were consumed so far and is not counted in the result. It
    // stands before the end-of-input check, so it also works once the whole text is read.
    if (conv == L'n') {
      if (!suppress) *va_arg(ap, int*) = static_cast<int>(in - text);
      continue;
    }
    if (conv != L'c' && conv != L'C' && conv != L'[')
      while (IsWideSpace(*in)) ++in;
    if (!*in) {
      inputFailure = true;
      break;
    }
    // From here on a failure returns the count, even 0, and not -1: "%d" gives 0 on "abc" but -1
    // on an empty text.
    anyConversion = true;
    bool matched = true;
    switch (conv) {
      case L'd':
      case L'i':
      case L'u':
      case L'x':
      case L'X':
      case L'o': {
        // Copy at most `width` characters of the number, then parse that copy.
        std::wstring field;
        for (size_t k = 0; k < width && in[k]; ++k) field.push_back(in[k]);
        int base = conv == L'i' ? 0 : (conv == L'x' || conv == L'X') ? 16 : conv == L'o' ? 8 : 10;
        const wchar_t* end = nullptr;
        bool isSigned = conv == L'd' || conv == L'i';
        LONGLONG sv = 0;
        std::uint64_t uv = 0;
        if (isSigned) {
          sv = ParseInt64(field.c_str(), &end, base);
          uv = static_cast<std::uint64_t>(sv);
        } else {
          // Unsigned fields take a sign too and wrap, as the runtime does.
          const wchar_t* q = field.c_str();
          bool neg = false;
          // Steps past either sign, but only a minus sets neg.
          if (*q == L'+' || *q == L'-') neg = *q++ == L'-';
          LONGLONG mag = ParseInt64(q, &end, base);
          // Without digits, end goes back to the start of the field, so a lone sign is a mismatch
          // and not one consumed character.
          if (end == q) end = field.c_str();
          // Negation wraps modulo 2^64: "-1" becomes all ones, and the 32-bit store below keeps
          // 0xFFFFFFFF.
          uv = neg ? 0 - static_cast<std::uint64_t>(mag) : static_cast<std::uint64_t>(mag);
        }
        if (end == field.c_str()) {
          // The break leaves just the switch; the check of matched after it ends the scan.
          matched = false;
          break;
        }
        in += end - field.c_str();
        // A suppressed field consumes its input but takes no argument and is not counted.
        if (suppress) break;
        switch (size) {
          case kChar:
            *va_arg(ap, signed char*) = static_cast<signed char>(uv);
            break;
          case kShort:
            *va_arg(ap, short*) = static_cast<short>(uv);
            break;
          case kLongLong:
            *va_arg(ap, long long*) = static_cast<long long>(uv);
            break;
          case kPtr:
            *va_arg(ap, std::intptr_t*) = static_cast<std::intptr_t>(uv);
            break;
          // kLong lands here as well, because LONG has 32 bits in this model even where the
          // compiler's long has 64.
          default:
            *va_arg(ap, std::int32_t*) = static_cast<std::int32_t>(uv);
            break;
        }
        ++stored;
        break;
      }
      case L'f':
      case L'F':
      case L'e':
      case L'E':
      case L'g':
      case L'G':
      case L'a':
      case L'A': {
        std::wstring field;
        for (size_t k = 0; k < width && in[k]; ++k) field.push_back(in[k]);
        const wchar_t* end = nullptr;
        double v = ParseDouble(field.c_str(), &end);
        if (end == field.c_str()) {
          matched = false;
          break;
        }
        in += end - field.c_str();
        if (suppress) break;
        // The argument must point to the type the size letter names: double for l, long double for
        // L, float without one.
        if (size == kLong || size == kLongLong)
          *va_arg(ap, double*) = v;
        else if (size == kLongDouble)
          *va_arg(ap, long double*) = v;
        else
          *va_arg(ap, float*) = static_cast<float>(v);
        ++stored;
        break;
      }
      case L's':
      case L'S':
      case L'c':
      case L'C':
      case L'[': {
        // Plain %s, %c and %[ store wide text. An h makes them narrow, and %S and %C are narrow
        // unless l or w is given.
        bool narrow = size == kShort || ((conv == L'S' || conv == L'C') && size != kLong && size != kWide);
        std::wstring set;
        bool negate = false;
        if (conv == L'[') {
          if (*f == L'^') {
            negate = true;
            ++f;
          }
          // A ']' right at the start, or right after '^', belongs to the set and does not close
          // it, as in "[]x]".
          if (*f == L']') set.push_back(*f++);
          while (*f && *f != L']') set.push_back(*f++);
          if (*f != L']') {  // unterminated set: the format is bad
            matched = false;
            break;
          }
          ++f;
        }
        std::wstring field;
        if (conv == L'c' || conv == L'C') {
          // %c takes one character by default and %5c up to five, fewer when the text ends first.
          size_t n = width == static_cast<size_t>(-1) ? 1 : width;
          while (field.size() < n && in[field.size()]) field.push_back(in[field.size()]);
        } else if (conv == L'[') {
          while (field.size() < width && in[field.size()] && InSet(set, negate, in[field.size()]))
            field.push_back(in[field.size()]);
        } else {
          while (field.size() < width && in[field.size()] && !IsWideSpace(in[field.size()]))
            field.push_back(in[field.size()]);
        }
        if (field.empty()) {
          matched = false;
          break;
        }
        in += field.size();
        if (suppress) break;
        void* dest = va_arg(ap, void*);
        StoreText(dest, narrow, field, width, conv != L'c' && conv != L'C');
        ++stored;
        break;
      }
      default:
        matched = false;
        break;
    }
    if (!matched) break;
  }
  va_end(ap);
  if (inputFailure && stored == 0 && !anyConversion) return -1;
  return stored;
}

int ScanW(const wchar_t* text, const wchar_t* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = ScanV(text, fmt, ap);
  va_end(ap);
  return n;
}

}  // namespace plat
