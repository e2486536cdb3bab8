// One decoder under the fuzzer: whatever it accepts must be a whole picture.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/imaging/decode_internal.h"
#include "platform/imaging/imaging.h"

namespace fuzzing {

// Small limits keep each run fast; the refusal paths are what matter.
inline void TightLimits() {
  static const bool done = [] {
    plat::DecodeLimits limits;
    limits.maxSide = 4096;
    limits.maxPixels = 1 << 20;
    limits.maxFrames = 64;
    plat::SetDecodeLimits(limits);
    return true;
  }();
  (void)done;
}

inline void CheckPicture(const plat::DecodedImage& picture) {
  const std::size_t pixels =
      static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  if (picture.argb.size() != pixels) std::abort();
  for (const auto& frame : picture.moreFrames)
    if (frame.size() != pixels) std::abort();
  // Touch every pixel so that the sanitizer sees reads of the whole buffer.
  volatile std::uint32_t sum = 0;
  for (std::uint32_t p : picture.argb) sum = sum + p;
}

}  // namespace fuzzing
