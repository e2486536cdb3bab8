/*
 * Computes sunrise, sunset, twilight and solar noon in UTC from series for the sun's declination
 * and the equation of time. Results travel as minutes from 0:00 UTC of the date, which may be
 * negative or exceed a day, and MinutesToTime turns them into a calendar time. A missing event
 * travels as NaN and leaves the public time functions as an all-zero SYSTEMTIME.
 */
#include "weatherdata/sun_times.h"

#include <cmath>
#include <limits>

#include "platform/sys/system_time.h"

namespace {

// One day's share of the year angle in radians, 2π / 365; leap years use the same step.
constexpr double kGammaPerDay = 0.01721420632103996;
constexpr double kDegreesPerRadian = 57.29577951308232;
// About 3.99 minutes, close to the 4 minutes the earth takes to turn by one degree (1440 / 360).
constexpr double kTwilightMinutesPerDegree = 0.06648666666666667 * 60;

double Radians(double degrees) { return degrees / kDegreesPerRadian; }

// Whole days (toward zero) of a day count; NaN stays NaN and a count no calendar reaches gives
// NaN too, so that no conversion to int overflows.
double WholeDays(double days) {
  // Written as a negated comparison so that NaN, for which every comparison is false, takes this
  // branch as well.
  if (!(std::fabs(days) < 1e6)) return std::numeric_limits<double>::quiet_NaN();
  return std::trunc(days);
}

bool IsLongitude(double longitude) { return longitude >= -180.0 && longitude <= 180.0; }

// Month lengths of the Gregorian rule; a month outside 1..12 counts 31 days.
int DaysInMonth(int year, int month) {
  if (month < 1 || month > 12) return 31;
  return static_cast<int>(plat::DaysInMonth(year, static_cast<unsigned>(month)));
}

struct SunAtDay {
  double declination;
  double equationOfTime;
};

// n counts from 0 at 1 January, one less than DayOfYear gives.
SunAtDay SunFor(int n) {
  const double gamma = kGammaPerDay * n;
  return {SolarDeclination(gamma), EquationOfTime(gamma)};
}

// Whole days the first estimate lies before (positive) or after the date; NaN when there is no
// estimate.
double DayShift(int dayOfYear, double latitude, double longitude, bool morning) {
  const SunAtDay sun = SunFor(morning ? dayOfYear - 1 : dayOfYear);
  const double h = SunHourAngle(latitude, sun.declination, morning, kZenithSunrise) * kDegreesPerRadian;
  const double t = 720 + 4 * (longitude - h) - sun.equationOfTime;
  // The minutes are cut to whole hours and then to whole days with the sign turned. An estimate of
  // 1500 minutes gives -25 hours and thus -1, which makes the second pass use the following day's
  // sun.
  return WholeDays(WholeDays(-t / 60) / 24);
}

SYSTEMTIME MinutesToTime(double minutes, const SYSTEMTIME& date) {
  SYSTEMTIME st{};
  // Truncation gives all parts the sign of the input, and NormalizeSunTime then borrows. For -90
  // minutes, hour -1 and minute -30 become 22:30 of the day before.
  const double hours = minutes / 60;
  const double wholeHours = std::trunc(hours);
  const double m = (hours - wholeHours) * 60;
  const double wholeMinutes = std::trunc(m);
  int year = date.wYear;
  int month = date.wMonth;
  int day = date.wDay;
  int hour = static_cast<int>(wholeHours);
  int minute = static_cast<int>(wholeMinutes);
  int second = static_cast<int>(std::trunc((m - wholeMinutes) * 60));
  NormalizeSunTime(year, month, day, hour, minute, second);
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wHour = static_cast<WORD>(hour);
  st.wMinute = static_cast<WORD>(minute);
  st.wSecond = static_cast<WORD>(second);
  return st;
}

// Event minutes stay within a few days of the date; anything else is no event.
bool IsUsableMinutes(double minutes) { return std::isfinite(minutes) && std::fabs(minutes) < 3 * 1440; }

}  // namespace

int DayOfYear(int year, int month, int day) {
  int n = day;
  // 1 March is day 61 in 2024 (31 + 29 + 1) and day 60 in 2023.
  for (int m = 1; m < month && m <= 12; ++m) n += DaysInMonth(year, m);
  return n;
}

