// The full load of 200 locations from the registry store, each like the one-location fixture
// (identity, five station lines, two maps): what the data worker does at its start and after the
// options change. Beside the warm figures: the load after another write (every cache void), after
// the store was closed (no connection, no cache) and as the first load of a new process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/registry_access.h"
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
    if (const char* forced = std::getenv("NB_BENCH_ROOT")) {
      // A child of the new-process case: the parent's store, used as it is.
      root_ = forced;
      plat::SetDeviceRoot(root_);
      ok_ = true;
      owned_ = false;
      return;
    }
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
    if (owned_) std::filesystem::remove_all(root_, ignored);
  }
  bool ok() const { return ok_; }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
  bool ok_ = false;
  bool owned_ = true;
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

// Arg 0: a write by this process before each load (as after an update: every cache is void).
// Arg 1: the store closed before each load (no connection, no cache: as in a process that has just
// started, without the process start itself).
void BM_LoadCityIDs200AfterChange(benchmark::State& state) {
  if (!TheStore().ok()) {
    state.SkipWithError("fixture store");
    return;
  }
  const bool closeStore = state.range(0) != 0;
  LoadCityIDs();
  DWORD tick = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (closeStore)
      plat::CloseRegistryStore();
    else
      RegCreateWriteDword(L"SOFTWARE\\QORV\\Nimbrel", L"Tick", ++tick);
    state.ResumeTiming();
    LoadCityIDs();
  }
  Check(state);
}
BENCHMARK(BM_LoadCityIDs200AfterChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first load of a new process: a child of this program loads the list once, times that load
// itself and prints the microseconds; the process start is not counted.
int RunChildLoad() {
  if (!TheStore().ok()) return 1;
  const auto start = std::chrono::steady_clock::now();
  LoadCityIDs();
  const auto us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  if (g_NumCities != kLocations || g_NumAutoUpdateCities != kLocations) return 2;
  std::printf("%lld\n", static_cast<long long>(us));
  return 0;
}

void BM_LoadCityIDs200NewProcess(benchmark::State& state) {
  if (!TheStore().ok()) {
    state.SkipWithError("fixture store");
    return;
  }
  plat::CloseRegistryStore();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = "NB_BENCH_ROOT='" + TheStore().root().string() + "' '" + self + "' --load-once";
  for (auto _ : state) {
    FILE* child = ::popen(command.c_str(), "r");
    long long us = -1;
    if (child == nullptr || std::fscanf(child, "%lld", &us) != 1) us = -1;
    if (child != nullptr && ::pclose(child) != 0) us = -1;
    if (us < 0) {
      state.SkipWithError("the child did not load the list");
      break;
    }
    state.SetIterationTime(static_cast<double>(us) / 1e6);
  }
}
BENCHMARK(BM_LoadCityIDs200NewProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--load-once") == 0) return RunChildLoad();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
