// The full load of 200 locations from the registry store, each like the one-location fixture
// (identity, five station lines, two maps): what the data worker does at its start and after the
// options change. Beside the warm figures: the load after another write (every cache void), after
// the store was closed (no connection, no cache) and as the first load of a new process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/registry_access.h"
#include "platform/ipc/process.h"
#include "platform/ipc/sync.h"
#include "platform/registry/registry.h"
#include "platform/sys/device_root.h"
#include "tests/support/child_processes.h"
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

// The first load of a new process: a child of this program loads the list from the store at root
// once, times that load itself and writes the microseconds to a file; the process start is not
// counted.
int RunChildLoad(const char* root, const char* result) {
  plat::SetDeviceRoot(root);
  const auto start = std::chrono::steady_clock::now();
  LoadCityIDs();
  const auto us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  const bool complete = g_NumCities == kLocations && g_NumAutoUpdateCities == kLocations;
  ClearLocationData();
  if (!complete) return 2;
  std::ofstream(result) << us << "\n";
  return 0;
}

void BM_LoadCityIDs200NewProcess(benchmark::State& state) {
  if (!TheStore().ok()) {
    state.SkipWithError("fixture store");
    return;
  }
  plat::CloseRegistryStore();
  const std::wstring self = std::filesystem::read_symlink("/proc/self/exe").wstring();
  const std::filesystem::path result = TheStore().root() / "first-load-us.txt";
  const std::wstring arguments =
      L"--load-once \"" + TheStore().root().wstring() + L"\" \"" + result.wstring() + L"\"";
  for (auto _ : state) {
    std::filesystem::remove(result);
    nbtest::ChildProcesses children;
    const PROCESS_INFORMATION child = children.Start(self, arguments);
    DWORD code = 1;
    const bool ended = child.hProcess != nullptr &&
                       WaitForSingleObject(child.hProcess, 60000) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(child.hProcess, &code);
    long long us = -1;
    if (ended && code == 0 && !(std::ifstream(result) >> us)) us = -1;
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
  if (argc == 4 && std::strcmp(argv[1], "--load-once") == 0) return RunChildLoad(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
