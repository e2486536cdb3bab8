/*
 * Writes rasters as image files and processes them pixel by pixel. Rasters hold packed ARGB whose
 * colour is not multiplied by alpha, so averaging and blending weight the colours by alpha and
 * divide it out at the end. The TGA and BMP files are assembled byte by byte in memory and then
 * written in one go, while PNG goes through a Cairo surface and JPEG through the platform's
 * writer. The remaining functions scale, blend, outline, centre or flatten pictures for formats
 * without alpha.
 */
#include "tools/nbgfx/raster.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/imaging/jpeg_writer.h"
#include "tools/nbgfx/kit.h"

namespace nbgfx {

namespace {

// Alpha below this turns into the colour key.
constexpr unsigned kKeyAlphaLimit = 48;

// Low byte first, the order that both TGA and BMP require whatever the machine's own order.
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
  // A file that could not be opened leaves the stream in a failed state, so this test covers that
  // case too.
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
  // With these 12 bytes, the two sizes and the last two bytes, the TGA header has 18 bytes. Type 2
  // means uncompressed true colour.
  out.insert(out.end(), {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  Put16(&out, static_cast<unsigned>(image.width));
  Put16(&out, static_cast<unsigned>(image.height));
  out.push_back(32);
  // Eight alpha bits per pixel, and no flag for a top origin. The rows must therefore be written
  // from the bottom up, as the loop does.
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
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes, and (15 + 3) &
  // ~3 makes 16.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) * 3 + 3) & ~3u;
  const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(image.height);
  std::vector<std::uint8_t> out{'B', 'M'};
  // The pixels start after 54 bytes: 14 of file header and 40 of info header.
  Put32(&out, 54 + pixelBytes);
  Put32(&out, 0);
  Put32(&out, 54);
  Put32(&out, 40);
  Put32(&out, static_cast<std::uint32_t>(image.width));
  // A positive height announces rows from the bottom up, which the loop below has to match.
  Put32(&out, static_cast<std::uint32_t>(image.height));
  Put16(&out, 1);
  Put16(&out, 24);
  Put32(&out, 0);
  Put32(&out, pixelBytes);
  // 3780 pixels per metre is about 96 per inch.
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
    // Fills the row up to its padded length with zeros. Alpha is not written, as the file has 24
    // bits per pixel.
    out.resize(start + rowBytes, 0);
  }
  return WriteBytes(out, path);
}

bool WriteJpeg(const Raster& image, const std::filesystem::path& path, int quality) {
  // The pixels are passed in place, and since the rows are packed the stride is exactly four bytes
  // per pixel.
  return plat::WriteJpegFile(path, reinterpret_cast<const BYTE*>(image.argb.data()), image.width,
                             image.height, image.width * 4, quality) == S_OK;
}

Raster Resize(const Raster& image, int width, int height) {
  Raster out;
  out.width = width;
  out.height = height;
  out.argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  // Empty sizes return here with a blank result, before the loops can read a source pixel.
  if (image.width <= 0 || image.height <= 0 || width <= 0 || height <= 0) return out;
  const double sx = static_cast<double>(image.width) / width;
  const double sy = static_cast<double>(image.height) / height;
  for (int y = 0; y < height; ++y) {
    // A target pixel averages the source area it covers, with partly covered pixels counted by
    // their share. Going from 3 to 2 pixels, the first target covers 0 to 1.5: source pixel 0
    // weighs 1 and pixel 1 weighs 0.5.
    const double y0 = y * sy, y1 = (y + 1) * sy;
    for (int x = 0; x < width; ++x) {
      const double x0 = x * sx, x1 = (x + 1) * sx;
      double a = 0, r = 0, g = 0, b = 0, area = 0;
      for (int py = static_cast<int>(y0); py < image.height && py < y1; ++py) {
        const double wy = std::min<double>(py + 1, y1) - std::max<double>(py, y0);
        for (int px = static_cast<int>(x0); px < image.width && px < x1; ++px) {
          const double w = wy * (std::min<double>(px + 1, x1) - std::max<double>(px, x0));
          const std::uint32_t c = image.At(px, py);
          const double alpha = (c >> 24) / 255.0;
          // Colours are weighted by alpha as well as area, so a transparent pixel's colour cannot
          // bleed into the edges.
          a += w * alpha;
          r += w * alpha * ((c >> 16) & 0xFF);
          g += w * alpha * ((c >> 8) & 0xFF);
          b += w * alpha * (c & 0xFF);
          area += w;
        }
      }
      // An area without any alpha keeps the transparent 0 it was filled with and avoids the
      // division by a.
      if (area <= 0 || a <= 0) continue;
      auto channel = [](double v) { return static_cast<std::uint32_t>(std::clamp(v + 0.5, 0.0, 255.0)); };
      out.argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          channel(255.0 * a / area) << 24 | channel(r / a) << 16 | channel(g / a) << 8 | channel(b / a);
    }
  }
  return out;
}

void Composite(Raster* under, const Raster& over) {
  // Pictures of different sizes are not blended, and `under` stays as it is.
  if (under->width != over.width || under->height != over.height) return;
  for (size_t i = 0; i < under->argb.size(); ++i) {
    const std::uint32_t s = over.argb[i], d = under->argb[i];
    const double sa = (s >> 24) / 255.0, da = (d >> 24) / 255.0;
    // The lower picture shows through what the upper one leaves open: alpha 0.5 over 0.5 gives 0.5
    // + 0.5 * 0.5 = 0.75.
    const double oa = sa + da * (1 - sa);
    if (oa <= 0) {
      under->argb[i] = 0;
      continue;
    }
    auto mix = [&](int shift) {
      const double v = (((s >> shift) & 0xFF) * sa + ((d >> shift) & 0xFF) * da * (1 - sa)) / oa;
      return static_cast<std::uint32_t>(std::clamp(v + 0.5, 0.0, 255.0)) << shift;
    };
    under->argb[i] = static_cast<std::uint32_t>(std::clamp(oa * 255.0 + 0.5, 0.0, 255.0)) << 24 | mix(16) |
                     mix(8) | mix(0);
  }
}

void AddSoftOutline(Raster* image, double radius, std::uint32_t rgb, double opacity) {
  const int w = image->width, h = image->height;
  // One pixel more than the rounded-up radius takes in the fading edge. The work per pixel grows
  // with the square of this: a radius of 2 gives a reach of 3 and 49 samples.
  const int reach = static_cast<int>(std::ceil(radius)) + 1;
  Raster shadow;
  shadow.width = w;
  shadow.height = h;
  shadow.argb.assign(image->argb.size(), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The strongest alpha within the radius, fading over its last pixel: a soft dilation.
      double best = 0;
      for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
          const int sx = x + dx, sy = y + dy;
          if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
          const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
          // Full strength up to half a pixel inside the radius, none from half a pixel outside:
          // for a radius of 2 it is 1 at 1.5, 0.5 at 2 and 0 at 2.5.
          const double fall = std::clamp(radius + 0.5 - d, 0.0, 1.0);
          // Alpha is doubled and capped, so pixels from 128 upwards cast a full outline and
          // fainter ones a weaker one.
          best = std::max(best, fall * std::min(1.0, 2.0 * (image->At(sx, sy) >> 24) / 255.0));
        }
      }
      const auto a = static_cast<std::uint32_t>(std::clamp(best * opacity * 255.0 + 0.5, 0.0, 255.0));
      shadow.argb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          a << 24 | (rgb & 0xFFFFFF);
    }
  }
  // The picture is laid over its own shadow, and the result then replaces it.
  Composite(&shadow, *image);
  *image = std::move(shadow);
}

