// A block of text centred under the top edge of a rectangle, one measured line high.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/types.h"

// Measures the text as one line (DT_CALCRECT), then draws it with DT_CENTER | DT_WORDBREAK in
// the rectangle's left, top and right and the measured height. Returns true.
bool DrawTextTopCentred(HDC hdc, const wchar_t* text, const RECT& rect);
