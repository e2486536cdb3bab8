/*
 * Draws the status icon from a cached picture and renders a new one when the state differs from
 * the cached one. The picture starts with the strip's own background, so the tab strip should be
 * built before this runs. The cache and g_lastIndicatorState change together, and freeing the
 * cache resets both.
 */
#include "shell/update_indicator.h"

#include "core/nimbrel_options.h"
#include "core/shell_state.h"
#include "graphics/my_hdc.h"
#include "graphics/update_status_icon.h"
#include "platform/win/winuser.h"
#include "shell/layout.h"
#include "shell/tab_strip.h"
#include "shell/timers.h"

TMyHdc* g_updateIndicatorCache = nullptr;
int g_lastIndicatorState = -1;

namespace {

constexpr int kLit = 1;
constexpr int kDark = 2;

}  // namespace

void DrawUpdateIndicator(HDC dc) {
  const int inset = g_tabStrip != nullptr ? g_tabStrip->inset : 0;
  g_statusIconRect = RECT{g_tabStripRect.left, g_tabStripRect.top + ScaleY(1),
                          g_tabStripRect.left + inset - ScaleX(1), g_tabStripRect.bottom};
  const SIZE size = g_statusIconSize;
  const int x = g_statusIconRect.left + (g_statusIconRect.right - g_statusIconRect.left - size.cx) / 2;
  const int y = g_statusIconRect.top + (g_statusIconRect.bottom - g_statusIconRect.top - size.cy) / 2;
  const int state = g_updateIndicatorState;

  if (g_updateIndicatorCache != nullptr) {
    // The cache keeps the lit picture through the dark phase, so the next lit phase is a plain
    // copy and blinking does not render the icon again.
    if (g_lastIndicatorState == kLit && state == kDark) return;
    BitBlt(dc, x, y, size.cx, size.cy, g_updateIndicatorCache->hdc, 0, 0, SRCCOPY);
    if (g_lastIndicatorState == state) return;
  }

  auto* picture = new TMyHdc(dc, size.cx, size.cy, true, kTabStripGrey);
  if (!picture->IsValid()) {
    delete picture;
    return;
  }
  if (g_tabStrip != nullptr && g_tabStrip->bitmap != nullptr) {
    // The source position is relative to the strip, because the strip's bitmap starts at its top
    // left corner.
    BitBlt(picture->hdc, 0, 0, size.cx, size.cy, g_tabStrip->bitmap->hdc, x - g_tabStripRect.left,
           y - g_tabStripRect.top, SRCCOPY);
  }
  DrawUpdateStatusIcon(picture->hdc, state, RECT{0, 0, size.cx, size.cy});
  BitBlt(dc, x, y, size.cx, size.cy, picture->hdc, 0, 0, SRCCOPY);
  // Read again because drawing the icon can change the size. A picture made for the old size is
  // thrown away and a repaint is requested, which then uses the new size.
  const SIZE after = g_statusIconSize;
  // Has to come before the new picture is stored, since it deletes the cache and sets the state to
  // -1.
  FreeUpdateIndicatorCache();
  if (after.cx != size.cx || after.cy != size.cy) {
    delete picture;
    InvalidateRect(g_hWnd, &g_indicatorRect, FALSE);
    return;
  }
  g_updateIndicatorCache = picture;
  g_lastIndicatorState = state;
}

void FreeUpdateIndicatorCache() {
  delete g_updateIndicatorCache;
  g_updateIndicatorCache = nullptr;
  g_lastIndicatorState = -1;
}