Raster Centred(const Raster& image, int width, int height) {
  Raster out;
  out.width = width;
  out.height = height;
  out.argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  // An odd remainder goes to the right and bottom: 5 pixels in 8 start at 1 and leave 2 behind
  // them. For a picture larger than the canvas the offset is negative and the bounds check below
  // crops it.
  const int dx = (width - image.width) / 2, dy = (height - image.height) / 2;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const int tx = x + dx, ty = y + dy;
      if (tx >= 0 && ty >= 0 && tx < width && ty < height)
        out.argb[static_cast<size_t>(ty) * static_cast<size_t>(width) + static_cast<size_t>(tx)] =
            image.At(x, y);
    }
  return out;
}

// Flattens a picture for a format with one transparent colour. The key must be plain 0xRRGGBB with
// an empty top byte, or the comparison with the mixed colour could not match.
Raster KeyedBitmap(const Raster& image, std::uint32_t key, std::uint32_t matte) {
  Raster out = image;
  for (std::uint32_t& c : out.argb) {
    const unsigned a = c >> 24;
    // Faint pixels become the key and disappear; the others turn opaque, mixed with the matte by
    // their alpha. White over a black matte at alpha 128 gives (32640 + 127) / 255 = 128.
    if (a < kKeyAlphaLimit) {
      c = 0xFF000000u | key;
      continue;
    }
    auto mix = [a](unsigned s, unsigned m) { return (s * a + m * (255 - a) + 127) / 255; };
    std::uint32_t rgb = mix((c >> 16) & 0xFF, (matte >> 16) & 0xFF) << 16 |
                        mix((c >> 8) & 0xFF, (matte >> 8) & 0xFF) << 8 | mix(c & 0xFF, matte & 0xFF);
    // A visible pixel that happens to mix to the key colour would otherwise turn transparent.
    if (rgb == key) rgb ^= 0x000001;  // one step off the key, invisible
    c = 0xFF000000u | rgb;
  }
  return out;
}

}  // namespace nbgfx
