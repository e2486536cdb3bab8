/*
 * Turns key presses and pen taps, swipes and flicks into changes of the selected tab (g_curView),
 * item (g_curItem) and location. A press passes the alert banner, the popup areas, the title bar
 * and the touch regions before the current view is offered it. OnLButtonDown leaves the point, the
 * time and the claim flag behind, and OnLButtonUp needs them to tell a location swipe from a flick
 * or a tap. View methods get a copy of g_curItem, which is written back after the call.
 */
#include "shell/input.h"

#include "core/auto_lock.h"
#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/processes.h"
#include "core/view_settings.h"
#include "graphics/touch_region_list.h"
#include "platform/sys/system_time.h"
#include "platform/win/menu.h"
#include "shell/alert_popup.h"
#include "shell/brevix.h"
#include "shell/commands.h"
#include "shell/data_worker.h"
#include "shell/layout.h"
#include "shell/menus.h"
#include "shell/paint.h"
#include "shell/tab_strip.h"
#include "shell/timers.h"
#include "shell/view_list.h"
#include "views/nb_console_view.h"
#include "weatherdata/location_list.h"

// Client coordinates of the last press: the start of the swipe distance, and the point OnLButtonUp
// moves the view back to.
POINT g_penDownPoint{};
DWORD g_penDownTick = 0;
// Set at each press and cleared once a view claims it in OfferPressToView. While it is set,
// OnLButtonUp keeps the release from the view, so a tap that closed a banner or opened a menu does
// not reach the view as half a gesture.
bool g_penUnclaimed = false;

