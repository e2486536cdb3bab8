// Start-up and shut-down with a fixture device: the headless start in this process (loading
// screen, views in the order the settings give, the first painted frame, the settings saved at
// close), and the program Brevix itself (the hand-over of a second start, "Nimbrel Shutdown
// Now", closing, a recorded process that is not ours).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/auto_lock.h"
#include "core/option_store.h"
#include "core/registry_access.h"
#include "core/updater_contract.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "platform/ipc/process.h"
#include "platform/sys/utf.h"
#include "platform/testing/test_os.h"
#include "tests/shell/shell_test_support.h"
#include "views/nb_console_view_earthquakes.h"
#include "views/nb_console_view_forecast.h"
#include "views/nb_console_view_forecasts.h"
#include "views/nb_console_view_maps.h"
#include "views/nb_console_view_maps_com.h"
#include "views/nb_console_view_metar.h"
#include "views/nb_placeholder_custom_view.h"
#include "views/nb_placeholder_view.h"

namespace shelltest {
namespace {

// The kind a view stands for: its own class or the placeholder's kind.
int ViewKindOf(CNBConsoleView* view) {
  // A null pointer fails every cast and gives -1, the same as a view of an unlisted class.
  if (dynamic_cast<CNBConsoleViewMetar*>(view) != nullptr) return kViewKindMetar;
  if (dynamic_cast<CNBConsoleViewEarthquakes*>(view) != nullptr) return kViewKindEarthquakes;
  if (dynamic_cast<CNBConsoleViewForecast*>(view) != nullptr) return kViewKindForecast;
  if (dynamic_cast<CNBConsoleViewForecasts*>(view) != nullptr) return kViewKindForecasts;
  if (dynamic_cast<CNBConsoleViewMaps*>(view) != nullptr) return kViewKindMaps;
  if (dynamic_cast<CNBConsoleViewMapsCom*>(view) != nullptr) return kViewKindMapsOverview;
  if (auto* placeholder = dynamic_cast<CNBPlaceholderView*>(view)) return placeholder->Kind();
  return -1;
}

std::filesystem::path Shot(const char* name) {
  const std::filesystem::path dir = std::filesystem::path(NB_BINARY_DIR) / "shell_test";
  std::filesystem::create_directories(dir);
  return dir / name;
}

// Dark pixels (text) inside the rectangle of the screen.
int DarkPixels(const RECT& r) {
  int dark = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const std::uint32_t p = plat::win::ScreenPixel(x, y);
      // All three channels must be below 100: 0x404040 (64 each) counts as text, while the grey
      // 0xC0C0C0 (192 each) does not. The right and bottom edges of the rectangle are left out.
      if (((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100) ++dark;
    }
  }
  return dark;
}

// Adds child processes to the shell fixture. Every handle in children_ stays open until TearDown,
// so a test may still ask about a program after it has ended.
class StartupTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    skin_ = MakeDeviceFile("program files/qorv/nimbrel/Skins/47002/47139.nbc");
    LoadConfiguration();  // the default skin is there now
  }
  void TearDown() override {
    // The children run on this test's device root, so they are ended before the base TearDown
    // removes it. For one that has already exited, the terminate call changes nothing and the wait
    // returns at once.
    for (PROCESS_INFORMATION& child : children_) {
      TerminateProcess(child.hProcess, 1);
      WaitForSingleObject(child.hProcess, 5000);
      CloseHandle(child.hProcess);
      CloseHandle(child.hThread);
    }
    ShellTest::TearDown();
  }

