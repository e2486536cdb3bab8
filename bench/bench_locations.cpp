// The full load of 200 locations from the registry store, each like the one-location fixture
// (identity, five station lines, two maps): what the data worker does at its start and after the
// options change.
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
#include "weatherdata/location_list.h"

namespace {

constexpr int kLocations = 200;

std::wstring Code(int i) { return L"LOC" + std::to_wstring(1000 + i); }

class Store {
 public:
  Store() {
    root_ = std::filesystem::temp_directory_path() / ("nb_bench_locations_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    plat::SetDeviceRoot(root_);
    std::ifstream in(std::filesystem::path(NB_FIXTURES) / "locations" / "one.reg", std::ios::binary);
    const std::string fixture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    nbreg::ParsedRegFile parsed =
        nbreg::ParseRegFile(std::vector<std::uint8_t>(fixture.begin(), fixture.end()));
    std::vector<nbreg::RegChange> all;
    for (const nbreg::RegChange& change : parsed.changes) {
      if (change.keyPath.find(L"ABCD") == std::wstring::npos && change.name != L"CityCode1")
        all.push_back(change);
    }
    // Values go to the key of the last key line: the main key's lines come first.
    for (int i = 0; i < kLocations; ++i) {
      nbreg::RegChange code;
      code.kind = nbreg::RegChange::Kind::kSetString;
      code.name = L"CityCode" + std::to_wstring(i + 1);
      code.text = Code(i);
      all.push_back(code);
    }
    for (int i = 0; i < kLocations; ++i) {
      for (nbreg::RegChange change : parsed.changes) {
        const size_t at = change.keyPath.find(L"ABCD");
        if (at == std::wstring::npos) continue;
        change.keyPath.replace(at, 4, Code(i));
        all.push_back(change);
      }
    }
    std::string error;
    ok_ = parsed.ok && nbreg::ApplyRegChanges(all, &error);
    if (!ok_) std::fprintf(stderr, "fixture: %s %s\n", parsed.error.c_str(), error.c_str());
  }
  ~Store() {
    ClearLocationData();
    plat::CloseRegistryStore();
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
