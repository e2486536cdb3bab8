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

// The picture at a new size, each pixel the area-weighted mean of the source pixels it covers
// (colours weighted by alpha, so that transparent pixels lend no colour to the edges).
Raster Resize(const Raster& image, int width, int height);
// `over` drawn with its alpha onto `under` (same size), result with straight alpha.
void Composite(Raster* under, const Raster& over);
// A soft outline under the picture: its shape widened by `radius` pixels and blurred, in the
// colour at the given opacity, so that light pictures stay readable on light backgrounds.
void AddSoftOutline(Raster* image, double radius, std::uint32_t rgb, double opacity);
// A picture of width x height with `image` centred in it (cut where it is larger).
Raster Centred(const Raster& image, int width, int height);

// A picture for drawing with a colour key: pixels that are (nearly) transparent become the key,
// the others are blended over the matte colour and kept off the key. Colours 0xRRGGBB.
Raster KeyedBitmap(const Raster& image, std::uint32_t key, std::uint32_t matte);

}  // namespace nbgfx
