// The phone shell: task bar, soft-key bar, dialog sizing, full screen, metrics, rotation.
#include <algorithm>

#include "platform/ipc/message.h"
#include "tests/platform/win/win_test_support.h"

using namespace nbtest;
using plat::win::InjectKeyPress;
using plat::win::InjectSoftKey;
using plat::win::PumpMessages;

namespace {

// Checks the shell through what it leaves behind: the message log, window rectangles and pixels of
// the headless 240x320 screen. A test builds a window with Make, often gives it a bar through
// MakeBar, empties the log, injects keys or taps, and pumps. The pump matters, because injected
// input only reaches the window while messages are being pumped. The screen and the task bar are
// shared by the whole suite and are not reset by the fixture, so a test that rotates the one or
// hides the other has to put it back.
class ShellTest : public WinTest {
 protected:
  // Left key "Close" (command 1), right key "Menu" with a popup of two items.
  HWND MakeBar(HWND owner) {
    HMENU desc = CreateMenu();
    HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING, 501, L"Refresh");
    AppendMenuW(popup, MF_STRING, 502, L"Options");
    AppendMenuW(desc, MF_STRING, 1, L"Close");
    AppendMenuW(desc, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"Menu");
    SHMENUBARINFO mb{};
    mb.cbSize = sizeof(mb);
    mb.hwndParent = owner;
    mb.dwFlags = SHCMBF_HMENU | SHCMBF_HIDESIPBUTTON;
    // With SHCMBF_HMENU this field carries the menu handle instead of a resource id. It is a UINT,
    // so the handle must fit in 32 bits to survive the cast.
    mb.nToolBarId = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(desc));
    EXPECT_TRUE(SHCreateMenuBar(&mb));
    // The description serves only for the call above. DestroyMenu also destroys attached submenus,
    // yet the tests go on using popup_, so the bar must have taken the popup over by now.
    DestroyMenu(desc);
    popup_ = popup;
    return mb.hwndMB;
  }
  // Only the low word is kept, since the high word of a WM_COMMAND wParam is a notification code
  // and not part of the id.
  std::vector<WPARAM> Commands(HWND w) {
    std::vector<WPARAM> out;
    for (auto& r : Log())
      if (r.hwnd == w && r.message == WM_COMMAND) out.push_back(LOWORD(r.wParam));
    return out;
  }
  // Whether the screen rectangle holds light (text) pixels on the dark bar.
  static bool HasText(int left, int top, int right, int bottom) {
    // Right and bottom are exclusive. All three channels must exceed 200, so white 0xFFFFFF counts
    // as text while a pure blue 0x0000FF does not.
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        std::uint32_t p = plat::win::ScreenPixel(x, y);
        if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200) return true;
      }
    return false;
  }
  // The popup of the latest MakeBar call, kept to compare handles with what the bar and the
  // messages report.
  HMENU popup_ = nullptr;
};

TEST_F(ShellTest, TaskBarIsAWindowOfItsClass) {
  HWND bar = FindWindowW(L"HHTaskBar", nullptr);
  ASSERT_NE(bar, nullptr);
  RECT r;
  GetWindowRect(bar, &r);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, 26);
  EXPECT_EQ(r.right, 240);
}

TEST_F(ShellTest, SoftKeyBarShowsCaptionsAndItsKeysAct) {
  HWND w = Make();
  HWND bar = MakeBar(w);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(SHFindMenuBar(w), bar);
  PumpMessages();
  EXPECT_EQ(plat::win::MenuBarCaptions(bar), (std::vector<std::wstring>{L"Close", L"Menu"}));
  RECT r;
  GetWindowRect(bar, &r);
  // The bar is the bottom 26 rows, 320 - 26 = 294, and each soft key owns one half of the 240 px
  // width.
  EXPECT_EQ(r.top, 294);
  EXPECT_EQ(r.bottom, 320);
  EXPECT_TRUE(HasText(0, 294, 120, 320));    // "Close"
  EXPECT_TRUE(HasText(120, 294, 240, 320));  // "Menu"

  Log().clear();
  InjectSoftKey(0);
  PumpMessages();
  EXPECT_EQ(Commands(w), (std::vector<WPARAM>{1}));

  // The right key opens its popup through the menu loop, with the owner told first.
  Log().clear();
  // All three inputs are queued before anything runs. Handling the soft key opens the popup, and
  // its modal loop then consumes the two keys: the popup opens on Refresh (501), Down moves to
  // Options (502), Return chooses it.
  InjectSoftKey(1);
  InjectKeyPress(VK_DOWN);
  InjectKeyPress(VK_RETURN);
  PumpMessages();
  // WM_COMMAND comes last because the choice is posted, and so is handled only after the menu loop
  // has ended.
  EXPECT_EQ(Messages(w, {WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND}),
            (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND}));
  auto init =
      std::find_if(Log().begin(), Log().end(), [](const Record& x) { return x.message == WM_INITMENUPOPUP; });
  EXPECT_EQ(reinterpret_cast<HMENU>(init->wParam), popup_);
  EXPECT_EQ(Commands(w), (std::vector<WPARAM>{502}));
  // Destroyed here to watch the bar go too. TearDown tests each handle with IsWindow, so it skips
  // this one.
  DestroyWindow(w);
  EXPECT_FALSE(IsWindow(bar));  // the bar goes with its owner
}

