// Token values of the record's weather, of the battery, and the unit names.
#include <cmath>
#include <string>

#include "core/string_ids.h"
#include "platform/sys/wformat.h"
#include "skin/skin_tokens_internal.h"
#include "weatherdata/derived_weather.h"
#include "weatherdata/geo_math.h"
#include "weatherdata/units.h"
#include "weatherdata/weather_forecast.h"

namespace {

// Size of the stack buffers handed to the formatters. The functions here return std::wstring,
// which owns its text, so nothing refers to a buffer once it has gone out of scope.
constexpr int kValueChars = 64;

// The day or night form of a condition that a text names.
int DayNightConditionCode(int code, bool day) {
  // Either code of a pair is accepted, and the flag alone picks the result: 11 by day becomes 24,
  // and 24 at night becomes 11. Codes outside the three pairs pass unchanged.
  if (code == 11 || code == 24) return day ? 24 : 11;
  if (code == 22 || code == 23) return day ? 22 : 23;
  if (code == 44 || code == 46) return day ? 44 : 46;
  return code;
}

// An invalid measurement gives empty text, so no number is formatted for a value that is absent.
// The battery temperature goes through here as well as the record's values.
std::wstring Temperature(const CMeasurement& t, int unit) {
  if (!t.IsValid()) return {};
  wchar_t buffer[kValueChars];
  return FormatTemperature(t, unit, false, false, buffer, kValueChars);
}

std::wstring Speed(const CMeasurement& s, int unit, bool withUnitName) {
  if (!s.IsValid()) return {};
  wchar_t buffer[kValueChars];
  return FormatSpeed(s, unit, withUnitName, buffer, kValueChars);
}

std::wstring Distance(const CDistance& d, int unit) {
  if (!d.IsValid()) return {};
  wchar_t buffer[kValueChars];
  return d.Format(unit, true, false, buffer, kValueChars);
}

std::wstring Fraction(float value) {
  // The first test turns away NaN and the infinities, the second treats -1 and anything below it
  // as no value. A value such as -0.5 still passes.
  if (!std::isfinite(value) || !(value > -1.0f)) return {};
  // With %f the text has six decimals, so 2.5 gives "2.500000".
  return plat::FormatString(L"%f", static_cast<double>(value));
}

// The tendency texts, with their English words when the language library lacks them.
std::wstring TendencyText(int trend) {
  struct Word {
    unsigned id;
    const wchar_t* fallback;
  };
  static const Word kWords[] = {
      {IDS_PRESSURE_RISING, L"Rising"}, {IDS_PRESSURE_STEADY, L"Steady"}, {IDS_PRESSURE_FALLING, L"Falling"}};
  // Trends 1, 2 and 3 become the indexes 0, 1 and 2, so the range must be tested before the table
  // is read. A trend of 0 gives empty text.
  if (trend < 1 || trend > 3) return {};
  const std::wstring text = SkinLanguageText(kWords[trend - 1].id);
  return text.empty() ? kWords[trend - 1].fallback : text;
}

}  // namespace

