// Keypad and stylus input of the main window, and the search for a usable view that every tab
// and location change uses.
//
// Keys: the arrows and the action key go to the view first (then change the tab), digits and
// letters pick a tab by the keypad layout (view option bit 0x02000000), '#', '*', '0' (and '?' in
// the first layout) open the main popup menu. The stylus: a press opens a menu, acts on a touch
// region or is offered to the view; the release is a location swipe (a quick diagonal stroke), a
// flick or a plain release of the view's press. A shown alert banner takes the first key or tap.
#pragma once

#include "platform/win/winuser.h"

// Last stylus press, in client coordinates, and its tick count.
extern POINT g_penDownPoint;
extern DWORD g_penDownTick;
// Set at every press until the current view claims it; while set, moves go nowhere.
extern bool g_penUnclaimed;

// The pen timer runs this long after a press; a press while it runs is a double tap.
constexpr UINT kPenTimerMs = 200;
// A location swipe: within this time, beyond this distance on both axes (fixed pixels).
constexpr DWORD kSwipeWindowMs = 500;
constexpr int kSwipeThresholdPx = 20;

// View option bit: the second keypad layout.
constexpr DWORD kViewOptionSecondKeypad = 0x02000000u;

LRESULT OnKeyDown(HWND window, UINT message, WPARAM key, LPARAM data);
void OnLButtonDown(HWND window, WPARAM keys, POINT point);
void OnLButtonUp(HWND window, WPARAM keys, POINT point);
void OnNavigateUp(HWND window);
void OnNavigateDown(HWND window);
void OnNavigateLeft(HWND window);
void OnNavigateRight(HWND window);
void OnAction(HWND window);
// Moves g_curView to a view with content for the selected location: nothing without an active
// selected location; past either end, with wrap from the other end, else clamped.
void SelectUsableView(bool forward, bool wrap);

// The tab a key selects in the layout (-1 none), and whether it opens the main popup menu.
int TabForKey(WPARAM key, bool secondLayout);
bool IsMenuKey(WPARAM key, bool secondLayout);
// A point of the main window in view coordinates (below the title bar unless full screen).
POINT ToViewPoint(POINT client);
