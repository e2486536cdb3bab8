// Token values of times and dates, and of the sun and the moon.
#include <cmath>
#include <cwchar>
#include <string>

#include "core/date_time.h"
#include "core/string_ids.h"
#include "platform/sys/locale.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wformat.h"
#include "skin/skin_tokens.h"
#include "skin/skin_tokens_internal.h"
#include "weatherdata/moon_phase.h"
#include "weatherdata/sun_times.h"
#include "weatherdata/weather_forecast.h"

namespace {

constexpr int kFormatTimeOfDay = 0;
constexpr int kFormatHoursMinutes = 16;
constexpr int kTextChars = 128;
// Records dated before this year are not shown by their date: today is.
constexpr WORD kFirstDatedYear = 2008;
// Sun and moon take the record's date from this year on.
constexpr WORD kFirstSunYear = 2000;
constexpr int kMinutesPerDay = 24 * 60;

std::wstring FormatAsIs(const SYSTEMTIME& time, int kind) {
  wchar_t buffer[kTextChars] = L"";
  FormatDateTime(&time, buffer, kTextChars, kind);
  return buffer;
}

// A stored UTC time in location time, or in device time.
std::wstring FormatStored(CWeatherForecast* location, const SYSTEMTIME& utc, bool locationTime, int kind) {
  // ToLocationTime changes its argument, so it works on a copy. The device branch passes the UTC
  // value on because FormatUtcDateTime converts it itself; converting before would shift it twice.
  if (locationTime) {
    SYSTEMTIME t = utc;
    location->ToLocationTime(&t);
    return FormatAsIs(t, kind);
  }
  wchar_t buffer[kTextChars] = L"";
  FormatUtcDateTime(&utc, buffer, kTextChars, kind);
  return buffer;
}

bool IsCalendarDate(const SYSTEMTIME& t) { return t.wMonth >= 1 && t.wMonth <= 12 && t.wDay <= 31; }

// 0 = Sunday; 0 for a record without a calendar date.
int DayOfWeekOf(const SYSTEMTIME& t) {
  // Computed from year, month and day; the wDayOfWeek field is not read. The check keeps month 0
  // out of the day arithmetic.
  if (!IsCalendarDate(t)) return 0;
  return plat::DayOfWeekFromDays(plat::DaysFromCivil(t.wYear, t.wMonth, t.wDay));
}

std::wstring DatePicture(const SYSTEMTIME& date, const wchar_t* picture, DWORD flags = 0) {
  wchar_t buffer[kTextChars] = L"";
  // GetDateFormatW returns 0 on failure, for example for an impossible date; the buffer is then
  // cleared so that nothing is shown. Callers give either a picture or a DATE_ flag, as the
  // function does not accept both.
  if (GetDateFormatW(GetDateLocale(), flags, &date, picture, buffer, kTextChars) <= 0) buffer[0] = L'\0';
  return buffer;
}

std::wstring DayName(int day, bool abbreviated) {
  wchar_t buffer[kTextChars] = L"";
  GetDayName(day, buffer, kTextChars, abbreviated);
  return buffer;
}

bool Begins(const wchar_t* text, const wchar_t* prefix) {
  return std::wcsncmp(text, prefix, std::wcslen(prefix)) == 0;
}

// The record's date from 2008 on, else today in device time.
SYSTEMTIME RecordDateOrToday(const CWeatherRecord* record) {
  if (record && record->time.wYear >= kFirstDatedYear) return record->time;
  SYSTEMTIME today{};
  GetLocalTime(&today);
  return today;
}

// The date of the sun and moon tokens: the record's from 2000 on, else today's UTC date.
SYSTEMTIME SunDate(const CWeatherRecord* record) {
  if (record && record->time.wYear >= kFirstSunYear) return record->time;
  // Sun events are worked out in UTC, hence GetSystemTime here where RecordDateOrToday uses
  // GetLocalTime.
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return now;
}

// A zeroed SYSTEMTIME has year 0, so it counts as no event.
bool HasEvent(const SYSTEMTIME& t) { return t.wYear > kFirstSunYear; }

struct SunEvent {
  int variant;
  int kind;
  bool morning;
};
// Looked up by variant, so the order is free. kSunNoon has no entry because SunEventOf computes it
// with GetSolarNoonTime.
constexpr SunEvent kSunEvents[] = {
    {kSunCivilStart, kCivilTwilight, true},
    {kSunNauticalStart, kNauticalTwilight, true},
    {kSunAstronomicalStart, kAstronomicalTwilight, true},
    {kSunRise, kSunriseSunset, true},
    {kSunSet, kSunriseSunset, false},
    {kSunCivilEnd, kCivilTwilight, false},
    {kSunNauticalEnd, kNauticalTwilight, false},
    {kSunAstronomicalEnd, kAstronomicalTwilight, false},
};

// The event (UTC) of the date, worked out once per date in an expansion.
SYSTEMTIME SunEventOf(const SkinTokenCall& call, int variant, const SYSTEMTIME& date) {
  SkinTokenMemo& m = *call.memo;
  // HISTORICAL can change the record within one expansion, and with it the date; the slots of the
  // old date must then be dropped. A different time of day on the same date keeps them.
  if (m.sunDate.wYear != date.wYear || m.sunDate.wMonth != date.wMonth || m.sunDate.wDay != date.wDay) {
    for (bool& known : m.haveSun) known = false;
    m.sunDate = date;
  }
  // Relies on the sun variants being consecutive in SkinTokenVariant: kSunCivilStart is slot 0,
  // kSunRise 3, kSunNoon 8.
  const int slot = variant - kSunCivilStart;
  if (slot < 0 || slot >= SkinTokenMemo::kSunEvents) return SYSTEMTIME{};
  // A separate flag marks the slot as known, so a missing event is remembered too and not computed
  // again for the next token.
  if (!m.haveSun[slot]) {
    const CWeatherForecast& l = *call.location;
    SYSTEMTIME event{};
    if (variant == kSunNoon) event = GetSolarNoonTime(l.Longitude, date);
    for (const SunEvent& e : kSunEvents)
      if (e.variant == variant) event = GetSunEventTime(l.Latitude, l.Longitude, date, e.morning, e.kind);
    m.sun[slot] = event;
    m.haveSun[slot] = true;
  }
  return m.sun[slot];
}

}  // namespace

