// Window placement, visibility, z-order, focus and activation, and the hooks into platform/ipc.
#include <algorithm>

#include "platform/gdi/gdi_internal.h"
#include "platform/ipc/window_ext.h"
#include "platform/win/shell.h"
#include "platform/win/win_internal.h"

namespace plat::win {

// The first call allocates the one shared state, and C++ makes that first call thread-safe. The
// fields are guarded by its mutex instead, which is recursive because helpers that lock, such as
// IsChild, are also called by code that already holds it.
State& S() {
  static State* state = new State;  // lives past static destruction: windows may outlive main
  return *state;
}

// Adding 48, half of 96, rounds to the nearest pixel: 26 at 120 dpi gives (3120 + 48) / 96 = 33. A
// dpi of zero or less counts as 96, which leaves the size unchanged.
int Scale(int px96) {
  int dpi = S().profile.dpi > 0 ? S().profile.dpi : 96;
  return (px96 * dpi + 48) / 96;
}

int BandHeight() { return Scale(26); }

// Both bands are taken off whether or not the task bar is shown. A 240 x 320 screen at 96 dpi
// gives {0, 26, 240, 294}, with right and bottom exclusive.
RECT WorkAreaLocked() {
  auto& s = S();
  return RECT{0, BandHeight(), s.width, s.height - BandHeight()};
}

// The low bit is masked off, so a handle with that bit set finds the same record. The record
// belongs to the map and dies when OnDestroy erases it, so look it up again after releasing the
// lock instead of keeping the pointer.
WinData* FindLocked(HWND hwnd) {
  auto& s = S();
  auto it = s.windows.find(reinterpret_cast<std::uintptr_t>(hwnd) & ~std::uintptr_t{1});
  return it == s.windows.end() ? nullptr : it->second.get();
}

// Child rectangles are relative to their parent, so each ancestor's origin is added on the way up.
// A child at {10, 20, 60, 40} in a top-level window at (0, 26) gives {10, 46, 60, 66}. The result
// is not clipped to the ancestors.
RECT ScreenRectLocked(const WinData* w) {
  RECT r = w->rect;
  for (const WinData* p = FindLocked(w->parent); p; p = FindLocked(p->parent)) {
    r.left += p->rect.left;
    r.right += p->rect.left;
    r.top += p->rect.top;
    r.bottom += p->rect.top;
  }
  return r;
}

// A hidden ancestor hides the window even if its own flag is set. A null argument yields true, so
// callers must rule that out first.
bool VisibleLocked(const WinData* w) {
  for (; w; w = FindLocked(w->parent))
    if (!w->visible) return false;
  return true;
}

// Returns the handle stored in the record, not the one passed in, so the result can be compared
// directly with the active window. An unknown window gives null.
HWND TopLevelOf(HWND hwnd) {
  Lock lock(S().mu);
  WinData* w = FindLocked(hwnd);
  while (w && w->parent) w = FindLocked(w->parent);
  return w ? w->hwnd : nullptr;
}

namespace {

// Rectangles are half-open, so ones that merely share an edge do not meet: {0, 0, 10, 10} and {10,
// 0, 20, 10} give left 10 and right 10, hence false and a zeroed result.
bool Intersect(RECT* out, const RECT& a, const RECT& b) {
  out->left = std::max(a.left, b.left);
  out->top = std::max(a.top, b.top);
  out->right = std::min(a.right, b.right);
  out->bottom = std::min(a.bottom, b.bottom);
  if (out->left >= out->right || out->top >= out->bottom) {
    *out = RECT{0, 0, 0, 0};
    return false;
  }
  return true;
}

// The combined shape is stored in rgn itself, so the temporary region must be deleted here or a
// GDI object leaks on each call.
void Subtract(HRGN rgn, const RECT& r) {
  HRGN cut = CreateRectRgn(r.left, r.top, r.right, r.bottom);
  CombineRgn(rgn, rgn, cut, RGN_DIFF);
  DeleteObject(cut);
}

// Siblings lying above `w` (its parent's later children, or top-level windows above it).
std::vector<HWND> SiblingsAboveLocked(const WinData* w) {
  // Both lists run from bottom to top, so everything after the window's own entry lies above it. A
  // top-level window has no parent record and falls back to the z-order.
  auto& s = S();
  const std::vector<HWND>* list = &s.zorder;
  if (WinData* p = FindLocked(w->parent)) list = &p->children;
  auto it = std::find(list->begin(), list->end(), w->hwnd);
  if (it == list->end()) return {};
  return std::vector<HWND>(it + 1, list->end());
}

// Hidden children are marked as well, because visibility is not tested here.
void InvalidateTreeLocked(WinData* w, bool erase) {
  InvalidateLocked(w, nullptr, erase);
  for (HWND c : w->children)
    if (WinData* cw = FindLocked(c)) InvalidateTreeLocked(cw, erase);
}

// Invalidates, in every visible window, the part that lies in the screen rectangle.
void InvalidateScreenRectLocked(const RECT& screen, const WinData* except) {
  for (auto& [key, w] : S().windows) {
    if (w.get() == except || !VisibleLocked(w.get())) continue;
    RECT wr = ScreenRectLocked(w.get()), hit;
    if (!Intersect(&hit, wr, screen)) continue;
    // Converts the overlap from screen to client coordinates: for a window at (0, 26), a hit of
    // {100, 100, 200, 200} becomes {100, 74, 200, 174}. Erasing is requested because the pixels
    // there may belong to another window.
    RECT local{hit.left - wr.left, hit.top - wr.top, hit.right - wr.left, hit.bottom - wr.top};
    InvalidateLocked(w.get(), &local, true);
  }
}

// Invalidation only marks windows, which may belong to several threads. Waking their queues lets
// each one notice that it has something to paint.
void WakeAllLocked() {
  for (DWORD t : S().threadsWithSources) WakeQueue(t);
}

constexpr COLORREF kDesktop = RGB(56, 60, 72);

bool IsBand(const WinData* w) { return w->role == Role::TaskBar || w->role == Role::MenuBar; }
// Accepts null, so a failed lookup can be passed straight in. Child windows, the shell's bands and
// popup menus never become active.
bool CanActivate(const WinData* w) {
  return w && !w->parent && w->role != Role::TaskBar && w->role != Role::MenuBar &&
         w->role != Role::PopupMenu;
}

void PlaceInZOrderLocked(HWND hwnd, bool top) {
  auto& z = S().zorder;
  // The old entry goes first, so the handle can never be listed twice.
  z.erase(std::remove(z.begin(), z.end(), hwnd), z.end());
  WinData* w = FindLocked(hwnd);
  if (!w) return;
  // Placing at the bottom ignores the ranks below: even a topmost window then lies under all
  // others.
  if (!top) {
    z.insert(z.begin(), hwnd);
    return;
  }
  // Topmost windows stay above the others; the shell's bands above ordinary topmost windows,
  // popup menus above everything.
  auto rank = [](const WinData* d) {
    if (!d) return 0;
    if (d->role == Role::PopupMenu) return 4;
    if (d->role == Role::MessageBox) return 3;
    if (IsBand(d)) return 2;
    return d->topmost ? 1 : 0;
  };
  int mine = rank(w);
  // Walks down from the top past windows of higher rank and stops at an equal one, so the window
  // lands above its peers. With ranks 0, 0, 1, 2 from the bottom, a new window of rank 0 goes in
  // third place.
  auto pos = z.end();
  while (pos != z.begin() && rank(FindLocked(*(pos - 1))) > mine) --pos;
  z.insert(pos, hwnd);
}

class Hooks : public WindowHooks {
 public:
  // Builds the layer's record of a new window and links it into exactly one list: its parent's
  // children or the top-level z-order. The other functions know a window only through this record.
  void OnCreate(HWND hwnd, const CREATESTRUCTW& cs) override {
    EnsureInitialized();
    auto w = std::make_shared<WinData>();
    w->hwnd = hwnd;
    w->thread = GetCurrentThreadId();
    WindowInfo info;
    if (QueryWindow(hwnd, &info)) {
      w->classStyle = info.wndClass.style;
      w->brush = info.wndClass.hbrBackground;
    }
    DWORD style = static_cast<DWORD>(cs.style);
    w->visible = (style & WS_VISIBLE) != 0;
    w->topmost = (cs.dwExStyle & WS_EX_TOPMOST) != 0;
    // Without WS_CHILD the given parent is not recorded, so an owned window counts as top-level
    // and its coordinates are screen coordinates.
    if (style & WS_CHILD) w->parent = cs.hwndParent;
    int x = cs.x, y = cs.y, cx = cs.cx, cy = cs.cy;
    {
      Lock lock(S().mu);
      if (!w->parent) {
        // The position must be settled before the size, since a default size reaches from there to
        // the far corner of the work area. On a 240 x 320 screen at 96 dpi a full default gives
        // (0, 26) and 240 x 268; with x given as 40 the default width is 200.
        RECT work = WorkAreaLocked();
        if (x == CW_USEDEFAULT) x = work.left, y = work.top;
        if (cx == CW_USEDEFAULT) cx = work.right - x, cy = work.bottom - y;
      } else {
        if (x == CW_USEDEFAULT) x = 0, y = 0;
        if (cx == CW_USEDEFAULT) cx = 0, cy = 0;
      }
      w->rect = RECT{x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
      // Reading the pending role also resets it, so it must be read just once per window.
      w->role = PendingRole();
      S().windows[reinterpret_cast<std::uintptr_t>(hwnd)] = w;
      if (WinData* p = FindLocked(w->parent)) {
        p->children.push_back(hwnd);
      } else {
        S().zorder.push_back(hwnd);
        // The handle was appended only to be in the list; this call takes it out and inserts it
        // again by rank, which needs the role and topmost flag already set.
        PlaceInZOrderLocked(hwnd, true);
      }
      if (w->visible) InvalidateLocked(w.get(), nullptr, true);
    }
    EnsureSources(w->thread);
  }

  void OnCreated(HWND hwnd) override {
    bool activate;
    int cx = 0, cy = 0;
    {
      // Size and activation are decided under the lock, but the messages go out after it is
      // released, because a handler may run arbitrary code or wait for another thread.
      Lock lock(S().mu);
      WinData* w = FindLocked(hwnd);
      activate = w && w->visible && CanActivate(w) && w->role != Role::MessageBox;
      if (w) cx = w->rect.right - w->rect.left, cy = w->rect.bottom - w->rect.top;
    }
    // As creation does on the platform: the first size, then activation of a shown window.
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
    // The WM_SIZE handler may have destroyed the window, so its existence is checked again before
    // activation.
    if (activate && IsWindow(hwnd)) SetActiveWindow(hwnd);
  }

  // Unlinks the window, repairs the screen and then hands activation on. Its rectangle and flags
  // are copied out first, because the record no longer exists when the later steps need them.
  void OnDestroy(HWND hwnd) override {
    DestroyMenuBarsOf(hwnd);
    RECT old{};
    bool wasVisible = false, wasActive = false, topLevel = false;
    {
      Lock lock(S().mu);
      auto& s = S();
      WinData* w = FindLocked(hwnd);
      if (!w) return;
      old = ScreenRectLocked(w);
      wasVisible = VisibleLocked(w);
      topLevel = w->parent == nullptr;
      if (WinData* p = FindLocked(w->parent)) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
      }
      s.zorder.erase(std::remove(s.zorder.begin(), s.zorder.end(), hwnd), s.zorder.end());
      s.timers.erase(
          std::remove_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
          s.timers.end());
      // Focus inside a child is dropped too. IsChild climbs through this window's record, so the
      // test has to come before the record is erased.
      if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus))) s.focus = nullptr;
      if (s.capture == hwnd) s.capture = nullptr;
      wasActive = s.active == hwnd;
      // With no active window left, the later SetActiveWindow has no old window to send a
      // deactivation to.
      if (wasActive) s.active = nullptr;
      if (s.taskBar == hwnd) s.taskBar = nullptr;
      s.windows.erase(reinterpret_cast<std::uintptr_t>(hwnd) & ~std::uintptr_t{1});
    }
    if (wasVisible) {
      if (topLevel) {
        Lock lock(S().mu);
        // The desktop has no window that could repaint it, so its colour is filled in directly.
        // Windows lying underneath are then invalidated and paint over it.
        FillScreenLocked(old, kDesktop);
      }
      ExposeScreenRect(old);
    }
    if (wasActive) {
      HWND next = nullptr;
      {
        Lock lock(S().mu);
        // The z-order is searched from the top, so activation passes to the highest visible window
        // that can take it.
        for (auto it = S().zorder.rbegin(); it != S().zorder.rend(); ++it) {
          WinData* w = FindLocked(*it);
          if (w && w->visible && CanActivate(w)) {
            next = *it;
            break;
          }
        }
      }
      if (next) SetActiveWindow(next);
    }
    if (wasVisible) ScreenChanged();
  }

  // Default handling for messages a window procedure passes on. True means the message was dealt
  // with and *result is set; false leaves it to the caller.
  bool DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (message) {
      case WM_PAINT: {
        // An empty paint cycle still validates the window. Without it the update region would stay
        // pending and WM_PAINT would keep coming.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        *result = 0;
        return true;
      }
      case WM_ERASEBKGND: {
        HBRUSH brush;
        {
          Lock lock(S().mu);
          WinData* w = FindLocked(hwnd);
          brush = w ? w->brush : nullptr;
        }
        auto v = reinterpret_cast<std::uintptr_t>(brush);
        // A class brush may be a system colour index plus one instead of a real handle. The value
        // 6, for instance, stands for colour index 5.
        if (v != 0 && v <= 31) brush = GetSysColorBrush(static_cast<int>(v - 1));
        // Zero tells the sender that the background was not erased, as for a class without a
        // brush.
        if (!brush) {
          *result = 0;
          return true;
        }
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
        *result = 1;
        return true;
      }
      case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
          HWND focus = GetFocus();
          // Focus already in the window or one of its children stays put, so activation does not
          // take it away from a control.
          if (focus != hwnd && !IsChild(hwnd, focus)) SetFocus(hwnd);
        }
        *result = 0;
        return true;
      case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        // WM_MOVE and WM_SIZE are derived here, so a window procedure that keeps
        // WM_WINDOWPOSCHANGED to itself will not receive them from SetWindowPos.
        if (pos && !(pos->flags & SWP_NOMOVE)) SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
        if (pos && !(pos->flags & SWP_NOSIZE))
          SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(pos->cx, pos->cy));
        *result = 0;
        return true;
      }
      case WM_MOUSEACTIVATE:
        *result = 1;  // MA_ACTIVATE
        return true;
      // Posted by SetForegroundWindow when the caller is not on the window's thread. Here the call
      // is repeated on the owning thread, where it can activate directly.
      case kMsgRaise:
        SetForegroundWindow(hwnd);
        *result = 0;
        return true;
      default:
        return false;
    }
    (void)lParam;
  }
};

}  // namespace

