// The phone shell: task bar band, soft-key menu bar, full-screen modes, dialog sizing, metrics.
#include "platform/win/shell.h"

#include <algorithm>

#include "platform/ipc/window_ext.h"
#include "platform/res/res.h"
#include "platform/sys/system_time.h"
#include "platform/win/msgbox.h"
#include "platform/win/win_internal.h"

using namespace plat::win;
using plat::QueryWindow;
using plat::WakeQueue;
using plat::WindowInfo;

namespace plat::win {

// Hands out one cached font per weight, which callers select but must not delete. A dpi change
// deletes both, so fetch the font for each paint instead of keeping the handle.
HFONT UiFont(bool bold) {
  static std::mutex mu;
  static HFONT fonts[2] = {};
  static int fontDpi = 0;
  std::lock_guard<std::mutex> lock(mu);
  int dpi = S().profile.dpi;
  if (fontDpi != dpi) {
    for (auto& f : fonts)
      if (f) DeleteObject(f), f = nullptr;
    fontDpi = dpi;
  }
  HFONT& f = fonts[bold ? 1 : 0];
  if (!f) {
    LOGFONTW lf{};
    // Negative asks for a character height; a positive value would count the internal leading too.
    lf.lfHeight = -Scale(12);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    std::wcscpy(lf.lfFaceName, L"Tahoma");
    f = CreateFontIndirectW(&lf);
  }
  return f;
}

void FillSolid(HDC hdc, const RECT& r, COLORREF color) {
  HBRUSH b = CreateSolidBrush(color);
  FillRect(hdc, &r, b);
  DeleteObject(b);
}

// The lines lie inside r, whose right and bottom are exclusive: for 0,0,10,10 the bottom line is
// row 9.
void DrawFrame(HDC hdc, const RECT& r, COLORREF color) {
  FillSolid(hdc, RECT{r.left, r.top, r.right, r.top + 1}, color);
  FillSolid(hdc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, color);
  FillSolid(hdc, RECT{r.left, r.top, r.left + 1, r.bottom}, color);
  FillSolid(hdc, RECT{r.right - 1, r.top, r.right, r.bottom}, color);
}

namespace {

constexpr UINT_PTR kClockTimer = 1;
constexpr COLORREF kBandTop = RGB(28, 70, 150), kBandBottom = RGB(10, 36, 96);

// TRIVERTEX colours have 16 bits a channel, so each 8-bit value is shifted up: 150 becomes 38400.
void Gradient(HDC hdc, const RECT& r, COLORREF top, COLORREF bottom) {
  TRIVERTEX v[2] = {
      {r.left, r.top, static_cast<COLOR16>(GetRValue(top) << 8), static_cast<COLOR16>(GetGValue(top) << 8),
       static_cast<COLOR16>(GetBValue(top) << 8), 0},
      {r.right, r.bottom, static_cast<COLOR16>(GetRValue(bottom) << 8),
       static_cast<COLOR16>(GetGValue(bottom) << 8), static_cast<COLOR16>(GetBValue(bottom) << 8), 0}};
  GRADIENT_RECT g{0, 1};
  GradientFill(hdc, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
}

HWND Foreground() {
  Lock lock(S().mu);
  return S().active;
}

// Decides both what the task bar button shows and what a tap on it does, so the two agree. False
// when no window is active.
bool ForegroundHasDone() {
  Lock lock(S().mu);
  WinData* w = FindLocked(S().active);
  return w && w->doneButton;
}

int TaskButtonWidth() { return Scale(30); }

// ---- task bar --------------------------------------------------------------------------------

LRESULT CALLBACK TaskBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  static WORD lastMinute = 0xFFFF;
  switch (message) {
    case WM_CREATE:
      SetTimer(hwnd, kClockTimer, 1000, nullptr);
      return 0;
    case WM_TIMER: {
      SYSTEMTIME t;
      GetLocalTime(&t);
      // Ticks come each second but only a new minute repaints. lastMinute is set in WM_PAINT,
      // where the time is read again, so the stored minute is the one drawn.
      if (t.wMinute != lastMinute) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_ERASEBKGND:
      // Painting covers the whole client area, so erasing first would only flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      Gradient(hdc, r, kBandTop, kBandBottom);
      SetBkMode(hdc, TRANSPARENT);
      SetTextColor(hdc, RGB(255, 255, 255));
      HGDIOBJ old = SelectObject(hdc, UiFont(true));
      SYSTEMTIME t;
      GetLocalTime(&t);
      lastMinute = t.wMinute;
      wchar_t clock[16];
      std::swprintf(clock, 16, L"%d:%02d", t.wHour, t.wMinute);
      RECT button{r.right - TaskButtonWidth(), r.top, r.right, r.bottom};
      RECT text{r.left + Scale(6), r.top, button.left - Scale(6), r.bottom};
      DrawTextW(hdc, clock, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
      RECT start{r.left + Scale(4), r.top, r.left + Scale(80), r.bottom};
      DrawTextW(hdc, L"\u25C6", -1, &start, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
      DrawTextW(hdc, ForegroundHasDone() ? L"ok" : L"X", -1, &button,
                DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
      FillSolid(hdc, RECT{button.left, r.top + Scale(4), button.left + 1, r.bottom - Scale(4)},
                RGB(120, 150, 210));
      SelectObject(hdc, old);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONUP: {
      RECT r;
      GetClientRect(hwnd, &r);
      int x = GET_X_LPARAM(lParam);
      HWND fg = Foreground();
      if (x >= r.right - TaskButtonWidth() && fg) {
        // With a done button the tap acts as OK; otherwise the window gets a minimized WM_SIZE,
        // and its procedure decides what happens. Both are posted, so the task bar doesn't wait
        // for the handler.
        if (ForegroundHasDone())
          PostMessageW(fg, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        else
          PostMessageW(fg, WM_SIZE, SIZE_MINIMIZED, 0);
      }
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// ---- menu bar --------------------------------------------------------------------------------

struct BarButton {
  std::wstring caption;
  int command = 0;
  // Belongs to BarData::menu once appended there, and is destroyed with it.
  HMENU popup = nullptr;
  bool hidden = false;
  bool enabled = true;
};

// What a bar window shows and whom it reports to. SHCreateMenuBar stores it after the window
// exists, and OnBarDestroy removes it.
struct BarData {
  HWND owner = nullptr;
  std::vector<BarButton> buttons;
  HMENU menu = nullptr;  // a popup item per button that has one
};

// Guards Bars() and g_builder. It isn't recursive, and DestroyWindow leads back into OnBarDestroy,
// which takes it, so the code copies what it needs under the lock and calls window functions after
// releasing it.
std::mutex g_barMu;
std::unordered_map<std::uintptr_t, BarData>& Bars() {
  static auto* bars = new std::unordered_map<std::uintptr_t, BarData>;
  return *bars;
}
MenuBarBuilder g_builder = nullptr;

// Call with g_barMu held; the pointer is good only that long. Null is normal during window
// creation, when messages can arrive before SHCreateMenuBar has stored the entry.
BarData* BarLocked(HWND bar) {
  auto it = Bars().find(reinterpret_cast<std::uintptr_t>(bar));
  return it == Bars().end() ? nullptr : &it->second;
}

// Works on copies because handlers run while the popup is up may change or destroy the bar.
// Hidden, disabled and nonexistent buttons do nothing; a popup opens, and a plain button posts
// WM_COMMAND to the owner.
void PressSoftKey(HWND bar, int key) {
  HWND owner;
  BarButton button;
  {
    std::lock_guard<std::mutex> lock(g_barMu);
    BarData* d = BarLocked(bar);
    if (!d || key < 0 || key >= static_cast<int>(d->buttons.size())) return;
    button = d->buttons[static_cast<size_t>(key)];
    owner = d->owner;
  }
  if (button.hidden || !button.enabled) return;
  if (button.popup) {
    RECT r;
    GetWindowRect(bar, &r);
    // The popup stands on top of the bar: its bottom is at the bar's top edge, and it lines up
    // with the left edge for the left key, the right edge for the other.
    UINT align = key == 0 ? TPM_LEFTALIGN : TPM_RIGHTALIGN;
    TrackPopupMenuEx(button.popup, align | TPM_BOTTOMALIGN, key == 0 ? r.left : r.right, r.top, owner,
                     nullptr);
    return;
  }
  PostMessageW(owner, WM_COMMAND, MAKEWPARAM(button.command, 0), 0);
}

// Call with g_barMu held. Buttons that share a command, such as popups stored with 0, resolve to
// the first.
int FindButtonLocked(BarData* d, int command) {
  for (size_t i = 0; i < d->buttons.size(); ++i)
    if (d->buttons[i].command == command) return static_cast<int>(i);
  return -1;
}

// ---- the menu bar's window procedure hands each message to its handler -----------------------

LRESULT OnBarPaint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  Gradient(hdc, r, RGB(70, 70, 78), RGB(20, 20, 24));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(hdc, UiFont(true));
  std::vector<BarButton> buttons;
  {
    std::lock_guard<std::mutex> lock(g_barMu);
    if (BarData* d = BarLocked(hwnd)) buttons = d->buttons;
  }
  // The right half takes the odd pixel: a width of 241 gives 0 to 120 and 120 to 241.
  int half = (r.right - r.left) / 2;
  for (size_t i = 0; i < buttons.size() && i < 2; ++i) {
    if (buttons[i].hidden) continue;
    RECT b{r.left + static_cast<LONG>(i) * half, r.top, i == 0 ? r.left + half : r.right, r.bottom};
    SetTextColor(hdc, buttons[i].enabled ? RGB(255, 255, 255) : RGB(140, 140, 140));
    DrawTextW(hdc, buttons[i].caption.c_str(), -1, &b, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
  }
  FillSolid(hdc, RECT{r.left + half, r.top + Scale(5), r.left + half + 1, r.bottom - Scale(5)},
            RGB(110, 110, 120));
  SelectObject(hdc, old);
  EndPaint(hwnd, &ps);
  return 0;
}

// A tap on the left half presses the left soft key, on the right half the right one.
LRESULT OnBarTap(HWND hwnd, LPARAM lParam) {
  RECT r;
  GetClientRect(hwnd, &r);
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  if (x >= 0 && y >= 0 && x < r.right && y < r.bottom) PressSoftKey(hwnd, x < r.right / 2 ? 0 : 1);
  return 0;
}

LRESULT OnGetMenu(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_barMu);
  BarData* d = BarLocked(hwnd);
  return d ? reinterpret_cast<LRESULT>(d->menu) : 0;
}

LRESULT OnGetSubMenu(HWND hwnd, int command) {
  std::lock_guard<std::mutex> lock(g_barMu);
  BarData* d = BarLocked(hwnd);
  if (!d) return 0;
  int i = FindButtonLocked(d, command);
  return i < 0 ? 0 : reinterpret_cast<LRESULT>(d->buttons[static_cast<size_t>(i)].popup);
}

LRESULT OnButtonCount(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_barMu);
  BarData* d = BarLocked(hwnd);
  return d ? static_cast<LRESULT>(d->buttons.size()) : 0;
}

// Runs change on the button with that command under the bar lock; false when there is none.
template <typename F>
bool WithButton(HWND hwnd, int command, F change) {
  std::lock_guard<std::mutex> lock(g_barMu);
  BarData* d = BarLocked(hwnd);
  int i = d ? FindButtonLocked(d, command) : -1;
  if (i < 0) return false;
  change(d->buttons[static_cast<size_t>(i)], i);
  return true;
}

// Fills the fields dwMask asks for and returns the button's index, or -1 when info is null or no
// button has the command.
LRESULT OnGetButtonInfo(HWND hwnd, int command, TBBUTTONINFOW* info) {
  if (!info) return -1;
  LRESULT index = -1;
  WithButton(hwnd, command, [&](const BarButton& b, int i) {
    if (info->dwMask & TBIF_COMMAND) info->idCommand = b.command;
    if (info->dwMask & TBIF_STATE)
      info->fsState = static_cast<BYTE>((b.enabled ? TBSTATE_ENABLED : 0) | (b.hidden ? TBSTATE_HIDDEN : 0));
    if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
      // One place is kept for the terminator: with cchText 4, Menu comes back as Men. The cchText
      // test above keeps the subtraction from going negative and turning into a huge size_t.
      size_t n = std::min<size_t>(b.caption.size(), static_cast<size_t>(info->cchText - 1));
      std::wmemcpy(info->pszText, b.caption.data(), n);
      info->pszText[n] = 0;
    }
    index = i;
  });
  return index;
}

LRESULT OnSetButtonInfo(HWND hwnd, int command, const TBBUTTONINFOW* info) {
  if (!info) return -1;
  const bool found = WithButton(hwnd, command, [&](BarButton& b, int) {
    // Changing the command changes the key by which later calls find the button.
    if (info->dwMask & TBIF_COMMAND) b.command = info->idCommand;
    if ((info->dwMask & TBIF_TEXT) && info->pszText) b.caption = info->pszText;
    if (info->dwMask & TBIF_STATE) {
      b.enabled = (info->fsState & TBSTATE_ENABLED) != 0;
      b.hidden = (info->fsState & TBSTATE_HIDDEN) != 0;
    }
  });
  if (!found) return FALSE;
  InvalidateRect(hwnd, nullptr, FALSE);
  return TRUE;
}

LRESULT OnHideButton(HWND hwnd, int command, bool hide) {
  if (!WithButton(hwnd, command, [&](BarButton& b, int) { b.hidden = hide; })) return FALSE;
  InvalidateRect(hwnd, nullptr, FALSE);
  return TRUE;
}

LRESULT OnEnableButton(HWND hwnd, int command, bool enable) {
  if (!WithButton(hwnd, command, [&](BarButton& b, int) { b.enabled = enable; })) return FALSE;
  InvalidateRect(hwnd, nullptr, FALSE);
  return TRUE;
}

LRESULT OnIsButtonHidden(HWND hwnd, int command) {
  bool hidden = false;
  WithButton(hwnd, command, [&](const BarButton& b, int) { hidden = b.hidden; });
  return hidden ? TRUE : FALSE;
}

// The menu is noted and the entry erased under the lock, then the menu is destroyed outside it.
// From then on lookups of this bar find nothing.
LRESULT OnBarDestroy(HWND hwnd) {
  HMENU menu = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_barMu);
    if (BarData* d = BarLocked(hwnd)) menu = d->menu;
    Bars().erase(reinterpret_cast<std::uintptr_t>(hwnd));
  }
  if (menu) DestroyMenu(menu);  // and with it the buttons' popups
  return 0;
}

LRESULT CALLBACK MenuBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The TB_ messages about one button carry its command in wParam; SHCMBM_GETSUBMENU has it in
  // lParam, and kMsgSoftKey has the key's index in wParam.
  const int command = static_cast<int>(wParam);
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return OnBarPaint(hwnd);
    case WM_LBUTTONUP:
      return OnBarTap(hwnd, lParam);
    case kMsgSoftKey:
      PressSoftKey(hwnd, static_cast<int>(wParam));
      return 0;
    case SHCMBM_GETMENU:
      return OnGetMenu(hwnd);
    case SHCMBM_GETSUBMENU:
      return OnGetSubMenu(hwnd, static_cast<int>(lParam));
    case TB_BUTTONCOUNT:
      return OnButtonCount(hwnd);
    case TB_GETBUTTONINFOW:
      return OnGetButtonInfo(hwnd, command, reinterpret_cast<TBBUTTONINFOW*>(lParam));
    case TB_SETBUTTONINFOW:
      return OnSetButtonInfo(hwnd, command, reinterpret_cast<const TBBUTTONINFOW*>(lParam));
    case TB_HIDEBUTTON:
      return OnHideButton(hwnd, command, LOWORD(lParam) != 0);
    case TB_ENABLEBUTTON:
      return OnEnableButton(hwnd, command, LOWORD(lParam) != 0);
    case TB_ISBUTTONHIDDEN:
      return OnIsButtonHidden(hwnd, command);
    case WM_DESTROY:
      return OnBarDestroy(hwnd);
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void RegisterShellClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSW wc{};
  wc.lpfnWndProc = TaskBarProc;
  wc.lpszClassName = L"HHTaskBar";
  RegisterClassW(&wc);
  wc.lpfnWndProc = MenuBarProc;
  wc.lpszClassName = L"menu_worker";
  RegisterClassW(&wc);
}

// The keys used when no builder is set or the builder declines. The left one has the text of
// string id, or OK when it can't be loaded, and sends IDOK; the right one opens an empty popup,
// which the caller now owns.
bool DefaultBarKeys(HINSTANCE module, UINT id, std::vector<SoftKeySpec>* keys) {
  wchar_t left[128] = {};
  if (!module || LoadStringW(module, id, left, 128) <= 0) std::wcscpy(left, L"OK");
  keys->push_back(SoftKeySpec{left, IDOK, nullptr});
  keys->push_back(SoftKeySpec{L"Menu", 0, CreatePopupMenu()});
  return true;
}

}  // namespace

// Call with S().mu held. Does nothing when the task bar exists. The role is set right before the
// creation it is meant for.
void CreateTaskBarLocked() {
  auto& s = S();
  if (s.taskBar) return;
  RegisterShellClasses();
  SetPendingRole(Role::TaskBar);
  s.taskBar = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"HHTaskBar", L"", WS_POPUP | WS_VISIBLE, 0,
                              0, s.width, BandHeight(), nullptr, nullptr, nullptr, nullptr);
}

// Places the task bar at the top and each menu bar at the bottom: a height of 320 with a band of
// 26 puts the bar at 294. The handles are collected first so that MoveWindow, which can run window
// procedures, is called with neither lock taken here.
void LayoutShellBands() {
  int width, height;
  HWND task;
  {
    Lock lock(S().mu);
    width = S().width;
    height = S().height;
    task = S().taskBar;
  }
  if (task) MoveWindow(task, 0, 0, width, BandHeight(), TRUE);
  std::vector<HWND> bars;
  {
    std::lock_guard<std::mutex> lock(g_barMu);
    for (auto& [k, d] : Bars()) bars.push_back(reinterpret_cast<HWND>(k));
  }
  for (HWND b : bars) MoveWindow(b, 0, height - BandHeight(), width, BandHeight(), TRUE);
}

HWND MenuBarOf(HWND owner) {
  std::lock_guard<std::mutex> lock(g_barMu);
  for (auto& [k, d] : Bars())
    if (d.owner == owner) return reinterpret_cast<HWND>(k);
  return nullptr;
}

HWND ActiveMenuBar() {
  HWND active = GetActiveWindow();
  if (HWND bar = MenuBarOf(active)) return bar;
  // The topmost visible bar otherwise.
  Lock lock(S().mu);
  // zorder runs from bottom to top, so the reverse walk meets the topmost bar first.
  for (auto it = S().zorder.rbegin(); it != S().zorder.rend(); ++it) {
    WinData* w = FindLocked(*it);
    if (w && w->visible && w->role == Role::MenuBar) return *it;
  }
  return nullptr;
}

void DestroyMenuBarsOf(HWND owner) {
  std::vector<HWND> bars;
  {
    std::lock_guard<std::mutex> lock(g_barMu);
    for (auto& [k, d] : Bars())
      if (d.owner == owner) bars.push_back(reinterpret_cast<HWND>(k));
  }
  // Outside the lock and the loop over the map: each DestroyWindow reaches OnBarDestroy, which
  // locks g_barMu and erases from that map.
  for (HWND b : bars) DestroyWindow(b);
}

// Null brings back the default keys for bars made afterwards.
void SetMenuBarBuilder(MenuBarBuilder builder) {
  std::lock_guard<std::mutex> lock(g_barMu);
  g_builder = builder;
}

// Stores the size that SHGetUIMetrics reports, where zero or less means the default, Scale(12).
// The change message is posted after the store, so a window that asks on receiving it gets the new
// size.
void SetUiFontPixels(int pixels) {
  {
    Lock lock(S().mu);
    S().uiFontPixels = pixels;
  }
  UINT msg = RegisterWindowMessageW(SHUIMETRIC_CHANGE_NAME);
  if (msg == 0) return;
  for (HWND w : plat::ChildWindows(nullptr)) PostMessageW(w, msg, 0, 0);
}

// One entry per button: a hidden one gives an empty string, so an index still matches its soft
// key.
std::vector<std::wstring> MenuBarCaptions(HWND bar) {
  std::lock_guard<std::mutex> lock(g_barMu);
  std::vector<std::wstring> out;
  if (BarData* d = BarLocked(bar))
    for (auto& b : d->buttons) out.push_back(b.hidden ? std::wstring() : b.caption);
  return out;
}

bool TaskBarShown() {
  Lock lock(S().mu);
  return S().taskBarShown;
}

bool DoneButtonShown() { return ForegroundHasDone(); }

}  // namespace plat::win

// Gets the keys from one of three places: none for SHCMBF_EMPTYBAR, the items of a caller's menu
// for SHCMBF_HMENU, else the builder or, failing that, DefaultBarKeys. Then makes the window and
// stores the entry its procedure looks up.
BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
  EnsureShell();
  if (!info || !IsWindow(info->hwndParent)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<SoftKeySpec> keys;
  if (info->dwFlags & SHCMBF_EMPTYBAR) {
    // no buttons
  } else if (info->dwFlags & SHCMBF_HMENU) {
    HMENU source = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(info->nToolBarId));
    int n = GetMenuItemCount(source);
    for (int i = 0; i < n && i < 2; ++i) {
      wchar_t text[128] = {};
      GetMenuStringW(source, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
      HMENU sub = GetSubMenu(source, i);
      UINT id = GetMenuItemID(source, i);
      // RemoveMenu detaches the submenu without destroying it, so the bar can own it. The later
      // items move up one place, so i and n step back: after item 0 goes, the former item 1 is
      // read as item 0.
      if (sub) RemoveMenu(source, static_cast<UINT>(i), MF_BYPOSITION), --i, --n;
      keys.push_back(SoftKeySpec{text, sub ? 0u : id, sub});
    }
  } else {
    MenuBarBuilder builder;
    {
      std::lock_guard<std::mutex> lock(plat::win::g_barMu);
      builder = plat::win::g_builder;
    }
    if (!builder || !builder(info->hInstRes, info->nToolBarId, &keys)) {
      keys.clear();
      plat::win::DefaultBarKeys(info->hInstRes, info->nToolBarId, &keys);
    }
  }
  plat::win::RegisterShellClasses();
  int width, height;
  {
    Lock lock(S().mu);
    width = S().width;
    height = S().height;
  }
  SetPendingRole(Role::MenuBar);
  DWORD style = WS_POPUP | ((info->dwFlags & SHCMBF_HIDDEN) ? 0 : WS_VISIBLE);
  HWND bar = CreateWindowExW(WS_EX_TOOLWINDOW, L"menu_worker", L"", style, 0, height - BandHeight(), width,
                             BandHeight(), nullptr, nullptr, nullptr, nullptr);
  if (!bar) {
    // The popups aren't in the bar's menu yet, so each must be destroyed here.
    for (auto& k : keys)
      if (k.popup) DestroyMenu(k.popup);
    return FALSE;
  }
  plat::win::BarData d;
  d.owner = info->hwndParent;
  d.menu = CreateMenu();
  for (auto& k : keys) {
    d.buttons.push_back(plat::win::BarButton{k.caption, static_cast<int>(k.command), k.popup});
    if (k.popup)
      AppendMenuW(d.menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(k.popup), k.caption.c_str());
  }
  {
    std::lock_guard<std::mutex> lock(plat::win::g_barMu);
    plat::win::Bars()[reinterpret_cast<std::uintptr_t>(bar)] = std::move(d);
  }
  // A paint made before the entry was stored would show no captions.
  InvalidateRect(bar, nullptr, FALSE);
  info->hwndMB = bar;
  return TRUE;
}

HWND SHFindMenuBar(HWND owner) { return plat::win::MenuBarOf(owner); }

BOOL SHFullScreen(HWND hwnd, DWORD state) {
  if (!IsWindow(hwnd)) return FALSE;
  EnsureShell();
  HWND task;
  {
    Lock lock(S().mu);
    task = S().taskBar;
    if (state & SHFS_HIDETASKBAR) S().taskBarShown = false;
    // If both flags are given, showing wins, as it is tested last.
    if (state & SHFS_SHOWTASKBAR) S().taskBarShown = true;
  }
  if (task) ShowWindow(task, TaskBarShown() ? SW_SHOWNA : SW_HIDE);
  return TRUE;
}

BOOL SHInitDialog(SHINITDLGINFO* info) {
  EnsureShell();
  if (!info || !IsWindow(info->hDlg)) return FALSE;
  if (!(info->dwMask & SHIDIM_FLAGS)) return TRUE;
  RECT work;
  int height;
  {
    Lock lock(S().mu);
    work = WorkAreaLocked();
    height = S().height;
    if (WinData* w = FindLocked(info->hDlg)) {
      if (info->dwFlags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR))
        w->shellSized = true;
      if (info->dwFlags & SHIDIF_DONEBUTTON) w->doneButton = true;
    }
  }
  if (info->dwFlags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR)) {
    // The top stays at the work area's top either way. With a screen of 320 and a work area of 26
    // to 294, the dialog is 268 high, or 294 without a menu bar.
    int bottom = (info->dwFlags & SHIDIF_FULLSCREENNOMENUBAR) ? height : work.bottom;
    MoveWindow(info->hDlg, work.left, work.top, work.right - work.left, bottom - work.top, TRUE);
  }
  return TRUE;
}

