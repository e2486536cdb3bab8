// The update status icon in the title bar: its picture for a state (up to date, updating,
// outdated), its drawing, and its place and size, which the title bar, a skin's settings button
// and the skin error screen move. UI thread only.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/types.h"

// Icon states: 0 up to date, 1 updating, 2 outdated (the dark phase of the blinking indicator).
enum UpdateStatusState { kStatusUpToDate = 0, kStatusUpdating = 1, kStatusOutdated = 2 };

// The icon's width and height: 16, 32 on a high-resolution screen.
extern SIZE g_statusIconSize;
// Where the icon sits in the title bar.
extern RECT g_statusIconRect;
// The status area beside it: (0, 0, s + 4 px, s + 5 px), set up while its top equals its bottom.
extern RECT g_statusAreaRect;

// 16, or 32 on a high-resolution screen.
int DefaultStatusIconSize();
// The picture of a state: the graphics-library id and the file "<IconPath>\default\<name>[_vga].PNG"
// (capacity characters).
void GetUpdateStatusIcon(int state, int* outResourceId, wchar_t* outPath, int capacity);
// Draws the icon of the state centred in the rectangle (file, then library bitmap, then library
// image); state 2 draws nothing. Puts the icon size back to the default when it was changed.
void DrawUpdateStatusIcon(HDC hdc, int state, const RECT& rect);
// Recomputes g_statusIconRect from its left and top (0, 0 with reset) and the icon size.
void UpdateStatusIconLayout(bool reset);