// Screen region that the window may paint: inside its ancestors, less its children and every
// window above it.
HRGN VisibleRegionLocked(const WinData* w) {
  RECT r = ScreenRectLocked(w);
  HRGN rgn = CreateRectRgn(r.left, r.top, r.right, r.bottom);
  // Hidden children cut nothing out, so the parent paints the area beneath them.
  for (HWND c : w->children) {
    WinData* cw = FindLocked(c);
    if (cw && cw->visible) Subtract(rgn, ScreenRectLocked(cw));
  }
  // Climbs to the top-level window. At each level the region is clipped to that ancestor and loses
  // whatever lies above it, because a sibling of a parent covers the parent's children too.
  for (const WinData* n = w; n; n = FindLocked(n->parent)) {
    if (n != w) {
      RECT pr = ScreenRectLocked(n);
      HRGN clip = CreateRectRgn(pr.left, pr.top, pr.right, pr.bottom);
      CombineRgn(rgn, rgn, clip, RGN_AND);
      DeleteObject(clip);
    }
    for (HWND above : SiblingsAboveLocked(n)) {
      WinData* aw = FindLocked(above);
      if (aw && aw->visible) Subtract(rgn, ScreenRectLocked(aw));
    }
  }
  // Ownership passes to the caller, who must delete the region.
  return rgn;
}

