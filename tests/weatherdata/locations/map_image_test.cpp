/*
 * Exercises a weather map object from its registry key to the drawn picture: cache file names,
 * projection between positions and pixels, stored display settings, loading of a saved frame and
 * thumbnail drawing. SetKey comes first wherever the registry or a file is involved, as it fixes
 * the key path and the file names; the pure projection tests skip it and fill the two calibration
 * points directly. Settings go into the test registry and small BMPs into the cache folder, and
 * the object then reads them back.
 */
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/connection_state.h"
#include "locations_test_support.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/nbimg.h"
#include "weatherdata/nb_map_image.h"

namespace nbtest {
namespace {

// A 24-bit bottom-up BMP of width x height whose pixel (x, y) is colour(x, y) (0xRRGGBB).
template <class Colour>
void WriteBmp(const std::filesystem::path& path, int width, int height, Colour colour) {
  // BMP rows are padded to a multiple of four bytes: a width of 3 needs 9 bytes and gets 12, a
  // width of 4 needs 12 and stays at 12.
  const int stride = (width * 3 + 3) & ~3;
  // The 54 bytes are the 14-byte file header and the 40-byte info header; the pixels start right
  // behind them.
  const std::uint32_t size = 54 + static_cast<std::uint32_t>(stride * height);
  std::vector<std::uint8_t> b(size, 0);
  // Header numbers are stored with the lowest byte first, whatever the byte order of the host.
  auto put32 = [&b](size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = colour(x, y);
      // The bottom row comes first in the file, so y is mirrored. With a height of 2 and a stride
      // of 12, pixel (0, 0) lies at 54 + 12 = 66 and pixel (0, 1) at 54.
      const size_t at = 54 + static_cast<size_t>((height - 1 - y) * stride + x * 3);
      // A BMP pixel is stored as blue, green, red, which is 0xRRGGBB taken from its low byte
      // upwards.
      b[at] = static_cast<std::uint8_t>(c);
      b[at + 1] = static_cast<std::uint8_t>(c >> 8);
      b[at + 2] = static_cast<std::uint8_t>(c >> 16);
    }
  }
  // The temporary stream closes at the end of the statement, so the file is complete when a test
  // changes its time or loads it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
}

class MapImageTest : public LocationsTest {
 protected:
  // A location of code ABCD that owns its maps.
  void SetUp() override {
    LocationsTest::SetUp();
    city_.CityCode = L"ABCD";
  }
  std::filesystem::path CacheHost() const { return plat::DevicePathToHost(g_paths.CachePath); }
  CWeatherForecast city_;
};

// Sets both points without the registry. A point lists x, y, latitude and longitude in that order,
// so {100, 200, 20, 10} is pixel (100, 200) at latitude 20, longitude 10.
void Calibrate(CNBMapImage& m, CNBMapCalibrationPoint a, CNBMapCalibrationPoint b) {
  m.Cal[0] = a;
  m.Cal[1] = b;
}

// A name is made of the folder, the owner's code and a dash, the prefix, the map number and the
// frame. A map without an owner has no code and takes "Global" when there is no prefix. Frame 0
// adds no number, -1 asks for the stored current frame, and a null folder means the cache path.
TEST_F(MapImageTest, CacheFileNames) {
  CNBMapImage map;
  map.SetKey(&city_, 2);
  CNBMapImage global;
  global.SetKey(nullptr, 1);
  // Gives the global map a current frame, so its frame -1 ends in "-4" while the location's map,
  // which has no such value, gets no number.
  PutDword(global.GetKeyPath(), L"AnimateCurrent", 4);
  const std::wstring cache = g_paths.CachePath;
  struct Case {
    const CNBMapImage* map;
    const wchar_t* folder;
    const wchar_t* prefix;
    const wchar_t* ext;
    int frame;
    std::wstring expected;
  } cases[] = {
      {&map, L"\\Cache", nullptr, L"jpg", 3, L"\\Cache\\ABCD-2-3.jpg"},
      {&map, L"\\Cache", nullptr, L"jpg", 0, L"\\Cache\\ABCD-2.jpg"},
      {&map, L"\\Cache\\", nullptr, L"jpg", 1, L"\\Cache\\ABCD-2-1.jpg"},
      {&map, L"\\Cache", L"thumb", L"bmp", 3, L"\\Cache\\ABCD-thumb2-3.bmp"},
      {&map, L"\\Cache", L"thumb", L"bmp", 0, L"\\Cache\\ABCD-thumb2.bmp"},
      // The current frame without "AnimateCurrent": no frame number.
      {&map, L"\\Cache", nullptr, L"jpg", -1, L"\\Cache\\ABCD-2.jpg"},
      {&global, nullptr, nullptr, L"jpg", 2, cache + L"\\Global1-2.jpg"},
      {&global, nullptr, nullptr, L"jpg", 0, cache + L"\\Global1.jpg"},
      {&global, nullptr, L"thumb", L"bmp", 0, cache + L"\\thumb1.bmp"},
      {&global, nullptr, nullptr, L"jpg", -1, cache + L"\\Global1-4.jpg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::wstring(c.map->GetFileName(c.folder, c.prefix, c.ext, c.frame)), c.expected) << c.expected;
  }
  EXPECT_EQ(std::wstring(global.GetThumbnailFileName(L"\\t")), L"\\t\\thumb1-4.bmp");
  EXPECT_EQ(std::wstring(city_.GetThumbnailFileName(L"\\Cache")), L"\\Cache\\ABCD-thumb.jpg");
  // Without SetKey there is no map number to build a name from, and the result is empty rather
  // than a partial path.
  CNBMapImage unkeyed;
  EXPECT_TRUE(unkeyed.GetFileName(L"\\Cache", nullptr, L"jpg", 0).IsEmpty());
}

TEST_F(MapImageTest, KeysOfLocationAndGlobalMaps) {
  CNBMapImage map;
  map.SetKey(&city_, 3);
  EXPECT_STREQ(map.GetKeyPath(), L"SOFTWARE\\QORV\\Nimbrel\\ABCD\\Map3");
  EXPECT_EQ(map.GetOwner(), &city_);
  // Keying the same object again has to replace the path built for ABCD; a path kept from the
  // first call would send global settings to a location.
  map.SetKey(nullptr, 0);
  EXPECT_STREQ(map.GetKeyPath(), L"SOFTWARE\\QORV\\Nimbrel\\Global\\Map0");
}

// Longitude drives x and latitude drives y. For (15, 15), x = 100 * (15 - 20) / (10 - 20) = 50 and
// y = 200 * (15 - 10) / (20 - 10) = 100.
TEST_F(MapImageTest, ProjectionOfTheSpecExample) {
  CNBMapImage m;
  Calibrate(m, {0, 0, 10, 20}, {100, 200, 20, 10});
  ASSERT_TRUE(m.IsCalibrated());
  POINT p = m.LatLongToPixel(15, 15);
  EXPECT_EQ(p.x, 50);
  EXPECT_EQ(p.y, 100);
  // With a clip rectangle the result counts from its top left corner: 50 - 40 = 10 and 100 - 90 =
  // 10.
  const RECT inside{40, 90, 60, 110};
  p = m.LatLongToPixel(15, 15, &inside);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 10);
  const RECT edge{50, 100, 60, 110};  // edges included
  p = m.LatLongToPixel(15, 15, &edge);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  // Pixel (50, 100) lies beyond the right and bottom edges at 10, and a clipped position is
  // reported as (-1, -1).
  const RECT outside{0, 0, 10, 10};
  p = m.LatLongToPixel(15, 15, &outside);
  EXPECT_EQ(p.x, -1);
  EXPECT_EQ(p.y, -1);
  const RECT flat{0, 0, 0, 10};  // no size: no clip
  p = m.LatLongToPixel(15, 15, &flat);
  EXPECT_EQ(p.x, 50);

  double lat = 0, lon = 0;
  // The way back: longitude = 20 + 25 / 100 * (10 - 20) = 17.5 and latitude = 10 + 150 / 200 * (20
  // - 10) = 17.5.
  ASSERT_TRUE(m.PixelToLatLong(POINT{25, 150}, &lat, &lon));
  EXPECT_DOUBLE_EQ(lon, 17.5);
  EXPECT_DOUBLE_EQ(lat, 17.5);
}

// Longitudes count positive to the west here, so Sydney stands at -151.21 and Chiang Mai at
// -98.98. With the sign turned round, the expected pixels would not come out.
TEST_F(MapImageTest, BuiltInCalibrationsProjectKnownPlaces) {
  // Hand-computed: x = X1 + (X2-X1)(lon-lon1)/(lon2-lon1) + 0.5, truncated; y likewise.
  struct Case {
    const wchar_t* url;
    double lat, lon;
    LONG x, y;
  } cases[] = {
      {NB_CALIBRATED_URL_UK_RAIN, 51.5, 0.12, 333, 394},              // 333.07, 393.86
      {NB_CALIBRATED_URL_UK_RAIN, 50.918378, -0.971356, 362, 419},    // point 1 itself
      {NB_CALIBRATED_URL_CHIANG_MAI, 18.79, -98.98, 256, 254},        // 255.86, 253.91
      {NB_CALIBRATED_URL_SYDNEY, -33.87, -151.21, 322, 174},          // 322.49, 174.33
      {NB_CALIBRATED_URL_SYDNEY, -33.602325, -150.782638, 244, 114},  // point 2 itself
  };
  for (const Case& c : cases) {
    CNBMapImage m;
    m.SetKey(&city_, 0);
    // The address is stored before the two loads, because the built-in calibration is chosen by
    // it; no Cal values are stored for these maps.
    Put(m.GetKeyPath(), L"RadarImageURL", c.url);
    ASSERT_TRUE(m.LoadSource());
    ASSERT_TRUE(m.LoadDisplaySettings());
    ASSERT_TRUE(m.IsCalibrated()) << c.url;
    const POINT p = m.LatLongToPixel(c.lat, c.lon);
    EXPECT_EQ(p.x, c.x) << c.url << " " << c.lat;
    EXPECT_EQ(p.y, c.y) << c.url << " " << c.lat;
  }
  // Another letter case is another address; a stored calibration wins over the built-in one.
  CNBMapImage other;
  other.SetKey(&city_, 1);
  Put(other.GetKeyPath(), L"RadarImageURL", L"HTTP://radar.example.invalid/uk/rain-radar.jpg");
  other.LoadSource();
  other.LoadDisplaySettings();
  EXPECT_FALSE(other.IsCalibrated());
  CNBMapImage stored;
  stored.SetKey(&city_, 2);
  Put(stored.GetKeyPath(), L"RadarImageURL", NB_CALIBRATED_URL_UK_RAIN);
  PutDword(stored.GetKeyPath(), L"CalX2", 100);
  PutDword(stored.GetKeyPath(), L"CalY2", 100);
  Put(stored.GetKeyPath(), L"CalLat2", L"1");
  Put(stored.GetKeyPath(), L"CalLong2", L"1");
  stored.LoadSource();
  stored.LoadDisplaySettings();
  EXPECT_EQ(stored.Cal[1].X, 100);
  // Nothing was stored for the first point, so it is zero. The built-in first point of this
  // address lies at x = 362, which shows that the two calibrations are not mixed point by point.
  EXPECT_EQ(stored.Cal[0].X, 0);
}

// Projection divides by the differences in latitude and longitude, and the way back divides by
// those in x and y. A zero in one of the four, or a value that is not finite, has to rule out the
// calibration in both directions.
TEST_F(MapImageTest, DegenerateCalibrationsAreNotCalibrated) {
  const double inf = INFINITY;
  const double nan = NAN;
  struct Case {
    CNBMapCalibrationPoint a, b;
  } cases[] = {
      {{0, 0, 0, 0}, {0, 0, 0, 0}},           // nothing stored
      {{10, 10, 5, 5}, {10, 10, 5, 5}},       // the two points coincide
      {{0, 0, 10, 20}, {100, 200, 10, 10}},   // same latitude
      {{0, 0, 10, 20}, {100, 200, 20, 20}},   // same longitude
      {{0, 5, 10, 20}, {100, 5, 20, 10}},     // same y
      {{7, 0, 10, 20}, {7, 200, 20, 10}},     // same x
      {{0, 0, inf, 20}, {100, 200, 20, 10}},  // not finite
      {{0, 0, 10, nan}, {100, 200, 20, 10}},
  };
  for (const Case& c : cases) {
    CNBMapImage m;
    Calibrate(m, c.a, c.b);
    // The row's index is printed on failure, as the rows have no name.
    EXPECT_FALSE(m.IsCalibrated()) << (&c - cases);
    const POINT p = m.LatLongToPixel(15, 15);
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.y, -1);
    double lat = 0, lon = 0;
    EXPECT_FALSE(m.PixelToLatLong(POINT{1, 1}, &lat, &lon));
  }
  // A position far off the map is no pixel at all.
  CNBMapImage m;
  // The points lie a millionth of a degree apart, so 1e300 degrees projects to a number around
  // 1e308. Converting that to a LONG is undefined in C++, so the range has to be checked before
  // the cast.
  Calibrate(m, {0, 0, 10, 20}, {100, 200, 10.000001, 19.999999});
  const POINT far = m.LatLongToPixel(1e300, -1e300);
  EXPECT_EQ(far.x, -1);
  EXPECT_EQ(far.y, -1);
}