  // Brevix on this test's device, headless; ended after the test.
  HANDLE StartProgram(const std::wstring& arguments) {
    // The child inherits this process's environment, so the root has to be set before
    // CreateProcessW.
    plat::test_os::SetEnv("NIMBREL_ROOT", root_.c_str());
    plat::CloseRegistryStore();  // the child writes the store too
    std::wstring line = L"--backend headless " + arguments;
    PROCESS_INFORMATION child{};
    const std::wstring program = plat::Utf8ToWide(BREVIX_PROGRAM);
    // CreateProcessW may write to its command line, hence the writable buffer of a std::wstring.
    EXPECT_TRUE(CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &child));
    children_.push_back(child);
    return child.hProcess;
  }
  // Serves this process's windows until the program ends; its exit code, or -1 after the limit.
  static long WaitForExit(HANDLE process, int limitMs = 15000) {
    long code = -1;
    WaitFor(
        [&] {
          // A program handing over to this process's window may need an answer from it, and the
          // window only gets messages while this thread pumps.
          plat::win::PumpMessages();
          // A zero timeout only asks whether the process has ended, so the loop keeps returning to
          // the pump.
          if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0) return false;
          DWORD exit = 0;
          GetExitCodeProcess(process, &exit);
          code = static_cast<long>(exit);
          return true;
        },
        limitMs);
    return code;
  }
  static HWND WaitForMainWindow() {
    HWND found = nullptr;
    // Finds any main window by class and title, this process's own included, so it identifies the
    // child only in tests that have not called StartWindow. The result is null when WaitFor's
    // default limit runs out.
    WaitFor([&] { return (found = FindWindowW(NB_MAIN_WINDOW_CLASS, NB_MAIN_WINDOW_CLASS)) != nullptr; });
    return found;
  }
  static bool FirstPassDone() {
    // The worker changes the location list on its own thread, so the list is read under its lock.
    CAutoLock locations(g_csLocations);
    // A round index of -1 is also the value from before the first round, so it proves nothing
    // alone. The loaded flag of location 0 tells a finished pass from one that has not begun. The
    // null test must stay ahead of that access.
    return g_workerAlive && g_workerRoundIndex == -1 && g_Cities != nullptr && g_Cities[0]->loaded;
  }

  std::wstring skin_;
  std::vector<PROCESS_INFORMATION> children_;
};

TEST_F(StartupTest, HeadlessStartShowsTheLoadingScreenThenTheViewsInOrderAndTheFirstFrame) {
  const std::wstring second = MakeDeviceFile("program files/qorv/nimbrel/Skins/47002/second.nbc");
  // The views are created by the first paint, so the second skin has to be set before StartWindow.
  // It ends up behind the default skin, as view 1.
  g_viewSettings.SetCustomView(second.c_str(), -1);

  // Before the worker has selected a location the first paint only shows the loading screen.
  StartWindow();
  plat::win::SaveScreenPng(Shot("loading.png"));
  const RECT view{0, 30, 240, 290};
  EXPECT_GT(DarkPixels(view), 20);
  // StartWindow has already pumped the first paint, yet no view counts as painted while only the
  // loading screen shows.
  EXPECT_EQ(g_lastPaintedView, -1);

  // Two custom views and six built-in ones. This is an ASSERT because the loop below indexes
  // g_views up to 7.
  ASSERT_EQ(g_viewCount, 8);
  const int kinds[] = {kViewKindCustom, kViewKindCustom,    kViewKindMetar,        kViewKindForecast,
                       kViewKindMaps,   kViewKindForecasts, kViewKindMapsOverview, kViewKindEarthquakes};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ViewKindOf(g_views[i]), kinds[i]) << i;
  // The three shortcut pointers must be the very objects in the list, at the places where kinds
  // has Forecast (3), Forecasts (5) and MapsOverview (6).
  EXPECT_EQ(g_forecastListView, g_views[3]);
  EXPECT_EQ(g_forecastsListView, g_views[5]);
  EXPECT_EQ(g_mapsComListView, g_views[6]);
  EXPECT_EQ(std::wstring(dynamic_cast<CNBPlaceholderCustomView*>(g_views[0])->GetSkinPath()), skin_);
  EXPECT_EQ(std::wstring(dynamic_cast<CNBPlaceholderCustomView*>(g_views[1])->GetSkinPath()), second);

  // The worker loads the selected location and has the window painted again.
  StartDataWorkerThread();
  ASSERT_TRUE(WaitFor(&FirstPassDone));
  // A reload the worker finishes after that paint marks the view dirty again until the next one.
  ASSERT_TRUE(WaitFor([] {
    plat::win::PumpMessages();
    return g_lastPaintedView == 0 && !g_views[0]->IsDirty();
  }));
  plat::win::SaveScreenPng(Shot("first-frame.png"));
  EXPECT_EQ(plat::win::ScreenPixel(5, 40), 0xFFFFFFu);  // the view's white
  EXPECT_GT(DarkPixels(view), 20);                      // its caption
}

