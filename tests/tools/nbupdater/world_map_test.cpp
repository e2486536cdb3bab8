// The downloaded world map that the stand-in updater writes must fit the earthquake view's
// calibration of map 2 (Mercator), so that every place lands on its spot.
#include <gtest/gtest.h>

#include <cmath>

#include "core/view_settings.h"
#include "tools/nbupdater/sources/demo_places.h"
#include "weatherdata/weather_forecast.h"

namespace {

const nbupdater::MapInfo* WorldMap(const std::vector<nbupdater::PlaceInfo>& places) {
  for (const nbupdater::PlaceInfo& p : places)
    for (const nbupdater::MapInfo& m : p.maps)
      if (m.url == NB_WORLD_MAP_URL_LOW_DPI) return &m;
  return nullptr;
}

TEST(WorldMapTest, PlacesLandWhereMapTwoCalibrationPutsThem) {
  const std::vector<nbupdater::PlaceInfo> places = nbupdater::demo::DefaultPlaceTable();
  const nbupdater::MapInfo* world = WorldMap(places);
  ASSERT_NE(world, nullptr);
  const CEarthquakeMapCalibration& c = CBXViewSettings().calibration[2];
  struct Place {
    const char* name;
    double latitude, longitudeEast;
  };
  for (const Place& p :
       {Place{"Tokyo", 35.69, 139.69}, Place{"Cape Town", -33.92, 18.42}, Place{"Reykjavik", 64.15, -21.94},
        Place{"Honolulu", 21.31, -157.86}, Place{"Quito", -0.18, -78.47},
        Place{"near the left edge", 10.0, -169.5}, Place{"near the right edge", -10.0, 189.5}}) {
    SCOPED_TRACE(p.name);
    // The earthquake view's Mercator projection.
    const double longitudeWest = -p.longitudeEast;
    const int x = static_cast<int>((180 - longitudeWest - c.XOffset) / 360 * world->width * c.XScaler);
    const int y = static_cast<int>((c.YOffset + std::log(std::tan(p.latitude * M_PI / 360 + M_PI / 4))) *
                                   world->height * c.YScaler);
    ASSERT_GE(x, 0);
    ASSERT_LT(x, world->width);
    ASSERT_GE(y, 0);
    ASSERT_LT(y, world->height);
    // The picture's own pixel (x, y) covers the place.
    double top = 0, bottom = 0, left = 0, right = 0;
    nbupdater::MapPointToLatLon(*world, x, y, &top, &left);
    nbupdater::MapPointToLatLon(*world, x + 1, y + 1, &bottom, &right);
    EXPECT_LE(p.latitude, top + 1e-9);
    EXPECT_GE(p.latitude, bottom - 1e-9);
    EXPECT_LE(longitudeWest, left + 1e-9);
    EXPECT_GE(longitudeWest, right - 1e-9);
  }
}

}  // namespace
