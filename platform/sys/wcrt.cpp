/*
 * Maps case, classifies blanks, and compares, trims and copies wide text without consulting the C
 * locale. Comparisons and case conversions go through the per-character maps, which turn one
 * character into exactly one, so changing case never alters a length. The bounded copy and append
 * cut text that is too long, while the _s functions empty the destination and return an error,
 * unless wcsncpy_s is told to truncate. No state is kept between calls.
 */
#include "platform/sys/wcrt.h"

#include <cerrno>
#include <cwchar>

namespace plat {

wchar_t ToLowerChar(wchar_t c) {
  unsigned u = static_cast<unsigned>(c);
  if (u < 0x80) return (u >= 'A' && u <= 'Z') ? static_cast<wchar_t>(u + 32) : c;
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<wchar_t>(u + 32);
  if (u >= 0x100 && u <= 0x17F) {
    if (u == 0x130) return L'i';
    if (u == 0x178) return 0xFF;
    // Outside these two runs an even capital is followed by its odd small letter; inside them the
    // capital is the odd one. U+0100 goes to U+0101, but U+0139 goes to U+013A.
    bool oddUpper = (u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E);
    if (oddUpper) return (u & 1) ? static_cast<wchar_t>(u + 1) : c;
    // U+0138 is even yet has no partner; without this test the rule below would turn it into
    // U+0139.
    if (u == 0x131 || u == 0x138 || u == 0x149 || u == 0x17F) return c;
    return (u & 1) ? c : static_cast<wchar_t>(u + 1);
  }
  if (u >= 0x386 && u <= 0x3AB) {
    if (u >= 0x391 && u <= 0x3AB && u != 0x3A2) return static_cast<wchar_t>(u + 32);
    if (u == 0x386) return 0x3AC;
    if (u >= 0x388 && u <= 0x38A) return static_cast<wchar_t>(u + 37);
    if (u == 0x38C) return 0x3CC;
    if (u == 0x38E || u == 0x38F) return static_cast<wchar_t>(u + 63);
    return c;
  }
  if (u >= 0x400 && u <= 0x40F) return static_cast<wchar_t>(u + 80);
  if (u >= 0x410 && u <= 0x42F) return static_cast<wchar_t>(u + 32);
  if ((u >= 0x460 && u <= 0x481) || (u >= 0x48A && u <= 0x4BF))
    return (u & 1) ? c : static_cast<wchar_t>(u + 1);
  return c;
}

wchar_t ToUpperChar(wchar_t c) {
  unsigned u = static_cast<unsigned>(c);
  if (u < 0x80) return (u >= 'a' && u <= 'z') ? static_cast<wchar_t>(u - 32) : c;
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<wchar_t>(u - 32);
  if (u == 0xFF) return 0x178;
  if (u >= 0x100 && u <= 0x17F) {
    if (u == 0x131) return L'I';
    bool oddUpper = (u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E);
    if (oddUpper) return (u & 1) ? c : static_cast<wchar_t>(u - 1);
    // U+0149 and U+017F are odd, so the rule below would turn them into the unrelated U+0148 and
    // U+017E.
    if (u == 0x130 || u == 0x138 || u == 0x149 || u == 0x178 || u == 0x17F) return c;
    return (u & 1) ? static_cast<wchar_t>(u - 1) : c;
  }
  if (u >= 0x3AC && u <= 0x3CE) {
    // Final sigma shares its capital with ordinary sigma and must be caught before the range
    // below, where subtracting 32 would give U+03A2. Lowering the result gives U+03C3, so a round
    // trip does not restore it.
    if (u == 0x3C2) return 0x3A3;
    if (u >= 0x3B1 && u <= 0x3CB) return static_cast<wchar_t>(u - 32);
    if (u == 0x3AC) return 0x386;
    if (u >= 0x3AD && u <= 0x3AF) return static_cast<wchar_t>(u - 37);
    if (u == 0x3CC) return 0x38C;
    if (u == 0x3CD || u == 0x3CE) return static_cast<wchar_t>(u - 63);
    return c;
  }
  if (u >= 0x430 && u <= 0x44F) return static_cast<wchar_t>(u - 32);
  if (u >= 0x450 && u <= 0x45F) return static_cast<wchar_t>(u - 80);
  if ((u >= 0x460 && u <= 0x481) || (u >= 0x48A && u <= 0x4BF))
    return (u & 1) ? static_cast<wchar_t>(u - 1) : c;
  return c;
}

bool IsWideSpace(wchar_t c) {
  unsigned u = static_cast<unsigned>(c);
  if (u == 0x20 || (u >= 0x09 && u <= 0x0D)) return true;
  if (u < 0x85) return false;
  return u == 0x85 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 ||
         u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000;
}

int CompareNoCase(std::wstring_view a, std::wstring_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Order follows the lower-case values, so '_' (0x5F) sorts before 'Z', which is compared as
    // 0x7A.
    auto x = static_cast<std::uint32_t>(ToLowerChar(a[i]));
    auto y = static_cast<std::uint32_t>(ToLowerChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

std::wstring ToLower(std::wstring_view s) {
  std::wstring out(s);
  for (wchar_t& c : out) c = ToLowerChar(c);
  return out;
}

std::wstring ToUpper(std::wstring_view s) {
  std::wstring out(s);
  for (wchar_t& c : out) c = ToUpperChar(c);
  return out;
}

std::wstring_view TrimSpace(std::wstring_view s) {
  while (!s.empty() && IsWideSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWideSpace(s.back())) s.remove_suffix(1);
  // The view still points into the caller's text; blank-only input ends as an empty view.
  return s;
}

size_t CopyBounded(wchar_t* dest, size_t capacity, const wchar_t* src, size_t maxChars) {
  if (!dest || capacity == 0) return 0;
  // Both limits are tested before src[i] is read, so src needs no terminator within maxChars
  // characters. With capacity 4, "abcdef" leaves "abc" and returns 3; a null src leaves empty
  // text.
  size_t i = 0;
  if (src)
    for (; i + 1 < capacity && i < maxChars && src[i]; ++i) dest[i] = src[i];
  dest[i] = 0;
  return i;
}

size_t AppendBounded(wchar_t* dest, size_t capacity, const wchar_t* src) {
  if (!dest || capacity == 0) return 0;
  size_t len = 0;
  while (len < capacity && dest[len]) ++len;
  if (len == capacity) {  // not terminated within capacity: terminate at the end
    dest[capacity - 1] = 0;
    return capacity - 1;
  }
  // len is below capacity here, so at least the terminator fits: "ab" in a buffer of 5 plus "xyz"
  // becomes "abxy" and returns 4.
  return len + CopyBounded(dest + len, capacity - len, src);
}

}  // namespace plat

int _wcsicmp(const wchar_t* a, const wchar_t* b) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  return plat::CompareNoCase(a, b);
}

int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<std::uint32_t>(plat::ToLowerChar(a[i]));
    auto y = static_cast<std::uint32_t>(plat::ToLowerChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
    // Both strings end here, since the characters compared equal; going on would read past them.
    if (x == 0) return 0;
  }
  return 0;
}

