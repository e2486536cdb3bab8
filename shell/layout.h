// The bands of the main window, in client coordinates: the title bar at the top (with the hit
// areas of the main popup menu and the location popup inside it), the current view's area, and
// the bottom bar with the tab strip whose left end holds the update indicator. UI thread.
#pragma once

#include "platform/types.h"

extern RECT g_tabStripRect;
extern RECT g_indicatorRect;
// The indicator's square again: the hit area of the tab popup.
extern RECT g_tabPopupRect;
extern RECT g_viewRect;
extern RECT g_titleRect;
extern RECT g_menuPopupRect;
extern RECT g_locationPopupRect;
// Client width above 1.3 x client height.
extern bool g_landscape;

// View option bits of the layout (BXViewSettings).
constexpr DWORD kViewOptionLargeTabs = 0x00000001u;
constexpr DWORD kViewOptionTabCaptions = 0x40000000u;
constexpr DWORD kViewOptionTabStrip = 0x80000000u;

// Bar height in fixed pixels before the large-tab factor.
constexpr int kBarHeightPx = 26;
constexpr int kBarHeightPxHighDpi = 42;

// Recomputes the rectangles above from the client area, the screen resolution, the view options
// and the current view (its tab strip and heading bar answers, its full-screen byte).
void CalculateLayout(HWND window);
// The tab strip shows: the option asks for it and the current view wants it.
bool TabStripShown();
