// Brevix on a fresh demo device, headless: the stand-in updater lays out and fills the device, the
// program starts and paints its first view, the virtual clock reaches the first minute change,
// the update policy starts the updater, "Nimbrel Updating" makes the indicator blink, the
// "Nimbrel Reload" broadcasts reload and repaint the shown location, and "Nimbrel Update
// Finished" stops the blinking.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include "core/auto_lock.h"
#include "core/update_policy.h"
#include "core/updater_contract.h"
#include "core/view_settings.h"
#include "graphics/resource_library.h"
#include "platform/ipc/process.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/system_time.h"
#include "platform/sys/utf.h"
#include "platform/testing/test_os.h"
#include "shell/update_indicator.h"
#include "tests/shell/shell_test_support.h"
#include "tools/nbreg/nbreg_cli.h"
#include "views/nb_console_view.h"

namespace shelltest {
namespace {

using Clock = std::chrono::steady_clock;

class EndToEndTest : public ShellTest {
 protected:
  void SetUp() override {
    root_ = nbsupport::MakeTestDeviceRoot("nb_end_to_end");
    plat::test_os::SetEnv("NIMBREL_ROOT", root_.c_str());
    plat::test_os::UnsetEnv("NIMBREL_DEMO_CLOCK");
    std::ostringstream out, err;
    ASSERT_EQ(nbreg::RunNbreg({"import", NB_DEMO_DEVICE_REG}, out, err), 0) << err.str();
    const std::filesystem::path install = plat::DevicePathToHost(L"\\program files\\qorv\\nimbrel");
    std::filesystem::create_directories(install / "cache");
    std::filesystem::copy_file(NB_TEST_UPDATER_PROGRAM, install / "nbupdater.exe");
    std::filesystem::copy_file(NB_LANGUAGE_LIBRARY_ENU, install / "NB_ENU.dll");
    std::filesystem::copy_file(NB_TEST_GRAPHICS_LIBRARY_QVGA, install / "NBResQVGA.dll");
    plat::CloseRegistryStore();  // the updater writes the store too
    // The icon sets as the demo set-up lays them out: without them the first paint asks the
    // updater to install icons, and that run can keep the policy from starting its update.
    if (std::filesystem::exists(NB_BUILT_ICON_SETS)) {
      std::filesystem::copy(NB_BUILT_ICON_SETS, install / "bmp", std::filesystem::copy_options::recursive);
      ASSERT_EQ(RunUpdater(L"/installicons \"\\program files\\qorv\\nimbrel\\bmp\""), 0);
    }
    ASSERT_EQ(RunUpdater(L"/configuredefaultlocations"), 0);
    // Dated ten minutes back: data counts as newer only when its stamp is more than 0.1 h later.
    plat::test_os::SetEnv("NIMBREL_DEMO_CLOCK", MinutesAgoUtc(10).c_str());
    ASSERT_EQ(RunUpdater(L"/manualdownload 99"), 0);
    plat::test_os::UnsetEnv("NIMBREL_DEMO_CLOCK");
    ResetShellForTest();
    ResetUpdatePolicyForTest();
    UnloadGraphicsResource();
  }
  void TearDown() override {
    plat::test_os::UnsetEnv("NIMBREL_UPDATER_PACE_MS");
    ShellTest::TearDown();
    ResetUpdatePolicyForTest();
    UnloadGraphicsResource();
    plat::ResetClockForTesting();
  }

  // The updater as a program on this device; its exit code.
  static long RunUpdater(const std::wstring& arguments) {
    const std::wstring program =
        plat::DevicePathToHost(L"\\program files\\qorv\\nimbrel\\nbupdater.exe").wstring();
    std::wstring line = arguments;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                        &child))
      return -1;
    WaitForSingleObject(child.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    return static_cast<long>(code);
  }

  // "YYYY/MM/DD hh:mm:ss" of the real UTC clock minutes ago.
  static std::string MinutesAgoUtc(int minutes) {
    const std::time_t when = std::time(nullptr) - minutes * 60;
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", std::gmtime(&when));
    return text;
  }

