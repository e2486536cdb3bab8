// The wide formatter (Format, FormatString) and the platform's printf-style entry points.
#include "platform/sys/wformat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/sys/numbers.h"
#include "platform/sys/utf.h"
#include "platform/sys/wcrt.h"
#include "platform/sys/wformat_spec.h"

namespace plat {
namespace {

using namespace wformat_detail;

// Where formatted characters go: a bounded buffer or a growing string, both with a limit.
class Sink {
 public:
  Sink(wchar_t* buf, size_t limit) : buf_(buf), limit_(limit) {}
  Sink(std::wstring* str, size_t limit) : str_(str), limit_(limit) {}

  // Set only when a character was refused, so text that exactly fills the limit does not count as
  // cut.
  bool Full() const { return truncated_; }
  size_t Count() const { return count_; }
  bool Truncated() const { return truncated_; }

  void Put(wchar_t c) {
    if (count_ >= limit_) {
      truncated_ = true;
      return;
    }
    if (buf_)
      buf_[count_] = c;
    else
      str_->push_back(c);
    ++count_;
  }
  void Repeat(wchar_t c, size_t n) {
    n = Room(n);
    if (buf_)
      std::wmemset(buf_ + count_, c, n);
    else
      str_->append(n, c);
    count_ += n;
  }
  void Write(const wchar_t* s, size_t n) {
    n = Room(n);
    if (buf_)
      std::wmemcpy(buf_ + count_, s, n);
    else
      str_->append(s, n);
    count_ += n;
  }
  void WriteAscii(const char* s, size_t n) {
    for (size_t i = 0; i < n && !truncated_; ++i) Put(static_cast<wchar_t>(static_cast<unsigned char>(s[i])));
  }

 private:
  // How many of n characters still fit; marks the cut.
  size_t Room(size_t n) {
    // count_ never passes limit_, so the subtraction cannot wrap. The part of a run that fits is
    // still written.
    size_t room = limit_ - count_;
    if (n <= room) return n;
    truncated_ = true;
    return room;
  }

