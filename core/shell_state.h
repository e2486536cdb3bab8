// Shell state that code below the shell reads: the main window, the current view and item, and
// the view index of each view kind. The shell writes them on the UI thread; the skin engine and
// the views read them there too. The data worker reads the current view and item while it marks
// the view dirty, so those two are atomic (a view operation that takes the item by address gets
// a copy, which the caller writes back).
#pragma once

#include <atomic>

#include "platform/types.h"

// The main window; null until it is created and after it is destroyed.
extern HWND g_hWnd;
// Index of the current view in the view list and its current item.
extern std::atomic<int> g_curView;
extern std::atomic<int> g_curItem;

// Entries of g_viewIndexByKind.
enum ViewKindSlot {
  kViewSlotFirstCustom = 0,
  kViewSlotMetar = 1,
  kViewSlotMaps = 2,
  kViewSlotForecast = 3,
  kViewSlotEarthquakes = 4,
  kViewSlotForecasts = 5,
  kViewSlotMapsOverview = 6,
  kViewSlotCount = 7,
};
// View index of each view kind, -1 where that view is not in the list.
extern int g_viewIndexByKind[kViewSlotCount];
