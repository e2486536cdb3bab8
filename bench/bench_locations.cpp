// The full load of 200 locations from the registry store, each like the one-location fixture
// (identity, five station lines, two maps): what the data worker does at its start and after the
// options change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fixture_store.h"
#include "weatherdata/location_list.h"

namespace {

constexpr int kLocations = 200;

// The fixture location under 200 codes, each listed as a CityCode value of the main key (which
// comes before them, so that the list's values land in it).
std::vector<nbreg::RegChange> TwoHundredLocations() {
  const std::vector<std::wstring> codes = nbtest::LocationCodes(kLocations);
  std::vector<nbreg::RegChange> changes =
      nbtest::ReplicateLocation(std::filesystem::path(NB_FIXTURES) / "locations" / "one.reg", L"ABCD", codes);
  if (changes.empty()) return {};
  std::erase_if(changes, [](const nbreg::RegChange& c) { return c.name == L"CityCode1"; });
  std::vector<nbreg::RegChange> list;
  for (size_t i = 0; i < codes.size(); ++i) {
    nbreg::RegChange code;
    code.kind = nbreg::RegChange::Kind::kSetString;
    code.name = L"CityCode" + std::to_wstring(i + 1);
    code.text = codes[i];
    list.push_back(code);
  }
  const auto firstLocation = std::find_if(changes.begin(), changes.end(), [&](const nbreg::RegChange& c) {
    return c.keyPath.find(codes[0]) != std::wstring::npos;
  });
  changes.insert(firstLocation, list.begin(), list.end());
  return changes;
}

// The store of the whole run; the location objects go before it at the end.
const nbtest::FixtureStore& TheStore() {
  static const nbtest::FixtureStore store("bench_locations", TwoHundredLocations());
  static const struct ClearAtExit {
    ~ClearAtExit() { ClearLocationData(); }
  } clear;
  return store;
}

void Check(benchmark::State& state) {
  if (g_NumCities != kLocations || g_NumAutoUpdateCities != kLocations ||
      g_Cities[kLocations - 1]->stationCount != 4)
    state.SkipWithError(
        ("load incomplete: " + std::to_string(g_NumCities) + " " + std::to_string(g_NumAutoUpdateCities))
            .c_str());
}

// A changed number of codes: every object is made anew.
void BM_LoadCityIDs200New(benchmark::State& state) {
  if (!TheStore().ok()) {
    state.SkipWithError("fixture store");
    return;
  }
  for (auto _ : state) {
    ClearLocationData();
    LoadCityIDs();
  }
  Check(state);
  state.counters["locations/s"] =
      benchmark::Counter(kLocations, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoadCityIDs200New)->Unit(benchmark::kMillisecond);

// The same number of codes: the objects are reloaded in place.
void BM_LoadCityIDs200InPlace(benchmark::State& state) {
  if (!TheStore().ok()) {
    state.SkipWithError("fixture store");
    return;
  }
  LoadCityIDs();
  for (auto _ : state) LoadCityIDs();
  Check(state);
  state.counters["locations/s"] =
      benchmark::Counter(kLocations, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoadCityIDs200InPlace)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
