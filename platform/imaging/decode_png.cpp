// PNG through libpng's simplified reader, which keeps its error jumps inside libpng.
#include <png.h>

#include <cstring>

#include "platform/imaging/decode_internal.h"

namespace plat::imaging_detail {

namespace {

struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

DecodeResult ResultFromMessage(const png_image& image) {
  // libpng reports a short read as a read error or missing image data.
  if (std::strstr(image.message, "EOF") || std::strstr(image.message, "Not enough") ||
      std::strstr(image.message, "Read Error") || std::strstr(image.message, "read"))
    return DecodeResult::Truncated;
  if (std::strstr(image.message, "memory")) return DecodeResult::NoMemory;
  return DecodeResult::Malformed;
}

}  // namespace

DecodeResult DecodePng(std::span<const std::uint8_t> bytes, DecodedImage* out) {
  PngImage png;
  if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()))
    return ResultFromMessage(png.image);
  const DecodeResult sized = CheckDimensions(png.image.width, png.image.height);
  if (sized != DecodeResult::Ok) return sized;
  const bool sourceAlpha = (png.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.image.format = PNG_FORMAT_BGRA;  // B, G, R, A bytes: 0xAARRGGBB words, straight alpha
  const std::size_t width = png.image.width;
  const std::size_t height = png.image.height;
  if (!TryResize(out->argb, width * height)) return DecodeResult::NoMemory;
  if (!png_image_finish_read(&png.image, nullptr, out->argb.data(), static_cast<png_int_32>(width * 4),
                             nullptr))
    return ResultFromMessage(png.image);
  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  out->format = ImageFormat::Png;
  out->hasAlpha = sourceAlpha;
  return DecodeResult::Ok;
}

}  // namespace plat::imaging_detail