TEST_F(StartupTest, ClosingSavesTheViewSettings) {
  LoadLocations();
  StartWindow();
  SendMessageW(g_hWnd, WM_COMMAND, 31066, 0);  // tab captions on
  // Copied so that the check after the loop does not depend on what g_hWnd holds by then.
  HWND window = g_hWnd;
  // Posted, not sent, so that the message loop itself handles the close and then ends on the quit
  // message with code 0.
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_FALSE(IsWindow(window));
  ShutDown();
  // A missing value reads as 0 and fails the comparison too.
  EXPECT_EQ(ReadOptionDword(L"BXViewSettings", NB_REG_KEY_BREVIX).value_or(0), 0x41d5000au);
}

// Gives the foreign window class a valid procedure with only default behaviour.
LRESULT CALLBACK SomeoneElsesProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(StartupTest, AWindowThatCannotBeMadeEndsTheStartWithTheWorkerStopped) {
  // A class name can be registered only once per process, so taking the main window's name first
  // makes the program's own registration fail. The base TearDown unregisters the name, which frees
  // it for later tests.
  WNDCLASSW taken{};
  taken.lpfnWndProc = &SomeoneElsesProc;
  taken.lpszClassName = NB_MAIN_WINDOW_CLASS;
  ASSERT_NE(RegisterClassW(&taken), 0);
  wchar_t line[] = L"";
  // WinMain runs inside the test process, so the globals it leaves can be checked directly. The
  // failed start still returns 0.
  EXPECT_EQ(Brevix::WinMain(nullptr, nullptr, line, SW_SHOW), 0);
  EXPECT_EQ(g_workerThread, nullptr);
  EXPECT_FALSE(g_workerAlive);
  EXPECT_EQ(g_Cities, nullptr);  // freed only once the worker had stopped
  // The process id was recorded before the window failed and stays recorded. It is the test's own,
  // since no child was started.
  EXPECT_EQ(ReadOptionDword(NB_PROCID_BREVIX).value_or(0), GetCurrentProcessId());
}

TEST_F(StartupTest, AScriptThatDoesNotParseEndsTheProgramAtOnceAndAGoodOneRunsToItsQuit) {
  // The misspelt command makes the script unparsable, which gives exit code 2. The escaped quotes
  // keep each script together as one argument.
  EXPECT_EQ(WaitForExit(StartProgram(L"--script \"wiat 5; quit\"")), 2);
  EXPECT_EQ(WaitForExit(StartProgram(L"--script \"wait 100; quit\"")), 0);
}

TEST_F(StartupTest, ASecondStartHandsItsLocationToTheRunningInstanceAndEndsWithZero) {
  LoadLocations();
  StartWindow();
  // A marker that no start here would write by itself: if the second start recorded its own id,
  // the last check would find that instead of 4242.
  WriteOptionDword(NB_REG_KEY, NB_PROCID_BREVIX, 4242);
  EXPECT_EQ(WaitForExit(StartProgram(L"3")), 0);
  // The child may exit before this window has handled the handed-over location, so the test goes
  // on pumping until the selection changes to 3.
  EXPECT_TRUE(WaitFor([] {
    plat::win::PumpMessages();
    return g_CurrentSelectedCity == 3;
  }));
  EXPECT_EQ(g_curItem, -1);
  // The second start wrote nothing.
  EXPECT_EQ(ReadOptionDword(NB_PROCID_BREVIX).value_or(0), 4242u);
}