  // Pumps this thread's messages in real time until done() or the limit.
  static bool PumpUntil(const std::function<bool()>& done, int limitMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
      if (Clock::now() > end) return false;
      if (plat::win::PumpMessages() == 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
  }

  static SYSTEMTIME ShownLocationsLastUpdate() {
    CAutoLock locations(g_csLocations);
    SYSTEMTIME last{};
    if (IsCityActive(g_CurrentSelectedCity)) g_Cities[g_CurrentSelectedCity]->GetLastUpdateTime(&last);
    return last;
  }
  static bool FirstPassDone() {
    CAutoLock locations(g_csLocations);
    return ViewFrameShown() && g_workerRoundIndex == -1 && g_NumCities > 0;
  }
};

bool Later(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return std::make_tuple(a.wYear, a.wMonth, a.wDay, a.wHour, a.wMinute, a.wSecond, a.wMilliseconds) >
         std::make_tuple(b.wYear, b.wMonth, b.wDay, b.wHour, b.wMinute, b.wSecond, b.wMilliseconds);
}

TEST_F(EndToEndTest, AnAutomaticUpdateBlinksTheIndicatorRepaintsTheShownLocationAndStops) {
  SetConsoleViewMaker(nullptr);
  LoadStartupOptions();
  LoadConfiguration();
  ASSERT_NE(g_viewSettings.BXViewSettings & 0x80000000u, 0u) << "the demo shows its tab strip";
  StartDataWorkerThread();
  StartWindow();
  ASSERT_TRUE(PumpUntil(&FirstPassDone, 30000));
  EXPECT_GT(g_NumCities, 1);
  EXPECT_EQ(g_updateIndicatorState, 0);
  EXPECT_FALSE(g_updateRunning);
  const SYSTEMTIME before = ShownLocationsLastUpdate();
  ASSERT_NE(before.wYear, 0);

  // The first minute change: the device has just come online, so the policy starts the updater.
  plat::test_os::SetEnv("NIMBREL_UPDATER_PACE_MS", "400");  // slow enough to see the indicator blink
  plat::win::RunFor(60000);
  // Under a heavy machine load this once failed; the policy's state tells which branch it took.
  EXPECT_TRUE(g_updateRunning) << "policy checked " << g_updatePolicyChecked << ", was connected "
                               << g_lastConnected << ", last attempt " << g_LastUpdateAttempt.wHour << ":"
                               << g_LastUpdateAttempt.wMinute << ":" << g_LastUpdateAttempt.wSecond
                               << ", updater running " << IsUpdaterRunning();
  ASSERT_TRUE(PumpUntil([] { return g_updateIndicatorState == 1; }, 30000)) << "Nimbrel Updating";
  EXPECT_NE(g_blinkTimer, 0u);
  plat::win::RunFor(1000);
  EXPECT_EQ(g_updateIndicatorState, 2) << "blinks";
  const std::uint64_t presentedBefore = plat::win::PresentCount();

  ASSERT_TRUE(PumpUntil([] { return !g_updateRunning; }, 60000)) << "Nimbrel Update Finished";
  EXPECT_EQ(g_updateIndicatorState, 0);
  // The reloads of the shown location reach the worker, and the repaint follows.
  ASSERT_TRUE(PumpUntil([&] { return Later(ShownLocationsLastUpdate(), before); }, 30000));
  ASSERT_TRUE(PumpUntil(
      [] {
        CNBConsoleView* view = CurrentView();
        return view != nullptr && !view->IsDirty();
      },
      10000));
  EXPECT_GT(plat::win::PresentCount(), presentedBefore);
  EXPECT_EQ(g_lastPaintedLocation, g_CurrentSelectedCity);
  // The blink timer stops at its next tick.
  EXPECT_NE(g_blinkTimer, 0u);
  plat::win::RunFor(1000);
  EXPECT_EQ(g_blinkTimer, 0u);
  EXPECT_EQ(g_lastIndicatorState, 0);
}

}  // namespace
}  // namespace shelltest
