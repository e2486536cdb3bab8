// Keypad and stylus input of the main window over the headless screen: the tab keys of both
// layouts and the menu keys, the arrows past the ends, taps on touch regions (single and double),
// on the tab strip, the title bar and the indicator, location swipes and flicks.
#include "shell/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/language.h"
#include "core/view_settings.h"
#include "graphics/touch_region_list.h"
#include "shell/layout.h"
#include "shell/menus.h"
#include "tests/shell/shell_test_support.h"

namespace shelltest {
namespace {

class InputTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    InstallLanguageLibrary();
    FreeLanguageModule();
    SetConsoleViewMaker(&MakeFakeView);
    g_viewSettings.BXViewSettings |= kViewOptionTabStrip;
    LoadLocations();
    StartWindow();
    plat::win::PumpMessages();
    ASSERT_EQ(g_viewCount, 6);
    plat::win::SetModalIdleHandler([this](HWND) {
      if (g_mainPopupMenu != nullptr) menusShown_.push_back(GetMenuItemCount(g_mainPopupMenu));
    });
  }
  void TearDown() override {
    plat::win::SetModalIdleHandler(nullptr);
    FreeLanguageModule();
    ShellTest::TearDown();
  }
  static FakeView* View(int index) { return Fake(g_views[index]); }
  static void Key(WPARAM key) { SendMessageW(g_hWnd, WM_KEYDOWN, key, 0); }
  static void Press(POINT p) { SendMessageW(g_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(p.x, p.y)); }
  static void Release(POINT p) { SendMessageW(g_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }
  static void Tap(POINT p) {
    Press(p);
    Release(p);
  }
  // A selection region over the middle of the view; painting replaces the main regions.
  static void AddSelectionRegion(int object, int tab, int location, int sub) {
    g_mainTouchRegions.AddRect(0, 100, 240, 150, 0, object, tab, location, sub, true, false);
  }

  std::vector<int> menusShown_;  // item counts of the main menus opened
};

TEST(KeypadTest, EveryTabKeyOfBothLayoutsAndTheMenuKeys) {
  struct Case {
    const char* keys;
    int first;   // tab in the first layout (-1 none)
    int second;  // tab in the second layout
  } cases[] = {
      {"1", 0, 0},   {"2", 1, 1},    {"3", 2, 2},   {"4", 3, 3},   {"5", 4, 4},   {"6", 5, 5},
      {"7", 6, 6},   {"8", 7, 7},    {"9", 8, 8},   {"Ww", 0, 1},  {"Ee", 1, 2},  {"Rr", 2, 3},
      {"Ss", 3, 6},  {"Dd", 4, 7},   {"Ff", 5, 8},  {"Zz", 6, -1}, {"Xx", 7, -1}, {"Cc", 8, -1},
      {"Qq", -1, 0}, {"Tt", -1, 4},  {"Aa", -1, 5}, {"Yy", -1, 5}, {"Uu", -1, 6}, {"Ii", -1, 7},
      {"Oo", -1, 8}, {"Bb", -1, -1}, {"0", -1, -1},
  };
  for (const Case& c : cases) {
    for (const char* k = c.keys; *k != '\0'; ++k) {
      EXPECT_EQ(TabForKey(static_cast<WPARAM>(*k), false), c.first) << *k;
      EXPECT_EQ(TabForKey(static_cast<WPARAM>(*k), true), c.second) << *k;
    }
  }
  for (WPARAM key : {WPARAM{0x23}, WPARAM{0x2A}, WPARAM{0x30}}) {
    EXPECT_TRUE(IsMenuKey(key, false)) << key;
    EXPECT_TRUE(IsMenuKey(key, true)) << key;
  }
  EXPECT_TRUE(IsMenuKey(0x3F, false));
  EXPECT_FALSE(IsMenuKey(0x3F, true));
  EXPECT_FALSE(IsMenuKey('1', false));
}

TEST_F(InputTest, TabKeysSelectTheirTabSkippingTabsWithoutContentAndClampingAtTheEnd) {
  View(2)->noContentFor = {g_CurrentSelectedCity};
  struct Case {
    WPARAM key;
    bool second;
    int view;
  } cases[] = {
      {'2', false, 1}, {'3', false, 3},                   // no content on 2: the next one
      {'e', false, 1}, {'F', false, 5}, {'Z', false, 5},  // tab 6 is past the last view
      {'T', true, 4},  {'W', true, 1},  {'Q', false, 4},  // not a tab key: nothing changes
  };
  for (const Case& c : cases) {
    if (c.second)
      g_viewSettings.BXViewSettings |= kViewOptionSecondKeypad;
    else
      g_viewSettings.BXViewSettings &= ~kViewOptionSecondKeypad;
    if (c.key != 'Q') g_curView = 0;
    if (c.key == 'Q') g_curView = 4;
    g_curItem = 3;
    Key(c.key);
    EXPECT_EQ(g_curView, c.view) << static_cast<char>(c.key);
    if (c.key != 'Q') {
      EXPECT_EQ(g_curItem, 0);
    }
  }
}

TEST_F(InputTest, MenuKeysOpenTheMainMenuInTheirLayout) {
  Key('0');
  Key('#');
  Key('?');
  ASSERT_EQ(menusShown_.size(), 3u);
  EXPECT_GT(menusShown_[0], 5) << "the main menu is filled as it opens";
  g_viewSettings.BXViewSettings |= kViewOptionSecondKeypad;
  Key('?');
  Key('*');
  EXPECT_EQ(menusShown_.size(), 4u);
}

TEST_F(InputTest, ArrowsGoToTheViewFirstAndChangeTheTabWithWrapping) {
  g_curView = 5;
  View(0)->noContentFor = {g_CurrentSelectedCity};
  Key(VK_RIGHT);
  EXPECT_EQ(g_curView, 1) << "past the end, the first view with content";
  View(1)->navigatesRight = true;
  Key(VK_RIGHT);
  EXPECT_EQ(g_curView, 1) << "the view moved inside itself";
  EXPECT_EQ(View(1)->Count("NavigateRight"), 1);
  g_curView = 1;
  Key(VK_LEFT);
  EXPECT_EQ(g_curView, 5) << "below the first usable view: from the last one";
}

TEST_F(InputTest, ATapOnASelectionRegionPicksTheItemAndADoubleTapItsSubItem) {
  const POINT at{120, 120};
  AddSelectionRegion(-1, 3, 1, 2);
  Tap(at);
  EXPECT_EQ(g_curView, 3);
  EXPECT_EQ(g_curItem, 1) << "a single tap: the location field";
  AddSelectionRegion(-1, 3, 1, 2);
  Tap(at);
  EXPECT_EQ(g_curItem, 2) << "within 200 ms: the sub field";

  plat::win::RunFor(250);  // the pen timer ends
  AddSelectionRegion(-1, -1, 1, 2);
  Tap(at);
  EXPECT_EQ(g_curItem, 1);

  plat::win::RunFor(250);
  const int other = g_CurrentSelectedCity == 1 ? 3 : 1;
  AddSelectionRegion(other, -1, -1, -1);
  Tap(at);
  EXPECT_EQ(g_CurrentSelectedCity, other) << "the region's object selects its location";
}

TEST_F(InputTest, ARegionOfTypeEightResetsTheViewAndAClaimedPressGoesToTheView) {
  g_mainTouchRegions.AddRect(0, 100, 240, 150, 8, -1, -1, -1, -1, true, false);
  Tap(POINT{50, 120});
  EXPECT_EQ(View(0)->Count("Reset(-1)"), 1);

  plat::win::RunFor(250);
  View(0)->claimsPress = true;
  Tap(POINT{50, 200});
  const int titleBottom = g_titleRect.bottom;
  EXPECT_EQ(View(0)->Count("OnStylusDown(50," + std::to_string(200 - titleBottom) + ")"), 1)
      << "in view coordinates";
  EXPECT_EQ(View(0)->Count("OnStylusUp"), 1);
}

TEST_F(InputTest, TapsOnTheTabStripTheTitleAndTheIndicator) {
  // A tab of the strip: its region selects its view.
  plat::win::PumpMessages();
  const CTouchRegion* tab = nullptr;
  for (int i = 0; i < g_mainTouchRegions.GetCount(); ++i) {
    if (g_mainTouchRegions.GetAt(i)->tab == 2) tab = g_mainTouchRegions.GetAt(i);
  }
  ASSERT_NE(tab, nullptr);
  Tap(POINT{(tab->rect.left + tab->rect.right) / 2, (tab->rect.top + tab->rect.bottom) / 2});
  EXPECT_EQ(g_curView, 2);
  EXPECT_EQ(g_curItem, 0);

  // The title bar right of the location area: the view's context menu at the top-right corner.
  plat::win::RunFor(250);
  RECT frame{};
  GetWindowRect(g_hWnd, &frame);
  Tap(POINT{g_titleRect.right - 5, (g_titleRect.top + g_titleRect.bottom) / 2});
  EXPECT_EQ(View(2)->Count("OnContextMenu(" + std::to_string(frame.right) + "," +
                           std::to_string(frame.top + 20) + ")"),
            1);

  // The indicator at the strip's left end opens the main menu.
  plat::win::RunFor(250);
  Tap(POINT{(g_tabPopupRect.left + g_tabPopupRect.right) / 2,
            (g_tabPopupRect.top + g_tabPopupRect.bottom) / 2});
  EXPECT_EQ(menusShown_.size(), 1u);
}

TEST_F(InputTest, AQuickDiagonalStrokeChangesTheLocationAndAStraightOneIsAFlick) {
  struct Case {
    const char* what;
    POINT from, to;
    int waitMs;
    bool changes;
  } cases[] = {
      {"30 px right and down", {100, 150}, {130, 180}, 0, true},
      {"30 px left and up", {130, 180}, {100, 150}, 0, true},
      {"30 px right, 10 px down", {100, 150}, {130, 160}, 0, false},
      {"too slow", {100, 150}, {130, 180}, 600, false},
  };
  for (const Case& c : cases) {
    plat::win::RunFor(250);
    const int before = g_CurrentSelectedCity;
    Press(c.from);
    if (c.waitMs > 0) plat::win::AdvanceClock(c.waitMs);
    Release(c.to);
    EXPECT_EQ(g_CurrentSelectedCity != before, c.changes) << c.what;
  }
  // Forward then back again: the stroke to the right and down went forward.
  plat::win::RunFor(250);
  const int start = g_CurrentSelectedCity;
  Press(POINT{130, 180});
  Release(POINT{100, 150});  // dx > 0: the previous location
  EXPECT_NE(g_CurrentSelectedCity, start);

  plat::win::RunFor(250);
  FakeView* view = Fake(CurrentView());
  view->claimsPress = true;
  view->flick = POINT{1, 0};
  Press(POINT{100, 150});
  Release(POINT{130, 155});
  EXPECT_EQ(view->Count("OnFlick(1,0)"), 1);
}

}  // namespace
}  // namespace shelltest
