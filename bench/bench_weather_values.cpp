// Loading and sorting the weather values of 200 locations like the fixture location: what the data
// worker does after an update and what the first paint waits for.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/system_time.h"
#include "tests/support/fixture_store.h"
#include "tests/support/system_time.h"
#include "weatherdata/weather_values.h"

namespace {

constexpr int kLocations = 200;
constexpr int kStations = 4;

SYSTEMTIME FixtureNow() { return nbtest::MakeSystemTime(2009, 7, 12, 12); }

// Owns the storage of one location's values. The loading and sorting functions reach it only
// through the pointers that Refs() hands out.
struct Location {
  std::wstring key;
  std::wstring code;
  CWeatherRecord stations[kStations];
  CWeatherRecord primary;
  CWeatherRecordList forecast;
  CWeatherRecordList historical;
  int active = 0;
  SYSTEMTIME stamps[kStampCount]{};

  // The pointers lead into this object, so they hold only while it stays where it is and its
  // strings are unchanged. The result is cheap to make and is built again for each use.
  WeatherValuesRefs Refs() {
    WeatherValuesRefs r;
    r.keyPath = key.c_str();
    r.cityCode = code.c_str();
    r.timezone = 1.0f;
    r.stationRecords = stations;
    r.stationCount = kStations;
    r.primary = &primary;
    r.forecast = &forecast;
    r.historical = &historical;
    r.activeStation = &active;
    r.stamps = stamps;
    return r;
  }
};

// A device root holding 200 copies of the fixture location, kept for the whole run.
const nbtest::FixtureStore& TheStore() {
  // Created on first use. The function-local static also keeps the store alive between the
  // repeated calls that the benchmark library makes to find an iteration count.
  static const nbtest::FixtureStore store(
      "bench_weather_values",
      nbtest::ReplicateLocation(std::filesystem::path(NB_FIXTURES) / "weatherdata" / "location.reg", L"TEST1",
                                nbtest::LocationCodes(kLocations)));
  return store;
}

void BM_LoadAndSort200Locations(benchmark::State& state) {
  plat::SetClockForTesting(FixtureNow());
  if (!TheStore().ok()) {
    state.SkipWithError("fixture store");
    // Leaves before the locations are prepared, as there is nothing to load without the store.
    return;
  }
  const std::vector<std::wstring> codes = nbtest::LocationCodes(kLocations);
  // Sized once and never resized, so the objects do not move while pointers to them are in use.
  std::vector<Location> locations(kLocations);
  for (int i = 0; i < kLocations; ++i) {
    locations[i].code = codes[static_cast<size_t>(i)];
    locations[i].key = L"SOFTWARE\\QORV\\Nimbrel\\" + locations[i].code;
  }
  int records = 0;
  for (auto _ : state) {
    // Started again in each pass, so the counter reports the records of one pass and not a sum
    // that grows with the number of iterations.
    records = 0;
    for (Location& l : locations) {
      const WeatherValuesRefs refs = l.Refs();
      // From the second pass on, the values are loaded into objects that already hold those of the
      // pass before. Sorting follows at once, as it works on the lists just loaded.
      LoadWeatherValues(refs);
      SortWeatherValues(refs);
      records += l.forecast.Count() + l.historical.Count();
    }
    benchmark::DoNotOptimize(records);
  }
  state.counters["records"] = records;
  // The count is multiplied by the iterations and divided by the time: a pass of 100 milliseconds
  // shows as 2000 locations per second.
  state.counters["locations/s"] =
      benchmark::Counter(kLocations, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoadAndSort200Locations)->Unit(benchmark::kMillisecond);

// The list alone: 48 hourly and 7 daily periods added and sorted. Arg 0: written in time order,
// as the updater writes them; arg 1: in reverse order.
void BM_AddOrMergeSort55(benchmark::State& state) {
  plat::SetClockForTesting(FixtureNow());
  const bool reversed = state.range(0) != 0;
  std::vector<CWeatherRecord> periods(55);
  for (int i = 0; i < 55; ++i) {
    // The place in time of period i. In reverse order i = 0 takes place 54, the last day, and i =
    // 54 takes place 0, the first hour.
    const int at = reversed ? 54 - i : i;
    CWeatherRecord& r = periods[i];
    r.time = FixtureNow();
    // Places 0 to 47 are the hours of 12 and 13 July, so 30 is 06:00 on the 13th. Places 48 to 54
    // are the days 14 to 20 July, so no two periods share a time.
    if (at < 48) {
      r.time.wDay = static_cast<WORD>(12 + at / 24);
      r.time.wHour = static_cast<WORD>(at % 24);
      r.hasTime = true;
    } else {
      r.time.wDay = static_cast<WORD>(14 + (at - 48));
      r.time.wHour = 0;
    }
    r.isForecast = true;
    r.temperature.Set(15 + i % 7, 0);
    r.SetForecastText(L"Sunny spells, later cloudy");
    r.valid = true;
  }
  const SYSTEMTIME now = FixtureNow();
  for (auto _ : state) {
    // A new list each time, so that every iteration adds to an empty list and sorts the same
    // order. Creating and destroying it is timed too.
    CWeatherRecordList list;
    for (const CWeatherRecord& r : periods) list.AddOrMerge(r, &now, false);
    list.Sort(false);
    benchmark::DoNotOptimize(list.Count());
  }
}
BENCHMARK(BM_AddOrMergeSort55)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
