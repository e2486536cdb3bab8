// Pixel operations: fills, raster operations, stretching, colour-keyed and alpha blits,
// gradients, single pixels. Plain loops: results are exact and independent of Cairo.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi_object.h"

namespace plat::gdi {
namespace {

// Rounded t / 255 without a division, for t up to 255 * 255. For t = 128 it gives (256 + 1) >> 8 =
// 1, for t = 127 it gives 255 >> 8 = 0, and 65025 gives 255.
inline std::uint32_t Div255(std::uint32_t t) { return (t + 128 + ((t + 128) >> 8)) >> 8; }

// Compares the result bits for source 0 with those for source 1; any difference means the source
// matters. 0xF0 gives (0x3C ^ 0xF0) & 0x33 = 0, so it needs no source, while 0xCC gives 0x33.
inline bool RopUsesSource(std::uint8_t code) { return ((code >> 2) ^ code) & 0x33; }
// The same test four bits apart, for the pattern: 0xCC gives (0x0C ^ 0xCC) & 0x0F = 0, 0xF0 gives
// 0x0F.
inline bool RopUsesPattern(std::uint8_t code) { return ((code >> 4) ^ code) & 0x0F; }

// Ternary raster operation: bit i of the code is the result for pattern bit (i & 4),
// source bit (i & 2) and destination bit (i & 1).
inline std::uint32_t Rop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  // These cases are shortcuts for the loop below and must agree with it. The result covers 32
  // bits, so callers set the top byte themselves.
  switch (code) {
    case 0xCC:
      return s;
    case 0x88:
      return s & d;
    case 0xEE:
      return s | d;
    case 0x66:
      return s ^ d;
    case 0x33:
      return ~s;
    case 0x44:
      return s & ~d;
    case 0x11:
      return ~(s | d);
    case 0xF0:
      return p;
    case 0x5A:
      return p ^ d;
    case 0x55:
      return ~d;
    case 0x00:
      return 0;
    case 0xFF:
      return 0xFFFFFFFFu;
    case 0xC0:
      return p & s;
    case 0xBB:
      return ~s | d;
    default:
      break;
  }
  std::uint32_t r = 0;
  // Ors together one term per set bit of the code. For 0xC0, bits 6 and 7 are set: (p & s & ~d) |
  // (p & s & d), which is p & s.
  for (int i = 0; i < 8; ++i) {
    if ((code >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

// Source of a blit: a bitmap and a rectangle in its pixels.
struct Source {
  // Not owned: points to the bitmap selected in a DC, to a bitmap found by handle, or to the
  // snapshot below, which must live as long as this pointer is used.
  const Bitmap* bitmap = nullptr;
  int x = 0, y = 0, w = 0, h = 0;
  std::shared_ptr<Bitmap> snapshot;  // when the source is the destination itself
};

// Maps destination offsets first..first+count-1 (of n) to source offsets, -1 where the source
// lies outside its bitmap. Nearest sample at the centre of each destination pixel.
std::vector<int> MapAxis(int first, int count, int n, int srcStart, int srcLen, bool flip, int srcLimit) {
  std::vector<int> m(static_cast<std::size_t>(std::max(count, 0)));
  for (int j = 0; j < count; ++j) {
    // Counted from the edge of the full destination, not of its visible part, so clipping does not
    // change which source pixel is sampled.
    std::int64_t i = first + j;
    // Floor of (i + 0.5) * srcLen / n in integers. Shrinking 4 to 2 samples offsets 1 and 3;
    // enlarging 2 to 4 gives 0, 0, 1, 1; equal lengths give k = i. The 64-bit product keeps large
    // extents from overflowing.
    std::int64_t k = ((2 * i + 1) * srcLen) / (std::int64_t(2) * n);
    if (flip) k = srcLen - 1 - k;
    std::int64_t s = srcStart + k;
    m[static_cast<std::size_t>(j)] = (s < 0 || s >= srcLimit) ? -1 : static_cast<int>(s);
  }
  return m;
}

struct BlitGeometry {
  RECT dest{};     // device, normalised
  RECT visible{};  // dest within the destination bitmap: what cols and rows cover
  // Source column and row for each visible destination column and row. Both stay empty when there
  // is no source bitmap, so Col and Row must not be called then.
  std::vector<int> cols, rows;
  bool identity = false;  // same size, no flip: cols/rows are offsets
  // x must lie within visible; the index is not checked.
  int Col(int x) const { return cols[std::size_t(x - visible.left)]; }
  int Row(int y) const { return rows[std::size_t(y - visible.top)]; }
};

// Turns logical extents, which may be negative, into a device rectangle plus lookup tables for the
// source. The blits share it, so their clipping and sampling agree.
BlitGeometry Geometry(const Dc& dc, const Bitmap* target, int x, int y, int w, int h, const Source& src,
                      int sw, int sh) {
  BlitGeometry g;
  w = Tame(w);
  h = Tame(h);
  sw = Tame(sw);
  sh = Tame(sh);
  // Mirroring depends on the signs differing: two negative extents cancel out and give a plain
  // copy.
  bool flipX = (w < 0) != (sw < 0);
  bool flipY = (h < 0) != (sh < 0);
  // A negative extent runs back from the given pixel: x, x - 1, ..., x + w + 1.
  int dx = Tame(w < 0 ? std::int64_t(x) + w + 1 : x), dy = Tame(h < 0 ? std::int64_t(y) + h + 1 : y);
  // With x = 10 and w = -3, dx is 8 and the right edge 11, so pixels 8, 9 and 10 are covered.
  g.dest = ToDevice(dc, dx, dy, Tame(std::int64_t(dx) + std::abs(w)), Tame(std::int64_t(dy) + std::abs(h)));
  int dw = g.dest.right - g.dest.left, dh = g.dest.bottom - g.dest.top;
  int sx = Tame(sw < 0 ? std::int64_t(src.x) + sw + 1 : src.x);
  int sy = Tame(sh < 0 ? std::int64_t(src.y) + sh + 1 : src.y);
  int aw = std::abs(sw), ah = std::abs(sh);
  RECT bounds{0, 0, target ? target->width : 0, target ? target->height : 0};
  // The tables span just the visible part, so their size is bounded by the bitmap even when the
  // destination rectangle is huge.
  IntersectRects(&g.visible, g.dest, bounds);
  if (src.bitmap && dw > 0 && dh > 0) {
    g.cols = MapAxis(g.visible.left - g.dest.left, g.visible.right - g.visible.left, dw, sx, aw, flipX,
                     src.bitmap->width);
    g.rows = MapAxis(g.visible.top - g.dest.top, g.visible.bottom - g.visible.top, dh, sy, ah, flipY,
                     src.bitmap->height);
  }
  // Enables the row-wise loops. Without a flip and with equal sizes, MapAxis yields consecutive
  // offsets, which ForEachRun relies on.
  g.identity = !flipX && !flipY && dw == aw && dh == ah;
  return g;
}

// The source rectangle of a DC in device pixels, with a private copy when it is also the
// destination so that overlapping copies read the original pixels.
bool SourceOf(Dc* srcDc, const Bitmap* dstBitmap, int sx, int sy, Source* out) {
  if (!srcDc || !srcDc->st.bitmap) return false;
  // Source coordinates are shifted by the DC's origin but not scaled.
  POINT o = srcDc->Origin();
  out->bitmap = srcDc->st.bitmap.get();
  out->x = sx + o.x;
  out->y = sy + o.y;
  // Bitmaps are compared, not DCs, so two DCs that share one bitmap also get the snapshot. The
  // whole pixel store is copied, not just the source rectangle.
  if (out->bitmap == dstBitmap) {
    const Bitmap& b = *out->bitmap;
    auto copy = std::make_shared<Bitmap>();
    copy->width = b.width;
    copy->height = b.height;
    copy->bpp = b.bpp;
    copy->rowBytes = b.rowBytes;
    copy->topDown = b.topDown;
    copy->storage.assign(b.data, b.data + std::size_t(b.rowBytes) * std::size_t(b.height));
    copy->data = copy->storage.data();
    out->snapshot = copy;
    // From here on reads go to the copy, while writes go to the live bitmap.
    out->bitmap = copy.get();
  }
  return true;
}

// Runs f(destX, destY, srcX, srcY) over every destination pixel inside the clip whose
// source pixel exists (srcX/srcY are -1 when there is no source).
template <typename F>
void ForEachPixel(const Target& t, const BlitGeometry& g, bool withSource, F f) {
  // The rectangles must stay within g.visible, because Row and Col index tables that cover no more
  // than that.
  for (const RECT& r : ClipTo(t, g.dest)) {
    for (int y = r.top; y < r.bottom; ++y) {
      int sy = withSource ? g.Row(y) : -1;
      // Destination pixels without a source pixel keep their old value.
      if (withSource && sy < 0) continue;
      for (int x = r.left; x < r.right; ++x) {
        int sx = withSource ? g.Col(x) : -1;
        if (withSource && sx < 0) continue;
        f(x, y, sx, sy);
      }
    }
  }
}

// Runs f(destRow, srcRow, x0, x1, srcX0) over the rows of an unscaled blit: destination
// pixels x0..x1-1 of a row take source pixels from srcX0 on.
template <typename F>
void ForEachRun(const Target& t, const BlitGeometry& g, const Bitmap& src, F f) {
  for (const RECT& r : ClipTo(t, g.dest)) {
    // Trims columns that fall outside the source. Checking the two ends is enough, because
    // unscaled offsets rise by one per column and the valid ones are contiguous. Requires
    // g.identity.
    int x0 = r.left, x1 = r.right;
    while (x0 < x1 && g.Col(x0) < 0) ++x0;
    while (x1 > x0 && g.Col(x1 - 1) < 0) --x1;
    if (x0 >= x1) continue;
    int srcX0 = g.Col(x0);
    for (int y = r.top; y < r.bottom; ++y) {
      int srcRow = g.Row(y);
      // Rows above or below the source bitmap are skipped and leave the destination as it was.
      if (srcRow >= 0) f(t.bitmap->Row(y), src.Row(srcRow), x0, x1, srcX0);
    }
  }
}

// Two channels at once (bits 0-7 and 16-23): the rounding division by 255 of Div255.
inline std::uint32_t Div255Pair(std::uint32_t t) {
  // Each half must hold at most 255 * 255 = 65025. Adding 128 and then at most 254 gives 65407,
  // which still fits in 16 bits, so nothing carries from the lower channel into the upper one.
  t += 0x00800080u;
  return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Area average of the source footprint of destination pixel (i, j) (HALFTONE shrinking).
std::uint32_t AveragePixel(const Bitmap& b, int x0, int x1, int y0, int y1) {
  // The box is half open (x1 and y1 excluded). Cutting it to the bitmap means a footprint that
  // hangs over the edge averages the pixels that exist and is not darkened by missing ones.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, b.width);
  y1 = std::min(y1, b.height);
  std::uint32_t sum[4] = {0, 0, 0, 0}, n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      std::uint32_t p = ReadPixel(b, x, y);
      for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
      ++n;
    }
  }
  // A footprint wholly outside the bitmap has no pixels; returning here also avoids dividing by
  // zero.
  if (n == 0) return 0;
  std::uint32_t v = 0;
  // Adding n / 2 rounds to nearest: a sum of 5 over 2 pixels gives (5 + 1) / 2 = 3.
  for (int c = 0; c < 4; ++c) v |= ((sum[c] + n / 2) / n) << (8 * c);
  return v;
}

// Shared body of PatBlt, BitBlt and StretchBlt. It validates handles, works out the geometry, then
// tries the fast loops from most to least specific and ends in a per-pixel loop that handles the
// remaining cases.
BOOL DoBlit(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop,
            bool stretch) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(dest);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The ternary code sits in bits 16 to 23 of the DWORD: SRCCOPY, 0x00CC0020, gives 0xCC.
  std::uint8_t code = static_cast<std::uint8_t>(rop >> 16);
  bool useSrc = RopUsesSource(code), usePat = RopUsesPattern(code);
  Target t = TargetOf(*dc);
  Source s;
  std::shared_ptr<Dc> srcDc;
  // The source handle is looked up just for codes that read it, so a pattern or constant operation
  // accepts a null source DC.
  if (useSrc) {
    srcDc = FindDc(src);
    if (!srcDc || !SourceOf(srcDc.get(), t.bitmap, sx, sy, &s)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  // Nothing to draw counts as success, but bad handles have already been reported above. Zero
  // extents must stop here, before the size divisions further down.
  if (!t.Valid() || w == 0 || h == 0 || (useSrc && (sw == 0 || sh == 0))) return TRUE;
  // An unscaled blit takes the destination's extents, signs included, so it is not mirrored. This
  // also replaces the zeros PatBlt passes.
  if (!stretch) {
    sw = w;
    sh = h;
  }
  std::uint32_t pat = 0xFF000000u;
  if (usePat) {
    const Brush* b = dc->st.brush.get();
    // A null brush, or none, draws nothing and still reports success.
    if (!b || b->style == BS_NULL) return TRUE;
    pat = ToPixel(b->color);
  }
  BlitGeometry g = Geometry(*dc, t.bitmap, x, y, w, h, s, sw, sh);
  Bitmap& d = *t.bitmap;

  // Plain copy without scaling: the destination is not read, so whole runs can be moved.
  if (useSrc && g.identity && code == 0xCC) {
    int sb = s.bitmap->bpp / 8, db = d.bpp / 8;
    ForEachRun(t, g, *s.bitmap, [&](std::uint8_t* dr, const std::uint8_t* sr, int x0, int x1, int sx0) {
      const std::uint8_t* sp = sr + sx0 * sb;
      std::uint8_t* dp = dr + x0 * db;
      int n = x1 - x0;
      if (sb == db) {
        // Between 32-bit bitmaps this carries the source's top byte over unchanged, unlike the
        // operations further down that force it to 0xFF.
        std::memmove(dp, sp, std::size_t(n) * std::size_t(db));
      } else if (sb == 4) {  // 32 -> 24
        for (int i = 0; i < n; ++i, sp += 4, dp += 3) {
          dp[0] = sp[0];
          dp[1] = sp[1];
          dp[2] = sp[2];
        }
      } else {  // 24 -> 32
        for (int i = 0; i < n; ++i, sp += 3, dp += 4) {
          dp[0] = sp[0];
          dp[1] = sp[1];
          dp[2] = sp[2];
          // 24-bit pixels have no fourth byte, so the result is made opaque.
          dp[3] = 0xFF;
        }
      }
    });
    return TRUE;
  }

  if (useSrc && g.identity && d.bpp == 32 && s.bitmap->bpp == 32) {
    // Takes the operation as a generic lambda so that the compiler builds a separate loop for each
    // one, with no switch per pixel.
    auto run = [&](auto op) {
      ForEachRun(t, g, *s.bitmap, [&](std::uint8_t* dr, const std::uint8_t* sr, int x0, int x1, int sx0) {
        auto* dp = reinterpret_cast<std::uint32_t*>(dr) + x0;
        const auto* sp = reinterpret_cast<const std::uint32_t*>(sr) + sx0;
        // The operation would also change the top byte: xor of two opaque pixels leaves 0 there.
        // It is therefore dropped and set to 0xFF.
        for (int i = 0; i < x1 - x0; ++i) dp[i] = (op(sp[i], dp[i]) & 0xFFFFFFu) | 0xFF000000u;
      });
    };
    switch (code) {  // the common codes get loops of their own
      case 0x88:
        run([](std::uint32_t sv, std::uint32_t dv) { return sv & dv; });
        break;
      case 0xEE:
        run([](std::uint32_t sv, std::uint32_t dv) { return sv | dv; });
        break;
      case 0x66:
        run([](std::uint32_t sv, std::uint32_t dv) { return sv ^ dv; });
        break;
      case 0x33:
        run([](std::uint32_t sv, std::uint32_t) { return ~sv; });
        break;
      default:
        run([&](std::uint32_t sv, std::uint32_t dv) { return Rop3(code, pat, sv, dv); });
        break;
    }
    return TRUE;
  }
  // The destination DC's stretch mode decides, and an unscaled blit has nothing to average.
  bool halftone = useSrc && dc->st.stretchMode == HALFTONE && !g.identity;
  if (useSrc && code == 0xCC && !halftone && d.bpp == 32 && s.bitmap->bpp == 32) {
    for (const RECT& r : ClipTo(t, g.dest)) {  // nearest samples, row by row
      for (int yy = r.top; yy < r.bottom; ++yy) {
        int sy2 = g.Row(yy);
        if (sy2 < 0) continue;
        auto* dp = reinterpret_cast<std::uint32_t*>(d.Row(yy));
        const auto* sp = reinterpret_cast<const std::uint32_t*>(s.bitmap->Row(sy2));
        // Shifts the table's base so that cols[xx] takes device columns directly, matching
        // g.Col(xx).
        const int* cols = g.cols.data() - g.visible.left;
        for (int xx = r.left; xx < r.right; ++xx)
          if (cols[xx] >= 0) dp[xx] = sp[cols[xx]];
      }
    }
    return TRUE;
  }
  int dw = g.dest.right - g.dest.left, dh = g.dest.bottom - g.dest.top;
  // Top left corner of the source rectangle, worked out again as in Geometry: with s.x = 10 and sw
  // = -3 it is 8. The averaging below must use the same corner as the lookup tables.
  int srcLeft = sw < 0 ? s.x + sw + 1 : s.x, srcTop = sh < 0 ? s.y + sh + 1 : s.y;
  int aw = std::abs(sw), ah = std::abs(sh);
  // General path: mixed depths, averaging, and operations without a source. ForEachPixel still
  // skips pixels whose centre sample lies outside the source, even when their footprint partly
  // overlaps it.
  ForEachPixel(t, g, useSrc, [&](int px, int py, int cx, int cy) {
    std::uint32_t sv = 0;
    if (useSrc) {
      // Averaging needs at least one shrinking axis; a pure enlargement uses the nearest sample.
      if (halftone && (aw > dw || ah > dh)) {
        int i = px - g.dest.left, j = py - g.dest.top;
        // A mirrored blit takes its footprint from the opposite end, as the flip in MapAxis does.
        if ((w < 0) != (sw < 0)) i = dw - 1 - i;
        if ((h < 0) != (sh < 0)) j = dh - 1 - j;
        // Neighbouring footprints share their borders, so no source column is skipped or counted
        // twice: 10 columns into 4 give 0-2, 2-5, 5-7 and 7-10, the end excluded.
        int x0 = srcLeft + int(std::int64_t(i) * aw / dw);
        // Where this axis is enlarged while the other shrinks, both bounds can coincide (2 into 4:
        // i = 0 gives 0 and 0), so at least one column is kept.
        int x1 = std::max(x0 + 1, srcLeft + int(std::int64_t(i + 1) * aw / dw));
        int y0 = srcTop + int(std::int64_t(j) * ah / dh);
        int y1 = std::max(y0 + 1, srcTop + int(std::int64_t(j + 1) * ah / dh));
        sv = AveragePixel(*s.bitmap, x0, x1, y0, y1);
      } else {
        sv = ReadPixel(*s.bitmap, cx, cy);
      }
    }
    // A copy does not depend on the destination, so the read is saved and the source's top byte is
    // passed on.
    if (code == 0xCC) {
      WritePixel(d, px, py, sv);
      return;
    }
    std::uint32_t dv = ReadPixel(d, px, py);
    WritePixel(d, px, py, (Rop3(code, pat, sv, dv) & 0xFFFFFFu) | 0xFF000000u);
  });
  return TRUE;
}

}  // namespace
}  // namespace plat::gdi

using namespace plat::gdi;

// Returns 1 on success and 0 on a bad DC, rectangle or brush.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  auto b = FindAs<Brush>(brush, Kind::Brush);
  if (!dc || !rect || !b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // An inverted rectangle is treated as empty here; it must be caught before ToDevice is applied.
  if (b->style == BS_NULL || rect->left >= rect->right || rect->top >= rect->bottom) return 1;
  Target t = TargetOf(*dc);
  if (!t.Valid()) return 1;
  std::uint32_t v = ToPixel(b->color);
  for (const RECT& r : ClipTo(t, ToDevice(*dc, rect->left, rect->top, rect->right, rect->bottom)))
    FillPixels(*t.bitmap, r, v);
  return 1;
}

// Accepts codes that ignore the source, such as 0xF0, 0x5A or 0x55, and refuses the others because
// it has no source DC to offer. The zero source extents passed on are overwritten in DoBlit.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  std::uint8_t code = static_cast<std::uint8_t>(rop >> 16);
  if (RopUsesSource(code)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return DoBlit(hdc, x, y, width, height, nullptr, 0, 0, 0, 0, rop, false);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  return DoBlit(dest, x, y, width, height, src, srcX, srcY, width, height, rop, false);
}

// Extents of opposite sign in source and destination mirror the picture along that axis.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
  return DoBlit(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, rop, true);
}

namespace {

// Copies the pixels whose colour differs from key. The source may be a DC or a bare bitmap handle,
// so the kind of object is checked before the casts below.
BOOL KeyedBlit(HDC dest, int x, int y, int w, int h, HANDLE src, int sx, int sy, int sw, int sh,
               COLORREF key) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(dest);
  auto o = Find(src);
  if (!dc || !o || (o->kind != Kind::Dc && o->kind != Kind::Bitmap)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Negative extents are refused, so no mirroring arises in the geometry below.
  if (w < 0 || h < 0 || sw < 0 || sh < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Target t = TargetOf(*dc);
  Source s;
  if (o->kind == Kind::Dc) {
    if (!SourceOf(std::static_pointer_cast<Dc>(o).get(), t.bitmap, sx, sy, &s)) return FALSE;
  } else {
    auto b = std::static_pointer_cast<Bitmap>(o);
    // For a bare bitmap the coordinates are already its pixels, and no origin is added.
    s.bitmap = b.get();
    s.x = sx;
    s.y = sy;
    // This branch takes no snapshot, so reading from the bitmap being drawn on is refused.
    if (s.bitmap == t.bitmap) return FALSE;
  }
  if (!t.Valid() || w == 0 || h == 0 || sw == 0 || sh == 0) return TRUE;
  BlitGeometry g = Geometry(*dc, t.bitmap, x, y, w, h, s, sw, sh);
  // Key and pixels are compared on their 24 colour bits; the top byte must not take part, or a
  // differing alpha would hide a match.
  std::uint32_t k = ToPixel(key) & 0xFFFFFFu;
  Bitmap& d = *t.bitmap;
  if (g.identity && d.bpp == 32 && s.bitmap->bpp == 32) {
    ForEachRun(t, g, *s.bitmap, [&](std::uint8_t* dr, const std::uint8_t* sr, int x0, int x1, int sx0) {
      auto* dp = reinterpret_cast<std::uint32_t*>(dr) + x0;
      const auto* sp = reinterpret_cast<const std::uint32_t*>(sr) + sx0;
      for (int i = 0; i < x1 - x0; ++i)
        if ((sp[i] & 0xFFFFFFu) != k) dp[i] = sp[i] | 0xFF000000u;
    });
    return TRUE;
  }
  // Scaling takes nearest samples, so the key is compared with real source colours and not with
  // mixtures that would no longer match it.
  ForEachPixel(t, g, true, [&](int px, int py, int cx, int cy) {
    std::uint32_t v = ReadPixel(*s.bitmap, cx, cy);
    if ((v & 0xFFFFFFu) != k) WritePixel(d, px, py, v | 0xFF000000u);
  });
  return TRUE;
}

}  // namespace

BOOL TransparentImage(HDC dest, int x, int y, int width, int height, HANDLE src, int srcX, int srcY,
                      int srcWidth, int srcHeight, COLORREF transparent) {
  return KeyedBlit(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, transparent);
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                    int srcHeight, UINT transparent) {
  // KeyedBlit takes Lock() again while it is held here, so the mutex has to be recursive. Holding
  // it across both keeps the checked handle valid until the blit.
  std::unique_lock lock(Lock());
  // KeyedBlit would also accept a bitmap handle; this check narrows the source to DCs.
  if (!FindDc(src)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return KeyedBlit(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, transparent);
}

// Blends with a constant alpha, optionally combined with the source's own premultiplied alpha.
// Scaled blends use nearest samples; the DC's stretch mode is not consulted.
BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, BLENDFUNCTION blend) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(dest);
  auto sdc = FindDc(src);
  if (!dc || !sdc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Target t = TargetOf(*dc);
  Source s;
  if (blend.BlendOp != AC_SRC_OVER || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0 ||
      !SourceOf(sdc.get(), t.bitmap, srcX, srcY, &s)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The source rectangle must lie within the source bitmap.
  if (s.x < 0 || s.y < 0 || s.x + srcWidth > s.bitmap->width || s.y + srcHeight > s.bitmap->height) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
  // Per-pixel alpha is read from the fourth byte, which a 24-bit bitmap lacks.
  if (perPixel && s.bitmap->bpp != 32) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!t.Valid() || width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return TRUE;
  std::uint32_t sca = blend.SourceConstantAlpha;
  BlitGeometry g = Geometry(*dc, t.bitmap, x, y, width, height, s, srcWidth, srcHeight);
  Bitmap& d = *t.bitmap;
  if (g.identity && d.bpp == 32 && s.bitmap->bpp == 32) {
    // Unscaled between 32-bit surfaces: whole rows, two channels per multiply.
    ForEachRun(t, g, *s.bitmap, [&](std::uint8_t* dr, const std::uint8_t* sr, int x0, int x1, int sx0) {
      auto* dp = reinterpret_cast<std::uint32_t*>(dr) + x0;
      const auto* sp = reinterpret_cast<const std::uint32_t*>(sr) + sx0;
      int n = x1 - x0;
      if (!perPixel) {
        std::uint32_t inv = 255 - sca;
        for (int i = 0; i < n; ++i) {
          std::uint32_t sv = sp[i], dv = dp[i];
          // The weights sum to 255, so each half stays within Div255Pair's range. With sca = 128,
          // source 200 and destination 100: (25600 + 12700) / 255 rounds to 150.
          std::uint32_t rb = Div255Pair((sv & 0x00FF00FFu) * sca + (dv & 0x00FF00FFu) * inv);
          std::uint32_t g8 = Div255Pair(((sv >> 8) & 0xFFu) * sca + ((dv >> 8) & 0xFFu) * inv);
          // Constant alpha changes colours only; the destination's top byte is kept.
          dp[i] = (dv & 0xFF000000u) | rb | (g8 << 8);
        }
        return;
      }
      for (int i = 0; i < n; ++i) {
        std::uint32_t sv = sp[i];
        std::uint32_t a = sv >> 24;
        // These shortcuts hold only at full constant alpha, since otherwise even an opaque source
        // lets the destination show through.
        if (sca == 255) {
          if (a == 255) {
            dp[i] = sv;
            continue;
          }
          // Zero alpha with a nonzero colour is not skipped: in premultiplied form it still adds
          // light to the destination.
          if (a == 0 && (sv & 0xFFFFFFu) == 0) continue;
        }
        std::uint32_t rbS = sv & 0x00FF00FFu, agS = (sv >> 8) & 0x00FF00FFu;
        if (sca != 255) {
          // Alpha is scaled along with the colours, so a premultiplied pixel stays premultiplied.
          rbS = Div255Pair(rbS * sca);
          agS = Div255Pair(agS * sca);
        }
        // The upper half of agS is the scaled alpha, the lower half is green.
        std::uint32_t sa = agS >> 16;
        // A source that is not premultiplied could overflow a channel: take the careful way.
        if ((rbS & 0xFFu) > sa || (rbS >> 16) > sa || (agS & 0xFFu) > sa) {
          std::uint32_t dv = dp[i], out = 0;
          for (int c = 0; c < 32; c += 8) {
            std::uint32_t sc = Div255(((sv >> c) & 0xFF) * sca);
            // Clamps per channel: colour 200 with alpha 100 over 255 gives 200 + 155 = 355, stored
            // as 255. Added in pairs, the excess would spill into the next channel.
            out |= std::min<std::uint32_t>(255, sc + Div255(((dv >> c) & 0xFF) * (255 - sa))) << c;
          }
          dp[i] = out;
          continue;
        }
        std::uint32_t dv = dp[i], inv = 255 - sa;
        // Source plus the destination's remaining share. With colour 64, alpha 128 and destination
        // 200: 64 + 200 * 127 / 255 = 64 + 100 = 164. No channel exceeds 255, because the colour
        // is at most sa.
        std::uint32_t rb = rbS + Div255Pair((dv & 0x00FF00FFu) * inv);
        std::uint32_t ag = agS + Div255Pair(((dv >> 8) & 0x00FF00FFu) * inv);
        dp[i] = rb | (ag << 8);
      }
    });
    return TRUE;
  }
  // Scaled blends and those involving 24-bit bitmaps go one pixel and one channel at a time, with
  // the same formulas.
  ForEachPixel(t, g, true, [&](int px, int py, int cx, int cy) {
    std::uint32_t sv = ReadPixel(*s.bitmap, cx, cy);
    std::uint32_t dv = ReadPixel(d, px, py);
    std::uint32_t out = 0;
    if (perPixel) {
      std::uint32_t sa = Div255((sv >> 24) * sca);
      if (sa == 0 && sca == 255) return;
      for (int c = 0; c < 32; c += 8) {
        std::uint32_t sc = Div255(((sv >> c) & 0xFF) * sca);
        std::uint32_t dcv = (dv >> c) & 0xFF;
        out |= std::min<std::uint32_t>(255, sc + Div255(dcv * (255 - sa))) << c;
      }
    } else {
      for (int c = 0; c < 24; c += 8) {
        std::uint32_t sc = (sv >> c) & 0xFF, dcv = (dv >> c) & 0xFF;
        out |= Div255(sc * sca + dcv * (255 - sca)) << c;
      }
      out |= dv & 0xFF000000u;
    }
    WritePixel(d, px, py, out);
  });
  return TRUE;
}

BOOL GradientFill(HDC hdc, TRIVERTEX* vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount, ULONG mode) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc || !vertices || !mesh || mode > GRADIENT_FILL_TRIANGLE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Target t = TargetOf(*dc);
  if (!t.Valid()) return TRUE;
  Bitmap& d = *t.bitmap;
  POINT o = dc->Origin();
  // Channel 0 is blue, matching the lowest byte of a pixel. The 64-bit result leaves room for the
  // products of 16-bit colours and positions below.
  auto channel = [](const TRIVERTEX& v, int c) -> std::int64_t {
    return c == 0 ? v.Blue : c == 1 ? v.Green : v.Red;
  };
  if (mode != GRADIENT_FILL_TRIANGLE) {
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG m = 0; m < meshCount; ++m) {
      // Indices are checked as each mesh entry is reached, so entries before a bad one have
      // already been drawn when the call fails.
      if (rects[m].UpperLeft >= vertexCount || rects[m].LowerRight >= vertexCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      const TRIVERTEX* a = &vertices[rects[m].UpperLeft];
      const TRIVERTEX* b = &vertices[rects[m].LowerRight];
      bool horizontal = mode == GRADIENT_FILL_RECT_H;
      if (horizontal ? a->x > b->x : a->y > b->y) std::swap(a, b);  // colour follows position
      RECT dev = ToDevice(*dc, a->x, a->y, b->x, b->y);
      int n = horizontal ? dev.right - dev.left : dev.bottom - dev.top;
      if (n <= 0) continue;
      // One colour per column (or row); the first and last take the vertex colours exactly.
      std::vector<std::uint32_t> ramp(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        std::uint32_t v = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
          std::int64_t ca = channel(*a, c), cb = channel(*b, c);
          // Weighted mean with rounding. For n = 5 from 0 to 65280, i = 1 gives (65280 + 2) / 4 =
          // 16320, which becomes 64 below. A single column takes the first colour, as n - 1 would
          // be a zero divisor.
          std::int64_t val = n == 1 ? ca : (ca * (n - 1 - i) + cb * i + (n - 1) / 2) / (n - 1);
          // Rounds 16 bits to 8; 65535 would round up to 256, hence the limit.
          v |= std::uint32_t(std::min<std::int64_t>(255, (val + 128) >> 8)) << (8 * c);
        }
        ramp[std::size_t(i)] = v;
      }
      // The ramp is indexed from the rectangle's own edge, so clipping hides colours without
      // shifting them.
      int start = horizontal ? dev.left : dev.top;
      for (const RECT& r : ClipTo(t, dev)) {
        for (int y = r.top; y < r.bottom; ++y)
          for (int x = r.left; x < r.right; ++x)
            WritePixel(d, x, y, ramp[std::size_t((horizontal ? x : y) - start)]);
      }
    }
    return TRUE;
  }
  const auto* tris = static_cast<const GRADIENT_TRIANGLE*>(mesh);
  for (ULONG m = 0; m < meshCount; ++m) {
    const GRADIENT_TRIANGLE& tri = tris[m];
    if (tri.Vertex1 >= vertexCount || tri.Vertex2 >= vertexCount || tri.Vertex3 >= vertexCount) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const TRIVERTEX* v[3] = {&vertices[tri.Vertex1], &vertices[tri.Vertex2], &vertices[tri.Vertex3]};
    double px[3], py[3];
    for (int i = 0; i < 3; ++i) {
      px[i] = v[i]->x + o.x;
      py[i] = v[i]->y + o.y;
    }
    // Twice the signed area; the sign depends on the vertex order. Dividing the weights by it
    // makes them positive inside the triangle for either order.
    double area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
    // Vertices on one line, or coinciding, enclose nothing and would cause a division by zero.
    if (area == 0) continue;
    // The right and bottom edges are excluded from a RECT, hence the + 1.
    RECT box{int(std::min({px[0], px[1], px[2]})), int(std::min({py[0], py[1], py[2]})),
             int(std::max({px[0], px[1], px[2]})) + 1, int(std::max({py[0], py[1], py[2]})) + 1};
    for (const RECT& r : ClipTo(t, box)) {
      for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
          double cx = x + 0.5, cy = y + 0.5;
          // Barycentric weights of the pixel centre, adding up to 1. For (0,0), (4,0), (0,4) and
          // pixel (1,1), w0 = (6.25 - 2.25) / 16 = 0.25, and w1 and w2 are 0.375.
          double w0 = ((px[1] - cx) * (py[2] - cy) - (px[2] - cx) * (py[1] - cy)) / area;
          double w1 = ((px[2] - cx) * (py[0] - cy) - (px[0] - cx) * (py[2] - cy)) / area;
          double w2 = 1.0 - w0 - w1;
          // A weight of exactly 0 lies on an edge and is painted, so of two triangles sharing that
          // edge the later one wins.
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          std::uint32_t out = 0xFF000000u;
          for (int c = 0; c < 3; ++c) {
            double val = w0 * channel(*v[0], c) + w1 * channel(*v[1], c) + w2 * channel(*v[2], c);
            // The clamp absorbs small floating-point overshoot at the edges.
            out |= std::uint32_t(std::clamp(int(val) >> 8, 0, 255)) << (8 * c);
          }
          WritePixel(d, x, y, out);
        }
      }
    }
  }
  return TRUE;
}

