/*
 * Converts text between UTF-8, UTF-16, Windows-1252 and wide strings, with a wide string holding
 * one whole code point per wchar_t. The plat functions do the conversion and replace malformed
 * input with kReplacementChar instead of failing; IsValidUtf8 is the strict check that reports it.
 * MultiByteToWideChar and WideCharToMultiByte wrap them in the Win32 calling style: check the
 * arguments, convert into a temporary string, then let CopyOut measure or copy. Nothing here keeps
 * state between calls apart from the error code set through SetLastError.
 */
#include "platform/sys/utf.h"

#include <cstring>

namespace plat {
namespace {

bool IsScalar(std::uint32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

// Surrogate values are not scalars, so a surrogate pair stored as two wchar_t is not joined: each
// half becomes its own replacement character.
std::uint32_t CodePoint(wchar_t c) {
  std::uint32_t cp = static_cast<std::uint32_t>(c);
  return IsScalar(cp) ? cp : kReplacementChar;
}

// Expects a scalar value, since nothing is checked here; callers pass it through CodePoint first.
// The lead byte carries the top bits and each following byte six more: U+20AC gives 0x20AC >> 12 =
// 2, so E2, then 82 and AC.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Windows-1252 bytes 0x80..0x9F; the five undefined ones keep their own value.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80..0x9F the code page matches the first 256 code points, so the byte value is the
// character. The parameter must be unsigned, or high bytes would turn negative and miss the table.
wchar_t Cp1252Char(unsigned char b) {
  if (b >= 0x80 && b <= 0x9F) return static_cast<wchar_t>(kCp1252High[b - 0x80]);
  return static_cast<wchar_t>(b);
}

// The byte for a character, or -1 when the code page has none.
int Cp1252Byte(wchar_t c) {
  std::uint32_t cp = static_cast<std::uint32_t>(c);
  // U+0080..U+009F are left out on purpose: those bytes mean other characters here, so only the
  // values listed in the table can map back. U+20AC is found at index 0 and gives 0x80, while
  // U+0080 gives -1.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == cp) return 0x80 + i;
  return -1;
}

}  // namespace

std::wstring Utf8ToWide(std::string_view in) {
  std::wstring out;
  out.reserve(in.size());
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  size_t n = in.size();
  size_t i = 0;
  while (i < n) {
    unsigned char b = s[i];
    if (b < 0x80) {
      out.push_back(static_cast<wchar_t>(b));
      ++i;
      continue;
    }
    size_t need;
    // Allowed range of the first continuation byte only. Narrowing it for certain lead bytes
    // rejects overlong forms, surrogates and values above U+10FFFF before they are decoded, so the
    // finished cp needs no further check.
    unsigned char lo = 0x80, hi = 0xBF;
    std::uint32_t cp;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;  // overlong
      if (b == 0xED) hi = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;  // overlong
      if (b == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
      // Stray continuation bytes, C0, C1 and F5..FF can never start a sequence; each one yields
      // its own replacement.
      out.push_back(kReplacementChar);
      ++i;
      continue;
    }
    // One replacement for the longest valid start of a sequence, then go on at the byte that broke it.
    size_t j = i + 1;
    bool ok = true;
    for (size_t k = 0; k < need; ++k, ++j) {
      unsigned char lower = k == 0 ? lo : 0x80, upper = k == 0 ? hi : 0xBF;
      if (j >= n || s[j] < lower || s[j] > upper) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (s[j] & 0x3F);
    }
    out.push_back(ok ? static_cast<wchar_t>(cp) : kReplacementChar);
    // After a failure j is at the offending byte, which is decoded afresh: E2 82 41 gives one
    // replacement and then 'A'. It is at least i + 1, so the loop always advances.
    i = j;
  }
  return out;
}

std::string WideToUtf8(std::wstring_view in) {
  std::string out;
  out.reserve(in.size());
  for (wchar_t c : in) AppendUtf8(out, CodePoint(c));
  return out;
}

std::wstring Utf16ToWide(std::u16string_view in) {
  std::wstring out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    std::uint32_t u = in[i];
    // The bounds test comes before in[i + 1] is read, so a high surrogate at the very end falls
    // through to the replacement branch.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (in[i + 1] - 0xDC00)));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out.push_back(kReplacementChar);
    } else {
      out.push_back(static_cast<wchar_t>(u));
    }
  }
  return out;
}

