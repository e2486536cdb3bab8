// Pixels the generator passes between its steps, and the files it writes them as.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace nbgfx {

// Width x height pixels 0xAARRGGBB with straight (not premultiplied) alpha, rows from the top.
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;

  std::uint32_t At(int x, int y) const {
    return argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

bool WritePng(const Raster& image, const std::filesystem::path& path);
// 32-bit true colour, uncompressed, rows from the bottom up (descriptor 0x08: bits 0x10 and 0x20
// clear, eight alpha bits), which every TGA reader reads the same way.
bool WriteTga(const Raster& image, const std::filesystem::path& path);
// 24-bit, bottom-up; alpha is ignored.
bool WriteBmp(const Raster& image, const std::filesystem::path& path);
bool WriteJpeg(const Raster& image, const std::filesystem::path& path, int quality);

// A picture for drawing with a colour key: pixels that are (nearly) transparent become the key,
// the others are blended over the matte colour and kept off the key. Colours 0xRRGGBB.
Raster KeyedBitmap(const Raster& image, std::uint32_t key, std::uint32_t matte);

}  // namespace nbgfx
