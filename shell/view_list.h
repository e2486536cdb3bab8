// The main window's list of tab views, in tab order, and the operations on the whole list.
//
// The list is built and destroyed on the UI thread only, under g_csLocations, because the data
// worker marks the current view dirty while it holds that lock: it never reaches a view that is
// being deleted. The UI thread reads the list without the lock.
//
// Lock order, for every thread:
//   g_csLocations -> composite view lock -> view lock -> location lock
// (the skin painter re-enters g_csLocations inside its layout lock, which is taken after it).
#pragma once

#include <atomic>

#include "core/shell_state.h"
#include "platform/types.h"

class CNBConsoleView;

constexpr int kMaxViews = 16;

// The views in tab order; entries from g_viewCount on are null. The shell owns them.
extern CNBConsoleView* g_views[kMaxViews];
extern std::atomic<int> g_viewCount;
// Index of the first view that shows all locations; the views before it show the selected one.
extern int g_firstAllLocationsView;

// Destroys the old list and builds the new one: a view for skinPath (when not empty), the
// configured custom views up to the first that is missing or rejected, then METAR, Forecast,
// maps, Forecasts, maps overview and earthquakes. Every view gets the main window's view
// rectangle.
void CreateViews(HWND window, const wchar_t* skinPath);
// Deletes every view and the tab strip made of them; g_viewCount becomes 0.
void DestroyViews();
// The view index of a view kind (views/view_factory.h); for a custom kind, the custom view
// number item (the first custom view when item names none).
int GetTabIndex(int kind, int item);
bool IsValidView(int index);
// g_views[g_curView] when valid, else null.
CNBConsoleView* CurrentView();

void SaveAllStates();
// Reset(-1) of every view; frees the title back buffer, the tab strip's bitmap and the alert
// popup bitmaps.
void ResetAllViews();
// SaveAllStates, ResetAllViews, DestroyViews, the tab strip, the minute and blink timers and the
// update indicator's picture. Safe to call again and before anything exists.
void ClearUp();
