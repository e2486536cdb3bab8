// A rectangle and an ellipse blended over a DC with one constant alpha (0..255).
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/types.h"

// False when width or height is below 1 or the rectangle cannot be captured.
bool FillRectTranslucent(HDC hdc, int x, int y, int width, int height, COLORREF colour, int alpha);
// False when width or height is below 1, the DC cannot do bit blits or the work DC cannot be
// made.
bool DrawTranslucentEllipse(HDC hdc, int x, int y, int width, int height, COLORREF colour, int alpha);
