// Freshness of a location's data: newer data in the registry, the four data-age states and the
// last and next update times.
#include "weatherdata/weather_forecast_freshness.h"

#include <string>

#include "core/auto_lock.h"
#include "core/connection_state.h"
#include "core/date_time.h"
#include "core/debug_log.h"
#include "core/registry_access.h"
#include "core/update_options.h"
#include "weatherdata/location_list.h"
#include "weatherdata/weather_forecast.h"

namespace {

// The remaining fields stay zero, so the result is midnight, and the day of the week is not worked
// out.
SYSTEMTIME DateOnly(int year, int month, int day) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  return t;
}

// Strict comparison: equal times are not later, so callers keep the value they already hold on a
// tie.
bool IsLater(const SYSTEMTIME& a, const SYSTEMTIME& b) { return MinutesBetween(&a, &b) > 0.0f; }

// The registry stamp lies more than the margin after the loaded one; a missing or unreadable
// stamp never does.
bool IsRegistryStampNewer(const wchar_t* key, const wchar_t* valueName, const SYSTEMTIME& loaded) {
  wchar_t* text = nullptr;
  if (!RegReadString(HKEY_CURRENT_USER, key, valueName, &text)) return false;
  SYSTEMTIME stamp{};
  const bool parsed = ParseDateTime(text, &stamp);
  delete[] text;
  // The difference is registry stamp minus loaded stamp, so an older registry stamp gives a
  // negative value and does not count. The parse result is tested first because the stamp is only
  // meaningful after a successful parse.
  return parsed && HoursBetween(&stamp, &loaded) > kNewerDataMarginHours;
}

// stamp + minutes.
SYSTEMTIME DueTime(const SYSTEMTIME& stamp, DWORD minutes) {
  // A rate above the limit means no due time at all: the result equals NoUpdateDueTime, so it
  // cannot displace an ordinary due time in GetNextUpdateTime.
  if (minutes > kMaxRateMinutes) return DateOnly(5000, 1, 1);
  SYSTEMTIME t = stamp;
  AddToSystemTime(&t, 0, 0, 0, 0, static_cast<int>(minutes));
  return t;
}

}  // namespace

// A date far in the future serves as "nothing due", so callers can compare it like any other time
// without a special case.
SYSTEMTIME NoUpdateDueTime() { return DateOnly(5000, 1, 1); }

// Relies on the numeric order of the age constants: a state added between fresh and old would
// count as shown.
bool IsShownAgeState(int state) { return state >= NB_AGE_FRESH && state <= NB_AGE_OLD; }

namespace {

// The home location always counts as active.
bool IsActiveWithHomeRule(CWeatherForecast& location) {
  // This writes AutoUpdate, so asking for a state can switch the home location to active for good.
  // The test for a non-negative index keeps an unlisted location (-1) from matching a negative
  // home index.
  if (location.listIndex >= 0 && location.listIndex == GetHomeCityIndex()) location.AutoUpdate = true;
  return location.AutoUpdate;
}

bool HasEnabledMap(const CWeatherForecast& location) {
  for (int i = 0; i < location.NumberOfMaps; ++i) {
    if (location.IsMapEnabled(i)) return true;
  }
  return false;
}

}  // namespace

// Compares registry stamps with the loaded ones and returns at the first newer one. When none is
// newer and a forecast source is set, it also purges the forecast list, so the call can change
// data although it reads like a query.
bool CWeatherForecast::IsThereAlreadyNewerDataAvailableWhichWeHaveNotLoaded() {
  const std::wstring key = GetRegistryKey();
  // A lazy load on the UI thread may be writing the stamps: compare with a copy taken under the lock.
  SYSTEMTIME loaded[kStampCount];
  {
    CAutoLock lock(dataLock);
    for (int i = 0; i < kStampCount; ++i) loaded[i] = stamps[i];
  }
  if (CurrentConditionsSource != 0 && IsRegistryStampNewer(key.c_str(), L"CurrentConditionsDownloadTimeStamp",
                                                           loaded[kStampCurrentConditions]))
    return true;
  if (ForecastSource != 0 &&
      IsRegistryStampNewer(key.c_str(), L"ForecastDownloadTimeStamp", loaded[kStampForecast]))
    return true;
  // Unlike the stamps around it, the time zone stamp depends on no source or map setting.
  if (IsRegistryStampNewer(key.c_str(), L"TimezoneTimeStamp", loaded[kStampTimezone])) return true;
  if (HasEnabledMap(*this) &&
      IsRegistryStampNewer(key.c_str(), L"ImageDownloadTimeStamp", loaded[kStampImages]))
    return true;
  if (ForecastSource == 0) return false;
  CAutoLock lock(dataLock);
  const int countBefore = forecast.Count();
  const CWeatherRecord* firstBefore = forecast.At(0);
  forecast.Purge();
  // Count and first record together show whether the purge changed the list. Rows that keep record
  // pointers learn from the new load count that theirs may be gone.
  if (forecast.Count() != countBefore || forecast.At(0) != firstBefore) NoteRecordsChanged();
  if (forecast.Count() == 0) {
    Log(L"IsThereAlreadyNewerDataAvailableWhichWeHaveNotLoaded - WARNING - detected no valid forecast data "
        L"for %s",
        CityCode.GetBuffer());
  }
  return false;
}

