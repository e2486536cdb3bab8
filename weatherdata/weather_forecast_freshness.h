// Constants and small rules shared by the freshness and alert operations of CWeatherForecast
// (declared in weather_forecast.h).
#pragma once

#include "platform/types.h"
#include "weatherdata/weather_record.h"

// A registry stamp is newer than the loaded one when it lies more than this many hours later.
constexpr float kNewerDataMarginHours = 0.1f;
// A rate above this many minutes (about 1900 years) means no update due: adding it could overflow
// the date arithmetic.
constexpr DWORD kMaxRateMinutes = 1000000000u;

// 5000-01-01 00:00:00: no update due.
SYSTEMTIME NoUpdateDueTime();
// An age state that says the data has an age to show: fresh, due soon or old (1, 2, 3).
bool IsShownAgeState(int state);
