// The update indicator: the status icon at the tab strip's left end, blinking while the updater
// runs (g_updateIndicatorState, shell/timers.h). Its picture is cached with the state it shows.
// UI thread.
#pragma once

#include "platform/types.h"

class TMyHdc;

extern TMyHdc* g_updateIndicatorCache;
// The state g_updateIndicatorCache shows; -1 without a cache.
extern int g_lastIndicatorState;
// Where the status icon sits: the strip's inset at its left end, below its top line.
extern RECT g_statusIconRect;

// Draws the icon of the current state over the strip's background; the dark blink phase after the
// lit one draws nothing, so the strip's own background shows.
void DrawUpdateIndicator(HDC dc);
void FreeUpdateIndicatorCache();
