// Numeric values of skin expressions (CSkinObject::GetTokenValue): what rotations, gauges and
// comparisons read.
//
// An expression that reads as a number is that number. Otherwise the text is scanned position
// by position; at each position the names of kValues are tested in order as a prefix, and the
// first name that matches decides that position: when its value is available it is the result,
// when it is not (no record, a value not set) the scan goes on at the next position, so that
// "RAINFALLAMOUNT" without a rainfall never reads as "RAIN" and "HIGHAPPARENT" never as "HIGH".
// A value that is not a finite number counts as not available. Nothing found gives 0.
#include <cfloat>
#include <cmath>
#include <cwchar>
#include <optional>

#include "core/nimbrel_options.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wformat.h"
#include "skin/skin_layout.h"
#include "skin/skin_object.h"
#include "skin/skin_position.h"
#include "skin/skin_token_values.h"
#include "skin/skin_tokens.h"
#include "weatherdata/derived_weather.h"
#include "weatherdata/geo_math.h"
#include "weatherdata/moon_phase.h"
#include "weatherdata/speed.h"
#include "weatherdata/temperature.h"
#include "weatherdata/units.h"
#include "weatherdata/weather_forecast.h"

namespace {

enum ValueId {
  kObjectIndex,
  kLineNumber,
  kCityId,
  kBatteryTemperature,
  kBatteryLevel,
  kTemp,
  kFeelsLike,
  kHumidity,
  kDewPoint,
  kRainfall,
  kRainDays,
  kSunshine,
  kRain,
  kBarometer,
  kVisibility,
  kWindDegrees,
  kWindSpeed,
  kGustSpeed,
  kHighApparent,
  kLowApparent,
  kHigh,
  kLow,
  kMoonPercent,
  kUv,
  kHistorical,
  kTime,
  kLocalTime,
  kDpi,
  kScaledWidth,
  kScaledHeight,
  kDisplayWidth,
  kDisplayHeight,
};

struct ValueEntry {
  const wchar_t* name;
  ValueId id;
};

// In matching order.
const ValueEntry kValues[] = {
    {L"OBJECTINDEX", kObjectIndex},
    {L"LINENUMBER", kLineNumber},
    {L"CITYID", kCityId},
    {L"BATTERYT", kBatteryTemperature},
    {L"BATTERYL", kBatteryLevel},
    {L"TEMP", kTemp},
    {L"FEELSLIKE", kFeelsLike},
    {L"HUMIDITY", kHumidity},
    {L"DEWPOINT", kDewPoint},
    {L"RAINFALLAMOUNT", kRainfall},
    {L"RAINFALLDAYS", kRainDays},
    {L"SUNSHINEHOURS", kSunshine},
    {L"RAIN", kRain},
    {L"BAROMETER", kBarometer},
    {L"VISIBILITY", kVisibility},
    {L"WINDDIR-NUMBER", kWindDegrees},
    {L"WINDSPEED", kWindSpeed},
    {L"WINDGUSTSPEED", kGustSpeed},
    {L"HIGHAPPARENT", kHighApparent},
    {L"LOWAPPARENT", kLowApparent},
    {L"HIGH", kHigh},
    {L"LOW", kLow},
    {L"MOON-PERCENT", kMoonPercent},
    {L"UV", kUv},
    {L"HISTORICAL", kHistorical},
    {L"TIME", kTime},
    {L"LOCALTIME", kLocalTime},
    {L"DPI", kDpi},
    {L"DISPLAYWIDTH(", kScaledWidth},
    {L"DISPLAYHEIGHT(", kScaledHeight},
    {L"DISPLAYWIDTH", kDisplayWidth},
    {L"DISPLAYHEIGHT", kDisplayHeight},
};

constexpr size_t kHistoricalChars = 10;  // "HISTORICAL"

using Value = std::optional<double>;

const ValueEntry* FindValue(const wchar_t* at, size_t* nameChars) {
  for (const ValueEntry& entry : kValues) {
    if (entry.name[0] != at[0]) continue;
    const size_t n = std::wcslen(entry.name);
    if (std::wcsncmp(at, entry.name, n) == 0) {
      *nameChars = n;
      return &entry;
    }
  }
  return nullptr;
}

Value InUnit(const CMeasurement& temperature, int unit) {
  if (!temperature.IsValid()) return std::nullopt;
  return CTemperature(temperature).Get(unit);
}

Value Distance(const CDistance& distance, int unit) {
  if (!distance.IsValid()) return std::nullopt;
  return distance.GetAs(unit);
}

Value Speed(const CMeasurement& speed, int unit) {
  if (!speed.IsValid()) return std::nullopt;
  return CSpeed(speed).Get(unit);
}

// Above -1.0, as the climate values are stored when they are known.
Value Known(float value) {
  if (!(value > -1.0f)) return std::nullopt;
  return value;
}

// A part of now chosen by a word in the rest of the expression.
Value PartOfNow(CSkinObject* object, CWeatherForecast* location, const wchar_t* at, const wchar_t* rest,
                bool localName) {
  // A skin that reads the clock is redrawn every minute.
  if (object && object->m_owner) object->m_owner->MarkShowsClock();
  const SYSTEMTIME now = SkinNow(location, localName || HasLocalSuffix(at));
  if (std::wcsstr(rest, L"MINUTE")) return now.wMinute;
  if (std::wcsstr(rest, L"HOUR")) return now.wHour + now.wMinute / 60.0;
  if (std::wcsstr(rest, L"DAYOFWEEK"))
    return plat::DayOfWeekFromDays(plat::DaysFromCivil(now.wYear, now.wMonth, now.wDay));
  if (std::wcsstr(rest, L"DAY")) return now.wDay + now.wHour / 24.0;
  if (std::wcsstr(rest, L"MONTH")) return now.wMonth;
  if (std::wcsstr(rest, L"YEAR")) return now.wYear;
  return std::nullopt;
}

// "DISPLAYWIDTH(n" or "DISPLAYHEIGHT(n": n scaled as a skin value of that axis.
Value ScaledSize(CSkinObject* object, const wchar_t* at, bool horizontal) {
  float value = 0.0f;
  if (plat::ScanW(at, horizontal ? L"DISPLAYWIDTH(%f" : L"DISPLAYHEIGHT(%f", &value) != 1 ||
      !std::isfinite(value))
    return std::nullopt;
  if (const CSkinLayout* layout = object ? object->m_owner : nullptr) {
    const int whole = TruncateToInt(value);
    const bool highRes = layout->m_highResAtLoad != 0;
    const bool hidpi = layout->m_hidpi != 0;
    return horizontal ? ScaleSkinX(whole, highRes, hidpi) : ScaleSkinY(whole, highRes, hidpi);
  }
  if (g_dpiBase <= 0) return value;
  const double dpi = horizontal ? g_dpiX : g_dpiY;
  const double scaled = (std::fabs(static_cast<double>(value)) * dpi + 48.0) / 96.0;
  return value < 0 ? -scaled : scaled;
}

Value LoadSize(CSkinObject* object, bool width) {
  int w = 0, h = 0;
  if (object && object->m_owner) object->m_owner->GetRootSize(&w, &h);
  return width ? w : h;
}

// One name's value; none when it is not available.
Value ValueOf(ValueId id, CSkinObject* object, CWeatherForecast* location, CWeatherRecord* record,
              const wchar_t* at, const wchar_t* rest) {
  const SkinUnits units = GetSkinUnits(object);
  switch (id) {
    case kObjectIndex:
      return object ? Value(object->GetObjectIndex()) : std::nullopt;
    case kLineNumber:
      return object ? Value(object->m_skinLine) : std::nullopt;
    case kCityId:
      return location->listIndex;
    case kBatteryTemperature: {
      double celsius = 0.0;
      return ReadBatteryTemperature(&celsius) ? Value(celsius) : std::nullopt;
    }
    case kBatteryLevel: {
      int percent = 0;
      return ReadBatteryPercent(&percent) ? Value(percent) : std::nullopt;
    }
    case kTime:
    case kLocalTime:
      return PartOfNow(object, location, at, rest, id == kLocalTime);
    case kDpi:
      return g_dpiX;
    case kScaledWidth:
    case kScaledHeight:
      return ScaledSize(object, at, id == kScaledWidth);
    case kDisplayWidth:
    case kDisplayHeight:
      return LoadSize(object, id == kDisplayWidth);
    default:
      break;
  }

  // The record's values.
  if (!record) return std::nullopt;
  const CWeatherRecord& r = *record;
  switch (id) {
    case kTemp:
      return InUnit(r.temperature, units.temperature);
    case kFeelsLike:
      return InUnit(GetFeelsLike(r), units.temperature);
    case kHumidity:
      return r.GetHumidity();
    case kDewPoint:
      return InUnit(ShownDewPoint(r), units.temperature);
    case kRainfall:
      return Distance(r.rainfall, units.distance);
    case kRainDays:
      return Known(r.rainDays);
    case kSunshine:
      return Known(r.sunshineHours);
    case kRain:
      return r.rainProbability >= 0 ? Value(r.rainProbability) : std::nullopt;
    case kBarometer:
      return r.pressure.IsValid() ? Value(ConvertPressure(r.pressure, units.pressure)) : std::nullopt;
    case kVisibility:
      return Distance(r.visibility, units.distance);
    case kWindDegrees: {
      const int degrees = r.wind.IsValid() ? WindDirectionToDegrees(r.windDirection) : -1;
      return degrees >= 0 ? Value(degrees) : std::nullopt;
    }
    case kWindSpeed:
      return Speed(r.wind, units.speed);
    case kGustSpeed:
      return Speed(r.gust, units.speed);
    case kMoonPercent:
      return GetMoonIlluminationPercent(r.time);
    case kUv:
      return r.uvIndex;
    default:
      break;
  }

  // The high and low values: today's forecast in place of the current conditions.
  const CWeatherRecord* day = HighLowRecord(location, record);
  if (!day) return std::nullopt;
  switch (id) {
    case kHighApparent:
      return InUnit(ApparentTemperature(day->high, *day), units.temperature);
    case kLowApparent:
      return InUnit(ApparentTemperature(day->low, *day), units.temperature);
    case kHigh:
      return InUnit(day->high, units.temperature);
    case kLow:
      return InUnit(day->low, units.temperature);
    default:
      return std::nullopt;
  }
}

// A value a float holds.
bool Holds(const Value& v) { return v && std::isfinite(*v) && std::fabs(*v) <= FLT_MAX; }

}  // namespace

float CSkinObject::GetTokenValue(CSkinObject* object, const wchar_t* text, CWeatherForecast* location,
                                 CWeatherRecord* record) {
  if (!text) return 0.0f;
  // "HISTORICAL" starts the scan again on the rest of the text against the month's record.
  for (;;) {
    float number = 0.0f;
    if (plat::ScanW(text, L"%f", &number) == 1) return number;
    if (!location) return 0.0f;
    const wchar_t* restart = nullptr;
    for (const wchar_t* at = text; *at && !restart; ++at) {
      size_t nameChars = 0;
      const ValueEntry* entry = FindValue(at, &nameChars);
      if (!entry) continue;
      if (entry->id == kHistorical) {
        CWeatherRecord* month =
            record && at[kHistoricalChars] ? location->GetHistoricalForMonth(&record->time) : nullptr;
        if (month) {
          restart = at + kHistoricalChars;
          record = month;
        }
        continue;
      }
      const Value value = ValueOf(entry->id, object, location, record, at, at + nameChars);
      if (Holds(value)) return static_cast<float>(*value);
    }
    if (!restart) return 0.0f;
    text = restart;
  }
}
