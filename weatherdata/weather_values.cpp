/*
 * Reads a location's weather records from numbered registry texts, formats records back into such
 * texts, and drops what has grown too old. A text is a row of fields told apart by position alone,
 * so the parsing methods and the formatting functions must keep to one field order and one set of
 * units. LoadWeatherValues fills the caller's records, lists and time stamps through the pointers
 * in WeatherValuesRefs, and SortWeatherValues then works on those same objects, so it has to run
 * second. The last functions pick, from what is loaded, the record that answers for a source, a
 * month or a moment.
 */
#include "weatherdata/weather_values.h"

#include <cmath>
#include <cwchar>
#include <string>

#include "core/date_time.h"
#include "core/debug_log.h"
#include "core/registry_access.h"
#include "core/update_options.h"
#include "platform/registry/scoped_key.h"
#include "platform/sys/numbers.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wformat.h"
#include "weatherdata/geo_math.h"
#include "weatherdata/record_text.h"
#include "weatherdata/speed.h"
#include "weatherdata/temperature.h"
#include "weatherdata/units.h"

namespace {

// A date text of this many characters or more is a time of day.
constexpr size_t kTimedDateChars = 14;

SYSTEMTIME NowUtc() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return now;
}

void ClearTimeOfDay(SYSTEMTIME* t) { t->wHour = t->wMinute = t->wSecond = t->wMilliseconds = 0; }

