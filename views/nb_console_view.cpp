/*
 * Gives a tab view its default behaviour: many operations simply decline or do nothing, while list
 * scrolling, dragging and flicks work on the child list once a derived view has set child. A press
 * stores its point and tick; moves then scroll the list relative to lastPoint, and flick detection
 * measures from pressPoint, which moves leave alone. The signs it finds go to OnFlick, which posts
 * messages instead of acting directly. The Msg variants convert to screen coordinates and call the
 * virtual stylus methods, so an override of those serves both routes.
 */
#include "views/nb_console_view.h"

#include <cstdlib>

#include "core/auto_lock.h"
#include "core/nimbrel_options.h"
#include "core/registry_access.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "platform/sys/system_time.h"
#include "weatherdata/location_list.h"

namespace {

constexpr int kFlickThresholdPx = 20;
constexpr int kListScrollStepPx = 100;
// Bits 30 and 31 mark a key that was down and is now released; the low word is a repeat count of
// 1.
constexpr LPARAM kKeyUpData = static_cast<LPARAM>(0xC0000001u);

// Adding 48, half of 96, rounds to the nearest pixel: 20 at 100 dpi gives 2048 / 96 = 21.
// g_dpiBase only decides whether to scale; it is not the divisor.
int ScaledX(int n) { return g_dpiBase > 0 ? (n * g_dpiX + 48) / 96 : n; }

void PostKeyPress(HWND window, UINT key) {
  PostMessageW(window, WM_KEYDOWN, key, 1);
  PostMessageW(window, WM_KEYUP, key, kKeyUpData);
}

}  // namespace

CNBConsoleView::CNBConsoleView() { InitializeCriticalSection(&lock); }

CNBConsoleView::~CNBConsoleView() {
  font.Release();
  DeleteCriticalSection(&lock);
}

void CNBConsoleView::Reset(int) {}
void CNBConsoleView::FreeCache(int, int) {}
void CNBConsoleView::ReleaseCaches() {}
void CNBConsoleView::SaveState() {}
// The base ignores the reason, so filtering by reason is up to an override.
void CNBConsoleView::SetDirty(bool value, int) { dirty.store(value); }
bool CNBConsoleView::IsDirty() { return dirty.load(); }
bool CNBConsoleView::ShowsTopHeadingBar(int) { return !fullScreen; }
bool CNBConsoleView::GetTabImageName(CSharedString&) { return false; }
bool CNBConsoleView::IsOnSubView(int) { return false; }
bool CNBConsoleView::BuildViewMenu(int, HMENU) { return false; }
bool CNBConsoleView::OnViewCommand(int, HWND, WPARAM, LPARAM) { return false; }
bool CNBConsoleView::ShowsCloseKey(int) { return false; }
bool CNBConsoleView::BuildTabMenu(int, HMENU) { return false; }
bool CNBConsoleView::OnTabMenuCommand(int, HWND, WPARAM, LPARAM) { return false; }
bool CNBConsoleView::HasIconSetChoice(int) { return false; }
int CNBConsoleView::GetIconSet(int) { return 1; }
void CNBConsoleView::SetIconSet(int, int) {}
void CNBConsoleView::Activate(HINSTANCE, HWND, HDC, const RECT&, int) {}
void CNBConsoleView::Deactivate(int) {}

void CNBConsoleView::Invalidate(int, HWND window, const RECT* rect, bool erase) {
  // The check matters because InvalidateRect takes a null window as all windows.
  if (window != nullptr) InvalidateRect(window, rect, erase ? TRUE : FALSE);
}

LRESULT CNBConsoleView::OnNotify(int, HWND, NMHDR*) { return 0; }
LRESULT CNBConsoleView::OnDrawItem(int, HWND, DRAWITEMSTRUCT*) { return 0; }
LRESULT CNBConsoleView::OnMeasureItem(int, HWND, MEASUREITEMSTRUCT*) { return 0; }
bool CNBConsoleView::OnListSelChange(int, HWND, WPARAM, LPARAM) { return false; }
bool CNBConsoleView::OnListDoubleClick(int, HWND, WPARAM, LPARAM) { return false; }
void CNBConsoleView::OnMinuteTick() {}
bool CNBConsoleView::NavigateUp(int*, int) { return false; }
bool CNBConsoleView::NavigateDown(int*, int) { return false; }