TEST_F(ShellTest, BarWithoutDescriptionHasOkAndAnEmptyMenu) {
  HWND w = Make();
  SHMENUBARINFO mb{};
  mb.cbSize = sizeof(mb);
  mb.hwndParent = w;
  mb.nToolBarId = 34150;  // no module: nothing to read
  // Without SHCMBF_HMENU the number is a resource id. Failing to load it is not an error: the bar
  // still comes up, with default captions.
  ASSERT_TRUE(SHCreateMenuBar(&mb));
  EXPECT_EQ(plat::win::MenuBarCaptions(mb.hwndMB), (std::vector<std::wstring>{L"OK", L"Menu"}));
  HMENU popup = reinterpret_cast<HMENU>(SendMessageW(mb.hwndMB, SHCMBM_GETSUBMENU, 0, 0));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetMenuItemCount(popup), 0);  // the owner fills it when it opens
  Log().clear();
  InjectSoftKey(0);
  PumpMessages();
  EXPECT_EQ(Commands(w), (std::vector<WPARAM>{IDOK}));
  // A zeroed structure has neither a size nor a parent window, and the call must refuse it.
  SHMENUBARINFO bad{};
  EXPECT_FALSE(SHCreateMenuBar(&bad));
}

TEST_F(ShellTest, ButtonsAreReadSetAndHiddenByCommand) {
  HWND w = Make();
  HWND bar = MakeBar(w);
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETMENU, 0, 0));
  ASSERT_NE(menu, nullptr);
  // MakeBar appended the popup at position 1 of its description, but the bar's own menu has it at
  // position 0.
  EXPECT_EQ(GetSubMenu(menu, 0), popup_);  // the first submenu is the right key's popup
  EXPECT_EQ(reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 0)), popup_);

  wchar_t text[32] = {};
  TBBUTTONINFOW info{};
  info.cbSize = sizeof(info);
  info.dwMask = TBIF_TEXT | TBIF_COMMAND;
  info.pszText = text;
  info.cchText = 32;
  // The lookup goes by command id, here 1, and the result is the button's index, or -1 when no
  // button has that id.
  EXPECT_EQ(SendMessageW(bar, TB_GETBUTTONINFO, 1, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_STREQ(text, L"Close");
  EXPECT_EQ(SendMessageW(bar, TB_GETBUTTONINFO, 31680, reinterpret_cast<LPARAM>(&info)), -1);

  TBBUTTONINFOW next{};
  next.cbSize = sizeof(next);
  next.dwMask = TBIF_TEXT | TBIF_COMMAND;
  // TBIF_COMMAND makes this a new id for the button found under 1. From here on the left key
  // answers to 31680, the id that was unknown a moment ago.
  next.idCommand = 31680;
  wchar_t caption[] = L"Next";
  next.pszText = caption;
  EXPECT_TRUE(SendMessageW(bar, TB_SETBUTTONINFO, 1, reinterpret_cast<LPARAM>(&next)));
  // The popup key is addressed as command 0. The low word of the last argument is the flag: TRUE
  // hides, FALSE would show.
  EXPECT_TRUE(SendMessageW(bar, TB_HIDEBUTTON, 0, MAKELONG(TRUE, 0)));
  PumpMessages();
  // A hidden key keeps its slot with an empty caption, so the left key does not change its index.
  EXPECT_EQ(plat::win::MenuBarCaptions(bar), (std::vector<std::wstring>{L"Next", L""}));
  EXPECT_FALSE(HasText(120, 294, 240, 320));

  Log().clear();
  InjectSoftKey(0);
  InjectSoftKey(1);  // hidden: nothing
  PumpMessages();
  EXPECT_EQ(Commands(w), (std::vector<WPARAM>{31680}));
  EXPECT_TRUE(Messages(w, {WM_ENTERMENULOOP}).empty());
  DestroyWindow(bar);
  EXPECT_EQ(SHFindMenuBar(w), nullptr);
}

TEST_F(ShellTest, DoneButtonTapSendsOk) {
  HWND w = Make();
  PumpMessages();
  struct Case {
    bool done;
    UINT message;
    WPARAM wParam;
  };
  for (const Case& c : {Case{true, WM_COMMAND, IDOK}, Case{false, WM_SIZE, SIZE_MINIMIZED}}) {
    SHDoneButton(w, c.done ? SHDB_SHOW : SHDB_HIDE);
    EXPECT_EQ(plat::win::DoneButtonShown(), c.done);
    Log().clear();
    // The point lies in the task bar, at its right end. The same spot sends IDOK while the done
    // button is shown and minimizes the window while it is hidden.
    plat::win::InjectTap(235, 10);
    PumpMessages();
    auto got = std::find_if(Log().begin(), Log().end(),
                            [&](const Record& r) { return r.hwnd == w && r.message == c.message; });
    ASSERT_NE(got, Log().end()) << c.done;
    EXPECT_EQ(got->wParam, c.wParam);
  }
}

TEST_F(ShellTest, InitDialogAndFullScreenPlaceTheWindow) {
  // Starts small and off the corner, so that the sizes below can only come from SHInitDialog.
  HWND w = Make(L"Rec", 0, WS_VISIBLE, 5, 5, 50, 50);
  SHINITDLGINFO di{SHIDIM_FLAGS, w, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
  ASSERT_TRUE(SHInitDialog(&di));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.top, 26);
  // The menu bar band, 294 to 320, stays free although this window has no bar. Only the
  // no-menu-bar flag below extends the window to 320.
  EXPECT_EQ(r.bottom, 294);
  SHINITDLGINFO nomb{SHIDIM_FLAGS, w, SHIDIF_FULLSCREENNOMENUBAR};
  SHInitDialog(&nomb);
  GetWindowRect(w, &r);
  EXPECT_EQ(r.bottom, 320);
  SHINITDLGINFO bad{SHIDIM_FLAGS, nullptr, 0};
  EXPECT_FALSE(SHInitDialog(&bad));

  HWND task = FindWindowW(L"HHTaskBar", nullptr);
  SHFullScreen(w, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
  EXPECT_FALSE(IsWindowVisible(task));
  EXPECT_FALSE(plat::win::TaskBarShown());
  // Also needed by later tests: the task bar outlives this one, and TearDown destroys only windows
  // made with Make.
  SHFullScreen(w, SHFS_SHOWTASKBAR);
  EXPECT_TRUE(IsWindowVisible(task));
}

TEST_F(ShellTest, UiMetricsAndTheirChangeMessage) {
  DWORD px = 0;
  EXPECT_EQ(SHGetUIMetrics(SHUIM_FONTSIZE_PIXEL, &px, sizeof(px), nullptr), S_OK);
  EXPECT_EQ(px, 12u);
  // Two bytes cannot hold the DWORD result, so the call fails.
  EXPECT_EQ(SHGetUIMetrics(SHUIM_FONTSIZE_PIXEL, &px, 2, nullptr), E_INVALIDARG);
  HWND w = Make();
  PumpMessages();
  Log().clear();
  plat::win::SetUiFontPixels(15);
  PumpMessages();
  // Registering the same string yields the same id everywhere. Such ids start at 0xC000, which is
  // why the recorder logs them.
  UINT change = RegisterWindowMessageW(L"SH_UIMETRIC_CHANGE");
  EXPECT_EQ(Messages(w, {change}).size(), 1u);
  SHGetUIMetrics(SHUIM_FONTSIZE_PIXEL, &px, sizeof(px), nullptr);
  EXPECT_EQ(px, 15u);
  // TearDown does not touch the font size, so the test has to.
  plat::win::SetUiFontPixels(0);
}

TEST_F(ShellTest, RotationResizesTheFullScreenWindow) {
  HWND w = Make();
  HWND bar = MakeBar(w);
  SHINITDLGINFO di{SHIDIM_FLAGS, w, SHIDIF_SIZEDLGFULLSCREEN};
  SHInitDialog(&di);
  PumpMessages();
  Log().clear();
  plat::win::RotateScreen();
  PumpMessages();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
  auto size = std::find_if(Log().begin(), Log().end(),
                           [&](const Record& r) { return r.hwnd == w && r.message == WM_SIZE; });
  ASSERT_NE(size, Log().end());
  EXPECT_EQ(LOWORD(size->lParam), 320);
  // The two 26 px bars take 52 of the 240 rows, leaving a client height of 188.
  EXPECT_EQ(HIWORD(size->lParam), 240 - 52);
  EXPECT_EQ(Messages(w, {WM_SETTINGCHANGE}).size(), 1u);
  RECT r;
  GetWindowRect(bar, &r);
  EXPECT_EQ(r.top, 240 - 26);
  EXPECT_EQ(r.right, 320);
  HDC dc = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 320);
  ReleaseDC(nullptr, dc);
  // Later tests expect the upright screen. The window is measured without another pump, so
  // rotating must resize it before returning.
  plat::win::RotateScreen();  // back
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right, 240);
  EXPECT_EQ(r.bottom, 294);
}

TEST_F(ShellTest, ScreenshotOfTheHeadlessScreen) {
  HWND w = Make(L"Rec", RGB(0, 128, 0));
  MakeBar(w);
  PumpMessages();
  std::filesystem::path out = std::filesystem::path(NB_BINARY_DIR) / "win_test_screen.png";
  ASSERT_TRUE(plat::win::SaveScreenPng(out));
  EXPECT_GT(std::filesystem::file_size(out), 100u);
  // The point is inside the work area, clear of both bars, so it shows the window's fill.
  EXPECT_EQ(plat::win::ScreenPixel(100, 100), 0x008000u);
}

}  // namespace
