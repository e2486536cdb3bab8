// Loading and sorting the weather values of 200 locations like the fixture location: what the data
// worker does after an update and what the first paint waits for.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/sys/device_root.h"
#include "platform/sys/system_time.h"
#include "tools/nbreg/reg_file.h"
#include "weatherdata/weather_values.h"

namespace {

constexpr int kLocations = 200;
constexpr int kStations = 4;

SYSTEMTIME FixtureNow() {
  SYSTEMTIME t{};
  t.wYear = 2009;
  t.wMonth = 7;
  t.wDay = 12;
  t.wHour = 12;
  return t;
}

std::wstring Code(int i) { return L"LOC" + std::to_wstring(1000 + i); }

struct Location {
  std::wstring key;
  std::wstring code;
  CWeatherRecord stations[kStations];
  CWeatherRecord primary;
  CWeatherRecordList forecast;
  CWeatherRecordList historical;
  int active = 0;
  SYSTEMTIME stamps[kStampCount]{};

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
class Store {
 public:
  Store() {
    root_ =
        std::filesystem::temp_directory_path() / ("nb_bench_weather_values_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    plat::SetDeviceRoot(root_);
    plat::SetClockForTesting(FixtureNow());
    std::ifstream in(std::filesystem::path(NB_FIXTURES) / "weatherdata" / "location.reg", std::ios::binary);
    const std::string fixture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    nbreg::ParsedRegFile parsed =
        nbreg::ParseRegFile(std::vector<std::uint8_t>(fixture.begin(), fixture.end()));
    std::vector<nbreg::RegChange> all;
    for (int i = 0; i < kLocations; ++i) {
      for (nbreg::RegChange change : parsed.changes) {
        const size_t at = change.keyPath.find(L"TEST1");
        if (at != std::wstring::npos) change.keyPath.replace(at, 5, Code(i));
        all.push_back(change);
      }
    }
    std::string error;
    ok_ = parsed.ok && nbreg::ApplyRegChanges(all, &error);
    if (!ok_) std::fprintf(stderr, "fixture: %s %s\n", parsed.error.c_str(), error.c_str());
  }
  ~Store() {
    plat::CloseRegistryStore();
    plat::ResetClockForTesting();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  bool ok() const { return ok_; }

 private:
  std::filesystem::path root_;
  bool ok_ = false;
};

Store& TheStore() {
  static Store store;
  return store;
}

void BM_LoadAndSort200Locations(benchmark::State& state) {
  if (!TheStore().ok()) {
    state.SkipWithError("fixture store");
    return;
  }
  std::vector<Location> locations(kLocations);
  for (int i = 0; i < kLocations; ++i) {
    locations[i].code = Code(i);
    locations[i].key = L"SOFTWARE\\QORV\\Nimbrel\\" + locations[i].code;
  }
  int records = 0;
  for (auto _ : state) {
    records = 0;
    for (Location& l : locations) {
      const WeatherValuesRefs refs = l.Refs();
      LoadWeatherValues(refs);
      SortWeatherValues(refs);
      records += l.forecast.Count() + l.historical.Count();
    }
    benchmark::DoNotOptimize(records);
  }
  state.counters["records"] = records;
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
    const int at = reversed ? 54 - i : i;
    CWeatherRecord& r = periods[i];
    r.time = FixtureNow();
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
    CWeatherRecordList list;
    for (const CWeatherRecord& r : periods) list.AddOrMerge(r, &now, false);
    list.Sort(false);
    benchmark::DoNotOptimize(list.Count());
  }
}
BENCHMARK(BM_AddOrMergeSort55)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
