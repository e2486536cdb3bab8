// The update indicator: the status icon at the tab strip's left end, blinking while the updater
// runs (g_updateIndicatorState, shell/timers.h). Its picture is cached with the state it shows.
// UI thread.
#pragma once

#include "platform/types.h"

class TMyHdc;

extern TMyHdc* g_updateIndicatorCache;
// The state g_updateIndicatorCache shows; -1 without a cache.
extern int g_lastIndicatorState;

// Draws the icon of the current state over the strip's background, centred in g_statusIconRect
// (graphics/update_status_icon.h), which becomes the strip's inset at its left end; the dark blink phase
// after the lit one draws nothing, so the strip's own background shows.
void DrawUpdateIndicator(HDC dc);
void FreeUpdateIndicatorCache();
