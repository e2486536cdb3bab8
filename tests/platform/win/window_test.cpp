// Windows, painting, timers and input on the headless screen.
#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/gdi/gdi.h"
#include "platform/ipc/message.h"
#include "platform/ipc/sync.h"
#include "platform/sys/system_time.h"
#include "tests/platform/win/win_test_support.h"

using namespace nbtest;
using plat::win::AdvanceClock;
using plat::win::InjectKeyPress;
using plat::win::InjectStylus;
using plat::win::InjectTap;
using plat::win::PumpMessages;
using plat::win::ScreenPixel;

namespace {

// Exercises windows, painting, timers and input with nothing left to chance: the tests move the
// clock, inject the input and pump the queue themselves, then compare the message log and screen
// pixels with exact expectations. Most tests first pump and clear the log, so that the messages of
// creation and first paint do not mix with those under test. A few steps depend on real time
// instead, namely the gate's time limit and the wait woken by another thread. The plain TEST cases
// at the end check device profiles, argument parsing and key mapping, and need no window.
class WindowTest : public WinTest {};

TEST_F(WindowTest, CreationActivatesAndPaintsWithEraseFirst) {
  HWND w = Make();
  ASSERT_NE(w, nullptr);
  // Checked before any pumping: activation and focus must be settled when the creation call
  // returns.
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(GetFocus(), w);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.top, 26);      // the work area lies below the task bar...
  EXPECT_EQ(r.bottom, 294);  // ...and above the menu bar band
  PumpMessages();
  // WM_PAINT is logged ahead of WM_ERASEBKGND because the erase is sent from BeginPaint, which
  // RecordProc calls after logging the paint.
  EXPECT_EQ(Messages(w, {WM_CREATE, WM_SIZE, WM_ACTIVATE, WM_PAINT, WM_ERASEBKGND}),
            (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_ACTIVATE, WM_PAINT, WM_ERASEBKGND}));
  // Make left the fill color at 0, so RecordProc draws nothing and the erased background is what
  // shows.
  EXPECT_EQ(ScreenPixel(5, 30), 0xFFFFFFu);  // the class's white brush
}

// Everything queued at once comes out in the platform's order: posted, input, paint, timer.
TEST_F(WindowTest, QueuedSourcesComeOutInPlatformOrder) {
  HWND w = Make();
  PumpMessages();
  Log().clear();
  // The sources are raised in the reverse of the expected order, timer first and posted message
  // last, so a plain first-in, first-out queue would fail.
  SetTimer(w, 7, 100, nullptr);
  AdvanceClock(100);
  InvalidateRect(w, nullptr, FALSE);
  InjectKeyPress('A');
  PostMessageW(w, WM_USER + 1, 0, 0);
  PumpMessages();
  // No kinds are listed, so every recorded message counts. WM_ERASEBKGND is absent because the
  // invalidation passed FALSE for erase.
  EXPECT_EQ(Messages(w), (std::vector<UINT>{WM_USER + 1, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_PAINT, WM_TIMER}));
  KillTimer(w, 7);
}

TEST_F(WindowTest, ScriptedKeysTapsTimersAndInvalidationsInOrder) {
  HWND w = Make();
  PumpMessages();
  Log().clear();
  ASSERT_TRUE(plat::win::RunScript(L"key 5; tap 20 50; wait 250; key down"));
  // The script has not started yet, so the timer is running when its wait comes. In those 250 ms
  // the 200 ms timer falls due once, the next time being 400, which puts a single WM_TIMER between
  // the tap and the last key.
  SetTimer(w, 3, 200, nullptr);
  PumpMessages();  // runs the script one step at a time as the queue idles
  // Invalidated only after the script has run, hence WM_PAINT at the very end of the list.
  InvalidateRect(w, nullptr, FALSE);
  PumpMessages();
  EXPECT_EQ(Messages(w, {WM_KEYDOWN, WM_KEYUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_TIMER, WM_PAINT}),
            (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_TIMER, WM_KEYDOWN,
                               WM_KEYUP, WM_PAINT}));
  auto down =
      std::find_if(Log().begin(), Log().end(), [](const Record& r) { return r.message == WM_LBUTTONDOWN; });
  ASSERT_NE(down, Log().end());
  EXPECT_EQ(GET_X_LPARAM(down->lParam), 20);
  EXPECT_EQ(GET_Y_LPARAM(down->lParam), 24);  // client coordinates: the window starts at y 26
  EXPECT_EQ(down->wParam, MK_LBUTTON);
  KillTimer(w, 3);
  EXPECT_TRUE(plat::win::ScriptFinished());
}

