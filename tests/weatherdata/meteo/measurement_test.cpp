/*
 * Covers measurements with units: conversion of temperature, speed, pressure and distance,
 * rounding, parsing of text and the handling of invalid values. The conversion tables hold one
 * physical quantity per row, written in each unit, and every entry is converted to every other. An
 * invalid measurement must read as the marker of its kind in each unit, never as a converted
 * number. Non-finite input counts as invalid from construction on.
 */
#include "weatherdata/measurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "weatherdata/distance.h"
#include "weatherdata/speed.h"
#include "weatherdata/temperature.h"
#include "weatherdata/units.h"

namespace {

// The tolerance scales with the expected value, so one factor suits both 29.92 inHg and 101325 Pa.
// The added 1e-12 keeps it above zero when the expected value is 0.
void ExpectRelNear(double actual, double expected, double rel, const char* what) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * rel + 1e-12) << what;
}

TEST(Temperature, EveryPairOfUnitsAgrees) {
  // One physical temperature in each unit: C, F, K, Reaumur, Rankine.
  const double points[][5] = {
      {25.0, 77.0, 298.15, 20.0, 536.67},
      {0.0, 32.0, 273.15, 0.0, 491.67},
      {-40.0, -40.0, 233.15, -32.0, 419.67},
  };
  // A column index doubles as the unit code passed to CTemperature, so the columns must stay in
  // the order of the unit constants. Pairs with from equal to to check that a value survives
  // unconverted.
  for (const auto& p : points) {
    for (int from = 0; from < 5; ++from) {
      for (int to = 0; to < 5; ++to) {
        const double got = CTemperature(p[from], from).Get(to);
        EXPECT_NEAR(got, p[to], 1e-9) << "from " << from << " to " << to << " at " << p[0] << " C";
      }
    }
  }
}

TEST(Temperature, InvalidReadsAsTheMarkerInEveryUnit) {
  CTemperature t;
  t.SetInvalid(21.0, kCelsius);
  // The marker must not pass through the conversion: -9999 treated as Celsius would read as
  // -17966.2 F.
  for (int u = 0; u < 5; ++u) EXPECT_EQ(t.Get(u), kInvalidTemperature);
  EXPECT_EQ(t.GetRounded(kCelsius), -9999);
}

