// The main menu tree as text, compared with the golden dumps in tests/fixtures/shell/menus (one
// per view kind and per option state; NB_UPDATE_GOLDEN=1 writes them anew), the soft keys'
// captions and commands, the sub-view menu and FormatByteCount.
#include "shell/menus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/gps_options.h"
#include "core/language.h"
#include "core/update_options.h"
#include "core/view_settings.h"
#include "platform/sys/system_time.h"
#include "platform/sys/utf.h"
#include "platform/win/shell.h"
#include "shell/layout.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/system_time.h"

namespace shelltest {
namespace {

// One line per item: indentation by depth, caption, [id] for commands, "checked" and "grayed";
// "----" for a separator.
void DumpMenu(HMENU menu, int depth, std::ostringstream& out) {
  // Items are read by position, because popups carry no command id of their own to look them up
  // by. Popups recurse with depth + 1, so the text keeps the order in which the menu shows its
  // items.
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    HMENU sub = GetSubMenu(menu, i);
    // A popup's state holds its item count in the high byte.
    UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    // MF_SEPARATOR is 0x800, so a popup of 8 items would otherwise pass for a separator, and its
    // whole submenu would be missing from the dump.
    if (sub != nullptr) state &= 0xFFu;
    out << std::string(static_cast<size_t>(depth) * 2, ' ');
    if ((state & MF_SEPARATOR) != 0) {
      out << "----\n";
      continue;
    }
    wchar_t text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    out << plat::WideToUtf8(text);
    // For a popup GetMenuItemID returns (UINT)-1, which would only be noise in the golden files.
    if (sub == nullptr) out << " [" << GetMenuItemID(menu, i) << "]";
    if ((state & MF_CHECKED) != 0) out << " checked";
    if ((state & MF_GRAYED) != 0) out << " grayed";
    out << "\n";
    if (sub != nullptr) DumpMenu(sub, depth + 1, out);
  }
}

// Builds a fresh menu on each call, so the text reflects the globals as they are at that moment.
// DestroyMenu also frees the attached submenus.
std::string MainMenuText() {
  HMENU menu = CreatePopupMenu();
  BuildMainMenu(menu);
  std::ostringstream out;
  DumpMenu(menu, 0, out);
  DestroyMenu(menu);
  return out.str();
}

// Pins what could make the dumps differ between runs: the clock, the time zone, and the update and
// GPS options. The tests start the window themselves through Start, because they need different
// view makers.
class MenusTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    InstallLanguageLibrary();
    FreeLanguageModule();
    plat::SetTimeZoneForTesting(0);
    plat::SetClockForTesting(nbtest::MakeSystemTime(2009, 7, 12, 12, 0, 0));
    g_updateOptions.UpdateType = NB_UT_DEFAULT;
    g_updateOptions.ExpireEarthquakes = 7;
    g_gpsOptions.GPSOptions = 0;
  }
  // The clock is released last, so the base teardown still runs under the fixed time.
  void TearDown() override {
    FreeLanguageModule();
    ShellTest::TearDown();
    plat::ResetClockForTesting();
  }
  // The maker has to be in place before StartWindow. The pump then delivers whatever startup
  // posted, so a test reads settled state.
  void Start(NBViewMaker maker) {
    SetConsoleViewMaker(maker);
    LoadLocations();
    StartWindow();
    plat::win::PumpMessages();
  }
  static void ExpectGolden(const std::string& name, const std::string& text) {
    const std::filesystem::path golden = Fixture("menus") / (name + ".txt");
    // In update mode the file is written and then read back below, so the comparison passes and
    // the new dump has to be checked by eye. In normal mode a missing file reads as empty text and
    // the test fails.
    if (std::getenv("NB_UPDATE_GOLDEN") != nullptr) {
      std::filesystem::create_directories(golden.parent_path());
      // The temporary stream closes at the end of this statement, so the text is on disk before
      // the file is opened for reading.
      std::ofstream(golden) << text;
    }
    std::ifstream in(golden);
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(text, expected.str()) << name;
  }
  static std::wstring LeftKeyCaption(UINT command) {
    wchar_t text[64] = {};
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = text;
    info.cchText = 64;
    // The button is looked up by command id and the call gives -1 when there is none. A matching
    // caption therefore also proves that the key sends that command.
    if (SendMessageW(g_menuBar, TB_GETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&info)) < 0) return L"";
    return text;
  }
};

TEST_F(MenusTest, TheMainMenuOfEveryViewKind) {
  Start(nullptr);
  const char* names[] = {"metar", "forecast", "maps", "forecasts", "maps-overview", "earthquakes"};
  ASSERT_EQ(g_viewCount, 6);
  for (int view = 0; view < 6; ++view) {
    // BuildMainMenu goes by the current view, so no repaint is needed between the dumps. The order
    // of names must follow the order of the views.
    g_curView = view;
    ExpectGolden(std::string("main-") + names[view], MainMenuText());
  }
}

