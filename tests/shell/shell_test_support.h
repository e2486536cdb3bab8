// The shell tests' device and program state: a headless qvga screen for the suite, a fresh
// device root per test with the shell fixture's registry, the start-up's option loads, and
// everything the shell keeps put back between tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "core/core_profile.h"
#include "core/processes.h"
#include "core/view_settings.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/ipc/window.h"
#include "platform/sys/device_root.h"
#include "platform/win/backend.h"
#include "shell/brevix.h"
#include "shell/command_line.h"
#include "shell/data_worker.h"
#include "shell/main_window.h"
#include "shell/nimbrel_messages.h"
#include "shell/paint.h"
#include "shell/timers.h"
#include "shell/view_list.h"
#include "tests/shell/fake_view.h"
#include "tests/support/device_root.h"
#include "views/view_factory.h"
#include "weatherdata/location_list.h"

namespace shelltest {

inline std::filesystem::path Fixture(const char* name) {
  return std::filesystem::path(NB_TEST_FIXTURES) / "shell" / name;
}

// Polls until done() or the limit; true when done.
inline bool WaitFor(const std::function<bool()>& done, int limitMs = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Everything of the shell back to its state before a start.
inline void ResetShellForTest() {
  g_curView = 0;
  g_curItem = 0;
  g_hWnd = nullptr;
  g_wndProcDepth = 0;
  g_inputSinceMenu = false;
  g_updateIndicatorState = 0;
  g_minuteTimer = 0;
  g_blinkTimer = 0;
  g_penTimer = 0;
  SetCommandLineRequest(CommandLineRequest{});
  ResetPaintState();
  g_workerPriorityLocation = -1;
  g_workerRoundIndex = -1;
  g_workerReloadOptions = false;
  g_CurrentSelectedCity = -1;
  g_viewSettings = CBXViewSettings();
}

class ShellTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SetCoreProfile(CoreProgram::Brevix);
    // A device without icon sets (the demo device) asks the updater to install them: the request
    // does not wait for it here.
    SetIconInstallPauseForTest(0);
    plat::win::WindowingOptions options;
    plat::win::DeviceProfileByName(L"qvga", &options.device);
    // A suite run for another screen names it (qvga-landscape, vga, vga-landscape).
    if (const char* device = std::getenv("NIMBREL_TEST_DEVICE"))
      plat::win::DeviceProfileByName(std::wstring(device, device + std::strlen(device)), &options.device);
    plat::win::InitializeWindowing(options);
  }

  void SetUp() override {
    root_ = nbsupport::MakeTestDeviceRoot("nb_shell");
    nbsupport::ApplyRegFile(Fixture("device.reg"));
    MakeDeviceFile("program files/qorv/nimbrel/bmp/default/1.PNG");
    ResetShellForTest();
    LoadStartupOptions();
    LoadConfiguration();
  }

  void TearDown() override {
    if (g_hWnd != nullptr && IsWindow(g_hWnd)) DestroyWindow(g_hWnd);
    plat::win::PumpMessages();
    DropQuit();
    StopDataWorkerThread();
    ClearUp();
    ClearLocationData();
    UnregisterClassW(NB_MAIN_WINDOW_CLASS, nullptr);
    SetConsoleViewMaker(nullptr);
    SetShutdownNowAction(nullptr);
    SetStuckWorkerHandler(nullptr);
    SetLocationListServices(LocationListServices{});
    SetLaunchMessageBox(nullptr);
    MakerLog() = FakeMakerLog();
    ResetShellForTest();
    nbsupport::RemoveTestDeviceRoot(root_);
  }

  // The main window as the start-up makes it (its first paint creates the views).
  HWND StartWindow() {
    ResetShellState();
    EXPECT_TRUE(Brevix::InitInstance(nullptr, SW_SHOW));
    plat::win::PumpMessages();
    return g_hWnd;
  }

  // The WM_QUIT that destroying the main window posts.
  static void DropQuit() {
    MSG quit{};
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  // The location list loaded and a location selected, as the worker's start leaves them.
  void LoadLocations() {
    LoadCityIDs();
    SelectCity(GetHomeCityIndex());
  }

  // A file under the device root (device path), with a little text.
  std::wstring MakeDeviceFile(const std::string& relative) {
    const std::filesystem::path host = root_ / relative;
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host) << "skin";
    std::wstring device = L"\\" + std::wstring(relative.begin(), relative.end());
    for (wchar_t& c : device) {
      if (c == L'/') c = L'\\';
    }
    return device;
  }

  // The English language library in the install folder.
  void InstallLanguageLibrary() {
    const std::filesystem::path folder = root_ / "program files" / "qorv" / "nimbrel";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(NB_LANGUAGE_LIBRARY_ENU, folder / "NB_ENU.dll",
                               std::filesystem::copy_options::overwrite_existing);
  }

  std::filesystem::path root_;
};

}  // namespace shelltest
