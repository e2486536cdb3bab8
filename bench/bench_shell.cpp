// The main program with 200 locations on a headless qvga screen: from the start of the program
// to its first painted frame of a view, and one pass of the data worker over the locations (only
// the stamp checks, and with every location reloaded). The start reports the peak resident set.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/auto_lock.h"
#include "core/core_profile.h"
#include "platform/registry/registry.h"
#include "platform/sys/device_root.h"
#include "platform/testing/test_os.h"
#include "platform/win/backend.h"
#include "shell/brevix.h"
#include "shell/data_worker.h"
#include "shell/paint.h"
#include "shell/view_list.h"
#include "tests/support/temp_folders.h"
#include "tools/nbreg/reg_file.h"
#include "weatherdata/location_list.h"

namespace {

// The code list and the location blocks in Device are both built from this count, so each listed
// code has its block.
constexpr int kLocations = 200;

// One location's values: identity, a station, current conditions, a day of forecast, stamps.
std::string LocationBlock(int i) {
  // Has to match the code written into the CityCode list in Device: location 0 is L1000 and
  // location 199 is L1199 in both places.
  const std::string code = "L" + std::to_string(1000 + i);
  return "[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel\\" + code +
         "]\n"
         "\"AutoUpdate\"=\"1\"\n"
         "\"CityName\"=\"Place " +
         std::to_string(i) +
         "\"\n"
         "\"Latitude\"=\"51.5\"\n\"Longitude\"=\"0.1\"\n\"Timezone\"=\"0\"\n"
         "\"CurrentConditionsSource\"=dword:00000005\n\"ForecastSource\"=dword:00000001\n"
         "\"HistoricalSource\"=dword:00000000\n\"ICAOStations\"=dword:00000001\n"
         "\"ICAOStation\"=\"EGLL|0.45|51.48|25|London Heathrow\"\n"
         "\"MDC\"=\"2009/7/12 11:30:0|23|14|19| |30| |20:0|30| |5|65|12:20|SSW|10|101550|101500|12|\"\n"
         "\"WD000\"=\"2009/7/12 18:0:0| | |21| |30| |20|30| |3|62|14:22|SW|15|101650|Sunny spells\"\n"
         "\"WD001\"=\"2009/7/13 6:0:0| | |17| |30| |20|30| |3|62|14:22|W|12|101650|Cloudy\"\n"
         "\"CurrentConditionsDownloadTimeStamp\"=\"2009/7/12 11:40:0\"\n"
         "\"ForecastDownloadTimeStamp\"=\"2009/7/12 6:0:0\"\n\n";
}

class Device {
 public:
  Device() {
    SetCoreProfile(CoreProgram::Brevix);
    root_ = nbtest::MakeTestDeviceRoot("bench_shell");
    std::string text =
        "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel]\n\"HomeCity\"=dword:00000000\n";
    for (int i = 0; i < kLocations; ++i) {
      // Value names count from 1 while codes count from 0, so i = 0 gives CityCode1 = L1000. These
      // lines must come before the next bracketed heading, since a value belongs to the key above
      // it.
      text += "\"CityCode" + std::to_string(i + 1) + "\"=\"L" + std::to_string(1000 + i) + "\"\n";
    }
    text += "\n[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel\\Brevix]\n\"BXViewSettings\"=dword:01d5000a\n\n";
    for (int i = 0; i < kLocations; ++i) text += LocationBlock(i);
    nbreg::ParsedRegFile parsed = nbreg::ParseRegFile(std::vector<std::uint8_t>(text.begin(), text.end()));
    std::string error;
    // Changes are applied only after a good parse. A failure is kept in ok_, and each benchmark
    // checks it before running.
    ok_ = parsed.ok && nbreg::ApplyRegChanges(parsed.changes, &error);
    if (!ok_) std::fprintf(stderr, "fixture: %s %s\n", parsed.error.c_str(), error.c_str());
    plat::win::WindowingOptions options;
    plat::win::DeviceProfileByName(L"qvga", &options.device);
    plat::win::InitializeWindowing(options);
  }
  ~Device() {
    ClearLocationData();
    nbtest::RemoveTestDeviceRoot(root_);
  }
  bool ok() const { return ok_; }

