// Shared pieces of the format decoders.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/imaging/imaging.h"

namespace plat::imaging_detail {

// TooLarge when a side is below 1 or above the limit or the pixel count is above it.
DecodeResult CheckDimensions(std::int64_t width, std::int64_t height);
// Resizes without throwing; false when memory is short.
bool TryResize(std::vector<std::uint32_t>& pixels, std::size_t count);

DecodeResult DecodePng(std::span<const std::uint8_t> bytes, DecodedImage* out);
DecodeResult DecodeJpeg(std::span<const std::uint8_t> bytes, DecodedImage* out);
DecodeResult DecodeGif(std::span<const std::uint8_t> bytes, DecodedImage* out, bool allFrames,
                       int* frameCount);
DecodeResult DecodeBmp(std::span<const std::uint8_t> bytes, DecodedImage* out);

}  // namespace plat::imaging_detail
