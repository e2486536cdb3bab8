/*
 * Converts between wide text and numbers without consulting the process locale. The integer
 * parsers share one front end that splits the text into sign, magnitude and overflow flag, and
 * then apply their own range rules. ParseDouble copies the number into plain ASCII and lets
 * from_chars convert it. The whole-text forms trim first and accept the text when the parser's end
 * pointer lands exactly on its end. The global functions at the bottom are thin wrappers, with
 * WriteRadix producing the digits.
 */
#include "platform/sys/numbers.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "platform/sys/wcrt.h"

namespace plat {
namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsHexDigit(wchar_t c) { return IsDigit(c) || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }

// Other characters give 99, above the highest base of 36, so the digit loop stops there, also at
// the terminating zero.
int DigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'z') return c - L'a' + 10;
  if (c >= L'A' && c <= L'Z') return c - L'A' + 10;
  return 99;
}

// The word must be given in lower case, as only the text is lowered. A shorter text fails at its
// terminator, so nothing behind it is read.
bool MatchWordNoCase(const wchar_t* p, const char* word) {
  for (; *word; ++p, ++word)
    if (ToLowerChar(*p) != static_cast<wchar_t>(*word)) return false;
  return true;
}

// Parses an unsigned magnitude; saturates at UINT64_MAX and reports overflow.
const wchar_t* ParseMagnitude(const wchar_t* p, int base, std::uint64_t* value, bool* overflow, bool* any) {
  std::uint64_t v = 0;
  *overflow = false;
  *any = false;
  for (;; ++p) {
    int d = DigitValue(*p);
    if (d >= base) break;
    *any = true;
    // Tests v * base + d against the maximum without computing it. In base 10, 1844674407370955161
    // may take a further 5 but not a 6. After an overflow the loop goes on, so the end pointer
    // still passes the whole number.
    if (v > (std::numeric_limits<std::uint64_t>::max() - static_cast<unsigned>(d)) /
                static_cast<unsigned>(base)) {
      *overflow = true;
      v = std::numeric_limits<std::uint64_t>::max();
    } else if (!*overflow) {
      v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
  }
  *value = v;
  return p;
}

// Common front of the integer parsers: white space, sign, base prefix, digits.
bool ParseIntegerParts(const wchar_t* text, int base, const wchar_t** end, bool* negative, std::uint64_t* mag,
                       bool* overflow) {
  *negative = false;
  *mag = 0;
  *overflow = false;
  // Set before the checks, so a failure reports the start of the text, white space included.
  if (end) *end = text;
  if (!text || base == 1 || base < 0 || base > 36) return false;
  const wchar_t* p = text;
  while (IsWideSpace(*p)) ++p;
  if (*p == L'+' || *p == L'-') *negative = *p++ == L'-';
  // The prefix counts only with a hex digit behind it: "0xg" is the number 0, ending at the x.
  if ((base == 0 || base == 16) && p[0] == L'0' && (p[1] == L'x' || p[1] == L'X') && IsHexDigit(p[2])) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    // The leading 0 stays in the text as a digit, so "0" alone is still a number.
    base = p[0] == L'0' ? 8 : 10;
  }
  bool any;
  p = ParseMagnitude(p, base, mag, overflow, &any);
  if (!any) return false;
  if (end) *end = p;
  return true;
}

}  // namespace