void InvalidateLocked(WinData* w, const RECT* clientRect, bool erase) {
  RECT client{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  RECT r = client;
  // A rectangle wholly outside the client area changes nothing, not even the erase flag.
  if (clientRect && !Intersect(&r, *clientRect, client)) return;
  if (!clientRect && (client.right <= 0 || client.bottom <= 0)) return;
  // Only one bounding box is kept: {0, 0, 10, 10} followed by {50, 50, 60, 60} becomes {0, 0, 60,
  // 60}, so the area between them is repainted as well.
  if (w->invalid) {
    w->update.left = std::min(w->update.left, r.left);
    w->update.top = std::min(w->update.top, r.top);
    w->update.right = std::max(w->update.right, r.right);
    w->update.bottom = std::max(w->update.bottom, r.bottom);
  } else {
    w->update = r;
    w->invalid = true;
  }
  // An erase request sticks: a later invalidation without erase does not cancel it.
  w->erase = w->erase || erase;
}

bool MatchesFilter(HWND target, HWND filter) {
  if (filter == nullptr) return true;
  if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) return target == nullptr;
  // Handles are compared without their low bit, as in FindLocked.
  auto key = [](HWND h) { return reinterpret_cast<std::uintptr_t>(h) & ~std::uintptr_t{1}; };
  return key(target) == key(filter) || IsChild(filter, target);
}

