// The main window on a headless VGA screen with the custom view shown: a full repaint from the
// view's cache (tab strip, indicator, title bar, view), and the UI thread's share of a reload of
// the shown location (the "Nimbrel Reload" handler, then the paint that regenerates the view's
// cache and presents the frame; the data worker's load in between is not counted).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/auto_lock.h"
#include "core/core_profile.h"
#include "core/registry_access.h"
#include "core/window_messages.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/ipc/thread.h"
#include "platform/registry/registry.h"
#include "platform/sys/device_root.h"
#include "platform/win/backend.h"
#include "shell/brevix.h"
#include "shell/data_worker.h"
#include "shell/paint.h"
#include "shell/view_list.h"
#include "tools/nbreg/reg_file.h"
#include "views/custom_skin_view.h"
#include "views/nb_console_view.h"
#include "weatherdata/location_list.h"

namespace {

constexpr const char* kRegistry =
    "REGEDIT4\n"
    "[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel]\n"
    "\"CityCode1\"=\"GBLON\"\n\"CityCode2\"=\"USNYC\"\n\"HomeCity\"=dword:00000000\n\n"
    "[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel\\Brevix]\n\"BXViewSettings\"=dword:c1d5000a\n\n"
    "[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel\\GBLON]\n"
    "\"AutoUpdate\"=\"1\"\n\"CityName\"=\"London\"\n\"Latitude\"=\"51.5\"\n\"Longitude\"=\"0.1\"\n"
    "\"CurrentConditionsSource\"=dword:00000005\n\"ForecastSource\"=dword:00000001\n"
    "\"MDC\"=\"2009/7/12 11:30:0|23|14|19| |30| |20:0|30| |5|65|12:20|SSW|10|101550|101500|12|\"\n"
    "\"WD000\"=\"2009/7/12 18:0:0| | |21| |30| |20|30| |3|62|14:22|SW|15|101650|Sunny spells\"\n"
    "\"CurrentConditionsDownloadTimeStamp\"=\"2009/7/12 11:40:0\"\n"
    "\"ForecastDownloadTimeStamp\"=\"2009/7/12 6:0:0\"\n\n"
    "[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel\\USNYC]\n"
    "\"AutoUpdate\"=\"1\"\n\"CityName\"=\"New York\"\n\"CurrentConditionsSource\"=dword:00000005\n"
    "\"CurrentConditionsDownloadTimeStamp\"=\"2009/7/12 11:20:0\"\n";

// A VGA device with two locations, the tab strip, the language and graphics libraries and the
// default skin, so that the first view is a custom view.
class Device {
 public:
  Device() {
    SetCoreProfile(CoreProgram::Brevix);
    // The device holds no icon sets: their installation requests do not wait for an updater.
    SetIconInstallPauseForTest(0);
    root_ =
        std::filesystem::temp_directory_path() / ("nb_bench_paint_" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(root_);
    const std::filesystem::path install = root_ / "program files/qorv/nimbrel";
    std::filesystem::create_directories(install / "Skins/47002");
    std::error_code ignored;
    // The skin with its pages, which sit beside it.
    std::filesystem::copy(
        std::filesystem::path(NB_BENCH_DEFAULT_SKIN).parent_path(), install / "Skins/47002",
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
        ignored);
    std::filesystem::copy_file(NB_BENCH_LANGUAGE_LIBRARY, install / "NB_ENU.dll", ignored);
    std::filesystem::copy_file(NB_BENCH_GRAPHICS_LIBRARY_VGA, install / "NBResVGA.dll", ignored);
    plat::SetDeviceRoot(root_);
    const std::string text = kRegistry;
    nbreg::ParsedRegFile parsed = nbreg::ParseRegFile(std::vector<std::uint8_t>(text.begin(), text.end()));
    std::string error;
    ok_ = parsed.ok && nbreg::ApplyRegChanges(parsed.changes, &error);
    if (!ok_) std::fprintf(stderr, "fixture: %s %s\n", parsed.error.c_str(), error.c_str());
    plat::win::WindowingOptions options;
    plat::win::DeviceProfileByName(L"vga", &options.device);
    plat::win::InitializeWindowing(options);
  }
  ~Device() {
    if (g_hWnd != nullptr) DestroyWindow(g_hWnd);
    plat::win::PumpMessages();
    StopDataWorkerThread();
    ClearUp();
    ClearLocationData();
    plat::CloseRegistryStore();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  bool ok() const { return ok_; }

  // The program started once, its first view (the custom one) painted.
  bool Started() {
    if (started_) return true;
    LoadStartupOptions();
    LoadConfiguration();
    StartDataWorkerThread();
    ResetShellState();
    if (!Brevix::InitInstance(nullptr, SW_SHOW)) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ViewFrameShown() || g_workerRoundIndex != -1) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (plat::win::PumpMessages() == 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    started_ = AsCustomSkinView(CurrentView()) != nullptr;
    return started_;
  }

 private:
  std::filesystem::path root_;
  bool ok_ = false;
  bool started_ = false;
};

Device& TheDevice() {
  static Device device;
  return device;
}

bool Ready(benchmark::State& state) {
  if (TheDevice().ok() && TheDevice().Started()) return true;
  state.SkipWithError("the program did not start with its custom view");
  return false;
}

void BM_RepaintFromCache(benchmark::State& state) {
  if (!Ready(state)) return;
  const std::uint64_t presented = plat::win::PresentCount();
  for (auto _ : state) {
    InvalidateRect(g_hWnd, nullptr, FALSE);
    UpdateWindow(g_hWnd);
  }
  state.counters["frames"] = static_cast<double>(plat::win::PresentCount() - presented);
}
BENCHMARK(BM_RepaintFromCache)->Unit(benchmark::kMicrosecond);

// The registry's current-conditions stamp of the shown location moved on by an hour a call, so
// that the worker takes it as newer data.
void AgeTheShownLocation(int step) {
  wchar_t stamp[32];
  swprintf(stamp, 32, L"2009/7/%d %d:40:0", 13 + step / 24, step % 24);
  RegWriteString(L"SOFTWARE\\QORV\\Nimbrel\\GBLON", L"CurrentConditionsDownloadTimeStamp", stamp);
}

bool ShownViewDirty() {
  CNBConsoleView* view = CurrentView();
  return view != nullptr && view->IsDirty();
}

void BM_ReloadOfTheShownLocationToFrame(benchmark::State& state) {
  if (!Ready(state)) return;
  int step = 0;
  const UINT reload = m_NB_Msg_ReloadWeatherData;
  for (auto _ : state) {
    state.PauseTiming();
    AgeTheShownLocation(step++);
    state.ResumeTiming();
    SendMessageW(g_hWnd, reload, static_cast<WPARAM>(g_CurrentSelectedCity), 0);
    state.PauseTiming();
    // The worker's load: it marks the view dirty and invalidates the window.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ShownViewDirty() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    // The wake runs the rest of a pass too: its end leaves the locations to the UI thread.
    while (g_workerRoundIndex != -1 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    state.ResumeTiming();
    UpdateWindow(g_hWnd);
  }
  if (ShownViewDirty()) state.SkipWithError("the view was not repainted");
}
BENCHMARK(BM_ReloadOfTheShownLocationToFrame)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
