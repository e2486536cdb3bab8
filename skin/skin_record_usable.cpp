/*
 * Decides whether weather records may be shown and picks the one to start from. The active
 * current-conditions record is held to a freshness test on the clock, other records only to having
 * a source and being valid.
 */
#include "skin/skin_record_usable.h"

#include "platform/sys/system_time.h"
#include "weatherdata/weather_forecast.h"

bool IsCurrentConditionsFresh(CWeatherForecast* location) {
  if (!location || location->CurrentConditionsSource == 0) return false;
  CWeatherRecord* current = location->GetActiveCurrentRecord();
  if (!current || !current->IsValid()) return false;
  SYSTEMTIME now;
  GetSystemTime(&now);
  return location->GetCurrentConditionsState(now, true) != 4;
}

bool IsRecordUsable(CWeatherForecast* location, CWeatherRecord* record) {
  if (!location) return false;
  // Compared by pointer, so a copy of the current record would be judged as a forecast.
  if (record && record == location->GetActiveCurrentRecord()) return IsCurrentConditionsFresh(location);
  return location->ForecastSource != 0 && record && record->IsValid();
}

CWeatherRecord* ChooseSkinStartRecord(CWeatherForecast* location, const SYSTEMTIME& shownTime,
                                      const SYSTEMTIME& now, bool* isForecast) {
  bool forecast = false;
  CWeatherRecord* record = nullptr;
  if (location) {
    record = location->GetActiveCurrentRecord();
    if (!record || record->IsExpired(now)) {
      record = location->forecast.FindFirstForDate(&shownTime);
      // Set before the result is known: the flag is true even when no forecast was found.
      forecast = true;
    }
  }
  if (isForecast) *isForecast = forecast;
  return record;
}
