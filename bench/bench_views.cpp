// The forecasts view with 200 locations on a headless qvga screen: building its rows and
// painting every row's picture in each mode (the busiest sets the target), and scrolling one
// page of rows whose pictures are kept.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "core/auto_lock.h"
#include "core/date_time.h"
#include "core/nimbrel_options.h"
#include "core/update_options.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "platform/sys/system_time.h"
#include "platform/win/backend.h"
#include "platform/win/controls.h"
#include "tests/support/system_time.h"
#include "tests/support/temp_folders.h"
#include "views/nb_console_view_forecasts.h"
#include "weatherdata/location_list.h"

namespace {

constexpr int kLocations = 200;
const SYSTEMTIME kNow = nbtest::MakeSystemTime(2009, 7, 12, 12, 0, 0);
// 240 wide and 274 high. The scrolling benchmark takes its page height from it.
const RECT kViewRect{0, 20, 240, 294};

// Makes a daily record from plain arithmetic, so each run gets the same data while locations and
// days still differ. For day 3 of seed 5 the high is 28, the low 9, the icon 26, the rain chance
// 74, the humidity 54 and the wind 13.
CWeatherRecord Day(int days, int seed) {
  CWeatherRecord r;
  r.time = kNow;
  // Daily records stand at midnight; the date is moved only after the time of day is cleared.
  r.time.wHour = r.time.wMinute = r.time.wSecond = 0;
  AddToSystemTime(&r.time, 0, 0, days, 0, 0);
  r.isForecast = true;
  r.high.Set(20 + (seed + days) % 12, 0);
  r.low.Set(8 + (seed + days) % 7, 0);
  r.iconCode = r.conditionCode = 26 + (seed + days) % 8;
  r.rainProbability = (seed * 7 + days * 13) % 100;
  r.humidity = 40 + (seed + days * 3) % 50;
  r.wind.Set(5 + (seed + days) % 30, 0);
  r.windDirection = (seed + days) % 16;
  // Worked out last, so that IsValid sees the values set above.
  r.valid = r.IsValid();
  return r;
}

// The hourly counterpart of Day. Hours count from noon on 12 July and carry into the date: 13
// gives 01:00 on the 13th, and 48 gives noon on the 14th.
CWeatherRecord Timed(int hours, int seed) {
  CWeatherRecord r;
  r.time = kNow;
  r.time.wMinute = r.time.wSecond = 0;
  AddToSystemTime(&r.time, 0, 0, 0, hours, 0);
  // Sets these records apart from the daily ones, which leave the flag at its default.
  r.hasTime = true;
  r.isForecast = true;
  r.temperature.Set(12 + (seed + hours) % 15, 0);
  r.iconCode = r.conditionCode = 26 + (seed + hours) % 8;
  r.humidity = 50;
  r.wind.Set(10, 0);
  r.windDirection = hours % 16;
  r.valid = r.IsValid();
  return r;
}

// Passes the list's messages to the current view through g_forecastsListView and leaves the rest
// to the default procedure. A view must therefore be set there before its rows are built, and
// taken out before it is destroyed.
LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (DispatchListParentMessage(g_forecastsListView, hwnd, message, lParam, &result)) return result;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A device root with the libraries, the clock fixed, 200 auto-updating locations with twelve
// days and two days of hours each, and a host window for the view.
class Device {
 public:
  Device() {
    plat::win::WindowingOptions options;
    plat::win::DeviceProfileByName(L"qvga", &options.device);
    // The profile fills the options, so it has to be read before InitializeWindowing uses them.
    plat::win::InitializeWindowing(options);
    WNDCLASSW host{};
    host.lpfnWndProc = &HostProc;
    host.lpszClassName = L"BenchViewHost";
    RegisterClassW(&host);
    RegisterNimbrelMessages();
    root_ = nbtest::MakeTestDeviceRoot("bench_views");
    const std::filesystem::path install = root_ / "program files" / "qorv" / "nimbrel";
    std::filesystem::create_directories(install);
    const std::filesystem::path resources = std::filesystem::path(NB_BINARY_DIR) / "resources";
    // Without an error_code these copies throw when a library is missing, so the run stops here
    // and not at a later paint.
    std::filesystem::copy_file(resources / "NB_ENU.dll", install / "NB_ENU.dll");
    std::filesystem::copy_file(resources / "NBResQVGA.dll", install / "NBResQVGA.dll");
    plat::SetClockForTesting(kNow);
    plat::SetTimeZoneForTesting(0);
    g_updateOptions.Load();
    // Held to the end of the constructor, so the global array and its counts change together under
    // the lock.
    CAutoLock locations(g_csLocations);
    ClearLocationData();
    g_Cities = new CWeatherForecast*[kLocations];
    for (int i = 0; i < kLocations; ++i) {
      auto* location = new CWeatherForecast();
      location->CityCode = L"BENCH";
      location->CityName = L"Benchmark Place";
      // The steps keep all 200 places on the map: latitude runs from -60 to 59.4 and longitude
      // from -170 to 168.3.
      location->Latitude = -60 + i * 0.6;
      location->Longitude = -170 + i * 1.7;
      // The remainder is taken first, so the zones run from -11 to 12 and then repeat.
      location->Timezone = static_cast<float>(i % 24 - 11);
      location->TimeZoneID = 1;
      location->AutoUpdate = true;
      location->listIndex = i;
      location->loaded = true;
      for (int day = 0; day < 12; ++day) location->forecast.AddOrMerge(Day(day, i), &kNow, false);
      for (int hour = 1; hour <= 48; ++hour) location->forecast.AddOrMerge(Timed(hour, i), &kNow, false);
      // The records were added straight to the list, so the location is told of the change once,
      // after the last of them.
      location->NoteRecordsChanged();
      g_Cities[i] = location;
    }
    // Set after the array is filled, so the counts do not cover entries without a location.
    g_NumCities = g_NumAutoUpdateCities = kLocations;
    host_ = CreateWindowExW(0, L"BenchViewHost", L"host", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                            nullptr, nullptr);
  }
  ~Device() {
    // The window goes first and its remaining messages are pumped while the locations still exist.
    // Only then is the data cleared.
    DestroyWindow(host_);
    plat::win::PumpMessages();
    {
      CAutoLock locations(g_csLocations);
      ClearLocationData();
    }
    plat::ResetClockForTesting();
    plat::ResetTimeZoneForTesting();
    nbtest::RemoveTestDeviceRoot(root_);
  }

