// The conversion prefix shared by the wide formatter and scanner: widths and size letters.
// Private to platform/sys.
#pragma once

#include <cstddef>

namespace plat::wformat_detail {

enum Size { kDefault, kChar, kShort, kLong, kLongLong, kPtr, kLongDouble, kWide, kNarrow };

// Widths and precisions beyond this are clamped; the output limit cuts long before.
constexpr size_t kMaxWidth = size_t{1} << 30;

// Digits at p (advanced past them) as a width, clamped to kMaxWidth.
size_t ReadNumber(const wchar_t*& p);

// The size prefix of a conversion ("h", "hh", "l", "ll", "I64", "I32", "I", "w", "L", "q", "j", "z", "t").
Size ReadSize(const wchar_t*& p);

}  // namespace plat::wformat_detail
