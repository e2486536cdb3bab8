// Icons and graphs as the views draw them: one 64 px weather icon with its wind arrow from an
// icon set, and one full temperature graph (background, bars, line) 480 x 200 over two days.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "graphics/forecast_graph.h"
#include "graphics/imaging_factory.h"
#include "graphics/my_hdc.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/device_paths.h"
#include "tests/graphics/forecast_fixture.h"
#include "tests/support/reg_text.h"
#include "tests/support/temp_folders.h"
#include "weatherdata/measurement.h"

namespace {

namespace fs = std::filesystem;

// The demo "VGA" set (64 px, an icon library with loose wind arrows) when it is built, else
// a loose set of opaque squares.
void WriteSet(const std::wstring& folder) {
  const fs::path host = plat::DevicePathToHost(folder);
  fs::create_directories(host);
  const fs::path demo = fs::path(NB_ICON_SETS) / "VGA";
  // The library file decides: a demo folder without it counts as not built, and the squares are
  // written instead.
  if (fs::exists(demo / "icons.dll")) {
    // Without an overwrite option the copy throws on a file that is already there, so the target
    // must not hold the set yet.
    fs::copy(demo, host, fs::copy_options::recursive);
    return;
  }
  TMyHdc picture(nullptr, 64, 64, true, RGB(90, 140, 210));
  // Icon 30 has to be among them, as it is the one the benchmark draws.
  for (const char* name : {"1", "30", "wind_arrow_1", "wind_arrow_2", "wind_arrow_3"})
    plat::SaveBitmapPng(picture.bitmap, host / (std::string(name) + ".PNG"));
}

// The order of the setup matters: the device root comes before the paths, files and registry
// values, and the set is written and registered before Select looks it up by name.
void DisplayIconWithWind(benchmark::State& state) {
  nbtest::TestDeviceRoot root("bench_icons");
  g_dpiX = g_dpiY = 96;
  g_dpiBase = 96;
  g_isHighDpi = false;
  g_paths.Load();
  CreateImagingFactory();
  WriteSet(L"\\icons\\VGA");
  // The value name under each key must match the name given to Select. The size is hexadecimal: 40
  // is 64, the side of the squares from WriteSet.
  nbtest::ApplyRegBody(
      "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Icons]\n\"VGA\"=\"\\\\icons\\\\VGA\"\n"
      "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Icons\\Sizes]\n\"VGA\"=dword:00000040\n"
      "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Icons\\TGA]\n\"VGA\"=dword:00000003\n");
  CSelectedIconAttributes set;
  if (!set.Select(L"VGA")) {
    state.SkipWithError("the set cannot be selected");
    return;
  }
  TMyHdc screen(nullptr, 240, 320, true, RGB(255, 255, 255));
  const CMeasurement speed(20.0, 0);
  int direction = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        set.DisplayIcon(screen.hdc, 120, 160, 30, true, true, nullptr, true, direction, &speed));
    // Directions run from 0 to 15 and start over, so the figure is spread over the arrow's turns
    // and does not rest on one.
    direction = (direction + 1) % 16;
  }
}
BENCHMARK(DisplayIconWithWind)->Unit(benchmark::kMicrosecond);

void TemperatureGraph(benchmark::State& state) {
  nbtest::TestDeviceRoot root("bench_graphs");
  // Twice the base DPI, together with the high-DPI flag. These are globals that the icon benchmark
  // sets otherwise, so each benchmark sets them for itself.
  g_dpiX = g_dpiY = 192;
  g_dpiBase = 96;
  g_isHighDpi = true;
  CWeatherForecast location;
  gfxtest::FillFixtureForecast(&location);
  TMyHdc screen(nullptr, 480, 200, true, RGB(255, 255, 255));
  const RECT rect{0, 0, 480, 200};
  SYSTEMTIME start = gfxtest::ForecastStart();
  start.wHour = 3;
  SYSTEMTIME end = start;
  // The graph runs from 3:00 to 3:00 two days later. Adding to wDay does not carry into the next
  // month, so the start day must have two more days in its month.
  end.wDay = static_cast<WORD>(end.wDay + 2);
  for (auto _ : state) {
    int highest = 0, lowest = 0;
    GetGraphTemperatureRange(&location, start, &end, &highest, &lowest);
    // The background goes first, since the bars and the line are drawn over it.
    DrawGraphBackground(&location, screen.hdc, rect, start, end);
    // Two degrees are added at each end: a range of 10 to 20 is drawn on a scale of 8 to 22. Bars
    // and line must get the same limits to agree with each other.
    DrawGraphTemperatureBars(&location, screen.hdc, rect, start, end, highest + 2, lowest - 2);
    DrawGraphTemperatureLine(&location, screen.hdc, rect, start, end, highest + 2, lowest - 2,
                             RGB(200, 30, 30));
  }
}
BENCHMARK(TemperatureGraph)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
