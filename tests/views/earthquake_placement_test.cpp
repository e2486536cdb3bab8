// Quakes at known places land on the painted map where the picture shows those places.
//
// Each world map is replaced by a picture of the same size and geometry, made the way its own
// renderer makes it: every pixel stands for the position its renderer gives it (the graphics
// libraries' generator for maps 0 and 1, the stand-in updater for the downloaded map 2), and the
// pixels around each city are magenta. The view then paints the picture with a quake at each
// city; the centre of each quake's circle must lie within 3 px of its city's magenta spot.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "core/update_options.h"
#include "graphics/resource_ids.h"
#include "platform/imaging/nbimg.h"
#include "platform/res/res.h"
#include "platform/sys/device_paths.h"
#include "tests/views/earthquake_fixture.h"
#include "tools/nbgfx/world_map.h"
#include "tools/nbupdater/sources/demo_places.h"
#include "views/nb_console_view_earthquake_map.h"
#include "weatherdata/nb_map_image.h"
#include "weatherdata/weather_forecast.h"

namespace {

using viewtest::Screen;

struct City {
  const char* name;
  double latitude;
  double longitudeEast;
};
constexpr City kCities[] = {{"Tokyo", 35.69, 139.69},
                            {"Santiago", -33.45, -70.67},
                            {"Anchorage", 61.22, -149.90},
                            {"Reykjavik", 64.15, -21.94},
                            {"Wellington", -41.29, 174.78}};
constexpr double kTolerancePx = 3.0;
constexpr int kSpotRadiusPx = 5;
constexpr std::uint32_t kOcean = 0x203060;
constexpr std::uint32_t kSpot = 0xFF00FF;

// Where a renderer puts a position: the picture's size, and the position of a point of it.
struct Renderer {
  int width;
  int height;
  // (x, y) in pixels from the top-left corner to latitude and longitude (east positive).
  std::function<void(double x, double y, double* latitude, double* longitudeEast)> position;
};

Renderer StockMapRenderer(int map, int width) {
  const CEarthquakeMapCalibration calibration = CBXViewSettings().calibration[map];
  const int height = nbgfx::ConformalHeight(calibration, width);
  return Renderer{width, height, [calibration, width, height](double x, double y, double* lat, double* lon) {
                    nbgfx::PixelToLatLon(calibration, width, height, x, y, lat, lon);
                  }};
}

Renderer DownloadedMapRenderer() {
  for (const nbupdater::PlaceInfo& place : nbupdater::demo::DefaultPlaceTable()) {
    for (const nbupdater::MapInfo& map : place.maps) {
      if (map.url != NB_WORLD_MAP_URL_LOW_DPI) continue;
      return Renderer{map.width, map.height, [map](double x, double y, double* lat, double* lon) {
                        double west = 0;
                        nbupdater::MapPointToLatLon(map, x, y, lat, &west);
                        *lon = -west;
                      }};
    }
  }
  ADD_FAILURE() << "the demo places have no world map";
  return Renderer{1, 1, {}};
}

// The point of the picture the renderer gives a position: both axes are monotonic, so each is
// found by bisection on its own.
void Locate(const Renderer& r, const City& city, double* x, double* y) {
  auto longitudeAt = [&](double px) {
    double lat = 0, lon = 0;
    r.position(px, r.height / 2.0, &lat, &lon);
    // The same place a turn further east or west.
    while (lon - city.longitudeEast > 180) lon -= 360;
    while (lon - city.longitudeEast < -180) lon += 360;
    return lon;
  };
  auto latitudeAt = [&](double py) {
    double lat = 0, lon = 0;
    r.position(r.width / 2.0, py, &lat, &lon);
    return lat;
  };
  double lo = 0, hi = r.width;
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    (longitudeAt(mid) < city.longitudeEast ? lo : hi) = mid;
  }
  *x = lo;
  lo = 0;
  hi = r.height;
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    (latitudeAt(mid) > city.latitude ? lo : hi) = mid;
  }
  *y = lo;
}

