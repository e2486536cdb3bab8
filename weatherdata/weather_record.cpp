/*
 * Keeps the values of one weather record, merges newer data into them, judges their age and turns
 * them into display text. Clear gives each value a marker for "not set", and the merge, the
 * derived values and the formatters test those markers. Humidity and dew point are returned as
 * stored when set and otherwise computed from each other's stored field and the temperature.
 * IsValid computes its answer without touching the valid flag, while CopyFrom goes by that flag,
 * so a filled record must have it set before it can be merged. Formatters write into the caller's
 * buffer, return it, and leave it untouched when it is null or has no capacity.
 */
#include "weatherdata/weather_record.h"

#include <cwchar>

#include "core/connection_state.h"
#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/units_options.h"
#include "core/update_options.h"
#include "platform/sys/wformat.h"
#include "weatherdata/derived_weather.h"
#include "weatherdata/geo_math.h"
#include "weatherdata/speed.h"
#include "weatherdata/units.h"

namespace {

// Gives null for a null text, for a text of at most one character and when the allocation fails,
// so callers see all three as "no text". The n + 1 includes the terminator.
std::unique_ptr<wchar_t[]> CopyText(const wchar_t* text) {
  if (!text) return nullptr;
  const size_t n = wcslen(text);
  if (n <= 1) return nullptr;
  std::unique_ptr<wchar_t[]> copy(new (std::nothrow) wchar_t[n + 1]);
  if (copy) wmemcpy(copy.get(), text, n + 1);
  return copy;
}

}  // namespace

DWORD GetAgeWarningSeconds() {
  return (g_updateOptions.UpdateType.load() & NB_UT_SCHEDULED) != 0 ? kAgeWarningSecondsScheduled
                                                                    : kAgeWarningSeconds;
}

CWeatherRecord::CWeatherRecord() {
  rainfall.cap = kDistanceCapMiles;
  visibility.cap = kDistanceCapMiles;
  Clear();
}

CWeatherRecord::CWeatherRecord(const CWeatherRecord& other) { *this = other; }

// Copies every field even when the source is invalid, unlike CopyFrom. The texts are owned
// pointers and need deep copies, so the fields are listed by hand: a new field must be added here,
// in Clear and in CopyFrom.
CWeatherRecord& CWeatherRecord::operator=(const CWeatherRecord& other) {
  if (this == &other) return *this;
  time = other.time;
  hasTime = other.hasTime;
  isForecast = other.isForecast;
  high = other.high;
  low = other.low;
  temperature = other.temperature;
  dewPoint = other.dewPoint;
  conditionCode = other.conditionCode;
  rainProbability = other.rainProbability;
  rainfall = other.rainfall;
  rainDays = other.rainDays;
  sunshineHours = other.sunshineHours;
  iconCode = other.iconCode;
  wind = other.wind;
  windDirection = other.windDirection;
  gust = other.gust;
  visibility = other.visibility;
  pressure = other.pressure;
  uvIndex = other.uvIndex;
  humidity = other.humidity;
  previousPressure = other.previousPressure;
  valid = other.valid;
  metarText_ = CopyText(other.metarText_.get());
  tafText_ = CopyText(other.tafText_.get());
  forecastText_ = CopyText(other.forecastText_.get());
  return *this;
}

// The markers must match the tests elsewhere: GetHumidity takes -9999 as unset, CopyFrom takes -1
// rain days or sunshine hours as unset, and a previousPressure of 0 means there is no earlier
// reading.
void CWeatherRecord::Clear() {
  time = SYSTEMTIME{};
  hasTime = false;
  isForecast = false;
  high.SetInvalid(kInvalidTemperature, kCelsius);
  low.SetInvalid(kInvalidTemperature, kCelsius);
  temperature.SetInvalid(kInvalidTemperature, kCelsius);
  dewPoint.SetInvalid(kInvalidTemperature, kCelsius);
  conditionCode = 0;
  rainProbability = -1;
  rainfall.SetInvalid(0.0, kNauticalMiles);
  rainDays = -1.0f;
  sunshineHours = -1.0f;
  iconCode = -1;
  wind.SetInvalid(0.0, kMph);
  windDirection = -1;
  gust.SetInvalid(0.0, kMph);
  visibility.SetInvalid(0.0, kNauticalMiles);
  pressure.SetInvalid(0.0, kInchesHg);
  uvIndex = -9999;
  humidity = -9999;
  previousPressure = 0.0;
  metarText_.reset();
  tafText_.reset();
  forecastText_.reset();
  valid = false;
}

