// Constants and small rules shared by the freshness and alert operations of CWeatherForecast
// (declared in weather_forecast.h).
#pragma once

#include "platform/types.h"

// A registry stamp is newer than the loaded one when it lies more than this many hours later.
constexpr float kNewerDataMarginHours = 0.1f;
// The warning time before an update rate runs out: longer in scheduled update mode.
constexpr DWORD kAgeWarningSeconds = 600;
constexpr DWORD kAgeWarningSecondsScheduled = 1800;
// Added rates are capped so that a hostile rate cannot overflow the date arithmetic; a due time
// this far ahead is later than the "never" mark anyway.
constexpr DWORD kMaxRateMinutes = 1500000000u;

// kAgeWarningSecondsScheduled when UpdateType bit 0x800 is set, else kAgeWarningSeconds.
DWORD GetAgeWarningSeconds();
// 5000-01-01 00:00:00: no update due.
SYSTEMTIME NoUpdateDueTime();
// An age state that says the data has an age to show: fresh, due soon or old (1, 2, 3).
bool IsShownAgeState(int state);