namespace {
// Kept per thread, so a window being created on another thread cannot pick up the role.
thread_local Role t_pendingRole = Role::Normal;
}
void SetPendingRole(Role role) { t_pendingRole = role; }
// Works once: the role falls back to Normal, so the next window on this thread is an ordinary one
// unless a role is set again.
Role PendingRole() {
  Role r = t_pendingRole;
  t_pendingRole = Role::Normal;
  return r;
}

void InstallHooks() { SetWindowHooks(std::make_shared<Hooks>()); }

void FillScreenLocked(const RECT& screenRect, COLORREF color) {
  auto& s = S();
  RECT r;
  if (s.pixels.empty() || !Intersect(&r, screenRect, RECT{0, 0, s.width, s.height})) return;
  // COLORREF keeps red in the lowest byte while the pixel has it in bits 16 to 23, so the channels
  // are repacked with full alpha. RGB(56, 60, 72) becomes 0xFF383C48.
  std::uint32_t px = 0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  for (int y = r.top; y < r.bottom; ++y) {
    // The stride is in bytes, so the row address is worked out on the byte pointer before the cast
    // to 32-bit pixels.
    auto* row = reinterpret_cast<std::uint32_t*>(s.pixels.data() + std::size_t(y) * s.stride);
    std::fill(row + r.left, row + r.right, px);
  }
  s.screenDirty = true;
}

