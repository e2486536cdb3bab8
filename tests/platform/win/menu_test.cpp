// Menus, the popup menu loop and the message box.
#include <algorithm>

#include "tests/platform/win/win_test_support.h"

using namespace nbtest;
using plat::win::InjectKeyPress;
using plat::win::PumpMessages;

namespace {

class MenuTest : public WinTest {
 protected:
  // A(100) | B > {B1(201), B2(202)} | separator | C(300, grayed)
  HMENU Build() {
    HMENU m = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 201, L"B1");
    AppendMenuW(sub, MF_STRING, 202, L"B2");
    AppendMenuW(m, MF_STRING, 100, L"A");
    AppendMenuW(m, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"B");
    AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(m, MF_STRING | MF_GRAYED, 300, L"C");
    sub_ = sub;
    return m;
  }
  std::vector<WPARAM> Commands(HWND w) {
    std::vector<WPARAM> out;
    for (auto& r : Log())
      if (r.hwnd == w && r.message == WM_COMMAND) out.push_back(r.wParam);
    return out;
  }
  HMENU sub_ = nullptr;
};

TEST_F(MenuTest, ItemsStatesAndRemoval) {
  HMENU m = Build();
  EXPECT_EQ(GetMenuItemCount(m), 4);
  EXPECT_EQ(GetSubMenu(m, 1), sub_);
  EXPECT_EQ(GetSubMenu(m, 0), nullptr);
  wchar_t text[8];
  EXPECT_EQ(GetMenuStringW(m, 202, text, 8, MF_BYCOMMAND), 2);  // found inside the submenu
  EXPECT_STREQ(text, L"B2");
  EXPECT_EQ(GetMenuStringW(m, 1, text, 2, MF_BYPOSITION), 1);  // truncated, terminated
  EXPECT_STREQ(text, L"B");
  EXPECT_EQ(CheckMenuItem(m, 100, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(GetMenuState(m, 100, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(EnableMenuItem(m, 300, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(m, 999, MF_BYCOMMAND), 0xFFFFFFFFu);
  InsertMenuW(m, 0, MF_BYPOSITION | MF_STRING, 50, L"first");
  EXPECT_EQ(GetMenuItemID(m, 0), 50u);
  EXPECT_EQ(GetMenuItemID(m, 2), 0xFFFFFFFFu);  // the popup item
  // RemoveMenu keeps the submenu alive, DeleteMenu destroys it.
  EXPECT_TRUE(RemoveMenu(m, 2, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sub_));
  AppendMenuW(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub_), L"B again");
  EXPECT_TRUE(DeleteMenu(m, static_cast<UINT>(GetMenuItemCount(m) - 1), MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub_));
  EXPECT_FALSE(DeleteMenu(m, 77, MF_BYPOSITION));
  while (GetMenuItemCount(m) > 0) DeleteMenu(m, 0, MF_BYPOSITION);
  EXPECT_EQ(GetMenuItemCount(m), 0);
  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_EQ(GetMenuItemCount(m), -1);
}

TEST_F(MenuTest, KeyNavigationDeliversCommandAfterTheLoop) {
  HWND w = Make();
  PumpMessages();
  Log().clear();
  HMENU m = Build();
  // Down to B, open it, down to B2, choose.
  for (UINT k : {VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}) InjectKeyPress(k);
  EXPECT_TRUE(TrackPopupMenuEx(m, TPM_LEFTALIGN | TPM_TOPALIGN, 10, 40, w, nullptr));
  EXPECT_TRUE(Commands(w).empty());  // posted: not there before the call returns
  EXPECT_EQ(Messages(w, {WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP}),
            (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_INITMENUPOPUP, WM_EXITMENULOOP}));
  std::vector<WPARAM> popups;
  for (auto& r : Log())
    if (r.message == WM_INITMENUPOPUP) popups.push_back(r.wParam);
  EXPECT_EQ(popups, (std::vector<WPARAM>{reinterpret_cast<WPARAM>(m), reinterpret_cast<WPARAM>(sub_)}));
  PumpMessages();
  EXPECT_EQ(Commands(w), (std::vector<WPARAM>{202}));
  EXPECT_EQ(GetFocus(), w);  // the menu never took the focus
  DestroyMenu(m);
}

TEST_F(MenuTest, CancelAndGrayedItemsGiveNoCommand) {
  HWND w = Make();
  PumpMessages();
  struct Case {
    std::vector<UINT> keys;
    WPARAM expected;  // 0: none
  };
  const Case cases[] = {
      {{VK_ESCAPE}, 0},
      {{VK_DOWN, VK_RIGHT, VK_LEFT, VK_ESCAPE}, 0},  // left closes the submenu only
      {{VK_UP, VK_RETURN, VK_ESCAPE}, 0},            // up wraps to the grayed C
      {{VK_UP, VK_UP, VK_RIGHT, VK_RETURN}, 201},    // C, B, open, B1
      {{VK_RETURN}, 100},
  };
  for (const Case& c : cases) {
    Log().clear();
    HMENU m = Build();
    for (UINT k : c.keys) InjectKeyPress(k);
    TrackPopupMenuEx(m, 0, 10, 40, w, nullptr);
    PumpMessages();
    auto got = Commands(w);
    if (c.expected == 0)
      EXPECT_TRUE(got.empty()) << c.keys.size();
    else
      EXPECT_EQ(got, std::vector<WPARAM>{c.expected});
    EXPECT_EQ(Messages(w, {WM_EXITMENULOOP}).size(), 1u);
    DestroyMenu(m);
  }
}

TEST_F(MenuTest, StylusChoosesAndTapOutsideCancels) {
  HWND w = Make();
  PumpMessages();
  HMENU m = Build();
  Log().clear();
  // The menu opens at (10, 40); items are 20 px high from y 41: "A" spans 41..60.
  plat::win::InjectTap(30, 50);
  TrackPopupMenuEx(m, 0, 10, 40, w, nullptr);
  PumpMessages();
  EXPECT_EQ(Commands(w), (std::vector<WPARAM>{100}));
  Log().clear();
  plat::win::InjectTap(230, 280);
  TrackPopupMenuEx(m, 0, 10, 40, w, nullptr);
  PumpMessages();
  EXPECT_TRUE(Commands(w).empty());
  DestroyMenu(m);
}

TEST_F(MenuTest, ReturnCommandAndFillingInInitMenuPopup) {
  // The owner fills the empty popup when it opens, as the shell's main menu does.
  static HMENU s_filled = nullptr;
  struct Filler {
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
      if (m == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(wp) == s_filled) {
        AppendMenuW(s_filled, MF_STRING, 7, L"seven");
        AppendMenuW(s_filled, MF_STRING, 8, L"eight");
      }
      return DefWindowProcW(h, m, wp, lp);
    }
  };
  WNDCLASSW wc{};
  wc.lpfnWndProc = Filler::Proc;
  wc.lpszClassName = L"Filler";
  RegisterClassW(&wc);
  HWND w = Make(L"Filler");
  PumpMessages();
  s_filled = CreatePopupMenu();
  InjectKeyPress(VK_DOWN);
  InjectKeyPress(VK_RETURN);
  EXPECT_EQ(TrackPopupMenuEx(s_filled, TPM_RETURNCMD, 0, 100, w, nullptr), 8);
  // An empty menu that nobody fills opens nothing and ends at once.
  HMENU empty = CreatePopupMenu();
  EXPECT_EQ(TrackPopupMenuEx(empty, TPM_RETURNCMD, 0, 100, w, nullptr), 0);
  DestroyMenu(empty);
  DestroyMenu(s_filled);
}

bool g_inBox = false, g_reentered = false;
LRESULT CALLBACK OpenerProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER + 2) {
    PostMessageW(h, WM_USER + 1, 0, 0);
    plat::win::SetModalIdleHandler([](HWND) {
      plat::win::SetModalIdleHandler(nullptr);
      plat::win::InjectKeyPress(VK_RETURN);
    });
    g_inBox = true;
    int r = MessageBoxW(h, L"inside", L"box", MB_OK);
    g_inBox = false;
    return r;
  }
  if (m == WM_USER + 1 && g_inBox) g_reentered = true;
  return RecordProc(h, m, wp, lp);
}