// The renderer's picture: ocean, with a magenta spot round each city's point.
bool WritePicture(const Renderer& r, const std::filesystem::path& host) {
  CxImage picture;
  if (!picture.Create(r.width, r.height, 24)) return false;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x)
      picture.SetPixelColor(x, y, RGB(kOcean >> 16, (kOcean >> 8) & 0xFF, kOcean & 0xFF));
  for (const City& city : kCities) {
    double cx = 0, cy = 0;
    Locate(r, city, &cx, &cy);
    for (int y = static_cast<int>(cy) - kSpotRadiusPx; y <= static_cast<int>(cy) + kSpotRadiusPx; ++y)
      for (int x = static_cast<int>(cx) - kSpotRadiusPx; x <= static_cast<int>(cx) + kSpotRadiusPx; ++x)
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= kSpotRadiusPx)
          picture.SetPixelColor(x, y, RGB(255, 0, 255));
  }
  std::filesystem::create_directories(host.parent_path());
  HBITMAP bitmap = picture.MakeBitmap();
  const bool saved = bitmap != nullptr && plat::SaveBitmapPng(bitmap, host);
  DeleteObject(bitmap);
  return saved;
}

struct Centre {
  double x = 0, y = 0;
  int pixels = 0;
};

// The centre of the pixels of a window round `around` that pass the test, each weighed by it.
Centre CentreOf(HDC dc, POINT around, int reach,
                const std::function<double(std::uint32_t, int, int)>& weight) {
  Centre c;
  double sum = 0;
  for (int y = around.y - reach; y <= around.y + reach; ++y)
    for (int x = around.x - reach; x <= around.x + reach; ++x) {
      const double w = weight(viewtest::Pixel(dc, x, y), x, y);
      if (w <= 0) continue;
      c.x += (x + 0.5) * w;
      c.y += (y + 0.5) * w;
      sum += w;
      ++c.pixels;
    }
  if (sum > 0) {
    c.x /= sum;
    c.y /= sum;
  }
  return c;
}

struct PlacementCase {
  Screen screen;
  int map;
};

class EarthquakePlacementTest : public viewtest::EarthquakeViewTest,
                                public ::testing::WithParamInterface<PlacementCase> {
 protected:
  // Replaces the picture of the map with the renderer's spots.
  Renderer InstallPicture(int map) {
    if (map == 2) {
      CSharedString file;
      EXPECT_TRUE(FindWorldMapImageFile(&file, nullptr, nullptr));
      const Renderer r = DownloadedMapRenderer();
      EXPECT_TRUE(WritePicture(r, plat::DevicePathToHost(file.GetBuffer())));
      return r;
    }
    const Renderer r = StockMapRenderer(map, g_isHighDpi ? 1024 : 512);
    std::wstring name = map == 0 ? L"worldmap" : L"worldmap2";
    if (g_isHighDpi) name += L"_vga";
    EXPECT_TRUE(WritePicture(
        r, plat::DevicePathToHost(std::wstring(g_paths.IconPath) + L"\\default\\" + name + L".jpg")));
    return r;
  }
};