// Works in two steps. The first switch serves the values read from the call's own record; the high
// and low variants fall out of its default and are served from the record that TokenHighLowRecord
// picks. A null record ends the call before both steps, so even the highs and lows need one. Empty
// text is the answer for a missing value or an unknown variant.
std::wstring ResolveWeather(const SkinTokenCall& call) {
  const CWeatherRecord* r = call.record;
  if (!r) return {};
  const SkinUnits& u = call.units;
  wchar_t buffer[kValueChars] = L"";
  switch (call.variant) {
    case kWeatherText: {
      const int id = IDS_CONDITION_FIRST + DayNightConditionCode(r->conditionCode, call.isDay);
      // The sum is tested while it is still signed, because a negative one cast to unsigned would
      // turn into a very large string id.
      return id >= 0 ? SkinLanguageText(static_cast<unsigned>(id)) : std::wstring();
    }
    case kWeatherTemp:
      return Temperature(r->temperature, u.temperature);
    case kWeatherFeelsLike:
      return Temperature(GetFeelsLike(*r), u.temperature);
    case kWeatherHumidity: {
      const int humidity = r->GetHumidity();
      // A negative humidity means no value, while 0 is a value and gives "0". The rain probability
      // and UV index follow the same rule.
      return humidity >= 0 ? plat::FormatString(L"%d", humidity) : std::wstring();
    }
    case kWeatherDewPoint:
      return Temperature(ShownDewPoint(*r), u.temperature);
    case kWeatherRainfall:
      return Distance(r->rainfall, RainfallUnit(u.elevation));
    case kWeatherRainDays:
      return Fraction(r->rainDays);
    case kWeatherSunshine:
      return Fraction(r->sunshineHours);
    case kWeatherRain:
      return r->rainProbability >= 0 ? plat::FormatString(L"%d", r->rainProbability) : std::wstring();
    case kWeatherBarometerText:
      // The records are compared by address, so a forecast record, or a copy of the current one,
      // gets no tendency. The location is used without a null test, so the caller must supply it.
      if (r != call.location->GetActiveCurrentRecord()) return {};
      return TendencyText(r->GetPressureTendency());
    case kWeatherBarometerSymbol: {
      if (r != call.location->GetActiveCurrentRecord()) return {};
      const int trend = r->GetPressureTendency();
      // A trend of 0 gives no symbol, in line with the text variant.
      return trend == 0 ? std::wstring() : GetPressureTrendSymbol(trend, false, buffer, kValueChars);
    }
    case kWeatherBarometer:
      if (!r->pressure.IsValid()) return {};
      return FormatPressure(r->pressure, u.pressure, true, 0, false, buffer, kValueChars);
    case kWeatherVisibility:
      return Distance(r->visibility, u.distance);
    case kWeatherWindText:
      // A valid but calm wind gets no direction text. The degrees variant has no calm test and
      // depends only on a valid wind and a converted value that is not negative.
      if (!r->wind.IsValid() || IsCalmWind(r->wind)) return {};
      return r->GetWindDirectionText(buffer, kValueChars);
    case kWeatherWindDegrees: {
      // The -1 for an invalid wind lets one test below reject it together with a failed
      // conversion, while 0 degrees is still printed.
      const int degrees = r->wind.IsValid() ? WindDirectionToDegrees(r->windDirection) : -1;
      return degrees >= 0 ? plat::FormatString(L"%d", degrees) : std::wstring();
    }
    case kWeatherWindSpeedUnits:
      return Speed(r->wind, u.speed, true);
    case kWeatherWindSpeed:
      return Speed(r->wind, u.speed, false);
    case kWeatherGustSpeedUnits:
      return Speed(r->gust, u.speed, true);
    case kWeatherGustSpeed:
      return Speed(r->gust, u.speed, false);
    case kWeatherUv:
      return r->uvIndex >= 0 ? plat::FormatString(L"%d", r->uvIndex) : std::wstring();
    default:
      break;
  }

  // The high and low values: today's forecast in place of the current conditions.
  const CWeatherRecord* day = TokenHighLowRecord(call);
  if (!day) return {};
  switch (call.variant) {
    case kWeatherHighApparent:
      // The second argument is the same day record, so the temperature and the other inputs belong
      // to one day.
      return Temperature(ApparentTemperature(day->high, *day), u.temperature);
    case kWeatherLowApparent:
      return Temperature(ApparentTemperature(day->low, *day), u.temperature);
    case kWeatherHighLow:
      return day->FormatTemperatureSummary(buffer, kValueChars, u.temperature);
    case kWeatherHigh:
      return Temperature(day->high, u.temperature);
    case kWeatherLow:
      return Temperature(day->low, u.temperature);
    default:
      return {};
  }
}

std::wstring ResolveBatteryTemperature(const SkinTokenCall& call) {
  double celsius = 0.0;
  if (!ReadBatteryTemperature(&celsius)) return {};
  // The reading is wrapped as a Celsius measurement so that it is shown in the user's temperature
  // unit, like the weather values.
  return Temperature(CMeasurement(celsius, kCelsius), call.units.temperature);
}

std::wstring ResolveBatteryLevel(const SkinTokenCall&) {
  int percent = 0;
  return ReadBatteryPercent(&percent) ? plat::FormatString(L"%d", percent) : std::wstring();
}

// Needs only the units of the call, so a unit name is available even when there is no weather
// record.
std::wstring ResolveUnitName(const SkinTokenCall& call) {
  const SkinUnits& u = call.units;
  wchar_t buffer[kValueChars] = L"";
  switch (call.variant) {
    case kUnitDegree:
      return GetTemperatureUnitSuffix(u.temperature, true, true, buffer, kValueChars);
    case kUnitSpeed:
      return GetSpeedUnitName(u.speed, buffer, kValueChars);
    case kUnitDistance:
      return GetDistanceUnitName(u.distance, buffer, kValueChars);
    case kUnitPressure:
      return GetPressureUnitName(u.pressure, buffer, kValueChars);
    case kUnitRainfall:
      return GetDistanceUnitName(RainfallUnit(u.distance), buffer, kValueChars);
    default:
      return {};
  }
}

std::wstring ResolveNothing(const SkinTokenCall&) { return {}; }
