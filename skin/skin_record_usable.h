// Whether a location's record can be shown by a skin, and the record a page starts with.
#pragma once

#include "platform/types.h"

class CWeatherForecast;
class CWeatherRecord;

// CurrentConditionsSource is not 0, the active current-conditions record exists and is valid,
// and its age state now (by the observation time) is not 4 (expired).
bool IsCurrentConditionsFresh(CWeatherForecast* location);
// The active current-conditions record: IsCurrentConditionsFresh. Another record: ForecastSource
// is not 0 and the record exists and is valid.
bool IsRecordUsable(CWeatherForecast* location, CWeatherRecord* record);
// The record a page starts with when nothing has chosen one: the active current-conditions
// record unless it is missing or expired at now (UTC), else the first forecast of the shown date
// (location time), which is a forecast (*isForecast set). Null when neither exists.
CWeatherRecord* ChooseSkinStartRecord(CWeatherForecast* location, const SYSTEMTIME& shownTime,
                                      const SYSTEMTIME& now, bool* isForecast);
