/*
 * Prints a text report to standard output: the weather of each location, then the strongest
 * earthquake and a notice if there is one to show. main loads the paths and options before the
 * locations, and takes the time once, so that each PrintLocation call judges ages, day or night
 * and moon phase at the same moment. PrintLocation builds its lines from small helpers that turn
 * codes and measurements into text. The locations are loaded and printed under g_csLocations and
 * shut down near the end, before the debug log.
 */
#include <cmath>
#include <cstdio>
#include <string>

#include "core/date_time.h"
#include "core/debug_log.h"
#include "core/language.h"
#include "core/nb_paths.h"
#include "core/units_options.h"
#include "core/update_options.h"
#include "platform/ipc/process.h"
#include "platform/sys/system_time.h"
#include "platform/sys/utf.h"
#include "platform/sys/wformat.h"
#include "weatherdata/earthquake_list.h"
#include "weatherdata/location_list.h"
#include "weatherdata/moon_phase.h"
#include "weatherdata/notification_event.h"
#include "weatherdata/weather_forecast.h"

namespace {

// The line goes in as an argument of %s, so that a percent sign in it, as in the humidity, is not
// read as a format.
void Print(const std::wstring& line) { std::printf("%s\n", plat::WideToUtf8(line).c_str()); }

// An empty resource text counts as missing too. The result is a copy, so `fallback` need only live
// until the call returns.
std::wstring Text(UINT id, const wchar_t* fallback) {
  wchar_t buffer[128];
  if (LoadStringRes(id, buffer, 128) && buffer[0] != 0) return buffer;
  return fallback;
}

std::wstring Condition(int code) {
  // Code 24 looks up text 32024 and falls back to "condition 24".
  return Text(32000u + static_cast<UINT>(code), plat::FormatString(L"condition %d", code).c_str());
}

// The day or night form of a condition, as the views show it.
int DayNightCode(int code, bool day) {
  // Either code of a pair is accepted and the time of day decides: 11 by day becomes 24, and 24 by
  // night becomes 11. Codes outside the pairs pass unchanged.
  if (code == 11 || code == 24) return day ? 24 : 11;
  if (code == 22 || code == 23) return day ? 22 : 23;
  if (code == 44 || code == 46) return day ? 44 : 46;
  return code;
}

// The value is printed as it is held, without conversion to the user's units.
std::wstring Temp(const CMeasurement& m) {
  return m.IsValid() ? plat::FormatString(L"%.0f C", m.value) : L"--";
}

// 0 to 15 go clockwise from north in steps of 22.5 degrees, so 4 is east; 16 and 17 stand for no
// fixed direction.
const wchar_t* Compass(int direction) {
  static const wchar_t* const kNames[] = {L"N",  L"NNE", L"NE", L"ENE", L"E",    L"ESE",
                                          L"SE", L"SSE", L"S",  L"SSW", L"SW",   L"WSW",
                                          L"W",  L"WNW", L"NW", L"NNW", L"calm", L"var"};
  return direction >= 0 && direction <= 17 ? kNames[direction] : L"?";
}

// A gust is shown only next to a valid wind, because an invalid wind returns first.
std::wstring Wind(const CWeatherRecord& r) {
  if (!r.wind.IsValid()) return L"wind --";
  std::wstring text = plat::FormatString(L"wind %s %.0f km/h", Compass(r.windDirection), r.wind.value);
  if (r.gust.IsValid()) text += plat::FormatString(L" gusts %.0f", r.gust.value);
  return text;
}

std::wstring Clock(const SYSTEMTIME& t) { return plat::FormatString(L"%02d:%02d", t.wHour, t.wMinute); }

// The place in the table is the state number, so the order of the names must follow the states.
const wchar_t* AgeName(int state) {
  static const wchar_t* const kNames[] = {L"off", L"fresh", L"due soon", L"old", L"expired"};
  return state >= 0 && state <= 4 ? kNames[state] : L"?";
}

// `city` must not be null, and the caller holds g_csLocations. The data is loaded before anything
// else is read from it.
void PrintLocation(int index, CWeatherForecast* city, const SYSTEMTIME& now) {
  city->LoadWeatherData(false);
  SYSTEMTIME today = now;
  // Runs before the sun line below prints sunrise, solarNoon and sunset.
  city->CalcSunTimes(today);
  const bool home = index == GetHomeCityIndex();
  // Longitude counts west as positive, against the common habit: -13.40 prints as 13.40E. The
  // index is shown from 1.
  Print(plat::FormatString(
      L"[%d] %s, %s (%s)  %.2f%c %.2f%c  UTC%+.1f%s", index + 1, static_cast<const wchar_t*>(city->CityName),
      static_cast<const wchar_t*>(city->CityCountry), static_cast<const wchar_t*>(city->CityCode),
      std::fabs(city->Latitude), city->Latitude < 0 ? L'S' : L'N', std::fabs(city->Longitude),
      city->Longitude < 0 ? L'E' : L'W', city->Timezone, home ? L"  home" : L""));
  if (CWeatherRecord* r = city->GetActiveCurrentRecord(); r != nullptr && r->valid) {
    // Only this copy is moved to location time for display; IsDaytime gets the record's own time.
    SYSTEMTIME local = r->time;
    city->ToLocationTime(&local);
    const CICAOStation* station = city->GetActiveStation();
    // Pressure is divided by 100 to give hPa, so 101300 prints as 1013.0; an invalid one prints as
    // 0.0.
    Print(plat::FormatString(
        L"  now    %s local  %s  %s, %s, %d%% humidity, %.1f hPa%s%s", Clock(local).c_str(),
        Temp(r->temperature).c_str(),
        Condition(DayNightCode(r->conditionCode, city->IsDaytime(&r->time))).c_str(), Wind(*r).c_str(),
        r->GetHumidity(), r->pressure.IsValid() ? r->pressure.value / 100.0 : 0.0, station ? L"  at " : L"",
        station ? static_cast<const wchar_t*>(station->name) : L""));
  } else {
    Print(L"  now    no current conditions");
  }
  std::wstring hours = L"  next  ";
  // The forecast keeps the place of the walk, so the walk by hours must end before the one by days
  // starts.
  CWeatherRecord* p = city->forecast.FindFirstFrom(&now);
  for (int n = 0; p != nullptr && n < 4; p = city->forecast.NextTimed(1, &now)) {
    // Records without a time are passed over and not counted, so up to four timed ones are still
    // shown.
    if (!p->hasTime) continue;
    SYSTEMTIME local = p->time;
    city->ToLocationTime(&local);
    hours += plat::FormatString(L" %s %s %s;", Clock(local).c_str(), Temp(p->temperature).c_str(),
                                Condition(DayNightCode(p->conditionCode, city->IsDaytime(&p->time))).c_str());
    ++n;
  }
  Print(hours);
  std::wstring days = L"  days  ";
  p = city->forecast.FindFirstForDate(&now);
  for (int n = 0; p != nullptr && n < 3; p = city->forecast.NextDay(1, nullptr), ++n) {
    wchar_t day[32] = L"";
    // The weekday is worked out from the date itself, so the record's wDayOfWeek is not relied on.
    GetDayName(plat::DayOfWeekFromDays(plat::DaysFromCivil(p->time.wYear, p->time.wMonth, p->time.wDay)), day,
               32, true);
    days += plat::FormatString(L" %s %d: %s/%s %s, rain %d%%;", day, p->time.wDay, Temp(p->high).c_str(),
                               Temp(p->low).c_str(), Condition(p->conditionCode).c_str(), p->rainProbability);
  }
  Print(days);
  Print(plat::FormatString(L"  sun    rise %s  noon %s  set %s  (location time)  %s",
                           Clock(city->sunrise).c_str(), Clock(city->solarNoon).c_str(),
                           Clock(city->sunset).c_str(), city->IsDaytime(&now) ? L"day" : L"night"));
  Print(plat::FormatString(L"  moon   age %.1f days, %.0f%% lit, %s", GetMoonAge(now),
                           GetMoonIlluminationPercent(now),
                           Text(static_cast<UINT>(GetMoonPhaseTextId(now)), L"").c_str()));
  Print(plat::FormatString(
      L"  data   current %s, forecast %s, history %s, maps %s; %d stations, %d maps (%d radar)",
      AgeName(city->GetCurrentConditionsState(now, false)), AgeName(city->GetForecastState(now)),
      AgeName(city->GetHistoricalState(now)), AgeName(city->GetImagesState(now)), city->stationCount,
      city->NumberOfMaps, city->radarMapCount));
  // Each message is checked for null before use, since a std::wstring must not be built from a
  // null pointer.
  const CSharedString alert = city->GetAlertMsg(99);
  if (alert.GetBuffer() != nullptr && alert.GetBuffer()[0] != 0)
    Print(L"  alert  " + std::wstring(alert.GetBuffer()));
  const CSharedString stations = city->GetAlertCurrentMsg(-1, nullptr, -1);
  if (stations.GetBuffer() != nullptr && stations.GetBuffer()[0] != 0)
    Print(L"  report " + std::wstring(stations.GetBuffer()));
  const CSharedString message = city->GetUserMsg(99);
  if (message.GetBuffer() != nullptr && message.GetBuffer()[0] != 0)
    Print(L"  note   " + std::wstring(message.GetBuffer()));
}

}  // namespace

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  g_paths.Load();
  g_updateOptions.Load();
  g_unitsOptions.Load();
  SYSTEMTIME now{};
  // GetSystemTime gives UTC, so times meant for the reader go through ToLocationTime first.
  GetSystemTime(&now);
  {
    // Held while g_Cities is both filled and read; the block releases it before the earthquakes
    // are read.
    CAutoLock lock(&g_csLocations);
    LoadCityIDs();
    for (int i = 0; i < g_NumCities; ++i) {
      // Skipped slots still use up their number, so the printed number is the slot plus one.
      if (g_Cities[i] == nullptr || g_Cities[i]->CityCode.GetBuffer() == nullptr) continue;
      PrintLocation(i, g_Cities[i], now);
    }
  }
  {
    // `strongest` points to an entry got from the reader, so it is printed inside the reader's
    // block. On equal magnitudes the first stays. Invalid entries cannot win but are part of the
    // printed count; if all are invalid, the line says none.
    CEarthquakeListReader quakes(g_earthquakes);
    const CEarthquake* strongest = nullptr;
    for (int i = 0; i < quakes.GetCount(); ++i) {
      const CEarthquake* q = quakes.GetAt(i);
      if (q != nullptr && !q->IsInvalid() && (strongest == nullptr || q->magnitude > strongest->magnitude))
        strongest = q;
    }
    if (strongest != nullptr)
      Print(plat::FormatString(L"earthquakes: %d, strongest M%.1f %s", quakes.GetCount(),
                               strongest->magnitude, static_cast<const wchar_t*>(strongest->region)));
    else
      Print(L"earthquakes: none");
  }
  LoadNotificationEvents();
  CNotificationEvent shown;
  if (CopyEventToShow(&shown))
    Print(L"notice: " + std::wstring(GetEventCaption(&shown).GetBuffer()) + L" - " +
          std::wstring(shown.text.GetBuffer()));
  // The log is closed last, so it is still open while the locations shut down.
  ShutdownLocations();
  g_debugLog.Shutdown();
  return 0;
}