std::wstring ResolveMetarTime(const SkinTokenCall& call) {
  CWeatherForecast* l = call.location;
  if (l->CurrentConditionsSource == 0) return SkinLanguageText(IDS_NOT_AVAILABLE);
  const CWeatherRecord* record = l->GetStationRecord(l->ActiveICAOStation);
  if (!record || !IsStoredTimeValid(record->time)) return {};
  return FormatStored(l, record->time, HasLocalSuffix(call.token), GetTimeFormatSuffix(call.token));
}

std::wstring ResolveRecordTime(const SkinTokenCall& call) {
  // Nothing is shown for the active current conditions or for a record without a time of day,
  // whose hour would mean nothing.
  if (!call.record || !call.isForecast || !call.record->hasTime) return {};
  const bool local = call.variant == kVariantLocal || HasLocalSuffix(call.token);
  return FormatStored(call.location, call.record->time, local, GetTimeFormatSuffix(call.token));
}

std::wstring ResolveNow(const SkinTokenCall& call) {
  const bool local = call.variant == kVariantLocal || HasLocalSuffix(call.token);
  return FormatAsIs(TokenNow(call, local), GetTimeFormatSuffix(call.token));
}

std::wstring ResolveDate(const SkinTokenCall& call) {
  const bool local = HasLocalSuffix(call.token);
  const CWeatherRecord* r = call.record;
  SYSTEMTIME date;
  // Climate records are accepted whatever their year, since monthly ones carry none; others need a
  // year from 2008 on.
  if (call.isForecast && r && (r->IsClimate() || r->time.wYear > 2007)) {
    date = r->time;
    // Only a record with a time of day is converted. A bare date taken as midnight UTC would
    // become the previous day in a zone west of Greenwich.
    if (r->hasTime) {
      if (local)
        call.location->ToLocationTime(&date);
      else
        UtcToLocal(&date);
    }
  } else {
    date = TokenNow(call, local);
  }

  const wchar_t* t = call.token;
  // Longer names come before their prefixes. With "DATE-DAY" tested first, "DATE-DAYOFWEEK" would
  // print the day of the month.
  if (Begins(t, L"DATE-DAYOFWEEK-STRING-LONG")) return DayName(DayOfWeekOf(date), false);
  if (Begins(t, L"DATE-DAYOFWEEK-STRING")) return DayName(DayOfWeekOf(date), true);
  if (Begins(t, L"DATE-DAYOFWEEK")) return plat::FormatString(L"%d", DayOfWeekOf(date));
  if (Begins(t, L"DATE-DAY-LONG")) return DatePicture(date, L"dd");
  if (Begins(t, L"DATE-DAY")) return DatePicture(date, L"d");
  if (Begins(t, L"DATE-MONTH")) {
    // Monthly records have neither year nor day.
    if (date.wYear < kFirstDatedYear) date.wYear = kFirstDatedYear;
    // GetDateFormatW rejects day 0. The filled-in year and day do not show, as just the month is
    // printed, and 2008 is a leap year, so 29 February stays valid.
    if (date.wDay == 0) date.wDay = 1;
    if (Begins(t, L"DATE-MONTH-STRING-LONG")) return DatePicture(date, L"MMMM");
    if (Begins(t, L"DATE-MONTH-STRING")) return DatePicture(date, L"MMM");
    if (Begins(t, L"DATE-MONTH-LONG")) return DatePicture(date, L"MM");
    return DatePicture(date, L"M");
  }
  if (Begins(t, L"DATE-YEAR-LONG")) return DatePicture(date, L"yyyy");
  if (Begins(t, L"DATE-YEAR")) return DatePicture(date, L"yy");
  if (Begins(t, L"DATE-LONG")) return DatePicture(date, nullptr, DATE_LONGDATE);
  return DatePicture(date, nullptr, DATE_SHORTDATE);
}