std::u16string WideToUtf16(std::wstring_view in) {
  std::u16string out;
  out.reserve(in.size());
  for (wchar_t c : in) {
    std::uint32_t cp = CodePoint(c);
    if (cp >= 0x10000) {
      // The remaining 20 bits are split in two halves of ten: U+1F600 leaves 0xF600, giving D83D
      // and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

bool HasUtf16LeBom(const void* bytes, size_t byteCount) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  return bytes && byteCount >= 2 && b[0] == 0xFF && b[1] == 0xFE;
}

std::wstring Utf16LeToWide(const void* bytes, size_t byteCount, bool* hadBom) {
  bool bom = HasUtf16LeBom(bytes, byteCount);
  if (hadBom) *hadBom = bom;
  // Tested after hadBom is written, so the caller gets false there for null input too.
  if (!bytes) return {};
  const auto* b = static_cast<const unsigned char*>(bytes);
  // A BOM is only reported for two bytes or more, so byteCount - start cannot underflow.
  size_t start = bom ? 2 : 0;
  std::u16string units;
  units.reserve((byteCount - start) / 2);
  for (size_t i = start; i + 1 < byteCount; i += 2)
    units.push_back(static_cast<char16_t>(b[i] | (b[i + 1] << 8)));
  std::wstring out = Utf16ToWide(units);
  // An odd trailing byte is half a unit; it shows up as one replacement instead of vanishing.
  if ((byteCount - start) % 2 != 0) out.push_back(kReplacementChar);
  return out;
}

std::vector<std::uint8_t> WideToUtf16Le(std::wstring_view wide, bool withBom) {
  std::u16string units = WideToUtf16(wide);
  std::vector<std::uint8_t> out;
  out.reserve(units.size() * 2 + (withBom ? 2 : 0));
  if (withBom) {
    out.push_back(0xFF);
    out.push_back(0xFE);
  }
  for (char16_t u : units) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return out;
}

std::wstring Cp1252ToWide(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  for (char c : bytes) out.push_back(Cp1252Char(static_cast<unsigned char>(c)));
  return out;
}

bool IsValidUtf8(std::span<const std::uint8_t> s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::uint8_t c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    std::uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra, so a sequence cut off by the end of input is
    // invalid.
    if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Smallest code point that needs each length, indexed by the number of continuation bytes. A
    // lower value is overlong: C0 80 decodes to 0, below 0x80, and is refused.
    static const std::uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

}  // namespace plat

namespace {

// Returns true, with the error set, when the call must stop. A zero srcLen is refused, and -1 is
// the only negative length accepted. A null dst is allowed only when dstLen is 0, the size query.
bool BadConversionArgs(UINT codePage, const void* src, int srcLen, const void* dst, int dstLen) {
  if (src && srcLen != 0 && srcLen >= -1 && dstLen >= 0 && (dstLen == 0 || dst) &&
      (codePage == CP_ACP || codePage == CP_UTF8))
    return false;
  SetLastError(ERROR_INVALID_PARAMETER);
  return true;
}

// The size needed when dstLen is 0, else the units copied; 0 and an error when they do not fit.
template <class Str>
int CopyOut(const Str& text, typename Str::value_type* dst, int dstLen) {
  if (text.size() > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int need = static_cast<int>(text.size());
  if (dstLen == 0) return need;
  if (need > dstLen) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The size check above comes first, so a short buffer is left untouched. No terminator is added;
  // dst gets one only if the source text included it.
  std::memcpy(dst, text.data(), text.size() * sizeof(typename Str::value_type));
  return need;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD, const char* src, int srcLen, wchar_t* dst, int dstLen) {
  if (BadConversionArgs(codePage, src, srcLen, dst, dstLen)) return 0;
  // With -1 the terminator is counted as input, so it is converted and included in the returned
  // length; an explicit length converts exactly that many bytes.
  size_t n = srcLen == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcLen);
  std::wstring wide = codePage == CP_UTF8 ? plat::Utf8ToWide(std::string_view(src, n))
                                          : plat::Cp1252ToWide(std::string_view(src, n));
  return CopyOut(wide, dst, dstLen);
}

int WideCharToMultiByte(UINT codePage, DWORD, const wchar_t* src, int srcLen, char* dst, int dstLen,
                        const char* defaultChar, BOOL* usedDefaultChar) {
  if (BadConversionArgs(codePage, src, srcLen, dst, dstLen)) return 0;
  size_t n = srcLen == -1 ? std::wcslen(src) + 1 : static_cast<size_t>(srcLen);
  std::wstring_view in(src, n);
  std::string bytes;
  // Cleared up front, so the flag is defined on the UTF-8 path as well, where defaultChar is not
  // used.
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  if (codePage == CP_UTF8) {
    bytes = plat::WideToUtf8(in);
  } else {
    char fallback = defaultChar ? *defaultChar : '?';
    bytes.reserve(n);
    for (wchar_t c : in) {
      int b = plat::Cp1252Byte(c);
      if (b < 0) {
        if (usedDefaultChar) *usedDefaultChar = TRUE;
        bytes.push_back(fallback);
      } else {
        bytes.push_back(static_cast<char>(b));
      }
    }
  }
  return CopyOut(bytes, dst, dstLen);
}
