// The main window's timers on the headless backend's virtual clock: the minute timer's first tick
// at the minute change and every 60 s after it, the blink timer from "Nimbrel Updating" to its
// first idle tick, the pen timer's single tick, and the age-state refresh of the selected
// location.
#include "shell/timers.h"

#include <gtest/gtest.h>

#include <string>

#include "core/auto_lock.h"
#include "core/update_policy.h"
#include "core/window_messages.h"
#include "platform/sys/system_time.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/system_time.h"

namespace shelltest {
namespace {

class TimersTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    plat::SetTimeZoneForTesting(0);
    SYSTEMTIME start = nbsupport::MakeSystemTime(2009, 7, 12, 12, 0, 30);
    start.wMilliseconds = 500;
    plat::SetClockForTesting(start);
    ResetUpdatePolicyForTest();
    // Busy updating: the policy runs to its first check and starts nothing.
    g_updateRunning = true;
    SetConsoleViewMaker(&MakeFakeView);
    LoadLocations();
    StartWindow();
    ASSERT_NE(g_hWnd, nullptr);
  }
  void TearDown() override {
    ShellTest::TearDown();
    ResetUpdatePolicyForTest();
    plat::ResetClockForTesting();
    plat::ResetTimeZoneForTesting();
  }
  static int MinuteTicks() { return Fake(g_views[0])->Count("OnMinuteTick"); }
};

TEST_F(TimersTest, TheMinuteTimerTicksAtTheMinuteChangeAndThenEveryMinute) {
  struct Step {
    const char* what;
    std::uint64_t runMs;
    int ticks;  // views' minute ticks so far
  };
  const Step steps[] = {
      {"12:00:59.5, the same minute", 29000, 0},
      {"12:01:00.5, within a second of the change", 1000, 1},
      {"12:01:59.5", 59000, 1},
      {"12:02:00.5", 1000, 2},
      {"two minutes on", 120000, 4},
  };
  EXPECT_FALSE(g_updatePolicyChecked);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    plat::win::RunFor(step.runMs);
    EXPECT_EQ(MinuteTicks(), step.ticks);
    for (int i = 1; i < g_viewCount; ++i) EXPECT_EQ(Fake(g_views[i])->Count("OnMinuteTick"), step.ticks) << i;
  }
  EXPECT_TRUE(g_updatePolicyChecked);  // the policy ran at the ticks
  EXPECT_EQ(g_minuteTickTime.wMinute, 4);
}

TEST_F(TimersTest, TheBlinkTimerRunsFromUpdatingToItsFirstIdleTick) {
  struct Step {
    const char* what;
    UINT* message;  // sent first, when not null
    std::uint64_t runMs;
    int state;
    bool running;
  };
  Step steps[] = {
      {"updating", &m_NB_Msg_Updating, 0, 1, true},
      {"a tick: dark", nullptr, 1000, 2, true},
      {"a tick: lit", nullptr, 1000, 1, true},
      {"updating again keeps the phase and the timer", &m_NB_Msg_Updating, 500, 1, true},
      {"finished: idle, the timer still set", &m_NB_Msg_Update_Finished, 0, 0, true},
      {"its next tick stops it", nullptr, 1000, 0, false},
      {"updating starts it again", &m_NB_Msg_Updating, 1000, 2, true},
      {"an abort is idle at once", &m_NB_Msg_AbortDownload, 0, 0, true},
      {"and stops at the next tick", nullptr, 1000, 0, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.message != nullptr) SendMessageW(g_hWnd, *step.message, 0, 0);
    if (step.runMs > 0) plat::win::RunFor(step.runMs);
    EXPECT_EQ(g_updateIndicatorState, step.state);
    EXPECT_EQ(g_blinkTimer != 0, step.running);
  }
}

TEST_F(TimersTest, ThePenTimerTicksOnceAndIsLeftToTheDefaultProcedure) {
  g_penTimer = SetTimer(g_hWnd, kPenTimerId, 200, nullptr);
  EXPECT_FALSE(OnTimer(g_hWnd, kPenTimerId + 1000));
  plat::win::RunFor(199);
  EXPECT_NE(g_penTimer, 0u);
  plat::win::RunFor(1);
  EXPECT_EQ(g_penTimer, 0u);
  g_penTimer = kPenTimerId;
  EXPECT_FALSE(OnTimer(g_hWnd, kPenTimerId));
  EXPECT_EQ(g_penTimer, 0u);
}

TEST_F(TimersTest, ChangedAgeStatesDropTheViewsCacheForTheSelectedLocation) {
  plat::win::PumpMessages();
  FakeView* view = Fake(g_views[g_curView]);
  UpdateSelectedLocationAgeStates(g_hWnd);  // settles the states
  view->ClearCalls();
  UpdateSelectedLocationAgeStates(g_hWnd);
  EXPECT_EQ(view->Count("FreeCache"), 0);
  {
    CAutoLock locations(g_csLocations);
    g_Cities[g_CurrentSelectedCity]->ageStates[1] = 99;
  }
  UpdateSelectedLocationAgeStates(g_hWnd);
  EXPECT_EQ(view->Count("FreeCache(" + std::to_string(g_CurrentSelectedCity) + "," +
                        std::to_string(g_curItem.load()) + ")"),
            1);
  EXPECT_EQ(view->Count("Invalidate"), 1);
}

}  // namespace
}  // namespace shelltest