bool CWeatherRecord::IsValid() const {
  // Climate records are decided first because their year 0 would fail the date range below.
  if (IsClimate()) return high.IsValid() || low.IsValid();
  const bool anyValue =
      high.IsValid() || low.IsValid() || temperature.IsValid() || pressure.IsValid() || wind.IsValid();
  return anyValue && time.wYear >= 2001 && time.wYear <= 2999 && time.wMonth < 13 && time.wDay < 32;
}

bool CWeatherRecord::IsExpired(const SYSTEMTIME& now) const {
  int state;
  if (isForecast) {
    // Forecasts pass 0 where observations pass the ExpireCurrentConditions setting.
    state = GetDataAgeState(now, time, g_updateOptions.GetForecastUpdateRate(), 0, GetAgeWarningSeconds());
  } else {
    state = GetDataAgeState(now, time, g_updateOptions.GetUpdateRate(),
                            g_updateOptions.ExpireCurrentConditions.load(), GetAgeWarningSeconds());
  }
  return state == NB_AGE_NO_RATE || state == NB_AGE_EXPIRED;
}

void CWeatherRecord::CopyFrom(const CWeatherRecord& source, bool onlyValid) {
  if (&source == this || !source.valid) return;
  time = source.time;
  hasTime = source.hasTime;
  isForecast = source.isForecast;
  // With onlyValid, a stored high of 20 survives a source that has only a low of 8, and the low
  // becomes 8. The fields from dewPoint on are taken over even when the source has them unset.
  if (!onlyValid || source.high.IsValid()) high = source.high;
  if (!onlyValid || source.low.IsValid()) low = source.low;
  if (!onlyValid || source.temperature.IsValid()) temperature = source.temperature;
  if (!onlyValid || source.rainfall.IsValid()) rainfall = source.rainfall;
  if (!onlyValid || source.rainDays > -1.0f) rainDays = source.rainDays;
  if (!onlyValid || source.sunshineHours > -1.0f) sunshineHours = source.sunshineHours;
  dewPoint = source.dewPoint;
  conditionCode = source.conditionCode;
  rainProbability = source.rainProbability;
  iconCode = source.iconCode;
  wind = source.wind;
  gust = source.gust;
  windDirection = source.windDirection;
  visibility = source.visibility;
  pressure = source.pressure;
  uvIndex = source.uvIndex;
  humidity = source.humidity;
  valid = source.valid;
  // An earlier reading is kept when the source has none, whatever onlyValid says, so the pressure
  // tendency can still be computed after a merge.
  if (source.previousPressure > 0) previousPressure = source.previousPressure;
  metarText_ = CopyText(source.metarText_.get());
  tafText_ = CopyText(source.tafText_.get());
  forecastText_ = CopyText(source.forecastText_.get());
}

// The new copy is made before the old text is released, so the record's own text may be passed in.
void CWeatherRecord::SetTafText(const wchar_t* text) { tafText_ = CopyText(text); }
void CWeatherRecord::SetMetarText(const wchar_t* text) { metarText_ = CopyText(text); }
void CWeatherRecord::SetForecastText(const wchar_t* text) { forecastText_ = CopyText(text); }

int CWeatherRecord::GetPressureTendency() const {
  if (!pressure.IsValid() || !(previousPressure > 0)) return 0;
  // previousPressure is in Pa, so the current pressure is converted first. From 101200 to 101300
  // the change is 100, which is rising; a change of exactly 50 is still steady.
  const double change = ConvertPressure(pressure, kPascal) - previousPressure;
  if (change > kPressureTendencyPa) return 1;
  if (change < -kPressureTendencyPa) return 3;
  return 2;
}

int CWeatherRecord::GetHumidity() const {
  if (humidity > -9999) return humidity;
  // Adding 0.5 before the cast rounds positive values: 64.6 gives 65. The cast cuts toward zero,
  // so a result of -9999 becomes -9998, and callers should test for a negative value.
  return static_cast<int>(CalculateHumidity(temperature, dewPoint) + 0.5);
}