std::wstring ResolveDayLong(const SkinTokenCall& call) {
  return DatePicture(RecordDateOrToday(call.record), nullptr, DATE_LONGDATE);
}

std::wstring ResolveDayShort(const SkinTokenCall& call) {
  return DatePicture(RecordDateOrToday(call.record), nullptr, DATE_SHORTDATE);
}

std::wstring ResolveDayName(const SkinTokenCall& call) {
  return DayName(DayOfWeekOf(RecordDateOrToday(call.record)), false);
}

std::wstring ResolveSunEvent(const SkinTokenCall& call) {
  const CWeatherForecast& l = *call.location;
  SYSTEMTIME event = SunEventOf(call, call.variant, SunDate(call.record));
  if (!HasEvent(event)) return {};
  // Moves the UTC event by the location's offset, turned from hours into minutes: 5.5 gives 330.
  AddToSystemTime(&event, 0, 0, 0, 0, TruncateToInt(static_cast<double>(l.Timezone) * 60.0));
  return FormatAsIs(event, kFormatTimeOfDay);
}

std::wstring ResolveSunHours(const SkinTokenCall& call) {
  const CWeatherForecast& l = *call.location;
  const SYSTEMTIME date = SunDate(call.record);
  const SYSTEMTIME rise = SunEventOf(call, kSunRise, date);
  const SYSTEMTIME set = SunEventOf(call, kSunSet, date);
  const float length = HasEvent(rise) && HasEvent(set) ? MinutesBetween(&set, &rise) : 0.0f;
  int minutes;
  // A positive length is rounded: 754.6 becomes 755, which is 12 hours and 35 minutes. Otherwise
  // IsPolarSummer decides between a full day, held at 1439 minutes, and 0.
  if (length > 0.0f)
    minutes = TruncateToInt(static_cast<double>(length) + 0.5);
  else
    minutes = IsPolarSummer(l.Latitude, date) ? kMinutesPerDay - 1 : 0;
  // 1440 minutes would make hour 24, which is not a valid hour in a SYSTEMTIME, so the longest day
  // is 23 hours and 59 minutes.
  if (minutes >= kMinutesPerDay) minutes = kMinutesPerDay - 1;
  SYSTEMTIME dayLength{};
  dayLength.wHour = static_cast<WORD>(minutes / 60);
  dayLength.wMinute = static_cast<WORD>(minutes % 60);
  return FormatAsIs(dayLength, kFormatHoursMinutes);
}

std::wstring ResolveMoonPercent(const SkinTokenCall& call) {
  if (!call.record) return {};
  const double percent = GetMoonIlluminationPercent(call.record->time);
  // NaN and infinity have no integer value. Other results are truncated, not rounded, so 99.9
  // shows as 99.
  if (!std::isfinite(percent)) return {};
  return plat::FormatString(L"%d", TruncateToInt(percent));
}

std::wstring ResolveMoonText(const SkinTokenCall& call) {
  // Unlike the sun tokens, the moon tokens do not fall back to today when there is no record.
  if (!call.record) return {};
  return SkinLanguageText(static_cast<unsigned>(GetMoonPhaseTextId(call.record->time)));
}
