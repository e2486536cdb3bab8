// Whether a location's record can be shown by a skin.
#pragma once

class CWeatherForecast;
class CWeatherRecord;

// CurrentConditionsSource is not 0, the active current-conditions record exists and is valid,
// and its age state now (by the observation time) is not 4 (expired).
bool IsCurrentConditionsFresh(CWeatherForecast* location);
// The active current-conditions record: IsCurrentConditionsFresh. Another record: ForecastSource
// is not 0 and the record exists and is valid.
bool IsRecordUsable(CWeatherForecast* location, CWeatherRecord* record);