  // The rows of the mode built again from the locations, as after a data change.
  void Generate(CNBConsoleViewForecasts& view, int mode) {
    CAutoLock held(g_csLocations);
    // Marks everything as changed, so that each iteration does the full work and does not reuse
    // the rows of the one before.
    view.SetDirty(true, kChangeEverything);
    HDC dc = GetDC(host_);
    // Passed by address, so a local copy keeps the caller's mode unchanged for the next iteration.
    int item = mode;
    view.GenerateCache(nullptr, host_, dc, kViewRect, &item, false, g_Cities, g_NumCities, nullptr);
    ReleaseDC(host_, dc);
  }
  // Every row's picture, as the list asks for them when each row comes into view.
  static void PaintEveryRow(CNBConsoleViewForecasts& view) {
    HWND list = view.ListWindow();
    // Asked of the list itself, so the loop covers the rows that GenerateCache produced, whatever
    // their number.
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    HDC dc = GetDC(list);
    for (int row = 0; row < rows; ++row) {
      DRAWITEMSTRUCT draw{};
      draw.CtlType = ODT_LISTVIEW;
      draw.itemAction = ODA_DRAWENTIRE;
      draw.itemID = static_cast<UINT>(row);
      draw.hwndItem = list;
      draw.hDC = dc;
      // Each row is drawn at the top of the list's DC. Its place on the screen does not matter
      // here, and rows below the visible page are drawn as well.
      draw.rcItem = RECT{0, 0, 240, view.rowHeight};
      view.OnDrawItem(0, list, &draw);
    }
    ReleaseDC(list, dc);
  }

  HWND host_ = nullptr;

 private:
  std::filesystem::path root_;
};

// Windowing and the 200 locations are set up on the first call only, before any timing loop
// starts.
Device& TheDevice() {
  static Device device;
  return device;
}

void BM_ForecastsRowsAndPictures(benchmark::State& state) {
  Device& device = TheDevice();
  CNBConsoleViewForecasts view;
  g_forecastsListView = &view;
  const int mode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    device.Generate(view, mode);
    Device::PaintEveryRow(view);
  }
  // Read after the loop and while the view still exists.
  state.counters["rows"] = view.PaintedRowCount();
  // The view is destroyed at the end of this function, so the global pointer must be cleared
  // first.
  g_forecastsListView = nullptr;
}
// DenseRange includes its upper end, so each mode from 0 to kForecastsLastMode gets a run of its
// own.
BENCHMARK(BM_ForecastsRowsAndPictures)->DenseRange(0, kForecastsLastMode)->Unit(benchmark::kMillisecond);

void BM_ForecastsRowsOnly(benchmark::State& state) {
  Device& device = TheDevice();
  CNBConsoleViewForecasts view;
  g_forecastsListView = &view;
  // The same rebuild as above without the drawing; the difference between the two results is the
  // cost of the pictures.
  for (auto _ : state) device.Generate(view, static_cast<int>(state.range(0)));
  g_forecastsListView = nullptr;
}
BENCHMARK(BM_ForecastsRowsOnly)
    ->Arg(kForecastsHighLow)
    ->Arg(kForecastsTemperatureGraph)
    ->Unit(benchmark::kMillisecond);

// One page down (or back up) with every row's picture kept: the list scrolls and copies them.
void BM_ForecastsScrollOnePage(benchmark::State& state) {
  Device& device = TheDevice();
  CNBConsoleViewForecasts view;
  g_forecastsListView = &view;
  device.Generate(view, static_cast<int>(state.range(0)));
  // Draws each row once before timing, so that the loop starts with the pictures made.
  Device::PaintEveryRow(view);
  HWND list = view.ListWindow();
  const int page = kViewRect.bottom - kViewRect.top;
  bool down = true;
  // Taken after the first drawing, so the counter holds only rows drawn again by scrolling. Zero
  // means that the kept pictures were used throughout.
  const int paintsBefore = view.RowPaintCount();
  for (auto _ : state) {
    // Goes 274 down and then 274 back up, so the list does not reach its end however many
    // iterations run.
    SendMessageW(list, LVM_SCROLL, 0, down ? page : -page);
    // Makes the list paint at once, inside the timed iteration, and not when messages are next
    // handled.
    UpdateWindow(list);
    down = !down;
  }
  state.counters["rows_repainted"] = view.RowPaintCount() - paintsBefore;
  g_forecastsListView = nullptr;
}
BENCHMARK(BM_ForecastsScrollOnePage)
    ->Arg(kForecastsHighLow)
    ->Arg(kForecastsTemperatureGraph)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
