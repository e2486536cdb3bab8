// Checks shared by the container reader and writer.
#pragma once

#include <cstdint>
#include <span>

namespace plat::res_detail {

// Strict: no overlong forms, surrogates or code points above U+10FFFF.
bool IsValidUtf8(std::span<const std::uint8_t> bytes);

}  // namespace plat::res_detail
