// Menu objects and the modal popup menu.
#include "platform/win/menu.h"

#include <algorithm>
#include <map>

#include "platform/win/win_internal.h"

using namespace plat::win;
using plat::QueryWindow;
using plat::WakeQueue;
using plat::WindowInfo;

namespace {

// Keeps menus in a table of handles and runs a popup menu as a modal loop over windows it draws
// itself. Public calls turn a handle into a Menu through Find or Locate and touch its items under
// MenuMu, which is recursive because those helpers lock it again. TrackPopupMenuEx puts a Tracking
// on its stack and points g_tracking at it, and OpenLevel pushes one entry per open menu window.
// Keys and pen reach MenuWindowProc, which moves the selection, opens or closes levels, or calls
// Finish; the loop then ends and the levels are closed from the innermost outward.
struct Item {
  UINT flags = 0;  // MF_SEPARATOR, MF_POPUP, MF_CHECKED, MF_GRAYED, MF_DISABLED
  // The command to report when chosen; it stays 0 for a popup item, whose submenu is in sub
  // instead.
  UINT id = 0;
  std::wstring text;
  // Set only for MF_POPUP items. It is a handle, not a pointer, so a submenu destroyed elsewhere
  // simply stops being found.
  HMENU sub = nullptr;
};

struct Menu {
  std::vector<Item> items;
  bool popup = true;
};

// Guards the table and the items inside the menus. It is allocated once and never deleted, so a
// call made during static destruction still finds it alive.
std::recursive_mutex& MenuMu() {
  static auto* mu = new std::recursive_mutex;
  return *mu;
}
std::map<std::uintptr_t, std::shared_ptr<Menu>>& Menus() {
  static auto* menus = new std::map<std::uintptr_t, std::shared_ptr<Menu>>;
  return *menus;
}
// Raised by 4 before each use, so the first handle is 0x4004, and a destroyed menu's handle is not
// handed to the next one created.
std::uintptr_t g_nextMenu = 0x4000;

// The shared_ptr keeps the Menu object alive after the lock is dropped, even if DestroyMenu erases
// it meanwhile. It does not guard the items: take MenuMu again before reading or changing them.
std::shared_ptr<Menu> Find(HMENU menu) {
  std::lock_guard<std::recursive_mutex> lock(MenuMu());
  auto it = Menus().find(reinterpret_cast<std::uintptr_t>(menu));
  return it == Menus().end() ? nullptr : it->second;
}

HMENU Make(bool popup) {
  std::lock_guard<std::recursive_mutex> lock(MenuMu());
  auto m = std::make_shared<Menu>();
  m->popup = popup;
  g_nextMenu += 4;
  Menus()[g_nextMenu] = m;
  return reinterpret_cast<HMENU>(g_nextMenu);
}

// Index of the item by position or by command (searching submenus); *owner gets its menu.
int Locate(HMENU menu, UINT item, UINT flags, std::shared_ptr<Menu>* owner, int depth = 0) {
  auto m = Find(menu);
  // The depth limit ends the search when a menu has been made, directly or through others, its own
  // submenu.
  if (!m || depth > 16) return -1;
  // A position refers to this menu alone; submenus are not searched. On failure *owner is left as
  // it was, so callers test the index first.
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return -1;
    *owner = m;
    return static_cast<int>(item);
  }
  // The menu's own items are tried before any submenu, so with a duplicate id the outer one wins
  // over a nested one. Popups and separators are passed over: a popup's id is 0 and would
  // otherwise match a search for command 0.
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (!(m->items[i].flags & (MF_POPUP | MF_SEPARATOR)) && m->items[i].id == item) {
      *owner = m;
      return static_cast<int>(i);
    }
  }
  for (auto& it : m->items)
    if (it.sub) {
      int r = Locate(it.sub, item, flags, owner, depth + 1);
      if (r >= 0) return r;
    }
  return -1;
}

// Fills a fresh Item, keeping only the type and state bits, so MF_BYPOSITION is not stored. Fails
// when MF_POPUP comes with a handle that is not a live menu; text given for a separator is
// dropped.
bool MakeItem(UINT flags, UINT_PTR idNewItem, LPCWSTR text, Item* out) {
  out->flags = flags & (MF_SEPARATOR | MF_POPUP | MF_CHECKED | MF_GRAYED | MF_DISABLED);
  if (flags & MF_POPUP) {
    out->sub = reinterpret_cast<HMENU>(idNewItem);
    if (!Find(out->sub)) return false;
  } else {
    out->id = static_cast<UINT>(idNewItem);
  }
  if (!(flags & MF_SEPARATOR) && text) out->text = text;
  return true;
}

}  // namespace

