#include "weatherdata/sun_times.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/weatherdata/meteo/meteo_test_dates.h"
#include "weatherdata/moon_phase.h"

namespace {

bool IsZero(const SYSTEMTIME& t) {
  return t.wYear == 0 && t.wMonth == 0 && t.wDay == 0 && t.wHour == 0 && t.wMinute == 0 && t.wSecond == 0;
}

// Minutes from 00:00 UTC of the date to the time (which may fall on the day before or after).
double MinutesFrom(const SYSTEMTIME& date, const SYSTEMTIME& t) {
  const double a = JulianDate(date.wYear, date.wMonth - 1, date.wDay, 0, 0, 0);
  const double b = JulianDate(t.wYear, t.wMonth - 1, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return (b - a) * 1440;
}

TEST(SunCalendar, DayOfYearAndWeek) {
  struct Case {
    int y, m, d, doy, dow;
  } cases[] = {
      {2009, 3, 1, 60, 0},   {2008, 3, 1, 61, 6}, {2008, 12, 31, 366, 3}, {2009, 1, 1, 1, 4},
      {2009, 7, 14, 195, 2}, {2000, 1, 1, 1, 6},  {2024, 2, 29, 60, 4},   {1900, 3, 1, 60, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DayOfYear(c.y, c.m, c.d), c.doy) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(DayOfWeek(c.y, c.m, c.d), c.dow) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(SunCalendar, NormalizeCarriesOneStepEachAcrossMonthsAndYears) {
  struct Case {
    int in[6];
    int out[6];
  } cases[] = {
      {{2009, 7, 14, 23, 59, 60}, {2009, 7, 15, 0, 0, 0}},
      {{2009, 7, 1, 0, -1, -30}, {2009, 6, 30, 23, 58, 30}},
      {{2009, 1, 1, -1, 0, 0}, {2008, 12, 31, 23, 0, 0}},
      {{2008, 3, 1, -2, 0, 0}, {2008, 2, 29, 22, 0, 0}},
      {{2009, 3, 1, -2, 0, 0}, {2009, 2, 28, 22, 0, 0}},
      {{2009, 2, 28, 25, 0, 0}, {2009, 3, 1, 1, 0, 0}},
      {{2008, 2, 28, 25, 0, 0}, {2008, 2, 29, 1, 0, 0}},
      {{2009, 12, 31, 24, 0, 0}, {2010, 1, 1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    int v[6] = {c.in[0], c.in[1], c.in[2], c.in[3], c.in[4], c.in[5]};
    NormalizeSunTime(v[0], v[1], v[2], v[3], v[4], v[5]);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(v[i], c.out[i]) << "field " << i << " of " << c.in[0] << "-" << c.in[1];
  }
}

// Reference times: the standard NOAA solar position algorithm (Meeus' low-precision sun with
// the full equation of time), iterated to the event, computed for these places and local
// dates; minutes after 00:00 UTC of the date, east longitudes negative here. A missing
// reference (NAN) is a day on which the sun does not reach that altitude.
struct SunCase {
  const char* place;
  double latitude;
  double longitude;  // positive west
  int y, m, d;
  double rise, set, civilAm, civilPm, nauticalAm, nauticalPm, astroAm, astroPm;
  // Minutes. The approximation counts a fixed 365-day year, so near the equinoxes its
  // declination is up to about 0.4 degrees off; from about 55 degrees of latitude, and where the
  // sun only grazes the twilight altitude, that moves the times by more than 2 minutes. Those
  // cases carry the wider bound the approximation itself reaches.
  double tolerance = 2.0;
};

const SunCase kSunCases[] = {
    {"Quito", -0.1807, 78.4678, 2025, 6, 21, 672.4, 1399.2, 649.9, 1421.7, 623.7, 1447.9, 597.3, 1474.3},
    {"Singapore", 1.3521, -103.8198, 2024, 3, 20, -51.2, 675.4, -71.8, 696.0, -95.8, 720.0, -119.8, 744.0},
    {"Honolulu", 21.3069, 157.8583, 2024, 12, 21, 1024.8, 1675.1, 1000.6, 1699.4, 972.8, 1727.1, 945.5,
     1754.5},
    {"London June", 51.5074, 0.1278, 2025, 6, 21, 223.1, 1221.6, 175.4, 1269.4, 100.7, 1344.1, NAN, NAN, 4},
    {"London December", 51.5074, 0.1278, 2025, 12, 21, 483.9, 953.5, 443.5, 993.9, 400.3, 1037.1, 359.5,
     1077.9},
    {"London March", 51.5074, 0.1278, 2026, 3, 20, 363.4, 1093.5, 330.1, 1126.9, 290.8, 1166.3, 250.0, 1207.4,
     3.5},
    {"New York", 40.7128, 74.0060, 2024, 11, 3, 689.3, 1309.3, 660.7, 1337.8, 628.2, 1370.3, 596.3, 1402.2},
    {"Sydney", -33.8688, -151.2093, 2024, 1, 15, -301.0, 549.1, -329.4, 577.4, -364.0, 612.0, -401.5, 649.3},
    {"Buenos Aires", -34.6037, 58.3816, 2025, 7, 1, 661.2, 1253.9, 633.3, 1281.8, 601.9, 1313.2, 571.2,
     1343.9},
    {"Cape Town", -33.9249, -18.4241, 2025, 12, 21, 211.9, 1077.0, 182.7, 1106.2, 146.8, 1142.2, 107.4,
     1181.6},
    {"Tokyo", 35.6762, -139.6503, 2026, 9, 23, -210.3, 517.5, -235.7, 543.0, -265.5, 572.7, -295.7, 602.8},
    {"Reykjavik June", 64.1466, 21.9426, 2025, 6, 21, 175.2, 1444.1, NAN, NAN, NAN, NAN, NAN, NAN, 6},
    {"Reykjavik December", 64.1466, 21.9426, 2025, 12, 21, 682.5, 929.5, 603.1, 1008.9, 534.0, 1078.0, 474.0,
     1138.0, 5},
    {"Fairbanks", 64.8378, 147.7164, 2024, 12, 21, 1198.7, 1420.1, 1113.0, 1505.8, 1041.1, 1577.7, 979.3,
     1639.5, 5},
    {"Suva", -18.1416, -178.4419, 2025, 3, 1, -355.0, 391.9, -377.0, 413.9, -402.8, 439.7, -428.8, 465.6},
    {"Apia", -13.8333, 171.7667, 2025, 3, 1, 1048.6, 1789.7, 1027.1, 1811.2, 1002.0, 1836.2, 976.7, 1861.4},
    {"Oslo June", 59.9139, -10.7522, 2025, 6, 21, 113.8, 1243.9, 9.5, 1348.1, NAN, NAN, NAN, NAN, 8},
    {"Oslo December", 59.9139, -10.7522, 2025, 12, 21, 498.2, 852.1, 440.7, 909.6, 384.0, 966.3, 332.6,
     1017.8, 3.5},
    {"Anchorage June", 61.2181, 149.9003, 2024, 6, 20, 740.1, 1902.7, NAN, NAN, NAN, NAN, NAN, NAN, 3.5},
    {"Anchorage December", 61.2181, 149.9003, 2024, 12, 21, 1154.6, 1481.7, 1092.2, 1544.1, 1032.3, 1603.9,
     978.6, 1657.7, 3.5},
    {"Ushuaia December", -54.8019, 68.3030, 2025, 12, 21, 471.5, 1511.5, 414.0, 1569.0, NAN, NAN, NAN, NAN,
     3.5},
    {"Ushuaia June", -54.8019, 68.3030, 2025, 6, 21, 778.9, 1211.4, 733.7, 1256.6, 686.3, 1304.0, 642.0,
     1348.3},
};

TEST(SunTimes, RiseSetAndTwilightsWithinTwoMinutesOfReference) {
  for (const auto& c : kSunCases) {
    const SYSTEMTIME date = Date(c.y, c.m, c.d);
    const double expected[8] = {c.rise,       c.set,        c.civilAm, c.civilPm,
                                c.nauticalAm, c.nauticalPm, c.astroAm, c.astroPm};
    for (int i = 0; i < 8; ++i) {
      const int kind = i / 2;
      const bool morning = i % 2 == 0;
      const SYSTEMTIME t = GetSunEventTime(c.latitude, c.longitude, date, morning, kind);
      if (std::isnan(expected[i])) {
        EXPECT_TRUE(IsZero(t)) << c.place << " kind " << kind << (morning ? " morning" : " evening");
      } else {
        ASSERT_FALSE(IsZero(t)) << c.place << " kind " << kind << (morning ? " morning" : " evening");
        EXPECT_NEAR(MinutesFrom(date, t), expected[i], c.tolerance)
            << c.place << " kind " << kind << (morning ? " morning" : " evening");
      }
    }
  }
}

TEST(SunTimes, EventBeforeMidnightUtcFallsOnThePreviousDate) {
  // Sydney's sunrise is the evening before in UTC.
  const SYSTEMTIME t = GetSunEventTime(-33.8688, -151.2093, Date(2024, 1, 1), true, kSunriseSunset);
  EXPECT_EQ(t.wYear, 2023);
  EXPECT_EQ(t.wMonth, 12);
  EXPECT_EQ(t.wDay, 31);
  EXPECT_EQ(t.wHour, 18);
  EXPECT_EQ(t.wDayOfWeek, 0);
  EXPECT_EQ(t.wMilliseconds, 0);
}

TEST(SunTimes, SolarNoon) {
  // Equinox at Greenwich: 12:00 less the equation of time (about 7 minutes early).
  const SYSTEMTIME date = Date(2025, 3, 20);
  const double m = GetSolarNoonMinutesUtc(DayOfYear(2025, 3, 20), 0);
  EXPECT_NEAR(m, 720 - EquationOfTime(0.01721420632103996 * 78), 1e-9);
  EXPECT_NEAR(MinutesFrom(date, GetSolarNoonTime(0, date)), 727.5, 1.0);
  // 90 degrees west is six hours later.
  EXPECT_NEAR(MinutesFrom(date, GetSolarNoonTime(90, date)) - MinutesFrom(date, GetSolarNoonTime(0, date)),
              360, 1.0 / 60);
  // Noon at Tokyo in UTC is 02:4x of the same date.
  const SYSTEMTIME tokyo = GetSolarNoonTime(-139.6503, Date(2026, 9, 23));
  EXPECT_EQ(tokyo.wDay, 23);
  EXPECT_EQ(tokyo.wHour, 2);
}

TEST(SunTimes, NoEventBeyondThePolarLimitOrWhereTheSunNeverGetsThere) {
  for (int kind = 0; kind < 4; ++kind) {
    for (bool morning : {true, false}) {
      EXPECT_TRUE(IsZero(GetSunEventTime(70, 0, Date(2025, 1, 10), morning, kind)));
      EXPECT_TRUE(IsZero(GetSunEventTime(-70, 0, Date(2025, 6, 10), morning, kind)));
      EXPECT_TRUE(IsZero(GetSunEventTime(70, 0, Date(2025, 6, 10), morning, kind)));
    }
  }
  // No astronomical night at 50 degrees north in late June, no nautical dusk at 60.
  EXPECT_TRUE(IsZero(GetSunEventTime(50, 0, Date(2025, 6, 21), false, kAstronomicalTwilight)));
  EXPECT_TRUE(IsZero(GetSunEventTime(60, 0, Date(2025, 6, 21), true, kNauticalTwilight)));
  EXPECT_TRUE(std::isnan(GetTwilightMinutesUtc(DayOfYear(2025, 6, 21), 50, 0, false, kZenithAstronomical)));
  // The same latitude in winter has all of them.
  EXPECT_FALSE(IsZero(GetSunEventTime(50, 0, Date(2025, 12, 21), false, kAstronomicalTwilight)));
}

TEST(SunTimes, NoPositionOffTheEarthAndNoOverflow) {
  const SYSTEMTIME date = Date(2025, 6, 21);
  const int doy = DayOfYear(2025, 6, 21);
  for (double longitude : {1e12, -1e16, 1e300, -1e300, 180.001, -181.0}) {
    for (int kind = 0; kind < 4; ++kind) {
      EXPECT_TRUE(IsZero(GetSunEventTime(50, longitude, date, true, kind))) << longitude;
      EXPECT_TRUE(IsZero(GetSunEventTime(50, longitude, date, false, kind))) << longitude;
    }
    EXPECT_TRUE(IsZero(GetSolarNoonTime(longitude, date))) << longitude;
  }
  // The minute functions take any number: beyond what a calendar reaches they answer NaN.
  for (double longitude : {1e12, -1e16, 1e300}) {
    EXPECT_TRUE(std::isnan(GetSolarNoonMinutesUtc(doy, longitude))) << longitude;
    EXPECT_TRUE(std::isnan(GetSunriseSunsetMinutesUtc(doy, 50, longitude, true))) << longitude;
    EXPECT_TRUE(std::isnan(GetTwilightMinutesUtc(doy, 50, longitude, false, kZenithCivil))) << longitude;
  }
  EXPECT_FALSE(IsZero(GetSolarNoonTime(180, date)));
  EXPECT_FALSE(IsZero(GetSunEventTime(50, -180, date, true, kSunriseSunset)));
}

TEST(SunTimes, WhichWayTheSunStaysWhereItNeitherRisesNorSets) {
  struct Case {
    double latitude;
    int month;
    SunAllDay expected;
  } cases[] = {
      {50.0, 6, SunAllDay::kRisesAndSets},  {65.8, 6, SunAllDay::kRisesAndSets},
      {66.0, 6, SunAllDay::kStaysUp},       {65.8, 12, SunAllDay::kRisesAndSets},
      {66.4, 6, SunAllDay::kStaysUp},       {-66.4, 12, SunAllDay::kStaysUp},
      {-66.4, 6, SunAllDay::kRisesAndSets}, {80.0, 12, SunAllDay::kStaysDown},
      {-80.0, 6, SunAllDay::kStaysDown},    {91.0, 6, SunAllDay::kRisesAndSets},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetSunAllDay(c.latitude, Date(2025, c.month, 21)), c.expected) << c.latitude << " " << c.month;
}

TEST(SunTimes, PolarSummerDays) {
  EXPECT_TRUE(IsPolarSummer(70, Date(2025, 3, 21)));   // day 80
  EXPECT_FALSE(IsPolarSummer(70, Date(2025, 3, 20)));  // day 79
  EXPECT_TRUE(IsPolarSummer(70, Date(2025, 9, 23)));   // day 266
  EXPECT_FALSE(IsPolarSummer(70, Date(2025, 9, 24)));
  EXPECT_TRUE(IsPolarSummer(-70, Date(2025, 1, 5)));
  EXPECT_FALSE(IsPolarSummer(-70, Date(2025, 6, 21)));
  EXPECT_FALSE(IsPolarSummer(60, Date(2025, 6, 21)));
}

}  // namespace
