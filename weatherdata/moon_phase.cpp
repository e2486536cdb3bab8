/*
 * Computes the moon's age and lit fraction for a date and maps the age to an icon and a phase
 * name. JulianDate feeds MoonPhase, which gets the sun's longitude with the help of KeplerSolve,
 * corrects the moon's mean longitude and compares the two. The icon and name lookups take the age
 * at noon cut to whole days. Angles are in degrees except for KeplerSolve's result and the
 * arguments of the trigonometric calls.
 */
#include "weatherdata/moon_phase.h"

#include <cmath>
#include <cwchar>

#include "core/connection_state.h"
#include "core/nb_paths.h"
#include "platform/sys/wformat.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEccentricity = 0.016718;
constexpr double kEpoch = 2444238.5;  // 1980 January 0.0
constexpr double kSunLongitudeAtEpoch = 278.833540;
constexpr double kSunPerigee = 282.596403;
constexpr double kMoonMeanLongitudeAtEpoch = 64.975464;
constexpr double kMoonPerigeeAtEpoch = 349.383063;

// Wraps an angle into one turn; floor rounds down, so negative angles work too: -30 becomes 330.
double Fix(double x) { return x - 360 * std::floor(x / 360); }
double ToRad(double d) { return d * kPi / 180; }
double ToDeg(double r) { return r * 180 / kPi; }

}  // namespace

double JulianDate(int year, int month, int day, int hour, int minute, int second) {
  int y = year;
  int m = month + 1;
  // January and February count as months 13 and 14 of the year before, which puts the leap day
  // last. 2000 January 1, 12:00 gives y 1999, m 13, b -13 and the result 2451545.0.
  if (m <= 2) {
    y = year - 1;
    m = month + 13;
  }
  int b = 0;
  // Month 9 is October here; dates before the switch count as Julian calendar and keep b at 0.
  const bool gregorian = year > 1582 || (year == 1582 && (month > 9 || (month == 9 && day >= 5)));
  if (gregorian) {
    const int a = y / 100;
    b = 2 - a + a / 4;
  }
  return std::floor(365.25 * (y + 4716)) + std::floor(30.6001 * (m + 1)) + day + b - 1524.5 +
         (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

double KeplerSolve(double meanAnomalyDegrees) {
  const double m = ToRad(meanAnomalyDegrees);
  double e = m;
  // Newton steps on e - 0.016718 * sin(e) = m. The divisor stays above 0.98, and the cap ends the
  // loop if the tolerance is not met.
  for (int i = 0; i < 100; ++i) {
    const double delta = e - kEccentricity * std::sin(e) - m;
    e -= delta / (1 - kEccentricity * std::cos(e));
    if (std::fabs(delta) <= 0.000001) break;
  }
  return e;
}

void MoonPhase(double julianDay, double* illuminatedFraction, double* ageDays) {
  const double d = julianDay - kEpoch;
  const double n = Fix(360 / 365.2422 * d);
  const double m = Fix(n + kSunLongitudeAtEpoch - kSunPerigee);
  const double e = KeplerSolve(m);
  const double v =
      ToDeg(2 * std::atan(std::sqrt((1 + kEccentricity) / (1 - kEccentricity)) * std::tan(e / 2)));
  const double sunLongitude = Fix(v + kSunPerigee);

  const double l = Fix(13.1763966 * d + kMoonMeanLongitudeAtEpoch);
  const double mm = Fix(l - 0.1114041 * d - kMoonPerigeeAtEpoch);
  // The order of these corrections matters: mmCorrected needs ev, lp needs ec, and variation needs
  // lp.
  const double ev = 1.2739 * std::sin(ToRad(2 * (l - sunLongitude) - mm));
  const double ae = 0.1858 * std::sin(ToRad(m));
  const double a3 = 0.37 * std::sin(ToRad(m));
  const double mmCorrected = mm + ev - ae - a3;
  const double ec = 6.2886 * std::sin(ToRad(mmCorrected));
  const double a4 = 0.214 * std::sin(ToRad(2 * mmCorrected));
  const double lp = l + ev + ec - ae + a4;
  const double variation = 0.6583 * std::sin(ToRad(2 * (lp - sunLongitude)));
  const double trueLongitude = lp + variation;

  const double age = trueLongitude - sunLongitude;
  // 0 degrees apart gives 0 and 180 degrees gives 1. Cosine needs no wrapping, but the age does:
  // 180 degrees is about 14.77 days.
  if (illuminatedFraction != nullptr) *illuminatedFraction = (1 - std::cos(ToRad(age))) / 2;
  if (ageDays != nullptr) *ageDays = kSynodicMonthDays * Fix(age) / 360;
}

double GetMoonAge(const SYSTEMTIME& date) {
  double age = 0;
  MoonPhase(JulianDate(date.wYear, date.wMonth - 1, date.wDay, 12, 0, 0), nullptr, &age);
  return age;
}

double GetMoonIlluminationPercent(const SYSTEMTIME& date) {
  double fraction = 0;
  MoonPhase(JulianDate(date.wYear, date.wMonth - 1, date.wDay, 12, 0, 0), &fraction, nullptr);
  return fraction * 100;
}

int MoonIconIndexForAge(int a) {
  // Ages 28 and 29 join 0 and 1, since truncation leaves the end of the cycle at 29.
  if (a <= 1 || a >= 28) return 0;
  if (a <= 4) return 1;
  if (a <= 7) return 2;
  if (a <= 9) return 3;
  if (a <= 11) return 4;
  if (a <= 13) return 5;
  if (a <= 15) return 6;
  if (a <= 18) return 7;
  if (a <= 21) return 8;
  if (a <= 23) return 9;
  if (a <= 25) return 10;
  return 11;
}

// These limits are a subset of those in MoonIconIndexForAge, so no icon falls under two names;
// change both together.
int MoonPhaseTextIdForAge(int a) {
  if (a <= 1 || a >= 28) return IDS_MOON_NEW;
  if (a <= 7) return IDS_MOON_WAXING_CRESCENT;
  if (a <= 9) return IDS_MOON_FIRST_QUARTER;
  if (a <= 13) return IDS_MOON_WAXING_GIBBOUS;
  if (a <= 15) return IDS_MOON_FULL;
  if (a <= 21) return IDS_MOON_WANING_GIBBOUS;
  if (a <= 23) return IDS_MOON_LAST_QUARTER;
  return IDS_MOON_WANING_CRESCENT;
}

int GetMoonIconIndex(const SYSTEMTIME& date) {
  return MoonIconIndexForAge(static_cast<int>(GetMoonAge(date)));
}

int GetMoonPhaseTextId(const SYSTEMTIME& date) {
  return MoonPhaseTextIdForAge(static_cast<int>(GetMoonAge(date)));
}

void GetMoonIconPath(const wchar_t* setFolder, int setType, const SYSTEMTIME& date, wchar_t* path,
                     int capacity) {
  if (setFolder == nullptr || setFolder[0] == L'\0' || std::wcslen(setFolder) >= 1011) return;
  if (path == nullptr || capacity <= 0) return;
  const int index = GetMoonIconIndex(date);
  const wchar_t* ext = setType == 1 ? L".BMP" : setType == 2 ? L".TGA" : L".PNG";
  plat::Format(path, capacity, L"%s\\m%d%s", setFolder, index, ext);
  // The fallback is a PNG whatever setType says, and its existence is not checked.
  if (!PathExists(path))
    plat::Format(path, capacity, L"%s\\default\\m%d%s", g_paths.IconPath, index, L".PNG");
}