CMeasurement CWeatherRecord::GetDewPoint() const {
  if (dewPoint.IsValid()) return dewPoint;
  // Uses the stored humidity, not GetHumidity, which would itself compute from the dew point that
  // is missing here.
  return CalculateDewPoint(temperature, humidity);
}

bool CWeatherRecord::IsStrongWind() const {
  if (wind.IsValid() && CSpeed(wind).Get(kMph) >= kStrongWindMph) return true;
  return gust.IsValid() && CSpeed(gust).Get(kMph) >= kStrongWindMph;
}

wchar_t* CWeatherRecord::GetWindDirectionText(wchar_t* buffer, int capacity) const {
  if (!buffer || capacity <= 0) return buffer;
  buffer[0] = 0;
  if (windDirection < 0 || windDirection > 17) return buffer;
  wchar_t text[17] = L"";
  // The direction strings have consecutive ids, so direction 4 loads string 31155. A failed load
  // gives an empty text.
  if (!LoadStringRes(IDS_WIND_DIRECTION_FIRST + windDirection, text, 17)) text[0] = 0;
  plat::Format(buffer, capacity, L"%s", text);
  return buffer;
}

wchar_t* CWeatherRecord::FormatWind(wchar_t* buffer, int capacity, bool withGust) const {
  if (!buffer || capacity <= 0) return buffer;
  // Calm replaces the whole text, so a gust is not shown even when withGust is set.
  if (CSpeed(wind).Get(kMph) < 1.0 || windDirection == NB_WIND_CALM) {
    wchar_t calm[17] = L"";
    if (!LoadStringRes(IDS_WIND_CALM, calm, 17)) calm[0] = 0;
    plat::Format(buffer, capacity, L"%s", calm);
    return buffer;
  }
  wchar_t direction[17];
  wchar_t speed[64];
  GetWindDirectionText(direction, 17);
  FormatSpeed(wind, g_unitsOptions.SpeedUnits, true, speed, 64);
  if (withGust && gust.IsValid()) {
    wchar_t gustText[64];
    FormatSpeed(gust, g_unitsOptions.SpeedUnits, true, gustText, 64);
    plat::Format(buffer, capacity, L"%s\n%s\n%s", direction, speed, gustText);
  } else if (withGust) {
    plat::Format(buffer, capacity, L"%s\n%s", direction, speed);
  } else {
    plat::Format(buffer, capacity, L"%s %s", direction, speed);
  }
  return buffer;
}

wchar_t* CWeatherRecord::FormatTemperatureSummary(wchar_t* buffer, int capacity, int temperatureUnit) const {
  if (!buffer || capacity <= 0) return buffer;
  buffer[0] = 0;
  wchar_t temp[32];
  wchar_t pair[64];
  const bool pairValid = high.IsValid() || low.IsValid();
  // temp and pair start uninitialised; each is filled under a condition that also holds wherever
  // it is printed below.
  if (temperature.IsValid()) FormatTemperature(temperature, temperatureUnit, false, true, temp, 32);
  if (pairValid) FormatTemperaturePair(high, low, g_options.TempMaxMinLayout, temperatureUnit, pair, 64);
  // The pair is added in brackets only when high and low are both valid. A temperature with just
  // one of them is shown alone.
  if (temperature.IsValid() && high.IsValid() && low.IsValid()) {
    plat::Format(buffer, capacity, L"%s (%s)", temp, pair);
  } else if (temperature.IsValid()) {
    plat::Format(buffer, capacity, L"%s", temp);
  } else if (pairValid) {
    plat::Format(buffer, capacity, L"%s", pair);
  }
  return buffer;
}

wchar_t* FormatHumidityWithDewPoint(const CWeatherRecord& record, wchar_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return buffer;
  const int humidity = record.GetHumidity();
  // Catches the negative result GetHumidity gives when the humidity is neither stored nor
  // computable.
  if (humidity < 0) {
    plat::Format(buffer, capacity, L"-");
    return buffer;
  }
  wchar_t label[33];
  if (!LoadStringRes(IDS_DEW_POINT_LABEL, label, 33)) plat::Format(label, 33, L"dp");
  wchar_t dew[32];
  FormatTemperature(record.GetDewPoint(), g_unitsOptions.TemperatureUnits, false, true, dew, 32);
  plat::Format(buffer, capacity, L"%d%%(%s %s)", humidity, label, dew);
  return buffer;
}
