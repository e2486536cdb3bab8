// Layout and painting of the main window: the title bar, the current view's area, the tab strip
// with the update indicator, and the loading screen shown before the views exist.
//
// What is here now: the first paint (loading screen, view creation), the tab switch's
// SaveState/Deactivate/Activate, the view's cache generation under g_csLocations and its Paint.
// The title bar, the tab strip, the alert popup and the low-memory release are still to come;
// their state is kept here so that the shell's handlers can already drop it.
#pragma once

#include "graphics/touch_region_list.h"
#include "platform/win/winuser.h"

class TMyHdc;

// Client coordinates, written by CalculateLayout.
extern RECT g_tabStripRect;
extern RECT g_indicatorRect;
extern RECT g_tabPopupRect;
extern RECT g_viewRect;
extern RECT g_titleRect;
extern RECT g_menuPopupRect;
extern RECT g_locationPopupRect;
extern bool g_landscape;

// The drawn title bar, dropped whenever the title may change.
extern TMyHdc* g_backBuffer;
extern bool g_titleShowsTime;
extern int g_lastPaintedLocation;
extern int g_lastPaintedView;
extern int g_lastPaintedItem;
extern bool g_doneButtonShown;
extern bool g_curViewFullScreen;
extern TMyHdc* g_updateIndicatorCache;
extern int g_lastIndicatorState;
// The main window's touch regions, registered while it paints.
extern CTouchRegionList g_mainTouchRegions;

void OnPaint(HWND window);
void CalculateLayout(HWND window);
// The view's GenerateCache under g_csLocations, with the selected location (views before
// g_firstAllLocationsView) or all locations, each loaded first when it never was.
void GenerateViewCache(int index, HWND window, HDC dc);
void DrawLoadingScreen(HDC dc, const RECT& rect);

void DropTitleBackBuffer();
void FreeUpdateIndicatorCache();
// Back to the state before the first paint.
void ResetPaintState();
