// Skin text token expansion.
//
// Syntax. A token starts after a "#" and ends at the next "#". Its name is recognised by prefix:
// the first entry of kTokens with which the token text begins wins, so longer names stand before
// their shorter prefixes ("CITYCODE" before "CITY", "TIME-METAR" before "TIME"). What follows
// the name up to the closing "#" is a suffix: "-n" numbers a station, alert, message or
// earthquake, "-LOCAL" asks for location time, "-NODATE", "-HOURSONLY" and "-HOURONLY" choose
// the time format; anything else is ignored. A token that is a decimal number names a language
// text; any other unknown token, and "##", yield nothing.
//
// Outside tokens the text is copied, except that a line feed is dropped and the two characters
// backslash and "n" become a line feed. A "#" that ends the text ends the expansion; a token
// without its closing "#" is the last thing expanded.
//
// Record tokens (the weather values) show only a usable record (IsRecordUsable): fresh current
// conditions, or a valid record of a configured source; otherwise they yield nothing while the
// text around them stays.
//
// "HISTORICAL" followed by more text switches the expansion, for the rest of the text, to the
// monthly historical record of the current record's month (with the day and forecast flags
// set): "#HISTORICALHIGH# / #LOW#" shows the historical high and low. The rest is expanded as
// if a "#" stood before it. Without such a record the token yields nothing.
//
// Invariants. Every value is cut at kSkinTokenValueChars. The walk only moves forward, so an
// expansion costs time in proportion to the text (the "HISTORICAL" switch included). Whether the
// record is usable is asked once per record: the answer reads the clock and the registry.
#include "skin/skin_tokens.h"

#include <cwchar>
#include <string>
#include <vector>

#include "skin/skin_object.h"
#include "skin/skin_record_usable.h"
#include "skin/skin_tokens_internal.h"
#include "weatherdata/weather_forecast.h"