TEST_F(WindowTest, AGatedScriptWaitsUntilTheProgramIsReadyOrItsTimeIsUp) {
  HWND w = Make();
  PumpMessages();
  Log().clear();
  static std::atomic<bool> ready{false};
  // Being static, the flag can be read by the lambdas without a capture, but it also keeps its
  // value when the test is repeated in one process.
  ready = false;
  // The limit is far longer than the test takes, so only the flag can let the script go.
  plat::win::SetScriptGate([] { return ready.load(); }, 60000);
  ASSERT_TRUE(plat::win::RunScript(L"key 5"));
  PumpMessages();
  EXPECT_FALSE(plat::win::ScriptFinished());
  EXPECT_TRUE(Messages(w, {WM_KEYDOWN}).empty());
  ready = true;
  PumpMessages();
  EXPECT_TRUE(plat::win::ScriptFinished());
  EXPECT_EQ(Messages(w, {WM_KEYDOWN}).size(), 1u);

  // Never ready: the steps run once the real-time limit has passed, with a wait that wakes for it.
  Log().clear();
  ready = false;
  plat::win::SetScriptGate([] { return ready.load(); }, 100);
  ASSERT_TRUE(plat::win::RunScript(L"key 6"));
  PumpMessages();
  EXPECT_FALSE(plat::win::ScriptFinished());
  MSG msg{};
  // This call blocks, and the gate stays closed. It can return only if the wait wakes itself when
  // the 100 ms are over.
  ASSERT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
  // The message was taken out of the queue by hand, so it must be dispatched by hand to reach the
  // window.
  DispatchMessageW(&msg);
  PumpMessages();
  EXPECT_TRUE(plat::win::ScriptFinished());
}

TEST_F(WindowTest, LowMemoryNoticeReachesTopLevelWindows) {
  HWND w = Make();
  PumpMessages();
  Log().clear();
  ASSERT_TRUE(plat::win::RunScript(L"hibernate"));
  PumpMessages();
  std::size_t notices = 0;
  // Adds 1 for each match, since && binds tighter than += and the bool converts to 0 or 1.
  for (auto& r : Log()) notices += r.hwnd == w && r.message == 0x3FF;
  EXPECT_EQ(notices, 1u);
}

TEST_F(WindowTest, BadScriptIsRefusedWhole) {
  std::string error;
  // The first line is valid and the second lacks a coordinate. Nothing of the script may stay
  // queued, and the error quotes the offending line.
  EXPECT_FALSE(plat::win::RunScript(L"key up\ntap 1\n", &error));
  EXPECT_NE(error.find("tap 1"), std::string::npos);
  EXPECT_TRUE(plat::win::ScriptFinished());
}

TEST_F(WindowTest, TimersReplaceKillAndCoalesce) {
  HWND w = Make();
  PumpMessages();
  Log().clear();
  EXPECT_EQ(SetTimer(w, 126, 1000, nullptr), 126u);
  EXPECT_EQ(SetTimer(w, 126, 300, nullptr), 126u);  // same id: replaced, not added
  // Three periods of 300 ms pass in this one jump, yet a timer has at most one message waiting.
  AdvanceClock(1000);
  PumpMessages();
  EXPECT_EQ(Messages(w, {WM_TIMER}).size(), 1u);  // several periods late: one WM_TIMER
  Log().clear();
  // Three ticks arrive here because RunFor delivers timers along the way, whereas AdvanceClock
  // above jumped first and pumped afterwards.
  plat::win::RunFor(900);
  EXPECT_EQ(Messages(w, {WM_TIMER}).size(), 3u);  // every 300 ms
  Log().clear();
  AdvanceClock(300);  // due and waiting...
  EXPECT_TRUE(KillTimer(w, 126));
  PumpMessages();
  EXPECT_TRUE(Messages(w, {WM_TIMER}).empty());  // ...dropped by KillTimer
  // The timer is already gone, and killing an unknown id reports failure.
  EXPECT_FALSE(KillTimer(w, 126));
}

// A timer callback gets no user pointer, so its count has to live in a global, which the test
// resets before use.
int g_callbackTicks = 0;
UINT_PTR g_callbackId = 0;
void CALLBACK OnTick(HWND, UINT, UINT_PTR id, DWORD) {
  ++g_callbackTicks;
  g_callbackId = id;
}