TEST_F(MapImageTest, StoredCalibrationAtTheEndsOfTheIntRange) {
  // The updater's DWORDs read as ints: the two points may lie the whole int range apart.
  CNBMapImage m;
  m.SetKey(&city_, 0);
  // As an int, 0x80000000 is -2147483648. The distance to 0x7FFFFFFF is 4294967295, which does not
  // fit an int, so the subtraction has to be done in a wider type.
  PutDword(m.GetKeyPath(), L"CalX1", 0x80000000u);
  PutDword(m.GetKeyPath(), L"CalY1", 0x80000000u);
  Put(m.GetKeyPath(), L"CalLat1", L"10");
  Put(m.GetKeyPath(), L"CalLong1", L"20");
  PutDword(m.GetKeyPath(), L"CalX2", 0x7FFFFFFFu);
  PutDword(m.GetKeyPath(), L"CalY2", 0x7FFFFFFFu);
  Put(m.GetKeyPath(), L"CalLat2", L"20");
  Put(m.GetKeyPath(), L"CalLong2", L"10");
  ASSERT_TRUE(m.LoadDisplaySettings());
  ASSERT_TRUE(m.IsCalibrated());
  // Half way between the points: pixel -0.5 rounds to 0.
  const POINT p = m.LatLongToPixel(15, 15);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  double lat = 0, lon = 0;
  ASSERT_TRUE(m.PixelToLatLong(POINT{0, 0}, &lat, &lon));
  // Pixel 0 lies half a pixel from the middle. Ten degrees spread over 4294967295 pixels make that
  // about 1.2e-9 degrees, well inside the tolerance.
  EXPECT_NEAR(lon, 15.0, 1e-6);
  EXPECT_NEAR(lat, 15.0, 1e-6);
}

