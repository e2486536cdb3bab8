/*
 * Reads the width digits and size letters of a conversion and moves the caller's format pointer
 * past what it consumed, so the caller finds the conversion letter there next.
 */
#include "platform/sys/wformat_spec.h"

namespace plat::wformat_detail {

size_t ReadNumber(const wchar_t*& p) {
  size_t v = 0;
  while (*p >= L'0' && *p <= L'9') {
    // Digits past the limit are still consumed but no longer added, so v stays below 10 * 2^30 and
    // cannot overflow a 64-bit size_t.
    if (v < kMaxWidth) v = v * 10 + static_cast<size_t>(*p - L'0');
    ++p;
  }
  return v > kMaxWidth ? kMaxWidth : v;
}

Size ReadSize(const wchar_t*& p) {
  switch (*p) {
    case L'h':
      ++p;
      if (*p != L'h') return kShort;
      ++p;
      return kChar;
    case L'l':
      ++p;
      if (*p != L'l') return kLong;
      ++p;
      return kLongLong;
    case L'w':
      ++p;
      return kWide;
    case L'L':
      ++p;
      return kLongDouble;
    case L'q':
    case L'j':
      ++p;
      return kLongLong;
    case L'z':
    case L't':
      ++p;
      return kPtr;
    case L'I':
      if (p[1] == L'6' && p[2] == L'4') {
        p += 3;
        return kLongLong;
      }
      if (p[1] == L'3' && p[2] == L'2') {
        p += 3;
        return kLong;
      }
      ++p;
      return kPtr;
    default:
      return kDefault;
  }
}

}  // namespace plat::wformat_detail
