#include "tools/nbgfx/raster.h"

#include <cairo.h>

#include <algorithm>
#include <fstream>

#include "platform/imaging/jpeg_writer.h"
#include "tools/nbgfx/kit.h"

namespace nbgfx {

namespace {

// Alpha below this turns into the colour key.
constexpr unsigned kKeyAlphaLimit = 48;

void Put16(std::vector<std::uint8_t>* out, unsigned v) {
  out->push_back(static_cast<std::uint8_t>(v & 0xFF));
  out->push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>* out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

bool WriteBytes(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

bool WritePng(const Raster& image, const std::filesystem::path& path) {
  cairo_surface_t* surface = ToSurface(image);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

bool WriteTga(const Raster& image, const std::filesystem::path& path) {
  std::vector<std::uint8_t> out;
  out.insert(out.end(), {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  Put16(&out, static_cast<unsigned>(image.width));
  Put16(&out, static_cast<unsigned>(image.height));
  out.push_back(32);
  out.push_back(0x08);
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t c = image.At(x, y);
      out.insert(out.end(),
                 {static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF),
                  static_cast<std::uint8_t>((c >> 16) & 0xFF), static_cast<std::uint8_t>(c >> 24)});
    }
  }
  return WriteBytes(out, path);
}

bool WriteBmp(const Raster& image, const std::filesystem::path& path) {
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) * 3 + 3) & ~3u;
  const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(image.height);
  std::vector<std::uint8_t> out{'B', 'M'};
  Put32(&out, 54 + pixelBytes);
  Put32(&out, 0);
  Put32(&out, 54);
  Put32(&out, 40);
  Put32(&out, static_cast<std::uint32_t>(image.width));
  Put32(&out, static_cast<std::uint32_t>(image.height));
  Put16(&out, 1);
  Put16(&out, 24);
  Put32(&out, 0);
  Put32(&out, pixelBytes);
  Put32(&out, 3780);
  Put32(&out, 3780);
  Put32(&out, 0);
  Put32(&out, 0);
  for (int y = image.height - 1; y >= 0; --y) {
    const size_t start = out.size();
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t c = image.At(x, y);
      out.insert(out.end(), {static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF),
                             static_cast<std::uint8_t>((c >> 16) & 0xFF)});
    }
    out.resize(start + rowBytes, 0);
  }
  return WriteBytes(out, path);
}

bool WriteJpeg(const Raster& image, const std::filesystem::path& path, int quality) {
  return plat::WriteJpegFile(path, reinterpret_cast<const BYTE*>(image.argb.data()), image.width,
                             image.height, image.width * 4, quality) == S_OK;
}

Raster KeyedBitmap(const Raster& image, std::uint32_t key, std::uint32_t matte) {
  Raster out = image;
  for (std::uint32_t& c : out.argb) {
    const unsigned a = c >> 24;
    if (a < kKeyAlphaLimit) {
      c = 0xFF000000u | key;
      continue;
    }
    auto mix = [a](unsigned s, unsigned m) { return (s * a + m * (255 - a) + 127) / 255; };
    std::uint32_t rgb = mix((c >> 16) & 0xFF, (matte >> 16) & 0xFF) << 16 |
                        mix((c >> 8) & 0xFF, (matte >> 8) & 0xFF) << 8 | mix(c & 0xFF, matte & 0xFF);
    if (rgb == key) rgb ^= 0x000001;  // one step off the key, invisible
    c = 0xFF000000u | rgb;
  }
  return out;
}

}  // namespace nbgfx