double ParseDouble(const wchar_t* text, const wchar_t** end) {
  if (end) *end = text;
  if (!text) return 0.0;
  const wchar_t* p = text;
  while (IsWideSpace(*p)) ++p;
  bool negative = false;
  if (*p == L'+' || *p == L'-') negative = *p++ == L'-';
  double value = 0.0;
  const wchar_t* stop = nullptr;
  if (MatchWordNoCase(p, "inf")) {
    stop = p + (MatchWordNoCase(p, "infinity") ? 8 : 3);
    value = std::numeric_limits<double>::infinity();
  } else if (MatchWordNoCase(p, "nan")) {
    stop = p + 3;
    if (*stop == L'(') {  // nan(chars)
      const wchar_t* q = stop + 1;
      while (IsDigit(*q) || (*q >= L'a' && *q <= L'z') || (*q >= L'A' && *q <= L'Z') || *q == L'_') ++q;
      if (*q == L')') stop = q + 1;
    }
    value = std::numeric_limits<double>::quiet_NaN();
  } else {
    bool hex = p[0] == L'0' && (p[1] == L'x' || p[1] == L'X') &&
               (IsHexDigit(p[2]) || (p[2] == L'.' && IsHexDigit(p[3])));
    const wchar_t* q = hex ? p + 2 : p;
    auto isDigit = hex ? IsHexDigit : IsDigit;
    std::string narrow;
    bool digits = false;
    long long leadExp = 0;  // decimal position of the first significant digit, for range errors
    bool seenNonZero = false, afterPoint = false;
    for (;; ++q) {
      if (isDigit(*q)) {
        digits = true;
        if (*q != L'0') seenNonZero = true;
        // Leading zeros before the point do not count: "1234" gives 4, "0.5" gives 0 and "0.001"
        // gives -2.
        if (!afterPoint && seenNonZero) ++leadExp;
        if (afterPoint && !seenNonZero) --leadExp;
        narrow.push_back(static_cast<char>(*q));
      } else if (*q == L'.' && !afterPoint) {
        afterPoint = true;
        narrow.push_back('.');
      } else {
        break;
      }
    }
    // *end still points at text here, which is how a caller tells "no number" from a real 0.
    if (!digits) return 0.0;
    wchar_t expChar = hex ? L'p' : L'e';
    if (ToLowerChar(*q) == expChar) {
      const wchar_t* e = q + 1;
      bool expNeg = false;
      if (*e == L'+' || *e == L'-') expNeg = *e++ == L'-';
      // An exponent letter without digits is not part of the number: "2em" gives 2 and ends at the
      // e.
      if (IsDigit(*e)) {
        narrow.push_back(static_cast<char>(expChar));
        if (expNeg) narrow.push_back('-');
        long long ev = 0;
        for (; IsDigit(*e); ++e) {
          narrow.push_back(static_cast<char>(*e));
          // Capped so that a very long exponent cannot overflow ev; from_chars still gets the full
          // digits.
          if (ev < 100000000) ev = ev * 10 + (*e - L'0');
        }
        leadExp += expNeg ? -ev : ev;
        q = e;
      }
    }
    stop = q;
    auto fmt = hex ? std::chars_format::hex : std::chars_format::general;
    auto res = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value, fmt);
    // from_chars does not store a value in this case, so leadExp decides: "1e400" reaches 401 and
    // becomes HUGE_VAL, "1e-400" reaches -399 and becomes 0.
    if (res.ec == std::errc::result_out_of_range) {
      // Overflow when the number's magnitude is above 1, underflow otherwise.
      value = (seenNonZero && leadExp > 0) ? HUGE_VAL : 0.0;
    } else if (res.ec != std::errc()) {
      return 0.0;
    }
  }
  if (end) *end = stop;
  // The sign goes on last, so "-0" gives negative zero and "-inf" negative infinity.
  return negative ? -value : value;
}

bool TryParseDouble(std::wstring_view text, double* out) {
  std::wstring s(TrimSpace(text));
  if (s.empty()) return false;
  const wchar_t* end = nullptr;
  double v = ParseDouble(s.c_str(), &end);
  // Fails on trailing characters, on a zero character inside the text, and when there is no
  // number, as end is then the start.
  if (end != s.c_str() + s.size()) return false;
  if (out) *out = v;
  return true;
}

LONGLONG ParseInt64(const wchar_t* text, const wchar_t** end, int base) {
  bool negative, overflow;
  std::uint64_t mag;
  if (!ParseIntegerParts(text, base, end, &negative, &mag, &overflow)) return 0;
  constexpr std::uint64_t kMaxPos = static_cast<std::uint64_t>(LLONG_MAX);
  // The negative side reaches one further. Subtracting in unsigned arithmetic turns 2^63 into
  // LLONG_MIN without a signed overflow.
  if (negative) return (overflow || mag > kMaxPos + 1) ? LLONG_MIN : static_cast<LONGLONG>(0 - mag);
  return (overflow || mag > kMaxPos) ? LLONG_MAX : static_cast<LONGLONG>(mag);
}

// Narrows the already saturated 64-bit result, so "3000000000" gives 2147483647.
LONG ParseLong(const wchar_t* text, const wchar_t** end, int base) {
  LONGLONG v = ParseInt64(text, end, base);
  if (v > 0x7FFFFFFF) return 0x7FFFFFFF;
  if (v < -LONGLONG{0x80000000}) return static_cast<LONG>(-0x7FFFFFFF - 1);
  return static_cast<LONG>(v);
}

