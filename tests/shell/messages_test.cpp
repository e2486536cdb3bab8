// The registered messages of the main window's table: each reaches its handler, sent in the
// process and broadcast by another process, and does what it is there for.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/gps_options.h"
#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/update_policy.h"
#include "core/window_messages.h"
#include "platform/ipc/process.h"
#include "platform/sys/utf.h"
#include "platform/win/shell.h"
#include "shell/tab_strip.h"
#include "tests/shell/shell_test_support.h"
#include "weatherdata/notification_event.h"

namespace shelltest {
namespace {

// Stands in for the real shutdown action. The action is a plain function pointer and can't capture
// anything, so the flag lives at file level.
bool g_shutdownAsked = false;
void RecordShutdown() { g_shutdownAsked = true; }

// Runs the window with fake views that log their calls. The helpers below read those logs, so they
// mean something only after ClearAllCalls.
class MessagesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SetConsoleViewMaker(&MakeFakeView);
    SetShutdownNowAction(&RecordShutdown);
    InstallLanguageLibrary();
    g_shutdownAsked = false;
    LoadLocations();
    StartWindow();
    ASSERT_NE(g_hWnd, nullptr);
    ASSERT_GT(g_viewCount, 0);
  }

  static FakeView* View(int index) { return Fake(g_views[index]); }
  static void ClearAllCalls() {
    for (int i = 0; i < g_viewCount; ++i) View(i)->ClearCalls();
  }
  // Asks for exactly one save per view: a handler that saves twice fails just like one that skips
  // a view.
  static bool EveryViewSaved() {
    for (int i = 0; i < g_viewCount; ++i) {
      if (View(i)->Count("SaveState") != 1) return false;
    }
    return true;
  }
  // Shows only that no save has happened so far, so the cases combine it with a sign that the
  // handler has already run.
  static bool NoViewSaved() {
    for (int i = 0; i < g_viewCount; ++i) {
      if (View(i)->Count("SaveState") != 0) return false;
    }
    return true;
  }