// Paints nothing itself: it marks the windows and wakes their threads, which repaint when they
// next handle messages.
void ExposeScreenRect(const RECT& screenRect) {
  Lock lock(S().mu);
  InvalidateScreenRectLocked(screenRect, nullptr);
  WakeAllLocked();
}

HWND HitTest(POINT pt) {
  Lock lock(S().mu);
  auto inside = [&](const WinData* w) {
    RECT r = ScreenRectLocked(w);
    return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
  };
  auto& z = S().zorder;
  for (auto it = z.rbegin(); it != z.rend(); ++it) {
    WinData* w = FindLocked(*it);
    if (!w || !w->visible || !inside(w)) continue;
    // Deepest visible child under the point, topmost first.
    for (bool descended = true; descended;) {
      // Each pass goes one level deeper, and the loop ends when no visible child contains the
      // point.
      descended = false;
      for (auto c = w->children.rbegin(); c != w->children.rend(); ++c) {
        WinData* cw = FindLocked(*c);
        if (cw && cw->visible && inside(cw)) {
          w = cw;
          descended = true;
          // The search must stop here, because w now names the child while the iterator still
          // belongs to the former parent's list.
          break;
        }
      }
    }
    return w->hwnd;
  }
  return nullptr;
}

}  // namespace plat::win

using namespace plat::win;
using plat::QueryWindow;
using plat::WakeQueue;
using plat::WindowInfo;

namespace {

// Used to check a handle again after a message was sent, since the handler may have destroyed the
// window.
bool Valid(HWND hwnd) {
  Lock lock(S().mu);
  return FindLocked(hwnd) != nullptr;
}

// Moves and sizes under the lock and reports what the window must be told.
struct Change {
  bool moved = false, sized = false, any = false;
  RECT oldScreen{}, newScreen{};
  bool visible = false, topLevel = false, redraw = false;
  UINT classStyle = 0;
};

}  // namespace