namespace {

constexpr UINT kAllLocationsItem = 30038;
constexpr WPARAM kProcessKey = 0xE5;
// The main popup menu opens this far right of the tab popup area and below its top.
constexpr int kTabMenuOffsetX = 17;
constexpr int kTabMenuOffsetY = 1;
// ... and this far into the title bar's menu area.
constexpr int kTitleMenuOffsetPx = 20;
// The view's context menu opens this far below the window's top-right corner.
constexpr int kContextMenuOffsetY = 20;

// Touch region types the shell acts on itself.
constexpr int kRegionMenu = 1;
constexpr int kRegionRefresh = 5;
constexpr int kRegionCommandText = 6;
constexpr int kRegionNestedPage = 7;
constexpr int kRegionReload = 8;

// The keys of tabs 0..8, per layout: the digit and one or two letters (0 none).
struct TabKeys {
  char digit;
  char first;
  char second[2];
};
// The row index is the tab index, so the order matters. The same letter can mean different tabs: S
// is tab 3 in the first layout and tab 6 in the second.
constexpr TabKeys kTabKeys[] = {
    {'1', 'W', {'Q', 0}},   {'2', 'E', {'W', 0}},   {'3', 'R', {'E', 0}},
    {'4', 'S', {'R', 0}},   {'5', 'D', {'T', 0}},   {'6', 'F', {'A', 'Y'}},
    {'7', 'Z', {'S', 'U'}}, {'8', 'X', {'D', 'I'}}, {'9', 'C', {'F', 'O'}},
};

// A letter of 0 is an empty slot and must match nothing, not even key 0. Both cases count: for W
// the second test gives 87 - 65 + 97 = 119, which is w.
bool IsLetterKey(WPARAM key, char letter) {
  return letter != 0 &&
         (key == static_cast<WPARAM>(letter) || key == static_cast<WPARAM>(letter - 'A' + 'a'));
}

bool SecondLayout() { return (g_viewSettings.BXViewSettings & kViewOptionSecondKeypad) != 0; }

DWORD ViewOptions() { return g_viewSettings.BXViewSettings; }

// Steps from g_curView while the view there has no content; returns the first index that has,
// or the index past the end it ran to.
int FindUsable(int from, int step, CWeatherForecast* location) {
  int index = from;
  while (IsValidView(index) && !g_views[index]->HasContent(location, g_CurrentSelectedCity)) index += step;
  return index;
}

// The step may take g_curView past either end. With an active location SelectUsableView wraps it:
// with five views, a step right from tab 4 gives 5 and the search starts again at 0.
void ChangeTab(HWND window, int step) {
  DropTitleBackBuffer();
  g_curView = g_curView + step;
  SelectUsableView(step > 0, true);
  g_curItem = 0;
  InvalidateRect(window, nullptr, FALSE);
}

using Navigate = bool (CNBConsoleView::*)(int*, int);

// The result tells the caller whether the view used the key. The item is stored even when it did
// not, but only a handled key repaints. The left and right handlers change the tab on false.
bool NavigateView(HWND window, Navigate navigate) {
  CNBConsoleView* view = CurrentView();
  if (view == nullptr) return false;
  int item = g_curItem;
  const bool handled = (view->*navigate)(&item, 0);
  g_curItem = item;
  if (handled) view->Invalidate(g_curItem, window, nullptr, false);
  return handled;
}

// Menus open at screen coordinates, while the popup rectangles and pen points are relative to the
// window. With the window at (0, 26), point (10, 30) becomes (10, 56).
POINT WindowOrigin(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  return POINT{frame.left, frame.top};
}

// The main popup menu from the tab strip's left end or, without a strip, the window's bottom-left
// corner, aligned at its bottom.
bool ShowMainMenuAtTabs(HINSTANCE module, HWND window) {
  if ((ViewOptions() & kViewOptionTabStrip) != 0) {
    const POINT origin = WindowOrigin(window);
    return ShowMainMenu(module, window, origin.x + g_tabPopupRect.left + ScaleX(kTabMenuOffsetX),
                        origin.y + g_tabPopupRect.top + ScaleY(kTabMenuOffsetY),
                        TPM_LEFTALIGN | TPM_BOTTOMALIGN);
  }
  RECT frame{};
  GetWindowRect(window, &frame);
  return ShowMainMenu(module, window, frame.left, frame.bottom, TPM_LEFTALIGN | TPM_BOTTOMALIGN);
}

// The locations popup of the title bar's location area; false when the view offers none.
bool ShowLocationsPopup(HWND window) {
  CNBConsoleView* view = CurrentView();
  if (view == nullptr || !view->HasLocationMenu()) return false;
  HMENU menu = CreatePopupMenu();
  // True although nothing is shown: the view does have a location menu, so the tap must not go on
  // to the touch regions or the view.
  if (menu == nullptr) return true;
  const bool allLocations = view->ShowsAllLocations();
  BuildLocationsMenu(menu, allLocations ? -1 : g_CurrentSelectedCity, false);
  if (view->OffersAllLocationsItem()) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuString(kAllLocationsItem, menu, allLocations, false, nullptr);
  }
  const POINT origin = WindowOrigin(window);
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN, origin.x + g_locationPopupRect.left,
                 origin.y + g_locationPopupRect.bottom, 0, window, nullptr);
  // TrackPopupMenu returns once the menu has closed, and without TPM_RETURNCMD the choice reaches
  // the window as WM_COMMAND, so the menu can be destroyed here.
  DestroyMenu(menu);
  return true;
}

// The press offered to the current view; true when the view claimed it.
bool OfferPressToView(HWND window, POINT point, bool* handled) {
  *handled = false;
  CNBConsoleView* view = CurrentView();
  if (view == nullptr) return false;
  int item = g_curItem;
  // Two separate answers: the return value says the view owns the gesture, while handled only asks
  // for a repaint. A view may claim a press without needing one.
  const bool claimed = view->OnStylusDown(window, ToViewPoint(point), &item, handled);
  g_curItem = item;
  if (!claimed) return false;
  g_penUnclaimed = false;
  if (*handled) InvalidateRect(window, nullptr, FALSE);
  return true;
}

// The refresh a region of type 5 asks for: everything, one location's weather or its maps.
void StartRegionRefresh(int object, int tab) {
  // Only the signs count, and a negative object wins over any tab. Object 3 with tab -1 starts the
  // weather download, object 3 with tab 0 the map download.
  if (object < 0)
    StartDownloadCommand(NB_SW_MANUALDOWNLOAD, nullptr);
  else if (tab < 0)
    StartDownloadCommand(NB_SW_MANUALDOWNLOADWEATHER, L"99");
  else
    StartDownloadCommand(NB_SW_MANUALDOWNLOADMAP, L"99 99");
}

