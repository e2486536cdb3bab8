// The main window procedure's system messages: the skin hand-over's checks, the view option
// commands, closing and going back, the nesting depth and the exception guard.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/view_settings.h"
#include "core/window_messages.h"
#include "platform/sys/system_time.h"
#include "platform/win/msgbox.h"
#include "shell/input.h"
#include "shell/skin_handover.h"
#include "shell/tab_strip.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/system_time.h"

namespace shelltest {
namespace {

// Drives a started main window with SendMessageW, which returns only after the window procedure
// has handled the message, so a test can check the result at once. Effects are read from the
// message's answer, the fake views' call logs and globals such as g_curView, g_CurrentSelectedCity
// and g_wndProcDepth. SetUp sets the view maker and one custom skin before StartWindow, because
// the views are made from them while the window starts; index 0 is therefore a custom view. skin_
// is a second file, used for the hand-over.
class WindowProcedureTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SetConsoleViewMaker(&MakeFakeView);
    skin_ = MakeDeviceFile("program files/qorv/nimbrel/Skins/47002/mine.nbc");
    g_viewSettings.SetCustomView(MakeDeviceFile("first.nbc").c_str(), -1);
    LoadLocations();
    StartWindow();
    ASSERT_NE(g_hWnd, nullptr);
  }
  static FakeView* View(int index) { return Fake(g_views[index]); }
  static FakeCustomView* First() { return dynamic_cast<FakeCustomView*>(g_views[0]); }

  // The size is passed apart from the bytes so that a test can announce fewer bytes than it holds.
  // The structure may live on the stack because the send is over before it goes out of scope.
  LRESULT SendCopyData(ULONG_PTR id, const std::vector<std::uint8_t>& bytes, DWORD size,
                       WPARAM wParam = 0xFFFF) {
    COPYDATASTRUCT data{};
    data.dwData = id;
    data.cbData = size;
    data.lpData = const_cast<std::uint8_t*>(bytes.data());
    return SendMessageW(g_hWnd, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&data));
  }

  std::wstring skin_;
};

TEST_F(WindowProcedureTest, ASkinHandOverIsRefusedUnlessItsDataIsAWholeTerminatedPath) {
  const std::vector<std::uint8_t> good = EncodeSkinPath(skin_.c_str());
  const DWORD goodSize = static_cast<DWORD>(good.size());
  std::vector<std::uint8_t> unterminated = good;
  // The last two bytes are the 16-bit terminator; an 'x' in the first of them makes it a non-zero
  // unit while the size stays valid.
  unterminated[unterminated.size() - 2] = 'x';
  // That many letters plus the terminator come to one unit more than kMaxHandedOverPathUnits.
  std::vector<std::uint8_t> tooLong = EncodeSkinPath(std::wstring(kMaxHandedOverPathUnits, L'a').c_str());
  // Two zero units: an even size and a proper terminator, but no text in front of it.
  const std::vector<std::uint8_t> empty = {0, 0, 0, 0};
  const UINT id = m_BX_Msg_LocationAndSkinChanged;
  struct {
    const char* what;
    ULONG_PTR id;
    const std::vector<std::uint8_t>* bytes;
    DWORD size;
  } refused[] = {
      {"another id", id + 1, &good, goodSize},
      {"no bytes", id, &good, 0},
      {"two bytes", id, &good, 2},
      {"an odd count", id, &good, goodSize - 1},
      {"cut before the terminator", id, &good, goodSize - 2},
      {"no terminator", id, &unterminated, goodSize},
      {"an empty text", id, &empty, 4},
      {"longer than a path", id, &tooLong, static_cast<DWORD>(tooLong.size())},
  };
  for (const auto& c : refused) {
    // 1 is the answer for a refusal, while an accepted hand-over gives 0.
    EXPECT_EQ(SendCopyData(c.id, *c.bytes, c.size), 1) << c.what;
  }
  EXPECT_EQ(SendMessageW(g_hWnd, WM_COPYDATA, 0, 0), 1) << "no data";
  EXPECT_EQ(First()->Count("LoadSkinFile"), 0);
  EXPECT_EQ(View(0)->Count("SaveState"), 0);
}

TEST_F(WindowProcedureTest, AHandedOverSkinGoesToTheFirstCustomView) {
  // Starts away from view 0 and item 0, so that the zeros checked below prove a move.
  g_curView = 3;
  g_curItem = 4;
  EXPECT_EQ(SendCopyData(m_BX_Msg_LocationAndSkinChanged, EncodeSkinPath(skin_.c_str()),
                         static_cast<DWORD>(EncodeSkinPath(skin_.c_str()).size()), 0xFF01),
            0);
  // The low byte of the wParam 0xFF01 picked location 1.
  EXPECT_EQ(g_CurrentSelectedCity, 1);
  EXPECT_EQ(g_curView, 0);
  EXPECT_EQ(g_curItem, 0);
  EXPECT_EQ(First()->loadedSkin, skin_);
  EXPECT_TRUE(First()->linkedSkin);  // its own skin is another file
  const std::vector<std::string> calls = First()->Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "FreeCache(-1,-1)"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Reset(-1)"), calls.end());
}