  wchar_t* buf_ = nullptr;
  std::wstring* str_ = nullptr;
  size_t limit_;
  size_t count_ = 0;
  bool truncated_ = false;
};

struct Spec {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  size_t width = 0;
  // -1 means no precision was given, which differs from 0: for the value zero "%.0d" prints
  // nothing and "%d" prints "0".
  int precision = -1;
  Size size = kDefault;
  wchar_t conv = 0;
};

// Sign/prefix, zero padding and body laid out within the width.
void Emit(Sink& out, const Spec& spec, const char* prefix, size_t prefixLen, size_t zeros,
          const wchar_t* body, size_t bodyLen, size_t innerZeros = 0, size_t innerAt = 0) {
  size_t len = prefixLen + zeros + bodyLen + innerZeros;
  size_t pad = spec.width > len ? spec.width - len : 0;
  if (!spec.left) out.Repeat(L' ', pad);
  out.WriteAscii(prefix, prefixLen);
  out.Repeat(L'0', zeros);
  // Zeros that belong inside the body: for "%.900e" the digits come with 800 decimals, and the
  // other 100 zeros go in at innerAt, before the exponent.
  if (innerZeros) {
    out.Write(body, innerAt);
    out.Repeat(L'0', innerZeros);
    out.Write(body + innerAt, bodyLen - innerAt);
  } else {
    out.Write(body, bodyLen);
  }
  if (spec.left) out.Repeat(L' ', pad);
}

// Builds the digits from the magnitude alone and hands sign, base prefix and zeros to Emit as
// separate pieces. Only signed conversions look at the '+' and space flags.
void FormatInteger(Sink& out, const Spec& spec, std::uint64_t mag, bool negative, bool isSigned) {
  unsigned base = 10;
  bool upper = false;
  switch (spec.conv) {
    case L'x':
      base = 16;
      break;
    case L'X':
      base = 16;
      upper = true;
      break;
    case L'o':
      base = 8;
      break;
    case L'p':
      base = 16;
      upper = true;
      break;
    default:
      break;
  }
  wchar_t digits[72];
  size_t n = 0;
  std::uint64_t v = mag;
  // Digits come out lowest first and are reversed below. Zero yields none, so the minimum digit
  // count supplies its "0".
  while (v) {
    unsigned d = static_cast<unsigned>(v % base);
    digits[n++] = static_cast<wchar_t>(d < 10 ? L'0' + d : (upper ? L'A' : L'a') + d - 10);
    v /= base;
  }
  std::array<wchar_t, 72> body{};
  for (size_t i = 0; i < n; ++i) body[i] = digits[n - 1 - i];

  size_t minDigits = spec.precision >= 0 ? static_cast<size_t>(spec.precision) : 1;
  // A pointer shows its full width, 16 digits where pointers have 8 bytes.
  if (spec.conv == L'p' && spec.precision < 0) minDigits = sizeof(void*) * 2;
  size_t zeros = minDigits > n ? minDigits - n : 0;
  // '#' makes an octal number start with 0, adding one only if the precision has not already done
  // so: 8 gives "010".
  if (spec.alt && base == 8 && zeros == 0 && (n == 0 || body[0] != L'0')) zeros = 1;

  char prefix[3] = {};
  size_t prefixLen = 0;
  if (isSigned) {
    if (negative)
      prefix[prefixLen++] = '-';
    else if (spec.plus)
      prefix[prefixLen++] = '+';
    else if (spec.space)
      prefix[prefixLen++] = ' ';
  }
  if (spec.alt && base == 16 && spec.conv != L'p' && mag != 0) {
    prefix[prefixLen++] = '0';
    prefix[prefixLen++] = upper ? 'X' : 'x';
  }
  // The width is filled with zeros after the sign, but an explicit precision or '-' turns that
  // off. "%05d" of -42 has one sign and two digits, so two zeros are added: "-0042".
  if (spec.zero && !spec.left && spec.precision < 0) {
    size_t len = prefixLen + zeros + n;
    if (spec.width > len) zeros += spec.width - len;
  }
  Emit(out, spec, prefix, prefixLen, zeros, body.data(), n);
}

// Gets the digits of the magnitude from std::to_chars, which ignores the locale, splits them into
// mantissa and exponent, adapts them to the flags and passes the pieces to Emit.
void FormatFloat(Sink& out, const Spec& spec, double value) {
  wchar_t conv = spec.conv;
  bool upper = conv == L'E' || conv == L'F' || conv == L'G' || conv == L'A';
  wchar_t lower = static_cast<wchar_t>(upper ? conv + 32 : conv);
  // signbit also sees the sign of negative zero, which a test for value < 0 would miss: -0.0
  // prints as "-0.000000".
  bool negative = std::signbit(value);
  char prefix[4] = {};
  size_t prefixLen = 0;
  if (negative)
    prefix[prefixLen++] = '-';
  else if (spec.plus)
    prefix[prefixLen++] = '+';
  else if (spec.space)
    prefix[prefixLen++] = ' ';
  double mag = std::fabs(value);

  if (!std::isfinite(mag)) {
    const wchar_t* word = std::isnan(mag) ? (upper ? L"NAN" : L"nan") : (upper ? L"INF" : L"inf");
    Spec plain = spec;
    plain.zero = false;
    // No zeros are passed, so "%06f" of infinity is padded with three blanks instead.
    Emit(out, plain, prefix, prefixLen, 0, word, 3);
    return;
  }

  int precision = spec.precision < 0 ? 6 : spec.precision;
  // Past these many digits every double's expansion is zeros; the rest is padded.
  constexpr int kExactFixed = 1100, kExactSignificant = 800;
  std::string text;
  size_t extraZeros = 0;
  bool stripZeros = false;

  auto fixed = [&](int p) {
    int exact = p > kExactFixed ? kExactFixed : p;
    // The largest double has 309 digits before the point, so 330 spare places hold those and the
    // point.
    text.assign(static_cast<size_t>(exact) + 330, '\0');
    auto r = std::to_chars(text.data(), text.data() + text.size(), mag, std::chars_format::fixed, exact);
    text.resize(static_cast<size_t>(r.ptr - text.data()));
    extraZeros = static_cast<size_t>(p - exact);
  };
  auto scientific = [&](int p) {
    int exact = p > kExactSignificant ? kExactSignificant : p;
    text.assign(static_cast<size_t>(exact) + 16, '\0');
    auto r = std::to_chars(text.data(), text.data() + text.size(), mag, std::chars_format::scientific, exact);
    text.resize(static_cast<size_t>(r.ptr - text.data()));
    extraZeros = static_cast<size_t>(p - exact);
  };

  if (lower == L'f') {
    fixed(precision);
  } else if (lower == L'e') {
    scientific(precision);
  } else if (lower == L'g') {
    int p = precision == 0 ? 1 : precision;
    // Without '#' trailing zeros are stripped anyway, so a larger precision changes nothing and is
    // capped.
    if (p > kExactSignificant + 1) p = spec.alt ? p : kExactSignificant + 1;
    // The exponent the value has once rounded to p significant digits.
    scientific(p - 1);
    int x = std::atoi(text.c_str() + text.find('e') + 1);
    // With the default six digits, 100000 has x = 5 and becomes "100000", while 999999.7 rounds to
    // 1.00000e+06, so x = 6 and it becomes "1e+06". Using p - 1 - x decimals keeps p significant
    // digits: 0.0001 has x = -4 and is written with 9 decimals before stripping.
    if (p > x && x >= -4)
      fixed(p - 1 - x);
    else
      scientific(p - 1);
    stripZeros = !spec.alt;
  } else {  // 'a'
    // to_chars writes no "0x", so it joins the prefix, which keeps zero padding behind it. A
    // double needs at most 13 hex digits after the point, so stopping at 40 loses nothing.
    text.assign(64, '\0');
    std::to_chars_result r =
        spec.precision < 0
            ? std::to_chars(text.data(), text.data() + text.size(), mag, std::chars_format::hex)
            : std::to_chars(text.data(), text.data() + text.size(), mag, std::chars_format::hex,
                            precision > 40 ? 40 : precision);
    text.resize(static_cast<size_t>(r.ptr - text.data()));
    if (spec.precision > 40) extraZeros = static_cast<size_t>(spec.precision - 40);
    prefix[prefixLen++] = '0';
    prefix[prefixLen++] = upper ? 'X' : 'x';
  }

  // Split into mantissa and exponent; trailing zeros and the point follow the flags.
  size_t expPos = text.find_first_of(lower == L'a' ? "p" : "e");
  std::string mant = expPos == std::string::npos ? text : text.substr(0, expPos);
  std::string expo = expPos == std::string::npos ? std::string() : text.substr(expPos);
  if (stripZeros) {
    extraZeros = 0;
    // Only zeros after a point may go; "100" must keep its own.
    if (mant.find('.') != std::string::npos) {
      while (!mant.empty() && mant.back() == '0') mant.pop_back();
      if (!mant.empty() && mant.back() == '.') mant.pop_back();
    }
  } else if (spec.alt && mant.find('.') == std::string::npos) {
    mant.push_back('.');
  }
  std::wstring body;
  body.reserve(mant.size() + expo.size());
  for (char c : mant) body.push_back(static_cast<wchar_t>(c));
  size_t innerAt = body.size();
  for (char c : expo) body.push_back(static_cast<wchar_t>(upper ? (c >= 'a' && c <= 'z' ? c - 32 : c) : c));
  if (upper && lower == L'a')
    for (wchar_t& c : body) c = ToUpperChar(c);

  size_t zeros = 0;
  // Zeros still owed to the precision count towards the width. "%08.2f" of -3.14159 has "-" and
  // "3.14", five characters, so three zeros make "-0003.14".
  if (spec.zero && !spec.left) {
    size_t len = prefixLen + body.size() + extraZeros;
    if (spec.width > len) zeros = spec.width - len;
  }
  Emit(out, spec, prefix, prefixLen, zeros, body.data(), body.size(), extraZeros, innerAt);
}

// n is the length after any precision cut. The zero flag pads text too, though only on the left:
// "%05s" of "ab" gives "000ab".
void FormatText(Sink& out, const Spec& spec, const wchar_t* s, size_t n) {
  size_t pad = spec.width > n ? spec.width - n : 0;
  if (!spec.left) out.Repeat(spec.zero ? L'0' : L' ', pad);
  out.Write(s, n);
  if (spec.left) out.Repeat(L' ', pad);
}

void FormatAll(Sink& out, const wchar_t* fmt, va_list args) {
  if (!fmt) return;
  // Reading from a copy leaves the caller's list where it was.
  va_list ap;
  va_copy(ap, args);
  const wchar_t* p = fmt;
  // Stops once something was refused, so arguments after the cut are never read.
  while (*p && !out.Full()) {
    if (*p != L'%') {
      const wchar_t* run = p;
      while (*p && *p != L'%') ++p;
      out.Write(run, static_cast<size_t>(p - run));
      continue;
    }
    const wchar_t* start = p++;
    Spec spec;
    for (;; ++p) {
      if (*p == L'-')
        spec.left = true;
      else if (*p == L'+')
        spec.plus = true;
      else if (*p == L' ')
        spec.space = true;
      else if (*p == L'#')
        spec.alt = true;
      else if (*p == L'0')
        spec.zero = true;
      else
        break;
    }
    if (*p == L'*') {
      ++p;
      int w = va_arg(ap, int);
      if (w < 0) {
        spec.left = true;
        // INT32_MIN has no positive counterpart, so negating it would overflow.
        w = w == INT32_MIN ? INT32_MAX : -w;
      }
      spec.width = static_cast<size_t>(w) > kMaxWidth ? kMaxWidth : static_cast<size_t>(w);
    } else {
      spec.width = ReadNumber(p);
    }
    if (*p == L'.') {
      ++p;
      if (*p == L'*') {
        ++p;
        int pr = va_arg(ap, int);
        // A negative precision from the arguments counts as none given, and a large one is held to
        // kMaxWidth.
        spec.precision =
            pr < 0 ? -1 : (static_cast<size_t>(pr) > kMaxWidth ? static_cast<int>(kMaxWidth) : pr);
      } else {
        spec.precision = static_cast<int>(ReadNumber(p));
      }
    }
    spec.size = ReadSize(p);
    spec.conv = *p;
    if (!*p) {  // cut-off specification: shown as written
      out.Write(start, static_cast<size_t>(p - start));
      break;
    }
    ++p;
    switch (spec.conv) {
      case L'd':
      case L'i': {
        // Small types arrive promoted to int and are cut back here: 70000 read as kShort gives
        // 4464. kLong has no case of its own and is read as int, following the 32-bit model.
        std::int64_t v;
        switch (spec.size) {
          case kChar:
            v = static_cast<signed char>(va_arg(ap, int));
            break;
          case kShort:
            v = static_cast<short>(va_arg(ap, int));
            break;
          case kLongLong:
            v = va_arg(ap, long long);
            break;
          case kPtr:
            v = va_arg(ap, std::intptr_t);
            break;
          default:
            v = va_arg(ap, int);
            break;
        }
        // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose magnitude
        // 2^63 has no signed form.
        std::uint64_t mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        FormatInteger(out, spec, mag, v < 0, true);
        break;
      }
      case L'u':
      case L'x':
      case L'X':
      case L'o': {
        std::uint64_t v;
        switch (spec.size) {
          case kChar:
            v = static_cast<unsigned char>(va_arg(ap, unsigned));
            break;
          case kShort:
            v = static_cast<unsigned short>(va_arg(ap, unsigned));
            break;
          case kLongLong:
            v = va_arg(ap, unsigned long long);
            break;
          case kPtr:
            v = va_arg(ap, std::uintptr_t);
            break;
          default:
            v = va_arg(ap, unsigned);
            break;
        }
        FormatInteger(out, spec, v, false, false);
        break;
      }
      case L'p': {
        auto v = reinterpret_cast<std::uintptr_t>(va_arg(ap, void*));
        FormatInteger(out, spec, v, false, false);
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
        // A long double must be taken as its own type to keep the list in step; it is then
        // narrowed to double.
        double v =
            spec.size == kLongDouble ? static_cast<double>(va_arg(ap, long double)) : va_arg(ap, double);
        FormatFloat(out, spec, v);
        break;
      }
      case L's':
      case L'S': {
        // Capital S is narrow unless the size is kLong or kWide; small s is wide unless the size
        // is kShort.
        bool narrow = spec.size == kShort || (spec.conv == L'S' && spec.size != kLong && spec.size != kWide);
        size_t maxChars = spec.precision < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(spec.precision);
        if (narrow) {
          const char* s = va_arg(ap, const char*);
          if (!s) {
            // Precision cuts this text as well: "%.3s" of null gives "(nu".
            FormatText(out, spec, L"(null)", maxChars < 6 ? maxChars : 6);
            break;
          }
          // With a precision the scan stops there, so the array needs no terminator. The precision
          // limits bytes here and characters after decoding.
          size_t n = spec.precision < 0 ? std::strlen(s) : strnlen(s, maxChars);
          std::wstring w = Utf8ToWide(std::string_view(s, n));
          FormatText(out, spec, w.data(), w.size() < maxChars ? w.size() : maxChars);
        } else {
          const wchar_t* s = va_arg(ap, const wchar_t*);
          if (!s) {
            FormatText(out, spec, L"(null)", maxChars < 6 ? maxChars : 6);
            break;
          }
          size_t n = spec.precision < 0 ? std::wcslen(s) : wcsnlen(s, maxChars);
          FormatText(out, spec, s, n);
        }
        break;
      }
      case L'c':
      case L'C': {
        bool narrow = spec.size == kShort || (spec.conv == L'C' && spec.size != kLong && spec.size != kWide);
        int v = va_arg(ap, int);
        // A single byte above 0x7F is not valid UTF-8 by itself, so narrow characters go through
        // Windows-1252, unlike narrow strings.
        wchar_t c = narrow ? Cp1252ToWide(std::string(1, static_cast<char>(v)))[0] : static_cast<wchar_t>(v);
        // A zero character is not written: the result stays one terminated text.
        FormatText(out, spec, &c, c ? 1 : 0);
        break;
      }
      // The argument is taken though unused, so that later conversions read their own.
      case L'n':
        (void)va_arg(ap, void*);
        break;
      case L'%':
        out.Put(L'%');
        break;
      default:  // unknown conversion: shown as written
        // No argument is taken, since its type is unknown; a later conversion reads the one meant
        // for this.
        out.Write(start, static_cast<size_t>(p - start));
        break;
    }
  }
  va_end(ap);
}

}  // namespace

int FormatV(wchar_t* buf, size_t capacity, const wchar_t* fmt, va_list args, bool* truncated) {
  if (truncated) *truncated = false;
  if (!buf || capacity == 0) {
    // With no room at all, a non-empty format counts as cut and is not run.
    if (truncated) *truncated = fmt && *fmt;
    return 0;
  }
  size_t limit = capacity - 1;
  if (limit > kMaxFormatChars) limit = kMaxFormatChars;
  Sink out(buf, limit);
  FormatAll(out, fmt, args);
  // limit left one place free, so the terminator stays inside capacity.
  buf[out.Count()] = 0;
  if (truncated) *truncated = out.Truncated();
  return static_cast<int>(out.Count());
}

int Format(wchar_t* buf, size_t capacity, const wchar_t* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = FormatV(buf, capacity, fmt, ap);
  va_end(ap);
  return n;
}

// Text past kMaxFormatChars is dropped without telling the caller; FormatV can report a cut.
std::wstring FormatStringV(const wchar_t* fmt, va_list args) {
  std::wstring s;
  Sink out(&s, kMaxFormatChars);
  FormatAll(out, fmt, args);
  return s;
}

std::wstring FormatString(const wchar_t* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::wstring s = FormatStringV(fmt, ap);
  va_end(ap);
  return s;
}

}  // namespace plat

