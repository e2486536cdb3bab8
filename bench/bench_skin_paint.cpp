// Painting the default skin's busiest page (Summary's first page, Skins\47002\47139.nbc) at VGA
// (480 x 640) against a location built in memory, with the demo icon sets and the English language library:
// once more with nothing changed (the layout, fonts and icon pictures cached), and after a data
// change (new values in the current conditions and the forecast). Targets: 0.5 ms from the
// cache, 2 ms after a change.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "core/language.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/update_options.h"
#include "graphics/imaging_factory.h"
#include "graphics/my_hdc.h"
#include "graphics/selected_icon_attributes.h"
#include "graphics/touch_region_list.h"
#include "platform/sys/system_time.h"
#include "skin/skin_display.h"
#include "skin/skin_layout.h"
#include "skin/skin_object_nested.h"
#include "tests/support/location_builder.h"
#include "tests/support/reg_text.h"
#include "tests/support/system_time.h"
#include "tests/support/temp_folders.h"
#include "weatherdata/weather_forecast.h"

namespace {

namespace fs = std::filesystem;
using nbtest::LocationBuilder;
using nbtest::MakeSystemTime;
using nbtest::RecordBuilder;

constexpr int kWidth = 480;
constexpr int kHeight = 640;

// Holds all that a paint needs, so the benchmarks time only DisplayCustomView and, in one of them,
// its reaction to a replaced location. The clock, DPI, icon sets and update options it sets are
// process-wide, so only one instance should exist at a time.
class PaintBench {
 public:
  PaintBench() : root_("bench_skin_paint") {
    // The observation is stamped 09:20 and the location 09:25, so a clock held at 09:35 gives them
    // the same ages, 15 and 10 minutes, in every run.
    plat::SetClockForTesting(MakeSystemTime(2026, 7, 14, 9, 35));
    // 192 over a base of 96 is a scale factor of two.
    g_dpiX = g_dpiY = 192;
    g_dpiBase = 96;
    g_isHighDpi = true;
    const fs::path install = root_.path() / "program files" / "qorv" / "nimbrel";
    fs::create_directories(install / "Skins" / "47002");
    std::error_code ec;
    // With an error_code these copies do not throw. A skin that did not arrive shows up later,
    // when Loaded() is false after the first paint.
    fs::copy_file(NB_LANGUAGE_LIBRARY_ENU, install / "NB_ENU.dll", fs::copy_options::overwrite_existing, ec);
    // The skin with its pages, which sit beside it.
    fs::copy(fs::path(NB_FIXTURES) / ".." / ".." / "resources" / "skins" / "47002",
             install / "Skins" / "47002", fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             ec);
    fs::copy(NB_ICON_SETS, root_.path() / "icons", fs::copy_options::recursive, ec);
    // The value names tie the three keys together and are the names passed to Select below. The
    // sizes are hexadecimal: 10, 20 and 40 stand for 16, 32 and 64.
    nbtest::ApplyRegBody(
        "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Icons]\n\"Tiny\"=\"\\\\icons\\\\Tiny\"\n"
        "\"Default\"=\"\\\\icons\\\\Default\"\n\"VGA\"=\"\\\\icons\\\\VGA\"\n"
        "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Icons\\Sizes]\n\"Tiny\"=dword:00000010\n"
        "\"Default\"=dword:00000020\n\"VGA\"=dword:00000040\n"
        "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Icons\\TGA]\n\"Tiny\"=dword:00000002\n"
        "\"Default\"=dword:00000003\n\"VGA\"=dword:00000003\n");
    g_paths.Load();
    FreeLanguageModule();
    CreateImagingFactory();
    g_iconSetSmall.Select(L"Tiny");
    g_iconSetNormal.Select(L"Default");
    g_iconSetLarge.Select(L"VGA");
    g_iconSetLargest.Select(L"VGA");
    // Both groups get the same rates, so the result does not depend on which of them is consulted.
    for (CNBUpdateOptions::Group* g : {&g_updateOptions.Cellular, &g_updateOptions.Other}) {
      g->UpdateRate = 60;
      g->ForecastUpdateRate = 180;
      g->HistoricalUpdateRate = 1440;
    }
    g_updateOptions.ExpireCurrentConditions = 240;
    location_ = Build(21.4);
    // A device path, which names the folder filled above under root_.
    layout_.SetSkinFile(L"\\program files\\qorv\\nimbrel\\Skins\\47002\\47139.nbc", false);
  }
  // The body runs before the members are destroyed, so the language module is released while root_
  // still exists.
  ~PaintBench() {
    FreeLanguageModule();
    plat::ResetClockForTesting();
  }

