// The graphics core's per-frame work: blending a weather icon and a whole high-resolution
// picture with their alpha, turning a wind arrow, and making a screen-sized memory DC.
#include <benchmark/benchmark.h>

#include <cstring>

#include "graphics/alpha_image.h"
#include "graphics/my_hdc.h"

namespace {

// A width x height image whose alpha mixes the three paths of the blend: clear, opaque and
// partly covered pixels, as an antialiased icon has them.
void MakeImage(CAlphaImage* image, int width, int height) {
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  image->Clear();
  image->red.reset(new BYTE[n]);
  image->green.reset(new BYTE[n]);
  image->blue.reset(new BYTE[n]);
  image->alpha.reset(new BYTE[n]);
  for (size_t i = 0; i < n; ++i) {
    image->red[i] = static_cast<BYTE>(i * 7);
    image->green[i] = static_cast<BYTE>(i * 13);
    image->blue[i] = static_cast<BYTE>(i * 3);
    const size_t x = i % static_cast<size_t>(width);
    image->alpha[i] = x % 4 == 0 ? 0 : (x % 4 == 1 ? 255 : static_cast<BYTE>(i * 11));
  }
  image->width = width;
  image->height = height;
}

void DrawAlpha(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  CAlphaImage image;
  MakeImage(&image, width, height);
  TMyHdc screen(nullptr, 480, 640, true, RGB(40, 90, 200));
  for (auto _ : state) benchmark::DoNotOptimize(image.DrawAlpha(screen.hdc, 0, 0));
  state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(DrawAlpha)->Args({64, 64})->Args({480, 640})->Unit(benchmark::kMicrosecond);

void Rotate(benchmark::State& state) {
  CAlphaImage arrow;
  MakeImage(&arrow, 64, 64);
  int steps = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(arrow.Rotate(steps));
    steps = steps % 59 + 1;
  }
  state.SetItemsProcessed(state.iterations() * 64 * 64);
}
BENCHMARK(Rotate)->Unit(benchmark::kMicrosecond);

void MemoryDcCreateAndFill(benchmark::State& state) {
  for (auto _ : state) {
    TMyHdc dc(nullptr, 480, 640, true, RGB(255, 255, 255));
    benchmark::DoNotOptimize(dc.hdc);
  }
}
BENCHMARK(MemoryDcCreateAndFill)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
