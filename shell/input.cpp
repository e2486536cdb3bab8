#include "shell/input.h"

#include "core/auto_lock.h"
#include "shell/alert_popup.h"
#include "shell/menus.h"
#include "shell/paint.h"
#include "shell/view_list.h"
#include "views/nb_console_view.h"
#include "weatherdata/location_list.h"

POINT g_penDownPoint{};
DWORD g_penDownTick = 0;
bool g_penUnclaimed = false;

namespace {

// Steps from g_curView while the view there has no content; returns the first index that has,
// or the index past the end it ran to.
int FindUsable(int from, int step, CWeatherForecast* location) {
  int index = from;
  while (IsValidView(index) && !g_views[index]->HasContent(location, g_CurrentSelectedCity)) index += step;
  return index;
}

void ChangeTab(HWND window, int step) {
  DropTitleBackBuffer();
  g_curView = g_curView + step;
  SelectUsableView(step > 0, true);
  g_curItem = 0;
  InvalidateRect(window, nullptr, FALSE);
}

using Navigate = bool (CNBConsoleView::*)(int*, int);

bool NavigateView(HWND window, Navigate navigate) {
  CNBConsoleView* view = CurrentView();
  if (view == nullptr) return false;
  int item = g_curItem;
  const bool handled = (view->*navigate)(&item, 0);
  g_curItem = item;
  if (handled) view->Invalidate(g_curItem, window, nullptr, false);
  return handled;
}

}  // namespace

void SelectUsableView(bool forward, bool wrap) {
  CAutoLock locations(g_csLocations);
  if (g_Cities == nullptr || !IsCityActive(g_CurrentSelectedCity)) return;
  CWeatherForecast* location = g_Cities[g_CurrentSelectedCity];
  const int step = forward ? 1 : -1;
  int index = FindUsable(g_curView, step, location);
  if (!IsValidView(index)) {
    const int last = g_viewCount - 1;
    if (wrap) {
      index = FindUsable(forward ? 0 : last, step, location);
      if (!IsValidView(index)) index = forward ? last : 0;
    } else {
      index = forward ? last : 0;
    }
  }
  g_curView = index < 0 ? 0 : index;
}

LRESULT OnKeyDown(HWND window, UINT, WPARAM key, LPARAM) {
  if (DismissAlertPopup(window)) return 0;
  switch (key) {
    case VK_UP:
      OnNavigateUp(window);
      break;
    case VK_DOWN:
      OnNavigateDown(window);
      break;
    case VK_LEFT:
      OnNavigateLeft(window);
      break;
    case VK_RIGHT:
      OnNavigateRight(window);
      break;
    case VK_RETURN:
      OnAction(window);
      break;
    default:
      break;
  }
  return 0;
}

void OnLButtonDown(HWND window, WPARAM, POINT point) {
  g_penDownPoint = point;
  g_penUnclaimed = true;
  CNBConsoleView* view = CurrentView();
  // A shown banner takes the tap, unless the view's own control has it.
  if (view == nullptr || view->child == nullptr) DismissAlertPopup(window);
}

void OnLButtonUp(HWND, WPARAM, POINT) { g_penUnclaimed = false; }

void OnNavigateUp(HWND window) {
  if (NavigateView(window, &CNBConsoleView::NavigateUp)) DropTitleBackBuffer();
}

void OnNavigateDown(HWND window) {
  if (NavigateView(window, &CNBConsoleView::NavigateDown)) DropTitleBackBuffer();
}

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
  if (view->fullScreen != g_curViewFullScreen) {
    g_curViewFullScreen = view->fullScreen;
    UpdateFullScreenLayout();
  } else {
    UpdateSoftKeys();
  }
  view->Invalidate(g_curItem, window, nullptr, false);
}
