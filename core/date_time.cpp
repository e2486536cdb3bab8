/*
 * Does calendar arithmetic on SYSTEMTIME records and turns them into display text. Additions and
 * zone shifts copy the record into signed ints, add to the fields and let NormalizeDateTime carry
 * the excess, since the WORD fields cannot hold negative values. Differences go through a day
 * count plus field-by-field subtraction. FormatDateTime first picks a shape from the kind and the
 * date, then builds the text with the locale functions. The option accessors sit in one shared
 * record of atomic pointers, which may be empty.
 */
#include "core/date_time.h"

#include <atomic>
#include <cwchar>
#include <string>

#include "core/core_profile.h"
#include "platform/sys/locale.h"
#include "platform/sys/system_time.h"

namespace {

constexpr UINT kIdsToday = 30048;
constexpr UINT kIdsTomorrow = 30084;
constexpr int kDateCapacity = 16;  // short dates of up to 15 characters
constexpr int kTimeCapacity = 64;

// Each pointer is atomic by itself, but the set is not: a reader during SetDateTimeOptionSource
// can meet old and new accessors together. Readers load a pointer into a local before testing and
// calling it, so it cannot turn null in between.
struct OptionSource {
  std::atomic<LCID (*)()> localeId{nullptr};
  std::atomic<bool (*)()> dateFormat{nullptr};
  std::atomic<bool (*)()> fullTimeStampDate{nullptr};
  std::atomic<bool (*)(UINT, wchar_t*, int)> loadString{nullptr};
};

// A function-local static is built on first use, so code that runs during static initialisation
// can call in here.
OptionSource& Source() {
  static OptionSource source;
  return source;
}

// Rounds down instead of toward zero, so the remainder left by the callers is never negative: -5
// seconds gives a carry of -1 and leaves 55.
int FloorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

int MonthLength(int year, int month) {
  if (month < 1 || month > 12) return 31;  // only reached for December seen as month 0
  return static_cast<int>(plat::DaysInMonth(year, static_cast<unsigned>(month)));
}

// Day count from 2005-01-01 (= 1); 0 for any earlier date.
long DayCount(const SYSTEMTIME& t) {
  if (t.wYear < 2005) return 0;
  // Days before 1 January of the year, then whole months, then the day: 2006-03-01 gives 365 + 59
  // + 1 = 425.
  long days = static_cast<long>(plat::DaysFromCivil(t.wYear, 1, 1) - plat::DaysFromCivil(2005, 1, 1));
  // The cap bounds the loop for a month field that is out of range; month 0 adds no months.
  const int months = t.wMonth > 13 ? 13 : t.wMonth;
  for (int m = 1; m < months; ++m) days += MonthLength(t.wYear, m);
  return days + t.wDay;
}

// Field differences a - b with seconds and minutes carried into hours and hours into days.
struct Difference {
  int days;
  int hours;
  int minutes;
  int seconds;
};

// Carries round down, so hours, minutes and seconds end up non-negative and only days holds the
// sign. 2024-03-01 00:10 minus 2024-02-29 23:50 starts as 1 day, -23 hours, -40 minutes and
// becomes 0 days, 0 hours, 20 minutes.
Difference Subtract(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  Difference d{DaysBetween(&a, &b), a.wHour - b.wHour, a.wMinute - b.wMinute, a.wSecond - b.wSecond};
  int carry = FloorDiv(d.seconds, 60);
  d.seconds -= carry * 60;
  d.minutes += carry;
  carry = FloorDiv(d.minutes, 60);
  d.minutes -= carry * 60;
  d.hours += carry;
  carry = FloorDiv(d.hours, 24);
  d.hours -= carry * 24;
  d.days += carry;
  return d;
}

// The order matches FromFields and the parameter order of NormalizeDateTime; change all three
// together.
void ToFields(const SYSTEMTIME& t, int f[7]) {
  f[0] = t.wYear;
  f[1] = t.wMonth;
  f[2] = t.wDay;
  f[3] = t.wHour;
  f[4] = t.wMinute;
  f[5] = t.wSecond;
  f[6] = t.wDayOfWeek;
}

void FromFields(const int f[7], SYSTEMTIME* t) {
  t->wYear = static_cast<WORD>(f[0]);
  t->wMonth = static_cast<WORD>(f[1]);
  t->wDay = static_cast<WORD>(f[2]);
  t->wHour = static_cast<WORD>(f[3]);
  t->wMinute = static_cast<WORD>(f[4]);
  t->wSecond = static_cast<WORD>(f[5]);
  t->wDayOfWeek = static_cast<WORD>(f[6]);
}

void AddFields(SYSTEMTIME* time, int months, int days, int hours, int minutes) {
  int f[7];
  ToFields(*time, f);
  f[1] += months;
  f[2] += days;
  f[3] += hours;
  f[4] += minutes;
  NormalizeDateTime(f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
  FromFields(f, time);
}

// Minutes to add to UTC for local time by the zone's state now; false when unreadable.
bool CurrentLocalOffset(int* minutes) {
  TIME_ZONE_INFORMATION tz;
  // The bias is what must be added to local time to get UTC, hence the minus sign: a Bias of -60
  // with a DaylightBias of -60 gives +120 minutes in summer.
  const DWORD id = GetTimeZoneInformation(&tz);
  if (id == TIME_ZONE_ID_INVALID) return false;
  *minutes = id == TIME_ZONE_ID_DAYLIGHT ? -(tz.Bias + tz.DaylightBias) : -tz.Bias;
  return true;
}

// Needs a length of at least 1, which FormatDateTime checks on entry. Longer text is cut: a length
// of 6 keeps 5 characters and the terminator.
void CopyOut(const std::wstring& text, wchar_t* out, int length) {
  const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(length - 1));
  std::wmemcpy(out, text.data(), n);
  out[n] = 0;
}

std::wstring Word(UINT id, const wchar_t* fallback) {
  wchar_t buffer[64];
  auto load = Source().loadString.load();
  // A loaded but empty string counts as missing and gives the fallback.
  if (load && load(id, buffer, 64) && buffer[0]) return buffer;
  return fallback;
}

bool TimeText(LCID locale, DWORD flags, const wchar_t* picture, const SYSTEMTIME& t, std::wstring* out) {
  wchar_t buffer[kTimeCapacity];
  if (GetTimeFormatW(locale, flags, &t, picture, buffer, kTimeCapacity) == 0) return false;
  *out = buffer;
  return true;
}

bool DateText(LCID locale, const SYSTEMTIME& t, std::wstring* out) {
  wchar_t buffer[kDateCapacity];
  // A date that does not fit the buffer makes the call return 0, so it is treated as a failure and
  // not cut short.
  if (GetDateFormatW(locale, DATE_SHORTDATE, &t, nullptr, buffer, kDateCapacity) == 0) return false;
  *out = buffer;
  return true;
}

// What a kind shows for one date.
enum class Shape { Time, Hour, HourMinute24, Date, DateAndTime, WordTime, WordBreakTime, Word, Empty };

// tomorrowWord matters only for Shape::WordTime; the other shapes with a word show "Today".
struct Choice {
  Shape shape;
  bool tomorrowWord;  // the word is "Tomorrow" rather than "Today"
};

Choice ChooseShape(int kind, bool today, bool tomorrow, bool fullTimeStamp) {
  // The full time stamp overrides the listed kinds before the date is looked at, so kind 13 then
  // shows date and time even for today, where it would otherwise be empty. Kinds 0, 1, 4, 6 and 16
  // keep their own shape.
  if (fullTimeStamp && (kind == 2 || kind == 3 || kind == 5 || (kind >= 8 && kind <= 14)))
    return {Shape::DateAndTime, false};
  switch (kind) {
    case 0:
      return {Shape::Time, false};
    case 1:
      return {Shape::Hour, false};
    case 2:
    case 8:
      return {today ? Shape::Time : Shape::DateAndTime, false};
    case 3:
    case 10:
      if (today) return {Shape::WordTime, false};
      if (tomorrow) return {Shape::WordTime, true};
      return {Shape::DateAndTime, false};
    // Kind 4 shows "Today" whatever the date is.
    case 4:
      return {Shape::WordBreakTime, false};
    case 5:
    case 12:
      if (today) return {Shape::Time, false};
      if (tomorrow) return {Shape::WordTime, true};
      return {Shape::DateAndTime, false};
    case 6:
      return {Shape::Date, false};
    case 9:
      return {today ? Shape::WordTime : Shape::DateAndTime, false};
    case 11:
      return {today ? Shape::WordBreakTime : Shape::DateAndTime, false};
    case 13:
      return {today ? Shape::Empty : Shape::Date, false};
    case 14:
      return {today ? Shape::Word : Shape::Date, false};
    case 16:
      return {Shape::HourMinute24, false};
    default:
      return {Shape::DateAndTime, false};
  }
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Small units go first because each carry feeds the next. 2024-12-31 23:59:75 becomes second 15,
// minute 0, hour 0 and day 32; the month loop then turns day 32 into month 13, day 1, and finally
// into 2025-01-01.
void NormalizeDateTime(int& year, int& month, int& day, int& hour, int& minute, int& second, int& dayOfWeek) {
  int carry = FloorDiv(second, 60);
  second -= carry * 60;
  minute += carry;
  carry = FloorDiv(minute, 60);
  minute -= carry * 60;
  hour += carry;
  carry = FloorDiv(hour, 24);
  hour -= carry * 24;
  day += carry;
  // The second addition of 7 keeps the result in 0..6 when the carry is negative: day 0 with a
  // carry of -1 gives 6.
  dayOfWeek = ((dayOfWeek + carry) % 7 + 7) % 7;
  if (year == 0) return;

  // Whole 400-year cycles (146097 days each) first, so that no day offset needs many rounds.
  constexpr int kCycleDays = 146097;
  // The calendar repeats after 400 years, so removing whole cycles changes the year but not the
  // month or day reached.
  if (day > kCycleDays || day < -kCycleDays) {
    const int cycles = day / kCycleDays;
    day -= cycles * kCycleDays;
    year += cycles * 400;
  }
  // Rounds until the day lies within its month: one month per round.
  for (;;) {
    if (month > 12 || month < 1) {
      // Month 0 gives -1 years and becomes December of the year before; month 25 gives 2 years and
      // becomes January.
      const int years = FloorDiv(month - 1, 12);
      year += years;
      month -= years * 12;
    }
    // The month must be in range by now, because its length depends on the final year: February
    // has 29 days only in a leap year.
    const int length = MonthLength(year, month);
    if (day > length) {
      day -= length;
      ++month;
    } else if (day < 1) {
      // Stepping back uses the length of the month entered, so day 0 of March 2024 becomes 29
      // February. From January the month is briefly 0, which MonthLength answers with December's
      // 31, and the next round corrects the year.
      --month;
      day += MonthLength(year, month);
    } else {
      break;
    }
  }
}

void NormalizeSystemTime(SYSTEMTIME* time) {
  if (!time) return;
  int f[7];
  ToFields(*time, f);
  NormalizeDateTime(f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
  FromFields(f, time);
}

void AddToSystemTime(SYSTEMTIME* time, int, int, int days, int hours, int minutes) {
  if (!time) return;
  AddFields(time, 0, days, hours, minutes);
}

void AddMonthsMinutes(SYSTEMTIME* time, int, int months, int, int, int minutes) {
  if (!time) return;
  // The day is kept and then carried, not clamped to the month's end: 31 January plus one month
  // becomes 3 March, or 2 March in a leap year.
  AddFields(time, months, 0, 0, minutes);
}

int DaysBetween(const SYSTEMTIME* a, const SYSTEMTIME* b) {
  if (!a || !b || IsSameDate(a, b)) return 0;
  return static_cast<int>(DayCount(*a) - DayCount(*b));
}

float HoursBetween(const SYSTEMTIME* a, const SYSTEMTIME* b) {
  if (!a || !b) return 0.0f;
  const Difference d = Subtract(*a, *b);
  // Computed in double and narrowed only at the end; a caller that needs exact seconds must round
  // the float.
  return static_cast<float>(24.0 * d.days + d.hours + (d.minutes + d.seconds / 60.0) / 60.0);
}

float MinutesBetween(const SYSTEMTIME* a, const SYSTEMTIME* b) {
  if (!a || !b) return 0.0f;
  const Difference d = Subtract(*a, *b);
  return static_cast<float>((24.0 * d.days + d.hours) * 60.0 + d.minutes + d.seconds / 60.0);
}

void UtcToLocal(SYSTEMTIME* time) {
  int offset = 0;
  if (!time || !CurrentLocalOffset(&offset)) return;
  // The whole offset goes in as minutes and normalising moves the date: at -300, 02:30 becomes
  // 21:30 of the previous day.
  AddToSystemTime(time, 0, 0, 0, 0, offset);
}

void LocalToUtc(SYSTEMTIME* time) {
  int offset = 0;
  if (!time || !CurrentLocalOffset(&offset)) return;
  AddToSystemTime(time, 0, 0, 0, 0, -offset);
}

bool IsSameDate(const SYSTEMTIME* a, const SYSTEMTIME* b) {
  return a && b && a->wYear == b->wYear && a->wMonth == b->wMonth && a->wDay == b->wDay;
}

bool ParseDateTime(const wchar_t* text, SYSTEMTIME* out) {
  if (!text || !out) return false;
  int v[6] = {0, 0, 0, 0, 0, 0};
  // Scanning stops at the first mismatch and n tells how many fields were filled. "2024/3/5 7:30"
  // gives 5, so the seconds stay 0; "07:30" gives 1 and falls through to the time-of-day form.
  int n = std::swscanf(text, L"%d/%d/%d %d:%d:%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  if (n >= 3) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(v[0]);
    t.wMonth = static_cast<WORD>(v[1]);
    t.wDay = static_cast<WORD>(v[2]);
    t.wHour = static_cast<WORD>(n >= 4 ? v[3] : 0);
    t.wMinute = static_cast<WORD>(n >= 5 ? v[4] : 0);
    t.wSecond = static_cast<WORD>(n >= 6 ? v[5] : 0);
    *out = t;
    return true;
  }
  return GetCoreProfile().parseTimeOfDayForm && ParseTimeOfDay(text, out);
}

bool ParseTimeOfDay(const wchar_t* text, SYSTEMTIME* out) {
  if (!text || !out) return false;
  int h = 0, m = 0, s = 0;
  const int n = std::swscanf(text, L"%d:%d:%d", &h, &m, &s);
  if (n < 2) return false;
  // The year stays 0, which makes NormalizeDateTime stop after the hour carry.
  SYSTEMTIME t{};
  t.wHour = static_cast<WORD>(h);
  t.wMinute = static_cast<WORD>(m);
  t.wSecond = static_cast<WORD>(n >= 3 ? s : 0);
  *out = t;
  return true;
}

LCID GetDateLocale() {
  OptionSource& src = Source();
  auto dateFormat = src.dateFormat.load();
  auto localeId = src.localeId.load();
  if (dateFormat && dateFormat() && localeId) return localeId();
  return GetUserDefaultLCID();
}

wchar_t* FormatDateTime(const SYSTEMTIME* time, wchar_t* out, int length, int kind) {
  if (!time || !out || length <= 0) return out;
  SYSTEMTIME t = *time;
  // Normalised on a copy before the date comparisons, so that an overflowing day still matches
  // today or tomorrow and the caller's record stays as it was.
  NormalizeSystemTime(&t);
  const LCID locale = GetDateLocale();

  SYSTEMTIME today;
  GetLocalTime(&today);
  SYSTEMTIME tomorrow = today;
  AddToSystemTime(&tomorrow, 0, 0, 1, 0, 0);
  const bool isToday = IsSameDate(&t, &today);
  const bool isTomorrow = IsSameDate(&t, &tomorrow);
  auto full = Source().fullTimeStampDate.load();
  Choice choice = ChooseShape(kind, isToday, isTomorrow, full && full());

  std::wstring text;
  if (choice.shape == Shape::Hour || choice.shape == Shape::HourMinute24) {
    const bool ok = choice.shape == Shape::Hour ? TimeText(locale, TIME_NOMINUTESORSECONDS, nullptr, t, &text)
                                                : TimeText(locale, 0, L"HH:mm", t, &text);
    if (ok) {
      CopyOut(text, out, length);
      return out;
    }
    // If the hour text cannot be made, date and time are shown instead, in the general path below.
    choice.shape = Shape::DateAndTime;
  }
  std::wstring timeText, dateText;
  switch (choice.shape) {
    case Shape::Empty:
      out[0] = 0;
      return out;
    case Shape::Word:
      CopyOut(Word(kIdsToday, L"Today"), out, length);
      return out;
    case Shape::Date:
      if (!DateText(locale, t, &dateText)) dateText.clear();
      CopyOut(dateText, out, length);
      return out;
    default:
      break;
  }
  // Every other shape shows the time; without it the caller's text stays.
  if (!TimeText(locale, TIME_NOSECONDS, nullptr, t, &timeText)) return out;
  switch (choice.shape) {
    case Shape::Time:
      text = timeText;
      break;
    case Shape::WordTime:
      text = (choice.tomorrowWord ? Word(kIdsTomorrow, L"Tomorrow") : Word(kIdsToday, L"Today")) + L" " +
             timeText;
      break;
    case Shape::WordBreakTime:
      text = Word(kIdsToday, L"Today") + L"\n" + timeText;
      break;
    default:
      // A failed date empties the output, whereas a failed time above leaves it untouched.
      if (!DateText(locale, t, &dateText)) {
        out[0] = 0;
        return out;
      }
      text = dateText + L" " + timeText;
      break;
  }
  CopyOut(text, out, length);
  return out;
}

wchar_t* FormatUtcDateTime(const SYSTEMTIME* utc, wchar_t* out, int length, int kind) {
  if (!utc) return out;
  SYSTEMTIME local = *utc;
  UtcToLocal(&local);
  return FormatDateTime(&local, out, length, kind);
}

bool GetDayName(int day, wchar_t* out, int length, bool abbreviated) {
  if (!out || length <= 0) return false;
  out[0] = 0;
  if (day < 0 || day > 6) return false;
  auto localeId = Source().localeId.load();
  // Unlike GetDateLocale, this uses the localeId accessor without asking dateFormat.
  const LCID locale = localeId ? localeId() : GetUserDefaultLCID();
  // The locale's names run Monday (1) .. Sunday (7).
  const LCTYPE index = day == 0 ? 6 : static_cast<LCTYPE>(day - 1);
  // The name constants are consecutive, so Sunday (0) adds 6 and Wednesday (3) adds 2 to the
  // Monday constant.
  const LCTYPE type = (abbreviated ? LOCALE_SABBREVDAYNAME1 : LOCALE_SDAYNAME1) + index;
  if (GetLocaleInfoW(locale, type, out, length) == 0) {
    out[0] = 0;
    return false;
  }
  return true;
}

// A null accessor is stored as well and brings back that option's default.
void SetDateTimeOptionSource(const DateTimeOptionSource& source) {
  OptionSource& src = Source();
  src.localeId.store(source.localeId);
  src.dateFormat.store(source.dateFormat);
  src.fullTimeStampDate.store(source.fullTimeStampDate);
  src.loadString.store(source.loadString);
}