HMENU CreatePopupMenu() { return Make(true); }
HMENU CreateMenu() { return Make(false); }

BOOL DestroyMenu(HMENU menu) {
  std::shared_ptr<Menu> m;
  {
    std::lock_guard<std::recursive_mutex> lock(MenuMu());
    auto it = Menus().find(reinterpret_cast<std::uintptr_t>(menu));
    if (it == Menus().end()) return FALSE;
    m = it->second;
    // Erased before the submenus are visited, so a menu reached again through its own descendants
    // is no longer found and the recursion ends. The local shared_ptr keeps the items readable for
    // the loop.
    Menus().erase(it);
  }
  for (auto& item : m->items)
    if (item.sub) DestroyMenu(item.sub);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return Find(menu) ? TRUE : FALSE; }

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR text) {
  auto m = Find(menu);
  Item item;
  if (!m || !MakeItem(flags, idNewItem, text, &item)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::recursive_mutex> lock(MenuMu());
  // The default is the end of the menu. By position, a larger index is cut to the item count: 9 in
  // a menu of 3 items gives 3, an append. By command, the new item goes before the match if that
  // match lies in this very menu.
  size_t at = m->items.size();
  if (flags & MF_BYPOSITION) {
    if (position != 0xFFFFFFFFu) at = std::min<size_t>(position, m->items.size());
  } else {
    std::shared_ptr<Menu> owner;
    int i = Locate(menu, position, MF_BYCOMMAND, &owner);
    if (i >= 0 && owner == m) at = static_cast<size_t>(i);
  }
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), item);
  return TRUE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR text) {
  return InsertMenuW(menu, 0xFFFFFFFFu, flags | MF_BYPOSITION, idNewItem, text);
}

namespace {
// Shared by DeleteMenu and RemoveMenu, which differ in whether the submenu dies with its item. By
// command the item may sit in a nested menu, so the erase is made on the owner that Locate found,
// not on the menu passed in.
BOOL Remove(HMENU menu, UINT position, UINT flags, bool destroy) {
  std::shared_ptr<Menu> owner;
  HMENU sub = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(MenuMu());
    int i = Locate(menu, position, flags, &owner);
    if (i < 0) return FALSE;
    // Read before the erase, which destroys the Item holding the handle.
    sub = owner->items[static_cast<size_t>(i)].sub;
    owner->items.erase(owner->items.begin() + i);
  }
  if (destroy && sub) DestroyMenu(sub);
  return TRUE;
}
}  // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, false); }

HMENU GetSubMenu(HMENU menu, int position) {
  auto m = Find(menu);
  std::lock_guard<std::recursive_mutex> lock(MenuMu());
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  return m->items[static_cast<size_t>(position)].sub;
}