BOOL ShowWindow(HWND hwnd, int command) {
  plat::win::EnsureInitialized();
  // Minimizing hides the window like SW_HIDE; the difference is the WM_SIZE with SIZE_MINIMIZED
  // sent near the end.
  bool show = command != SW_HIDE && command != SW_MINIMIZE;
  bool was, activate = false, topLevel = false;
  RECT screen{};
  {
    Lock lock(S().mu);
    WinData* w = FindLocked(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    was = w->visible;
    topLevel = w->parent == nullptr;
    activate = show && topLevel && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
               command != SW_SHOWMINNOACTIVE && w->role != plat::win::Role::TaskBar &&
               w->role != plat::win::Role::MenuBar && w->role != plat::win::Role::PopupMenu;
    screen = plat::win::ScreenRectLocked(w);
  }
  if (was != show) {
    // Sent before the visible flag changes and without the lock. The handler may destroy the
    // window, so the record is looked up afresh below.
    SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    {
      Lock lock(S().mu);
      WinData* w = FindLocked(hwnd);
      if (!w) return was ? TRUE : FALSE;
      w->visible = show;
      if (show) {
        InvalidateTreeLocked(w, true);
      } else if (topLevel) {
        plat::win::FillScreenLocked(screen, plat::win::kDesktop);
      }
    }
    if (!show) {
      plat::win::ExposeScreenRect(screen);
      bool wasActive;
      {
        Lock lock(S().mu);
        wasActive = S().active == hwnd;
      }
      if (wasActive) {
        HWND next = nullptr;
        {
          Lock lock(S().mu);
          // Cleared before the next window is activated, so that Activate does not send this
          // window a second WM_ACTIVATE with WA_INACTIVE.
          S().active = nullptr;
          for (auto it = S().zorder.rbegin(); it != S().zorder.rend(); ++it) {
            WinData* o = FindLocked(*it);
            if (o && o->hwnd != hwnd && o->visible && plat::win::CanActivate(o)) {
              next = o->hwnd;
              break;
            }
          }
        }
        SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(next));
        if (next) SetActiveWindow(next);
      }
    }
    Lock lock(S().mu);
    plat::win::WakeAllLocked();
  }
  if (command == SW_MINIMIZE) SendMessageW(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
  if (activate) SetActiveWindow(hwnd);
  // The result is the former visibility, not success: showing a hidden window returns FALSE.
  return was ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  Lock lock(S().mu);
  WinData* w = FindLocked(hwnd);
  return w && plat::win::VisibleLocked(w) ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Change c;
  WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
  {
    Lock lock(S().mu);
    WinData* w = FindLocked(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    RECT r = w->rect;
    // A suppressed move or size is replaced by the current values, so the comparisons below report
    // no change for it.
    if (flags & SWP_NOMOVE) x = r.left, y = r.top;
    if (flags & SWP_NOSIZE) cx = r.right - r.left, cy = r.bottom - r.top;
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);
    c.moved = x != r.left || y != r.top;
    c.sized = cx != r.right - r.left || cy != r.bottom - r.top;
    // Must be read before the rectangle is replaced, as this is the area to be uncovered.
    c.oldScreen = plat::win::ScreenRectLocked(w);
    w->rect = RECT{x, y, x + cx, y + cy};
    c.newScreen = plat::win::ScreenRectLocked(w);
    c.visible = plat::win::VisibleLocked(w);
    c.topLevel = w->parent == nullptr;
    c.classStyle = w->classStyle;
    bool zChange = !(flags & SWP_NOZORDER) && c.topLevel;
    if (zChange) {
      // The topmost flag has to be set before placing, because the rank is computed from it.
      if (insertAfter == HWND_TOPMOST) w->topmost = true;
      if (insertAfter == HWND_NOTOPMOST) w->topmost = false;
      plat::win::PlaceInZOrderLocked(hwnd, insertAfter != HWND_BOTTOM);
    }
    c.any = c.moved || c.sized || zChange;
    pos.x = x, pos.y = y, pos.cx = cx, pos.cy = cy;
    // Tells the receiver what really changed: a move to the same position is flagged SWP_NOMOVE,
    // so the default handler sends no WM_MOVE.
    if (!c.moved) pos.flags |= SWP_NOMOVE;
    if (!c.sized) pos.flags |= SWP_NOSIZE;
    if (c.visible && (c.moved || c.sized || zChange) && !(flags & SWP_NOREDRAW)) {
      if (c.topLevel) plat::win::FillScreenLocked(c.oldScreen, plat::win::kDesktop);
      // The window itself is left out because its whole tree is invalidated next.
      InvalidateScreenRectLocked(c.oldScreen, w);
      // Moved windows repaint whole; a size change repaints whole with the redraw styles and
      // otherwise too (the layer keeps no copy of the old pixels).
      InvalidateTreeLocked(w, true);
    }
    plat::win::WakeAllLocked();
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  // The message points to a local structure, so a receiver must copy what it wants to keep. It is
  // sent after any show or hide, with the lock released.
  if (c.any) SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  Lock lock(S().mu);
  // The desktop's fixed handle has no record, so it is handled before the lookup.
  if (hwnd == GetDesktopWindow()) {
    *rect = RECT{0, 0, S().width, S().height};
    return TRUE;
  }
  WinData* w = FindLocked(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = plat::win::ScreenRectLocked(w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  Lock lock(S().mu);
  if (hwnd == GetDesktopWindow()) {
    *rect = RECT{0, 0, S().width, S().height};
    return TRUE;
  }
  WinData* w = FindLocked(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  return TRUE;
}

// A window's client area fills its whole rectangle in this layer, so the window's top left corner
// is also the client origin.
BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  RECT r;
  if (!point || !GetWindowRect(hwnd, &r)) return FALSE;
  point->x += r.left;
  point->y += r.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  RECT r;
  if (!point || !GetWindowRect(hwnd, &r)) return FALSE;
  point->x -= r.left;
  point->y -= r.top;
  return TRUE;
}

// A null window stands for the screen, with offset zero. From a window at (10, 46) to one at (0,
// 26) the shift is (10, 20), so (5, 5) becomes (15, 25). The result packs the horizontal shift in
// the low word.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  RECT a{0, 0, 0, 0}, b{0, 0, 0, 0};
  if (from) GetWindowRect(from, &a);
  if (to) GetWindowRect(to, &b);
  int dx = a.left - b.left, dy = a.top - b.top;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(dx, dy);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool was;
  {
    Lock lock(S().mu);
    WinData* w = FindLocked(hwnd);
    if (!w) return FALSE;
    // Holds whether the window was disabled, which is what the function returns. WM_ENABLE is sent
    // only when the state changes.
    was = !w->enabled;
    if (w->enabled == (enable != FALSE)) return was ? TRUE : FALSE;
    w->enabled = enable != FALSE;
  }
  SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was ? TRUE : FALSE;
}

// A disabled ancestor disables the window as well. An unknown handle skips the loop and gets FALSE
// from the final lookup.
BOOL IsWindowEnabled(HWND hwnd) {
  Lock lock(S().mu);
  for (WinData* w = FindLocked(hwnd); w; w = FindLocked(w->parent))
    if (!w->enabled) return FALSE;
  return FindLocked(hwnd) ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  if (!parent || !hwnd) return FALSE;
  Lock lock(S().mu);
  auto key = [](HWND h) { return reinterpret_cast<std::uintptr_t>(h) & ~std::uintptr_t{1}; };
  WinData* w = FindLocked(hwnd);
  // The walk starts at the parent, so a window is not its own child; any deeper descendant counts.
  for (w = w ? FindLocked(w->parent) : nullptr; w; w = FindLocked(w->parent))
    if (key(w->hwnd) == key(parent)) return TRUE;
  return FALSE;
}

HWND GetDlgItem(HWND parent, int id) {
  for (HWND c : plat::ChildWindows(parent))
    if (GetWindowLongW(c, GWL_ID) == id) return c;
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) { return static_cast<int>(GetWindowLongW(hwnd, GWL_ID)); }

HWND GetDesktopWindow() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10)); }