TEST_F(StartupTest, ASecondStartWithASkinHandsTheSkinToTheFirstCustomView) {
  const std::wstring handed = MakeDeviceFile("program files/qorv/nimbrel/Skins/handed.nbc");
  LoadLocations();
  StartWindow();
  // The first custom view already has a layout, so the hand-over has to replace a loaded skin, not
  // fill an empty view.
  ASSERT_TRUE(dynamic_cast<INBCustomSkinView*>(g_views[0])->HasSkinLayout());
  // Moves away from view 0, so that the return to it below can only come from the hand-over.
  g_curView = 2;
  // The argument is a location index followed by a bare file name. The loaded path checked below
  // shows that the name is resolved in the Skins folder.
  EXPECT_EQ(WaitForExit(StartProgram(L"1 handed.nbc")), 0);
  plat::win::PumpMessages();
  EXPECT_EQ(g_CurrentSelectedCity, 1);
  EXPECT_EQ(g_curView, 0);
  EXPECT_EQ(std::wstring(dynamic_cast<CNBPlaceholderCustomView*>(g_views[0])->GetLoadedSkinFile()), handed);
  EXPECT_TRUE(g_views[0]->linkedSkin);
}

TEST_F(StartupTest, ShutdownNowEndsTheProgramWithoutSavingAndCloseEndsItSaving) {
  for (bool shutdownNow : {true, false}) {
    // Removed before each run, so that finding the value afterwards proves that this run saved its
    // settings.
    RegDeleteValueHKCU(NB_REG_KEY_BREVIX, L"AnimatedDelay");
    HANDLE program = StartProgram(L"");
    HWND window = WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    // Registered messages have the same number in every process that registers the same name, so
    // the id obtained here is the one the child listens for. It must be filled in before it is
    // posted.
    RegisterNimbrelMessages();
    PostMessageW(window, shutdownNow ? m_NB_Msg_ShutdownNow : WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(program), 0) << shutdownNow;
    // The child has written to the store since, so it is closed here and the reads below open it
    // afresh.
    plat::CloseRegistryStore();
    // After the shutdown message the value must be absent, after WM_CLOSE it must be present.
    EXPECT_EQ(ReadOptionDword(L"AnimatedDelay", NB_REG_KEY_BREVIX).has_value(), !shutdownNow) << shutdownNow;
    DWORD recorded = 0;
    EXPECT_TRUE(ReadOptionDword(NB_PROCID_BREVIX).has_value());
    recorded = ReadOptionDword(NB_PROCID_BREVIX).value_or(0);
    // The recorded id outlives the program in both cases. GetProcessId still works because the
    // handle stays open until TearDown.
    EXPECT_EQ(recorded, GetProcessId(program));
  }
}

TEST_F(StartupTest, ARecordedProcessThatIsNoBrevixIsLeftRunning) {
  PROCESS_INFORMATION other{};
  std::wstring line = L"sleep";
  const std::wstring helper = plat::Utf8ToWide(IPC_HELPER);
  ASSERT_TRUE(CreateProcessW(helper.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             nullptr, &other));
  children_.push_back(other);
  // Records a live process that is not Brevix, as if its id were left from an earlier start. The
  // new start must neither end it nor hand over to it.
  WriteOptionDword(NB_REG_KEY, NB_PROCID_BREVIX, other.dwProcessId);
  HANDLE program = StartProgram(L"");
  ASSERT_NE(WaitForMainWindow(), nullptr);
  // WAIT_TIMEOUT on a zero wait means the helper is still running. It is checked once the new main
  // window exists, when the start has got past the recorded id.
  EXPECT_EQ(WaitForSingleObject(other.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  PostMessageW(FindWindowW(NB_MAIN_WINDOW_CLASS, NB_MAIN_WINDOW_CLASS), WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(program), 0);
}

}  // namespace
}  // namespace shelltest