// A tap on a selection region: the item (sub on a double tap), the view and the location.
void SelectFromRegion(HWND window, bool doubleTap, int object, int tab, int location, int sub) {
  // Negative values leave the current selection alone. With location 4 and sub 12, a single tap
  // selects item 4 and a double tap item 12.
  if (doubleTap && sub >= 0)
    g_curItem = sub;
  else if (location >= 0)
    g_curItem = location;
  if (tab >= 0) g_curView = tab;
  // Tapping the location already selected must not wake the worker again. The request carries the
  // index SelectCity left selected, and the worker loads it ahead of its round.
  if (object >= 0 && object != g_CurrentSelectedCity) {
    SelectCity(object);
    OnReloadWeatherData(g_CurrentSelectedCity);
  }
  DropTitleBackBuffer();
  InvalidateRect(window, nullptr, FALSE);
}

// Hit test of the main touch regions and the region's action; false when no region was hit.
bool ActOnTouchRegion(HWND window, POINT point, bool doubleTap) {
  int type = 0, object = 0, tab = 0, location = 0, sub = 0, spare = 0;
  bool flag = false;
  if (g_mainTouchRegions.HitTest(point.x, point.y, &type, &object, &tab, &location, &sub, &spare, &flag) ==
      nullptr)
    return false;
  bool handled = false;
  switch (type) {
    case kRegionMenu: {
      const POINT origin = WindowOrigin(window);
      ShowMainMenu(g_hInst, window, origin.x + point.x, origin.y + point.y, TPM_LEFTALIGN | TPM_TOPALIGN);
      break;
    }
    case kRegionRefresh:
      StartRegionRefresh(object, tab);
      break;
    case kRegionCommandText:
      // A press the view does not claim is reported as no hit, so OnLButtonDown carries on with
      // it.
      if (!OfferPressToView(window, point, &handled)) return false;  // as a tap on no region
      if (handled) {
        DropTitleBackBuffer();
        DeleteTabStrip();
        InvalidateRect(window, nullptr, FALSE);
      }
      break;
    // Unlike the command text region, this one counts as hit even when the view declines the
    // press, so the view is not offered it a second time.
    case kRegionNestedPage:
      OfferPressToView(window, point, &handled);
      break;
    // Starts no download and sends the worker no request, unlike the refresh region: the current
    // view is reset and painted again.
    case kRegionReload:
      if (CNBConsoleView* view = CurrentView()) view->Reset(kChangeEverything);
      DropTitleBackBuffer();
      InvalidateRect(window, nullptr, FALSE);
      break;
    // All other region types are selections, so a new type that needs its own action must get a
    // case above.
    default:
      SelectFromRegion(window, doubleTap, object, tab, location, sub);
      break;
  }
  return true;
}

}  // namespace

// Digits work in both layouts, letters only in their own. The result is not checked against the
// number of views: key 9 gives tab 8 even when there are six, and the caller has to bring it back
// into range.
int TabForKey(WPARAM key, bool secondLayout) {
  for (int tab = 0; tab < static_cast<int>(sizeof kTabKeys / sizeof kTabKeys[0]); ++tab) {
    const TabKeys& keys = kTabKeys[tab];
    if (key == static_cast<WPARAM>(keys.digit)) return tab;
    if (secondLayout ? IsLetterKey(key, keys.second[0]) || IsLetterKey(key, keys.second[1])
                     : IsLetterKey(key, keys.first))
      return tab;
  }
  return -1;
}

// OnKeyDown asks this only after TabForKey found no tab, so a key in the tab table would win. Code
// 0x3F counts in the first layout only.
bool IsMenuKey(WPARAM key, bool secondLayout) {
  return key == 0x23 || key == 0x2A || key == 0x30 || (!secondLayout && key == 0x3F);
}

// View coordinates start below the title bar unless the view is full screen. With a title bar
// ending at 26, client y 100 becomes 74; x stays as it is.
POINT ToViewPoint(POINT client) {
  CNBConsoleView* view = CurrentView();
  if (view == nullptr || !view->fullScreen) client.y -= g_titleRect.bottom;
  return client;
}