 private:
  std::filesystem::path root_;
  bool ok_ = false;
};

Device& TheDevice() {
  // Built on the first call and shared by the benchmarks until the process exits, so the registry
  // text is imported once.
  static Device device;
  return device;
}

// The peak belongs to the whole process and does not fall, so a benchmark that runs later also
// reports what earlier ones reached.
double PeakResidentMegabytes() {
  return static_cast<double>(plat::test_os::PeakResidentKilobytes()) / 1024.0;
}

// Both indexes count from 0, and the lock covers reading them together. A painted view without a
// selected location does not end the wait.
bool ViewPainted() {
  CAutoLock locations(g_csLocations);
  return g_lastPaintedView >= 0 && g_CurrentSelectedCity >= 0;
}

// The program stopped and every shell state back to before the start.
void StopProgram() {
  // The window goes first, because a window class cannot be unregistered while a window of it
  // exists.
  if (g_hWnd != nullptr) DestroyWindow(g_hWnd);
  plat::win::PumpMessages();
  MSG quit{};
  // A WM_QUIT left in the queue would still be there when the next iteration pumps messages.
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  // The worker stops before the location data is cleared, so it cannot be using that data at the
  // time.
  StopDataWorkerThread();
  ClearUp();
  ClearLocationData();
  UnregisterClassW(NB_MAIN_WINDOW_CLASS, nullptr);
  ResetPaintState();
  g_curView = 0;
  g_curItem = 0;
  // ViewPainted needs 0 or more, so this run's selection cannot satisfy the next run's wait.
  g_CurrentSelectedCity = -1;
}

void BM_StartToFirstPaintedFrame(benchmark::State& state) {
  if (!TheDevice().ok()) {
    state.SkipWithError("fixture");
    return;
  }
  for (auto _ : state) {
    LoadStartupOptions();
    LoadConfiguration();
    StartDataWorkerThread();
    ResetShellState();
    Brevix::InitInstance(nullptr, SW_SHOW);
    while (!ViewPainted()) {
      // With nothing to handle, the thread sleeps until input arrives or 5 ms pass, then looks
      // again instead of spinning.
      if (plat::win::PumpMessages() == 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    // Only the start is measured; the teardown that makes the next start possible is left out.
    state.PauseTiming();
    StopProgram();
    state.ResumeTiming();
  }
  state.counters["peak_rss_mb"] = PeakResidentMegabytes();
}
BENCHMARK(BM_StartToFirstPaintedFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// One pass over the loaded locations; with reload every location's loaded copy is older than
// the registry's.
void BM_WorkerPass(benchmark::State& state) {
  if (!TheDevice().ok()) {
    state.SkipWithError("fixture");
    return;
  }
  const bool reload = state.range(0) != 0;
  LoadStartupOptions();
  LoadConfiguration();
  // No worker thread is started here: the benchmark calls the worker's steps itself, so a pass
  // runs entirely on this thread. The first round is run to its end before timing begins.
  g_workerRun = true;
  DataWorkerStart();
  while (DataWorkerStep() == WorkerStep::Continue) {
  }
  for (auto _ : state) {
    if (reload) {
      state.PauseTiming();
      // The lock is released at the end of this block, before the reload request and the worker's
      // steps.
      CAutoLock locations(g_csLocations);
      for (int i = 0; i < g_NumCities; ++i) g_Cities[i]->ClearWeatherData();
      state.ResumeTiming();
    }
    OnReloadWeatherData(kReloadAll);
    while (DataWorkerStep() == WorkerStep::Continue) {
    }
  }
  g_workerRun = false;
  state.counters["peak_rss_mb"] = PeakResidentMegabytes();
  ClearLocationData();
  g_CurrentSelectedCity = -1;
}
BENCHMARK(BM_WorkerPass)->Arg(0)->Arg(1)->ArgNames({"reload"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
