// The main window's timers: the minute timer (every view's minute operation, the selected
// location's data-age states, the automatic update policy), the blink timer of the update
// indicator and the pen timer of double taps; and the alert popup's state.
//
// What is here now: the three timers and the age-state refresh. The alert popup is still to
// come; its bitmaps are kept here so that the shell can already free them.
#pragma once

#include "platform/win/winuser.h"

class TMyHdc;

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
extern TMyHdc* g_alertPopupBitmap;
extern TMyHdc* g_prevAlertPopupBitmap;
extern int g_alertEventId;

// WM_TIMER; true for the blink and the minute timer.
bool OnTimer(HWND window, UINT_PTR timer);
// Starts the blink timer unless it runs.
void StartBlinkTimer(HWND window);
void UpdateSelectedLocationAgeStates(HWND window);
// The minute and blink timers of the main window.
void KillShellTimers();
void FreeAlertPopupBitmaps();
