// The check of a stock world map against the calibration its view uses: well-known coastal
// places fall on land under the earthquake map's Mercator projection, and points a few degrees
// out to sea on water.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "core/view_settings.h"
#include "platform/imaging/imaging.h"

namespace gfxtest {

// The earthquake map's Mercator projection of a calibration (longitude positive to the west).
inline void ProjectOnWorldMap(const CEarthquakeMapCalibration& c, double longitudeWest, double latitude,
                              int width, int height, int* x, int* y) {
  *x = static_cast<int>((180 - longitudeWest - c.XOffset) / 360 * width * c.XScaler);
  *y = static_cast<int>((c.YOffset + std::log(std::tan(latitude * M_PI / 360 + M_PI / 4))) * height *
                        c.YScaler);
}

// Deep water is dark and blue; land (day or night) is brighter or not blue.
inline bool IsWorldMapWater(std::uint32_t argb) {
  const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  return r + g < 48 && b > r + 15;
}

inline void ExpectPlacesOnTheirCoasts(const plat::DecodedImage& image, const CEarthquakeMapCalibration& c) {
  struct Place {
    const char* name;
    double latitude, longitudeEast;
    // A point a few degrees out to sea, on the side where this coast faces the water.
    double seaLatitude, seaLongitudeEast;
  };
  const Place places[] = {
      {"Tokyo", 35.69, 139.69, 34.0, 142.5},      {"Cape Town", -33.92, 18.42, -33.92, 16.0},
      {"Reykjavik", 64.15, -21.94, 64.15, -25.0}, {"Honolulu", 21.31, -157.86, 20.3, -157.86},
      {"Quito", -0.18, -78.47, -0.18, -82.0},
  };
  auto at = [&image](int x, int y) { return image.argb[static_cast<size_t>(y * image.width + x)]; };
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    int x = 0, y = 0;
    ProjectOnWorldMap(c, -p.longitudeEast, p.latitude, image.width, image.height, &x, &y);
    ASSERT_GT(x, 0);
    ASSERT_GT(y, 0);
    ASSERT_LT(x, image.width - 1);
    ASSERT_LT(y, image.height - 1);
    int land = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) land += !IsWorldMapWater(at(x + dx, y + dy));
    EXPECT_GT(land, 0) << "no land at " << x << "," << y;
    ProjectOnWorldMap(c, -p.seaLongitudeEast, p.seaLatitude, image.width, image.height, &x, &y);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        EXPECT_TRUE(IsWorldMapWater(at(x + dx, y + dy))) << "land at sea " << x << "," << y;
  }
}

}  // namespace gfxtest
