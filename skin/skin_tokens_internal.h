// The token table of ExpandSkinTokens (skin_tokens.cpp) and the resolvers of its families:
// view, stations, location, update times and alerts (skin_tokens_location.cpp), times, dates,
// sun and moon (skin_tokens_time.cpp), weather values and unit names (skin_tokens_weather.cpp).
#pragma once

#include <string>

#include "platform/types.h"
#include "skin/skin_token_values.h"

class CSkinObject;
class CWeatherForecast;
class CWeatherRecord;

// What one expansion works out once and its tokens share: it is one moment of one paint.
struct SkinTokenMemo {
  static constexpr int kSunEvents = 9;  // kSunCivilStart .. kSunNoon
  bool haveNow[2] = {false, false};     // device time, location time
  SYSTEMTIME now[2]{};
  SYSTEMTIME sunDate{};  // the date the sun events below belong to
  bool haveSun[kSunEvents] = {};
  SYSTEMTIME sun[kSunEvents]{};
  const CWeatherRecord* highLowOf = nullptr;  // the record HighLowRecord was asked for
  CWeatherRecord* highLow = nullptr;
  bool haveHighLow = false;
};

// One token being resolved.
struct SkinTokenCall {
  CSkinObject* object;
  CWeatherForecast* location;  // never null
  CWeatherRecord* record;      // may be null
  bool isDay;
  bool isForecast;
  const wchar_t* token;   // the text right after the opening "#"
  const wchar_t* suffix;  // right after the recognised name
  const wchar_t* close;   // the closing "#", null when there is none
  int variant;            // the table entry's variant
  SkinUnits units;
  SkinTokenMemo* memo;  // never null
};

// SkinNow, HighLowRecord and the sun events through the expansion's memo.
SYSTEMTIME TokenNow(const SkinTokenCall& call, bool locationTime);
CWeatherRecord* TokenHighLowRecord(const SkinTokenCall& call);

// The value of a token; empty when it has none.
using SkinTokenResolver = std::wstring (*)(const SkinTokenCall& call);

// The language text of an id, cut at maxChars; empty when it is missing.
std::wstring SkinLanguageText(unsigned id, int maxChars = 1024);

// Variants shared by the table and the resolvers.
enum SkinTokenVariant {
  kVariantPlain = 0,
  kVariantLocal = 1,  // the name itself asks for location time
  // Update stamps.
  kStampForecastToken,
  kStampHistoricalToken,
  kStampCurrentToken,
  kStampImagesToken,
  kStampEarthquakeToken,
  // Weather values.
  kWeatherText,
  kWeatherTemp,
  kWeatherFeelsLike,
  kWeatherHumidity,
  kWeatherDewPoint,
  kWeatherRainfall,
  kWeatherRainDays,
  kWeatherSunshine,
  kWeatherRain,
  kWeatherBarometerText,
  kWeatherBarometerSymbol,
  kWeatherBarometer,
  kWeatherVisibility,
  kWeatherWindText,
  kWeatherWindDegrees,
  kWeatherWindSpeedUnits,
  kWeatherWindSpeed,
  kWeatherGustSpeedUnits,
  kWeatherGustSpeed,
  kWeatherHighApparent,
  kWeatherLowApparent,
  kWeatherHighLow,
  kWeatherHigh,
  kWeatherLow,
  kWeatherUv,
  // Unit names.
  kUnitDegree,
  kUnitSpeed,
  kUnitDistance,
  kUnitPressure,
  kUnitRainfall,
  // Sun events (the kind of GetSunEventTime, morning or evening).
  kSunCivilStart,
  kSunNauticalStart,
  kSunAstronomicalStart,
  kSunRise,
  kSunSet,
  kSunCivilEnd,
  kSunNauticalEnd,
  kSunAstronomicalEnd,
  kSunNoon,
};

// View and object, stations, location, update times, time zone, alerts and texts, earthquakes.
std::wstring ResolveLiteral(const SkinTokenCall& call);
std::wstring ResolveLineNumber(const SkinTokenCall& call);
std::wstring ResolveObjectIndex(const SkinTokenCall& call);
std::wstring ResolveObjectDepth(const SkinTokenCall& call);
std::wstring ResolveViewName(const SkinTokenCall& call);
std::wstring ResolveStationName(const SkinTokenCall& call);
std::wstring ResolveStationCode(const SkinTokenCall& call);
std::wstring ResolveMetar(const SkinTokenCall& call);
std::wstring ResolveTaf(const SkinTokenCall& call);
std::wstring ResolveCityId(const SkinTokenCall& call);
std::wstring ResolveCityCode(const SkinTokenCall& call);
std::wstring ResolveCityCountry(const SkinTokenCall& call);
std::wstring ResolveCityName(const SkinTokenCall& call);
std::wstring ResolveUpdateStamp(const SkinTokenCall& call);
std::wstring ResolveScheduledUpdate(const SkinTokenCall& call);
std::wstring ResolveNextUpdate(const SkinTokenCall& call);
std::wstring ResolveLastUpdate(const SkinTokenCall& call);
std::wstring ResolveTimeZoneAbbreviation(const SkinTokenCall& call);
std::wstring ResolveTimeZoneName(const SkinTokenCall& call);
std::wstring ResolveTimeZoneId(const SkinTokenCall& call);
std::wstring ResolveTimeZone(const SkinTokenCall& call);
std::wstring ResolveStationAlert(const SkinTokenCall& call);
std::wstring ResolveForecastAlert(const SkinTokenCall& call);
std::wstring ResolveAlert(const SkinTokenCall& call);
std::wstring ResolveUserMessage(const SkinTokenCall& call);
std::wstring ResolveForecastText(const SkinTokenCall& call);
std::wstring ResolveEarthquake(const SkinTokenCall& call);

// Times, dates, sun and moon.
std::wstring ResolveMetarTime(const SkinTokenCall& call);
std::wstring ResolveRecordTime(const SkinTokenCall& call);
std::wstring ResolveNow(const SkinTokenCall& call);
std::wstring ResolveDate(const SkinTokenCall& call);
std::wstring ResolveDayLong(const SkinTokenCall& call);
std::wstring ResolveDayShort(const SkinTokenCall& call);
std::wstring ResolveDayName(const SkinTokenCall& call);
std::wstring ResolveSunEvent(const SkinTokenCall& call);
std::wstring ResolveSunHours(const SkinTokenCall& call);
std::wstring ResolveMoonPercent(const SkinTokenCall& call);
std::wstring ResolveMoonText(const SkinTokenCall& call);

// Weather values, battery and unit names.
std::wstring ResolveWeather(const SkinTokenCall& call);
std::wstring ResolveBatteryTemperature(const SkinTokenCall& call);
std::wstring ResolveBatteryLevel(const SkinTokenCall& call);
std::wstring ResolveUnitName(const SkinTokenCall& call);
std::wstring ResolveNothing(const SkinTokenCall& call);

static_assert(kSunNoon - kSunCivilStart + 1 == SkinTokenMemo::kSunEvents, "one memo slot per sun event");
