/*
 * Decides whether a skin condition holds for one paint. EvaluateSkinCondition looks for known
 * words in a fixed order and passes the text to the helper for the first one found; texts with a
 * comparison sign go to EvaluateSkinComparison, which resolves both sides through
 * CSkinObject::GetTokenValue. Expiry and sun tests use the current UTC time, while date, weekday
 * and time tests use the shown time from the inputs. Nothing is kept between calls, and a missing
 * location or record makes the tests that need it false.
 */
#include "skin/skin_condition.h"

#include <cwchar>
#include <string>

#include "core/date_time.h"
#include "core/nimbrel_options.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wformat.h"
#include "skin/skin_layout.h"
#include "skin/skin_object.h"
#include "skin/skin_record_usable.h"
#include "skin/skin_token_values.h"
#include "weatherdata/derived_weather.h"
#include "weatherdata/sun_times.h"
#include "weatherdata/temperature.h"
#include "weatherdata/weather_forecast.h"

namespace {

// The comparison operators hold only beyond this margin.
constexpr double kComparisonMargin = 1.0;
// A skin is in landscape when it is this much wider than high (at 96 dpi).
constexpr int kLandscapeMargin = 40;
// Sun times this many hours away belong to another day.
constexpr double kSunDayHours = 23.0;

bool Has(const wchar_t* text, const wchar_t* word) { return std::wcsstr(text, word) != nullptr; }

bool IsEmptyText(const CSharedString& text) { return text.IsEmpty(); }

SYSTEMTIME UtcNow() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return now;
}

// "-n" where the word starts, else -1.
int NumberAfter(const wchar_t* text, const wchar_t* word, const wchar_t* format) {
  // The scan starts at the word, not at the start of the text, so the format has to repeat the
  // word: "ALERT-3" gives 3, and plain "ALERT" gives -1 because "ALERT-" is not in it.
  const wchar_t* at = std::wcsstr(text, word);
  int n = -1;
  if (!at || plat::ScanW(at, format, &n) != 1) return -1;
  return n;
}

// A year up to 2000, including the 0 of an empty SYSTEMTIME, stands for no sun time.
bool SunMissing(const SYSTEMTIME& t) { return t.wYear <= 2000; }

enum class SunPart { kDay, kNight, kTwilight };

// Where now lies against the sun of the location's UTC date, with the sun times moved a day
// when they belong to the day before or after.
bool SunTest(const CWeatherForecast& l, SunPart part, int twilightKind) {
  const SYSTEMTIME now = UtcNow();
  SYSTEMTIME times[4] = {GetSunEventTime(l.Latitude, l.Longitude, now, true, kSunriseSunset),
                         GetSunEventTime(l.Latitude, l.Longitude, now, false, kSunriseSunset),
                         {},
                         {}};
  SYSTEMTIME& rise = times[0];
  SYSTEMTIME& set = times[1];
  SYSTEMTIME& start = times[2];
  SYSTEMTIME& end = times[3];
  // Without a sunrise or sunset every part is false, so day and night can both fail at the same
  // moment.
  if (SunMissing(rise) || SunMissing(set)) return false;
  if (part == SunPart::kTwilight) {
    start = GetSunEventTime(l.Latitude, l.Longitude, now, true, twilightKind);
    end = GetSunEventTime(l.Latitude, l.Longitude, now, false, twilightKind);
    if (SunMissing(start) || SunMissing(end)) return false;
  }
  // a is the hours since sunrise and b the hours until sunset; both are zero or more during the
  // day.
  double a = HoursBetween(&now, &rise);
  double b = HoursBetween(&set, &now);
  int shift = 0;
  // With a = 23.5 the sunrise found is yesterday's; moving the times on one day gives a = -0.5,
  // half an hour before sunrise. With b = 23.5 the sunset is tomorrow's and the times move back a
  // day.
  if (a > kSunDayHours || b < -kSunDayHours)
    shift = 1;
  else if (b > kSunDayHours || a < -kSunDayHours)
    shift = -1;
  if (shift != 0) {
    // Twilight times move together with the sun times, or they would be compared on different
    // days. Entries that were not computed have year 0 and stay untouched.
    for (SYSTEMTIME& t : times)
      if (t.wYear != 0) AddToSystemTime(&t, 0, 0, shift, 0, 0);
    a = HoursBetween(&now, &rise);
    b = HoursBetween(&set, &now);
  }
  const bool day = a >= 0.0 && b >= 0.0;
  switch (part) {
    case SunPart::kDay:
      return day;
    case SunPart::kNight:
      // Night is everything outside the day, so twilight counts as night too.
      return !day;
    case SunPart::kTwilight:
      // Twilight lies between start and sunrise in the morning, or between sunset and end in the
      // evening; the sign of a or b tells which side applies.
      return !day && ((a < 0.0 && MinutesBetween(&now, &start) > 0.0f) ||
                      (b < 0.0 && MinutesBetween(&end, &now) > 0.0f));
  }
  return false;
}

