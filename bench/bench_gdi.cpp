// Blits and blends of a whole high-resolution screen (480 x 640), the work of every repaint.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_internal.h"

namespace {

// Times blits, stretches, blends, fills and a line of text between memory surfaces of one size,
// with no window involved. A Surface owns a device context with a filled bitmap selected into it
// and is built before the loop, so that only the drawing is timed. All but the text benchmark then
// call Pixels, which turns the iteration count into rates.
constexpr int kW = 480, kH = 640;

struct Surface {
  HDC dc = nullptr;
  HBITMAP bm = nullptr;
  HGDIOBJ old = nullptr;
  // bpp 0: compatible bitmap; 24: top-down DIB section.
  explicit Surface(int bpp = 0, COLORREF fill = RGB(40, 90, 200)) {
    dc = CreateCompatibleDC(nullptr);
    if (bpp == 0) {
      bm = CreateCompatibleBitmap(dc, kW, kH);
    } else {
      BITMAPINFO bi{};
      bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      bi.bmiHeader.biWidth = kW;
      // The negative height is what puts row 0 at the top; a positive one would give a bottom-up
      // section.
      bi.bmiHeader.biHeight = -kH;
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
      void* bits = nullptr;
      bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    }
    old = SelectObject(dc, bm);
    HBRUSH b = CreateSolidBrush(fill);
    RECT r{0, 0, kW, kH};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  ~Surface() {
    // The context's first bitmap goes back in before the deletes, because a bitmap must not be
    // deleted while it is selected into a context.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
};

// Call it after the loop, when iterations() is final. One iteration counts as 480 x 640 = 307200
// items and 1228800 bytes, at 4 bytes a pixel.
void Pixels(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kW * kH);
  state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}

void BM_BitBltCopy(benchmark::State& state) {
  Surface src, dst;
  for (auto _ : state) benchmark::DoNotOptimize(BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY));
  Pixels(state);
}
BENCHMARK(BM_BitBltCopy);

void BM_BitBltInvert(benchmark::State& state) {
  Surface src, dst;
  // Both surfaces start with the same colour, so the XOR turns the target black on the first pass
  // and back to that colour on the second.
  for (auto _ : state) benchmark::DoNotOptimize(BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCINVERT));
  Pixels(state);
}
BENCHMARK(BM_BitBltInvert);

// Capture into and copy back from the 24-bit blending surface of the image code.
void BM_BitBlt24BitRoundTrip(benchmark::State& state) {
  Surface screen, dib(24);
  for (auto _ : state) {
    BitBlt(dib.dc, 0, 0, kW, kH, screen.dc, 0, 0, SRCCOPY);
    benchmark::DoNotOptimize(BitBlt(screen.dc, 0, 0, kW, kH, dib.dc, 0, 0, SRCCOPY));
  }
  // An iteration counts as one screen although it copies two, so the rate is that of the full
  // round trip.
  Pixels(state);
}
BENCHMARK(BM_BitBlt24BitRoundTrip);

void BM_StretchBltHalf(benchmark::State& state) {
  Surface src, dst;
  for (auto _ : state)
    benchmark::DoNotOptimize(StretchBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, kW / 2, kH / 2, SRCCOPY));
  Pixels(state);
}
BENCHMARK(BM_StretchBltHalf);

void BM_TransparentImage(benchmark::State& state) {
  // The source is red and the key colour blue, so no pixel is skipped as transparent.
  Surface src(0, RGB(255, 0, 0)), dst;
  for (auto _ : state)
    benchmark::DoNotOptimize(TransparentImage(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, kW, kH, RGB(0, 0, 255)));
  Pixels(state);
}
BENCHMARK(BM_TransparentImage);

void BM_AlphaBlendConstant(benchmark::State& state) {
  Surface src(0, RGB(255, 255, 255)), dst;
  // A constant alpha of 128 out of 255 mixes source and target about half and half.
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, 0};
  for (auto _ : state) benchmark::DoNotOptimize(AlphaBlend(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, kW, kH, bf));
  Pixels(state);
}
BENCHMARK(BM_AlphaBlendConstant);

void BM_AlphaBlendPerPixel(benchmark::State& state) {
  std::vector<std::uint32_t> argb(std::size_t(kW) * kH);
  // Alpha climbs from 0 to 255 and starts again every 256 pixels, so clear, partly covered and
  // opaque pixels all occur.
  for (std::size_t i = 0; i < argb.size(); ++i) argb[i] = (std::uint32_t(i % 256) << 24) | 0x00FF8040u;
  HBITMAP bm = plat::gdi::CreateBitmapFromPixels(kW, kH, argb.data());
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(src, bm);
  Surface dst;
  // 255 gives the constant alpha no effect, which leaves the blend to each pixel's own alpha.
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  for (auto _ : state) benchmark::DoNotOptimize(AlphaBlend(dst.dc, 0, 0, kW, kH, src, 0, 0, kW, kH, bf));
  Pixels(state);
  SelectObject(src, old);
  DeleteDC(src);
  DeleteObject(bm);
}
BENCHMARK(BM_AlphaBlendPerPixel);

void BM_FillRect(benchmark::State& state) {
  Surface dst;
  HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
  RECT r{0, 0, kW, kH};
  for (auto _ : state) benchmark::DoNotOptimize(FillRect(dst.dc, &r, b));
  DeleteObject(b);
  Pixels(state);
}
BENCHMARK(BM_FillRect);

void BM_DrawTextLine(benchmark::State& state) {
  Surface dst;
  LOGFONTW lf{};
  // A negative height asks for the character height, without the internal leading that a positive
  // cell height includes.
  lf.lfHeight = -18;
  lf.lfWeight = FW_NORMAL;
  HFONT f = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dst.dc, f);
  SetBkMode(dst.dc, TRANSPARENT);
  RECT r{0, 0, kW, 40};
  for (auto _ : state)
    benchmark::DoNotOptimize(DrawTextW(dst.dc, L"Partly cloudy, 23\u00b0C, wind NW 15 km/h", -1, &r,
                                       DT_CENTER | DT_VCENTER | DT_SINGLELINE));
  SelectObject(dst.dc, old);
  DeleteObject(f);
}
BENCHMARK(BM_DrawTextLine);

}  // namespace

BENCHMARK_MAIN();