// No size comes in, so buf must have room for the terminated result, up to 1024 characters.
int wvsprintfW(wchar_t* buf, const wchar_t* fmt, va_list args) {
  return plat::FormatV(buf, kWsprintfMaxChars, fmt, args);
}

int wsprintfW(wchar_t* buf, const wchar_t* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = wvsprintfW(buf, fmt, ap);
  va_end(ap);
  return n;
}

int wvsprintf(wchar_t* buf, const wchar_t* fmt, va_list args) { return wvsprintfW(buf, fmt, args); }

int wsprintf(wchar_t* buf, const wchar_t* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = wvsprintfW(buf, fmt, ap);
  va_end(ap);
  return n;
}

// A count of 4 turns "abcd" into "abc" and -1, while "abc" fits and returns 3. A count of 0 writes
// nothing and returns -1 unless the format is empty or null.
int _vsnwprintf(wchar_t* buf, size_t count, const wchar_t* fmt, va_list args) {
  bool cut = false;
  int n = plat::FormatV(buf, count, fmt, args, &cut);
  return cut ? -1 : n;
}

int _snwprintf(wchar_t* buf, size_t count, const wchar_t* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = _vsnwprintf(buf, count, fmt, ap);
  va_end(ap);
  return n;
}

HRESULT StringCchVPrintfW(wchar_t* dest, size_t cchDest, const wchar_t* fmt, va_list args) {
  // The platform refuses destinations above its maximum string size.
  if (!dest || cchDest == 0 || cchDest > 2147483647u) return STRSAFE_E_INVALID_PARAMETER;
  bool cut = false;
  plat::FormatV(dest, cchDest, fmt, args, &cut);
  // The cut text stays in dest along with the error; the refusals above leave dest untouched.
  return cut ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
}

HRESULT StringCchPrintfW(wchar_t* dest, size_t cchDest, const wchar_t* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  HRESULT hr = StringCchVPrintfW(dest, cchDest, fmt, ap);
  va_end(ap);
  return hr;
}

HRESULT StringCchPrintf(wchar_t* dest, size_t cchDest, const wchar_t* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  // Goes to the va_list form because "..." cannot be passed on; the result is held so that va_end
  // runs before the return.
  HRESULT hr = StringCchVPrintfW(dest, cchDest, fmt, ap);
  va_end(ap);
  return hr;
}
