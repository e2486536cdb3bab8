// The view base class's shared behaviour: flick detection and action, drag and key scrolling of
// the child list, stylus tracking, the cache size test and the reset under the view's lock.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/auto_lock.h"
#include "core/nimbrel_options.h"
#include "core/window_messages.h"
#include "platform/sys/system_time.h"
#include "platform/win/backend.h"
#include "platform/win/controls.h"
#include "views/nb_console_view.h"
#include "weatherdata/location_list.h"

namespace {

// Supplies the overrides the base class needs, mostly as do-nothing stubs, so the tests exercise
// the base class's own code. Only Reset, which records its calls, and ShowsAllLocations, which a
// test can switch, carry any state.
class TestView : public CNBConsoleView {
 public:
  // A critical section lets its owning thread enter again, so a try from this thread would succeed
  // even while the lock is held. The probe therefore runs on a second thread.
  void Reset(int reason) override {
    resets.push_back(reason);
    // Held by whoever resets through ReleaseCachesByReset: no other thread gets the lock.
    std::thread other([this] { lockFreeDuringReset = TryEnterCriticalSection(&lock) != FALSE; });
    // Joining first ensures the probe's result is written before it is read here.
    other.join();
    if (lockFreeDuringReset) LeaveCriticalSection(&lock);
  }
  bool GetTitle(int, CSharedString&, CSharedString&, bool&, int&, CSharedString&, int&) override {
    return false;
  }
  bool GetTabLabel(CSharedString&) override { return false; }
  bool GetTabIconId(int&) override { return false; }
  void Paint(HINSTANCE, HWND, HDC, const RECT&, int) override {}
  void GenerateCache(HINSTANCE, HWND, HDC, const RECT&, int*, bool, CWeatherForecast**, int,
                     CTouchRegionList*) override {}
  bool ShowsAllLocations() override { return showsAll; }
  bool HasContent(CWeatherForecast*, int) override { return true; }

