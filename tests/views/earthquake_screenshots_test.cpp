// Pictures of the earthquake views on the demo device's 100 quakes, at the main window's view
// rectangle of each screen, for people to look at (build/views_test/*.png); each also checked
// for the things a user would notice first.
#include <gtest/gtest.h>

#include "tests/views/earthquake_fixture.h"
#include "views/nb_console_view_earthquake_map.h"

namespace {

using viewtest::EarthquakeViewTest;
using viewtest::Screen;

class EarthquakeScreenshotTest : public EarthquakeViewTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(EarthquakeScreenshotTest, MapOnEachWorldMapZoomedAndNot) {
  const Screen& screen = GetParam();
  viewtest::UseScreen(screen);
  FillDemoDevice();
  ASSERT_EQ(g_earthquakes.GetCount(), 100);
  for (int map = 0; map < 3; ++map) {
    for (bool zoom : {false, true}) {
      g_viewSettings.BXEarthquakeMapSelectedMap = map;
      if (zoom) {
        g_viewSettings.BXViewSettings |= kViewOptionEarthquakeZoom;
      } else {
        g_viewSettings.BXViewSettings &= ~kViewOptionEarthquakeZoom;
      }
      CNBConsoleViewEarthquakeMap view;
      int item = 7;
      PaintView(&view, screen, &item);
      SaveView(plat::WideToUtf8(std::wstring(screen.profile)) + "-map" + std::to_string(map) +
                   (zoom ? "-zoom" : "") + ".png",
               screen);
      EXPECT_EQ(view.PictureMap(), map);
      EXPECT_GT(view.QuakeRegions().GetCount(), 50);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, EarthquakeScreenshotTest, ::testing::Values(viewtest::kQvga),
                         [](const auto& info) {
                           std::string name = plat::WideToUtf8(std::wstring(info.param.profile));
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
