/*
 * Draws 32-bit ARGB pictures with straight alpha onto the surface behind a device context, 24 or
 * 32 bits per pixel. One path scales a source rectangle, one blends separate colour planes at
 * their own size, and one draws a picture that PrepareAlphaRuns has sorted into opaque and
 * translucent runs, so that clear pixels cost nothing and opaque ones can be copied. The drawing
 * functions share one course: get the surface, shift the target by the context's origin, cut it to
 * the clip box, write the pixels, then mark the context dirty. They return false when there is no
 * surface to draw on, and true when nothing is left to draw.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/pixel_ops.h"

namespace plat {

namespace {

// BlendChannel on red and blue at once (each in its own 16-bit lane, which its largest sum still
// fits) and on green: the same results, half the multiplications.
inline std::uint32_t BlendPixel(std::uint32_t source, std::uint32_t old) {
  // The largest lane sum is 255 * 255 + 128 = 65153, so blue never carries into red. Adding the
  // sum's own high byte before the final shift divides by 255 with rounding: 255 at alpha 128 over
  // 0 gives 32640 + 128 = 32768, plus 128 is 32896, and the shift leaves 128.
  const std::uint32_t a = source >> 24, rest = 255 - a;
  std::uint32_t rb = (source & 0xFF00FFu) * a + (old & 0xFF00FFu) * rest + 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  // Green sits between the other two lanes, so it needs its own sum to have room for 16 bits.
  std::uint32_t g = ((source >> 8) & 0xFFu) * a + ((old >> 8) & 0xFFu) * rest + 0x80u;
  g = ((g + (g >> 8)) >> 8) & 0xFFu;
  return 0xFF000000u | rb | g << 8;
}

// One pixel of a 24-bit surface (blue, green, red bytes): alpha 255 copies, anything else blends.
inline void PutBgr24(std::uint8_t* d, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  if (a == 255) {
    d[0] = static_cast<std::uint8_t>(b);
    d[1] = static_cast<std::uint8_t>(g);
    d[2] = static_cast<std::uint8_t>(r);
    return;
  }
  // Each byte of d is both the old value and the target, so the channels are blended one by one in
  // place. Alpha 0 would give the old values back; callers skip it to save the work.
  d[0] = static_cast<std::uint8_t>(imaging_detail::BlendChannel(b, d[0], a));
  d[1] = static_cast<std::uint8_t>(imaging_detail::BlendChannel(g, d[1], a));
  d[2] = static_cast<std::uint8_t>(imaging_detail::BlendChannel(r, d[2], a));
}

}  // namespace

bool DrawArgbToDc(HDC hdc, const RECT& dst, const std::uint32_t* argb, int width, int height,
                  const RECT& src) {
  gdi::Surface surface;
  if (argb == nullptr || width < 1 || height < 1 || !gdi::SurfaceOf(hdc, &surface) ||
      surface.pixels == nullptr)
    return false;
  // The source is cut to the picture first, so no sample can fall outside argb. What remains of it
  // is stretched over the whole of dst.
  const RECT s{std::max<LONG>(src.left, 0), std::max<LONG>(src.top, 0), std::min<LONG>(src.right, width),
               std::min<LONG>(src.bottom, height)};
  const long long dw = static_cast<long long>(dst.right) - dst.left;
  const long long dh = static_cast<long long>(dst.bottom) - dst.top;
  const long long sw = static_cast<long long>(s.right) - s.left;
  const long long sh = static_cast<long long>(s.bottom) - s.top;
  // Reversed rectangles land here too: a negative width or height draws nothing and does not
  // mirror the picture.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return true;  // nothing to draw is not a failure
  RECT clip;
  if (!gdi::DcClipBox(hdc, &clip)) return true;
  const POINT origin = gdi::DcOrigin(hdc);
  const long long left = static_cast<long long>(dst.left) + origin.x;
  const long long top = static_cast<long long>(dst.top) + origin.y;
  // Only the loop bounds are clipped. left, top, dw and dh keep the full target, so a partial
  // repaint samples the same source pixels as a full one.
  const long long x0 = std::max<long long>(left, clip.left), x1 = std::min<long long>(left + dw, clip.right);
  const long long y0 = std::max<long long>(top, clip.top), y1 = std::min<long long>(top + dh, clip.bottom);
  if (x0 >= x1 || y0 >= y1) return true;
  const int bytesPerPixel = surface.format == gdi::PixelFormat::Bgr24 ? 3 : 4;
  // Source column of each destination column, sampled at pixel centres.
  std::vector<int> columns(static_cast<std::size_t>(x1 - x0));
  // The columns are worked out once because they are the same for each row. Two source pixels over
  // four give (1, 3, 5, 7) * 2 / 8 = 0, 0, 1, 1. The last centre, (2 * dw - 1) * sw / (2 * dw),
  // stays below sw, so the index stays inside the source.
  for (long long x = x0; x < x1; ++x)
    columns[static_cast<std::size_t>(x - x0)] =
        static_cast<int>(s.left + ((x - left) * 2 + 1) * sw / (2 * dw));
  for (long long y = y0; y < y1; ++y) {
    const long long sy = s.top + ((y - top) * 2 + 1) * sh / (2 * dh);
    // Rows of argb are width pixels apart, whatever part of them src selects.
    const std::uint32_t* srcRow = argb + sy * width;
    std::uint8_t* row = surface.pixels + y * surface.stride;
    for (long long x = x0; x < x1; ++x) {
      const std::uint32_t p = srcRow[columns[static_cast<std::size_t>(x - x0)]];
      const std::uint32_t a = p >> 24;
      if (a == 0) continue;
      std::uint8_t* d = row + x * bytesPerPixel;
      PutBgr24(d, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, a);
      // A drawn pixel becomes opaque in the surface's fourth byte; skipped ones keep the byte they
      // had.
      if (bytesPerPixel == 4) d[3] = 0xFF;
    }
  }
  gdi::MarkDirty(hdc);
  return true;
}

namespace {

// One row of planes over 0xXXRRGGBB pixels. Without branches, so the compiler turns it into vector
// code: BlendChannel gives the source itself at alpha 255 and the old value at 0, and the X byte
// is kept where nothing is drawn, so the result is the same as skipping those pixels.
inline __attribute__((always_inline)) void BlendRowOver32(const std::uint8_t* __restrict r,
                                                          const std::uint8_t* __restrict g,
                                                          const std::uint8_t* __restrict b,
                                                          const std::uint8_t* __restrict a,
                                                          std::uint32_t* __restrict p, long long n) {
  for (long long i = 0; i < n; ++i) {
    // BlendChannel in 16-bit lanes: its sums stay below 65536, so nothing is lost.
    const std::uint16_t weight = a[i];
    const std::uint16_t rest = static_cast<std::uint16_t>(255 - weight);
    const std::uint32_t old = p[i];
    const auto blend = [weight, rest](std::uint16_t source, std::uint16_t under) {
      // Source 200 over 100 at weight 128 gives 25600 + 12700 + 128 = 38428; adding its high byte
      // 150 and shifting leaves 150. The casts back to 16 bits let the vector code use narrow
      // lanes.
      const auto t = static_cast<std::uint16_t>(source * weight + under * rest + 128);
      return static_cast<std::uint32_t>(static_cast<std::uint16_t>(t + (t >> 8)) >> 8);
    };
    const std::uint32_t drawn = (std::uint32_t{weight} + 255) >> 8;  // 0 for a clear pixel, else 1
    // A clear pixel ORs in 0 and keeps its top byte; any other alpha forces it to 0xFF.
    const std::uint32_t x = (old >> 24) | (drawn * 0xFF);
    p[i] = x << 24 | blend(r[i], static_cast<std::uint16_t>((old >> 16) & 0xFF)) << 16 |
           blend(g[i], static_cast<std::uint16_t>((old >> 8) & 0xFF)) << 8 |
           blend(b[i], static_cast<std::uint16_t>(old & 0xFF));
  }
}

// Rows of planes (sourceStride bytes apart) over rows of 32-bit pixels (stride bytes apart), with
// a vector build for the machines that have it. ThreadSanitizer's runtime is not up yet when the
// loader picks a clone, so its builds have only the default one.
#if defined(__SANITIZE_THREAD__)
#define NB_BLEND_CLONES
#else
#define NB_BLEND_CLONES __attribute__((target_clones("avx2", "default")))
#endif
// BlendRowOver32 is forced inline so that its loop is compiled inside each clone with that clone's
// instructions. The planes share one offset per row, while the surface advances by its own stride.
NB_BLEND_CLONES void BlendRectOver32(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b,
                                     const std::uint8_t* a, std::size_t sourceStride, std::uint8_t* pixels,
                                     std::size_t stride, long long n, long long rows) {
  for (long long row = 0; row < rows; ++row) {
    const std::size_t s = static_cast<std::size_t>(row) * sourceStride;
    BlendRowOver32(r + s, g + s, b + s, a + s,
                   reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(row) * stride), n);
  }
}

}  // namespace

bool DrawAlphaPlanesToDc(HDC hdc, int x, int y, int width, int height, const std::uint8_t* red,
                         const std::uint8_t* green, const std::uint8_t* blue, const std::uint8_t* alpha) {
  gdi::Surface surface;
  // The surface is checked before the picture, so a context without one fails even when the
  // picture is empty.
  if (!gdi::SurfaceOf(hdc, &surface) || surface.pixels == nullptr) return false;
  if (width < 1 || height < 1 || !red || !green || !blue || !alpha) return true;
  RECT clip;
  if (!gdi::DcClipBox(hdc, &clip)) return true;
  const POINT origin = gdi::DcOrigin(hdc);
  const long long left = static_cast<long long>(x) + origin.x, top = static_cast<long long>(y) + origin.y;
  const long long x0 = std::max<long long>(left, clip.left),
                  x1 = std::min<long long>(left + width, clip.right);
  const long long y0 = std::max<long long>(top, clip.top),
                  y1 = std::min<long long>(top + height, clip.bottom);
  if (x0 >= x1 || y0 >= y1) return true;
  const int bytesPerPixel = surface.format == gdi::PixelFormat::Bgr24 ? 3 : 4;
  if (bytesPerPixel == 4) {
    // Offset of the first visible pixel in each plane. A picture 10 wide that starts 2 rows above
    // and 3 columns left of the clip box begins at 2 * 10 + 3 = 23.
    const std::size_t base = static_cast<std::size_t>((y0 - top) * width + (x0 - left));
    BlendRectOver32(red + base, green + base, blue + base, alpha + base, static_cast<std::size_t>(width),
                    surface.pixels + y0 * surface.stride + x0 * 4, static_cast<std::size_t>(surface.stride),
                    x1 - x0, y1 - y0);
    gdi::MarkDirty(hdc);
    return true;
  }
  for (long long row = y0; row < y1; ++row) {
    const std::size_t base = static_cast<std::size_t>((row - top) * width + (x0 - left));
    const std::uint8_t *r = red + base, *g = green + base, *b = blue + base, *a = alpha + base;
    std::uint8_t* d = surface.pixels + row * surface.stride + x0 * bytesPerPixel;
    const long long n = x1 - x0;
    for (long long i = 0; i < n; ++i, d += bytesPerPixel) {
      // PutBgr24 copies at alpha 255 and blends otherwise, so only clear pixels need a test here.
      if (a[i] != 0) PutBgr24(d, r[i], g[i], b[i], a[i]);
    }
  }
  gdi::MarkDirty(hdc);
  return true;
}

// Done once per picture so that DrawAlphaRunsToDc need not test the alpha of each pixel. The
// planes are read only during this call; out holds its own packed copy afterwards.
void PrepareAlphaRuns(int width, int height, const std::uint8_t* red, const std::uint8_t* green,
                      const std::uint8_t* blue, const std::uint8_t* alpha, AlphaRuns* out) {
  *out = AlphaRuns{};
  if (width < 1 || height < 1 || !red || !green || !blue || !alpha) {
    out->rowRuns.assign(1, 0);
    return;
  }
  out->width = width;
  out->height = height;
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Pixels keep the full width * height layout, clear ones included, so a run needs only its start
  // column to find its data.
  out->pixels.resize(n);
  out->rowRuns.reserve(static_cast<std::size_t>(height) + 1);
  for (int y = 0; y < height; ++y) {
    // Row y owns the runs from rowRuns[y] up to, but not including, rowRuns[y + 1]. Two runs in
    // the first row and none in the second give 0, 2, 2.
    out->rowRuns.push_back(static_cast<std::uint32_t>(out->runs.size()));
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width;) {
      const std::uint8_t a = alpha[row + x];
      if (a == 0) {
        ++x;
        continue;
      }
      AlphaRuns::Run run;
      run.start = x;
      run.opaque = a == 255;
      // A run ends at a clear pixel, at the row's end or where opaque turns to translucent. Alphas
      // 0, 255, 255, 128, 0 give an opaque run at 1 of length 2 and a translucent one at 3 of
      // length 1.
      while (x < width && alpha[row + x] != 0 && (alpha[row + x] == 255) == run.opaque) {
        const std::size_t i = row + x;
        out->pixels[i] = std::uint32_t{alpha[i]} << 24 | std::uint32_t{red[i]} << 16 |
                         std::uint32_t{green[i]} << 8 | blue[i];
        ++x;
      }
      run.length = x - run.start;
      out->runs.push_back(run);
    }
  }
  // The closing entry gives the last row its end, so the drawing loop needs no special case for
  // it.
  out->rowRuns.push_back(static_cast<std::uint32_t>(out->runs.size()));
}

bool DrawAlphaRunsToDc(HDC hdc, int x, int y, const AlphaRuns& picture) {
  gdi::Surface surface;
  if (!gdi::SurfaceOf(hdc, &surface) || surface.pixels == nullptr) return false;
  // The row loop reads rowRuns[sy + 1], so a table of any other length is treated as an empty
  // picture.
  if (picture.width < 1 || picture.height < 1 ||
      picture.rowRuns.size() != static_cast<std::size_t>(picture.height) + 1)
    return true;
  RECT clip;
  if (!gdi::DcClipBox(hdc, &clip)) return true;
  const POINT origin = gdi::DcOrigin(hdc);
  const long long left = static_cast<long long>(x) + origin.x, top = static_cast<long long>(y) + origin.y;
  const long long y0 = std::max<long long>(top, clip.top),
                  y1 = std::min<long long>(top + picture.height, clip.bottom);
  // Columns are only tested for overlap here, because each run is clipped by itself further down.
  if (y0 >= y1 || left >= clip.right || left + picture.width <= clip.left) return true;
  const int bytesPerPixel = surface.format == gdi::PixelFormat::Bgr24 ? 3 : 4;
  for (long long row = y0; row < y1; ++row) {
    const std::size_t sy = static_cast<std::size_t>(row - top);
    const std::uint32_t* source = picture.pixels.data() + sy * static_cast<std::size_t>(picture.width);
    std::uint8_t* line = surface.pixels + row * surface.stride;
    for (std::uint32_t r = picture.rowRuns[sy]; r < picture.rowRuns[sy + 1]; ++r) {
      const AlphaRuns::Run& run = picture.runs[r];
      // The run's part inside the clip, in picture columns.
      const long long from = std::max<long long>(run.start, clip.left - left);
      // With left 0 and the clip box starting at 8, a run at 5 of length 10 is drawn from 8 to 15.
      // A run wholly outside ends with from at or past to.
      const long long to = std::min<long long>(run.start + run.length, clip.right - left);
      if (from >= to) continue;
      if (bytesPerPixel == 4) {
        auto* d = reinterpret_cast<std::uint32_t*>(line) + left + from;
        if (run.opaque) {  // stored with alpha 0xFF: the surface's own pixel form
          // The packed pixels already have the surface's byte order, so the visible part of an
          // opaque run is one copy.
          std::memcpy(d, source + from, static_cast<std::size_t>(to - from) * sizeof(std::uint32_t));
          continue;
        }
        for (long long i = from; i < to; ++i, ++d) *d = BlendPixel(source[i], *d);
        continue;
      }
      std::uint8_t* d = line + (left + from) * 3;
      for (long long i = from; i < to; ++i, d += 3) {
        const std::uint32_t p = source[i];
        // Opaque runs need no branch of their own on 24-bit surfaces: their alpha of 255 makes
        // PutBgr24 copy the three bytes.
        PutBgr24(d, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24);
      }
    }
  }
  // Reached even if no run met the clip box; the earlier returns leave the context unmarked.
  gdi::MarkDirty(hdc);
  return true;
}

}  // namespace plat