TEST_P(EarthquakePlacementTest, QuakesLandOnTheirCitiesSpots) {
  const PlacementCase& c = GetParam();
  viewtest::UseScreen(c.screen);
  FillDemoDevice();
  const Renderer renderer = InstallPicture(c.map);
  g_viewSettings.BXEarthquakeMapSelectedMap = c.map;
  // No panel over the map's lower edge; no location icons.
  g_viewSettings.BXViewSettings |= kViewOptionEarthquakeHidePanel;
  g_viewSettings.BXViewSettings &= ~(kViewOptionEarthquakeZoom | kViewOptionEarthquakeLocations);

  // The selected quake (its cross is red) far from every city, then one quake at each city.
  std::vector<std::wstring> quakes{viewtest::QuakeText({0, -30, 5})};
  for (const City& city : kCities)
    quakes.push_back(viewtest::QuakeText({city.latitude, city.longitudeEast, 5}));
  viewtest::WriteQuakes({});
  CNBConsoleViewEarthquakeMap bare;
  int item = 0;
  PaintView(&bare, c.screen, &item);
  TMyHdc spots;
  ASSERT_TRUE(spots.Create(canvas_.hdc, canvas_.width, canvas_.height));
  BitBlt(spots.hdc, 0, 0, canvas_.width, canvas_.height, canvas_.hdc, 0, 0, SRCCOPY);

  viewtest::WriteQuakes(quakes);
  CNBConsoleViewEarthquakeMap view;
  CTouchRegionList regions;
  PaintView(&view, c.screen, &item, &regions);
  ASSERT_EQ(view.PictureMap(), c.map);
  ASSERT_EQ(regions.GetCount(), 1 + static_cast<int>(std::size(kCities)));
  SaveView(
      plat::WideToUtf8(std::wstring(c.screen.profile)) + "-placement-map" + std::to_string(c.map) + ".png",
      c.screen);

  for (size_t i = 0; i < std::size(kCities); ++i) {
    SCOPED_TRACE(kCities[i].name);
    const CTouchRegion* region = regions.GetAt(static_cast<int>(i) + 1);
    ASSERT_NE(region, nullptr);
    const POINT around{region->pointX, region->pointY};
    const Centre spot = CentreOf(spots.hdc, around, 20, [](std::uint32_t p, int, int) {
      const int magenta = std::min<int>(p >> 16, p & 0xFF) - static_cast<int>((p >> 8) & 0xFF);
      return magenta > 60 ? static_cast<double>(magenta) : 0.0;
    });
    const Centre circle = CentreOf(canvas_.hdc, around, 20, [&](std::uint32_t p, int x, int y) {
      return p == 0 && viewtest::Pixel(spots.hdc, x, y) != 0 ? 1.0 : 0.0;
    });
    ASSERT_GT(spot.pixels, 3) << "the picture's spot is not near the quake";
    ASSERT_GT(circle.pixels, 3);
    EXPECT_LE(std::hypot(circle.x - spot.x, circle.y - spot.y), kTolerancePx)
        << "circle (" << circle.x << ", " << circle.y << "), spot (" << spot.x << ", " << spot.y << ")";
  }
}

std::string CaseName(const ::testing::TestParamInfo<PlacementCase>& info) {
  std::string name =
      plat::WideToUtf8(std::wstring(info.param.screen.profile)) + "_map" + std::to_string(info.param.map);
  for (char& ch : name) {
    if (ch == '-') ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    Maps, EarthquakePlacementTest,
    ::testing::Values(PlacementCase{viewtest::kQvga, 0}, PlacementCase{viewtest::kQvga, 1},
                      PlacementCase{viewtest::kQvga, 2}, PlacementCase{viewtest::kVga, 0},
                      PlacementCase{viewtest::kVga, 1}, PlacementCase{viewtest::kVga, 2},
                      PlacementCase{viewtest::kQvgaLandscape, 0}, PlacementCase{viewtest::kQvgaLandscape, 2}),
    CaseName);

using WorldMapPictureTest = viewtest::EarthquakeViewTest;

// The pictures replaced above have the size and geometry of the ones the program shows.
TEST_F(WorldMapPictureTest, TheStockAndDownloadedMapsHaveTheRenderersSizes) {
  for (const viewtest::Screen* screen : {&viewtest::kQvga, &viewtest::kVga}) {
    viewtest::UseScreen(*screen);
    HMODULE library = GetGraphicsResource();
    ASSERT_NE(library, nullptr);
    for (int map = 0; map < 2; ++map) {
      CxImage picture;
      ASSERT_TRUE(picture.LoadResource(
          FindResourceW(library, MAKEINTRESOURCEW(map == 0 ? IDR_WORLD_MAP_DAY : IDR_WORLD_MAP_NIGHT),
                        L"JPEG"),
          NBIMG_FORMAT_JPG, library));
      const Renderer r = StockMapRenderer(map, g_isHighDpi ? 1024 : 512);
      EXPECT_EQ(static_cast<int>(picture.GetWidth()), r.width) << map;
      EXPECT_EQ(static_cast<int>(picture.GetHeight()), r.height) << map;
    }
  }
  viewtest::UseScreen(viewtest::kQvga);
  FillDemoDevice();
  CSharedString file;
  ASSERT_TRUE(FindWorldMapImageFile(&file, nullptr, nullptr));
  CxImage downloaded;
  ASSERT_TRUE(downloaded.Load(file));
  const Renderer r = DownloadedMapRenderer();
  EXPECT_EQ(static_cast<int>(downloaded.GetWidth()), r.width);
  EXPECT_EQ(static_cast<int>(downloaded.GetHeight()), r.height);
}

}  // namespace
