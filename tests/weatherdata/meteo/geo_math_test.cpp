/*
 * Pins down the geographic helpers: distance and bearing between two points, and the conversion of
 * wind direction words to codes and of codes to degrees. Distances are compared first with simple
 * steps on a sphere, then with published airport routes under a looser tolerance. The wind codes
 * link the last two tests, since the codes the parser returns are the ones the degree conversion
 * accepts or refuses.
 */
#include "weatherdata/geo_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DistanceAndBearing, UnitSteps) {
  struct Case {
    double lat2, lon2;
    double km, bearing;
  } cases[] = {
      {0, -1, 111.19, 90},  // one degree east
      {1, 0, 111.19, 0},
      {0, 1, 111.19, 270},
      {-1, 0, 111.19, 180},
  };
  // One degree on a sphere of radius 6371 km is 2π × 6371 / 360 = 111.19 km. Bearings run
  // clockwise from north, and longitude -1 gives 90.
  for (const auto& c : cases) {
    float d = 0;
    float b = 0;
    GetDistanceAndBearing(0, 0, c.lat2, c.lon2, &d, &b);
    EXPECT_NEAR(d, c.km, 0.01) << c.lat2 << "," << c.lon2;
    EXPECT_NEAR(b, c.bearing, 1e-3) << c.lat2 << "," << c.lon2;
  }
  // Starting from -1 proves that both outputs are written. Identical points have no real
  // direction, so the bearing only has to be non-negative, a comparison that NaN would fail.
  float d = -1;
  float b = -1;
  GetDistanceAndBearing(10, 20, 10, 20, &d, &b);
  EXPECT_EQ(d, 0);
  EXPECT_GE(b, 0);
  GetDistanceAndBearing(0, 0, 0, 180, &d, nullptr);  // antipodes
  EXPECT_NEAR(d, 3.14159265 * 6371.0, 0.5);
  // Either output pointer may be null; with both null the call only has to return.
  GetDistanceAndBearing(0, 0, 1, 1, nullptr, nullptr);
}

// Airports (longitudes positive west) and their ellipsoidal (WGS-84) great-circle distances and
// initial bearings, as route-distance tables publish them.
TEST(DistanceAndBearing, AirportsWithinHalfAPercent) {
  struct Airport {
    double lat, lon;
  };
  const Airport jfk{40.6398, 73.7789}, lhr{51.4700, 0.4543}, lax{33.9416, 118.4085}, syd{-33.9461, -151.1772},
      nrt{35.7647, -140.3864}, cdg{49.0097, -2.5479}, sin{1.3644, -103.9915}, gru{-23.4356, 46.4731},
      jnb{-26.1392, -28.2460}, atl{33.6407, 84.4277}, dxb{25.2532, -55.3657}, akl{-37.0082, -174.7850};
  struct Case {
    const char* route;
    Airport from, to;
    double km, bearing;
  } cases[] = {
      {"JFK-LHR", jfk, lhr, 5555.1, 51.38},  {"LAX-JFK", lax, jfk, 3983.0, 65.91},
      {"LHR-SIN", lhr, sin, 10886.0, 77.62}, {"SYD-LAX", syd, lax, 12050.6, 61.17},
      {"CDG-NRT", cdg, nrt, 9734.0, 33.00},  {"GRU-JNB", gru, jnb, 7451.8, 109.70},
      {"ATL-DXB", atl, dxb, 12229.4, 38.27}, {"AKL-SYD", akl, syd, 2163.6, 271.96},
      {"LHR-CDG", lhr, cdg, 347.4, 140.79},  {"SIN-SYD", sin, syd, 6289.2, 133.05},
  };
  for (const auto& c : cases) {
    float d = 0;
    float b = 0;
    GetDistanceAndBearing(c.from.lat, c.from.lon, c.to.lat, c.to.lon, &d, &b);
    // The slack is relative because the function works on a sphere while the table is ellipsoidal:
    // for JFK-LHR it is about 27.8 km and 0.26 degrees.
    EXPECT_NEAR(d, c.km, c.km * 0.005) << c.route;
    EXPECT_NEAR(b, c.bearing, c.bearing * 0.005) << c.route;
  }
}

// Codes 0 to 15 go clockwise from north, and the letters of a direction may come in another order,
// so NNE, NEN and ENN are all 1. Digits after the direction are ignored, lower case is refused,
// and -1 stands for unreadable or null text.
TEST(WindDirection, WordsToCodes) {
  struct Case {
    const wchar_t* text;
    int code;
  } cases[] = {
      {L"N", 0},    {L"NNE", 1},       {L"NEN", 1},   {L"ENN", 1}, {L"NE", 2},   {L"EN", 2},    {L"ENE", 3},
      {L"EEN", 3},  {L"E", 4},         {L"ESE", 5},   {L"SEE", 5}, {L"SE", 6},   {L"SSE", 7},   {L"SES", 7},
      {L"S", 8},    {L"SSW", 9},       {L"SSW10", 9}, {L"SW", 10}, {L"WSW", 11}, {L"SWW", 11},  {L"W", 12},
      {L"WNW", 13}, {L"NWW", 13},      {L"NW", 14},   {L"WN", 14}, {L"NNW", 15}, {L"WNN", 15},  {L"CALM", 16},
      {L"VAR", 17}, {L"VARIABLE", 17}, {L"calm", -1}, {L"", -1},   {L"xyz", -1}, {nullptr, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseWindDirection(c.text), c.code) << "case " << (&c - cases);
}

TEST(WindDirection, CodesToDegrees) {
  // Steps of 22.5 degrees are given as whole numbers with halves rounded up, so 22.5 becomes 23
  // and 67.5 becomes 68.
  const int degrees[16] = {0, 23, 45, 68, 90, 113, 135, 158, 180, 203, 225, 248, 270, 293, 315, 338};
  for (int code = 0; code < 16; ++code) EXPECT_EQ(WindDirectionToDegrees(code), degrees[code]) << code;
  // CALM (16) and VAR (17) have no angle, and the parser's -1 stays -1, so its result can be
  // passed on unchecked.
  for (int code : {-1, 16, 17, 18}) EXPECT_EQ(WindDirectionToDegrees(code), -1) << code;
}

}  // namespace