ULONG ParseULong(const wchar_t* text, const wchar_t** end, int base) {
  bool negative, overflow;
  std::uint64_t mag;
  if (!ParseIntegerParts(text, base, end, &negative, &mag, &overflow)) return 0;
  if (overflow || mag > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  // A minus sign wraps as in wcstoul: "-1" gives the largest ULONG.
  return negative ? static_cast<ULONG>(0 - static_cast<ULONG>(mag)) : static_cast<ULONG>(mag);
}

bool TryParseInt(std::wstring_view text, LONGLONG* out, int base) {
  std::wstring s(TrimSpace(text));
  if (s.empty()) return false;
  bool negative, overflow;
  std::uint64_t mag;
  const wchar_t* end = nullptr;
  if (!ParseIntegerParts(s.c_str(), base, &end, &negative, &mag, &overflow)) return false;
  if (end != s.c_str() + s.size() || overflow) return false;
  // Unlike ParseInt64, a value out of range is refused here, not saturated.
  if (negative ? mag > static_cast<std::uint64_t>(LLONG_MAX) + 1
               : mag > static_cast<std::uint64_t>(LLONG_MAX))
    return false;
  if (out) *out = negative ? static_cast<LONGLONG>(0 - mag) : static_cast<LONGLONG>(mag);
  return true;
}

std::wstring FormatFixed(double value, int precision) {
  if (precision < 0) precision = 6;
  if (std::isnan(value)) return std::signbit(value) ? L"-nan" : L"nan";
  if (std::isinf(value)) return value < 0 ? L"-inf" : L"inf";
  // Digits beyond 1100 after the point are zeros for every double.
  int exact = precision > 1100 ? 1100 : precision;
  // The largest double has 309 digits before the point, so 400 leaves room for those, the sign and
  // the point.
  std::string buf(400 + static_cast<size_t>(exact), '\0');
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, exact);
  std::wstring out(buf.data(), res.ptr);
  out.append(static_cast<size_t>(precision - exact), L'0');
  return out;
}

std::wstring FormatShortest(double value) {
  if (std::isnan(value)) return std::signbit(value) ? L"-nan" : L"nan";
  std::array<char, 64> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  return std::wstring(buf.data(), res.ptr);
}

std::wstring FormatInt(LONGLONG value) {
  std::array<char, 32> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  return std::wstring(buf.data(), res.ptr);
}

}  // namespace plat

double _wtof(const wchar_t* text) { return plat::ParseDouble(text); }
// Base 10 reads no prefix, so "0x10" gives 0.
int _wtoi(const wchar_t* text) { return plat::ParseLong(text, nullptr, 10); }
LONG _wtol(const wchar_t* text) { return plat::ParseLong(text, nullptr, 10); }
LONGLONG _wtoi64(const wchar_t* text) { return plat::ParseInt64(text, nullptr, 10); }

namespace {
wchar_t* WriteRadix(std::uint64_t value, bool negative, wchar_t* buf, int radix) {
  if (!buf) return buf;
  if (radix < 2 || radix > 36) {
    buf[0] = 0;
    return buf;
  }
  // A 64-bit value in radix 2 needs 64 digits. They come out lowest first and are copied back in
  // reverse.
  wchar_t tmp[72];
  int n = 0;
  // Runs at least once, so 0 is written as "0".
  do {
    unsigned d = static_cast<unsigned>(value % static_cast<unsigned>(radix));
    tmp[n++] = static_cast<wchar_t>(d < 10 ? L'0' + d : L'a' + d - 10);
    value /= static_cast<unsigned>(radix);
  } while (value);
  wchar_t* p = buf;
  if (negative) *p++ = L'-';
  while (n) *p++ = tmp[--n];
  *p = 0;
  return buf;
}
}  // namespace

wchar_t* _itow(int value, wchar_t* buf, int radix) {
  // Widened before negation, so the smallest int yields 2147483648 without overflow. In radix 16,
  // -1 takes the line below and gives "ffffffff".
  if (radix == 10 && value < 0)
    return WriteRadix(0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(value)), true, buf, 10);
  return WriteRadix(static_cast<std::uint32_t>(value), false, buf, radix);
}

wchar_t* _ltow(LONG value, wchar_t* buf, int radix) { return _itow(value, buf, radix); }

wchar_t* _ultow(ULONG value, wchar_t* buf, int radix) { return WriteRadix(value, false, buf, radix); }
