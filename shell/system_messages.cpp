// The system messages of the main window.
#include "core/debug_log.h"
#include "core/view_settings.h"
#include "platform/win/shell.h"
#include "shell/brevix.h"
#include "shell/input.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/message_handlers.h"
#include "shell/paint.h"
#include "shell/timers.h"
#include "shell/view_list.h"
#include "views/nb_console_view.h"

namespace {

constexpr DWORD kCloseWhenHidden = 0x10000000u;
constexpr WORD kHotKeyUp = 0x1000;
constexpr WPARAM kHotKeyUpId = 0xC001;
constexpr WPARAM kHotKeyDownId = 0xC002;
constexpr WPARAM kHotKeyLeftId = 0xC003;
constexpr WPARAM kHotKeyRightId = 0xC004;
constexpr WPARAM kHotKeyActionId = 0xC005;

// The program closes when it is hidden or left, unless a handler's dialog or menu is open.
void CloseWhenHiddenAtTopLevel(HWND window) {
  // Depth 1 is the message being handled itself; anything deeper means it arrived while another
  // handler was still running. SendMessageW returns only after WM_CLOSE has been handled.
  if (g_wndProcDepth <= 1 && (g_viewSettings.BXViewSettings & kCloseWhenHidden) != 0)
    SendMessageW(window, WM_CLOSE, 0, 0);
}

// The current view's Back; true when the view went back a level.
bool ViewGoesBack() {
  CNBConsoleView* view = CurrentView();
  if (view == nullptr) return false;
  // Back may move the item, so it gets a copy that is stored whatever it returns.
  int item = g_curItem;
  const bool back = view->Back(&item);
  g_curItem = item;
  return back;
}

// The macros keep the sign, which matters because a captured pen can report points left of or
// above the window.
POINT ViewPoint(LPARAM lParam) { return ToViewPoint(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); }

}  // namespace

// For WM_CREATE, -1 makes the system destroy the window and CreateWindow return null.
LRESULT OnCreateMessage(HWND window, UINT, WPARAM, LPARAM) { return CreateMainMenuBar(window) ? 0 : -1; }

LRESULT OnDestroyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Clearing g_hWnd afterwards keeps a later WM_DESTROY from running ClearUp here again.
  if (g_hWnd != nullptr && IsWindow(g_hWnd)) {
    ClearUp();
    g_hWnd = nullptr;
  }
  PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT OnSizeMessage(HWND window, UINT, WPARAM wParam, LPARAM) {
  if (wParam == SIZE_MINIMIZED) {
    // A view that can go back uses up the minimize, so the program does not close even when it is
    // set to close on hiding.
    if (ViewGoesBack()) {
      InvalidateWindow(window);
      return 0;
    }
    CloseWhenHiddenAtTopLevel(window);
  }
  // The buffered title has the old width, so it must be drawn again at the new size.
  DropTitleBackBuffer();
  InvalidateWindow(window);
  return 0;
}