TEST_F(WindowProcedureTest, AHandedOverSkinThatDoesNotExistOnlySelectsTheLocation) {
  const std::vector<std::uint8_t> bytes = EncodeSkinPath(L"\\nowhere.nbc");
  // The data is well formed, so the answer is 0 and location 3 is selected from 0xFF03, although
  // no skin gets loaded.
  EXPECT_EQ(SendCopyData(m_BX_Msg_LocationAndSkinChanged, bytes, static_cast<DWORD>(bytes.size()), 0xFF03),
            0);
  EXPECT_EQ(g_CurrentSelectedCity, 3);
  EXPECT_EQ(First()->Count("LoadSkinFile"), 0);
}

// The settings value before and after one command. The whole value is compared, so a change to an
// unrelated bit shows up as well.
struct ToggleCase {
  UINT command;
  DWORD before;
  DWORD after;
};

TEST_F(WindowProcedureTest, ViewOptionCommandsFlipTheirBits) {
  // 31072 and 31073 exclude each other when switched on: 31072 turns 0x02000000 into 0x01000000.
  // Switching off clears only the command's own bit, so 31073 turns 0x03000000 into 0x01000000.
  // 40003 leaves the value as it was.
  const ToggleCase cases[] = {
      {31064, 0, 0x08000000u},
      {31066, 0x40000000u, 0},
      {31068, 0, 0x10000000u},
      {31069, 0, 0x20000000u},
      {31071, 0, 0x80000000u},
      // The tab strip going off takes the menu-bar-less layout with it.
      {31071, 0x84000000u, 0},
      {31072, 0x02000000u, 0x01000000u},
      {31072, 0x01000000u, 0},
      {31073, 0x01000000u, 0x02000000u},
      {31073, 0x03000000u, 0x01000000u},
      {31074, 0x00000001u, 0},
      {40003, 0x00000001u, 0x00000001u},
  };
  for (const ToggleCase& c : cases) {
    g_viewSettings.BXViewSettings = c.before;
    // Each case needs a strip of its own, since some commands remove it and the check below looks
    // for exactly that.
    g_tabStrip = new CNBTabStrip();
    SendMessageW(g_hWnd, WM_COMMAND, c.command, 0);
    EXPECT_EQ(g_viewSettings.BXViewSettings, c.after) << c.command << " from " << std::hex << c.before;
    const bool stripGoes =
        c.command == 31064 || c.command == 31066 || c.command == 31071 || c.command == 31074;
    EXPECT_EQ(g_tabStrip == nullptr, stripGoes) << c.command;
    DeleteTabStrip();
  }
}

TEST_F(WindowProcedureTest, IconSizeCommandsGoToTheViewAndResetEveryView) {
  g_curView = 2;
  g_curItem = 1;
  for (UINT command = 30750; command <= 30753; ++command) SendMessageW(g_hWnd, WM_COMMAND, command, 0);
  EXPECT_EQ(View(2)->Count("SetIconSet(1,3)"), 1);
  EXPECT_EQ(View(2)->Count("SetIconSet(1,0)"), 1);
  // The view at index 5 is not the current one, yet each of the four commands reset it.
  EXPECT_EQ(View(5)->Count("Reset(-1)"), 4);
}

TEST_F(WindowProcedureTest, BackInTheViewKeepsTheProgramOpen) {
  View(g_curView)->back = true;
  for (UINT message : {WM_CLOSE, WM_COMMAND, WM_SIZE}) {
    const WPARAM wParam = message == WM_COMMAND ? IDCANCEL : message == WM_SIZE ? SIZE_MINIMIZED : 0;
    SendMessageW(g_hWnd, message, wParam, 0);
    EXPECT_TRUE(IsWindow(g_hWnd)) << message;
  }
  // WM_CLOSE, IDCANCEL and minimizing each asked the view once, and its yes kept the window alive.
  EXPECT_EQ(View(g_curView)->Count("Back("), 3);
}

