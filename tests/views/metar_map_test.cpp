// The METAR map: the background choice and label positions as stored, the backgrounds and their
// calibration, where stations land, saving and reading label positions, keys, stylus and commands.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "core/processes.h"
#include "core/registry_access.h"
#include "core/update_policy.h"
#include "platform/imaging/nbimg.h"
#include "platform/testing/test_os.h"
#include "platform/win/menu.h"
#include "tests/views/metar_fixture.h"
#include "views/metar_map_view.h"
#include "views/metar_view_options.h"

namespace {

using metartest::MetarViewTest;
using metartest::SetStations;
using metartest::StationSpec;

// The pixel numbers expected below follow from this size: 120 is half the width and 124 half the
// height, so another view size means working them out again.
constexpr RECT kQvgaView{0, 0, 240, 248};

// Bit 0 means the sky, and it wins over a map index stored beside it. Bits 4 to 12 hold the index
// plus one, so that zero there can mean that no map was chosen.
TEST(MetarMapSettingsTest, BackgroundChoiceInTheLocationSettings) {
  struct Case {
    DWORD settings;
    int background;
  };
  // 0x30 holds 3 in the index bits and gives map 2. 0x31 holds the same 3 but has bit 0 set, so it
  // gives -1. 0x1FF0 fills the field with 511 and gives 510. 0xFFFF000E has bits set on both sides
  // of the field but none in it, hence -1.
  const Case cases[] = {{0x0, -1}, {0x1, -1},     {0x31, -1},      {0x10, 0},
                        {0x30, 2}, {0x1FF0, 510}, {0xFFFF000E, -1}};
  for (const Case& c : cases) EXPECT_EQ(MetarBackgroundFromSettings(c.settings), c.background) << c.settings;

  // Writing map 2 stores 3 in the field. Bit 0 has to go as well, otherwise reading the value back
  // would still give the sky.
  EXPECT_EQ(MetarSettingsWithBackground(0xF0000001u, 2), 0xF0000000u | (3u << 4)) << "bit 0 cleared";
  EXPECT_EQ(MetarSettingsWithBackground(0x1FF6u, 0), 0x16u) << "the old map index goes";
  // The index 3 stays in place under the sky bit, so the field alone does not tell which
  // background is in use.
  EXPECT_EQ(MetarSettingsWithBackground(0x30u, -1), 0x31u) << "sky keeps the other bits";
  // Writing and then reading must give the same index; 0 is the case that would be lost without
  // the added one.
  for (int map : {0, 1, 7, 300})
    EXPECT_EQ(MetarBackgroundFromSettings(MetarSettingsWithBackground(0, map)), map);
}

TEST(MetarMapSettingsTest, LabelPositionsText) {
  // Fractions are cut off, not rounded: 12.9 becomes 12, and 9999.9 still passes the limit of
  // 10000 as 9999.
  const double x[] = {12.9, 240.0, 3.0};
  const double y[] = {30.2, 5.0, 9999.9};
  EXPECT_EQ(FormatLabelPositions(x, y, 3), L"12:30|240:5|3:9999");
  EXPECT_EQ(FormatLabelPositions(x, y, 0), L"");
  const double far[] = {10000.0};
  const double near[] = {1.0};
  // One value out of range empties the whole text instead of leaving out its pair, because pairs
  // are matched to stations by position.
  EXPECT_EQ(FormatLabelPositions(far, near, 1), L"") << "10000 or more gives no text";
  const double negative[] = {-1.0};
  EXPECT_EQ(FormatLabelPositions(near, negative, 1), L"");
}

TEST(MetarMapSettingsTest, LabelPositionsParse) {
  // The arrays start with 7 and 8 so that an entry the parser leaves alone can be told from one it
  // wrote.
  double x[3] = {7, 7, 7};
  double y[3] = {8, 8, 8};
  // The second pair, 999:30, becomes 240:30 and makes the parse succeed. The third station has no
  // pair in the text and is left as it was.
  EXPECT_TRUE(ParseLabelPositions(L"12:-4|999:30", x, y, 3, 240, 320));
  EXPECT_EQ(x[0], 12);
  EXPECT_EQ(y[0], 0) << "negative values become 0";
  EXPECT_EQ(x[1], 240) << "clamped to the map width";
  EXPECT_EQ(y[1], 30);
  EXPECT_EQ(x[2], 7) << "a station without a pair keeps its centre";

  double u[1] = {0};
  double v[1] = {0};
  // A width and height of -1 stand for an unknown map size and switch off the upper clamp, so 999
  // comes through unchanged.
  EXPECT_TRUE(ParseLabelPositions(L"999:30", u, v, 1, -1, -1));
  EXPECT_EQ(u[0], 999) << "no map: no upper limit";

  // A pair with a zero in either place does not count towards success, and 0:5 and 5:0 each have
  // one. At least one pair must have both values above zero.
  EXPECT_FALSE(ParseLabelPositions(L"0:5|5:0", x, y, 2, 240, 320)) << "no pair lies inside";
  EXPECT_FALSE(ParseLabelPositions(L"garbage", x, y, 2, 240, 320));
  EXPECT_FALSE(ParseLabelPositions(L"", x, y, 2, 240, 320));
  // The count of 2 bounds the writing, so a text saved with more stations cannot run past the
  // arrays.
  EXPECT_TRUE(ParseLabelPositions(L"1:1|2:2|3:3|4:4", x, y, 2, 240, 320)) << "extra pairs are ignored";
  EXPECT_EQ(x[1], 2);
}

// Fixture for the tests that need a built map: a test sets up stations, calls Generate on its own
// view and then reads the view's fields directly.
class MetarMapTest : public MetarViewTest {
 protected:
  // Generates the map at the qvga view size; the item afterwards.
  int Generate(CNBConsoleViewMetarMap& view, int item = 0, RECT rect = kQvgaView) {
    // The view may change the selection through the pointer, so the address of the local copy is
    // passed and the corrected value is returned to the test.
    view.GenerateCache(nullptr, nullptr, canvas_.dc(), rect, &item, false, Locations(), 1, nullptr);
    return item;
  }
  // Three stations around the location, all with wind.
  void ThreeStations() {
    // Longitudes count positive to the west, so Alpha at 1.5 is the westernmost and Charlie at 0.2
    // the easternmost. Alpha is also the northernmost and Bravo the southernmost.
    SetStations(Location(), {{L"EGAA", L"Alpha", 50.5, 1.5, 10, 10, 4},
                             {L"EGBB", L"Bravo", 49.5, 0.5, 12, 12, 8},
                             {L"EGCC", L"Charlie", 50.2, 0.2, 8, 20, 12}});
  }