HWND WindowFromPoint(POINT point) { return plat::win::HitTest(point); }

HWND SetFocus(HWND hwnd) {
  HWND old;
  {
    Lock lock(S().mu);
    if (hwnd && !FindLocked(hwnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    old = S().focus;
    if (old == hwnd) return old;
    // Stored before the messages go out, so a handler that calls GetFocus already sees the new
    // window. Null simply clears the focus.
    S().focus = hwnd;
  }
  if (old && Valid(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The WM_KILLFOCUS handler may have destroyed the new window, hence the second check.
  if (hwnd && Valid(hwnd)) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  Lock lock(S().mu);
  return S().focus;
}

namespace {
// Activates the top-level window that contains hwnd and returns the one active before. A window
// that cannot be activated leaves everything as it was.
HWND Activate(HWND hwnd, WORD how) {
  HWND top = plat::win::TopLevelOf(hwnd);
  HWND old;
  {
    Lock lock(S().mu);
    WinData* w = FindLocked(top);
    if (!plat::win::CanActivate(w)) return S().active;
    old = S().active;
    // Raising comes before the comparison, so a window that is already active still moves to the
    // front of its rank, without any messages.
    plat::win::PlaceInZOrderLocked(top, true);
    if (old == top) return old;
    S().active = top;
    InvalidateTreeLocked(w, false);
    plat::win::WakeAllLocked();
  }
  if (old && Valid(old))
    SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(top));
  SendMessageW(top, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(old));
  // The task bar's button follows the foreground window.
  if (HWND bar = S().taskBar) InvalidateRect(bar, nullptr, FALSE);
  return old;
}
}  // namespace

namespace plat::win {
HWND ActivateByClick(HWND hwnd) { return Activate(hwnd, WA_CLICKACTIVE); }
}  // namespace plat::win

HWND SetActiveWindow(HWND hwnd) { return Activate(hwnd, WA_ACTIVE); }

HWND GetActiveWindow() {
  Lock lock(S().mu);
  return S().active;
}

BOOL SetForegroundWindow(HWND hwnd) {
  hwnd = reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(hwnd) & ~std::uintptr_t{1});
  if (!Valid(hwnd)) {
    if (!IsWindow(hwnd)) return FALSE;
    return PostMessageW(hwnd, plat::win::kMsgRaise, 0, 0);  // its own process raises it
  }
  WindowInfo info;
  // Activation sends its messages directly, so a window of another thread is asked by a posted
  // message. TRUE then means only that the request was queued.
  if (plat::QueryWindow(hwnd, &info) && info.threadId != GetCurrentThreadId())
    return PostMessageW(hwnd, plat::win::kMsgRaise, 0, 0);
  {
    Lock lock(S().mu);
    WinData* w = FindLocked(hwnd);
    if (w && !w->visible) w = nullptr;
    if (!w) return FALSE;
  }
  SetActiveWindow(hwnd);
  return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetCapture(HWND hwnd) {
  Lock lock(S().mu);
  HWND old = S().capture;
  // A handle without a record, null included, ends the capture.
  S().capture = FindLocked(hwnd) ? hwnd : nullptr;
  S().implicitCapture = false;
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    Lock lock(S().mu);
    old = S().capture;
    // Cleared before WM_CAPTURECHANGED is sent, so the handler finds no capture in force.
    S().capture = nullptr;
    S().implicitCapture = false;
  }
  if (old && Valid(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  Lock lock(S().mu);
  return S().capture;
}

SHORT GetKeyState(int virtualKey) {
  Lock lock(S().mu);
  if (virtualKey < 0 || virtualKey > 255) return 0;
  // The high bit makes the SHORT negative while the key is down, so both a sign test and a mask of
  // 0x8000 work. The low toggle bit is never set.
  return S().keyDown[virtualKey] ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }

int GetSystemMetrics(int index) {
  plat::win::EnsureInitialized();
  Lock lock(S().mu);
  switch (index) {
    case SM_CXSCREEN:
      return S().width;
    case SM_CYSCREEN:
      return S().height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return plat::win::Scale(13);
    case SM_CYCAPTION:
    case SM_CYMENU:
      return plat::win::BandHeight();
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXICON:
    case SM_CYICON:
      return plat::win::Scale(32);
    case SM_CXSMICON:
    case SM_CYSMICON:
      return plat::win::Scale(16);
    // An unsupported index yields 0, which callers cannot tell from a real zero.
    default:
      return 0;
  }
}

BOOL SystemParametersInfoW(UINT action, UINT, PVOID data, UINT) {
  plat::win::EnsureInitialized();
  if (action == SPI_GETWORKAREA && data) {
    Lock lock(S().mu);
    *static_cast<RECT*>(data) = plat::win::WorkAreaLocked();
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// Nothing is loaded: the name's own value becomes the handle. The same name value therefore gives
// an equal handle, which lets SetCursor recognise the wait cursor by comparison.
HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
  return reinterpret_cast<HCURSOR>(reinterpret_cast<std::uintptr_t>(name));
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old;
  {
    Lock lock(S().mu);
    old = S().cursor;
    S().cursor = cursor;
    if (S().backend) S().backend->SetWaitCursor(cursor == LoadCursorW(nullptr, IDC_WAIT));
  }
  return old;
}

HCURSOR GetCursor() {
  Lock lock(S().mu);
  return S().cursor;
}

HICON LoadIconW(HINSTANCE, LPCWSTR name) {
  // Icons are not drawn by this layer; a handle that stands for the request is enough.
  return reinterpret_cast<HICON>(reinterpret_cast<std::uintptr_t>(name) | 0x100000);
}