int CNBConsoleView::ListScrollStep() { return ScaledX(kListScrollStepPx); }

// A list without a row 0 has nothing to scroll: the key goes back to the shell (a tab change),
// where scrolling an empty list would swallow it.
bool CNBConsoleView::NavigateLeft(int*, int) {
  if (child == nullptr) return false;
  RECT row{};
  // LVM_GETITEMRECT reads the wanted part of the item from left, then overwrites the rectangle
  // with the result.
  row.left = LVIR_BOUNDS;
  if (!SendMessageW(child, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row))) return false;
  // The left edge is negative only while the list is scrolled to the right; otherwise the key is
  // left to the caller.
  if (row.left >= 0) return false;
  SendMessageW(child, LVM_SCROLL, static_cast<WPARAM>(-ListScrollStep()), 0);
  return true;
}

bool CNBConsoleView::NavigateRight(int*, int) {
  if (child == nullptr) return false;
  RECT row{};
  row.left = LVIR_BOUNDS;
  if (!SendMessageW(child, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row))) return false;
  RECT window{};
  GetWindowRect(child, &window);
  const LRESULT rows = SendMessageW(child, LVM_GETITEMCOUNT, 0, 0);
  const long long rowsHeight = static_cast<long long>(rowHeight) * rows;
  // Rows taller than the window bring a vertical scroll bar that covers part of the width. With a
  // 240 px window, row.right 230 and a 17 px bar, 247 exceeds 240, so the list still scrolls.
  const int reserve = rowsHeight > window.bottom - window.top ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  // row.right shrinks as the list scrolls, so this also ends the scrolling at the right end.
  if (window.right - window.left >= row.right + reserve) return false;
  return SendMessageW(child, LVM_SCROLL, static_cast<WPARAM>(ListScrollStep()), 0) != 0;
}

bool CNBConsoleView::Action(HWND, int*) { return false; }
bool CNBConsoleView::Next(int*) { return false; }
bool CNBConsoleView::Back(int*) { return false; }
bool CNBConsoleView::ShowsDoneButton(int) { return false; }
bool CNBConsoleView::ShowsTabStrip(int) { return true; }

bool CNBConsoleView::OnStylusDown(HWND, POINT point, int*, bool*) {
  tracking = true;
  pressPoint = point;
  lastPoint = point;
  pressTick = GetTickCount();
  return true;
}

POINT CNBConsoleView::ChildPointToScreen(HWND child, LPARAM lParam) {
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(child, &point);
  return point;
}

bool CNBConsoleView::OnLButtonDownMsg(HWND child, WPARAM, LPARAM lParam) {
  int item = 0;
  bool handled = false;
  return OnStylusDown(child, ChildPointToScreen(child, lParam), &item, &handled);
}

bool CNBConsoleView::OnStylusUp(HWND, POINT, int*) {
  // From here on OnStylusMove and DetectFlick return false, so a flick has to be tested before
  // this call.
  tracking = false;
  return true;
}

bool CNBConsoleView::OnLButtonUpMsg(HWND child, WPARAM, LPARAM lParam) {
  int item = 0;
  return OnStylusUp(child, ChildPointToScreen(child, lParam), &item);
}

bool CNBConsoleView::OnStylusMove(HWND, POINT point, int*) {
  if (!tracking || child == nullptr) return false;
  // Last minus current makes the content follow the stylus: moving from x 100 to 90 scrolls the
  // list 10 px to the right.
  const int dx = lastPoint.x - point.x;
  const int dy = lastPoint.y - point.y;
  lastPoint.x = point.x;
  SendMessageW(child, LVM_SCROLL, static_cast<WPARAM>(dx), 0);
  // lastPoint.y stays put until a whole row has built up, so slow drags are not lost: with
  // rowHeight 20, three moves of 8 px scroll once, by 24.
  if (std::abs(dy) >= rowHeight) {
    lastPoint.y = point.y;
    SendMessageW(child, LVM_SCROLL, 0, dy);
  }
  return true;
}

bool CNBConsoleView::OnMouseMoveMsg(HWND child, WPARAM, LPARAM lParam) {
  int item = 0;
  return OnStylusMove(child, ChildPointToScreen(child, lParam), &item);
}

bool CNBConsoleView::AllowsLocationSwipe(int) { return true; }