int CWeatherForecast::GetCurrentConditionsState(const SYSTEMTIME& now, bool useObservationTime) {
  // Tested before the load, so an inactive location or one without a source does not load data
  // just to report that it has no rate.
  if (!IsActiveWithHomeRule(*this) || CurrentConditionsSource == 0) return NB_AGE_NO_RATE;
  LoadWeatherData(true);
  CAutoLock lock(dataLock);
  SYSTEMTIME reference = stamps[kStampCurrentConditions];
  if (useObservationTime) {
    // Without an active record the download stamp remains the reference.
    if (const CWeatherRecord* record = GetActiveCurrentRecord()) reference = record->time;
  }
  return GetDataAgeState(now, reference, g_updateOptions.GetUpdateRate(),
                         g_updateOptions.ExpireCurrentConditions.load(), GetAgeWarningSeconds());
}

int CWeatherForecast::GetForecastState(const SYSTEMTIME& now) {
  CAutoLock lock(dataLock);
  if (!IsActiveWithHomeRule(*this) || ForecastSource == 0) return NB_AGE_NO_RATE;
  LoadWeatherData(true);
  bool hasIcon = false;
  // One forecast record with an icon code of 0 or more is enough. If there is none, the state is
  // expired however recent the download stamp is.
  for (int i = 0; i < forecast.Count() && !hasIcon; ++i) hasIcon = forecast.At(i)->iconCode > -1;
  if (!hasIcon) return NB_AGE_EXPIRED;
  const DWORD rate = g_updateOptions.GetForecastUpdateRate();
  // The forecast rate is passed for both the update rate and the expiry limit; current conditions
  // and images have an expiry setting of their own.
  return GetDataAgeState(now, stamps[kStampForecast], rate, rate, GetAgeWarningSeconds());
}

int CWeatherForecast::GetHistoricalState(const SYSTEMTIME& now) {
  CAutoLock lock(dataLock);
  if (!IsActiveWithHomeRule(*this) || HistoricalSource == 0) return NB_AGE_NO_RATE;
  LoadWeatherData(true);
  // As with the forecast, one rate serves as both limits, but here the records are not examined
  // and the stamp alone decides.
  const DWORD rate = g_updateOptions.GetHistoricalUpdateRate();
  return GetDataAgeState(now, stamps[kStampHistorical], rate, rate, GetAgeWarningSeconds());
}

int CWeatherForecast::GetImagesState(const SYSTEMTIME& now) {
  // At least one map must be enabled; configured but disabled maps give no rate, and nothing is
  // loaded for them.
  if (!IsActiveWithHomeRule(*this) || NumberOfMaps <= 0 || !HasEnabledMap(*this)) return NB_AGE_NO_RATE;
  // Like the other getters, the stamps are loaded once when they have not been.
  LoadWeatherData(true);
  CAutoLock lock(dataLock);
  return GetDataAgeState(now, stamps[kStampImages], g_updateOptions.GetImageUpdateRate(),
                         g_updateOptions.ExpireImages.load(), GetAgeWarningSeconds());
}

void CWeatherForecast::GetLastUpdateTime(SYSTEMTIME* out) {
  if (out == nullptr) return;
  CAutoLock lock(dataLock);
  // 2000-01-01 is also the value of a cleared stamp, so a location that has downloaded nothing
  // reports that date with or without maps.
  SYSTEMTIME last = NumberOfMaps > 0 ? stamps[kStampImages] : DateOnly(2000, 1, 1);
  const struct {
    int source;
    DownloadStamp stamp;
  } kinds[] = {{CurrentConditionsSource, kStampCurrentConditions},
               {ForecastSource, kStampForecast},
               {HistoricalSource, kStampHistorical}};
  for (const auto& kind : kinds) {
    // Kinds whose source is 0 are passed over, so an old stamp left from a source since turned off
    // does not count.
    if (kind.source != 0 && IsLater(stamps[kind.stamp], last)) last = stamps[kind.stamp];
  }
  *out = last;
}

void CWeatherForecast::GetNextUpdateTime(SYSTEMTIME* out) {
  if (out == nullptr) return;
  SYSTEMTIME next = NoUpdateDueTime();
  // Asked once, so all four kinds are judged by the same connection state.
  const bool cellular = g_updateOptions.IsCellularGroupActive();
  CAutoLock lock(dataLock);
  // Images have no source number; the presence of maps takes the place of that test.
  if (g_updateOptions.UpdateImages(cellular) && NumberOfMaps > 0)
    next = DueTime(stamps[kStampImages], g_updateOptions.GetImageUpdateRate());
  const struct {
    bool enabled;
    int source;
    DownloadStamp stamp;
    DWORD rate;
  } kinds[] = {
      {g_updateOptions.UpdateCurrentConditions(cellular), CurrentConditionsSource, kStampCurrentConditions,
       g_updateOptions.GetUpdateRate()},
      {g_updateOptions.UpdateForecast(cellular), ForecastSource, kStampForecast,
       g_updateOptions.GetForecastUpdateRate()},
      {g_updateOptions.UpdateHistorical(cellular), HistoricalSource, kStampHistorical,
       g_updateOptions.GetHistoricalUpdateRate()},
  };
  for (const auto& kind : kinds) {
    if (!kind.enabled || kind.source == 0) continue;
    // The earliest due time wins: images from 10:00 at 60 minutes give 11:00, current conditions
    // from 10:30 at 15 minutes give 10:45, so the result is 10:45. It is not raised to the
    // present, so a cleared stamp yields a time in 2000, meaning the update is already due.
    const SYSTEMTIME due = DueTime(stamps[kind.stamp], kind.rate);
    if (IsLater(next, due)) next = due;
  }
  *out = next;
}
