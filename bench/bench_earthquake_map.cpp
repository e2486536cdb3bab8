// The earthquake map at VGA (480 x 454) with 300 quakes: rebuilt after a Reset (the quakes
// reloaded from the registry, the map picture taken back, 300 circles with their touch regions,
// the selection and the panel); the map alone with the quakes kept; and the rebuild when only the
// selected quake changes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/auto_lock.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/registry_access.h"
#include "core/string_ids.h"
#include "core/update_options.h"
#include "core/view_settings.h"
#include "graphics/my_hdc.h"
#include "graphics/touch_region_list.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/nbimg.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/wformat.h"
#include "tests/support/temp_folders.h"
#include "views/nb_console_view_earthquake_map.h"
#include "weatherdata/earthquake_list.h"
#include "weatherdata/location_list.h"

namespace {

constexpr int kQuakes = 300;
constexpr RECT kVgaView{0, 40, 480, 494};

// A 1024 x 815 picture where the stock map 0 is looked for first on a high-resolution screen.
void WriteWorldMap() {
  CxImage picture;
  picture.Create(1024, 815, 24);
  for (int y = 0; y < 815; ++y)
    for (int x = 0; x < 1024; ++x) picture.SetPixelColor(x, y, RGB(x % 256, y % 256, 120));
  const std::filesystem::path host =
      plat::DevicePathToHost(std::wstring(g_paths.IconPath) + L"\\default\\worldmap_vga.jpg");
  std::filesystem::create_directories(host.parent_path());
  HBITMAP bitmap = picture.MakeBitmap();
  plat::SaveBitmapPng(bitmap, host);
  DeleteObject(bitmap);
}

// Magnitudes spread as a week of reports is: many small quakes, few strong ones (2.5 to 5.9).
void WriteQuakes() {
  for (int i = 0; i < kQuakes; ++i) {
    const double magnitude = 2.5 - 0.6 * std::log(1.0 - (i + 0.5) / kQuakes);
    const std::wstring name = plat::FormatString(L"%04d", i);
    const std::wstring text = plat::FormatString(
        L"20260714%02d%02d00:%.2f:%.2f:10.0:%.1f:QUAKE %d|25|Place|Region|XXPLC", (i / 60) % 24, i % 60,
        -60.0 + (i * 37) % 121, -170.0 + (i * 53) % 340, magnitude, i);
    RegWriteString(kEarthquakesKey, name.c_str(), text.c_str());
  }
}

class MapBench {
 public:
  MapBench() : root_("bench_quake_map") {
    g_dpiX = g_dpiY = 192;
    g_dpiBase = 96;
    g_isHighDpi = true;
    g_paths.Load();
    g_viewSettings = CBXViewSettings();
    g_updateOptions.ExpireEarthquakes.store(7);
    WriteWorldMap();
    WriteQuakes();
  }
  void Generate(CNBConsoleViewEarthquakeMap& view, int item) {
    CAutoLock locations(g_csLocations);
    CTouchRegionList regions;
    view.GenerateCache(nullptr, nullptr, screen_.hdc, kVgaView, &item, false, nullptr, 0, &regions);
    view.Paint(nullptr, nullptr, screen_.hdc, kVgaView, item);
  }

 private:
  nbtest::TestDeviceRoot root_;
  TMyHdc screen_{nullptr, 480, 640, true, RGB(255, 255, 255)};
};

void BuildEarthquakeMap(benchmark::State& state) {
  MapBench bench;
  CNBConsoleViewEarthquakeMap view;
  bench.Generate(view, 0);
  if (view.QuakeRegions().GetCount() < kQuakes / 2) {
    state.SkipWithError("the quakes were not drawn");
    return;
  }
  for (auto _ : state) {
    view.Reset(kChangeEverything);
    bench.Generate(view, 7);
  }
}
BENCHMARK(BuildEarthquakeMap)->Unit(benchmark::kMillisecond);

// The map alone, the quakes kept: the show-locations command lets go of the maps (no locations
// are handed over, so both states draw the same).
void RedrawEarthquakeMap(benchmark::State& state) {
  MapBench bench;
  CNBConsoleViewEarthquakeMap view;
  bench.Generate(view, 7);
  for (auto _ : state) {
    view.OnViewCommand(7, nullptr, IDS_EQ_SHOW_LOCATIONS, 0);
    bench.Generate(view, 7);
  }
}
BENCHMARK(RedrawEarthquakeMap)->Unit(benchmark::kMillisecond);

void SelectAnotherQuake(benchmark::State& state) {
  MapBench bench;
  CNBConsoleViewEarthquakeMap view;
  int item = 0;
  for (auto _ : state) {
    item = (item + 1) % kQuakes;
    bench.Generate(view, item);
  }
}
BENCHMARK(SelectAnotherQuake)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
