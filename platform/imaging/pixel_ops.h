// Pixel work shared by the imaging objects and nbimg: 0xAARRGGBB pixels, straight alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/imaging/imaging.h"

namespace plat::imaging_detail {

// Scaled to exactly dw x dh: area average along a side that shrinks, bilinear along one that
// grows; colours are weighted by alpha so that transparent pixels lend no colour. False when
// memory is short or a size is below 1.
bool ResamplePixels(const std::uint32_t* src, int sw, int sh, int dw, int dh,
                    std::vector<std::uint32_t>* out);

using plat::BlendChannel;

}  // namespace plat::imaging_detail