TEST_F(WindowTest, TimerCallbacksWithAndWithoutWindow) {
  HWND w = Make();
  PumpMessages();
  Log().clear();
  g_callbackTicks = 0;
  SetTimer(w, 9, 50, OnTick);
  // Without a window the id passed in is not used. The returned one is the only way to kill this
  // timer.
  UINT_PTR threadTimer = SetTimer(nullptr, 0, 50, OnTick);
  EXPECT_NE(threadTimer, 0u);
  AdvanceClock(50);
  PumpMessages();
  // One tick from each timer, as both have a period of 50 ms.
  EXPECT_EQ(g_callbackTicks, 2);
  EXPECT_TRUE(Messages(w, {WM_TIMER}).empty());  // the callback takes it, not the procedure
  KillTimer(w, 9);
  KillTimer(nullptr, threadTimer);
}

TEST_F(WindowTest, InvalidateFromAnotherThreadWakesTheWait) {
  HWND w = Make();
  // Must come before the wait: a first paint still pending would satisfy QS_PAINT at once, and the
  // thread would prove nothing.
  PumpMessages();
  std::thread worker([w] {
    Sleep(50);
    InvalidateRect(w, nullptr, FALSE);
  });
  // With no handles to wait for, WAIT_OBJECT_0 + 0 means that a message arrived. A missed wake-up
  // would give WAIT_TIMEOUT after 5 s.
  DWORD r = MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_PAINT);
  worker.join();
  EXPECT_EQ(r, WAIT_OBJECT_0);
  Log().clear();
  PumpMessages();
  EXPECT_EQ(Messages(w, {WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT}));  // no erase asked
}

TEST_F(WindowTest, UpdateRegionAndValidation) {
  HWND w = Make();
  PumpMessages();
  RECT r{10, 10, 20, 20}, u;
  InvalidateRect(w, &r, FALSE);
  RECT r2{30, 5, 40, 15};
  InvalidateRect(w, &r2, FALSE);
  // Reports the bounding box of both rectangles: left 10 and bottom 20 come from the first, top 5
  // and right 40 from the second. The area between them is included though nobody invalidated it.
  ASSERT_TRUE(GetUpdateRect(w, &u, FALSE));
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.top, 5);
  EXPECT_EQ(u.right, 40);
  EXPECT_EQ(u.bottom, 20);
  ValidateRect(w, nullptr);
  EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
  Log().clear();
  PumpMessages();
  EXPECT_TRUE(Messages(w, {WM_PAINT}).empty());
  // UpdateWindow paints at once, outside the queue.
  InvalidateRect(w, nullptr, FALSE);
  UpdateWindow(w);
  // Nothing is pumped in between, so the paint must have been sent directly by UpdateWindow.
  EXPECT_EQ(Messages(w, {WM_PAINT}).size(), 1u);
}

TEST_F(WindowTest, ChildrenAreClippedOutOfTheParentsPainting) {
  HWND parent = Make(L"Rec", RGB(255, 0, 0), WS_VISIBLE | WS_CLIPCHILDREN);
  // Child positions count from the parent's client area, which starts at y 26. The child therefore
  // covers x 10 to 60 and y 36 to 76 on the screen.
  HWND child = Make(L"Rec", RGB(0, 0, 255), WS_VISIBLE | WS_CHILD, 10, 10, 50, 40, parent);
  ASSERT_NE(child, nullptr);
  PumpMessages();
  // ScreenPixel has red in the high byte, while a COLORREF has it in the low one: RGB(255, 0, 0)
  // is 0x0000FF but reads back as 0xFF0000.
  EXPECT_EQ(ScreenPixel(5, 30), 0xFF0000u);
  EXPECT_EQ(ScreenPixel(20, 26 + 20), 0x0000FFu);
  // RecordProc fills the parent's whole client rectangle, so without WS_CLIPCHILDREN the child's
  // area would turn red.
  InvalidateRect(parent, nullptr, TRUE);  // the parent alone repaints: the child's pixels stay
  PumpMessages();
  EXPECT_EQ(ScreenPixel(20, 26 + 20), 0x0000FFu);
  EXPECT_EQ(ScreenPixel(100, 100), 0xFF0000u);
  // A tap on the child goes to the child, in its own coordinates.
  Log().clear();
  InjectTap(15, 26 + 12);
  PumpMessages();
  auto down = Messages(child, {WM_LBUTTONDOWN});
  EXPECT_EQ(down.size(), 1u);
  EXPECT_TRUE(Messages(parent, {WM_LBUTTONDOWN}).empty());
  // Hiding the child gives its area back to the parent.
  ShowWindow(child, SW_HIDE);
  PumpMessages();
  EXPECT_EQ(ScreenPixel(20, 26 + 20), 0xFF0000u);
}