TEST_F(WindowProcedureTest, OkClosesTheProgramAndClearsUp) {
  // Kept in a local because g_hWnd is null once the window is gone.
  HWND window = g_hWnd;
  SendMessageW(window, WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(g_hWnd, nullptr);
  EXPECT_EQ(g_viewCount, 0);
  EXPECT_EQ(g_minuteTimer, 0u);
  MSG quit{};
  // PM_REMOVE also takes the quit message off the queue, where a later message loop could
  // otherwise meet it.
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(WindowProcedureTest, LeavingClosesOnlyAtTheTopLevelAndWithTheOption) {
  g_viewSettings.BXViewSettings = 0;
  SendMessageW(g_hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_TRUE(IsWindow(g_hWnd));

  g_viewSettings.BXViewSettings = 0x10000000u;
  // Sent from inside a handler (depth 2), as a message box or a menu opened there would.
  FakeView* view = View(g_curView);
  // Going back stops WM_CLOSE itself from closing the window, so only the nested WM_ACTIVATE could
  // close it here.
  view->back = true;
  view->onBack = [] { SendMessageW(g_hWnd, WM_ACTIVATE, WA_INACTIVE, 0); };
  SendMessageW(g_hWnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(g_wndProcDepth, 0);
  ASSERT_TRUE(IsWindow(g_hWnd));

  view->onBack = nullptr;
  view->back = false;
  HWND window = g_hWnd;
  // The same message sent directly runs at depth 1, and now the option closes the window.
  SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowProcedureTest, AnExceptionInAHandlerGivesZeroAndLowersTheDepth) {
  View(g_curView)->throwInNotify = true;
  NMHDR header{};
  EXPECT_EQ(SendMessageW(g_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 0);
  EXPECT_EQ(g_wndProcDepth, 0);
  View(g_curView)->throwInNotify = false;
  // The normal answer of 42 shows that the 0 above came from the guard and that the window still
  // works after the exception.
  EXPECT_EQ(SendMessageW(g_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 42);
}

TEST_F(WindowProcedureTest, LowMemoryReleasesEveryViewsCaches) {
  // WM_USER - 1 is 0x03FF, which is WM_HIBERNATE on Windows CE.
  SendMessageW(g_hWnd, WM_USER - 1, 0, 0);
  for (int i = 0; i < g_viewCount; ++i) EXPECT_EQ(View(i)->Count("ReleaseCaches"), 1) << i;
}

TEST_F(WindowProcedureTest, StylusMovesReachTheViewInViewCoordinatesOnlyWhenClaimed) {
  // The title is 20 high, so window point (50,60) becomes (50,40) in the view. The total of one
  // call below shows that the unclaimed move was dropped.
  g_titleRect = RECT{0, 0, 240, 20};
  g_penUnclaimed = true;
  SendMessageW(g_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 60));
  g_penUnclaimed = false;
  SendMessageW(g_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 60));
  EXPECT_EQ(View(g_curView)->Count("OnStylusMove"), 1);
  EXPECT_EQ(View(g_curView)->Count("OnStylusMove(50,40)"), 1);
}

TEST_F(WindowProcedureTest, TheMinuteTimerTicksEveryViewUnderTheLocationLockOncePerMinute) {
  ASSERT_EQ(g_minuteTimer, kMinuteTimerId);
  // A fixed clock keeps a real minute change from falling between the two sends and adding a tick.
  plat::SetClockForTesting(nbsupport::MakeSystemTime(2009, 7, 12, 12, 0, 30));
  GetLocalTime(&g_minuteTickTime);
  // Puts the last tick one minute back so that the first message counts as a new minute. Adding 59
  // modulo 60 also works at minute 0, giving 59.
  g_minuteTickTime.wMinute = static_cast<WORD>((g_minuteTickTime.wMinute + 59) % 60);
  SendMessageW(g_hWnd, WM_TIMER, kMinuteTimerId, 0);
  SendMessageW(g_hWnd, WM_TIMER, kMinuteTimerId, 0);  // the same minute: nothing more
  plat::ResetClockForTesting();
  for (int i = 0; i < g_viewCount; ++i) {
    EXPECT_EQ(View(i)->Count("OnMinuteTick"), 1) << i;
    // Together with the total of one above, this shows that the single tick came while the lock
    // was held.
    EXPECT_EQ(View(i)->Count("OnMinuteTick(locked)"), 1) << i;
  }
  EXPECT_EQ(g_minuteTimer, kMinuteTimerId);  // set again, now for 60 s
}

TEST_F(WindowProcedureTest, HotKeysNavigateAndKeyUpsAreRefused) {
  // The low word of lParam holds the modifiers, and 0x1000 is the key-up flag on Windows CE. The
  // answer 1 means refused, as for the id 0xC009 below; a handled key gives 0.
  EXPECT_EQ(SendMessageW(g_hWnd, WM_HOTKEY, 0xC004, MAKELPARAM(0x1000, 0)), 1);
  EXPECT_EQ(SendMessageW(g_hWnd, WM_HOTKEY, 0xC009, 0), 1);
  const int before = g_curView;
  EXPECT_EQ(SendMessageW(g_hWnd, WM_HOTKEY, 0xC004, 0), 0);  // right: the next tab
  EXPECT_EQ(g_curView, before + 1);
}

}  // namespace
}  // namespace shelltest