int DayOfWeek(int year, int month, int day) {
  int y = year;
  int m = month;
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year.
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  const int a = y / 100;
  const double jd = std::floor(365.25 * y) + std::floor(30.6001 * (m + 1)) + day + 1720994.5 + 2 - a + a / 4;
  // The Julian day at midnight ends in .5, so adding 1.5 gives a whole number whose remainder by 7
  // is 0 for Sunday. 1 January 2000 has 2451544.5, giving 2451546 and remainder 6, a Saturday.
  const long long k = static_cast<long long>(jd + 1.5);
  return static_cast<int>(((k % 7) + 7) % 7);
}

// Takes the year angle and returns the declination, both in radians.
double SolarDeclination(double gamma) {
  return 0.006918 - 0.399912 * std::cos(gamma) + 0.070257 * std::sin(gamma) - 0.006758 * std::cos(2 * gamma) +
         0.000907 * std::sin(2 * gamma);
}

// The result is in minutes: 229.18 is 1440 / 2π, the minutes per radian of the earth's turn.
double EquationOfTime(double gamma) {
  return 229.18 * (0.000075 + 0.001868 * std::cos(gamma) - 0.032077 * std::sin(gamma) -
                   0.014615 * std::cos(2 * gamma) - 0.040849 * std::sin(2 * gamma));
}

// Latitude and zenith come in degrees but the declination in radians. The result is the cosine of
// the hour angle: above 1 the sun stays below the zenith's height all day, below -1 it stays above
// it.
double SunHourAngleArgument(double latitude, double declination, double zenith) {
  const double lat = Radians(latitude);
  return std::cos(Radians(zenith)) / (std::cos(lat) * std::cos(declination)) -
         std::tan(lat) * std::tan(declination);
}

double SunHourAngle(double latitude, double declination, bool morning, double zenith) {
  const double arg = SunHourAngleArgument(latitude, declination, zenith);
  if (!(arg >= -1.0 && arg <= 1.0)) return std::numeric_limits<double>::quiet_NaN();
  const double h = std::acos(arg);
  // Callers subtract the angle from the longitude, so 90 degrees puts a morning event 360 minutes
  // before solar noon and -90 an evening event 360 minutes after it.
  return morning ? h : -h;
}

double GetSunriseSunsetMinutesUtc(int dayOfYear, double latitude, double longitude, bool morning) {
  return GetTwilightMinutesUtc(dayOfYear, latitude, longitude, morning, kZenithSunrise);
}

double GetTwilightMinutesUtc(int dayOfYear, double latitude, double longitude, bool morning, double zenith) {
  const double first = SunHourAngle(latitude, SunFor(morning ? dayOfYear - 1 : dayOfYear).declination,
                                    morning, kZenithSunrise);
  // Without a sunrise or sunset in the first pass there is no twilight result either, whatever the
  // zenith asked for.
  if (std::isnan(first)) return first;
  const double s = DayShift(dayOfYear, latitude, longitude, morning);
  if (std::isnan(s)) return s;
  // The second pass takes the sun of the day on which the first estimate fell; a shift of 0 means
  // the date itself.
  const SunAtDay sun = SunFor(dayOfYear - static_cast<int>(s) - 1);
  const double h90 = SunHourAngle(latitude, sun.declination, morning, kZenithSunrise) * kDegreesPerRadian;
  const double base = 720 + 4 * (longitude - h90) - sun.equationOfTime;
  // The exact comparison works because GetSunriseSunsetMinutesUtc passes this same constant.
  if (zenith == kZenithSunrise) return base;
  const double hz = SunHourAngle(latitude, sun.declination, morning, zenith) * kDegreesPerRadian;
  // Moves morning twilight earlier and evening twilight later, since both angles are negative in
  // the evening. A difference of 7 degrees makes about 28 minutes. If the sun never reaches the
  // zenith, hz is NaN and so is the result.
  return base - (hz - h90) * kTwilightMinutesPerDegree;
}

double GetSolarNoonMinutesUtc(int dayOfYear, double longitude) {
  // Within the accepted longitudes this is 1 only at 180 and otherwise 0. At longitude 75 noon
  // falls near 720 + 300 = 1020 minutes, 17:00 UTC, before the equation of time is subtracted.
  const double s = WholeDays((longitude / 15 + 12) / 24);
  if (std::isnan(s)) return s;
  const double gamma = kGammaPerDay * (static_cast<int>(s) + dayOfYear - 1);
  return 720 + 4 * longitude - EquationOfTime(gamma);
}

