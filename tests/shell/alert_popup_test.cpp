// The alert popup over the view area: which event shows and in what order, expiry on the clock,
// the banner's frame and width, its touch region in place of the tab strip's, and dismissal by the
// first key or tap.
#include "shell/alert_popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/option_store.h"
#include "core/registry_access.h"
#include "graphics/my_hdc.h"
#include "platform/sys/system_time.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/system_time.h"
#include "weatherdata/notification_event.h"

namespace shelltest {
namespace {

// Drives the alert banner through a window of fake views whose clock stands at a fixed noon, so
// expiry depends on the stamps alone. A test first writes notices to the registry with AddEvent;
// Start then loads them, creates the window and pumps the first paint. Keys, taps and clock steps
// follow, and once the messages are pumped the test reads the outcome from g_alertEventId, the
// banner bitmaps and the touch regions. The last test renders a banner directly, without a window.
constexpr DWORD kStrip = 0x80000000u;

// "YYYYMMDDhhmmss" of the test clock's 2009-07-12 12:00:00 UTC moved by minutes.
std::wstring Stamp(int minutesFromNoon) {
  // Minutes since midnight of the 12th. Division truncates toward zero, so a negative total takes
  // one more day off: Stamp(-721) has total -1 and gives day 11 at 23:59, while Stamp(300) has
  // total 1020 and gives day 12 at 17:00.
  const int total = 12 * 60 + minutesFromNoon;
  const int day = 12 + total / (24 * 60) - (total < 0 ? 1 : 0);
  const int inDay = ((total % (24 * 60)) + 24 * 60) % (24 * 60);
  wchar_t text[16];
  swprintf(text, 16, L"200907%02d%02d%02d00", day, inDay / 60, inDay % 60);
  return text;
}
constexpr const wchar_t* kNever = L"00000000000000";

class AlertPopupTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    plat::SetTimeZoneForTesting(0);
    // Fixed before any event is loaded, because Stamp writes its times relative to this noon.
    plat::SetClockForTesting(nbsupport::MakeSystemTime(2009, 7, 12, 12, 0, 0));
    SetConsoleViewMaker(&MakeFakeView);
    g_viewSettings.BXViewSettings |= kStrip;
    // kNotificationShellBit left set by another test would keep the banner from showing.
    g_NotificationOptions = 0;
  }
  void TearDown() override {
    g_NotificationOptions = 0;
    ShellTest::TearDown();
    plat::ResetClockForTesting();
    plat::ResetTimeZoneForTesting();
  }
  // One notice: event time, expiry time (kNever: none), kind and a..d, "title|text".
  static void AddEvent(int id, const std::wstring& when, const std::wstring& expires,
                       const std::wstring& text, const wchar_t* numbers = L"1:0:-1:-1:-1") {
    // The id names the registry value and colons join the fields: event 31 below is stored as
    // "20090712113000:20090712130000:7:5:2:3:1:Storm|Gale warning".
    const std::wstring value = when + L":" + expires + L":" + numbers + L":" + text;
    RegWriteString(kNotificationEventsKey, std::to_wstring(id).c_str(), value.c_str());
  }
  static bool Stored(int id) {
    return ReadOptionString(std::to_wstring(id).c_str(), kNotificationEventsKey).has_value();
  }
  // Call it after AddEvent, since the events are read here. The ASSERT ends only this helper, so
  // the calling test still runs on after a failure.
  void Start() {
    LoadNotificationEvents();
    LoadLocations();
    StartWindow();
    ASSERT_NE(g_hWnd, nullptr);
    plat::win::PumpMessages();
  }
  static void Repaint() {
    InvalidateRect(g_hWnd, nullptr, FALSE);
    plat::win::PumpMessages();
  }
};