// Leaves *out alone when the field has no leading number or the number is infinite or NaN, so a
// blank field keeps the value the record had after Clear.
bool ScanDouble(const std::wstring& field, double* out) {
  double v = 0.0;
  if (plat::ScanW(field.c_str(), L"%lf", &v) != 1 || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

void ScanMeasurement(const std::wstring& field, CMeasurement* m, int unit) {
  // Has no initial value because it is read only after ScanDouble has returned true and set it.
  double v;
  if (ScanDouble(field, &v)) m->Set(v, unit);
}

void ScanInt(const std::wstring& field, int* out) {
  LONG v = 0;
  if (plat::ScanW(field.c_str(), L"%ld", &v) == 1) *out = v;
}

// A number is tried first, then a direction in words. A blank field must not reach
// ParseWindDirection, whose result would replace the value already in *out.
void ScanWindDirection(const std::wstring& field, int* out) {
  LONG v = 0;
  if (plat::ScanW(field.c_str(), L"%ld", &v) == 1) {
    *out = v;
  } else if (!IsBlankField(field.c_str())) {
    *out = ParseWindDirection(field.c_str());
  }
}

// The gust is optional: "12.5:20" sets both values, "12.5" sets the wind and leaves the gust as it
// was. Each value is checked on its own, so a wind that is not finite does not discard a good
// gust.
void ScanWindAndGust(const std::wstring& field, CWeatherRecord* r) {
  double wind = 0.0, gust = 0.0;
  const int n = plat::ScanW(field.c_str(), L"%lf:%lf", &wind, &gust);
  if (n >= 1 && std::isfinite(wind)) r->wind.Set(wind, kKmh);
  if (n >= 2 && std::isfinite(gust)) r->gust.Set(gust, kKmh);
}

// The number of values scanned tells how many leading components exist, and the rest of the record
// stays untouched. Probability and rainfall are whole numbers: in "60:2.5:3:7" the scan stops at
// the point after 2, giving a rainfall of 2 and no days or sunshine. RainField therefore rounds
// the rainfall before writing it.
void ScanRain(const std::wstring& field, CWeatherRecord* r, bool withDaysAndSunshine) {
  LONG probability = 0, rain = 0;
  float days = 0.0f, sunshine = 0.0f;
  const int n = withDaysAndSunshine
                    ? plat::ScanW(field.c_str(), L"%ld:%ld:%f:%f", &probability, &rain, &days, &sunshine)
                    : plat::ScanW(field.c_str(), L"%ld:%ld", &probability, &rain);
  if (n >= 1) r->rainProbability = probability;
  if (n >= 2) r->rainfall.Set(rain, kMillimetres);
  if (n >= 3 && std::isfinite(days)) r->rainDays = days;
  if (n >= 4 && std::isfinite(sunshine)) r->sunshineHours = sunshine;
}

// Fields shared by both record forms (1 to 15).
void ParseCommonField(int number, const std::wstring& field, CWeatherRecord* r, bool forecast) {
  // Numbers 4, 6 and 9 have no case and are skipped. AppendCommonFields writes blanks in those
  // places, so giving one of them a meaning requires a change on both sides.
  switch (number) {
    case 1:
      ScanMeasurement(field, &r->high, kCelsius);
      break;
    case 2:
      ScanMeasurement(field, &r->low, kCelsius);
      break;
    case 3:
      ScanMeasurement(field, &r->temperature, kCelsius);
      break;
    case 5:
      ScanInt(field, &r->conditionCode);
      break;
    case 7:
      ScanRain(field, r, forecast);
      break;
    case 8:
      ScanInt(field, &r->iconCode);
      break;
    case 10:
      ScanInt(field, &r->uvIndex);
      break;
    case 11:
      ScanInt(field, &r->humidity);
      break;
    case 12:
      ScanWindAndGust(field, r);
      break;
    case 13:
      ScanWindDirection(field, &r->windDirection);
      break;
    case 14:
      ScanMeasurement(field, &r->visibility, kKilometres);
      break;
    case 15:
      ScanMeasurement(field, &r->pressure, kPascal);
      break;
    default:
      break;
  }
}

// Writer side: the blank for an empty field, numbers in their shortest exact form.
std::wstring Number(double v) { return plat::FormatShortest(v); }

// The separator goes in front of the field, so the text must already hold field 0, the date,
// before the first call.
void Append(std::wstring* text, const std::wstring& field) {
  text->push_back(L'|');
  text->append(field.empty() ? L" " : field);
}

// The length of this text later tells whether the record has a time. With a four-digit year, the
// shortest form with a time, "2024/3/5 0:0:0", has 14 characters, which is kTimedDateChars, while
// the longest without one, "2024/12/31", has 10.
std::wstring DateField(const SYSTEMTIME& t, bool withTime) {
  if (withTime) {
    return plat::FormatString(L"%d/%d/%d %d:%d:%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  }
  return plat::FormatString(L"%d/%d/%d", t.wYear, t.wMonth, t.wDay);
}

// The text names no unit, so the value is converted to the one ParseCommonField assumes, whatever
// unit the measurement is held in. The wind, visibility and pressure fields follow the same rule.
std::wstring TemperatureField(const CMeasurement& m) {
  return m.IsValid() ? Number(CTemperature(m).Get(kCelsius)) : std::wstring();
}

std::wstring IntField(int v, int unset) { return v == unset ? std::wstring() : plat::FormatInt(v); }

std::wstring RainField(const CWeatherRecord& r, bool withDaysAndSunshine) {
  // Components are positional: write up to the last one that is set.
  int last = 0;
  if (r.rainProbability != -1) last = 1;
  if (r.rainfall.IsValid()) last = 2;
  if (withDaysAndSunshine && r.rainDays > -1.0f) last = 3;
  if (withDaysAndSunshine && r.sunshineHours > -1.0f) last = 4;
  std::wstring text;
  // An unset probability goes out as -1 when a later component follows, and reads back as the same
  // unset value.
  if (last >= 1) text = plat::FormatInt(r.rainProbability);
  if (last >= 2) {
    // An unset rainfall needs a placeholder to hold its position: probability 60, no rainfall and
    // 3 rain days become "60:0:3".
    const double mm = r.rainfall.IsValid() ? r.rainfall.GetAs(kMillimetres) : 0.0;
    text += L":" + plat::FormatInt(static_cast<LONGLONG>(std::lround(mm)));
  }
  if (last >= 3) text += L":" + Number(r.rainDays);
  if (last >= 4) text += L":" + Number(r.sunshineHours);
  return text;
}

std::wstring WindField(const CWeatherRecord& r) {
  // The gust is the second component and cannot be written without the first, so a record without
  // a valid wind loses its gust in the text.
  if (!r.wind.IsValid()) return std::wstring();
  std::wstring text = Number(CSpeed(r.wind).Get(kKmh));
  if (r.gust.IsValid()) text += L":" + Number(CSpeed(r.gust).Get(kKmh));
  return text;
}

// Replaces the field separator inside free text, which would otherwise split the text into extra
// fields when it is read. A null text gives an empty field.
std::wstring TextField(const wchar_t* text) {
  std::wstring field = text ? text : L"";
  for (wchar_t& c : field) {
    if (c == L'|') c = L'/';
  }
  return field;
}

void AppendCommonFields(std::wstring* text, const CWeatherRecord& r, bool forecast) {
  Append(text, TemperatureField(r.high));
  Append(text, TemperatureField(r.low));
  Append(text, TemperatureField(r.temperature));
  // Holds the place of field 4, as the blanks below do for 6 and 9. Without them the later fields
  // would move to lower numbers and be read into the wrong members.
  Append(text, L"");
  Append(text, plat::FormatInt(r.conditionCode));
  Append(text, L"");
  Append(text, RainField(r, forecast));
  Append(text, plat::FormatInt(r.iconCode));
  Append(text, L"");
  Append(text, IntField(r.uvIndex, -9999));
  Append(text, IntField(r.humidity, -9999));
  Append(text, WindField(r));
  Append(text, IntField(r.windDirection, -1));
  Append(text, r.visibility.IsValid() ? Number(r.visibility.GetAs(kKilometres)) : std::wstring());
  Append(text, r.pressure.IsValid() ? Number(ConvertPressure(r.pressure, kPascal)) : std::wstring());
}

// A missing value leaves *stamp as the caller set it. The text read belongs to this function,
// which has to free it.
void ReadStamp(HKEY key, const wchar_t* keyPath, const wchar_t* name, SYSTEMTIME* stamp) {
  wchar_t* text = nullptr;
  if (!RegReadStringFromKey(key, HKEY_CURRENT_USER, keyPath, name, &text)) return;
  ParseDateTime(text, stamp);
  delete[] text;
}

bool IsTodayOrYesterday(const SYSTEMTIME& t, const SYSTEMTIME& today, const SYSTEMTIME& yesterday) {
  return IsSameDate(&t, &today) || IsSameDate(&t, &yesterday);
}

}  // namespace

void CWeatherRecord::ParseForecastText(const wchar_t* text) {
  CRecordTokenizer tokens(text);
  std::wstring field;
  // A text with fewer fields ends the loop early, and the members not reached keep their values.
  for (int number = 0; number <= 16 && tokens.Next(&field); ++number) {
    if (number == 0) {
      ParseDateTime(field.c_str(), &time);
      hasTime = field.size() >= kTimedDateChars;
    } else if (number == 16) {
      SetForecastText(field.c_str());
    } else {
      ParseCommonField(number, field, this, true);
    }
  }
}

// Fields 1 to 15 are shared with the forecast form, except that rain has two components here.
// Field 16 is the previous pressure, where a forecast has its description, so the two forms cannot
// be read by each other's method. hasTime is not set here.
void CWeatherRecord::ParseCurrentText(const wchar_t* text) {
  CRecordTokenizer tokens(text);
  std::wstring field;
  for (int number = 0; number <= 18 && tokens.Next(&field); ++number) {
    switch (number) {
      case 0:
        ParseDateTime(field.c_str(), &time);
        break;
      case 16:
        ScanDouble(field, &previousPressure);
        break;
      case 17:
        ScanMeasurement(field, &dewPoint, kCelsius);
        break;
      case 18:
        SetMetarText(field.c_str());
        break;
      default:
        ParseCommonField(number, field, this, false);
        break;
    }
  }
}

// False means either that the value does not exist, in which case the record keeps its old
// contents, or that it was parsed and found invalid.
bool CWeatherRecord::ReadForecastRecord(HKEY openKey, const wchar_t* keyPath, int index,
                                        const wchar_t* prefix) {
  wchar_t* text = nullptr;
  if (!ReadNumberedValue(openKey, keyPath, prefix, index, &text)) return false;
  // Load passes the same record for each index, so without this a blank field would keep the value
  // of the record read before.
  Clear();
  isForecast = true;
  ParseForecastText(text);
  delete[] text;
  valid = IsValid();
  return valid;
}

// Station -2 stands for the primary record, stored under a name without a number; other stations
// use numbered values. A report that exists is marked valid whatever its fields hold, unlike a
// forecast, which has to pass IsValid.
bool CWeatherRecord::ReadCurrentRecord(const wchar_t* keyPath, int station, HKEY openKey) {
  isForecast = false;
  wchar_t* text = nullptr;
  const bool present = station == -2
                           ? RegReadStringFromKey(openKey, HKEY_CURRENT_USER, keyPath, L"MDC", &text)
                           : ReadNumberedValue(openKey, keyPath, L"MD", station, &text);
  if (!present) {
    // Station 0 without a report takes the first forecast record instead. That call sets
    // isForecast and decides the result, and no TAF is read for it.
    if (station == 0) return ReadForecastRecord(nullptr, keyPath, 0, L"WD");
    Clear();
    return false;
  }
  Clear();
  ParseCurrentText(text);
  delete[] text;
  valid = true;
  // The TAF is a separate value with the station's number, and the primary record has none. A
  // station without one gets its text reset.
  if (station != -2) {
    wchar_t* taf = nullptr;
    if (ReadNumberedValue(openKey, keyPath, L"TD", station, &taf)) {
      SetTafText(taf);
      delete[] taf;
    } else {
      SetTafText(nullptr);
    }
  }
  return true;
}

std::wstring FormatForecastRecordText(const CWeatherRecord& r) {
  std::wstring text;
  const bool climate = r.IsClimate();
  // A climate record stands for a month of no particular year, so July is written as "0/7/0". That
  // is too short to be taken for a date with a time.
  text = climate ? plat::FormatString(L"0/%d/0", r.time.wMonth) : DateField(r.time, r.hasTime);
  AppendCommonFields(&text, r, true);
  Append(&text, TextField(r.GetForecastText()));
  return text;
}

std::wstring FormatCurrentRecordText(const CWeatherRecord& r) {
  // The time is written regardless of hasTime, which ParseCurrentText does not set.
  std::wstring text = DateField(r.time, true);
  AppendCommonFields(&text, r, false);
  // Zero or less counts as no previous pressure and leaves the field blank.
  Append(&text, r.previousPressure > 0 ? Number(r.previousPressure) : std::wstring());
  Append(&text, TemperatureField(r.dewPoint));
  Append(&text, TextField(r.GetMetarText()));
  return text;
}

// The location's key opened for reading; holds nothing when there is no such key.
static plat::ScopedKey OpenForReading(const wchar_t* keyPath) {
  plat::ScopedKey key;
  if (keyPath) RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, key.Receive());
  return key;
}

void CWeatherRecordList::Load(const wchar_t* keyPath, const wchar_t* prefix, bool historical) {
  Clear();
  const SYSTEMTIME now = NowUtc();
  SYSTEMTIME reference = now;
  // Starting two days back lets the first record of a forecast list lie up to two days ahead of
  // now under the four-day limit below.
  AddToSystemTime(&reference, 0, 0, -2, 0, 0);
  const plat::ScopedKey key = OpenForReading(keyPath);
  CWeatherRecord record;
  for (int index = 0;; ++index) {
    // Gaps among indexes 0 to 9 are passed over; from index 10 on, the first unreadable record
    // ends the list. An empty list therefore costs eleven reads.
    if (!record.ReadForecastRecord(key.Get(), keyPath, index, prefix)) {
      if (index >= 10) break;
      continue;
    }
    // Each forecast record is measured against the last one accepted. With the reference on the
    // 8th, a record of the 12th passes and moves the reference there, while one of the 13th is 5
    // days on and is refused. A record more than 2 days behind is skipped without ending the loop.
    // A reference with year 0 is no real date, so the test is left out then, as it is for
    // historical lists.
    if (!historical && reference.wYear != 0) {
      const int days = DaysBetween(&record.time, &reference);
      if (days > 4) {
        if (index >= 10) break;
        continue;
      }
      if (days < -2) continue;
    }
    AddOrMerge(record, &now, historical);
    // Moves on even when AddOrMerge drops the record for its age, so the following records are
    // still measured from it.
    reference = record.time;
  }
  Sort(historical);
}

int BoundRegistryCount(long long value, int low, int high, const wchar_t* valueName) {
  if (value >= low && value <= high) return static_cast<int>(value);
  const int bound = value < low ? low : high;
  Log(L"Registry count %s = %lld out of range, using %d", valueName ? valueName : L"", value, bound);
  return bound;
}

bool LoadWeatherValues(const WeatherValuesRefs& refs) {
  // One view of the store for the whole location: the updater writes a location in one
  // transaction, and this load sees all of it or none.
  plat::RegistryReadPass pass;
  plat::ScopedKey key = OpenForReading(refs.keyPath);
  const int stations =
      refs.stationRecords ? BoundRegistryCount(refs.stationCount, 0, kMaxStationCount, L"ICAOStations") : 0;
  for (int i = 0; i < stations; ++i) refs.stationRecords[i].ReadCurrentRecord(refs.keyPath, i, key.Get());

  DWORD active = 0;
  if (refs.activeStation && RegReadDword(HKEY_CURRENT_USER, refs.keyPath, L"ActiveICAOStation", &active)) {
    *refs.activeStation = active > static_cast<DWORD>(stations) ? stations - 1 : static_cast<int>(active);
  }
  if (refs.primary) refs.primary->ReadCurrentRecord(refs.keyPath, -2, key.Get());
  key.Reset();  // the record lists open their own

  if (refs.forecast) refs.forecast->Load(refs.keyPath, L"WD", false);
  if (refs.historical) refs.historical->Load(refs.keyPath, L"HD", true);

  if (refs.stamps) {
    key = OpenForReading(refs.keyPath);
    SYSTEMTIME* s = refs.stamps;
    // Source 0 gets an all-zero stamp, and the stored one is not read. The forecast stamp is
    // treated alike; the other three do not depend on a source.
    if (refs.currentConditionsSource == 0) {
      s[kStampCurrentConditions] = SYSTEMTIME{};
    } else {
      ReadStamp(key.Get(), refs.keyPath, L"CurrentConditionsDownloadTimeStamp", &s[kStampCurrentConditions]);
    }
    if (refs.forecastSource == 0) {
      s[kStampForecast] = SYSTEMTIME{};
    } else {
      ReadStamp(key.Get(), refs.keyPath, L"ForecastDownloadTimeStamp", &s[kStampForecast]);
    }
    ReadStamp(key.Get(), refs.keyPath, L"TimezoneTimeStamp", &s[kStampTimezone]);
    ReadStamp(key.Get(), refs.keyPath, L"ImageDownloadTimeStamp", &s[kStampImages]);
    ReadStamp(key.Get(), refs.keyPath, L"HistoricalTimeStamp", &s[kStampHistorical]);
  }
  return true;
}

bool SortWeatherValues(const WeatherValuesRefs& refs) {
  const SYSTEMTIME now = NowUtc();
  SYSTEMTIME today = now;
  ClearTimeOfDay(&today);
  SYSTEMTIME yesterday = now;
  AddToSystemTime(&yesterday, 0, 0, -1, 0, 0);
  ClearTimeOfDay(&yesterday);

  const int stations =
      refs.stationRecords ? BoundRegistryCount(refs.stationCount, 0, kMaxStationCount, L"ICAOStations") : 0;
  for (int i = 0; i < stations; ++i) {
    CWeatherRecord& r = refs.stationRecords[i];
    // Yesterday is accepted as well because a report of 23:50 would otherwise be dropped ten
    // minutes later, when the UTC date changes.
    if (r.valid && !IsTodayOrYesterday(r.time, today, yesterday)) r.Clear();
    if (r.GetTafText()) {
      SYSTEMTIME issued{};
      const bool parsed = ParseMetarDayTime(r.GetTafText(), &issued, refs.timezone);
      // DaysBetween is positive when the first date is the later one. A time that cannot be read
      // takes the age -1, so the test below drops it together with issue dates ahead of today.
      const int age = parsed ? DaysBetween(&today, &issued) : -1;
      if (age < 0 || age > 2) r.SetTafText(nullptr);
    }
  }
  if (refs.primary && refs.primary->valid && !IsTodayOrYesterday(refs.primary->time, today, yesterday)) {
    refs.primary->Clear();
  }
  // A stamp ahead of today gives a negative count: on the 10th, a stamp of the 18th gives -8 and
  // is brought back, one of the 17th gives -7 and stays.
  if (refs.stamps && DaysBetween(&today, &refs.stamps[kStampCurrentConditions]) < -7) {
    refs.stamps[kStampCurrentConditions] = yesterday;
  }
  if (refs.forecast) {
    // Purging comes before the count, so the log line also covers a list whose records were all
    // out of date.
    refs.forecast->Purge();
    if (refs.forecast->Count() == 0 && refs.forecastSource != 0) {
      Log(L"CWeatherForecast::SortWeatherData - *** unable to find valid forecast data for %s",
          refs.cityCode ? refs.cityCode : L"");
    }
  }
  return true;
}

bool ParseMetarDayTime(const wchar_t* text, SYSTEMTIME* out, float timezone) {
  if (!text || !out) return false;
  int day = 0, hour = 0, minute = 0;
  wchar_t zone = 0;
  // "101530Z" gives day 10, 15:30 and zone 'Z'. The fourth item may be missing; zone then stays 0
  // and the time is taken as location time.
  const int n = plat::ScanW(text, L"%2d%2d%2d%c", &day, &hour, &minute, &zone);
  if (n < 3 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59) return false;
  const SYSTEMTIME now = NowUtc();
  SYSTEMTIME t = now;
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = 0;
  t.wMilliseconds = 0;
  // The month goes back on the day as written, before any carry: the 31st read on the 1st of a
  // 30-day month is the last day of the month before, and a location time shifted across a month
  // end must not be moved back a second time.
  const int offset = now.wDay - day;
  if (offset > 1 || offset < -1) {
    // In January the previous month is December of the year before.
    if (t.wMonth <= 1) {
      t.wMonth = 12;
      --t.wYear;
    } else {
      --t.wMonth;
    }
  }
  // The offset is hours added to UTC, so it is subtracted here: 5.5 hours becomes -330 minutes.
  // The finite and 24-hour checks come first because converting NaN or a huge float to int is
  // undefined.
  if (zone != L'Z' && std::isfinite(timezone) && std::fabs(timezone) < 24.0f) {
    AddToSystemTime(&t, 0, 0, 0, 0, static_cast<int>(timezone * -60.0f));
  }
  NormalizeSystemTime(&t);
  *out = t;
  return true;
}

// Sources 1 and 4 fall back on the primary record when the index names no station and leave the
// index alone. Sources 2 and 3 may write a corrected index through activeStation and give null,
// not the primary record, when no station fits. The result points into the caller's own storage.
CWeatherRecord* GetActiveCurrentRecord(int source, int* activeStation, CWeatherRecord* stationRecords,
                                       int stationCount, CWeatherRecord* primary) {
  const bool haveStations = stationRecords && stationCount > 0;
  switch (source) {
    case 1:
    case 4:
      if (haveStations && activeStation && *activeStation >= 0 && *activeStation < stationCount) {
        return &stationRecords[*activeStation];
      }
      return primary;
    case 2:
    case 3:
      if (!activeStation) return nullptr;
      if (*activeStation < 0) *activeStation = 0;
      if (*activeStation > stationCount && stationCount >= 1) *activeStation = stationCount - 1;
      if (haveStations && *activeStation < stationCount) return &stationRecords[*activeStation];
      return nullptr;
    case 5:
      return primary;
    default:
      return nullptr;
  }
}

CWeatherRecord* GetHistoricalForMonth(CWeatherRecordList& historical, const SYSTEMTIME* date) {
  // Declared outside the if because date may point to it for the rest of the function.
  SYSTEMTIME local{};
  if (!date) {
    GetLocalTime(&local);
    date = &local;
  }
  // Only the month is compared, so a record of another year matches too. The walk uses the list's
  // own cursor and disturbs a walk the caller has under way on the same list.
  for (CWeatherRecord* r = historical.FindFirstFrom(nullptr); r; r = historical.NextFrom(nullptr)) {
    if (r->time.wMonth == date->wMonth) return r;
  }
  return nullptr;
}

CWeatherRecord* GetWeatherRecordAt(CWeatherRecord* activeCurrent, CWeatherRecordList& forecast,
                                   const SYSTEMTIME& time) {
  // Elapsed time since the observation: an old report must expire.
  if (activeCurrent && activeCurrent->valid &&
      MinutesBetween(&time, &activeCurrent->time) <
          static_cast<float>(g_updateOptions.ExpireCurrentConditions.load())) {
    return activeCurrent;
  }
  // This moves the forecast list's cursor, so a caller can go on from here with NextFrom.
  return forecast.FindFirstFrom(&time);
}