LRESULT OnActivateMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const WORD state = LOWORD(wParam);
  if (state == WA_ACTIVE || state == WA_CLICKACTIVE) {
    UpdateFullScreenLayout();
  } else {
    CloseWhenHiddenAtTopLevel(window);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT OnPaintMessage(HWND window, UINT, WPARAM, LPARAM) {
  OnPaint(window);
  return 0;
}

LRESULT OnCloseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Closing means Back first: from a view's second level it returns to the first, and only a close
  // that the view does not take ends the program. True implies there was a current view.
  if (ViewGoesBack()) {
    CurrentView()->Invalidate(g_curItem, window, nullptr, false);
    UpdateSoftKeys();
    return 0;
  }
  ClearUp();
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT OnDrawItemMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CNBConsoleView* view = CurrentView();
  if (view == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return view->OnDrawItem(g_curItem, window, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
}

LRESULT OnMeasureItemMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CNBConsoleView* view = CurrentView();
  if (view == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return view->OnMeasureItem(g_curItem, window, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
}

LRESULT OnNotifyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CNBConsoleView* view = CurrentView();
  if (view == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return view->OnNotify(g_curItem, window, reinterpret_cast<NMHDR*>(lParam));
}

LRESULT OnKeyDownMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Raised before the key is handled, so a popup menu opened by that key already finds it set in
  // OnInitMenuPopupMessage.
  g_inputSinceMenu = true;
  return OnKeyDown(window, message, wParam, lParam);
}

LRESULT OnKeyUpMessage(HWND, UINT, WPARAM, LPARAM) {
  g_inputSinceMenu = false;
  return 0;
}

LRESULT OnTimerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Timers that OnTimer does not take go on to the default procedure.
  if (OnTimer(window, wParam)) return 0;
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT OnInitMenuPopupMessage(HWND, UINT, WPARAM wParam, LPARAM) {
  HMENU popup = reinterpret_cast<HMENU>(wParam);
  // With the flag set, only the main popup is filled. With it clear, whichever popup opens is
  // filled, such as one that opens without a key or pen press arriving here first.
  if (g_inputSinceMenu && popup != g_mainPopupMenu) return 0;
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  BuildMainMenu(popup);
  SetCursor(previous);
  // Keeps submenus opened from this menu from being filled with the main menu again; leaving the
  // menu loop clears the flag.
  g_inputSinceMenu = true;
  return 0;
}

LRESULT OnMouseMoveMessage(HWND window, UINT, WPARAM, LPARAM lParam) {
  // While this is set, pen moves are not passed to the view.
  if (g_penUnclaimed) return 0;
  CNBConsoleView* view = CurrentView();
  if (view == nullptr) return 0;
  int item = g_curItem;
  const bool moved = view->OnStylusMove(window, ViewPoint(lParam), &item);
  g_curItem = item;
  // A repaint is asked for only when the view reports a change, since moves arrive in quick
  // succession.
  if (moved) view->Invalidate(g_curItem, window, nullptr, false);
  return 0;
}

LRESULT OnLButtonDownMessage(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
  g_inputSinceMenu = true;
  OnLButtonDown(window, wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  return 0;
}

LRESULT OnLButtonUpMessage(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
  OnLButtonUp(window, wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  // Cleared only after the release is handled, so a menu opened by OnLButtonUp still counts as
  // opened by input.
  g_inputSinceMenu = false;
  return 0;
}

LRESULT OnEnterMenuLoopMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

LRESULT OnExitMenuLoopMessage(HWND, UINT, WPARAM, LPARAM) {
  g_inputSinceMenu = false;
  Log(L"WM_EXITMENULOOP");
  return 0;
}

LRESULT OnHotKeyMessage(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
  g_inputSinceMenu = false;
  // A hot key reports its release too; without this test one press would navigate twice.
  if (LOWORD(lParam) == kHotKeyUp) return 1;
  switch (wParam) {
    case kHotKeyUpId:
      OnNavigateUp(window);
      return 0;
    case kHotKeyDownId:
      OnNavigateDown(window);
      return 0;
    case kHotKeyLeftId:
      OnNavigateLeft(window);
      return 0;
    case kHotKeyRightId:
      OnNavigateRight(window);
      return 0;
    case kHotKeyActionId:
      OnAction(window);
      return 0;
    default:
      return 1;
  }
}

LRESULT OnHibernateMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Includes the current view, unlike ReleaseHiddenCachesWhileMemoryIsLow; OnPaint calls
  // GenerateViewCache for it again at the next paint.
  for (int i = 0; i < g_viewCount; ++i) {
    if (g_views[i] != nullptr) g_views[i]->ReleaseCaches();
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT OnUiMetricChangeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD pixels = 0;
  // The message may come for other metrics, so only a font size that differs from the stored one
  // causes a redraw. TRUE also erases the background, which InvalidateWindow does not.
  if (SUCCEEDED(SHGetUIMetrics(SHUIM_FONTSIZE_PIXEL, &pixels, sizeof pixels, nullptr)) &&
      static_cast<int>(pixels) != g_uiFontPixels) {
    g_uiFontPixels = static_cast<int>(pixels);
    InvalidateRect(window, nullptr, TRUE);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
