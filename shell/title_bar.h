// The title bar: the current view's title on the left, its subtitle (often a time) on the right,
// its icons at either end. Drawn into the title back buffer (shell/paint.h). UI thread, with
// g_csLocations held (the view reads its location for the title).
#pragma once

#include "platform/types.h"

// False (nothing drawn) when the current view gives no title. Sets g_titleShowsTime.
bool DrawTitleBar(HDC dc, const RECT& rect);