bool AnyAlert(CWeatherForecast& l) {
  return !IsEmptyText(l.GetAlertCurrentMsg(-1, nullptr, -1)) || l.CheckAlertForecastMsgExpiry() ||
         !IsEmptyText(l.GetAlertMsg(-1));
}

bool CurrentConditionsShown(CWeatherForecast& l, const CWeatherRecord* record, const SYSTEMTIME& now) {
  // Two records matter here: the location's active current record has to be valid, and the record
  // being painted must not have expired.
  if (l.CurrentConditionsSource == 0 || !record) return false;
  const CWeatherRecord* current = l.GetActiveCurrentRecord();
  if (!current || !current->valid || !current->IsValid()) return false;
  return l.GetCurrentConditionsState(now, true) != 4 && !record->IsExpired(now);
}

// True, false, or (for a record that is not the fresh current conditions) not decided.
int ApparentDiffers(CWeatherForecast& l, CWeatherRecord* record, int unit) {
  // -1 lets EvaluateSkinCondition go on to its later words, while 0 ends the test as false.
  if (!record || record != l.GetActiveCurrentRecord() || !IsCurrentConditionsFresh(&l)) return -1;
  const CMeasurement feelsLike = GetFeelsLike(*record);
  if (!record->IsValid() || !feelsLike.IsValid() || !record->temperature.IsValid()) return 0;
  // Both values are rounded in the skin's unit first, so a difference that would not show in whole
  // degrees does not count: 19.6 and 20.4 both round to 20.
  return CTemperature(feelsLike).GetRounded(unit) != CTemperature(record->temperature).GetRounded(unit) ? 1
                                                                                                        : 0;
}

bool RadarShown(CWeatherForecast& l, const wchar_t* condition, const SYSTEMTIME& now) {
  const int state = l.GetImagesState(now);
  if (state < 1 || state > 3) return false;
  int maps = 0;
  for (int i = 0; i < l.NumberOfMaps; ++i)
    if (l.IsMapEnabled(i)) ++maps;
  int n = 0;
  // The number counts from 0 among the enabled maps: "RADAR-2" needs at least three of them.
  // Without a readable number, one enabled map is enough.
  if (plat::ScanW(condition, L"RADAR-%d", &n) == 1) return n >= 0 && n < maps;
  return maps > 0;
}

int DayOfWeekOf(const SYSTEMTIME& t) {
  // The weekday is worked out from the date, so the wDayOfWeek field of the shown time need not be
  // filled in.
  return plat::DayOfWeekFromDays(plat::DaysFromCivil(t.wYear, t.wMonth, t.wDay));
}

bool IsShownDate(const wchar_t* condition, const SYSTEMTIME* shown) {
  int year = 0, month = 0, day = 0;
  if (!shown || plat::ScanW(condition, L"DATE-%d-%d-%d", &year, &month, &day) != 3) return false;
  return shown->wYear == year && shown->wMonth == month && shown->wDay == day;
}

bool IsShownDay(const wchar_t* condition, const SYSTEMTIME* shown) {
  int day = 0;
  if (!shown || plat::ScanW(condition, L"DAY-%d", &day) != 1) return false;
  return DayOfWeekOf(*shown) == day;
}