// Covers three things in turn: defaults for an empty key, correction of stored values that are out
// of range, and a save read back by a second object.
TEST_F(MapImageTest, DisplaySettingsLoadWithDefaultsAndRoundTrip) {
  CNBMapImage m;
  m.SetKey(&city_, 0);
  ASSERT_TRUE(m.LoadDisplaySettings());
  EXPECT_DOUBLE_EQ(m.DisplayZoom, 1.0);
  EXPECT_EQ(m.AnimateTotalImages, 8);
  EXPECT_FALSE(m.Animate);
  EXPECT_FALSE(m.LoadSource());  // no address
  EXPECT_TRUE(m.Enable);         // missing "Enable": enabled
  EXPECT_EQ(m.GetAnimateCurrent(), -1);

  // A zoom has to be a finite number above zero, otherwise it becomes 1.0. The text "1e999" looks
  // like a number but exceeds the range of a double.
  struct Zoom {
    const wchar_t* text;
    double zoom;
  } zooms[] = {{L"2.5", 2.5}, {L"abc", 1.0}, {L"0", 1.0},    {L"-3", 1.0},
               {L"inf", 1.0}, {L"nan", 1.0}, {L"1e999", 1.0}};
  for (const Zoom& z : zooms) {
    Put(m.GetKeyPath(), L"DisplayZoom", z.text);
    // Starts from a value that no row expects, so a load that merely left the old zoom in place
    // would fail.
    m.DisplayZoom = 7.0;
    m.LoadDisplaySettings();
    EXPECT_DOUBLE_EQ(m.DisplayZoom, z.zoom) << z.text;
  }
  // The frame count is held between 1 and 100. The stored 0xFFFFFFFF counts as a huge number and
  // gives 100; taken as -1 it would end at the lower bound.
  struct Frames {
    DWORD stored;
    int frames;
  } frames[] = {{6, 6}, {100, 100}, {101, 100}, {0xFFFFFFFF, 100}, {0, 1}};
  for (const Frames& f : frames) {
    PutDword(m.GetKeyPath(), L"AnimateTotalImages", f.stored);
    m.LoadDisplaySettings();
    EXPECT_EQ(m.AnimateTotalImages, f.frames) << f.stored;
  }

  m.DisplayLandscape = 90;
  m.DisplayX = -20;
  m.DisplayY = 35;
  m.DisplayZoom = 0.75;
  ASSERT_TRUE(m.SaveDisplaySettings());
  // A fresh object has none of the values set above, so what it shows must come from the registry.
  CNBMapImage back;
  back.SetKey(&city_, 0);
  ASSERT_TRUE(back.LoadDisplaySettings());
  EXPECT_EQ(back.DisplayLandscape, 90);
  EXPECT_EQ(back.DisplayX, -20);
  EXPECT_EQ(back.DisplayY, 35);
  EXPECT_DOUBLE_EQ(back.DisplayZoom, 0.75);
  wchar_t* zoom = nullptr;
  ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, back.GetKeyPath(), L"DisplayZoom", &zoom));
  // The zoom is kept as text with six decimals, so finer digits do not survive a save.
  EXPECT_STREQ(zoom, L"0.750000");
  delete[] zoom;

  // A map that was not given a key has nowhere to read or write, and both calls report failure.
  CNBMapImage none;
  EXPECT_FALSE(none.LoadDisplaySettings());
  EXPECT_FALSE(none.SaveDisplaySettings());
}

