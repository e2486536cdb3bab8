// The forecast graphs of the fixture forecast drawn as a chart row would draw them, with the demo
// icon sets, over 48 hours and 7 days at 240 and 480 pixels wide, for a person to look at
// (<build>/pictures/graph-<width>-<hours>h.png); and the icon strip's rules on real icons.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/date_time.h"
#include "graphics/forecast_graph.h"
#include "graphics/icon_set_options.h"
#include "tests/graphics/forecast_fixture.h"
#include "tests/graphics/icon_fixture.h"

namespace {

namespace fs = std::filesystem;
using gditest::Canvas;

constexpr COLORREF kPaper = RGB(255, 255, 255);

class GraphPictures : public gfxtest::IconSetTest {
 protected:
  void SetUp() override {
    IconSetTest::SetUp();
    if (!fs::exists(fs::path(NB_BUILT_ICON_SETS) / "Tiny" / "1.TGA")) GTEST_SKIP() << "no demo icon sets";
    const fs::path icons = plat::DevicePathToHost(g_paths.IconPath);
    fs::create_directories(icons);
    fs::copy(NB_BUILT_ICON_SETS, icons, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    Register("Tiny", std::wstring(g_paths.IconPath) + L"\\Tiny", 16, 2);
    Register("Default", std::wstring(g_paths.IconPath) + L"\\Default", 32, 3);
    gfxtest::FillFixtureForecast(&location_);
  }
  CWeatherForecast location_;
};

TEST_F(GraphPictures, SevenDaysAndTwoDaysAtBothResolutions) {
  for (const int width : {240, 480}) {
    gfxtest::SetDpi(width == 240 ? 96 : 192);
    ASSERT_TRUE(g_iconSetSmall.Select(width == 240 ? L"Tiny" : L"Default"));
    const int iconRow = g_iconSetSmall.GetSize();
    for (const int hours : {48, 168}) {
      SCOPED_TRACE(testing::Message() << width << " px, " << hours << " h");
      const int height = width * 110 / 240;
      Canvas canvas(width, height + iconRow, kPaper);
      const RECT graph{0, iconRow, width, iconRow + height};
      const RECT icons{0, 0, width, iconRow};
      SYSTEMTIME start = gfxtest::ForecastStart();
      start.wHour = 3;
      SYSTEMTIME end = start;
      AddToSystemTime(&end, 0, 0, 0, hours, 0);
      int highest = 0, lowest = 0;
      GetGraphTemperatureRange(&location_, start, &end, &highest, &lowest);
      DrawGraphBackground(&location_, canvas.dc(), graph, start, end);
      DrawGraphTemperatureBars(&location_, canvas.dc(), graph, start, end, highest + 2, lowest - 2);
      DrawGraphTemperatureLine(&location_, canvas.dc(), graph, start, end, highest + 2, lowest - 2,
                               RGB(200, 30, 30));
      DrawGraphPercentLine(&location_, canvas.dc(), graph, start, end, 100, 0, RGB(30, 60, 200));
      DrawGraphHumidityLine(&location_, canvas.dc(), graph, start, end, 100, 0, RGB(30, 150, 60));
      DrawGraphPressureLine(&location_, canvas.dc(), graph, start, end, 1050, 950, RGB(120, 40, 140));
      DrawGraphIcons(&location_, canvas.dc(), icons, start, end, hours <= 48, &g_iconSetSmall);
      EXPECT_GT(width * iconRow - canvas.Count(kPaper, icons), iconRow * iconRow) << "no icons drawn";
      const fs::path out = fs::path(NB_BINARY_DIR) / "pictures" /
                           ("graph-" + std::to_string(width) + "-" + std::to_string(hours) + "h.png");
      fs::create_directories(out.parent_path());
      EXPECT_TRUE(plat::SaveBitmapPng(canvas.bitmap(), out));
    }
  }
}

TEST_F(GraphPictures, IconsRepeatOnlyWhenTheyChangeAndStopAtTheEdge) {
  ASSERT_TRUE(g_iconSetSmall.Select(L"Tiny"));
  // Hourly records with the same icon by day draw one icon; the change at 18:00 draws another.
  CWeatherForecast location;
  location.Latitude = 51.5;
  location.Longitude = 0.1;
  location.forecast.AddOrMerge(gfxtest::ForecastRecord(10, -1), nullptr, false);
  for (int hour = 9; hour < 20; ++hour) {
    CWeatherRecord r = gfxtest::ForecastRecord(10, hour);
    r.temperature.Set(15, 0);
    r.iconCode = hour < 18 ? 30 : 12;
    location.forecast.AddOrMerge(r, nullptr, false);
  }
  // The day record of the 10th has no icon code (-1) and goes first, at sunrise: three icons.
  Canvas canvas(240, 16, kPaper);
  DrawGraphIcons(&location, canvas.dc(), RECT{0, 0, 240, 16}, nbtest::MakeSystemTime(2024, 6, 10, 0),
                 nbtest::MakeSystemTime(2024, 6, 11, 0), true, &g_iconSetSmall);
  int runs = 0;
  for (int x = 0, inked = 0; x < 240; ++x) {
    const bool ink = 16 - canvas.Count(kPaper, RECT{x, 0, x + 1, 16}) > 0;
    runs += ink && !inked;
    inked = ink;
  }
  EXPECT_EQ(runs, 3);
  // An icon that would pass the right edge ends the strip.
  Canvas narrow(95, 16, kPaper);
  DrawGraphIcons(&location, narrow.dc(), RECT{0, 0, 95, 16}, nbtest::MakeSystemTime(2024, 6, 10, 0),
                 nbtest::MakeSystemTime(2024, 6, 11, 0), true, &g_iconSetSmall);
  EXPECT_EQ(narrow.Count(kPaper, RECT{90, 0, 95, 16}), 5 * 16);
}

}  // namespace
