// Pictures of the earthquake views on the demo device's 100 quakes, at the main window's view
// rectangle of each screen, for people to look at (build/views_test/*.png); each also checked
// for the things a user would notice first.
#include <gtest/gtest.h>

#include "platform/win/controls.h"
#include "tests/views/earthquake_fixture.h"
#include "views/nb_console_view_earthquake_list.h"
#include "views/nb_console_view_earthquake_map.h"

namespace {

using viewtest::EarthquakeViewTest;
using viewtest::Screen;

// Paints the earthquake map and list on four screens, saves the results as PNG files and checks
// what the views report about them. Each test takes its Screen as the gtest parameter, switches to
// it with UseScreen and then fills the demo device. The map goes through the fixture's PaintView,
// while the list gets a host window, a generated cache and an activation before its window is
// painted.
class EarthquakeScreenshotTest : public EarthquakeViewTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(EarthquakeScreenshotTest, MapOnEachWorldMapZoomedAndNot) {
  const Screen& screen = GetParam();
  viewtest::UseScreen(screen);
  FillDemoDevice();
  ASSERT_EQ(g_earthquakes.GetCount(), 100);
  // Three maps, each unzoomed and zoomed, give six pictures per screen. The view is built anew in
  // each round, so nothing kept under one setting can show up in the next picture.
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
      EXPECT_NE(view.InfoPanel(), nullptr);
    }
  }
}

TEST_P(EarthquakeScreenshotTest, ListOfTheDemoQuakes) {
  const Screen& screen = GetParam();
  viewtest::UseScreen(screen);
  FillDemoDevice();
  CNBConsoleViewEarthquakeList view;
  g_earthquakeListView = &view;
  HWND host = MakeHost(&view);
  int item = 7;
  // The first pass builds the rows and the activation selects row 7; the second generates the
  // cache again on the activated list, which must keep that selection.
  for (int pass = 0; pass < 2; ++pass) {
    {
      CAutoLock locations(g_csLocations);
      view.GenerateCache(nullptr, host, nullptr, screen.view, &item, screen.landscape, g_Cities, g_NumCities,
                         nullptr);
    }
    if (pass == 0) view.Activate(nullptr, host, nullptr, screen.view, item);
  }
  HWND list = view.ListWindow();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 100);
  EXPECT_EQ(view.SelectedRow(), 7);
  PaintList(list);
  SaveScreenView(plat::WideToUtf8(std::wstring(screen.profile)) + "-list.png", screen);
  g_earthquakeListView = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Screens, EarthquakeScreenshotTest,
                         ::testing::Values(viewtest::kQvga, viewtest::kVga, viewtest::kQvgaLandscape,
                                           viewtest::kVgaLandscape),
                         [](const auto& info) {
                           std::string name = plat::WideToUtf8(std::wstring(info.param.profile));
                           // gtest accepts only letters, digits and underscores in a parameter
                           // name, so a-b becomes a_b; the picture files keep the hyphen.
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