int GetMenuItemCount(HMENU menu) {
  auto m = Find(menu);
  std::lock_guard<std::recursive_mutex> lock(MenuMu());
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  auto m = Find(menu);
  std::lock_guard<std::recursive_mutex> lock(MenuMu());
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return 0xFFFFFFFFu;
  const Item& it = m->items[static_cast<size_t>(position)];
  return it.sub ? 0xFFFFFFFFu : it.id;
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int capacity, UINT flags) {
  std::lock_guard<std::recursive_mutex> lock(MenuMu());
  std::shared_ptr<Menu> owner;
  int i = Locate(menu, item, flags, &owner);
  if (i < 0) {
    if (buffer && capacity > 0) buffer[0] = 0;
    return 0;
  }
  const std::wstring& t = owner->items[static_cast<size_t>(i)].text;
  // Without a usable buffer the full length is returned, which lets a caller size one first.
  // Otherwise the text is cut to leave room for the terminator: "Delete" with capacity 4 gives
  // "Del" and returns 3.
  if (!buffer || capacity <= 0) return static_cast<int>(t.size());
  int n = static_cast<int>(std::min<size_t>(t.size(), static_cast<size_t>(capacity - 1)));
  std::wmemcpy(buffer, t.data(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  std::lock_guard<std::recursive_mutex> lock(MenuMu());
  std::shared_ptr<Menu> owner;
  int i = Locate(menu, item, flags, &owner);
  if (i < 0) return 0xFFFFFFFFu;
  const Item& it = owner->items[static_cast<size_t>(i)];
  UINT state = it.flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP);
  // For a popup the submenu's item count goes above the low byte: an unmarked popup item with 3
  // entries gives 0x310, that is 3 << 8 plus MF_POPUP (0x10).
  if (it.sub) state |= static_cast<UINT>(GetMenuItemCount(it.sub)) << 8;
  return state;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  std::lock_guard<std::recursive_mutex> lock(MenuMu());
  std::shared_ptr<Menu> owner;
  // The same argument carries the lookup mode and the new state, which use separate bits: 0x408
  // checks the item at a position, while 0x400 unchecks it.
  int i = Locate(menu, item, check, &owner);
  if (i < 0) return 0xFFFFFFFFu;
  Item& it = owner->items[static_cast<size_t>(i)];
  DWORD old = it.flags & MF_CHECKED;
  it.flags = (it.flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  std::lock_guard<std::recursive_mutex> lock(MenuMu());
  std::shared_ptr<Menu> owner;
  int i = Locate(menu, item, enable, &owner);
  if (i < 0) return -1;
  Item& it = owner->items[static_cast<size_t>(i)];
  BOOL old = static_cast<BOOL>(it.flags & (MF_GRAYED | MF_DISABLED));
  // Both bits are cleared first, so MF_ENABLED, which is 0, enables the item, and going from
  // grayed to disabled does not leave both set.
  it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info) {
  if (!info) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(MenuMu());
  std::shared_ptr<Menu> owner;
  int i = Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &owner);
  if (i < 0) return FALSE;
  const Item& it = owner->items[static_cast<size_t>(i)];
  if (info->fMask & MIIM_ID) info->wID = it.id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it.sub;
  if (info->fMask & MIIM_STATE) info->fState = it.flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED);
  if (info->fMask & MIIM_TYPE) {
    info->fType = it.flags & MF_SEPARATOR;
    if (info->dwTypeData && info->cch > 0) {
      // On entry cch is the buffer's capacity, terminator included; it is overwritten below with
      // the full text length, even when the copy was cut short. A caller reusing the structure
      // must set it again.
      size_t n = std::min<size_t>(it.text.size(), info->cch - 1);
      std::wmemcpy(info->dwTypeData, it.text.data(), n);
      info->dwTypeData[n] = 0;
    }
    info->cch = static_cast<UINT>(it.text.size());
  }
  return TRUE;
}

// ---- tracking --------------------------------------------------------------------------------

namespace {

// One open menu window. selected indexes the menu's items, or is -1 when there is nothing to
// select.
struct Level {
  HMENU menu = nullptr;
  HWND hwnd = nullptr;
  int selected = -1;
};

// State of one tracking call, with levels running from the root menu to the innermost submenu.
// done is the flag the modal loop is given to watch, and chosen is 0 for a cancelled menu.
struct Tracking {
  HWND owner = nullptr;
  UINT flags = 0;
  std::vector<Level> levels;
  bool done = false;
  UINT chosen = 0;
  bool penDown = false;
};
Tracking* g_tracking = nullptr;  // UI thread only: one menu is tracked at a time

// Measuring, hit testing, painting and placing a submenu add up these same heights; a different
// height in one of them would make taps land on the wrong row.
int ItemHeight(const Item& it) { return it.flags & MF_SEPARATOR ? Scale(7) : Scale(20); }

// Returns a copy, so callers can send messages or open windows without holding MenuMu while the
// owner edits the menu. Indexes kept from an earlier copy must be checked again, as the item count
// may have changed.
std::vector<Item> Items(HMENU menu) {
  auto m = Find(menu);
  std::lock_guard<std::recursive_mutex> lock(MenuMu());
  return m ? m->items : std::vector<Item>{};
}

// Uses a memory DC because the window does not exist yet. The Scale(2) in the height covers the
// Scale(1) above the first row and the same below the last; Scale(40) leaves width for the check
// mark and arrow columns.
SIZE MeasureMenu(const std::vector<Item>& items) {
  HDC hdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, UiFont(false));
  int w = Scale(60), h = Scale(2);
  for (auto& it : items) {
    h += ItemHeight(it);
    SIZE s{0, 0};
    if (!it.text.empty()) GetTextExtentPoint32W(hdc, it.text.c_str(), static_cast<int>(it.text.size()), &s);
    w = std::max<int>(w, s.cx + Scale(40));
  }
  SelectObject(hdc, old);
  DeleteDC(hdc);
  return SIZE{w, h};
}