// Moves g_curView to the nearest view with content, starting with the current one. Say views 1 and
// 3 of five have content and g_curView is 4: going forward runs to 5, then wrapping finds view 1,
// while without wrapping the last view, 4, is taken whether it has content or not. Without an
// active location g_curView is left unchanged.
void SelectUsableView(bool forward, bool wrap) {
  // The worker reloads location objects under this lock, so it is held for as long as HasContent
  // may read the location.
  CAutoLock locations(g_csLocations);
  if (g_Cities == nullptr || !IsCityActive(g_CurrentSelectedCity)) return;
  CWeatherForecast* location = g_Cities[g_CurrentSelectedCity];
  const int step = forward ? 1 : -1;
  int index = FindUsable(g_curView, step, location);
  if (!IsValidView(index)) {
    const int last = g_viewCount - 1;
    if (wrap) {
      index = FindUsable(forward ? 0 : last, step, location);
      // The whole list was searched and no view has content, so settle on the end that lies in the
      // direction of travel.
      if (!IsValidView(index)) index = forward ? last : 0;
    } else {
      index = forward ? last : 0;
    }
  }
  // With no views at all, last is -1, and g_curView must not be stored as negative.
  g_curView = index < 0 ? 0 : index;
}

LRESULT OnKeyDown(HWND window, UINT, WPARAM key, LPARAM) {
  // A shown banner uses up the key: it only closes the banner and does not also navigate or change
  // the tab.
  if (DismissAlertPopup(window)) return 0;
  switch (key) {
    case VK_UP:
      OnNavigateUp(window);
      return 0;
    case VK_DOWN:
      OnNavigateDown(window);
      return 0;
    case VK_LEFT:
      OnNavigateLeft(window);
      return 0;
    case VK_RIGHT:
      OnNavigateRight(window);
      return 0;
    case VK_RETURN:
      OnAction(window);
      return 0;
    case kProcessKey:
      return 0;
    default:
      break;
  }
  const bool second = SecondLayout();
  const int tab = TabForKey(key, second);
  if (tab >= 0) {
    g_curView = tab;
    g_curItem = 0;
    // Searches forward from the tab asked for without wrapping, so a tab number beyond the last
    // view ends on the last view.
    SelectUsableView(true, false);
    InvalidateRect(window, nullptr, FALSE);
  } else if (IsMenuKey(key, second)) {
    ShowMainMenuAtTabs(GetLanguageModule(), window);
  }
  return 0;
}

void OnLButtonDown(HWND window, WPARAM, POINT point) {
  g_penDownPoint = point;
  g_penDownTick = GetTickCount();
  g_penUnclaimed = true;
  // A pen timer still running from an earlier press makes this one a double tap. The second press
  // does not restart the timer, so quick taps cannot stretch the interval.
  const bool doubleTap = g_penTimer != 0;
  if (!doubleTap) g_penTimer = SetTimer(window, kPenTimerId, kPenTimerMs, nullptr);

  CNBConsoleView* view = CurrentView();
  // A shown banner takes the tap, unless the view's own control has it.
  if ((view == nullptr || view->child == nullptr) && DismissAlertPopup(window)) return;
  // The tap is used up only when the menu was really shown; otherwise it goes on to the tests
  // below.
  if ((ViewOptions() & kViewOptionTabStrip) != 0 && PtInRect(&g_tabPopupRect, point) &&
      ShowMainMenuAtTabs(g_hInst, window))
    return;
  if (PtInRect(&g_menuPopupRect, point)) {
    const POINT origin = WindowOrigin(window);
    if (ShowMainMenu(g_hInst, window, origin.x + g_menuPopupRect.left + ScaleX(kTitleMenuOffsetPx),
                     origin.y + g_menuPopupRect.top + ScaleY(kTitleMenuOffsetPx),
                     TPM_LEFTALIGN | TPM_TOPALIGN))
      return;
  }
  if (PtInRect(&g_locationPopupRect, point)) {
    // If the view offers no location menu, the tap skips the title bar branch and goes on to the
    // touch regions and the view.
    if (ShowLocationsPopup(window)) return;
  } else if (PtInRect(&g_titleRect, point)) {
    if (view != nullptr) {
      RECT frame{};
      GetWindowRect(window, &frame);
      view->OnContextMenu(window, POINT{frame.right, frame.top + ScaleY(kContextMenuOffsetY)}, g_curItem);
    }
    // A tap elsewhere on the title bar ends here even when there is no view to show a context
    // menu.
    return;
  }
  if (ActOnTouchRegion(window, point, doubleTap)) return;
  bool handled = false;
  OfferPressToView(window, point, &handled);
}