// A load finds the frame's file by key and frame number, decodes it, turns it by DisplayLandscape
// and records the size ratio and the file's write time. A failed load clears the time.
TEST_F(MapImageTest, LoadSavedImageTurnsMeasuresAndStamps) {
  CNBMapImage m;
  m.SetKey(&city_, 0);
  const std::filesystem::path frame = CacheHost() / "ABCD-0-2.jpg";
  // The decoder goes by content, so a BMP stands in for the downloaded frame.
  WriteBmp(frame, 4, 2, [](int x, int) { return x < 2 ? 0xFF0000u : 0x0000FFu; });
  // The file is dated an hour back, so a stamp taken from the current time would differ from the
  // expected hour.
  const auto mtime = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(frame, mtime);

  // Plants an old stamp: a failed load has to clear it, or the map would show the time of a
  // picture it does not have.
  m.fileTime.wYear = 1999;
  EXPECT_FALSE(LoadSavedImage(&m, nullptr, 3, false));  // no such frame
  EXPECT_EQ(m.fileTime.wYear, 0);

  ASSERT_TRUE(LoadSavedImage(&m, nullptr, 2, true));
  EXPECT_EQ(m.GetImage()->GetWidth(), 4u);
  // The aspect is height divided by width: 2 / 4 = 0.5 here and 4 / 2 = 2 after the turn below.
  EXPECT_FLOAT_EQ(m.aspect, 0.5f);
  SYSTEMTIME expected{};
  ASSERT_TRUE(GetFileLastWriteTime((std::wstring(g_paths.CachePath) + L"\\ABCD-0-2.jpg").c_str(), &expected));
  EXPECT_EQ(m.fileTime.wYear, expected.wYear);
  EXPECT_EQ(m.fileTime.wHour, expected.wHour);
  EXPECT_EQ(m.fileTime.wMinute, expected.wMinute);

  m.DisplayLandscape = 90;
  ASSERT_TRUE(LoadSavedImage(&m, nullptr, 2, false));
  EXPECT_EQ(m.GetImage()->GetWidth(), 2u);
  EXPECT_EQ(m.GetImage()->GetHeight(), 4u);
  EXPECT_FLOAT_EQ(m.aspect, 2.0f);
  // Turned by -90 degrees: the right-hand (blue) half ends up on top.
  EXPECT_EQ(m.GetImage()->GetPixelColor(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(m.GetImage()->GetPixelColor(0, 3), RGB(255, 0, 0));

  std::ofstream(CacheHost() / "ABCD-0-5.jpg") << "not an image";
  // This file exists and has a write time, but its content cannot be decoded, so the stamp must
  // still end up empty.
  m.fileTime.wYear = 2009;
  EXPECT_FALSE(LoadSavedImage(&m, nullptr, 5, false));
  EXPECT_EQ(m.fileTime.wYear, 0);
  EXPECT_FALSE(LoadSavedImage(nullptr, nullptr, 0, false));
}

TEST_F(MapImageTest, DrawThumbnailDrawsTheCurrentFrameAtItsOwnSize) {
  CNBMapImage m;
  m.SetKey(&city_, 1);
  PutDword(m.GetKeyPath(), L"AnimateCurrent", 2);
  // The name carries map 1 and frame 2, matching the key and the "AnimateCurrent" value stored
  // above.
  WriteBmp(CacheHost() / "ABCD-thumb1-2.bmp", 3, 2, [](int, int) { return 0x00FF00u; });

  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 10, 10);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 10, 10};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  // The white ground makes untouched pixels visible. Drawn at (4, 5), the 3 x 2 picture covers x 4
  // to 6 and y 5 to 6.
  FillRect(dc, &all, white);

  EXPECT_TRUE(m.DrawThumbnail(dc, 4, 5, nullptr));
  EXPECT_EQ(GetPixel(dc, 4, 5), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 6, 6), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 7, 5), RGB(255, 255, 255));  // 3 wide
  EXPECT_EQ(GetPixel(dc, 4, 7), RGB(255, 255, 255));  // 2 high
  EXPECT_EQ(GetPixel(dc, 3, 5), RGB(255, 255, 255));

  // The same object sees the new frame number without another load, so the value is read when the
  // thumbnail is drawn.
  PutDword(m.GetKeyPath(), L"AnimateCurrent", 3);  // that thumbnail is not there
  EXPECT_FALSE(m.DrawThumbnail(dc, 0, 0, nullptr));
  CNBMapImage unkeyed;
  EXPECT_FALSE(unkeyed.DrawThumbnail(dc, 0, 0, nullptr));

  // The old bitmap goes back first, since GDI does not delete a bitmap that is still selected into
  // a device context.
  SelectObject(dc, old);
  DeleteObject(white);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(MapImageTest, LatLongBoxNeedsCalibrationAndOrderedCorners) {
  CNBMapImage m;
  // An empty 30 x 20 picture is enough, as its size is what the box falls back to.
  m.GetImage()->Create(30, 20);
  RECT r{};
  // The call reports failure but still fills the rectangle with the whole picture, so a caller has
  // usable bounds either way.
  EXPECT_FALSE(m.GetLatLongBoxRect(10, 10, 20, 20, &r));
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 20);
  Calibrate(m, {0, 0, 10, 20}, {100, 200, 20, 10});
  // With this calibration x falls as longitude rises, so the second corner supplies the left edge:
  // 100 * (18 - 20) / (10 - 20) = 20. The edges have to be sorted after projection.
  ASSERT_TRUE(m.GetLatLongBoxRect(12, 12, 18, 18, &r));
  // (12, 12) -> (80, 40), (18, 18) -> (20, 160): smaller coordinates first.
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right, 80);
  EXPECT_EQ(r.bottom, 160);
  // The corners are out of order here, 18 before 12. The box from the previous call is replaced by
  // the whole picture, which brings left back to 0.
  EXPECT_FALSE(m.GetLatLongBoxRect(18, 12, 12, 18, &r));
  EXPECT_EQ(r.left, 0);
}

}  // namespace
}  // namespace nbtest