namespace {

struct TokenEntry {
  const wchar_t* name;
  SkinTokenResolver resolve;  // null: "HISTORICAL"
  int variant;
  bool recordToken;
};

// In matching order.
const TokenEntry kTokens[] = {
    // View and object.
    {L"T-", ResolveLiteral, 0, false},
    {L"LINENUMBER", ResolveLineNumber, 0, false},
    {L"OBJECTINDEX", ResolveObjectIndex, 0, false},
    {L"OBJECTDEPTH", ResolveObjectDepth, 0, false},
    {L"VIEWNAME", ResolveViewName, 0, false},
    // Stations and observations.
    {L"METARSTATIONNAME", ResolveStationName, 0, false},
    {L"METARSTATIONICAO", ResolveStationCode, 0, false},
    {L"METAR", ResolveMetar, 0, false},
    {L"TAF", ResolveTaf, 0, false},
    // Location.
    {L"CITYID", ResolveCityId, 0, false},
    {L"CITYCODE", ResolveCityCode, 0, false},
    {L"CITYCOUNTRY", ResolveCityCountry, 0, false},
    {L"CITY", ResolveCityName, 0, false},
    // Update times.
    {L"UPDATE-TIME-FORECAST", ResolveUpdateStamp, kStampForecastToken, false},
    {L"UPDATE-TIME-HISTORICAL", ResolveUpdateStamp, kStampHistoricalToken, false},
    {L"UPDATE-TIME-CURRENT", ResolveUpdateStamp, kStampCurrentToken, false},
    {L"UPDATE-TIME-IMAGES", ResolveUpdateStamp, kStampImagesToken, false},
    {L"UPDATE-TIME-EARTHQUAKE", ResolveUpdateStamp, kStampEarthquakeToken, false},
    {L"NEXT-UPDATE-SCHEDULE", ResolveScheduledUpdate, 0, false},
    {L"UPDATE-SCHEDULE-NEXT", ResolveScheduledUpdate, 0, false},
    {L"NEXT-UPDATE-TIME", ResolveNextUpdate, 0, false},
    {L"UPDATE-TIME-NEXT", ResolveNextUpdate, 0, false},
    {L"UPDATE-TIME", ResolveLastUpdate, 0, false},
    // Time zone.
    {L"TIMEZONEABB", ResolveTimeZoneAbbreviation, 0, false},
    {L"TIMEZONENAME", ResolveTimeZoneName, 0, false},
    {L"TIMEZONEID", ResolveTimeZoneId, 0, false},
    {L"TIMEZONE", ResolveTimeZone, 0, false},
    // Times and dates.
    {L"TIME-METAR", ResolveMetarTime, 0, false},
    {L"FORECASTTIME", ResolveRecordTime, 0, false},
    {L"FORECASTLOCALTIME", ResolveRecordTime, kVariantLocal, false},
    {L"TIME-FORECAST", ResolveRecordTime, 0, false},
    {L"LOCALTIME", ResolveNow, kVariantLocal, false},
    {L"TIME", ResolveNow, 0, false},
    {L"DATE", ResolveDate, 0, false},
    {L"DAY-LONG", ResolveDayLong, 0, false},
    {L"DAY-SHORT", ResolveDayShort, 0, false},
    {L"DAY", ResolveDayName, 0, false},
    {L"FORECASTDAY", ResolveDayName, 0, false},
    // Alerts and texts.
    {L"ALERT-CURRENT-CONDITION", ResolveStationAlert, 0, false},
    {L"ALERT-FORECAST", ResolveForecastAlert, 0, false},
    {L"ALERT", ResolveAlert, 0, false},
    {L"USER", ResolveUserMessage, 0, false},
    {L"FORECASTUSERTEXT", ResolveForecastText, 0, false},
    // Weather values of the record.
    {L"TEXT", ResolveWeather, kWeatherText, true},
    {L"BATTERYT", ResolveBatteryTemperature, 0, false},
    {L"BATTERYL", ResolveBatteryLevel, 0, false},
    {L"TEMP", ResolveWeather, kWeatherTemp, true},
    {L"FEELSLIKE", ResolveWeather, kWeatherFeelsLike, true},
    {L"HUMIDITY", ResolveWeather, kWeatherHumidity, true},
    {L"NIGHT-HUMIDITY", ResolveNothing, 0, true},
    {L"DEWPOINT", ResolveWeather, kWeatherDewPoint, true},
    {L"RAINFALLAMOUNT", ResolveWeather, kWeatherRainfall, true},
    {L"RAINFALLDAYS", ResolveWeather, kWeatherRainDays, true},
    {L"SUNSHINEHOURS", ResolveWeather, kWeatherSunshine, true},
    {L"RAIN", ResolveWeather, kWeatherRain, true},
    {L"NIGHT-RAIN", ResolveNothing, 0, true},
    {L"BAROMETER-TEXT", ResolveWeather, kWeatherBarometerText, true},
    {L"BAROMETER-SYM", ResolveWeather, kWeatherBarometerSymbol, true},
    {L"BAROMETER", ResolveWeather, kWeatherBarometer, true},
    {L"VISIBILITY", ResolveWeather, kWeatherVisibility, true},
    {L"WINDDIR-TEXT", ResolveWeather, kWeatherWindText, true},
    {L"WINDDIR-NUMBER", ResolveWeather, kWeatherWindDegrees, true},
    {L"WINDSPEEDUNITS", ResolveWeather, kWeatherWindSpeedUnits, true},
    {L"WINDSPEED", ResolveWeather, kWeatherWindSpeed, true},
    {L"WINDGUSTSPEEDUNITS", ResolveWeather, kWeatherGustSpeedUnits, true},
    {L"WINDGUSTSPEED", ResolveWeather, kWeatherGustSpeed, true},
    {L"HIGHAPPARENT", ResolveWeather, kWeatherHighApparent, true},
    {L"LOWAPPARENT", ResolveWeather, kWeatherLowApparent, true},
    {L"HIGHLOW", ResolveWeather, kWeatherHighLow, true},
    {L"HIGH", ResolveWeather, kWeatherHigh, true},
    {L"LOW", ResolveWeather, kWeatherLow, true},
    // Sun and moon.
    {L"TWILIGHTSTART", ResolveSunEvent, kSunCivilStart, false},
    {L"CIVILTWILIGHTSTART", ResolveSunEvent, kSunCivilStart, false},
    {L"NAUTICALTWILIGHTSTART", ResolveSunEvent, kSunNauticalStart, false},
    {L"ASTRONOMICALTWILIGHTSTART", ResolveSunEvent, kSunAstronomicalStart, false},
    {L"SUNRISE", ResolveSunEvent, kSunRise, false},
    {L"SUNSET", ResolveSunEvent, kSunSet, false},
    {L"TWILIGHTEND", ResolveSunEvent, kSunCivilEnd, false},
    {L"CIVILTWILIGHTEND", ResolveSunEvent, kSunCivilEnd, false},
    {L"NAUTICALTWILIGHTEND", ResolveSunEvent, kSunNauticalEnd, false},
    {L"ASTRONOMICALTWILIGHTEND", ResolveSunEvent, kSunAstronomicalEnd, false},
    {L"SUNNOON", ResolveSunEvent, kSunNoon, false},
    {L"SUNHOURS", ResolveSunHours, 0, false},
    {L"MOON-PERCENT", ResolveMoonPercent, 0, false},
    {L"MOON-TEXT", ResolveMoonText, 0, false},
    // Earthquakes.
    {L"EARTHQUAKE", ResolveEarthquake, 0, false},
    // UV index and unit names.
    {L"UV", ResolveWeather, kWeatherUv, true},
    {L"S-DEG", ResolveUnitName, kUnitDegree, false},
    {L"S-SPEED", ResolveUnitName, kUnitSpeed, false},
    {L"S-DIST", ResolveUnitName, kUnitDistance, false},
    {L"S-PRESSURE", ResolveUnitName, kUnitPressure, false},
    {L"S-RAINFALLAMOUNT", ResolveUnitName, kUnitRainfall, false},
    {L"HISTORICAL", nullptr, 0, false},
};

constexpr size_t kHistoricalChars = 10;  // "HISTORICAL"

// The entries by the first letter of their name, in table order, with the name's length.
struct TokenIndex {
  struct Name {
    const TokenEntry* entry;
    size_t chars;
  };
  std::vector<Name> byLetter[26];
  TokenIndex() {
    for (const TokenEntry& entry : kTokens)
      byLetter[entry.name[0] - L'A'].push_back({&entry, std::wcslen(entry.name)});
  }
};

const TokenEntry* FindToken(const wchar_t* token, size_t* nameChars) {
  static const TokenIndex index;
  if (token[0] < L'A' || token[0] > L'Z') return nullptr;
  for (const TokenIndex::Name& name : index.byLetter[token[0] - L'A']) {
    if (std::wcsncmp(token, name.entry->name, name.chars) == 0) {
      *nameChars = name.chars;
      return name.entry;
    }
  }
  return nullptr;
}

// The end of a token for its suffixes.
bool EndsToken(wchar_t c) {
  return c == L'\0' || c == L'#' || c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

// The language text of a token that is a decimal number up to its closing "#" (or the end).
std::wstring NumberedText(const wchar_t* token, const wchar_t* close) {
  const wchar_t* end = close ? close : token + std::wcslen(token);
  if (end == token || end - token > 9) return {};
  unsigned id = 0;
  for (const wchar_t* c = token; c < end; ++c) {
    if (*c < L'0' || *c > L'9') return {};
    id = id * 10 + static_cast<unsigned>(*c - L'0');
  }
  return SkinLanguageText(id);
}

// Where "text" starts in the token, before the token's end; null when it does not.
const wchar_t* FindInToken(const wchar_t* token, const wchar_t* text) {
  const size_t n = std::wcslen(text);
  for (const wchar_t* p = token; !EndsToken(*p); ++p)
    if (std::wcsncmp(p, text, n) == 0) return p;
  return nullptr;
}

}  // namespace

SYSTEMTIME TokenNow(const SkinTokenCall& call, bool locationTime) {
  SkinTokenMemo& m = *call.memo;
  const int which = locationTime ? 1 : 0;
  if (!m.haveNow[which]) {
    m.now[which] = SkinNow(call.location, locationTime);
    m.haveNow[which] = true;
  }
  return m.now[which];
}

CWeatherRecord* TokenHighLowRecord(const SkinTokenCall& call) {
  SkinTokenMemo& m = *call.memo;
  if (!m.haveHighLow || m.highLowOf != call.record) {
    m.highLow = HighLowRecord(call.location, call.record);
    m.highLowOf = call.record;
    m.haveHighLow = true;
  }
  return m.highLow;
}

namespace {

bool RecordUsable(CWeatherForecast* location, CWeatherRecord* record, int* known) {
  if (*known < 0) *known = IsRecordUsable(location, record) ? 1 : 0;
  return *known == 1;
}

}  // namespace

bool HasLocalSuffix(const wchar_t* token) { return token && FindInToken(token, L"-LOCAL"); }

int GetTimeFormatSuffix(const wchar_t* token) {
  if (!token) return 8;
  if (FindInToken(token, L"-NODATE")) return 0;
  if (FindInToken(token, L"-HOURSONLY") || FindInToken(token, L"-HOURONLY")) return 1;
  return 8;
}

CSharedString ExpandSkinTokens(CSkinObject* object, const wchar_t* text, CWeatherForecast* location,
                               CWeatherRecord* record, bool isDay, bool isForecast) {
  if (!location || !text) return CSharedString();
  SkinTokenCall call{};
  call.object = object;
  call.location = location;
  call.record = record;
  call.isDay = isDay;
  call.isForecast = isForecast;
  call.units = GetSkinUnits(object);
  SkinTokenMemo memo;
  call.memo = &memo;

  // Whether the record may be shown, asked once per record of the expansion (-1: not yet).
  int usable = -1;
  std::wstring out;
  const wchar_t* p = text;
  while (*p) {
    if (*p == L'\n') {
      ++p;
      continue;
    }
    if (*p != L'#') {
      if (p[0] == L'\\' && p[1] == L'n') {
        out.push_back(L'\n');
        p += 2;
      } else {
        out.push_back(*p++);
      }
      continue;
    }
    if (p[1] == L'\0') break;
    call.token = p + 1;
    for (;;) {
      call.close = std::wcschr(call.token, L'#');
      size_t nameChars = 0;
      const TokenEntry* entry = FindToken(call.token, &nameChars);
      std::wstring value;
      if (!entry) {
        value = NumberedText(call.token, call.close);
      } else if (!entry->resolve) {
        // HISTORICAL: the rest of the text against the month's record, as a token again.
        const wchar_t* rest = call.token + kHistoricalChars;
        CWeatherRecord* month =
            call.record && *rest ? location->GetHistoricalForMonth(&call.record->time) : nullptr;
        if (month) {
          call.record = month;
          usable = -1;
          call.isDay = call.isForecast = true;
          call.token = rest;
          continue;
        }
      } else if (!entry->recordToken || RecordUsable(location, call.record, &usable)) {
        call.suffix = call.token + nameChars;
        call.variant = entry->variant;
        value = entry->resolve(call);
      }
      if (value.size() > static_cast<size_t>(kSkinTokenValueChars)) value.resize(kSkinTokenValueChars);
      out += value;
      p = call.close ? call.close + 1 : call.token + std::wcslen(call.token);
      break;
    }
  }
  return CSharedString(out.c_str(), static_cast<int>(out.size()));
}
