// Token values of the view and object, the stations, the location, the update times, the time
// zone, the alerts and texts, and the earthquakes.
#include <cmath>
#include <cwchar>
#include <string>

#include "core/date_time.h"
#include "core/language.h"
#include "core/string_ids.h"
#include "core/update_options.h"
#include "platform/sys/wformat.h"
#include "skin/skin_layout.h"
#include "skin/skin_object.h"
#include "skin/skin_tokens_internal.h"
#include "weatherdata/distance.h"
#include "weatherdata/earthquake_list.h"
#include "weatherdata/location_list.h"
#include "weatherdata/weather_forecast.h"

namespace {

constexpr int kFormatDateAndTime = 8;
constexpr int kFormatTodayTomorrow = 10;
// Labels that stand inside a longer text are cut at this many characters.
constexpr int kLabelChars = 32;

// Constructing a std::wstring from a null pointer is undefined, so null becomes an empty text; the
// CSharedString overload gets the same guard by passing its buffer through here.
std::wstring Text(const wchar_t* text) { return text ? text : L""; }
std::wstring Text(const CSharedString& text) { return Text(text.GetBuffer()); }

// Expects UTC, which FormatUtcDateTime converts. ResolveScheduledUpdate has a local time and
// therefore calls FormatDateTime itself.
std::wstring FormatStamp(const SYSTEMTIME& utc) {
  wchar_t buffer[128] = L"";
  FormatUtcDateTime(&utc, buffer, 128, kFormatDateAndTime);
  return buffer;
}

// "-%d" right at the suffix: the number, else -1.
int SuffixNumber(const wchar_t* suffix) {
  int n = -1;
  // The "-" in the format consumes the hyphen, so "-3" gives 3, not minus 3. The suffix runs on
  // into the text behind the token, but must match at its first character: in "#METAR#-2" that is
  // "#", so the result is -1.
  if (suffix[0] != L'-' || plat::ScanW(suffix, L"-%d", &n) != 1) return -1;
  return n;
}

// The station a METAR or TAF token names: "-n", else the active one.
CWeatherRecord* NamedStationRecord(const SkinTokenCall& call) {
  // Station 0 can be named as well; a missing or negative number selects the active station.
  const int n = SuffixNumber(call.suffix);
  return call.location->GetStationRecord(n >= 0 ? n : call.location->ActiveICAOStation);
}

}  // namespace

std::wstring SkinLanguageText(unsigned id, int maxChars) {
  wchar_t buffer[1025] = L"";
  // The buffer holds 1024 characters plus the terminator. A limit outside 1 to 1024 becomes 1024,
  // so the size passed on, limit plus one, cannot exceed it; a limit of 32 passes 33.
  if (maxChars < 1 || maxChars > 1024) maxChars = 1024;
  LoadStringRes(id, buffer, maxChars + 1);
  return buffer;
}

std::wstring ResolveLiteral(const SkinTokenCall& call) {
  // Copies the token's own characters without looking them up: "#T-CITY#" gives CITY, not the
  // city's name. The length needs the closing "#", so an unclosed token yields nothing.
  if (!call.close) return {};
  return std::wstring(call.suffix, static_cast<size_t>(call.close - call.suffix));
}

std::wstring ResolveLineNumber(const SkinTokenCall& call) {
  return call.object ? plat::FormatString(L"%d", call.object->m_skinLine) : std::wstring();
}

std::wstring ResolveObjectIndex(const SkinTokenCall& call) {
  return call.object ? plat::FormatString(L"%d", call.object->GetObjectIndex()) : std::wstring();
}

std::wstring ResolveObjectDepth(const SkinTokenCall& call) {
  if (!call.object || !call.object->m_owner) return {};
  // The top layout has depth 1, and every layout one more than its parent.
  return plat::FormatString(L"%d", call.object->m_owner->GetDepth());
}

std::wstring ResolveViewName(const SkinTokenCall& call) {
  if (!call.object || !call.object->m_owner) return {};
  return Text(call.object->m_owner->m_skinFile);
}

std::wstring ResolveStationName(const SkinTokenCall& call) {
  // Reads the active station; a "-n" suffix has no effect here, unlike in ResolveMetar and
  // ResolveTaf.
  const CICAOStation* station = call.location->GetActiveStation();
  if (!station) return {};
  return station->name.IsEmpty() ? Text(station->code) : Text(station->name);
}