void OnLButtonUp(HWND window, WPARAM, POINT point) {
  CNBConsoleView* view = CurrentView();
  const bool claimed = !g_penUnclaimed;
  // Unsigned subtraction stays right when the tick count wraps: a press at 0xFFFFFFF0 and a
  // release at 0x10 are 32 ms apart.
  if (view != nullptr && GetTickCount() - g_penDownTick < kSwipeWindowMs &&
      view->AllowsLocationSwipe(g_curItem)) {
    const int dx = g_penDownPoint.x - point.x;
    const int dy = g_penDownPoint.y - point.y;
    const int threshold = ScaleX(kSwipeThresholdPx);
    if ((dx > threshold || dx < -threshold) && (dy > threshold || dy < -threshold)) {
      int item = g_curItem;
      // The swipe ends the gesture without OnStylusUp, so a view that claimed the press is first
      // moved back to where it began.
      if (claimed) view->OnStylusMove(window, ToViewPoint(g_penDownPoint), &item);
      g_curItem = item;
      {
        CAutoLock locations(g_csLocations);
        // dx is press minus release, so a pen moving left is positive: from x 200 to 80 gives 120
        // and passes true.
        GetNextCity(dx > 0);
      }
      // The new location may have no content for the current tab, so a usable one is looked for
      // from there on.
      SelectUsableView(true, false);
      DropTitleBackBuffer();
      InvalidateRect(window, nullptr, FALSE);
      // A swipe also works on a press no view claimed, so the flag has to be cleared here.
      g_penUnclaimed = false;
      return;
    }
  }
  // Flick comes before tap: once DetectFlick accepts the movement, OnStylusUp is not called. The
  // early returns in this block need no reset, because claimed means the flag is already clear.
  if (claimed && view != nullptr) {
    int item = g_curItem;
    int dxSign = 0, dySign = 0;
    if (view->DetectFlick(ToViewPoint(point), &dxSign, &dySign, item)) {
      view->OnStylusMove(window, ToViewPoint(g_penDownPoint), &item);
      g_curItem = item;
      view->OnFlick(window, dxSign, dySign);
      return;
    }
    if (view->OnStylusUp(window, ToViewPoint(point), &item)) {
      view->OnStylusMove(window, ToViewPoint(g_penDownPoint), &item);
      g_curItem = item;
      view->Invalidate(g_curItem, window, nullptr, false);
      return;
    }
    g_curItem = item;
  }
  g_penUnclaimed = false;
}

void OnNavigateUp(HWND window) {
  if (NavigateView(window, &CNBConsoleView::NavigateUp)) DropTitleBackBuffer();
}

void OnNavigateDown(HWND window) {
  if (NavigateView(window, &CNBConsoleView::NavigateDown)) DropTitleBackBuffer();
}

// The view has the first say. A key it does not use goes to the previous tab, except in a
// full-screen view, which keeps its tab.
void OnNavigateLeft(HWND window) {
  CNBConsoleView* view = CurrentView();
  if (!NavigateView(window, &CNBConsoleView::NavigateLeft) && (view == nullptr || !view->fullScreen))
    ChangeTab(window, -1);
}

void OnNavigateRight(HWND window) {
  CNBConsoleView* view = CurrentView();
  if (!NavigateView(window, &CNBConsoleView::NavigateRight) && (view == nullptr || !view->fullScreen))
    ChangeTab(window, 1);
}

void OnAction(HWND window) {
  CNBConsoleView* view = CurrentView();
  if (view == nullptr) return;
  int item = g_curItem;
  const bool handled = view->Action(window, &item);
  g_curItem = item;
  if (!handled) return;
  // An action can switch the view into or out of full screen. The layout is worked out again only
  // when that differs from the remembered state; otherwise updating the soft keys is enough.
  if (view->fullScreen != g_curViewFullScreen) {
    g_curViewFullScreen = view->fullScreen;
    UpdateFullScreenLayout();
  } else {
    UpdateSoftKeys();
  }
  view->Invalidate(g_curItem, window, nullptr, false);
}