TEST_F(MenusTest, TheMainMenuInEachOptionState) {
  Start(nullptr);
  struct Case {
    const char* name;
    void (*apply)();
  } cases[] = {
      {"one-group", [] { g_updateOptions.UpdateType = NB_UT_DEFAULT | NB_UT_NEVER_CELLULAR; }},
      {"cellular-disabled", [] { g_updateOptions.UpdateType = NB_UT_DEFAULT | NB_UT_DISABLED_CELLULAR; }},
      {"no-earthquakes", [] { g_updateOptions.ExpireEarthquakes = 0; }},
      {"gps", [] { g_gpsOptions.GPSOptions = NB_GPS_USE_FOR_NEARNESS | NB_GPS_MENU_TOGGLE; }},
      {"tab-strip-options", [] { g_viewSettings.BXViewSettings |= kViewOptionTabStrip | 0x20000000u; }},
  };
  for (const Case& c : cases) {
    // Each case starts from the same base state, so the changes of one case never reach the next
    // dump.
    g_updateOptions.UpdateType = NB_UT_DEFAULT;
    g_updateOptions.ExpireEarthquakes = 7;
    g_gpsOptions.GPSOptions = 0;
    const DWORD options = g_viewSettings.BXViewSettings;
    c.apply();
    ExpectGolden(std::string("state-") + c.name, MainMenuText());
    g_viewSettings.BXViewSettings = options;
  }
}

TEST_F(MenusTest, OnASubViewTheMenuHoldsOnlyTheViewsItems) {
  Start(&MakeFakeView);
  FakeView* view = Fake(g_views[0]);
  view->viewMenuItems = {L"Back to the list", L"Details"};
  EXPECT_NE(MainMenuText().find("----\n"), std::string::npos);
  view->onSubView = true;
  // On the sub-view the comparison is exact: any leftover item or separator of the main menu would
  // fail it.
  EXPECT_EQ(MainMenuText(), "Back to the list [40100]\nDetails [40100]\n");
}

// The option bit 0x20000000 beats the view's wish for a Close key: row 1 shows Close, row 3 with
// the bit shows Next. The menu button is hidden only in row 4, on a sub-view without the bit.
TEST_F(MenusTest, TheSoftKeysFollowTheViewAndTheNextKeyOption) {
  Start(&MakeFakeView);
  ASSERT_NE(g_menuBar, nullptr);
  FakeView* view = Fake(g_views[0]);
  struct Case {
    bool closeKey;
    bool subView;
    bool nextAlways;
    const wchar_t* caption;
    UINT command;
    bool menuHidden;
  } cases[] = {
      {true, false, false, L"Close", 1, false},   {false, false, false, L"Next", 31680, false},
      {true, false, true, L"Next", 31680, false}, {false, true, false, L"Next", 31680, true},
      {false, true, true, L"Next", 31680, false},
  };
  for (const Case& c : cases) {
    view->showsCloseKey = c.closeKey;
    view->onSubView = c.subView;
    if (c.nextAlways)
      g_viewSettings.BXViewSettings |= 0x20000000u;
    else
      g_viewSettings.BXViewSettings &= ~0x20000000u;
    UpdateSoftKeys();
    EXPECT_EQ(g_leftSoftKeyIsClose, c.command == 1);
    EXPECT_EQ(LeftKeyCaption(c.command), c.caption);
    // The menu button is addressed by its command id, which is 0 here.
    EXPECT_EQ(SendMessageW(g_menuBar, TB_ISBUTTONHIDDEN, 0, 0) != 0, c.menuHidden);
  }
}

TEST_F(MenusTest, AFullScreenViewHasNoMenuBarAndTheWholeScreen) {
  Start(&MakeFakeView);
  ASSERT_NE(g_menuBar, nullptr);
  RECT normal{};
  GetWindowRect(g_hWnd, &normal);
  g_views[0]->fullScreen = true;
  // The view's flag does nothing by itself; this call reads it, removes or recreates the menu bar
  // and resizes the window.
  UpdateFullScreenLayout();
  EXPECT_EQ(g_menuBar, nullptr);
  RECT full{};
  GetWindowRect(g_hWnd, &full);
  EXPECT_EQ(full.top, 0);
  EXPECT_EQ(full.bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_LT(full.top, normal.top) << "over the task bar";
  EXPECT_GT(full.bottom, normal.bottom) << "over the menu bar";

  g_views[0]->fullScreen = false;
  UpdateFullScreenLayout();
  ASSERT_NE(g_menuBar, nullptr);
  RECT back{};
  GetWindowRect(g_hWnd, &back);
  EXPECT_EQ(back.top, normal.top);
  EXPECT_EQ(back.bottom, normal.bottom);
}

// Both limits are inclusive: 102400 is 100 * 1024 and still shows bytes, 1048576 is 1024 * 1024
// and still shows Kb. One byte more gives 102401 / 1024 = 100.00098, rounded to 100.001.
TEST(FormatByteCountTest, BytesKilobytesAndMegabytesAtTheirEdges) {
  EXPECT_EQ(FormatByteCount(0), L"0 bytes");
  EXPECT_EQ(FormatByteCount(102400), L"102400 bytes");
  EXPECT_EQ(FormatByteCount(102401), L"100.001 Kb");
  EXPECT_EQ(FormatByteCount(1048576), L"1024.000 Kb");
  EXPECT_EQ(FormatByteCount(1048577), L"1.000 Mb");
}

}  // namespace
}  // namespace shelltest
