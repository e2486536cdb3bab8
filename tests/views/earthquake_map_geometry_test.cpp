// Where the earthquake map puts a position, how large a quake's circle is and how long the
// selection cross's arms are.
#include "views/earthquake_map_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/nimbrel_options.h"
#include "core/view_settings.h"
#include "tests/views/earthquake_fixture.h"

namespace {

// Non-finite inputs for the projection and radius tests. A NaN fails every ordered comparison, so
// a clamp built from plain comparisons can let it through, and converting a NaN or an infinity to
// an integer is undefined in C++.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr float kInff = std::numeric_limits<float>::infinity();

// Needs no device root or registry, only a resolution. UseScreen sets process-wide state and runs
// here once for the suite, not before each test, so a test that changes the screen has to put
// kQvga back.
class EarthquakeMapGeometryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { viewtest::UseScreen(viewtest::kQvga); }
};

TEST_F(EarthquakeMapGeometryTest, ProjectionPutsPositionsOnTheDefaultMaps) {
  const CBXViewSettings defaults;
  // One pixel per degree on the 360 x 180 map: x = 180 - longitudeWest and y = 90 - latitude, plus
  // the rectangle's left and top. In placed, -90 and -45 give 10 + 270 = 280 and 20 + 135 = 155.
  const CEarthquakeMapCalibration linear{0, 1, 0, 1, kProjectionLinear};
  const RECT map{0, 0, 360, 180};
  const RECT placed{10, 20, 370, 200};
  struct Case {
    const char* what;
    CEarthquakeMapCalibration calibration;
    RECT rect;
    double longitudeWest, latitude;
    int x, y;
  };
  // Fractions are cut off, not rounded: map 0 at the equator gives y = 2.55 x 0.197 x 414 =
  // 207.97, expected as 207. Tonga gives 180 - 174.3 - 11 = -5.3 degrees, which wraps to 354.7 and
  // lands at 354.7 / 360 x 512 = 504.
  const Case cases[] = {
      {"linear origin", linear, map, 0, 0, 180, 90},
      {"linear north-west", linear, map, 90, 45, 90, 45},
      {"linear in a placed rectangle", linear, placed, -90, -45, 280, 155},
      {"linear south pole", linear, map, 0, -90, 180, 180},
      // Map 0: x = (180 - lon - 11) / 360 x w; y = (-2.55 + ln tan(lat/2 + 45)) x h x -0.197.
      {"map 0 at the equator", defaults.calibration[0], RECT{0, 0, 512, 414}, 0, 0, 240, 207},
      {"map 0 north pole", defaults.calibration[0], RECT{0, 0, 512, 414}, 0, 90, 240, 0},
      {"map 0 south pole", defaults.calibration[0], RECT{0, 0, 512, 414}, 0, -90, 240, 414},
      {"map 0 far north clamps to the top", defaults.calibration[0], RECT{0, 0, 512, 414}, 0, 89, 240, 0},
      {"map 1 Tokyo", defaults.calibration[1], RECT{0, 0, 512, 351}, -139.69, 35.69, 436, 130},
      {"map 2 at its left edge", defaults.calibration[2], RECT{0, 0, 640, 407}, 170, 0, 0, 203},
      // West of the map's left edge (169 W on map 0) lies at its right end, not on the left edge.
      {"map 0 Tonga wraps to the right", defaults.calibration[0], RECT{0, 0, 512, 414}, 174.3, -18.7, 504,
       235},
      {"map 2 date line", defaults.calibration[2], RECT{0, 0, 640, 407}, 180, 0, 622, 203},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const POINT p = ProjectLatLon(c.calibration, c.longitudeWest, c.latitude, c.rect);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

TEST_F(EarthquakeMapGeometryTest, NoInputMakesTheProjectionLeaveItsRectangle) {
  const CBXViewSettings defaults;
  // The corner is away from (0, 0), so a result that falls back to 0 instead of the rectangle's
  // edge fails.
  const RECT rect{5, 7, 245, 201};
  // 1e308 is finite, but adding or subtracting 360 leaves it unchanged, so a wrap that steps by
  // whole turns would never end on it.
  const double values[] = {kNaN, kInf, -kInf, 1e308, -1e308, 0, 90, -90, 180, -180, 540};
  for (const CEarthquakeMapCalibration& calibration :
       {defaults.calibration[0], CEarthquakeMapCalibration{0, 1, 0, 1, kProjectionLinear},
        CEarthquakeMapCalibration{kNaNf, kInff, -kInff, kNaNf, 0}}) {
    for (double longitude : values) {
      for (double latitude : values) {
        const POINT p = ProjectLatLon(calibration, longitude, latitude, rect);
        EXPECT_GE(p.x, rect.left);
        // The right and bottom edges count as inside, as the linear south pole at y = 180 on a map
        // 180 high shows.
        EXPECT_LE(p.x, rect.right);
        EXPECT_GE(p.y, rect.top);
        EXPECT_LE(p.y, rect.bottom);
      }
    }
  }
}

TEST_F(EarthquakeMapGeometryTest, RadiusGrowsWithMagnitudeDoublesInZoomAndStaysWithinTheMap) {
  struct Case {
    double magnitude;
    bool zoom;
    int cap;
    int radius;
  };
  // The finite radii fit e^(magnitude - 4) with the fraction cut off: 6.0 gives 7.39, so 7, and
  // 8.0 gives 54.6, so 54. The result is at least 1, or 2 when zoomed, and at most cap; NaN gets
  // the minimum.
  const Case cases[] = {
      {2.0, false, 240, 1},  {4.0, false, 240, 1},    {4.5, false, 240, 1},   {6.0, false, 240, 7},
      {8.0, false, 240, 54}, {6.0, true, 240, 14},    {9.9, false, 240, 240}, {9.9, true, 100, 100},
      {kNaN, false, 240, 1}, {kInf, false, 240, 240}, {-kInf, true, 240, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuakeRadius(c.magnitude, c.zoom, c.cap), c.radius) << c.magnitude << (c.zoom ? " zoomed" : "");
  }
}

TEST_F(EarthquakeMapGeometryTest, CrossArmsAreThirtyPixelsUntilTheCircleNeedsMore) {
  EXPECT_EQ(SelectionCrossArm(1), 30);
  EXPECT_EQ(SelectionCrossArm(19), 30);
  // The arm is the larger of 30 and the radius plus 10, so 20 is the last radius that keeps 30,
  // and 54 gives 64.
  EXPECT_EQ(SelectionCrossArm(20), 30);
  EXPECT_EQ(SelectionCrossArm(54), 64);
}

TEST_F(EarthquakeMapGeometryTest, OnAHighResolutionScreenSizesDouble) {
  viewtest::UseScreen(viewtest::kVga);
  EXPECT_EQ(QuakeRadius(4.0, false, 480), 2);
  EXPECT_EQ(QuakeRadius(6.0, false, 480), 14);
  EXPECT_EQ(SelectionCrossArm(2), 60);
  EXPECT_EQ(SelectionCrossArm(40), 60);
  // Both the minimum and the margin double here: 40 + 20 just reaches 60, and 41 + 20 gives 61.
  EXPECT_EQ(SelectionCrossArm(41), 61);
  // The checks above are EXPECTs, which carry on after a failure, so this restore is still
  // reached; an ASSERT could return before it and leave the doubled sizes to later tests.
  viewtest::UseScreen(viewtest::kQvga);
}

}  // namespace