TEST_F(WindowTest, MoveSendsPositionChangeThenSize) {
  HWND w = Make();
  PumpMessages();
  Log().clear();
  // The messages are sent during the call, so the log is checked without pumping.
  MoveWindow(w, 0, 0, 240, 320, TRUE);
  EXPECT_EQ(Messages(w, {WM_WINDOWPOSCHANGED, WM_SIZE}), (std::vector<UINT>{WM_WINDOWPOSCHANGED, WM_SIZE}));
  auto size = std::find_if(Log().begin(), Log().end(), [](const Record& r) { return r.message == WM_SIZE; });
  EXPECT_EQ(size->wParam, static_cast<WPARAM>(SIZE_RESTORED));
  EXPECT_EQ(LOWORD(size->lParam), 240);
  EXPECT_EQ(HIWORD(size->lParam), 320);
  RECT c;
  GetClientRect(w, &c);
  // The style has no border or caption, so client and window size are equal.
  EXPECT_EQ(c.right, 240);
  EXPECT_EQ(c.bottom, 320);
  Log().clear();
  MoveWindow(w, 0, 0, 240, 320, TRUE);  // no change: no messages
  EXPECT_TRUE(Messages(w, {WM_WINDOWPOSCHANGED, WM_SIZE}).empty());
}

TEST_F(WindowTest, DefaultEraseUsesTheClassBrush) {
  // Fill color 0 turns off RecordProc's own painting, which leaves the class brush as the only
  // source of the black.
  ASSERT_NE(Make(L"RecBlack"), nullptr);
  PumpMessages();
  EXPECT_EQ(ScreenPixel(100, 100), 0x000000u);
}

TEST_F(WindowTest, ActivationMovesBetweenWindows) {
  HWND a = Make();
  HWND b = Make();
  PumpMessages();
  EXPECT_EQ(GetActiveWindow(), b);
  Log().clear();
  SetActiveWindow(a);
  // These two are assertions because the iterator below is dereferenced without a check.
  ASSERT_EQ(Messages(b, {WM_ACTIVATE}).size(), 1u);
  ASSERT_EQ(Messages(a, {WM_ACTIVATE}).size(), 1u);
  auto first =
      std::find_if(Log().begin(), Log().end(), [](const Record& r) { return r.message == WM_ACTIVATE; });
  EXPECT_EQ(first->hwnd, b);  // the old window hears first
  EXPECT_EQ(LOWORD(first->wParam), WA_INACTIVE);
  EXPECT_EQ(GetFocus(), a);
  DestroyWindow(a);
  EXPECT_EQ(GetActiveWindow(), b);  // the next window takes over
}