BOOL SHDoneButton(HWND hwnd, DWORD state) {
  HWND task;
  {
    Lock lock(S().mu);
    WinData* w = FindLocked(hwnd);
    if (!w) return FALSE;
    if (state & SHDB_SHOW) w->doneButton = true;
    if (state & SHDB_HIDE) w->doneButton = false;
    task = S().taskBar;
  }
  // The task bar draws ok or X from this flag when the window is in the foreground, so it has to
  // repaint.
  if (task) InvalidateRect(task, nullptr, FALSE);
  return TRUE;
}

HRESULT SHGetUIMetrics(SHUIMETRIC metric, PVOID data, DWORD size, DWORD* needed) {
  EnsureInitialized();
  // Set before the checks, so a caller can pass null data to learn the size, though the call then
  // returns E_INVALIDARG.
  if (needed) *needed = sizeof(DWORD);
  if (!data || size < sizeof(DWORD)) return E_INVALIDARG;
  int pixels;
  {
    Lock lock(S().mu);
    pixels = S().uiFontPixels > 0 ? S().uiFontPixels : Scale(12);
  }
  DWORD v;
  switch (metric) {
    case SHUIM_FONTSIZE_PIXEL:
      v = static_cast<DWORD>(pixels);
      break;
    case SHUIM_FONTSIZE_POINT:
      // Rounded to the nearest point: 17 pixels at 96 dpi are 12.75 and give 13. max keeps a zero
      // dpi from dividing by zero.
      v = static_cast<DWORD>((pixels * 72 + S().profile.dpi / 2) / std::max(1, S().profile.dpi));
      break;
    case SHUIM_FONTSIZE_PERCENTAGE:
      // Relative to the default size: 15 pixels where Scale(12) is 12 give 125.
      v = static_cast<DWORD>(pixels * 100 / std::max(1, Scale(12)));
      break;
    default:
      return E_INVALIDARG;
  }
  *static_cast<DWORD*>(data) = v;
  return S_OK;
}

HRESULT SHNotificationRemove(const CLSID* clsid, DWORD id) {
  if (!clsid) return E_INVALIDARG;
  LogLine("SHNotificationRemove %08x %u", clsid->Data1, id);
  return S_OK;
}

BOOL SHCloseApps(DWORD bytesNeeded) {
  LogLine("SHCloseApps %u", bytesNeeded);
  return TRUE;
}

BOOL SHInitExtraControls() { return TRUE; }
