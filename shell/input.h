// Keypad and stylus input of the main window, and the search for a usable view that every tab
// and location change uses.
//
// What is here now: the arrow and action keys (view first, then a tab change), the dismissal of a
// shown alert banner by the first key or tap, and the usable-view search. The keypad layouts, the
// stylus press and release with their hit areas, swipes and flicks are still to come.
#pragma once

#include "platform/win/winuser.h"

// Last stylus press, in client coordinates, and its tick count.
extern POINT g_penDownPoint;
extern DWORD g_penDownTick;
// Set at every press until the current view claims it; while set, moves go nowhere.
extern bool g_penUnclaimed;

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