std::wstring ResolveStationCode(const SkinTokenCall& call) {
  const CICAOStation* station = call.location->GetActiveStation();
  return station ? Text(station->code) : std::wstring();
}

std::wstring ResolveMetar(const SkinTokenCall& call) {
  const CWeatherRecord* record = NamedStationRecord(call);
  return record ? Text(record->GetMetarText()) : std::wstring();
}

std::wstring ResolveTaf(const SkinTokenCall& call) {
  const CWeatherRecord* record = NamedStationRecord(call);
  return record ? Text(record->GetTafText()) : std::wstring();
}

std::wstring ResolveCityId(const SkinTokenCall& call) {
  return plat::FormatString(L"%d", call.location->listIndex);
}
std::wstring ResolveCityCode(const SkinTokenCall& call) { return Text(call.location->CityCode); }
std::wstring ResolveCityCountry(const SkinTokenCall& call) { return Text(call.location->CityCountry); }
std::wstring ResolveCityName(const SkinTokenCall& call) { return Text(call.location->CityName); }

// For the sources that can be off, a source of 0 is answered first, whatever its stamp holds. Then
// a valid stamp is formatted, and an invalid one shows the notValid text, which is IDS_NEVER
// unless a case changes it.
std::wstring ResolveUpdateStamp(const SkinTokenCall& call) {
  CWeatherForecast& l = *call.location;
  SYSTEMTIME stamp{};
  unsigned notValid = IDS_NEVER;
  switch (call.variant) {
    case kStampForecastToken:
      if (l.ForecastSource == 0) return SkinLanguageText(IDS_SOURCE_OFF);
      stamp = l.stamps[kStampForecast];
      break;
    case kStampHistoricalToken:
      if (l.HistoricalSource == 0) return SkinLanguageText(IDS_SOURCE_OFF);
      stamp = l.stamps[kStampHistorical];
      break;
    case kStampCurrentToken:
      if (l.CurrentConditionsSource == 0) return SkinLanguageText(IDS_NOT_AVAILABLE);
      stamp = l.stamps[kStampCurrentConditions];
      break;
    case kStampImagesToken:
      stamp = l.stamps[kStampImages];
      // Changes just the text for an invalid stamp; a valid one is still shown when there are no
      // maps.
      if (l.NumberOfMaps <= 0) notValid = IDS_NOT_AVAILABLE;
      break;
    default:
      GetEarthquakeDownloadTimeStamp(&stamp);
      notValid = IDS_NOT_AVAILABLE;
      break;
  }
  return IsStoredTimeValid(stamp) ? FormatStamp(stamp) : SkinLanguageText(notValid);
}

std::wstring ResolveScheduledUpdate(const SkinTokenCall&) {
  if ((g_updateOptions.UpdateType.load() & NB_UT_SCHEDULED) == 0) return SkinLanguageText(IDS_NOT_AVAILABLE);
  const SYSTEMTIME local = g_updateOptions.GetScheduledUpdateTime();
  // An enabled schedule without a valid time yields nothing, while a disabled one yields the
  // not-available text.
  if (!IsStoredTimeValid(local)) return {};
  wchar_t buffer[128] = L"";
  FormatDateTime(&local, buffer, 128, kFormatDateAndTime);
  return buffer;
}

std::wstring ResolveNextUpdate(const SkinTokenCall& call) {
  // With updates limited to the home location, the next update time does not apply to the others,
  // so they get the not-available text before it is asked for.
  if (g_updateOptions.HomeLocationOnlyNow() && call.location->listIndex != GetHomeCityIndex())
    return SkinLanguageText(IDS_NOT_AVAILABLE);
  const SYSTEMTIME next = g_updateOptions.GetNextUpdateTime(nullptr, nullptr, false);
  return IsStoredTimeValid(next) ? FormatStamp(next) : SkinLanguageText(IDS_NOT_AVAILABLE);
}

std::wstring ResolveLastUpdate(const SkinTokenCall& call) {
  SYSTEMTIME last{};
  call.location->GetLastUpdateTime(&last);
  return IsStoredTimeValid(last) ? FormatStamp(last) : SkinLanguageText(IDS_NOT_AVAILABLE);
}

