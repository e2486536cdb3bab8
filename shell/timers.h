// The main window's timers: the minute timer (every view's minute operation, the selected
// location's data-age states, the automatic update policy), the blink timer of the update
// indicator and the pen timer of double taps. UI thread.
//
//   timer   id   period                                   started                 stopped
//   minute  126  1000 ms, 60,000 ms after the first       window creation         ClearUp
//                minute change
//   blink   2    1000 ms                                  "Nimbrel Updating"      first tick while idle
//   pen     33   200 ms                                   a stylus press          its first tick
#pragma once

#include "platform/win/winuser.h"

constexpr UINT_PTR kMinuteTimerId = 126;
constexpr UINT kMinuteTimerFirstMs = 1000;
constexpr UINT kMinuteTimerMs = 60000;
constexpr UINT_PTR kBlinkTimerId = 2;
constexpr UINT kBlinkTimerMs = 1000;
constexpr UINT_PTR kPenTimerId = 33;

// What SetTimer returned; 0 while the timer is not running.
extern UINT_PTR g_minuteTimer;
extern UINT_PTR g_blinkTimer;
extern UINT_PTR g_penTimer;
// Local time of the last minute timer tick.
extern SYSTEMTIME g_minuteTickTime;
// 0 idle, 1 and 2 the blink phases (1 shows the status icon).
extern int g_updateIndicatorState;

// WM_TIMER; true for the blink and the minute timer.
bool OnTimer(HWND window, UINT_PTR timer);
// Starts the blink timer unless it runs.
void StartBlinkTimer(HWND window);
void UpdateSelectedLocationAgeStates(HWND window);
// The minute and blink timers of the main window.
void KillShellTimers();