// 2.5 goes up to 3, but -2.7 becomes -2 and -0.5 becomes 0. A value beyond the range of int stops
// at the largest int, because in C++ a plain cast of such a double is undefined.
TEST(Temperature, RoundingHalfUpAboveZeroTruncationBelow) {
  struct Case {
    double c;
    int unit;
    int expected;
  } cases[] = {
      {14.5, kCelsius, 15}, {14.49, kCelsius, 14},        {-0.5, kCelsius, 0},   {-2.7, kCelsius, -2},
      {0.0, kCelsius, 0},   {2.5, kCelsius, 3},           {25, kFahrenheit, 77}, {-20, kFahrenheit, -4},
      {0, kKelvin, 273},    {1e12, kCelsius, 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(CTemperature(c.c, kCelsius).GetRounded(c.unit), c.expected) << c.c;
}

TEST(Speed, EveryPairOfLinearUnitsAgrees) {
  // 10 m/s in mph, km/h, knots, m/s.
  const double v[4] = {22.369362920544025, 36.0, 19.438444926, 10.0};
  // Beaufort is left out of the pairs, since a step scale cannot return the speed it was given. As
  // with temperatures, the index is also the unit code.
  for (int from = 0; from < 4; ++from) {
    for (int to = 0; to < 4; ++to) {
      ExpectRelNear(CSpeed(v[from], from).Get(to), v[to], 1e-8, "speed pair");
    }
  }
  CSpeed invalid;
  invalid.SetInvalid(5, kKmh);
  for (int u = 0; u < 5; ++u) EXPECT_EQ(invalid.Get(u), kInvalidSpeed);
}

// Forces change at the half knot: 3.4 is still 1 and 3.5 is 2, 10.4 is 3 and 10.5 is 4. Everything
// from 63.5 up is 12.
TEST(Speed, BeaufortSteps) {
  struct Case {
    double knots;
    int force;
  } cases[] = {{0.0, 0},  {0.4, 0}, {0.5, 1},   {3.4, 1}, {3.5, 2},   {6.4, 2},   {10.4, 3}, {10.5, 4},
               {16.4, 4}, {21, 5},  {27.4, 6},  {33, 7},  {33.4, 7},  {34, 8},    {40.4, 8}, {47, 9},
               {48, 10},  {55, 10}, {55.4, 10}, {56, 11}, {63.4, 11}, {63.5, 12}, {200, 12}};
  for (const auto& c : cases) {
    EXPECT_EQ(KnotsToBeaufort(c.knots), c.force) << c.knots << " knots";
    EXPECT_EQ(CSpeed(c.knots, kKnots).Get(kBeaufort), c.force) << c.knots << " knots";
  }
  // Each force's own speed gives the force back.
  for (int f = 1; f <= 12; ++f) EXPECT_EQ(KnotsToBeaufort(BeaufortToKnots(f)), f) << "force " << f;
  // Forces outside 1 to 12 give 0 knots, so a caller cannot tell a bad force from calm by the
  // result.
  EXPECT_EQ(BeaufortToKnots(0), 0);
  EXPECT_EQ(BeaufortToKnots(13), 0);
  EXPECT_EQ(BeaufortToKnots(-1), 0);
  // A force converts through its knots: 5 is 21 knots.
  ExpectRelNear(CSpeed(5, kBeaufort).Get(kKnots), 21, 1e-12, "force 5 in knots");
  // The factor has to be this one and not the rounded 1.852: the two differ by about 8e-11 in
  // relative terms, which a tolerance of 1e-12 would reject.
  ExpectRelNear(CSpeed(5, kBeaufort).Get(kKmh), 21 * 1.851999999848136, 1e-12, "force 5 in km/h");
  ExpectRelNear(CSpeed(5, kBeaufort).Get(kMph), 21 * 1.1507794479291786, 1e-12, "force 5 in mph");
  // 60 km/h is 32.4 knots: force 7.
  EXPECT_EQ(CSpeed(60, kKmh).Get(kBeaufort), 7);
}

TEST(Pressure, EveryPairOfUnitsAgrees) {
  // Standard atmosphere in mbar, inHg, mmHg, Pa, hPa.
  const double v[5] = {1013.25, 29.9212524, 760.0, 101325.0, 1013.25};
  // Millibar and hectopascal hold the same number, so the first and last columns agree. A
  // tolerance of 1e-5 allows about 1 Pa in 101325.
  for (int from = 0; from < 5; ++from) {
    for (int to = 0; to < 5; ++to) {
      ExpectRelNear(ConvertPressure(CMeasurement(v[from], from), to), v[to], 1e-5, "pressure pair");
    }
  }
  // Compared exactly: going between these two units must not add any rounding error.
  EXPECT_EQ(ConvertPressure(CMeasurement(1000, kHectopascal), kMillibar), 1000);
  CMeasurement invalid;
  invalid.SetInvalid(101325, kPascal);
  for (int u = 0; u < 5; ++u) EXPECT_EQ(ConvertPressure(invalid, u), kInvalidPressure);
}

// A value becomes kilometres first and then the target unit: 1 mile is 1.609344 km, which is 5280
// feet. An unknown source unit raises no error, so 3 with unit 9 comes out as 3000 m.
TEST(Distance, ConvertsThroughKilometres) {
  struct Case {
    double value;
    int from;
    int to;
    double expected;
  } cases[] = {
      {1, kFeet, kInches, 12},
      {1, kFeet, kMillimetres, 304.8},
      {1, kInches, kFeet, 1.0 / 12},
      {1, kMiles, kFeet, 5280},
      {1, kMiles, kInches, 63360},
      {1, kNauticalMiles, kKilometres, 1.852},
      {10, kKilometres, kNauticalMiles, 5.399568035},
      {1, kMiles, kKilometres, 1.609344},
      {2500, kMetres, kKilometres, 2.5},
      {7, kMiles, kKilometres, 11.265408},
      {5, kMillimetres, kInches, 5 / 25.4},
      {3, 9, kMetres, 3000},  // an unknown unit counts as km
  };
  for (const auto& c : cases) {
    ExpectRelNear(CDistance(c.value, c.from).GetAs(c.to), c.expected, 1e-9, "distance");
  }
  CDistance d(4, kKilometres);
  EXPECT_EQ(d.GetAs(kKilometres), 4);
  // The object held a valid 4 km until now, so this also shows that an earlier value does not
  // survive being marked invalid.
  d.SetInvalid(4, kKilometres);
  EXPECT_EQ(d.GetAs(kMiles), kInvalidDistance);
}

// Leading blanks are skipped and text after the number is ignored, so "7.2mm" gives 7.2 without
// its unit being read. Spelled-out nan and inf are refused, as is 1e999, which is too large for a
// double.
TEST(Measurement, ParseTakesOneFiniteNumber) {
  struct Case {
    const wchar_t* text;
    bool ok;
    double value;
  } cases[] = {
      {L"12.5", true, 12.5}, {L"  -3", true, -3}, {L"7.2mm", true, 7.2}, {L"1e3", true, 1000},
      {L"abc", false, 0},    {L"", false, 0},     {L"-", false, 0},      {L"nan", false, 0},
      {L"inf", false, 0},    {L"-INF", false, 0}, {L"1e999", false, 0},
  };
  for (const auto& c : cases) {
    // Starting from 42 Pa makes both outcomes visible: success must replace value and unit,
    // refusal must touch neither.
    CMeasurement m(42, kPascal);
    EXPECT_EQ(m.Parse(c.text), c.ok) << static_cast<const void*>(c.text);
    if (c.ok) {
      EXPECT_EQ(m.value, c.value);
      EXPECT_TRUE(m.IsValid());
      // Success resets the unit to 0, so a caller that means another unit has to set it after
      // parsing.
      EXPECT_EQ(m.unit, 0);
    } else {
      // A refused text leaves the measurement as it was.
      EXPECT_EQ(m.value, 42);
      EXPECT_EQ(m.unit, kPascal);
    }
  }
  CMeasurement m;
  EXPECT_FALSE(m.Parse(nullptr));
}

TEST(Measurement, NonFiniteNumbersAreInvalid) {
  for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()}) {
    // No SetInvalid is needed here; the constructor judges the number, and the copy into a
    // CTemperature keeps the verdict.
    CMeasurement m(v, kCelsius);
    EXPECT_FALSE(m.IsValid());
    EXPECT_EQ(CTemperature(m).Get(kFahrenheit), kInvalidTemperature);
  }
}

}  // namespace