// Grayed and disabled rows can be highlighted but not chosen; separators can be neither.
bool Selectable(const Item& it) { return !(it.flags & MF_SEPARATOR); }
bool Choosable(const Item& it) { return Selectable(it) && !(it.flags & (MF_GRAYED | MF_DISABLED)); }

int ItemAt(const std::vector<Item>& items, int y) {
  int top = Scale(1);
  for (size_t i = 0; i < items.size(); ++i) {
    int h = ItemHeight(items[i]);
    if (y >= top && y < top + h) return static_cast<int>(i);
    top += h;
  }
  return -1;
}

LRESULT CALLBACK MenuWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Only records the result and raises the flag. The windows stay until TrackPopupMenuEx closes
// them, so code running inside a level's message can return normally.
void Finish(UINT chosen) {
  if (!g_tracking) return;
  g_tracking->chosen = chosen;
  g_tracking->done = true;
}

void OpenLevel(HMENU menu, int x, int y, UINT flags, int indexInParent, const RECT* parent = nullptr) {
  Tracking* t = g_tracking;
  // Tests the flags of the tracking call, since a submenu is opened with alignment flags alone and
  // would lose TPM_NONOTIFY.
  if (!(t->flags & TPM_NONOTIFY))
    SendMessageW(t->owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                 MAKELPARAM(indexInParent, FALSE));
  // The owner handled the message synchronously and may have called EndMenu. The items are read
  // after this point, so a menu filled in by that handler is shown with its new content.
  if (!g_tracking || t->done) return;
  auto items = Items(menu);
  if (items.empty()) return;
  SIZE size = MeasureMenu(items);
  int sw, sh;
  {
    Lock lock(S().mu);
    sw = S().width;
    sh = S().height;
  }
  // With sw 240, a parent at 100..200 and a child 80 wide, x starts at 200 less the overlap and
  // would run off the screen, so the child's right edge is put just inside the parent's left edge.
  if (parent && x + size.cx > sw) x = parent->left + Scale(4) - size.cx;  // no room: open to the left
  if (flags & TPM_RIGHTALIGN)
    x -= size.cx;
  else if (flags & TPM_CENTERALIGN)
    x -= size.cx / 2;
  if (flags & TPM_BOTTOMALIGN)
    y -= size.cy;
  else if (flags & TPM_VCENTERALIGN)
    y -= size.cy / 2;
  // The lower bound is applied last: on a 240 wide screen a 100 wide menu asked for at 200 moves
  // to 140, and one wider than the screen starts at 0, keeping its left side visible.
  x = std::max(0, std::min<int>(x, sw - size.cx));
  y = std::max(0, std::min<int>(y, sh - size.cy));
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = MenuWindowProc;
    wc.lpszClassName = L"#32768";
    RegisterClassW(&wc);
    registered = true;
  }
  SetPendingRole(Role::PopupMenu);
  HWND w = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"#32768", L"", WS_POPUP | WS_VISIBLE, x, y,
                           size.cx, size.cy, nullptr, nullptr, nullptr, nullptr);
  if (!w) return;
  // Starts on the first row that is not a separator, grayed or not; a menu of separators alone
  // keeps -1.
  int first = -1;
  for (size_t i = 0; i < items.size(); ++i)
    if (Selectable(items[i])) {
      first = static_cast<int>(i);
      break;
    }
  t->levels.push_back(Level{menu, w, first});
  SetCapture(w);  // keys reach the topmost menu window without taking the focus
}

void CloseLevel() {
  Tracking* t = g_tracking;
  if (t->levels.empty()) return;
  HWND w = t->levels.back().hwnd;
  // Popped before the window is destroyed, so messages sent during destruction no longer find this
  // level. The capture then goes back to the parent, or its keys would stop.
  t->levels.pop_back();
  DestroyWindow(w);
  if (!t->levels.empty()) SetCapture(t->levels.back().hwnd);
}

void OpenSelectedSub() {
  Tracking* t = g_tracking;
  Level& l = t->levels.back();
  auto items = Items(l.menu);
  if (l.selected < 0 || static_cast<size_t>(l.selected) >= items.size()) return;
  const Item& it = items[static_cast<size_t>(l.selected)];
  if (!it.sub || !Choosable(it)) return;
  RECT r;
  GetWindowRect(l.hwnd, &r);
  int top = r.top + Scale(1);
  // Adds up the rows above the selected one, so the submenu opens beside it: with rows 20 high, a
  // border of 1 and r.top 50, item 2 gives 91.
  for (int i = 0; i < l.selected; ++i) top += ItemHeight(items[static_cast<size_t>(i)]);
  OpenLevel(it.sub, r.right - Scale(4), top, TPM_LEFTALIGN | TPM_TOPALIGN, l.selected, &r);
}