namespace {
// The bitmap and device position of logical pixel (x, y), when it lies inside the clip.
bool DrawablePixel(HDC hdc, int x, int y, Bitmap** bitmap, POINT* device) {
  // The caller must hold Lock() and keep it while using the returned bitmap, which is a plain
  // pointer owned elsewhere.
  auto dc = FindDc(hdc);
  if (!dc) return false;
  Target t = TargetOf(*dc);
  if (!t.Valid()) return false;
  POINT o = dc->Origin();
  // A one-pixel rectangle lets ClipTo answer whether the pixel may be drawn.
  RECT r{x + o.x, y + o.y, x + o.x + 1, y + o.y + 1};
  if (ClipTo(t, r).empty()) return false;
  *bitmap = t.bitmap;
  *device = POINT{r.left, r.top};
  return true;
}
}  // namespace

// Returns the requested colour, not one read back, or CLR_INVALID when the DC is unknown, has no
// usable target or the pixel is clipped.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  std::lock_guard lock(Lock());
  Bitmap* b = nullptr;
  POINT p{};
  if (!DrawablePixel(hdc, x, y, &b, &p)) return CLR_INVALID;
  WritePixel(*b, p.x, p.y, ToPixel(color));
  return color & 0xFFFFFF;
}

// Clipping applies to reading too: a pixel outside the clip gives CLR_INVALID even if the bitmap
// contains it.
COLORREF GetPixel(HDC hdc, int x, int y) {
  std::lock_guard lock(Lock());
  Bitmap* b = nullptr;
  POINT p{};
  if (!DrawablePixel(hdc, x, y, &b, &p)) return CLR_INVALID;
  return ToColorRef(ReadPixel(*b, p.x, p.y));
}
