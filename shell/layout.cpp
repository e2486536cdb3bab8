/*
 * Splits the client area into bands and leaves them in globals that stand until the next
 * CalculateLayout. The bottom bar is measured first, because the view's area ends there while the
 * tab strip shows and at the client's edge otherwise; the heading is then cut from the top of the
 * view's area.
 */
#include "shell/layout.h"

#include "core/nimbrel_options.h"
#include "core/view_settings.h"
#include "platform/win/winuser.h"
#include "shell/view_list.h"
#include "views/nb_console_view.h"

RECT g_tabStripRect{};
RECT g_indicatorRect{};
RECT g_tabPopupRect{};
RECT g_viewRect{};
RECT g_titleRect{};
RECT g_menuPopupRect{};
RECT g_locationPopupRect{};
bool g_landscape = false;

namespace {

constexpr double kLandscapeRatio = 1.3;
constexpr double kLargeTabFactor = 1.5;
constexpr int kTitlePx = 20;
constexpr int kTitlePxLandscape = 16;
constexpr int kMenuPopupPx = 20;

}  // namespace

bool TabStripShown() {
  CNBConsoleView* view = CurrentView();
  return (g_viewSettings.BXViewSettings & kViewOptionTabStrip) != 0 && view != nullptr &&
         view->ShowsTabStrip(g_curItem);
}

void CalculateLayout(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  const LONG left = client.left, top = client.top, right = client.right, bottom = client.bottom;
  // A 320 x 240 client counts as landscape (320 > 312), a square one does not.
  g_landscape = static_cast<double>(right - left) > kLandscapeRatio * static_cast<double>(bottom - top);

  const double factor = (g_viewSettings.BXViewSettings & kViewOptionLargeTabs) != 0 ? kLargeTabFactor : 1.0;
  const int bar = g_isHighDpi ? kBarHeightPxHighDpi : kBarHeightPx;
  // With large tabs at normal resolution the bar is 26 * 1.5 = 39 pixels high, so a client bottom
  // of 320 puts its top at 281.
  const LONG barTop = static_cast<LONG>(static_cast<double>(bottom) - bar * factor);
  g_tabStripRect = RECT{left, barTop, right, bottom};
  g_indicatorRect = RECT{left, barTop, left + (bottom - barTop), bottom};
  g_tabPopupRect = g_indicatorRect;

  const LONG viewBottom = TabStripShown() ? barTop : bottom;
  g_viewRect = RECT{left, top, right, viewBottom};

  CNBConsoleView* view = CurrentView();
  if (view != nullptr && !view->fullScreen) {
    g_titleRect = RECT{left, top, right, viewBottom};
    g_locationPopupRect = g_titleRect;
    const LONG titleBottom =
        view->ShowsTopHeadingBar(g_curItem) ? top + ScaleY(g_landscape ? kTitlePxLandscape : kTitlePx) : top;
    g_titleRect.bottom = titleBottom;
    g_locationPopupRect.bottom = titleBottom;
    g_locationPopupRect.left = left + ScaleX(kMenuPopupPx);
    // Half of what is right of the menu area: for a width of 240 and a left edge of 20 this gives
    // 130.
    g_locationPopupRect.right = g_locationPopupRect.left + (right - g_locationPopupRect.left) / 2;
    g_menuPopupRect = RECT{left, top, left + ScaleX(kMenuPopupPx), titleBottom};
    g_viewRect.top = titleBottom;
  } else {
    // The title and location rectangles keep their earlier values here, while the menu stays
    // reachable through a corner square.
    g_menuPopupRect = RECT{left, top, left + ScaleX(kMenuPopupPx), top + ScaleY(kMenuPopupPx)};
  }
}
