// The data worker reloads every location while the UI thread builds and paints the forecasts
// view's rows. Each reload gives every record the generation's temperatures; a row that shows a
// temperature of another generation than the one current while it was drawn is stale. Run under
// ThreadSanitizer (build-tsan) for the races.
#include <atomic>
#include <string>
#include <thread>

#include "tests/views/lists/list_view_fixture.h"
#include "views/forecast_cells.h"
#include "views/nb_console_view_forecasts.h"

namespace viewtest {
namespace {

constexpr int kLocations = 6;
constexpr int kDays = 7;

// Written by the worker under g_csLocations; read by the text observer, which runs under it.
std::atomic<int> g_generation{0};
std::atomic<int> g_staleTexts{0};
std::atomic<int> g_checkedTexts{0};

int HighOf(int generation) { return 40 + generation % 50; }

std::wstring TemperatureText(int value) {
  CMeasurement m;
  m.Set(value, 0);
  wchar_t text[kCellTextChars];
  return FormatUserTemperature(m, text, kCellTextChars);
}

// The high-low mode's upper day texts: the high of the current generation and nothing else in
// the range the reloads use.
void CheckTemperature(const plat::DrawnText& text, void*) {
  const std::wstring drawn = text.text;
  const int current = g_generation.load();
  for (int g = 0; g < 50; ++g) {
    if (drawn != TemperatureText(40 + g)) continue;
    g_checkedTexts.fetch_add(1);
    if (40 + g != HighOf(current)) g_staleTexts.fetch_add(1);
  }
}

class ListStressTest : public ListViewTest {};

void Reload(CWeatherForecast* location, int generation) {
  location->forecast.Clear();
  for (int day = 0; day < kDays; ++day) {
    location->forecast.AddOrMerge(DayRecord(day, HighOf(generation), -20), &kNow, false);
  }
  location->NoteRecordsChanged();
}

TEST_F(ListStressTest, RowsPaintedWhileTheWorkerReloadsAreNeverStale) {
  std::vector<LocationSpec> specs;
  static const wchar_t* const kNames[kLocations] = {L"S1", L"S2", L"S3", L"S4", L"S5", L"S6"};
  for (const wchar_t* name : kNames) specs.push_back({name, name});
  std::vector<CWeatherForecast*> locations = InstallLocations(specs);
  {
    CAutoLock held(g_csLocations);
    for (CWeatherForecast* location : locations) Reload(location, 0);
  }
  CNBConsoleViewForecasts view;
  g_forecastsListView = &view;
  g_hostView = &view;

  std::atomic<bool> stop{false};
  std::atomic<int> reloads{0};
  std::thread worker([&] {
    while (!stop.load()) {
      {
        CAutoLock held(g_csLocations);
        const int generation = g_generation.load() + 1;
        for (CWeatherForecast* location : locations) Reload(location, generation);
        g_generation.store(generation);
        view.SetDirty(true, kChangeAllLocationsData);
        view.Invalidate(0, host_, nullptr, false);
      }
      reloads.fetch_add(1);
      std::this_thread::yield();
    }
  });

  g_staleTexts = 0;
  g_checkedTexts = 0;
  plat::SetDrawTextObserverForTesting(&CheckTemperature, nullptr);
  for (int round = 0; round < 40 || reloads.load() < 20; ++round) {
    int item = kForecastsHighLow;
    Generate(view, &item, g_Cities, g_NumCities);
    PaintList(view.ListWindow());
  }
  stop = true;
  worker.join();
  // Once the worker is quiet every row paints the last generation.
  int item = kForecastsHighLow;
  Generate(view, &item, g_Cities, g_NumCities);
  view.FreeRowCache();
  const int checkedBefore = g_checkedTexts.load();
  PaintList(view.ListWindow());
  plat::SetDrawTextObserverForTesting(nullptr, nullptr);

  EXPECT_GT(reloads.load(), 0);
  EXPECT_GT(g_checkedTexts.load(), checkedBefore);
  EXPECT_EQ(g_staleTexts.load(), 0);
  g_hostView = nullptr;
  g_forecastsListView = nullptr;
}

}  // namespace
}  // namespace viewtest