wchar_t* _wcsupr(wchar_t* s) {
  if (s)
    for (wchar_t* p = s; *p; ++p) *p = plat::ToUpperChar(*p);
  return s;
}

wchar_t* _wcslwr(wchar_t* s) {
  if (s)
    for (wchar_t* p = s; *p; ++p) *p = plat::ToLowerChar(*p);
  return s;
}

int wcsncpy_s(wchar_t* dest, size_t destSize, const wchar_t* src, size_t count) {
  if (!dest || destSize == 0) return EINVAL;
  if (!src) {
    dest[0] = 0;
    return EINVAL;
  }
  size_t len = 0;
  while (len < count && src[len]) ++len;
  if (len < destSize) {
    std::wmemcpy(dest, src, len);
    dest[len] = 0;
    return 0;
  }
  // Only _TRUNCATE accepts cut text. For "abcdef" into 4 characters, count 3 stores "abc" and
  // returns 0, count 5 empties dest and returns ERANGE, and _TRUNCATE stores "abc" and returns
  // STRUNCATE.
  if (count == _TRUNCATE) {
    std::wmemcpy(dest, src, destSize - 1);
    dest[destSize - 1] = 0;
    return STRUNCATE;
  }
  dest[0] = 0;
  return ERANGE;
}

int wcscpy_s(wchar_t* dest, size_t destSize, const wchar_t* src) {
  if (!dest || destSize == 0) return EINVAL;
  if (!src) {
    dest[0] = 0;
    return EINVAL;
  }
  size_t len = std::wcslen(src);
  if (len >= destSize) {
    dest[0] = 0;
    return ERANGE;
  }
  std::wmemcpy(dest, src, len + 1);
  return 0;
}

int wcscat_s(wchar_t* dest, size_t destSize, const wchar_t* src) {
  if (!dest || destSize == 0) return EINVAL;
  size_t len = 0;
  while (len < destSize && dest[len]) ++len;
  if (!src || len == destSize) {
    dest[0] = 0;
    return EINVAL;
  }
  size_t add = std::wcslen(src);
  // Equality fails as well because the terminator needs a place: "abc" plus "def" does not fit 6,
  // and the text already in dest is lost too.
  if (len + add >= destSize) {
    dest[0] = 0;
    return ERANGE;
  }
  std::wmemcpy(dest + len, src, add + 1);
  return 0;
}