TEST_F(MenuTest, MessageBoxReturnsThePressedButton) {
  HWND w = Make();
  PumpMessages();
  struct Case {
    UINT type;
    std::vector<UINT> keys;
    int expected;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONERROR, {VK_RETURN}, IDOK},
      {MB_YESNO | MB_ICONQUESTION, {VK_RETURN}, IDYES},
      {MB_YESNO, {VK_RIGHT, VK_RETURN}, IDNO},
      {MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
      {MB_OKCANCEL | MB_DEFBUTTON2, {VK_RETURN}, IDCANCEL},
      {MB_YESNO, {}, IDNO},  // headless, nobody answers
      {MB_OK, {}, IDOK},
  };
  for (const Case& c : cases) {
    for (UINT k : c.keys) InjectKeyPress(k);
    EXPECT_EQ(MessageBoxW(w, L"Text of the box", L"Caption", c.type), c.expected) << c.type;
  }
  EXPECT_EQ(GetActiveWindow(), w);  // back to the owner
  EXPECT_TRUE(IsWindowEnabled(w));
}

TEST_F(MenuTest, MessageBoxSoftKeysAndReentry) {
  HWND w = Make();
  PumpMessages();
  plat::win::InjectSoftKey(1);
  EXPECT_EQ(MessageBoxW(w, L"?", L"Q", MB_YESNO), IDNO);
  // A message posted to the owner is dispatched inside the box's loop: the owner's procedure
  // is re-entered while the handler that opened the box still runs.
  SetWindowLongW(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&OpenerProc));
  g_reentered = false;
  EXPECT_EQ(SendMessageW(w, WM_USER + 2, 0, 0), IDOK);
  EXPECT_TRUE(g_reentered);
}

}  // namespace
