// Drawing routines that the views and the shell share. UI thread; they draw into the DC they are
// given and leave its selections as they found them.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/types.h"

// A line of 1 px (scaled by the vertical resolution) in the rows just above y, from left to right;
// row y itself is left alone.
void DrawSeparatorLine(HDC dc, int y, int left, int right, COLORREF colour);
