/*
 * Exercises the values derived from measured weather: dew point, relative humidity, feels-like
 * temperature, elevation correction and temperature colour. Inputs go through one function at a
 * time, and value, unit and validity are compared. An invalid temperature makes a derived
 * temperature invalid and a humidity kInvalidHumidity. The unit of a feels-like result carries
 * meaning too: Fahrenheit when wind chill or heat index applied, Celsius when the plain
 * temperature is handed back.
 */
#include "weatherdata/derived_weather.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "weatherdata/measurement.h"
#include "weatherdata/weather_record.h"

namespace {

CMeasurement C(double v) { return CMeasurement(v, kCelsius); }

CMeasurement InvalidC() {
  CMeasurement m;
  m.SetInvalid(20, kCelsius);
  return m;
}

TEST(DewPoint, MagnusWithTheTemperatureAsCeiling) {
  struct Case {
    CMeasurement t;
    double rh;
    double expected;
  } cases[] = {
      {C(20), 50, 9.26},    {C(20), 100, 20.0}, {C(20), 120, 20.0},  // above 100 % is cut to the temperature
      {C(-10), 80, -12.78}, {C(30), 70, 23.9},  {CMeasurement(68, kFahrenheit), 50, 9.26},
  };
  // The result is in Celsius whatever the input unit: 68 F is 20 C, so it shares the expected 9.26
  // with the first case.
  for (const auto& c : cases) {
    const CMeasurement d = CalculateDewPoint(c.t, c.rh);
    EXPECT_TRUE(d.IsValid());
    EXPECT_EQ(d.unit, kCelsius);
    EXPECT_NEAR(d.value, c.expected, 0.05) << c.t.value << " at " << c.rh;
  }
}

TEST(DewPoint, UnknownOrImpossibleHumidityIsInvalid) {
  // The Magnus formula takes the logarithm of the humidity, so zero and negative values have no
  // dew point. NaN needs its own case because ordinary comparisons with it are false.
  for (double rh : {-9999.0, 0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
    const CMeasurement d = CalculateDewPoint(C(20), rh);
    EXPECT_FALSE(d.IsValid()) << rh;
    EXPECT_EQ(d.value, kInvalidTemperature);
  }
  const CMeasurement d = CalculateDewPoint(InvalidC(), 50);
  EXPECT_FALSE(d.IsValid());
  EXPECT_EQ(d.value, kInvalidTemperature);
}

TEST(Humidity, FromTemperatureAndDewPoint) {
  EXPECT_NEAR(CalculateHumidity(C(30), C(30)), 100, 1e-9);
  EXPECT_EQ(CalculateHumidity(C(20), C(25)), 100);  // a dew point above the temperature still gives 100
  // 9.26 is the dew point expected above for 20 C at 50 %, so this ties the two functions together
  // as near inverses.
  EXPECT_NEAR(CalculateHumidity(C(20), C(9.26)), 50, 1.5);
  EXPECT_NEAR(CalculateHumidity(CMeasurement(86, kFahrenheit), C(20)), 55, 1.5);
  EXPECT_EQ(CalculateHumidity(InvalidC(), C(10)), kInvalidHumidity);
  EXPECT_EQ(CalculateHumidity(C(10), InvalidC()), kInvalidHumidity);
  // Zero kelvin has no vapour pressure.
  EXPECT_EQ(CalculateHumidity(CMeasurement(0, kKelvin), C(10)), kInvalidHumidity);
}

// The unit column shows which branch ran. At 40 F, 10 mph gives a wind chill in Fahrenheit, while
// 3 mph returns the temperature itself as 4.444 C. The heat index needs at least 80 F and 40 %
// humidity: 79.9 F or 39 % falls back to Celsius.
TEST(FeelsLike, WindChillHeatIndexOrTheTemperature) {
  struct Case {
    double f;
    CMeasurement wind;
    double rh;
    int unit;
    double expected;
  } cases[] = {
      {40, CMeasurement(10, kMph), 50, kFahrenheit, 33.64},    // wind chill
      {40, CMeasurement(3, kMph), 50, kCelsius, 4.444},        // too little wind
      {49.9, CMeasurement(20, kKmh), 50, kFahrenheit, 45.18},  // km/h converted to mph
      {90, CMeasurement(5, kMph), 50, kFahrenheit, 94.60},     // heat index
      {80, CMeasurement(0, kMph), 40, kFahrenheit, 79.93},     // both bounds included
      {79.9, CMeasurement(0, kMph), 90, kCelsius, 26.61},
      {90, CMeasurement(0, kMph), 39, kCelsius, 32.22},
      {90, CMeasurement(0, kMph), -9999, kCelsius, 32.22},  // unknown humidity
  };
  for (const auto& c : cases) {
    const CMeasurement r = CalculateFeelsLike(CMeasurement(c.f, kFahrenheit), c.wind, c.rh);
    EXPECT_TRUE(r.IsValid());
    EXPECT_EQ(r.unit, c.unit) << c.f;
    EXPECT_NEAR(r.value, c.expected, 0.06) << c.f << " F";
  }
  // An invalid wind is no wind.
  CMeasurement noWind;
  // 30 km/h at 30 F would be enough for a wind chill, so a Celsius result shows that the number
  // given here is not used as wind.
  noWind.SetInvalid(30, kKmh);
  EXPECT_EQ(CalculateFeelsLike(CMeasurement(30, kFahrenheit), noWind, 50).unit, kCelsius);
  const CMeasurement invalid = CalculateFeelsLike(InvalidC(), CMeasurement(20, kMph), 50);
  EXPECT_FALSE(invalid.IsValid());
  EXPECT_EQ(invalid.value, kInvalidTemperature);
}

TEST(FeelsLike, RecordUsesItsHumidityEvenWhenOnlyTheDewPointIsStored) {
  // The record's own humidity is left unset, so it has to be worked out from temperature and dew
  // point.
  CWeatherRecord record;
  record.temperature = CMeasurement(90, kFahrenheit);
  record.wind = CMeasurement(5, kMph);
  record.dewPoint = CMeasurement(69.5, kFahrenheit);  // about 50 %
  const CMeasurement r = GetFeelsLike(record);
  EXPECT_EQ(r.unit, kFahrenheit);  // heat index applies, so the humidity was found
  // The tolerance is wider than in the table above because 69.5 F only comes close to 50 %.
  EXPECT_NEAR(r.value, 94.6, 0.6);
  record.dewPoint.SetInvalid(0, kCelsius);
  EXPECT_EQ(GetFeelsLike(record).unit, kCelsius);  // unknown humidity: plain temperature
}

TEST(ElevationAdjustment, LapseRateByHumidity) {
  struct Case {
    double location;
    int station;
    double rh;
    double expected;
  } cases[] = {
      {100, 500, 60, 13.912}, {100, 500, 99, 12.0},   {500, 100, 60, 6.088},
      {-1000, 500, 60, 10.0}, {100, -1000, 60, 10.0}, {200, 200, 60, 10.0},
  };
  for (const auto& c : cases) {
    const CMeasurement r = AdjustTemperatureForElevation(C(10), c.location, c.station, c.rh);
    EXPECT_TRUE(r.IsValid());
    EXPECT_NEAR(r.value, c.expected, 1e-9) << c.location << " / " << c.station;
  }
  // In Fahrenheit the result is in Celsius.
  const CMeasurement f = AdjustTemperatureForElevation(CMeasurement(50, kFahrenheit), 100, 500, 60);
  // 50 F is 10 C, hence the same 13.912 as the first case of the table.
  EXPECT_EQ(f.unit, kCelsius);
  EXPECT_NEAR(f.value, 13.912, 1e-9);
  EXPECT_FALSE(AdjustTemperatureForElevation(InvalidC(), 100, 500, 60).IsValid());
}

// Up to 15 C red and green rise together by 7 per degree from 0 at -20, so 0 C gives 140. From 16
// C red is full and the other two fall by about 10 per degree. 14.6 gives the 245 of 15 degrees,
// not about 242, and both ends are clamped.
TEST(TemperatureColour, RampFromBlueToRed) {
  struct Case {
    double c;
    int r, g, b;
  } cases[] = {{15, 245, 245, 255}, {16, 255, 245, 245}, {39, 255, 11, 11},
               {41, 255, 0, 0},     {-20, 0, 0, 255},    {-21, 0, 0, 255},
               {0, 140, 140, 255},  {25, 255, 153, 153}, {14.6, 245, 245, 255}};
  for (const auto& c : cases) {
    const COLORREF colour = TemperatureToColour(C(c.c));
    // COLORREF keeps red in the lowest byte, then green, then blue, which is why pure blue is
    // 0xFF0000 below.
    EXPECT_EQ(colour & 0xFF, static_cast<COLORREF>(c.r)) << c.c;
    EXPECT_EQ((colour >> 8) & 0xFF, static_cast<COLORREF>(c.g)) << c.c;
    EXPECT_EQ((colour >> 16) & 0xFF, static_cast<COLORREF>(c.b)) << c.c;
  }
  EXPECT_EQ(TemperatureToColour(InvalidC()), 0xFF0000u);  // reads as -9999: blue
}

}  // namespace