TEST_F(WindowTest, StylusKeepsCaptureFromPressToRelease) {
  HWND a = Make(L"Rec", 0, WS_VISIBLE, 0, 26, 120, 100);
  HWND b = Make(L"Rec", 0, WS_VISIBLE, 120, 26, 120, 100);
  PumpMessages();
  Log().clear();
  InjectStylus(60, 50, WM_MOUSEMOVE);  // not pressed: a pen does not hover
  InjectStylus(60, 50, WM_LBUTTONDOWN);
  // This x belongs to b, whose area starts at 120. The pressed pen still reports to a.
  InjectStylus(180, 60, WM_MOUSEMOVE);
  InjectStylus(190, 70, WM_LBUTTONUP);
  PumpMessages();
  EXPECT_EQ(Messages(a, {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
  EXPECT_TRUE(Messages(b, {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}).empty());
  auto up =
      std::find_if(Log().begin(), Log().end(), [](const Record& r) { return r.message == WM_LBUTTONUP; });
  // The x is unchanged because a starts at screen x 0.
  EXPECT_EQ(GET_X_LPARAM(up->lParam), 190);  // outside its client area, still a's coordinates
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetActiveWindow(), a);  // the tap activated it
}

TEST_F(WindowTest, DoubleClicksOnlyForClassesThatAsk) {
  struct Case {
    const wchar_t* cls;
    UINT second;
  };
  for (const Case& c : {Case{L"Rec", WM_LBUTTONDOWN}, Case{L"RecDbl", WM_LBUTTONDBLCLK}}) {
    HWND w = Make(c.cls);
    PumpMessages();
    Log().clear();
    InjectTap(50, 50);
    // One pixel away and with no clock step in between, so the two taps are close enough in place
    // and time to form a double click.
    InjectTap(51, 51);
    PumpMessages();
    auto got = Messages(w, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], c.second);
    DestroyWindow(w);
  }
}

TEST_F(WindowTest, DisabledWindowsTakeNoStylus) {
  HWND w = Make();
  PumpMessages();
  EnableWindow(w, FALSE);
  Log().clear();
  InjectTap(50, 50);
  PumpMessages();
  EXPECT_TRUE(Messages(w, {WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
  // Disabling affected only the stylus input above; the window itself stayed valid throughout.
  EnableWindow(w, TRUE);
}

TEST_F(WindowTest, ScreenDcReportsTheProfile) {
  HDC dc = GetDC(nullptr);
  // These numbers follow from the qvga profile that SetUpTestSuite selects: 240x320 at 96 dpi,
  // with 26 px taken off the top and bottom for the work area.
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 240);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 320);
  RECT work;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.top, 26);
  EXPECT_EQ(work.bottom, 294);
}

TEST(DeviceProfiles, NamesAndArguments) {
  struct Case {
    const wchar_t* name;
    int w, h, dpi;
  };
  // "VGA" in capitals shows that case does not matter in a profile name.
  for (const Case& c : {Case{L"qvga", 240, 320, 96}, Case{L"VGA", 480, 640, 192},
                        Case{L"qvga-landscape", 320, 240, 96}, Case{L"vga-landscape", 640, 480, 192}}) {
    plat::win::DeviceProfile p;
    ASSERT_TRUE(plat::win::DeviceProfileByName(c.name, &p)) << c.name;
    EXPECT_EQ(p.width, c.w);
    EXPECT_EQ(p.height, c.h);
    EXPECT_EQ(p.dpi, c.dpi);
  }
  // An unknown name must be refused before the output pointer is used, as it is null here.
  EXPECT_FALSE(plat::win::DeviceProfileByName(L"xga", nullptr));

  // Writable arrays, since argv holds char* and not const char*. They cover both spellings of a
  // flag, with the value as the next argument and after an equals sign.
  char a0[] = "prog", a1[] = "--backend", a2[] = "headless", a3[] = "--device=vga", a4[] = "rest";
  char* argv[] = {a0, a1, a2, a3, a4, nullptr};
  int argc = 5;
  std::string error;
  auto o = plat::win::OptionsFromArgs(&argc, argv, &error);
  EXPECT_EQ(o.backend, plat::win::BackendKind::Headless);
  EXPECT_EQ(o.device.dpi, 192);
  EXPECT_TRUE(error.empty());
  // Three of the five entries belong to the two flags. The program name and "rest" remain, and
  // "rest" moves up to index 1.
  ASSERT_EQ(argc, 2);  // our flags are taken out, the program's stay
  EXPECT_STREQ(argv[1], "rest");
}

}  // namespace

namespace {

TEST(KeypadMap, KeyboardKeysAsThePhonesKeypad) {
  struct Case {
    const char* name;
    bool shifted;
    int vk;  // -1: not forwarded
  };
  // Letters come out as capitals whichever way the name is written. Keypad digits must give the
  // plain digit: "Keypad 1" is '1' (0x31) and not VK_NUMPAD1 (0x61), which is also the code of
  // 'a'. A shifted digit is not forwarded.
  const Case cases[] = {
      {"A", false, 'A'},
      {"q", false, 'Q'},
      {"7", false, '7'},
      {"3", true, -1},
      {"Keypad 1", false, '1'},
      {"Keypad 9", false, '9'},
      {"Up", false, VK_UP},
      {"Return", false, VK_RETURN},
      {"Keypad Enter", false, VK_RETURN},
      {"Escape", false, VK_ESCAPE},
      {"F2", false, -1},
      {"F8", false, -1},
      {"#", false, -1},
      {"Keypad *", false, -1},
      {"Home", false, -1},
  };
  for (const Case& c : cases) {
    UINT vk = 0;
    bool forwarded = plat::win::KeypadKeyFromName(c.name, c.shifted, &vk);
    EXPECT_EQ(forwarded, c.vk >= 0) << c.name;
    // The code has no meaning for a key that is not forwarded, so it is not looked at.
    if (!forwarded) continue;
    EXPECT_EQ(vk, static_cast<UINT>(c.vk)) << c.name;
    // Never a code that the shell would take for a lower-case letter (VK_NUMPADn, VK_Fn).
    EXPECT_FALSE(vk >= 0x60 && vk <= 0x7A) << c.name;
  }
}

}  // namespace