SYSTEMTIME GetSunEventTime(double latitude, double longitude, const SYSTEMTIME& date, bool morning,
                           int kind) {
  // The negated range test also turns away a NaN latitude.
  if (!(latitude >= -kPolarLatitude && latitude <= kPolarLatitude) || !IsLongitude(longitude))
    return SYSTEMTIME{};
  const int doy = DayOfYear(date.wYear, date.wMonth, date.wDay);
  double minutes = 0;
  switch (kind) {
    case kCivilTwilight:
      minutes = GetTwilightMinutesUtc(doy, latitude, longitude, morning, kZenithCivil);
      break;
    case kNauticalTwilight:
      minutes = GetTwilightMinutesUtc(doy, latitude, longitude, morning, kZenithNautical);
      break;
    case kAstronomicalTwilight:
      minutes = GetTwilightMinutesUtc(doy, latitude, longitude, morning, kZenithAstronomical);
      break;
    // Any other kind is treated as plain sunrise or sunset.
    default:
      minutes = GetSunriseSunsetMinutesUtc(doy, latitude, longitude, morning);
      break;
  }
  if (!IsUsableMinutes(minutes)) return SYSTEMTIME{};
  return MinutesToTime(minutes, date);
}

SYSTEMTIME GetSolarNoonTime(double longitude, const SYSTEMTIME& date) {
  if (!IsLongitude(longitude)) return SYSTEMTIME{};
  const double minutes = GetSolarNoonMinutesUtc(DayOfYear(date.wYear, date.wMonth, date.wDay), longitude);
  if (!IsUsableMinutes(minutes)) return SYSTEMTIME{};
  return MinutesToTime(minutes, date);
}

bool IsPolarSummer(double latitude, const SYSTEMTIME& date) {
  const int doy = DayOfYear(date.wYear, date.wMonth, date.wDay);
  // Fixed day numbers, with no sun position computed: 80 is 21 March and 266 is 23 September in a
  // common year. The southern range overlaps this one by three days at either end.
  if (latitude > kPolarLatitude) return doy >= 80 && doy <= 266;
  if (latitude < -kPolarLatitude) return doy < 83 || doy > 263;
  return false;
}

SunAllDay GetSunAllDay(double latitude, const SYSTEMTIME& date) {
  // A latitude out of range or NaN gets the ordinary answer, not an error.
  if (!(latitude >= -90.0 && latitude <= 90.0)) return SunAllDay::kRisesAndSets;
  const int doy = DayOfYear(date.wYear, date.wMonth, date.wDay);
  // The first passes of sunrise (the day before) and sunset (the day itself).
  for (int n : {doy - 1, doy}) {
    const double arg = SunHourAngleArgument(latitude, SunFor(n).declination, kZenithSunrise);
    if (arg < -1.0) return SunAllDay::kStaysUp;
    if (arg > 1.0) return SunAllDay::kStaysDown;
  }
  return SunAllDay::kRisesAndSets;
}

// Works from seconds up to years so that each carry reaches the next field. A field carries at
// most once, so hours must lie within -24 to 47; longitudes within 180 degrees keep event times
// inside that.
void NormalizeSunTime(int& year, int& month, int& day, int& hour, int& minute, int& second) {
  if (second >= 60) {
    second -= 60;
    ++minute;
  } else if (second < 0) {
    second += 60;
    --minute;
  }
  if (minute >= 60) {
    minute -= 60;
    ++hour;
  } else if (minute < 0) {
    minute += 60;
    --hour;
  }
  if (hour >= 24) {
    hour -= 24;
    ++day;
  } else if (hour < 0) {
    hour += 24;
    --day;
  }
  if (day > DaysInMonth(year, month)) {
    day -= DaysInMonth(year, month);
    ++month;
  } else if (day < 1) {
    // Borrowing from January takes December's 31 days: day 0 of January becomes 31 with month 0,
    // which the last step turns into December of the year before.
    day += month <= 1 ? 31 : DaysInMonth(year, month - 1);
    --month;
  }
  if (month > 12) {
    month -= 12;
    ++year;
  } else if (month < 1) {
    month += 12;
    --year;
  }
}