bool CNBConsoleView::DetectFlick(POINT point, int* dxSign, int* dySign, int) {
  *dxSign = 0;
  *dySign = 0;
  // The unsigned subtraction stays correct when the tick count wraps to zero between press and
  // test.
  if (!tracking || GetTickCount() - pressTick >= kFlickWindowMs) return false;
  const int threshold = ScaledX(kFlickThresholdPx);
  const int dx = point.x - pressPoint.x;
  const int dy = point.y - pressPoint.y;
  // A move of exactly the threshold does not count. Each axis is judged alone, so both signs can
  // be set, which OnFlick treats as diagonal.
  if (std::abs(dx) > threshold) *dxSign = dx > 0 ? 1 : -1;
  if (std::abs(dy) > threshold) *dySign = dy > 0 ? 1 : -1;
  return *dxSign != 0 || *dySign != 0;
}

bool CNBConsoleView::DetectFlickMsg(HWND child, WPARAM, LPARAM lParam, int* dxSign, int* dySign, int item) {
  *dxSign = 0;
  *dySign = 0;
  if (!tracking || GetTickCount() - pressTick >= kFlickWindowMs) return false;
  return DetectFlick(ChildPointToScreen(child, lParam), dxSign, dySign, item);
}

bool CNBConsoleView::OnFlick(HWND window, int dxSign, int dySign) {
  if (dxSign == 0 && dySign == 0) return false;
  if (dxSign != 0 && dySign != 0) {
    // A view of all locations has no single one to step from, so the diagonal flick is consumed
    // without effect.
    if (ShowsAllLocations()) return true;
    RegisterNimbrelMessages();
    int count = 0;
    {
      // The lock covers only the copy of the count and is released before the message is posted.
      CAutoLock locations(g_csLocations);
      count = g_NumCities;
    }
    HWND parent = GetParent(window);
    // An index one past the list names no location, so the main window steps by lParam.
    PostMessageW(parent != nullptr ? parent : HWND_BROADCAST, m_NB_Msg_Location_Changed,
                 static_cast<WPARAM>(count + 1), dxSign);
    Sleep(0);
    return true;
  }
  if (dxSign != 0) {
    PostKeyPress(window, dxSign < 0 ? VK_RIGHT : VK_LEFT);
  } else {
    PostKeyPress(window, dySign > 0 ? VK_DOWN : VK_UP);
  }
  return true;
}

bool CNBConsoleView::OnContextMenu(HWND, POINT, int) { return false; }
bool CNBConsoleView::ShowsAllLocations() { return false; }
bool CNBConsoleView::HasLocationMenu() { return true; }
bool CNBConsoleView::OffersAllLocationsItem() { return true; }

bool CNBConsoleView::SizeChanged(const RECT& rect) const {
  // Only the size is compared, so a rectangle that merely moved keeps the cache. Before the first
  // generation both sizes are 0, and any non-empty rectangle counts as changed.
  return cacheWidth != rect.right - rect.left || cacheHeight != rect.bottom - rect.top;
}

void CNBConsoleView::DestroyChildList() {
  if (child == nullptr) return;
  ShowWindow(child, SW_HIDE);
  font.Release();
  // The window may already be gone, for instance destroyed along with its parent. Clearing child
  // afterwards makes a second call harmless.
  if (IsWindow(child)) DestroyWindow(child);
  child = nullptr;
}

void CNBConsoleView::InvalidateWithChild(HWND window, const RECT* rect, bool erase) {
  // Unlike Invalidate, this needs a non-null window.
  InvalidateRect(window, rect, erase ? TRUE : FALSE);
  if (child != nullptr) InvalidateRect(child, rect, FALSE);
}

int CNBConsoleView::GetListIconSet() const { return g_viewSettings.BXSelectedIcons; }

bool CNBConsoleView::SetListIconSet(int sizeClass) {
  g_viewSettings.BXSelectedIcons = sizeClass;
  const DWORD value = static_cast<DWORD>(sizeClass);
  // The creating write runs only when the plain one fails.
  return RegWriteDword(NB_REG_KEY_BREVIX, L"BXSelectedIcons", value) ||
         RegCreateWriteDword(NB_REG_KEY_BREVIX, L"BXSelectedIcons", value);
}

void CNBConsoleView::ReleaseCachesByReset() {
  // A critical section can be re-entered by its owning thread, so an override of Reset may take
  // the same lock again.
  CAutoLock guard(lock);
  Reset(kChangeEverything);
}
