// Pixel work shared by the imaging objects and nbimg: 0xAARRGGBB pixels, straight alpha.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::imaging_detail {

// Scaled to exactly dw x dh: area average along a side that shrinks, bilinear along one that
// grows; colours are weighted by alpha so that transparent pixels lend no colour. False when
// memory is short or a size is below 1.
bool ResamplePixels(const std::uint32_t* src, int sw, int sh, int dw, int dh,
                    std::vector<std::uint32_t>* out);

// The channel blend of the drawing code: (t + (t >> 8)) >> 8 with t = s*a + d*(255-a) + 128.
inline std::uint32_t BlendChannel(std::uint32_t s, std::uint32_t d, std::uint32_t a) {
  const std::uint32_t t = s * a + d * (255 - a) + 128;
  return (t + (t >> 8)) >> 8;
}

}  // namespace plat::imaging_detail