// Events with an expiry lead, the latest first: 12 (17:00), then 11 (13:00). Those without one
// follow by newest event time: 13 (10:00), then 14 (02:00). Event 15 ended at 11:59 and is deleted
// before any key is sent.
TEST_F(AlertPopupTest, TheLatestExpiryShowsFirstThenTheMostRecentPastEventsAndAnExpiredOneIsDeleted) {
  AddEvent(11, Stamp(-30), Stamp(60), L"Soon over|expires in an hour");
  AddEvent(12, Stamp(-30), Stamp(300), L"Later|expires in five hours");
  AddEvent(13, Stamp(-120), kNever, L"Two hours ago|past");
  AddEvent(14, Stamp(-600), kNever, L"Ten hours ago|past");
  AddEvent(15, Stamp(-30), Stamp(-1), L"Over|expired a minute ago");
  Start();
  EXPECT_FALSE(Stored(15));
  const int view = g_curView;
  std::vector<int> shown;
  // Five rounds for four expected events: an extra banner would appear in the list, and one that
  // never leaves cannot loop forever.
  for (int i = 0; i < 5 && g_alertEventId != -1; ++i) {
    shown.push_back(g_alertEventId);
    ASSERT_NE(g_alertPopupBitmap, nullptr);
    SendMessageW(g_hWnd, WM_KEYDOWN, VK_RIGHT, 0);  // only dismisses
    EXPECT_EQ(g_curView, view);
    EXPECT_EQ(g_alertPopupBitmap, nullptr);
    EXPECT_NE(g_prevAlertPopupBitmap, nullptr);
    EXPECT_FALSE(Stored(shown.back()));
    plat::win::PumpMessages();
  }
  EXPECT_EQ(shown, (std::vector<int>{12, 11, 13, 14}));
  EXPECT_EQ(g_alertEventId, -1);
  EXPECT_EQ(g_alertPopupBitmap, nullptr);
  // With no banner the key goes on to the view and the tabs.
  SendMessageW(g_hWnd, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(g_curView, view + 1);
}

TEST_F(AlertPopupTest, AnEventThatExpiresWhileShownLeavesAtTheNextPaint) {
  AddEvent(21, Stamp(-30), Stamp(10), L"Short|ten minutes");
  Start();
  EXPECT_EQ(g_alertEventId, 21);
  // The event ends at 12:10 and this moves the clock to 12:11. No key or tap is sent, so the
  // repaint alone has to drop and delete it.
  plat::AdvanceClockForTesting(11 * 60 * 1000);
  Repaint();
  EXPECT_EQ(g_alertEventId, -1);
  EXPECT_EQ(g_alertPopupBitmap, nullptr);
  EXPECT_FALSE(Stored(21));
}

// In "7:5:2:3:1" the numbers after the kind come back as the region's type, object, tab and
// location; sub carries the event id.
TEST_F(AlertPopupTest, TheBannerTakesTheWholeViewAsItsRegionInPlaceOfTheTabs) {
  AddEvent(31, Stamp(-30), Stamp(60), L"Storm|Gale warning", L"7:5:2:3:1");
  Start();
  ASSERT_EQ(g_mainTouchRegions.GetCount(), 1);
  const CTouchRegion* region = g_mainTouchRegions.GetAt(0);
  EXPECT_EQ(region->type, 5);
  EXPECT_EQ(region->object, 2);
  EXPECT_EQ(region->tab, 3);
  EXPECT_EQ(region->location, 1);
  EXPECT_EQ(region->sub, 31);
  EXPECT_TRUE(region->primary);
  EXPECT_TRUE(region->flag);
  EXPECT_EQ(region->rect.left, g_viewRect.left);
  EXPECT_EQ(region->rect.top, g_viewRect.top);
  EXPECT_EQ(region->rect.right, g_viewRect.right);
  EXPECT_EQ(region->rect.bottom, g_viewRect.bottom);
  // A tap dismisses it, and the tabs' regions come back.
  SendMessageW(g_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
  SendMessageW(g_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
  plat::win::PumpMessages();
  EXPECT_EQ(g_alertEventId, -1);
  EXPECT_EQ(g_mainTouchRegions.GetCount(), g_viewCount - 1);
}

TEST_F(AlertPopupTest, WhileTheShellTakesTheNoticesNoBannerShows) {
  AddEvent(41, Stamp(-30), Stamp(60), L"Storm|Gale warning");
  Start();
  ASSERT_NE(g_alertPopupBitmap, nullptr);
  g_NotificationOptions = kNotificationShellBit;
  // Freed by hand, so that a bitmap present after the repaint could only be a newly built one.
  FreeAlertPopupBitmaps();
  Repaint();
  EXPECT_EQ(g_alertPopupBitmap, nullptr);
  EXPECT_EQ(g_mainTouchRegions.GetCount(), g_viewCount - 1);
  // The notice is hidden, not dismissed, so it stays in the registry.
  EXPECT_TRUE(Stored(41));
}

TEST_F(AlertPopupTest, ABannerOverA240PixelViewIs210WideInARedFrameOnLightYellow) {
  AddEvent(51, Stamp(-30), Stamp(60),
           L"Storm|Gale warning with a text long enough to wrap onto a second line");
  LoadNotificationEvents();
  TMyHdc reference(nullptr, 1, 1);
  TMyHdc* banner = RenderEventBanner(g_events, reference.hdc, RECT{0, 20, 240, 294}, 51);
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->width, 210);
  EXPECT_GT(banner->height, 30);  // two lines or more, plus 8 px
  EXPECT_EQ(GetPixel(banner->hdc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(banner->hdc, 1, banner->height - 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(banner->hdc, 209, 10), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(banner->hdc, 2, 2), RGB(252, 246, 221));
  int dark = 0;
  for (int y = 2; y < banner->height - 2; ++y) {
    // Counts text pixels inside the frame by their red component: the frame has 255 and the
    // background 252, so neither falls below 100.
    for (int x = 2; x < 208; ++x) dark += GetRValue(GetPixel(banner->hdc, x, y)) < 100 ? 1 : 0;
  }
  EXPECT_GT(dark, 50);
  // The caller owns the returned banner; an id that is not in the list, such as 99, yields null
  // instead.
  delete banner;
  EXPECT_EQ(RenderEventBanner(g_events, reference.hdc, RECT{0, 20, 240, 294}, 99), nullptr);
  EXPECT_EQ(AlertPopupOrigin(RECT{0, 20, 240, 294}).x, 20);
  EXPECT_EQ(AlertPopupOrigin(RECT{0, 20, 240, 294}).y, 22);
}

}  // namespace
}  // namespace shelltest
