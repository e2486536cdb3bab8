// Sunrise, sunset, twilights and solar noon of a place and date in UTC (NOAA approximation:
// fractional year, two-harmonic declination and equation of time). Longitudes are positive to
// the west, latitudes to the north, both in degrees.
#pragma once

#include "platform/types.h"

// Event kinds of GetSunEventTime.
enum SunEventKind {
  kSunriseSunset = 0,
  kCivilTwilight = 1,
  kNauticalTwilight = 2,
  kAstronomicalTwilight = 3
};

constexpr double kZenithSunrise = 90.833;
constexpr double kZenithCivil = 96.0;
constexpr double kZenithNautical = 102.0;
constexpr double kZenithAstronomical = 108.0;
constexpr double kPolarLatitude = 66.4;

// Where the sun neither rises nor sets on a date: whether it stays above or below the horizon.
enum class SunAllDay { kRisesAndSets, kStaysUp, kStaysDown };

int DayOfYear(int year, int month, int day);
// 0 Sunday .. 6 Saturday.
int DayOfWeek(int year, int month, int day);
double SolarDeclination(double gamma);
double EquationOfTime(double gamma);
// Radians, positive for the morning; NaN where the sun never reaches the zenith angle that day.
double SunHourAngle(double latitude, double declination, bool morning, double zenith);
// The hour angle's arccosine argument: below -1 the sun stays above the zenith angle all day,
// above +1 it stays below it.
double SunHourAngleArgument(double latitude, double declination, double zenith);

// Minutes after 00:00 UTC of the date; NaN where the event does not happen that day.
double GetSunriseSunsetMinutesUtc(int dayOfYear, double latitude, double longitude, bool morning);
double GetTwilightMinutesUtc(int dayOfYear, double latitude, double longitude, bool morning, double zenith);
double GetSolarNoonMinutesUtc(int dayOfYear, double longitude);

// The UTC time of the event on the date (normalised into the previous or next day where it
// falls there). The all-zero time beyond +-66.4 degrees, for a longitude outside -180..180, and
// wherever the sun does not reach the event's altitude that day. Solar noon is all zero for a
// longitude outside -180..180.
SYSTEMTIME GetSunEventTime(double latitude, double longitude, const SYSTEMTIME& date, bool morning, int kind);
SYSTEMTIME GetSolarNoonTime(double longitude, const SYSTEMTIME& date);
bool IsPolarSummer(double latitude, const SYSTEMTIME& date);
// For the sunrise and sunset of the date (the declinations of both passes): which way the sun
// stays where one of them has no solution.
SunAllDay GetSunAllDay(double latitude, const SYSTEMTIME& date);

// One carry step for each field: seconds, minutes, hours, days (into months, with the leap
// rule of the year), months (into years).
void NormalizeSunTime(int& year, int& month, int& day, int& hour, int& minute, int& second);