  std::vector<int> resets;
  // Starts as true so that a test expecting false also fails if Reset never ran.
  bool lockFreeDuringReset = true;
  bool showsAll = false;
};

// A stand-in for the child list: it answers the list messages the base class sends as told and
// keeps every scroll.
struct FakeList {
  // When false, the request for a row's rectangle fails, as it does for a list without rows.
  bool hasRow = true;
  // Exactly as wide as the 200-pixel child window made in SetUp, so by default nothing extends
  // past its sides.
  RECT row{0, 0, 200, 20};
  // Five rows of 20 pixels fill the child's height of 100 exactly; a sixth would need 120.
  int count = 5;
  std::vector<std::pair<long, long>> scrolls;
  std::vector<UINT> received;
};
// The window procedure is a free function and reaches the running test's list through this
// pointer. While it is null, every message gets the default handling.
FakeList* g_list = nullptr;

LRESULT CALLBACK FakeListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_list != nullptr) {
    switch (message) {
      case LVM_SCROLL:
        // WPARAM is unsigned, so the horizontal distance goes through INT_PTR to get its sign
        // back; a scroll to the left arrives as -100, not as a huge positive number.
        g_list->scrolls.emplace_back(static_cast<long>(static_cast<INT_PTR>(wParam)),
                                     static_cast<long>(lParam));
        return TRUE;
      case LVM_GETITEMRECT:
        if (!g_list->hasRow) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = g_list->row;
        return TRUE;
      case LVM_GETITEMCOUNT:
        return g_list->count;
      default:
        break;
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Keeps the messages posted to it.
std::vector<MSG> g_posted;
LRESULT CALLBACK RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Registered window messages have numbers from 0xC000 up, so this keeps them without knowing
  // their values, which are assigned at run time.
  if (message == WM_KEYDOWN || message == WM_KEYUP || message >= 0xC000) {
    g_posted.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ConsoleViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    plat::win::WindowingOptions options;
    plat::win::DeviceProfileByName(L"qvga", &options.device);
    plat::win::InitializeWindowing(options);
    WNDCLASSW list{};
    list.lpfnWndProc = &FakeListProc;
    list.lpszClassName = L"FakeList";
    RegisterClassW(&list);
    WNDCLASSW recorder{};
    recorder.lpfnWndProc = &RecorderProc;
    recorder.lpszClassName = L"Recorder";
    RegisterClassW(&recorder);
    RegisterNimbrelMessages();
  }
  void SetUp() override {
    // At 96 dpi one scaled pixel is one real pixel. This is set for every test because the flick
    // cases change it.
    g_dpiX = g_dpiY = 96;
    g_dpiBase = 96;
    g_list = &list_;
    g_posted.clear();
    parent_ = CreateWindowExW(0, L"Recorder", L"parent", WS_VISIBLE, 0, 30, 240, 260, nullptr, nullptr,
                              nullptr, nullptr);
    view_.child = CreateWindowExW(0, L"FakeList", L"", WS_CHILD | WS_VISIBLE, 10, 20, 200, 100, parent_,
                                  nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    // Destroying the parent destroys its child windows too. The list pointer is cleared only
    // afterwards, before the fixture's list goes away.
    DestroyWindow(parent_);
    plat::win::PumpMessages();
    g_list = nullptr;
    ResetScreenDpiForTest();
  }
  // The messages posted to the parent (keys and registered messages) after dispatching them.
  static std::vector<MSG> Posted() {
    plat::win::PumpMessages();
    return g_posted;
  }

  FakeList list_;
  HWND parent_ = nullptr;
  TestView view_;
};

struct FlickCase {
  int dx, dy;
  DWORD elapsedMs;
  int dpi;
  bool flick;
  int dxSign, dySign;
};

// Both limits are exclusive: 20 pixels at 96 dpi or 40 at 192 is too short while 21 or 41 counts,
// and a stroke lasting 500 ms is already too slow.
TEST_F(ConsoleViewTest, AFlickIsAQuickStrokeBeyondTwentyScaledPixels) {
  const FlickCase cases[] = {
      {-25, 0, 400, 96, true, -1, 0}, {-25, 0, 600, 96, false, 0, 0},  {-25, 0, 500, 96, false, 0, 0},
      {20, 0, 100, 96, false, 0, 0},  {21, -30, 100, 96, true, 1, -1}, {0, 30, 100, 96, true, 0, 1},
      {40, 0, 100, 192, false, 0, 0}, {41, 0, 100, 192, true, 1, 0},   {0, 41, 100, 192, true, 0, 1},
  };
  for (const FlickCase& c : cases) {
    g_dpiX = g_dpiY = c.dpi;
    int item = 0;
    bool handled = false;
    view_.OnStylusDown(nullptr, POINT{100, 100}, &item, &handled);
    // Moves the press back in time instead of sleeping. Time passing before the check can only
    // lengthen the stroke, so the 500 ms case cannot slip under the limit.
    view_.pressTick = GetTickCount() - c.elapsedMs;
    // 7 is no valid sign, so a leftover 7 would show that DetectFlick had not written its outputs.
    // They must be 0 when there is no flick.
    int dxSign = 7, dySign = 7;
    EXPECT_EQ(view_.DetectFlick(POINT{100 + c.dx, 100 + c.dy}, &dxSign, &dySign, 0), c.flick)
        << c.dx << "," << c.dy << " after " << c.elapsedMs << " at " << c.dpi;
    EXPECT_EQ(dxSign, c.dxSign);
    EXPECT_EQ(dySign, c.dySign);
  }
  view_.OnStylusUp(nullptr, POINT{}, nullptr);
  int dxSign = 7, dySign = 7;
  EXPECT_FALSE(view_.DetectFlick(POINT{0, 0}, &dxSign, &dySign, 0));  // not tracking
  EXPECT_EQ(dxSign, 0);
}

TEST_F(ConsoleViewTest, AFlickMessageFromTheListIsMeasuredOnTheScreen) {
  // The list's client (0, 0) is on the screen at the parent's origin plus the list's offset.
  POINT origin{0, 0};
  ClientToScreen(view_.child, &origin);
  int item = 0;
  bool handled = false;
  view_.OnStylusDown(nullptr, POINT{origin.x + 50, origin.y + 50}, &item, &handled);
  int dxSign = 0, dySign = 0;
  // The press was in screen coordinates, while the message carries client ones. Converted, the
  // stroke runs from x 50 to 20 in the list, 30 pixels left and none down; unconverted, the list's
  // screen origin would distort it.
  EXPECT_TRUE(view_.DetectFlickMsg(view_.child, 0, MAKELPARAM(20, 50), &dxSign, &dySign, 0));
  EXPECT_EQ(dxSign, -1);
  EXPECT_EQ(dySign, 0);
  view_.OnLButtonUpMsg(view_.child, 0, MAKELPARAM(20, 50));
  EXPECT_FALSE(view_.tracking);
}

TEST_F(ConsoleViewTest, AStraightFlickPostsArrowKeysTheContentFollowingTheFinger) {
  struct {
    int dx, dy;
    UINT key;
  } cases[] = {{-1, 0, VK_RIGHT}, {1, 0, VK_LEFT}, {0, 1, VK_DOWN}, {0, -1, VK_UP}};
  // Sideways the key is opposite to the stroke, so a finger moving left sends Right; up and down
  // the key has the stroke's own direction.
  for (const auto& c : cases) {
    g_posted.clear();
    EXPECT_TRUE(view_.OnFlick(parent_, c.dx, c.dy));
    const std::vector<MSG> posted = Posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(posted[1].message, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(posted[0].wParam, c.key);
    EXPECT_EQ(posted[1].wParam, c.key);
  }
  EXPECT_FALSE(view_.OnFlick(parent_, 0, 0));
}

TEST_F(ConsoleViewTest, ADiagonalFlickAsksTheParentForTheNextOrPreviousLocation) {
  {
    // The shared count is changed under its lock, and the block releases that lock before the
    // flick is handled.
    CAutoLock locations(g_csLocations);
    g_NumCities = 4;
  }
  // The flick is given the child window, yet the message must arrive at its parent.
  EXPECT_TRUE(view_.OnFlick(view_.child, -1, 1));
  std::vector<MSG> posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].hwnd, parent_);
  EXPECT_EQ(posted[0].message, m_NB_Msg_Location_Changed);
  EXPECT_EQ(posted[0].wParam, 5u);  // one past the list: no location of its own
  EXPECT_EQ(posted[0].lParam, -1);

  g_posted.clear();
  view_.showsAll = true;
  // A view that shows all locations still reports the flick as handled, but posts nothing.
  EXPECT_TRUE(view_.OnFlick(view_.child, 1, 1));
  EXPECT_TRUE(Posted().empty());
}

// Every move sends a sideways scroll, even of 0. The vertical distance adds up from the last
// scrolled position: y 97 and 85 are only 3 and 15 below 100, so nothing scrolls, but 80 completes
// a 20-pixel row and sends a second scroll, {0, 20}.
TEST_F(ConsoleViewTest, DraggingScrollsSidewaysAlwaysAndDownOnlyInWholeRows) {
  view_.rowHeight = 20;
  int item = 0;
  bool handled = false;
  view_.OnStylusDown(nullptr, POINT{100, 100}, &item, &handled);
  EXPECT_TRUE(view_.OnStylusMove(nullptr, POINT{90, 97}, &item));
  EXPECT_TRUE(view_.OnStylusMove(nullptr, POINT{90, 85}, &item));
  EXPECT_TRUE(view_.OnStylusMove(nullptr, POINT{95, 80}, &item));
  const std::vector<std::pair<long, long>> expected = {{10, 0}, {0, 0}, {-5, 0}, {0, 20}};
  EXPECT_EQ(list_.scrolls, expected);
  // The vertical reference moves only when a row was scrolled, here from 100 to 80.
  EXPECT_EQ(view_.lastPoint.y, 80);

  view_.OnStylusUp(nullptr, POINT{}, &item);
  EXPECT_FALSE(view_.OnStylusMove(nullptr, POINT{0, 0}, &item));
  view_.child = nullptr;
  // Even after a new press, moves are refused when there is no child list to scroll.
  view_.OnStylusDown(nullptr, POINT{}, &item, &handled);
  EXPECT_FALSE(view_.OnStylusMove(nullptr, POINT{0, 0}, &item));
}

TEST_F(ConsoleViewTest, LeftAndRightScrollTheListByOneStepOnlyWhereThereIsMoreToSee) {
  struct {
    bool hasRow;
    RECT row;
    int count;
    bool left, right;
  } cases[] = {
      // Not scrolled and fitting: both go to the shell (a tab change).
      {true, {0, 0, 200, 20}, 5, false, false},
      // Scrolled to the right and wider than the list.
      {true, {-100, 0, 300, 20}, 5, true, true},
      // Taller than the list: the scroll bar's width counts against the row.
      {true, {0, 0, 200 - 5, 20}, 6, false, true},
      // An empty list has nothing to scroll.
      {false, {}, 0, false, false},
  };
  view_.rowHeight = 20;
  for (const auto& c : cases) {
    list_.hasRow = c.hasRow;
    list_.row = c.row;
    list_.count = c.count;
    list_.scrolls.clear();
    int item = 0;
    // The fake list never moves its row, so Left and Right are judged from the same position. In
    // the third case six rows need 120 of 100 pixels; with the scroll bar's width added, the
    // 195-pixel row no longer fits in 200, so only Right scrolls.
    EXPECT_EQ(view_.NavigateLeft(&item, 0), c.left) << c.row.left << " " << c.row.right;
    EXPECT_EQ(view_.NavigateRight(&item, 0), c.right) << c.row.left << " " << c.row.right;
    std::vector<std::pair<long, long>> expected;
    if (c.left) expected.emplace_back(-100, 0);
    if (c.right) expected.emplace_back(100, 0);
    EXPECT_EQ(list_.scrolls, expected);
  }
  view_.child = nullptr;
  int item = 0;
  EXPECT_FALSE(view_.NavigateLeft(&item, 0));
  EXPECT_FALSE(view_.NavigateRight(&item, 0));
}

TEST_F(ConsoleViewTest, AnEmptyRealListLeavesLeftAndRightToTheShell) {
  // Uses the system's list control instead of the fake, so the answers for a list without rows are
  // genuine. As a child of parent_, it is destroyed in TearDown.
  HWND list = CreateWindowExW(0, L"SysListView32", L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 200, 100,
                              parent_, nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  view_.child = list;
  int item = 0;
  EXPECT_FALSE(view_.NavigateLeft(&item, 0));
  EXPECT_FALSE(view_.NavigateRight(&item, 0));
}

TEST_F(ConsoleViewTest, TheCacheSizeTestAndTheDirtyFlag) {
  EXPECT_TRUE(view_.IsDirty());
  view_.cacheWidth = 240;
  view_.cacheHeight = 248;
  // Only width and height are compared, not position: 268 - 20 gives the cached 248. The next two
  // rectangles are each one pixel short, in height and then in width.
  EXPECT_FALSE(view_.SizeChanged(RECT{0, 20, 240, 268}));
  EXPECT_TRUE(view_.SizeChanged(RECT{0, 20, 240, 267}));
  EXPECT_TRUE(view_.SizeChanged(RECT{1, 20, 240, 268}));
  // The base class follows the flag whatever the reason, here a location's index and then a
  // negative code.
  view_.SetDirty(false, 3);
  EXPECT_FALSE(view_.IsDirty());
  view_.SetDirty(true, -2);
  EXPECT_TRUE(view_.IsDirty());
}

TEST_F(ConsoleViewTest, ReleasingCachesByResetResetsEverythingUnderTheViewsLock) {
  view_.ReleaseCachesByReset();
  // Exactly one reset with reason -1 is expected; this also proves that the lock probe ran.
  EXPECT_EQ(view_.resets, (std::vector<int>{-1}));
  EXPECT_FALSE(view_.lockFreeDuringReset);
}

TEST_F(ConsoleViewTest, NewViewsStartDirtyWithoutATabSlot) {
  TestView fresh;
  EXPECT_TRUE(fresh.IsDirty());
  EXPECT_EQ(fresh.tabSlot, -1);
  EXPECT_EQ(fresh.font.lineHeight, 10);
  EXPECT_TRUE(fresh.ShowsTabStrip(0));
  fresh.fullScreen = true;
  EXPECT_FALSE(fresh.ShowsTopHeadingBar(0));
  EXPECT_EQ(fresh.GetIconSet(0), 1);
}

}  // namespace
