// The animation state that every maps view shares, the animation timer's procedure and the frame
// arithmetic of the animation controls.
//
// UI thread only: the timer is a window timer of the main window, so its procedure runs there
// too. The animated map is named by (location index, map index) rather than by its object, which
// the data worker replaces when it reloads the location list; it is looked up under
// g_csLocations whenever it is needed.
#pragma once

#include "graphics/my_hdc.h"
#include "platform/types.h"

class CNBMapImage;

// The map being animated; -1 for none.
struct NBAnimatedMap {
  int location = -1;
  int map = -1;
};

// The decoded frame at the image's own size (not valid: none).
extern TMyHdc g_animFrameImage;
// Frame number of the series; -1 for none.
extern int g_animFrameIndex;
// Ticks left to hold the newest frame.
extern int g_animHoldTicks;
extern NBAnimatedMap g_animMap;

constexpr UINT_PTR kMapAnimationTimerId = 3242;
// The newest frame stays this many intervals.
constexpr int kNewestFrameHoldTicks = 3;

// No frame image, frame index -1, no held ticks (the view list build).
void ResetMapsAnimation();
// Each tick: counts a hold down, or moves to the next frame (holding the newest one); drops the
// frame image and invalidates the window.
void CALLBACK MapAnimationTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
// The animated map's object while its location is still at its index; the caller holds
// g_csLocations.
CNBMapImage* FindAnimatedMap();

// A frame count from the registry; below 1 counts as 1.
int SaneFrameCount(int total);
// A zoom that is not finite or not above 0 counts as 1.0.
double SaneZoom(double zoom);
// frame moved by step within 0..total-1, wrapping either way.
int StepFrame(int frame, int step, int total);
// How far the progress bar reaches, 0 to 1: ((frame - newest - 1) modulo total) / total, the
// modulo non-negative, so the oldest frame (newest + 1) is empty and the newest nearly full.
double BannerProgress(int frame, int newest, int total);
// The control under x: the control image of controlWidth starts at zonesLeft and has five equal
// zones (an integer fifth each), 1 play or stop, 2 back, 3 forward, 4 oldest, 5 newest. 0 left of
// the image, 6 beyond the fifth zone.
int ControlStripZone(int x, int zonesLeft, int controlWidth);