bool IsShownTime(const wchar_t* condition, const SYSTEMTIME* shown) {
  if (!shown) return false;
  int colon[3] = {0, 0, 0}, dash[3] = {0, 0, 0};
  // Both separators are tried and the scan that reads more numbers wins. "TIME-12-30" gives one
  // number with colons and two with dashes, so the dashes are used; a tie means only the hour
  // matters or nothing was read.
  const int withColons = plat::ScanW(condition, L"TIME-%d:%d:%d", &colon[0], &colon[1], &colon[2]);
  const int withDashes = plat::ScanW(condition, L"TIME-%d-%d-%d", &dash[0], &dash[1], &dash[2]);
  const int* part = withDashes > withColons ? dash : colon;
  const int count = withDashes > withColons ? withDashes : withColons;
  if (count < 1 || shown->wHour != part[0]) return false;
  // Only the parts given are compared: "TIME-12" holds for the whole hour, "TIME-12:30" for the
  // whole minute.
  if (count >= 2 && shown->wMinute != part[1]) return false;
  return count < 3 || shown->wSecond == part[2];
}

bool IsLandscape(const SkinConditionInputs& in) {
  if (const CSkinLayout* layout = in.object ? in.object->m_owner : nullptr) {
    int width = 0, height = 0;
    layout->GetRootSize(&width, &height);
    // Adding 48, half of 96, rounds the scaled margin: at 120 dpi it is (4800 + 48) / 96 = 50.
    const int margin = g_dpiBase > 0 ? (kLandscapeMargin * g_dpiY + 48) / 96 : kLandscapeMargin;
    return width > height + margin;
  }
  // Without a layout the paint's rectangle decides, with no margin.
  return in.origin.right - in.origin.left > in.origin.bottom - in.origin.top;
}

}  // namespace

bool EvaluateSkinComparison(const wchar_t* condition, const SkinConditionInputs& in) {
  if (!condition) return false;
  // The operator is the first of its characters with at least one character and a blank
  // before it; the right operand follows the blank after the operator. "|" starts an operator
  // too, or "|=" would read as "=".
  size_t at = 2;
  // In "TEMP > 20" the operator is found at index 5. The left operand is the first at - 1 = 4
  // characters, which drops the blank, the operator runs to the next blank, and the rest is "20".
  // Texts shorter than three characters fail because the search starts at 2.
  const size_t length = std::wcslen(condition);
  while (at < length && !std::wcschr(L"!<=>|", condition[at])) ++at;
  if (at >= length) return false;
  const wchar_t* op = condition + at;
  const wchar_t* blank = std::wcschr(op, L' ');
  if (!blank || blank[1] == L'\0') return false;
  const std::wstring left(condition, at - 1);
  const std::wstring oper(op, static_cast<size_t>(blank - op));

  const float a = CSkinObject::GetTokenValue(in.object, left.c_str(), in.location, in.record);
  const float b = CSkinObject::GetTokenValue(in.object, blank + 1, in.location, in.record);
  const auto is = [&oper](const wchar_t* s) { return oper.find(s) != std::wstring::npos; };
  // The operator is tested by containment, so the two-character forms have to come before the
  // single ones: ">=" also contains ">" and "=", and "<>" contains both "<" and ">".
  if (is(L"!=") || is(L"|=") || is(L"<>") || is(L"><")) return a != b;
  if (is(L">=") || is(L"=>")) return a >= b;
  if (is(L">")) return static_cast<double>(a) > static_cast<double>(b) + kComparisonMargin;
  if (is(L"<=") || is(L"=<")) return a <= b;
  // "TEMP < 20" is false at 19.0 and true at 18.9.
  if (is(L"<")) return static_cast<double>(a) + kComparisonMargin < static_cast<double>(b);
  if (is(L"=")) return a == b;
  return false;
}