  // Returns a complete new location each time. The temperature goes into the observation, the
  // daily highs and the hourly records, so one changed argument alters both current conditions and
  // forecast.
  static std::unique_ptr<CWeatherForecast> Build(double temperature) {
    LocationBuilder b(L"GBTST");
    b.Name(L"Testville", L"United Kingdom")
        .Position(51.5, 0.12, 1.0f)
        .TimeZone(L"British Summer Time", 85)
        .Station(L"EGLL", L"Heathrow",
                 RecordBuilder::Observation(MakeSystemTime(2026, 7, 14, 9, 20))
                     .Temperature(temperature)
                     .DewPoint(12)
                     .Humidity(56)
                     .Wind(18, 9)
                     .Pressure(1016, 1013)
                     .Condition(22)
                     .Icon(34)
                     .Build())
        .Historical(RecordBuilder::Month(7).HighLow(23, 13).Rain(-1, 45.0).Build())
        .Stamps(MakeSystemTime(2026, 7, 14, 9, 25));
    // Six days, 14 to 19 July. For 21.4 the first has a high of 21.4 and a rain chance of 10, the
    // last a high of 26.4 and a chance of 60.
    for (int day = 14; day < 20; ++day)
      b.Forecast(RecordBuilder::Day(2026, 7, day)
                     .HighLow(temperature + day - 14, 12)
                     .Rain(10 * (day - 13), 1.0)
                     .Condition(22)
                     .Icon(30 + day % 3)
                     .Build());
    // Sixteen records, three hours apart from 09:00. The sum 9 + hour is split into day and hour:
    // for hour 45 it is 54, which gives 14 + 2 = day 16 at 06:00.
    for (int hour = 0; hour < 48; hour += 3)
      b.Forecast(RecordBuilder::Hourly(MakeSystemTime(2026, 7, 14 + (9 + hour) / 24, (9 + hour) % 24))
                     .Temperature(temperature + hour % 7)
                     .Rain(20, 0.0)
                     .Condition(22)
                     .Icon(28 + hour % 5)
                     .Build());
    return b.Build();
  }

  void Paint() {
    // The list is handed to each paint, so it is emptied first; otherwise regions of earlier
    // paints could stay in it and make later iterations differ.
    regions_.Clear();
    const RECT rect{0, 0, kWidth, kHeight};
    // The clip is passed by pointer, so each paint gets its own copy and a change to it cannot
    // reach the next one.
    RECT clip = rect;
    DisplayCustomView(&layout_, screen_.hdc, rect, &clip, false, true, true, nullptr, location_.get(),
                      nullptr, nullptr, &regions_, false, false, false);
  }
  // The old location is destroyed once the new one is built, while layout_ and screen_ stay as
  // they are. No pointer to the old records may be kept across this call.
  void ChangeData(double temperature) { location_ = Build(temperature); }
  // The top layout and the page it shows first, which holds what a user sees.
  bool Loaded() const {
    // The empty test must come before front(), and the page index is checked against both ends
    // before it is used.
    if (!layout_.m_loaded || layout_.m_nestedWindows.empty()) return false;
    const CSkinObjectNested& window = *layout_.m_nestedWindows.front();
    const int page = window.m_currentPage;
    return page >= 0 && page < static_cast<int>(window.m_pages.size()) && window.m_pages[page]->m_loaded &&
           !window.m_pages[page]->m_objects.empty();
  }

 private:
  // Declared first, so it is created before the other members and destroyed after them.
  nbtest::TestDeviceRoot root_;
  std::unique_ptr<CWeatherForecast> location_;
  CSkinLayout layout_{nullptr, 0, nullptr};
  TMyHdc screen_{nullptr, kWidth, kHeight, true, 0xFFFFFF};
  CTouchRegionList regions_;
};

// Built on the first call and shared by both benchmarks, so the set-up is done once and stays
// outside the timing loops.
PaintBench& Bench() {
  static PaintBench bench;
  return bench;
}

void BM_PaintSummaryVgaCached(benchmark::State& state) {
  PaintBench& bench = Bench();
  // An untimed paint that fills the caches. Loaded() is asked only after it, and once
  // SkipWithError is called the loop below runs no iterations.
  bench.Paint();
  if (!bench.Loaded()) state.SkipWithError("the Summary skin did not load");
  for (auto _ : state) bench.Paint();
}
BENCHMARK(BM_PaintSummaryVgaCached)->Unit(benchmark::kMicrosecond);

void BM_PaintSummaryVgaAfterDataChange(benchmark::State& state) {
  PaintBench& bench = Bench();
  double temperature = 10.0;
  for (auto _ : state) {
    // Building the location is test set-up, so it is kept out of the measured time.
    state.PauseTiming();
    bench.ChangeData(temperature);
    // Runs 10, 11 and so on up to 31, then starts again at 10, so two iterations in a row never
    // paint the same temperature.
    temperature = temperature > 30.0 ? 10.0 : temperature + 1.0;
    state.ResumeTiming();
    bench.Paint();
  }
}
BENCHMARK(BM_PaintSummaryVgaAfterDataChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