  // Posts the message to every window from a process of its own.
  static void BroadcastFromAnotherProcess(const wchar_t* name, long long wParam, long long lParam) {
    // The names contain spaces, so the name is quoted to stay one argument. CreateProcessW may
    // write into its command line, which is why a mutable string is passed.
    std::wstring line = L"broadcast \"" + std::wstring(name) + L"\" " + std::to_wstring(wParam) + L" " +
                        std::to_wstring(lParam);
    PROCESS_INFORMATION process{};
    const std::wstring helper = plat::Utf8ToWide(IPC_HELPER);
    ASSERT_TRUE(CreateProcessW(helper.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &process));
    // The message is posted by the time the helper ends, but nothing is pumped here; it stays
    // queued until the caller pumps.
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
    // Starts as a failure code, so an exit code that can't be read doesn't count as success.
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
};

// One message with its arguments. prepare sets the state up so that done can become true only
// through the handler; done may be polled many times and must not change what it checks.
struct MessageCase {
  const wchar_t* name;
  long long wParam;
  long long lParam;
  std::function<void()> prepare;
  std::function<bool()> done;
};

TEST_F(MessagesTest, EveryRegisteredMessageReachesItsHandlerFromHereAndFromAnotherProcess) {
  const std::vector<MessageCase> cases = {
      {L"Nimbrel Update Process Has Been Started", 0, 0, [] { g_updateRunning = false; },
       [] { return g_updateRunning; }},
      {L"Nimbrel Updating", 0, 0,
       [] {
         g_updateRunning = false;
         g_updateIndicatorState = 0;
       },
       [] { return g_updateRunning && g_updateIndicatorState == 1 && g_blinkTimer == kBlinkTimerId; }},
      {L"Nimbrel Update Finished", 0, 0,
       [] {
         g_updateRunning = true;
         g_updateIndicatorState = 2;
       },
       [] { return !g_updateRunning && g_updateIndicatorState == 0 && EveryViewSaved(); }},
      {L"Nimbrel Reload", 1, 0,
       [] {
         // Location 0 is selected while location 1 is reloaded, so the worker gets a new priority
         // but the views on screen have nothing to save.
         SelectCity(0);
         g_workerPriorityLocation = -1;
       },
       [] { return g_workerPriorityLocation == 1 && NoViewSaved(); }},
      // The selected location: the views save their states too.
      {L"Nimbrel Reload", 0, 0,
       [] {
         SelectCity(0);
         g_workerPriorityLocation = -1;
       },
       [] { return g_workerPriorityLocation == 0 && EveryViewSaved(); }},
      {L"Nimbrel Reload", -1, 0, [] { g_workerRoundIndex = -1; },
       [] { return g_workerRoundIndex == 0 && EveryViewSaved(); }},
      {L"Nimbrel Reload", -7, 0, [] {},
       [] { return CurrentView() != nullptr && View(g_curView)->Count("Reset(-7)") == 1; }},
      {L"Nimbrel Notify Alert Updated", 0, 0,
       [] {
         // With the list emptied, event 7 can be found afterwards only if the handler reads the
         // registry text written here.
         DestroyNotifications();
         nbsupport::ApplyRegText(
             "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel\\Notifications\\Events]\n"
             "\"7\"=\"20090712120000:20990101000000:1:-1:-1:-1:Storm|Gale warning\"\n");
       },
       [] {
         CNotificationEvent event;
         return CopyEventById(7, &event);
       }},
      {L"Nimbrel Options Changed", 0, 0,
       [] {
         g_workerReloadOptions = false;
         // Memory holds 7 and the registry 3, so a final 3 proves that the options were read
         // again. The strip set below must be gone afterwards, because its measured widths depend
         // on the options.
         g_options.TempMaxMinLayout = 7;
         g_tabStrip = new CNBTabStrip();
         nbsupport::ApplyRegText(
             "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel]\n\"TempMaxMinLayout\"=dword:3\n");
       },
       [] {
         return g_workerReloadOptions && g_tabStrip == nullptr && g_options.TempMaxMinLayout == 3 &&
                EveryViewSaved();
       }},
      {L"Nimbrel Default Location Changed", 0, 0, [] {}, [] { return EveryViewSaved(); }},
      // An index that names no location steps forward past the inactive CCCC.
      {L"Nimbrel Local Location Changed", 9, 1,
       [] {
         // The step starts from location 1: location 2 is inactive, so the selection ends on 3.
         // The item goes from 5 back to 0 with the new location.
         SelectCity(1);
         g_curItem = 5;
       },
       [] { return g_CurrentSelectedCity == 3 && g_curItem == 0; }},
      {L"Nimbrel Local Location Changed", 1, 0,
       [] {
         SelectCity(0);
         g_curItem = 5;
       },
       [] { return g_CurrentSelectedCity == 1 && g_curItem == 0; }},
      {L"Nimbrel Unload DLL Resources", 0, 0, [] { ASSERT_NE(GetLanguageModule(), nullptr); },
       [] { return g_hLanguage == nullptr; }},
      {L"Nimbrel Device Wakeup", 0, 0, [] { g_updateRunning = true; },
       [] { return !g_updateRunning && EveryViewSaved(); }},
      {L"Nimbrel Shutdown Now", 0, 0, [] { g_shutdownAsked = false; }, [] { return g_shutdownAsked; }},
      {L"Nimbrel Abort Download", 0, 0,
       [] {
         g_updateRunning = true;
         g_updateIndicatorState = 1;
       },
       [] { return !g_updateRunning && g_updateIndicatorState == 0; }},
      // Location 1, Forecast view, item 2.
      {L"Brevix Location and Selected Tab Changed", (2 << 8) | 1, 2,
       [] {
         // In wParam the low byte is the location and the next byte the view kind: (2 << 8) | 1 is
         // 0x201. The item travels in lParam.
         SelectCity(0);
         g_curView = 0;
       },
       [] {
         return g_CurrentSelectedCity == 1 && g_curView == g_viewIndexByKind[kViewSlotForecast] &&
                g_curItem == 2 && View(g_curView)->Count("Reset(-1)") == 1;
       }},
      {L"Brevix Location and Skin Changed", 0, 0, [] { View(0)->back = true; },
       [] { return g_viewCount > 0 && !View(0)->back; }},  // a new list
      {L"Nimbrel GPS Position Update", 0, 0,
       [] {
         // 12.5 is exact in binary, so the value parsed from the text can be compared with ==.
         g_gpsOptions.GPSLatitude = 0.0;
         nbsupport::ApplyRegText(
             "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel]\n\"GPSLatitude\"=\"12.5\"\n");
       },
       [] { return g_gpsOptions.GPSLatitude == 12.5; }},
  };

  for (bool fromAnotherProcess : {false, true}) {
    for (const MessageCase& c : cases) {
      SCOPED_TRACE(testing::Message() << std::wstring(c.name) << " " << c.wParam << " "
                                      << (fromAnotherProcess ? "from another process" : "sent"));
      // Drains what the previous case left in the queue, so it can't disturb the state prepared
      // next.
      plat::win::PumpMessages();
      c.prepare();
      // Comes after prepare, because selecting a location there may itself make the views log
      // calls.
      ClearAllCalls();
      if (fromAnotherProcess) {
        BroadcastFromAnotherProcess(c.name, c.wParam, c.lParam);
        // A broadcast arrives through the queue, so the result is polled. A sent message has been
        // handled when SendMessageW returns and is checked once.
        EXPECT_TRUE(WaitFor([&] {
          plat::win::PumpMessages();
          return c.done();
        }));
      } else {
        const UINT id = RegisterWindowMessageW(c.name);
        // Without a handler the message would pass silently, and the failure would show only as a
        // missing effect.
        ASSERT_NE(FindMessageHandler(id), nullptr);
        SendMessageW(g_hWnd, id, static_cast<WPARAM>(c.wParam), static_cast<LPARAM>(c.lParam));
        EXPECT_TRUE(c.done());
      }
    }
  }
}

TEST_F(MessagesTest, TheTwoUnhandledMessagesAndTheUiMetricChange) {
  EXPECT_EQ(FindMessageHandler(m_NB_Msg_HomeForecastUpdated), nullptr);
  EXPECT_EQ(FindMessageHandler(m_NB_Msg_RedrawAllViews), nullptr);
  EXPECT_NE(FindMessageHandler(g_uiMetricChangeMessage), nullptr);
  // The change reaches the window as a message, so the new font size is visible only after
  // pumping.
  plat::win::SetUiFontPixels(23);
  EXPECT_TRUE(WaitFor([] {
    plat::win::PumpMessages();
    return g_uiFontPixels == 23;
  }));
}

// The indicator state runs 1, 2, 1 with the ticks. The abort makes it idle but leaves the timer
// running; the next tick finds the idle state and clears g_blinkTimer.
TEST_F(MessagesTest, UpdatingTwiceStartsTheBlinkTimerOnceAndItsTicksBlinkUntilIdle) {
  SendMessageW(g_hWnd, m_NB_Msg_Updating, 0, 0);
  const UINT_PTR timer = g_blinkTimer;
  SendMessageW(g_hWnd, m_NB_Msg_Updating, 0, 0);
  EXPECT_EQ(g_blinkTimer, timer);
  EXPECT_EQ(g_updateIndicatorState, 1);
  SendMessageW(g_hWnd, WM_TIMER, kBlinkTimerId, 0);
  EXPECT_EQ(g_updateIndicatorState, 2);
  SendMessageW(g_hWnd, WM_TIMER, kBlinkTimerId, 0);
  EXPECT_EQ(g_updateIndicatorState, 1);
  SendMessageW(g_hWnd, m_NB_Msg_AbortDownload, 0, 0);
  EXPECT_EQ(g_blinkTimer, timer);  // stops at its next tick
  SendMessageW(g_hWnd, WM_TIMER, kBlinkTimerId, 0);
  EXPECT_EQ(g_blinkTimer, 0u);
}

TEST_F(MessagesTest, TabChangeWithBothBytesUnchangedOnlyResetsTheViewAndTakesTheItem) {
  SelectCity(1);
  g_curView = 2;
  ClearAllCalls();
  // A byte of 0xFF means "leave as it is", here for both location and view. The item 3 still
  // applies, and the view saves its state before the reset.
  SendMessageW(g_hWnd, m_BX_Msg_LocationAndSelectedTabChanged, 0xFFFF, 3);
  EXPECT_EQ(g_CurrentSelectedCity, 1);
  EXPECT_EQ(g_curView, 2);
  EXPECT_EQ(g_curItem, 3);
  EXPECT_EQ(View(2)->Calls(), (std::vector<std::string>{"SaveState", "Reset(-1)"}));
}

TEST_F(MessagesTest, TabChangeToAViewWithoutContentMovesOnToTheNextUsableOne) {
  // The view has no content for location 1, the very location the message selects, so the choice
  // has to be judged against the new location and not the old one.
  View(g_viewIndexByKind[kViewSlotForecast])->noContentFor = {1};
  SendMessageW(g_hWnd, m_BX_Msg_LocationAndSelectedTabChanged, (2 << 8) | 1, 0);
  EXPECT_EQ(g_curView, g_viewIndexByKind[kViewSlotForecast] + 1);
}

TEST_F(MessagesTest, AnInactiveLocationWithoutAStepChangesNothing) {
  SelectCity(1);
  g_curItem = 4;
  // Location 2 is inactive and lParam 0 allows no step, so both the selection and item 4 stay.
  // With a step the selection would move on instead.
  SendMessageW(g_hWnd, m_NB_Msg_Location_Changed, 2, 0);
  EXPECT_EQ(g_CurrentSelectedCity, 1);
  EXPECT_EQ(g_curItem, 4);
}

}  // namespace
}  // namespace shelltest