void Activate(int levelIndex) {
  Tracking* t = g_tracking;
  Level& l = t->levels[static_cast<size_t>(levelIndex)];
  auto items = Items(l.menu);
  if (l.selected < 0 || static_cast<size_t>(l.selected) >= items.size()) return;
  const Item& it = items[static_cast<size_t>(l.selected)];
  if (!Choosable(it)) return;
  if (it.sub) {
    while (static_cast<int>(t->levels.size()) > levelIndex + 1) CloseLevel();
    OpenSelectedSub();
    return;
  }
  Finish(it.id);
}

void Move(int delta) {
  Level& l = g_tracking->levels.back();
  auto items = Items(l.menu);
  int n = static_cast<int>(items.size());
  if (n == 0) return;
  int i = l.selected;
  // Starts just outside the list, so the first step lands on an end: with 3 items, down gives (-1
  // + 1 + 3) % 3 = 0 and up gives (3 - 1 + 3) % 3 = 2.
  if (i < 0) i = delta > 0 ? -1 : n;
  for (int step = 0; step < n; ++step) {
    i = (i + delta + n) % n;
    if (Selectable(items[static_cast<size_t>(i)])) break;
  }
  l.selected = i;
  InvalidateRect(l.hwnd, nullptr, FALSE);
}

// Level whose window holds the screen point; -1 for none.
int LevelAt(POINT screen) {
  // Innermost first, because a submenu overlaps its parent's edge and lies on top of it there.
  for (int i = static_cast<int>(g_tracking->levels.size()) - 1; i >= 0; --i) {
    RECT r;
    GetWindowRect(g_tracking->levels[static_cast<size_t>(i)].hwnd, &r);
    if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom) return i;
  }
  return -1;
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  HMENU menu = nullptr;
  int selected = -1;
  // A window with no level, such as one still being created, gets a null menu and so an empty
  // frame.
  if (g_tracking)
    for (auto& l : g_tracking->levels)
      if (l.hwnd == hwnd) menu = l.menu, selected = l.selected;
  FillSolid(hdc, r, RGB(255, 255, 255));
  DrawFrame(hdc, r, RGB(0, 0, 0));
  SetBkMode(hdc, TRANSPARENT);
  HGDIOBJ old = SelectObject(hdc, UiFont(false));
  auto items = Items(menu);
  int top = Scale(1);
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    int h = ItemHeight(it);
    RECT row{r.left + 1, top, r.right - 1, top + h};
    if (it.flags & MF_SEPARATOR) {
      FillSolid(hdc, RECT{row.left + Scale(4), top + h / 2, row.right - Scale(4), top + h / 2 + 1},
                RGB(160, 160, 160));
    } else {
      bool sel = static_cast<int>(i) == selected;
      if (sel) FillSolid(hdc, row, GetSysColor(COLOR_HIGHLIGHT));
      // Gray is tested before the selection, so an unavailable row keeps its gray text on the
      // highlight.
      COLORREF text = (it.flags & (MF_GRAYED | MF_DISABLED)) ? RGB(140, 140, 140)
                      : sel                                  ? RGB(255, 255, 255)
                                                             : RGB(0, 0, 0);
      SetTextColor(hdc, text);
      RECT tr{row.left + Scale(18), row.top, row.right - Scale(14), row.bottom};
      DrawTextW(hdc, it.text.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
      int cy = (row.top + row.bottom) / 2;
      if (it.flags & MF_CHECKED) {  // a check mark
        HPEN pen = CreatePen(PS_SOLID, std::max(1, Scale(2)), text);
        HGDIOBJ op = SelectObject(hdc, pen);
        POINT pts[3] = {{row.left + Scale(5), cy},
                        {row.left + Scale(8), cy + Scale(3)},
                        {row.left + Scale(13), cy - Scale(4)}};
        Polyline(hdc, pts, 3);
        SelectObject(hdc, op);
        DeleteObject(pen);
      }
      if (it.sub) {  // a small arrow
        HBRUSH b = CreateSolidBrush(text);
        HGDIOBJ ob = SelectObject(hdc, b);
        HGDIOBJ op = SelectObject(hdc, GetStockObject(NULL_PEN));
        POINT tri[3] = {{row.right - Scale(10), cy - Scale(4)},
                        {row.right - Scale(10), cy + Scale(4)},
                        {row.right - Scale(6), cy}};
        Polygon(hdc, tri, 3);
        SelectObject(hdc, ob);
        SelectObject(hdc, op);
        DeleteObject(b);
      }
    }
    top += h;
  }
  SelectObject(hdc, old);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK MenuWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Paint fills the whole client area, so erasing first would just add flicker.
      return 1;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_MOUSEACTIVATE:
      return 3;  // MA_NOACTIVATE
    case WM_KEYDOWN:
      if (!g_tracking || g_tracking->levels.empty()) return 0;
      switch (wParam) {
        case VK_UP:
          Move(-1);
          break;
        case VK_DOWN:
          Move(1);
          break;
        case VK_RIGHT:
          OpenSelectedSub();
          break;
        case VK_RETURN:
          Activate(static_cast<int>(g_tracking->levels.size()) - 1);
          break;
        case VK_LEFT:
        case VK_ESCAPE:
        case VK_BACK:
          // Going back from the root menu cancels the tracking, since there is no parent to return
          // to.
          if (g_tracking->levels.size() > 1)
            CloseLevel();
          else
            Finish(0);
          break;
        default:
          break;
      }
      return 0;
    case plat::win::kMsgSoftKey:
      Finish(0);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
      if (!g_tracking) return 0;
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // With the capture held, the message may arrive at a window other than the one under the
      // pen, with coordinates relative to the receiver. Screen coordinates let LevelAt find the
      // menu really hit.
      ClientToScreen(hwnd, &pt);
      int li = LevelAt(pt);
      if (li < 0) {
        if (message == WM_LBUTTONDOWN) Finish(0);  // a tap outside cancels
        return 0;
      }
      Level& l = g_tracking->levels[static_cast<size_t>(li)];
      RECT r;
      GetWindowRect(l.hwnd, &r);
      auto items = Items(l.menu);
      int i = ItemAt(items, pt.y - r.top);
      if (message == WM_LBUTTONDOWN) g_tracking->penDown = true;
      if (i >= 0 && Selectable(items[static_cast<size_t>(i)]) &&
          (message != WM_MOUSEMOVE || g_tracking->penDown)) {
        if (l.selected != i) {
          l.selected = i;
          InvalidateRect(l.hwnd, nullptr, FALSE);
        }
        while (static_cast<int>(g_tracking->levels.size()) > li + 1) CloseLevel();
        if (message == WM_LBUTTONDOWN && items[static_cast<size_t>(i)].sub) OpenSelectedSub();
        if (message == WM_LBUTTONUP && !items[static_cast<size_t>(i)].sub) Activate(li);
      }
      if (message == WM_LBUTTONUP) g_tracking->penDown = false;
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
  EnsureInitialized();
  // A second menu is refused while one is tracked, for example from the owner's handlers running
  // inside the loop; it would overwrite g_tracking.
  if (!Find(menu) || !IsWindow(owner) || g_tracking) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Tracking t;
  t.owner = owner;
  t.flags = flags;
  g_tracking = &t;
  HWND oldCapture = GetCapture();
  ReleaseCapture();
  if (!(flags & TPM_NONOTIFY)) SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
  OpenLevel(menu, x, y, flags, 0);
  // No level exists if the menu stayed empty or its window could not be created, and the owner may
  // already have ended it; the loop is then skipped and the result is 0.
  if (!t.levels.empty() && !t.done) {
    RunModalLoop(t.levels.front().hwnd, &t.done);
  }
  while (!t.levels.empty()) CloseLevel();
  // Cleared after the levels are closed, as CloseLevel reads it, and before t goes out of scope.
  // The owner can therefore start another menu from its WM_EXITMENULOOP handler.
  g_tracking = nullptr;
  ReleaseCapture();
  if (oldCapture && IsWindow(oldCapture)) SetCapture(oldCapture);
  if (!(flags & TPM_NONOTIFY)) SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
  // The command id replaces the success value here, so 0 means cancelled as well as failed.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(t.chosen);
  if (t.chosen != 0) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(t.chosen, 0), 0);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL EndMenu() {
  if (!g_tracking) return FALSE;
  Finish(0);
  return TRUE;
}