std::wstring ResolveTimeZoneAbbreviation(const SkinTokenCall& call) {
  std::wstring capitals;
  // Keeps only A to Z: "Central European Time" becomes "CET", and a name without such capitals
  // yields nothing. A null buffer ends the loop at once.
  for (const wchar_t* c = call.location->TimeZoneName.GetBuffer(); c && *c; ++c)
    if (*c >= L'A' && *c <= L'Z') capitals.push_back(*c);
  return capitals;
}

std::wstring ResolveTimeZoneName(const SkinTokenCall& call) { return Text(call.location->TimeZoneName); }

std::wstring ResolveTimeZoneId(const SkinTokenCall& call) {
  return plat::FormatString(L"%d", call.location->TimeZoneID);
}

std::wstring ResolveTimeZone(const SkinTokenCall& call) {
  const double hours = call.location->Timezone;
  if (!std::isfinite(hours)) return {};
  return plat::FormatString(L"%2.1f", hours);
}

std::wstring ResolveStationAlert(const SkinTokenCall& call) {
  const wchar_t* p = call.suffix;
  // The table matches "ALERT-CURRENT-CONDITION", so the plural spelling leaves "S-2" as the
  // suffix. Skipping the "S" lets SuffixNumber see "-2"; without that the number would be lost and
  // -1 passed.
  if (*p == L'S') ++p;
  const int station = SuffixNumber(p);
  return Text(call.location->GetAlertCurrentMsg(station, nullptr, -1));
}

std::wstring ResolveForecastAlert(const SkinTokenCall& call) {
  return Text(call.location->GetAlertForecastMsg(true, -1));
}

std::wstring ResolveAlert(const SkinTokenCall& call) {
  return Text(call.location->GetAlertMsg(SuffixNumber(call.suffix)));
}

std::wstring ResolveUserMessage(const SkinTokenCall& call) {
  return Text(call.location->GetUserMsg(SuffixNumber(call.suffix)));
}

std::wstring ResolveForecastText(const SkinTokenCall& call) {
  return call.record ? Text(call.record->GetForecastText()) : std::wstring();
}

std::wstring ResolveEarthquake(const SkinTokenCall& call) {
  int index = 0;
  // Scans from the token's start, name included: "EARTHQUAKE-2-MAG" gives 2, while
  // "EARTHQUAKE-MAG" has no number there and takes entry 0, as does a negative number.
  if (plat::ScanW(call.token, L"EARTHQUAKE-%d", &index) != 1 || index < 0) index = 0;
  CEarthquake quake;
  if (!g_earthquakes.CopyAt(index, &quake)) return {};
  // The words are looked for in the whole rest of the text, as skins have always written them.
  const wchar_t* rest = call.token;
  // The order of the tests decides: when several of the words follow, DATE wins over MAG, then
  // LOC, then NEAR. With none of them the result is empty.
  if (std::wcsstr(rest, L"DATE")) {
    wchar_t buffer[128] = L"";
    FormatUtcDateTime(&quake.time, buffer, 128, kFormatTodayTomorrow);
    return buffer;
  }
  if (std::wcsstr(rest, L"MAG")) {
    const std::wstring label = SkinLanguageText(IDS_EQ_MAGNITUDE, kLabelChars);
    // The stars depend on the unrounded magnitude: 6.5 gets them, while 6.46 prints as 6.5 without
    // them.
    return plat::FormatString(quake.magnitude >= 6.5f ? L"** %s %2.1f **" : L"%s %2.1f", label.c_str(),
                              static_cast<double>(quake.magnitude));
  }
  if (std::wcsstr(rest, L"LOC")) return Text(quake.region);
  // A quake without a nearest place code falls through to the empty result.
  if (std::wcsstr(rest, L"NEAR") && !quake.nearestPlaceCode.IsEmpty()) {
    wchar_t distance[64] = L"";
    CDistance(quake.distance, kKilometres).Format(call.units.distance, false, true, distance, 64);
    const std::wstring near = SkinLanguageText(IDS_NEAR, kLabelChars);
    return plat::FormatString(L"%s %s %s, %s", distance, near.c_str(), Text(quake.nearestPlace).c_str(),
                              Text(quake.nearestPlaceRegion).c_str());
  }
  return {};
}
