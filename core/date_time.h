// Date and time arithmetic on SYSTEMTIME records, UTC/local conversion, parsing of the
// registry's time texts and formatting for display.
#pragma once

#include "platform/types.h"

bool IsLeapYear(int year);

// Carries seconds -> minutes -> hours -> days (the day of week follows the days carried from
// hours) and, unless year is 0 (a time of day alone), days and months into months and years.
void NormalizeDateTime(int& year, int& month, int& day, int& hour, int& minute, int& second, int& dayOfWeek);
// NormalizeDateTime on the record's fields; milliseconds untouched.
void NormalizeSystemTime(SYSTEMTIME* time);

// Adds days, hours and minutes (years and months are not used), then normalises.
void AddToSystemTime(SYSTEMTIME* time, int years, int months, int days, int hours, int minutes);
// Adds months and minutes only, then normalises.
void AddMonthsMinutes(SYSTEMTIME* time, int years, int months, int days, int hours, int minutes);

// Day count of a minus that of b; the day count of any date before 2005 is 0 and 2005-01-01
// counts 1. 0 when either is null.
int DaysBetween(const SYSTEMTIME* a, const SYSTEMTIME* b);
// a - b in hours / minutes (milliseconds ignored); 0 when either is null.
float HoursBetween(const SYSTEMTIME* a, const SYSTEMTIME* b);
float MinutesBetween(const SYSTEMTIME* a, const SYSTEMTIME* b);

// Move by the device's current bias (standard or daylight as it is now) whatever the date;
// unchanged when the time zone cannot be read.
void UtcToLocal(SYSTEMTIME* time);
void LocalToUtc(SYSTEMTIME* time);

// Same year, month and day; false when either is null.
bool IsSameDate(const SYSTEMTIME* a, const SYSTEMTIME* b);

// "%d/%d/%d %d:%d:%d" (at least year/month/day) or "%d:%d:%d" (at least hour:minute, zero
// date; not in the wake-up program's profile). False, and out untouched, when neither fits.
bool ParseDateTime(const wchar_t* text, SYSTEMTIME* out);
// "%d:%d:%d" with at least hour and minute: a time of day with a zero date, in every profile.
bool ParseTimeOfDay(const wchar_t* text, SYSTEMTIME* out);

// Display texts by kind 0..16 (0 time of day, 1 hour alone, 6 date, 7 date and time, 16
// "HH:mm", the others with "Today"/"Tomorrow" rules). Returns out.
wchar_t* FormatDateTime(const SYSTEMTIME* time, wchar_t* out, int length, int kind);
// UtcToLocal on a copy, then FormatDateTime.
wchar_t* FormatUtcDateTime(const SYSTEMTIME* utc, wchar_t* out, int length, int kind);

// The full or abbreviated name of day 0 = Sunday .. 6 in the locale g_LocaleId. False (and out
// empty) for a day outside 0..6 or a name that cannot be read.
bool GetDayName(int day, wchar_t* out, int length, bool abbreviated);

// Where these functions read the option values they depend on. The option records install
// their accessors at start-up; each missing one gives its default (locale: the user's
// default; DateFormat and DisplayFullTimeStampDate: false; strings: the English fallbacks).
struct DateTimeOptionSource {
  LCID (*localeId)() = nullptr;           // g_LocaleId
  bool (*dateFormat)() = nullptr;         // units option DateFormat
  bool (*fullTimeStampDate)() = nullptr;  // display option DisplayFullTimeStampDate
  bool (*loadString)(UINT id, wchar_t* buffer, int capacity) = nullptr;  // language strings
};
void SetDateTimeOptionSource(const DateTimeOptionSource& source);

// The locale dates are formatted in: g_LocaleId when DateFormat is set, else the user's default.
LCID GetDateLocale();