// The order of the tests is part of the behaviour, because many words contain others.
// "ALERT-FORECAST" must precede "ALERT" and "FORECAST", "DAYTIME" must precede "DAY" and "TIME",
// and "QVGA" must precede "VGA". A new word belongs above every shorter word it contains.
bool EvaluateSkinCondition(const wchar_t* c, const SkinConditionInputs& in) {
  if (!c || !*c) return false;
  CWeatherForecast* l = in.location;
  CWeatherRecord* r = in.record;
  const SYSTEMTIME now = UtcNow();

  if (Has(c, L"BP-RI")) return r && r->GetPressureTendency() == 1;
  if (Has(c, L"BP-FA")) return r && r->GetPressureTendency() == 3;
  if (Has(c, L"BP-STEAD")) return r && r->GetPressureTendency() == 2;
  if (Has(c, L"BP") || Has(c, L"PRESSURE") || Has(c, L"BAROMETER")) return r && r->pressure.IsValid();
  // Each operator that EvaluateSkinComparison accepts contains at least one of these three
  // characters.
  if (Has(c, L">") || Has(c, L"<") || Has(c, L"=")) return EvaluateSkinComparison(c, in);
  if (Has(c, L"ANY-ALERT")) return l && AnyAlert(*l);
  if (Has(c, L"ALERT-FORECAST")) return l && l->CheckAlertForecastMsgExpiry();
  if (Has(c, L"ALERT-CURRENT-CONDITION")) {
    // The plural form is tried first, then the singular; when neither has a number, station stays
    // -1.
    int station = NumberAfter(c, L"ALERT-CURRENT-CONDITION", L"ALERT-CURRENT-CONDITIONS-%d");
    if (station < 0) station = NumberAfter(c, L"ALERT-CURRENT-CONDITION", L"ALERT-CURRENT-CONDITION-%d");
    return l && !IsEmptyText(l->GetAlertCurrentMsg(station, nullptr, -1));
  }
  if (Has(c, L"ALERT")) return l && !IsEmptyText(l->GetAlertMsg(NumberAfter(c, L"ALERT-", L"ALERT-%d")));
  if (Has(c, L"USER")) return l && !IsEmptyText(l->GetUserMsg(NumberAfter(c, L"USER-", L"USER-%d")));
  if (Has(c, L"FORECAST-HOURLY")) return l && l->ForecastSource != 0 && l->forecast.HasLiveTimedRecord();
  if (Has(c, L"FORECAST")) return l && l->ForecastSource != 0 && l->forecast.HasValidDayRecord();
  if (Has(c, L"CURRENT")) return l && CurrentConditionsShown(*l, r, now);
  if (Has(c, L"METAR")) return l && r && l->ActiveICAOStation >= 0 && !r->IsExpired(now);
  if (Has(c, L"HISTORICAL")) return l && l->HistoricalSource != 0 && l->historical.HasValidRecord();
  if (Has(c, L"WINDGUST")) return r && r->gust.IsValid();
  if (Has(c, L"DATE")) return IsShownDate(c, in.shownTime);
  if (Has(c, L"DISPLAY-APPARENT") && l) {
    const int differs = ApparentDiffers(*l, r, GetSkinUnits(in.object).temperature);
    if (differs >= 0) return differs == 1;
  }
  if (Has(c, L"RADAR")) return l && RadarShown(*l, c, now);
  if (Has(c, L"DAYTIME")) return l && SunTest(*l, SunPart::kDay, 0);
  if (Has(c, L"NIGHTTIME")) return l && SunTest(*l, SunPart::kNight, 0);
  if (Has(c, L"TWILIGHT")) {
    const int kind = Has(c, L"NAUTICALTWILIGHT")       ? kNauticalTwilight
                     : Has(c, L"ASTRONOMICALTWILIGHT") ? kAstronomicalTwilight
                                                       : kCivilTwilight;
    return l && SunTest(*l, SunPart::kTwilight, kind);
  }
  if (Has(c, L"DAY")) return IsShownDay(c, in.shownTime);
  if (Has(c, L"TIME")) return IsShownTime(c, in.shownTime);
  if (Has(c, L"QVGASP") || Has(c, L"QVGA")) return !in.highRes;
  if (Has(c, L"VGA")) return in.highRes;
  if (Has(c, L"LANDSCAPE")) return IsLandscape(in);
  return false;
}