  // Larger than the view rectangle in both directions, so the view's size comes from the rectangle
  // passed in and not from the canvas.
  gditest::Canvas canvas_{480, 640};
};

TEST_F(MetarMapTest, SkyPictureMissingFallsBackToTheDayOrNightColour) {
  ThreeStations();
  // The view is made inside the loop, after the clock is set, so the night pass cannot reuse the
  // day background. In the expected colours red is the low byte: 0xF1E0A5 is red 0xA5, green 0xE0,
  // blue 0xF1.
  for (bool night : {false, true}) {
    plat::SetClockForTesting(nbtest::MakeSystemTime(2024, 3, 10, night ? 23 : 12, 0, 0));
    CNBConsoleViewMetarMap view;
    Generate(view);
    ASSERT_TRUE(view.mapBitmap.IsValid());
    EXPECT_EQ(view.mapInUse, &view.builtInMap);
    EXPECT_EQ(view.backgroundIsDay, !night);
    // A corner far from every station shows the flat fill.
    EXPECT_EQ(GetPixel(view.mapBitmap.hdc, 2, 2), night ? 0xA07E08u : 0xF1E0A5u);
  }
}

TEST_F(MetarMapTest, StationsSpreadOverTheSkyPicture) {
  ThreeStations();
  CNBConsoleViewMetarMap view;
  Generate(view);
  ASSERT_EQ(view.stationCount, 3);
  // The sky has no coordinates of its own, so the view makes a calibration from the box around the
  // stations and marks it as synthetic.
  EXPECT_TRUE(view.builtInMap.SyntheticCalibration);
  EXPECT_TRUE(view.builtInMap.IsCalibrated());
  // West is left (longitudes positive west) and north is up.
  const POINT a = view.stationPoints[0], b = view.stationPoints[1], c = view.stationPoints[2];
  EXPECT_LT(a.x, b.x) << "Alpha lies west of Bravo";
  EXPECT_LT(a.y, b.y) << "Alpha lies north of Bravo";
  EXPECT_GT(c.x, a.x);
  // The station box is widened by a tenth of its span: no station on the edge.
  for (int i = 0; i < 3; ++i) {
    // A tenth of the span added on both sides makes the box 1.2 spans wide. The outermost stations
    // therefore sit 1/12 of the width from the edge, 20 of 240 pixels; the 1 leaves room for
    // rounding.
    const POINT p = view.stationPoints[i];
    EXPECT_GE(p.x, 240 / 12 - 1) << i;
    EXPECT_LE(p.x, 240 - 240 / 12 + 1) << i;
    EXPECT_GT(p.y, 10) << i;
    EXPECT_LT(p.y, 238) << i;
  }
  // Stations with wind get their exclusion rectangle: half the icon size below 30 px is 15, + 6.
  EXPECT_EQ(view.stationRects[0].right - view.stationRects[0].left, 2 * 21);
}

TEST_F(MetarMapTest, StationsAtTheLocationFallBackToTheDefaultBox) {
  // Both stations share one position, so their box has no extent to scale by. The wind values are
  // left out, which makes the stations calm.
  SetStations(Location(), {{L"EGAA", L"", 50.0, 1.0}, {L"EGBB", L"", 50.0, 1.0}});
  CNBConsoleViewMetarMap view;
  Generate(view);
  ASSERT_EQ(view.stationCount, 2);
  // Latitude 180..-180, longitude 360..-360 over the whole picture: the stations sit near the middle.
  for (int i = 0; i < 2; ++i) {
    // Longitude 1 lies (360 - 1) / 720 of the way across, about 119.7 of 240 pixels. Latitude 50
    // lies (180 - 50) / 360 of the way down, about 89.6 of 248, and the integer formula gives 90.
    EXPECT_NEAR(view.stationPoints[i].x, 120, 3) << i;
    EXPECT_NEAR(view.stationPoints[i].y, 124 - 124 * 50 / 180, 3) << i;
  }
  EXPECT_EQ(view.stationRects[0].right, 0) << "calm: no exclusion rectangle";
}

TEST_F(MetarMapTest, CalibratedMapWithAStationOutsideShowsTheWholeMap) {
  ThreeStations();
  // This replaces the three stations. The second one, at latitude 10, lies far south of the map's
  // lower edge at 45.
  SetStations(Location(), {{L"EGAA", L"", 50.5, 1.5, 10, 10, 4}, {L"EGZZ", L"", 10.0, 1.0, 10, 10, 4}});
  // A 100 x 80 map spanning latitude 55..45 and longitude 5..-5 (west positive).
  Location()->NumberOfMaps = 1;
  // The array must hold as many entries as NumberOfMaps says, and the location owns the map
  // records through it. The raw pointer taken below stays valid while the array is not replaced.
  Location()->maps.reset(new std::unique_ptr<CNBMapImage>[1]);
  Location()->maps[0] = std::make_unique<CNBMapImage>();
  CNBMapImage* map = Location()->maps[0].get();
  map->SetKey(Location(), 0);
  map->RadarImageURL = L"http://maps.example.invalid/test.jpg";
  // The two corners give the scale: 100 pixels over 10 degrees of longitude and 80 over 10 of
  // latitude, so 10 pixels a degree across and 8 down.
  map->Cal[0] = CNBMapCalibrationPoint{0, 0, 55.0, 5.0};
  map->Cal[1] = CNBMapCalibrationPoint{100, 80, 45.0, -5.0};
  CxImage picture;
  picture.Create(100, 80, 24);
  picture.FloodFill(0, 0, RGB(0, 0, 200));
  // The map record itself names the file, so the picture lies where the record will look for it.
  const std::filesystem::path file =
      plat::DevicePathToHost(std::wstring(map->GetFileName(nullptr, nullptr, L"jpg", 0).GetBuffer()));
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(plat::SaveBitmapPng(picture.MakeBitmap(), file));
  // The choice is stored as index plus one, here 0x10, and must be in the location before the view
  // is generated.
  Location()->BXViewSettings = MetarSettingsWithBackground(0, 0);

  CNBConsoleViewMetarMap view;
  Generate(view);
  ASSERT_EQ(view.mapInUse, map);
  EXPECT_FALSE(map->SyntheticCalibration) << "the map's own calibration stays";
  // Cropping to the stations would need a box that reaches beyond the picture, so the full width
  // of 100 pixels is used instead.
  EXPECT_EQ(view.cropRect.right - view.cropRect.left, 100) << "the whole map";
  // The point (-1, -1) marks a station without a place on the map; code that uses stationPoints
  // has to expect it.
  EXPECT_EQ(view.stationPoints[1].x, -1) << "the station outside is not drawn";
  EXPECT_EQ(view.stationPoints[1].y, -1);
  // Station 0: pixel (35, 36) of the map, scaled to 240 x 248.
  EXPECT_NEAR(view.stationPoints[0].x, 240 * 35 / 100, 2);
  // Station 0 is (5 - 1.5) * 10 = 35 pixels across and (55 - 50.5) * 8 = 36 down in the picture.
  // In the view that becomes 84 and about 111.
  EXPECT_NEAR(view.stationPoints[0].y, 248 * 36 / 80, 2);
}

TEST_F(MetarMapTest, AStationBoxSmallerThanAPixelShowsTheWholeMap) {
  // Two stations a few metres apart at the location: their box covers no whole pixel of the map.
  SetStations(Location(),
              {{L"EGAA", L"", 50.0, 1.0, 10, 10, 4}, {L"EGBB", L"", 50.00001, 1.00001, 10, 10, 4}});
  // At 10 pixels a degree, the 0.00001 degrees between the stations are 0.0001 of a pixel, so a
  // crop rounded to whole pixels would be empty.
  Location()->NumberOfMaps = 1;
  Location()->maps.reset(new std::unique_ptr<CNBMapImage>[1]);
  Location()->maps[0] = std::make_unique<CNBMapImage>();
  CNBMapImage* map = Location()->maps[0].get();
  map->SetKey(Location(), 0);
  map->RadarImageURL = L"http://maps.example.invalid/small.jpg";
  map->Cal[0] = CNBMapCalibrationPoint{0, 0, 55.0, 5.0};
  map->Cal[1] = CNBMapCalibrationPoint{100, 80, 45.0, -5.0};
  CxImage picture;
  picture.Create(100, 80, 24);
  picture.FloodFill(0, 0, RGB(0, 200, 0));
  const std::filesystem::path file =
      plat::DevicePathToHost(std::wstring(map->GetFileName(nullptr, nullptr, L"jpg", 0).GetBuffer()));
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(plat::SaveBitmapPng(picture.MakeBitmap(), file));
  Location()->BXViewSettings = MetarSettingsWithBackground(0, 0);

  CNBConsoleViewMetarMap view;
  Generate(view);
  ASSERT_EQ(view.mapInUse, map);
  EXPECT_EQ(view.cropRect.right - view.cropRect.left, 100) << "the whole map, not an empty crop";
  EXPECT_EQ(view.cropRect.bottom - view.cropRect.top, 80);
  ASSERT_TRUE(view.backgroundBitmap.IsValid());
  // The map's green in the corner shows that the picture really was scaled into the view; a valid
  // bitmap alone would not prove that.
  EXPECT_EQ(GetPixel(view.mapBitmap.hdc, 2, 2), RGB(0, 200, 0));
  for (int i = 0; i < 2; ++i) {
    // Both stations come out at (5 - 1) * 10 = 40 across and (55 - 50) * 8 = 40 down in the
    // picture, which is 96 and 124 in the view.
    EXPECT_NEAR(view.stationPoints[i].x, 240 * 40 / 100, 2) << i;
    EXPECT_NEAR(view.stationPoints[i].y, 248 * 40 / 80, 2) << i;
  }
}

TEST_F(MetarMapTest, UncalibratedMapGetsASyntheticCalibrationOtherViewsSee) {
  ThreeStations();
  Location()->NumberOfMaps = 1;
  Location()->maps.reset(new std::unique_ptr<CNBMapImage>[1]);
  Location()->maps[0] = std::make_unique<CNBMapImage>();
  CNBMapImage* map = Location()->maps[0].get();
  map->SetKey(Location(), 0);
  map->RadarImageURL = L"http://maps.example.invalid/plain.jpg";
  CxImage picture;
  picture.Create(64, 48, 24);
  const std::filesystem::path file =
      plat::DevicePathToHost(std::wstring(map->GetFileName(nullptr, nullptr, L"jpg", 0).GetBuffer()));
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(plat::SaveBitmapPng(picture.MakeBitmap(), file));
  Location()->BXViewSettings = MetarSettingsWithBackground(0, 0);
  // The test rests on this: a record that was calibrated already would keep its own points and get
  // no synthetic ones.
  ASSERT_FALSE(map->IsCalibrated());

  CNBConsoleViewMetarMap view;
  Generate(view);
  ASSERT_EQ(view.mapInUse, map);
  // The calibration is written into the location's map record, not into a copy held by the view.
  // The mark is what tells it apart from a real one later.
  EXPECT_TRUE(map->SyntheticCalibration);
  EXPECT_TRUE(map->IsCalibrated()) << "the maps view sees the record calibrated";
  // The second calibration point belongs to the last pixel of the 64 x 48 picture, (63, 47), not
  // to its width and height.
  const POINT corner = map->LatLongToPixel(map->Cal[1].Latitude, map->Cal[1].Longitude);
  EXPECT_EQ(corner.x, 63);
  EXPECT_EQ(corner.y, 47);

  // A second generation treats it as synthetic again: the station box, not the map box.
  view.Reset(kChangeEverything);
  // The record now has calibration points, so without the mark this build would take them for the
  // map's own and keep the old box when the stations change.
  Generate(view);
  EXPECT_TRUE(map->SyntheticCalibration);
  EXPECT_GT(view.stationPoints[0].x, 0);

  // The registry's calibration clears the mark.
  map->LoadDisplaySettings();
  EXPECT_FALSE(map->SyntheticCalibration);
}

TEST_F(MetarMapTest, AChosenMapThatCannotBeLoadedFallsBackToTheSky) {
  ThreeStations();
  Location()->NumberOfMaps = 1;
  Location()->maps.reset(new std::unique_ptr<CNBMapImage>[1]);
  Location()->maps[0] = std::make_unique<CNBMapImage>();
  Location()->maps[0]->SetKey(Location(), 0);
  // No picture is written for this map, so loading it fails.
  Location()->maps[0]->RadarImageURL = L"http://maps.example.invalid/missing.jpg";
  Location()->BXViewSettings = MetarSettingsWithBackground(0, 0);
  CNBConsoleViewMetarMap view;
  Generate(view);
  // The fallback changes the map that is drawn but not the choice: the index stays 0 while
  // mapInUse points to the built-in map.
  EXPECT_EQ(view.backgroundIndex, 0);
  EXPECT_EQ(view.mapInUse, &view.builtInMap);
}

TEST_F(MetarMapTest, NoStationsShowsBackgroundAndHome) {
  SetStations(Location(), {});
  CNBConsoleViewMetarMap view;
  // With no stations there is no valid index, and the 3 passed in comes back as 0.
  EXPECT_EQ(Generate(view, 3), 0);
  EXPECT_TRUE(view.mapBitmap.IsValid());
  EXPECT_EQ(view.stationCount, 0);
  // The location on the default box: the middle across, 50 of 180 degrees above the middle.
  EXPECT_NEAR(view.homePoint.x, 120, 2);
  EXPECT_NEAR(view.homePoint.y, 124 - 124 * 50 / 180, 3);
  int item = 0;
  // With a count of zero, down settles on 0, while up from 0 goes to the last index, the count
  // minus one, which is -1 here.
  EXPECT_TRUE(view.NavigateDown(&item, 0));
  EXPECT_EQ(item, 0);
  EXPECT_TRUE(view.NavigateUp(&item, 0));
  EXPECT_EQ(item, -1);
}

TEST_F(MetarMapTest, UpAndDownWrapOverTheStations) {
  ThreeStations();
  CNBConsoleViewMetarMap view;
  int item = 0;
  // Before the first build there is no station count to wrap by. The key is still reported as
  // handled, and the item must stay as it was.
  EXPECT_TRUE(view.NavigateUp(&item, 0)) << "no location yet: true, nothing else";
  EXPECT_EQ(item, 0);
  Generate(view);
  EXPECT_TRUE(view.NavigateUp(&item, 0));
  EXPECT_EQ(item, 2);
  EXPECT_TRUE(view.NavigateDown(&item, 0));
  EXPECT_EQ(item, 0);
  item = 1;
  view.NavigateDown(&item, 0);
  EXPECT_EQ(item, 2);
}

TEST_F(MetarMapTest, TheItemStartsAtTheActiveStationAndIsClamped) {
  ThreeStations();
  // Must be set before the first build, which is when this view takes the active station as its
  // starting item.
  Location()->ActiveICAOStation = 2;
  CNBConsoleViewMetarMap view;
  EXPECT_EQ(Generate(view, 0), 2);
  EXPECT_EQ(view.selectedStation, 2);
  EXPECT_EQ(Generate(view, 9), 2) << "clamped to the last station";
  // The negative item goes to 0 and not back to the active station 2, so a later build respects
  // the caller's selection.
  EXPECT_EQ(Generate(view, -4), 0);
}

TEST_F(MetarMapTest, ASavedPositionIsReadBackWithoutALayout) {
  SetStations(Location(), {{L"EGAA", L"Alpha", 50.5, 1.5, 10, 10, 4}});
  // The text has to be in the registry before the build, because its one pair for the one station
  // is what makes a layout unnecessary.
  ASSERT_TRUE(RegCreateWriteString(Location()->GetRegistryKey(), L"BXMETARMapPanelPositions", L"77:88"));
  CNBConsoleViewMetarMap view;
  Generate(view);
  EXPECT_EQ(view.labelCentreX[0], 77);
  EXPECT_EQ(view.labelCentreY[0], 88);
  EXPECT_EQ(view.layoutSteps, 1) << "no layout ran";
}

TEST_F(MetarMapTest, SaveStateWritesThePositionsOfTheShownBackground) {
  ThreeStations();
  CNBConsoleViewMetarMap view;
  Generate(view);
  // The centres are set by hand so that the text can be predicted: the fractions are dropped and
  // 20.7, 30.2 is saved as 20:30.
  view.labelCentreX[0] = 20.7;
  view.labelCentreY[0] = 30.2;
  view.SaveState();
  wchar_t* text = nullptr;
  ASSERT_TRUE(
      RegReadString(HKEY_CURRENT_USER, Location()->GetRegistryKey(), L"BXMETARMapPanelPositions", &text));
  EXPECT_EQ(std::wstring(text).substr(0, 6), L"20:30|");
  // RegReadString hands over an array that the caller has to free, so each successful read here is
  // paired with a delete[].
  delete[] text;

  view.labelCentreX[1] = 10000.0;
  // A marker text replaces the earlier positions; if it is still there afterwards, SaveState wrote
  // nothing, not even an empty string.
  ASSERT_TRUE(RegCreateWriteString(Location()->GetRegistryKey(), L"BXMETARMapPanelPositions", L"kept"));
  view.SaveState();
  ASSERT_TRUE(
      RegReadString(HKEY_CURRENT_USER, Location()->GetRegistryKey(), L"BXMETARMapPanelPositions", &text));
  EXPECT_STREQ(text, L"kept") << "a centre of 10000 or more writes nothing";
  delete[] text;
}

TEST_F(MetarMapTest, AnotherLocationSavesTheOldPositionsFirst) {
  ThreeStations();
  CNBConsoleViewMetarMap view;
  Generate(view);
  view.labelCentreX[2] = 55.0;
  view.labelCentreY[2] = 66.0;
  CWeatherForecast other;
  other.CityCode = L"OTHER";
  CWeatherForecast* two[] = {&other};
  int item = 0;
  // Passing a different location makes the view store the moved labels under the old location's
  // key before it takes the new one.
  view.GenerateCache(nullptr, nullptr, canvas_.dc(), kQvgaView, &item, false, two, 1, nullptr);
  EXPECT_EQ(view.locationData, &other);
  wchar_t* text = nullptr;
  ASSERT_TRUE(
      RegReadString(HKEY_CURRENT_USER, Location()->GetRegistryKey(), L"BXMETARMapPanelPositions", &text));
  // Station 2 is the last of three, so its pair follows a separator.
  EXPECT_NE(std::wstring(text).find(L"|55:66"), std::wstring::npos) << text;
  delete[] text;
}

TEST_F(MetarMapTest, LabelsAreOnlyMadeAgainForTheOldAndNewSelection) {
  ThreeStations();
  g_viewSettings.BXViewSettings = kMetarLabels;
  CNBConsoleViewMetarMap view;
  Generate(view, 0);
  // The pointer is kept to compare identity: a label drawn again with the same look would still
  // fail the check below.
  TMyHdc* unchanged = view.labelBitmaps[2];
  const double x = view.labelCentreX[1];
  Generate(view, 1);
  EXPECT_EQ(view.selectedStation, 1);
  EXPECT_EQ(view.labelBitmaps[2], unchanged) << "a third label is not touched";
  EXPECT_EQ(view.labelCentreX[1], x) << "the labels keep their places";
  EXPECT_TRUE(view.mapBitmap.IsValid()) << "the map is kept";
  // The selected label is drawn bright: its frame is white.
  EXPECT_EQ(GetPixel(view.labelBitmaps[1]->hdc, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(view.labelBitmaps[0]->hdc, 0, 0), 0x000000u);
}

// A selection left over from a location with more stations names no label of this one.
TEST_F(MetarMapTest, AnOldSelectionOutsideTheStationsIsSkipped) {
  ThreeStations();
  CNBConsoleViewMetarMap view;
  Generate(view, 0);
  // Index 7 has no label in a view of three. The next build normally redraws the label of the old
  // selection and must leave that out here.
  view.selectedStation = 7;
  Generate(view, 1);
  EXPECT_EQ(view.selectedStation, 1);
  // Fewer stations now than the arrays were made for: the arrays keep their own count.
  Location()->stationCount = 1;
  // Index 2 still fits the view's arrays but no longer the location's single station, so Paint has
  // to check against the location and falls back to 0.
  view.selectedStation = 2;
  view.Paint(nullptr, nullptr, canvas_.dc(), kQvgaView, 0);
  EXPECT_EQ(view.selectedStation, 0);
  // The count describes the arrays made by the last build. Taking over the location's new count
  // without rebuilding would separate it from them.
  EXPECT_EQ(view.stationCount, 3);
}

TEST_F(MetarMapTest, TapsSelectTheNearestStationWithinTheIconSize) {
  ThreeStations();
  CNBConsoleViewMetarMap view;
  Generate(view);
  const POINT b = view.stationPoints[1];
  int item = 0;
  bool handled = false;
  view.OnStylusDown(nullptr, b, &item, &handled);
  EXPECT_FALSE(view.OnStylusUp(nullptr, POINT{b.x + 25, b.y}, &item)) << "25 px to the side is no tap";
  // The empty icon set is 1 px: only the station's own pixel is near enough.
  view.OnStylusDown(nullptr, b, &item, &handled);
  EXPECT_TRUE(view.OnStylusUp(nullptr, b, &item));
  EXPECT_EQ(item, 1);
  // Reset so that the last check can show that a rejected tap leaves the selection alone.
  item = 0;
  view.OnStylusDown(nullptr, POINT{b.x + 3, b.y}, &item, &handled);
  EXPECT_FALSE(view.OnStylusUp(nullptr, POINT{b.x + 3, b.y}, &item)) << "farther than the icon size";
  EXPECT_EQ(item, 0);
}

TEST_F(MetarMapTest, ALabelCanBeDraggedAndIsClampedToTheView) {
  ThreeStations();
  CNBConsoleViewMetarMap view;
  Generate(view);
  // The label's centre is certain to lie inside the label, whatever size its text gives it.
  const POINT grab{static_cast<LONG>(view.labelCentreX[2]), static_cast<LONG>(view.labelCentreY[2])};
  int item = 0;
  bool handled = false;
  EXPECT_TRUE(view.OnStylusDown(nullptr, grab, &item, &handled));
  EXPECT_TRUE(view.draggingLabel);
  EXPECT_EQ(item, 2);
  const double x = view.labelCentreX[2];
  // A move shifts the centre by the distance from the last stylus point, so 5 pixels to the right
  // add exactly 5.
  EXPECT_TRUE(view.OnStylusMove(nullptr, POINT{grab.x + 5, grab.y}, &item));
  EXPECT_DOUBLE_EQ(view.labelCentreX[2], x + 5);
  view.labelCentreX[2] = 3.0;
  // The centre was just moved by hand, so the last point must follow it. The move to 0 is then a
  // step of -3, which would put the centre at 0, and the clamp holds it at 1.
  view.lastPoint = POINT{3, grab.y};
  EXPECT_TRUE(view.OnStylusMove(nullptr, POINT{0, grab.y}, &item));
  EXPECT_DOUBLE_EQ(view.labelCentreX[2], 1.0) << "clamped";
  // The point has to be over the label for a move to count, even while a drag is under way; the
  // drag itself ends with the stylus up below.
  EXPECT_FALSE(view.OnStylusMove(nullptr, POINT{200, 5}, &item)) << "no label under the point";
  EXPECT_TRUE(view.OnStylusUp(nullptr, POINT{0, grab.y}, &item));
  EXPECT_FALSE(view.draggingLabel);
  EXPECT_EQ(item, 2);
}

TEST_F(MetarMapTest, ActionPostsTheDetailsOfTheStation) {
  ThreeStations();
  MoveToListIndex(3);
  CNBConsoleViewMetarMap view;
  Generate(view);
  // A posted message needs a real window whose queue can be read; the test drives the queue
  // itself.
  const HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // The item goes into the message as it stands. A 5 differs from the list index 3, so swapped
  // values would show.
  int item = 5;
  EXPECT_TRUE(view.Action(window, &item));
  MSG message{};
  bool posted = false;
  // Other messages may be queued for the window first, so they are taken off until the right one
  // comes or the queue is empty.
  while (!posted && PeekMessageW(&message, window, 0, 0, PM_REMOVE))
    posted = message.message == m_BX_Msg_LocationAndSelectedTabChanged;
  ASSERT_TRUE(posted);
  EXPECT_EQ(message.wParam, 0x103u);
  // The item sits above the low byte: (5 << 8) + 1 is 1281. The low byte of wParam is the list
  // index 3.
  EXPECT_EQ(message.lParam, (5 << 8) + 1);
  DestroyWindow(window);
}

TEST_F(MetarMapTest, ChoosingMapTwoWritesItsIndexIntoTheLocationSettings) {
  ThreeStations();
  CNBConsoleViewMetarMap view;
  Generate(view);
  // Registry and memory start with the same value: the sky bit, plus 0x8000 as an unrelated bit
  // that must survive the change.
  ASSERT_TRUE(RegCreateWriteDword(Location()->GetRegistryKey(), L"BXViewSettings", 0x1u | 0x8000u));
  Location()->BXViewSettings = 0x1u | 0x8000u;
  // The map commands count up from 34500, so the map index is the command minus that base.
  EXPECT_TRUE(view.OnViewCommand(0, nullptr, 34500 + 2, 0));
  DWORD stored = 0;
  ASSERT_TRUE(RegReadDword(HKEY_CURRENT_USER, Location()->GetRegistryKey(), L"BXViewSettings", &stored));
  // Index 2 is stored as 3 << 4 and the sky bit is cleared, which gives 0x8030.
  EXPECT_EQ(stored, 0x8000u | (3u << 4));
  EXPECT_EQ(view.backgroundIndex, 2);
  EXPECT_TRUE(view.IsDirty());
  EXPECT_TRUE(view.OnViewCommand(0, nullptr, 31664, 0));
  ASSERT_TRUE(RegReadDword(HKEY_CURRENT_USER, Location()->GetRegistryKey(), L"BXViewSettings", &stored));
  // Going back to the sky sets bit 0 and leaves the index bits, giving 0x8031.
  EXPECT_EQ(stored, 0x8000u | (3u << 4) | 1u);
  // An unknown command returns false, which tells the caller that this view did not handle it.
  EXPECT_FALSE(view.OnViewCommand(0, nullptr, 31999, 0));
}

TEST_F(MetarMapTest, OptionTogglesAndTheCrossesCommand) {
  ThreeStations();
  CNBConsoleViewMetarMap view;
  Generate(view);
  struct Case {
    int command;
    DWORD bit;
  };
  const Case cases[] = {{31665, 0x100000}, {31671, 0x10000}, {31672, 0x400000}, {31674, 0x20000},
                        {30010, 0x8},      {30011, 0x4},     {30012, 0x80},     {30052, 0x2},
                        {30058, 0x40},     {30479, 0x10}};
  for (const Case& c : cases) {
    // Starting from zero each time, the comparison shows that the command sets its own bit and no
    // other.
    g_viewSettings.BXViewSettings = 0;
    EXPECT_TRUE(view.OnViewCommand(0, nullptr, c.command, 0)) << c.command;
    EXPECT_EQ(g_viewSettings.BXViewSettings, c.bit) << c.command;
  }
  EXPECT_TRUE(view.OnViewCommand(0, nullptr, 30065, 0));
  EXPECT_EQ(g_viewSettings.BXViewSettings2, 1u);

  // Builds again so that there is a map for the crosses command to drop and a label place to
  // compare with.
  Generate(view);
  const double x = view.labelCentreX[0];
  g_viewSettings.BXViewSettings = 0;
  EXPECT_TRUE(view.OnViewCommand(0, nullptr, 31673, 0));
  EXPECT_EQ(g_viewSettings.BXViewSettings, kMetarCrosses);
  // The crosses are part of the map picture, so that is discarded; the label centres are not.
  EXPECT_FALSE(view.mapBitmap.IsValid()) << "the map is drawn again";
  Generate(view);
  EXPECT_EQ(view.labelCentreX[0], x) << "the labels keep their places";
}

// The update counts as running only once the updater was started.
TEST_F(MetarMapTest, DownloadingTheMapStartsTheUpdaterWithTheMapIndex) {
  ThreeStations();
  MoveToListIndex(4);
  CNBConsoleViewMetarMap view;
  Generate(view);
  g_updateRunning = false;
  SetLaunchMessageBox([](const wchar_t*, const wchar_t*, UINT) { return 1; });
  view.backgroundIndex = 1;
  EXPECT_TRUE(view.OnViewCommand(0, nullptr, 31417, 0));
  // Setting the flag before a launch that fails would leave an update marked as running with
  // nothing to end it.
  EXPECT_FALSE(g_updateRunning) << "no updater installed";

  const std::filesystem::path exe =
      plat::DevicePathToHost(std::wstring(g_paths.InstallPath) + L"\\nbupdater.exe");
  std::filesystem::create_directories(exe.parent_path());
  const std::filesystem::path log = exe.parent_path() / "launches.txt";
  // A shell script takes the updater's place and writes its arguments to a file beside itself,
  // where the test can read them.
  std::ofstream(exe) << "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/launches.txt\"\n";
  // The script has to be executable, or the launch would fail as it did before.
  std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
  EXPECT_TRUE(view.OnViewCommand(0, nullptr, 31417, 0));
  EXPECT_TRUE(g_updateRunning);
  std::string line;
  // The launch does not wait for the script, so the file is polled for up to 100 times 20 ms, two
  // seconds. The line is tested, not the file's existence, because the shell creates the file
  // before echo fills it.
  for (int i = 0; i < 100 && line.empty(); ++i) {
    std::ifstream in(log);
    std::getline(in, line);
    if (line.empty()) Sleep(20);
  }
  // The 4 is the location's list index and the 1 the map index set above.
  EXPECT_EQ(line, "/manualdownloadmap 4 1");
  // Both are global, so they are put back for the tests that follow.
  g_updateRunning = false;
  SetLaunchMessageBox(nullptr);
}

TEST_F(MetarMapTest, DirtyReasons) {
  ThreeStations();
  MoveToListIndex(2);
  CNBConsoleViewMetarMap view;
  // Clears the dirty state first, so the next check sees the effect of the reason alone.
  view.SetDirty(false, 0);
  view.SetDirty(true, 5);
  EXPECT_TRUE(view.IsDirty()) << "any location while none is shown";
  Generate(view);
  ASSERT_FALSE(view.IsDirty());
  // Reasons from 0 up are list indexes, and these differ from the shown location's 2. The state is
  // not cleared between them, as each must leave the view clean.
  for (int reason : {-3, -4, -6, 0, 1, 3}) {
    view.SetDirty(true, reason);
    EXPECT_FALSE(view.IsDirty()) << reason;
  }
  for (int reason : {-1, -2, -5, -7, 2}) {
    // Cleared before each reason, otherwise the first one that works would hide a later one that
    // does not.
    view.SetDirty(false, 0);
    view.SetDirty(true, reason);
    EXPECT_TRUE(view.IsDirty()) << reason;
  }
}

TEST_F(MetarMapTest, TitleAndMenu) {
  InstallLanguageLibrary();
  ThreeStations();
  CNBConsoleViewMetarMap view;
  CSharedString title, subtitle, file;
  bool timeFlag = false;
  int icon = 0, right = 0;
  // Before the first build there is no location to name, yet the call still succeeds with an empty
  // title.
  EXPECT_TRUE(view.GetTitle(0, title, subtitle, timeFlag, icon, file, right));
  EXPECT_TRUE(title.IsEmpty());
  Generate(view);
  EXPECT_TRUE(view.GetTitle(0, title, subtitle, timeFlag, icon, file, right));
  EXPECT_STREQ(title, L"Testville METAR");
  EXPECT_EQ(std::wstring(subtitle.GetBuffer()).substr(0, 7), L"Sunday ");
  EXPECT_TRUE(timeFlag);
  EXPECT_EQ(icon, 123);
  EXPECT_EQ(right, -1);

  g_viewSettings.BXViewSettings = kMetarLabels | kMetarLabelReport;
  HMENU menu = CreatePopupMenu();
  ASSERT_TRUE(view.BuildViewMenu(0, menu));
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  HMENU top = GetSubMenu(menu, 0);
  std::vector<UINT> ids;
  // GetMenuItemID gives -1 for an item that opens a popup, and the separators show up as 0, so the
  // list fixes the order of the whole menu and not just its commands.
  for (int i = 0; i < GetMenuItemCount(top); ++i) ids.push_back(GetMenuItemID(top, i));
  // Two popups, a separator, labels, crosses, lay-out, only selected, a separator, name, code, raw.
  const std::vector<UINT> expected = {
      static_cast<UINT>(-1), static_cast<UINT>(-1), 0, 31671, 31673, 31675, 31674, 0, 31665, 30479, 30058};
  EXPECT_EQ(ids, expected);
  EXPECT_NE(GetMenuState(top, 31671, MF_BYCOMMAND) & MF_CHECKED, 0u);
  // Destroying the menu also destroys the popups attached to it, so the handle in top must not be
  // destroyed separately.
  DestroyMenu(menu);
}

}  // namespace
