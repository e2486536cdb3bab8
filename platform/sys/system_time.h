// System clock, time zone, file times and the millisecond tick.
// The clock and the zone can be replaced by tests; every call is thread-safe.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

void GetSystemTime(SYSTEMTIME* utc);
void GetLocalTime(SYSTEMTIME* local);

// Bias, StandardBias and DaylightBias in minutes (UTC = local + bias); StandardDate and
// DaylightDate in the "day-of-week occurrence" form (wYear 0, wMonth, wDayOfWeek, wDay = week
// 1..5 with 5 the last, wHour/wMinute local wall time of the change); all zero without
// daylight saving. Returns TIME_ZONE_ID_STANDARD, TIME_ZONE_ID_DAYLIGHT, TIME_ZONE_ID_UNKNOWN
// (a zone without daylight saving) or TIME_ZONE_ID_INVALID (zone unreadable).
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info);

BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* fileTime);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* time);
// Both use the zone's current bias (standard or daylight as it is now), like the device.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);
// Converts with the rules of `zone` (null: the current zone) for the date being converted.
BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* utc,
                                     SYSTEMTIME* local);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

// Milliseconds since an arbitrary start; 32 bits, wraps after about 49.7 days.
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

namespace plat {

// UTC now in milliseconds since 1970-01-01 (the test clock when set).
std::int64_t UtcNowMilliseconds();

// A fixed clock (stays at `utc`) or, with advancing, one that starts at `utc` and runs on with
// real time. ResetClockForTesting returns to the system clock.
void SetClockForTesting(const SYSTEMTIME& utc, bool advancing = false);
void AdvanceClockForTesting(std::int64_t milliseconds);
void ResetClockForTesting();

// A zone of the tz database ("Europe/London") or a POSIX TZ rule ("EST5EDT,M3.2.0,M11.1.0").
// Returns false (and keeps the current zone) when it cannot be read.
bool SetTimeZoneForTesting(const std::string& zone);
// A fixed offset east of UTC in minutes, without daylight saving (+60 for UTC+1).
void SetTimeZoneForTesting(int offsetMinutes);
// Makes GetTimeZoneInformation fail, as on a device whose zone cannot be read.
void SetTimeZoneUnavailableForTesting();
// Back to TZ, else /etc/localtime, else UTC.
void ResetTimeZoneForTesting();

// Makes GetTickCount return `value` now and count on from there (to test wrap-around).
void SetTickCountForTesting(DWORD value);

// Offset east of UTC, in minutes, and whether daylight saving applies, at a UTC instant, by the
// current zone's rules. False when the zone is unreadable.
bool LocalOffsetAt(std::int64_t utcSeconds, int* offsetMinutes, bool* daylight);

// Days since 1970-01-01 of a proleptic Gregorian date, and back. Shared by the conversions.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);
void CivilFromDays(std::int64_t days, std::int64_t* year, unsigned* month, unsigned* day);
// 0 = Sunday.
int DayOfWeekFromDays(std::int64_t days);
// Gregorian month length; month 1..12.
unsigned DaysInMonth(std::int64_t year, unsigned month);

}  // namespace plat
