// WM_PAINT of the main window: the view list made at the first paint, tab switches with their
// deactivate and activate calls, the current view's cache generated under g_csLocations, then the
// tab strip with the update indicator, the title bar (from its back buffer), the view and the
// alert popup; hidden views release their caches when memory runs short. UI thread.
//
// OnPaint holds g_csLocations from the layout to the alert popup, so the data worker never loads a
// location while the tab strip, the title or the view read it.
#pragma once

#include "graphics/touch_region_list.h"
#include "platform/sys/device_state.h"
#include "platform/win/winuser.h"
#include "shell/layout.h"

class TMyHdc;

// The drawn title bar, dropped whenever the title may change.
extern TMyHdc* g_backBuffer;
// The current title holds the time (the minute tick drops the back buffer then).
extern bool g_titleShowsTime;
extern int g_lastPaintedLocation;
extern int g_lastPaintedView;
extern int g_lastPaintedItem;
// The last Done-button answer applied.
extern bool g_doneButtonShown;
extern bool g_curViewFullScreen;
// The main window's touch regions (tab strip or alert banner), registered while it paints.
extern CTouchRegionList g_mainTouchRegions;

// Hidden views release their caches while either figure is at or below this.
constexpr SIZE_T kLowMemoryBytes = 4194304;
constexpr int kLowMemoryViewsVisited = 20;

void OnPaint(HWND window);
// The view's GenerateCache under g_csLocations, with the selected location (views before
// g_firstAllLocationsView) or all locations, each loaded first when it never was.
void GenerateViewCache(int index, HWND window, HDC dc);
// While memory is short, hidden views release their caches, lowest index first.
void ReleaseHiddenCachesWhileMemoryIsLow();

// A view has been painted (the loading screen is gone).
bool ViewFrameShown();

void DropTitleBackBuffer();
// Back to the state before the first paint.
void ResetPaintState();

// Tests replace the memory figures; null puts the platform's back.
using MemoryStatusReader = void (*)(MEMORYSTATUS* status);
void SetMemoryStatusReader(MemoryStatusReader reader);
