// The METAR station details: what the header reads from real-format METAR and TAF texts of
// several countries (condition, cloud layers), the rows' values, their heights, the station keys,
// the stations menu, the tab changes it posts and the station's web page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ipc/process.h"
#include "platform/win/menu.h"
#include "tests/views/metar_fixture.h"
#include "views/metar_details_view.h"
#include "views/nb_console_view_composite.h"

namespace {

using metartest::MetarWindowTest;
using metartest::SetStations;
using metartest::StationSpec;

// Left, top, right, bottom: the view starts 20 px down and is 240 px wide and 248 px high. The
// list box position checked further on counts from this top.
constexpr RECT kQvgaView{0, 20, 240, 268};

// One report and the layers expected from it. covers and feet run in parallel, and the loop checks
// only the size of covers before it indexes both, so a new case needs as many heights as covers.
struct LayerCase {
  const char* country;
  const wchar_t* report;
  std::vector<std::wstring> covers;
  std::vector<int> feet;
};

// Sky groups in order, none after a change group, at most the panel's columns.
TEST(MetarCloudLayersTest, RealReports) {
  // Heights are written in hundreds of feet, so FEW020 gives 2000 and BKN100 gives 10000. CAVOK
  // counts as one layer at 5000, while the vertical visibility VV005 gives none. A CB suffix does
  // not disturb the height: BKN025CB is 2500. The groups after TEMPO, such as BKN008 in the German
  // report, are left out, and Japan's fifth group, OVC200, falls to the limit of four.
  const LayerCase cases[] = {
      {"United Kingdom",
       L"METAR EGLL 101220Z 24010KT 9999 FEW020 SCT035 BKN100 12/07 Q1013 NOSIG",
       {L"FEW", L"SCT", L"BKN"},
       {2000, 3500, 10000}},
      {"United States",
       L"METAR KJFK 101251Z 31015G25KT 3SM -RA BR FEW008 BKN015 OVC030 08/06 A2992 RMK AO2",
       {L"FEW", L"BKN", L"OVC"},
       {800, 1500, 3000}},
      {"Germany",
       L"METAR EDDF 101220Z 27012KT 5000 -SHRA SCT012 BKN025CB 09/07 Q1008 TEMPO 3000 SHRA BKN008",
       {L"SCT", L"BKN"},
       {1200, 2500}},
      {"Japan",
       L"METAR RJTT 101230Z 36008KT 9999 FEW030 SCT050 BKN080 BKN120 OVC200 15/09 Q1015 NOSIG",
       {L"FEW", L"SCT", L"BKN", L"BKN"},
       {3000, 5000, 8000, 12000}},
      {"Australia", L"METAR YSSY 101230Z 18015KT CAVOK 22/14 Q1020", {L"CAVOK"}, {5000}},
      {"Iceland", L"METAR BIRK 101200Z 15022G35KT 1200 +SN VV005 M02/M03 Q0985", {}, {}},
      {"Brazil",
       L"METAR SBGR 101200Z 09005KT 9000 TSRA FEW025CB BKN040 25/22 Q1012",
       {L"FEW", L"BKN"},
       {2500, 4000}},
      {"a TAF",
       L"TAF EDDF 101100Z 1012/1118 27012KT 9999 SCT025 TEMPO 1012/1018 4000 SHRA BKN015",
       {L"SCT"},
       {2500}},
  };
  for (const LayerCase& c : cases) {
    const std::vector<MetarGroup> layers = MetarCloudLayers(c.report, 4);
    // An ASSERT, because the loop below indexes covers and feet by the number of layers returned.
    ASSERT_EQ(layers.size(), c.covers.size()) << c.country;
    for (size_t i = 0; i < layers.size(); ++i) {
      EXPECT_EQ(std::wstring(layers[i].code), c.covers[i]) << c.country << " " << i;
      EXPECT_EQ(layers[i].height, c.feet[i]) << c.country << " " << i;
    }
  }
  // Index 3 is the Japanese report, picked because it has more groups than the limit. Cases
  // inserted before it would shift the index.
  EXPECT_EQ(MetarCloudLayers(cases[3].report, 2).size(), 2u) << "only as many as the panel has columns";
  EXPECT_TRUE(MetarCloudLayers(nullptr, 4).empty());
}

// One report with the wind set on the record by hand. When found is false, code stays empty and is
// not compared.
struct ConditionCase {
  const char* country;
  const wchar_t* report;
  // Roughly the report's own wind turned from knots into mph: 15 kt is about 17 mph, 22 kt about
  // 25.
  double windMph;
  bool found;
  std::wstring code;
};

// Weather groups come before sky groups: -RA BR FEW008 yields RA, the first weather group without
// its intensity sign. Only without weather does a sky group count, and it needs a height, so NSC
// finds nothing while CAVOK is accepted.
TEST(MetarConditionTest, FirstWeatherGroupElseASkyGroupWithAHeight) {
  const ConditionCase cases[] = {
      {"United States: light rain before mist", L"METAR KJFK 101251Z 31015KT 3SM -RA BR FEW008 08/06 A2992",
       17, true, L"RA"},
      {"Germany: showers", L"METAR EDDF 101220Z 27012KT 5000 -SHRA SCT012 09/07 Q1008", 14, true, L"SHRA"},
      {"Iceland: heavy snow", L"METAR BIRK 101200Z 15022G35KT 1200 +SN VV005 M02/M03 Q0985", 25, true, L"SN"},
      {"United Kingdom: no weather, a layer", L"METAR EGLL 101220Z 24010KT 9999 FEW020 12/07 Q1013", 11, true,
       L"FEW"},
      {"no weather, no cloud height", L"METAR LFPG 101230Z 20008KT 9999 NSC 14/06 Q1018 NOSIG", 9, false,
       L""},
      {"Australia: CAVOK", L"METAR YSSY 101230Z 18015KT CAVOK 22/14 Q1020", 17, true, L"CAVOK"},
  };
  for (const ConditionCase& c : cases) {
    CWeatherRecord record;
    record.wind = CMeasurement(c.windMph, kMph);
    record.SetMetarText(c.report);
    MetarGroup group;
    ASSERT_EQ(MetarConditionGroup(record, &group), c.found) << c.country;
    if (c.found) {
      // Only the start of the returned code is compared, so it may carry more text after the
      // expected letters.
      EXPECT_EQ(std::wstring(group.code).substr(0, c.code.size()), c.code) << c.country;
    }
  }
  // A hurricane-force wind takes the alternative icons.
  CWeatherRecord calm, storm;
  calm.wind = CMeasurement(10, kMph);
  // 80 mph lies above the hurricane threshold of 74 mph, 10 mph far below it. Both reports carry
  // the same weather and sky groups, so the wind has to account for the different icons.
  storm.wind = CMeasurement(80, kMph);
  calm.SetMetarText(L"METAR KMIA 101253Z 09010KT 2SM +RA BKN010 25/24 A2970");
  storm.SetMetarText(L"METAR KMIA 101253Z 09070KT 2SM +RA BKN010 25/24 A2970");
  MetarGroup a, b;
  ASSERT_TRUE(MetarConditionGroup(calm, &a));
  ASSERT_TRUE(MetarConditionGroup(storm, &b));
  EXPECT_NE(a.icon, b.icon);
}

TEST(MetarDetailsTest, CompassPoints) {
  struct Case {
    double bearing;
    int point;
  };
  // Sixteen points of 22.5 degrees, so 45 is point 2 and 180 is point 8. The step from 0 to 1 is
  // pinned between 11.9 and 12, not at the half sector of 11.25. Bearings wrap at both ends: 350
  // and 360 are north again, and -100 equals 260, which is nearest to point 12.
  const Case cases[] = {{0, 0},   {11.9, 0}, {12, 1},  {45, 2},  {180, 8},
                        {350, 0}, {348, 15}, {360, 0}, {-10, 0}, {-100, 12}};
  for (const Case& c : cases) EXPECT_EQ(CompassPointOfBearing(c.bearing), c.point) << c.bearing;
}

TEST(MetarDetailsTest, CloudPanelColumns) {
  metartest::SetDpi(96);
  struct Case {
    int width, columns;
  };
  // One column for each started 80 px, at least one and at most four: 160 still gives 2, 161 gives
  // 3, and 400 stays at 4 where the width alone would give 5.
  const Case cases[] = {{40, 1}, {80, 1}, {81, 2}, {160, 2}, {161, 3}, {240, 3}, {241, 4}, {400, 4}};
  for (const Case& c : cases) EXPECT_EQ(CloudPanelColumns(c.width), c.columns) << c.width;
}

TEST(MetarDetailsTest, StationPageOnlyForLettersAndDigits) {
  EXPECT_EQ(MetarStationPageUrl(L"EGLL"), L"https://stations.nimbrel.example/site/EGLL");
  EXPECT_EQ(MetarStationPageUrl(L"k2a9"), L"https://stations.nimbrel.example/site/k2a9");
  for (const wchar_t* code : {L"", L"EG/L", L"EG L", L"..", L"A%2F", L"E?x", L"EG\u00c5L", L"-EGL"})
    EXPECT_EQ(MetarStationPageUrl(code), L"") << std::wstring(code).size();
  EXPECT_EQ(MetarStationPageUrl(nullptr), L"");
}

class MetarDetailsViewTest : public MetarWindowTest {
 protected:
  // The base fixture is set up first and torn down last, so the view is created and deleted in
  // between.
  void SetUp() override {
    MetarWindowTest::SetUp();
    InstallLanguageLibrary();
    // With this setting the elevation row reads in metres, as RowValues expects with "100 m".
    g_unitsOptions.ElevationUnits = 3;
    // Station 0 has a name and both reports, station 1 has neither, and station 2 has a name only.
    // The tests below rely on these differences and on the order.
    SetStations(Location(),
                {{L"EGLL", L"London Heathrow", 51.5, 0.4, 12, 11, 11,
                  L"METAR EGLL 101220Z 24010KT 9999 FEW020 SCT035 BKN100 12/07 Q1013 NOSIG",
                  L"TAF EGLL 101100Z 1012/1118 24010KT 9999 SCT025 TEMPO 1012/1018 4000 SHRA BKN015 BECMG "
                  L"1100/1102 VRB03KT"},
                 {L"EGKK", L"", 51.1, 0.2, 11},
                 {L"EGSS", L"London Stansted", 51.9, -0.2, 10}});
    // view_ owns the object and TearDown deletes it; the global and the hosted view hold the same
    // pointer.
    view_ = new CNBConsoleViewMetarDetails();
    g_metarDetailsView = view_;
    metartest::HostedView() = view_;
  }
  void TearDown() override {
    delete view_;
    MetarWindowTest::TearDown();
  }
  // Shows the station numbered item: activates the view, builds its cache and then pumps the
  // queued messages, so that the tests see the settled state. GenerateCache gets the item by
  // pointer, and the returned value shows whether it was changed.
  int Generate(int item) {
    view_->Activate(nullptr, host_, canvas_.dc(), kQvgaView, item);
    view_->GenerateCache(nullptr, host_, canvas_.dc(), kQvgaView, &item, false, Locations(), 1, nullptr);
    plat::win::PumpMessages();
    return item;
  }

  CNBConsoleViewMetarDetails* view_ = nullptr;
};

TEST_F(MetarDetailsViewTest, RowValues) {
  // Stations and records share their index, so both lines must use the same one.
  const CICAOStation& station = Location()->stations[0];
  const CWeatherRecord& record = Location()->stationRecords[0];
  EXPECT_EQ(MetarDetailsRowValue(kDetailsRowCode, station, &record), L"EGLL");
  EXPECT_EQ(MetarDetailsRowValue(kDetailsRowName, station, &record), L"London Heathrow");
  EXPECT_EQ(MetarDetailsRowValue(kDetailsRowDistance, station, &record), L"12 km NE");
  EXPECT_EQ(MetarDetailsRowValue(kDetailsRowElevation, station, &record), L"100 m");
  EXPECT_EQ(MetarDetailsRowValue(kDetailsRowMetar, station, &record), record.GetMetarText());
  EXPECT_NE(MetarDetailsRowValue(kDetailsRowTime, station, &record), L"");
  // A default record has neither a time nor a TAF; the rows then come out empty instead of showing
  // a made-up value.
  CWeatherRecord undated;
  EXPECT_EQ(MetarDetailsRowValue(kDetailsRowTime, station, &undated), L"");
  EXPECT_EQ(MetarDetailsRowValue(kDetailsRowTaf, station, &undated), L"");
  // Changes a copy, so the fixture's station keeps its values. The unknown markers must show as
  // question marks, while the compass point is still given: 350 degrees is N.
  CICAOStation unknown = station;
  unknown.elevation = kStationElevationUnknown;
  unknown.distance = kStationDistanceUnknown;
  unknown.bearing = 350;
  EXPECT_EQ(MetarDetailsRowValue(kDetailsRowElevation, unknown, &record), L"??") << "not -1000 m";
  EXPECT_EQ(MetarDetailsRowValue(kDetailsRowDistance, unknown, &record), L"?? N");
}

TEST_F(MetarDetailsViewTest, EightRowsWithTheReportsMeasured) {
  EXPECT_EQ(Generate(0), 0);
  ASSERT_NE(view_->child, nullptr);
  EXPECT_EQ(SendMessageW(view_->child, LB_GETCOUNT, 0, 0), 8);
  EXPECT_TRUE(view_->headerBitmap.IsValid());
  EXPECT_EQ(view_->headerBitmap.height, 80);
  // The TAF wraps over more lines than the METAR; a row grows 8 px over its text.
  EXPECT_GT(view_->row5Height, 20);
  EXPECT_GT(view_->row6Height, view_->row5Height);
  // The measured height must have reached the list box too, not just the view's field.
  EXPECT_EQ(SendMessageW(view_->child, LB_GETITEMHEIGHT, kDetailsRowTaf, 0), view_->row6Height);
  EXPECT_EQ(SendMessageW(view_->child, LB_GETITEMHEIGHT, kDetailsRowCode, 0), 20);
  RECT box{};
  GetWindowRect(view_->child, &box);
  // GetWindowRect gives screen coordinates, from which 26 is taken off. The view's top of 20 and
  // the 80 px of the header put the list at 100.
  EXPECT_EQ(box.top - 26, 20 + 79 + 1) << "below the header";
  // Station 1 has no texts: its rows stay 20 px.
  Generate(1);
  // Station 0 was shown just before, so this also proves that the row heights are measured anew
  // for each station.
  EXPECT_EQ(view_->stationIndex, 1);
  EXPECT_EQ(view_->row5Height, 20);
  EXPECT_EQ(view_->row6Height, 20);
}

TEST_F(MetarDetailsViewTest, AnItemBeyondTheStationsShowsTheFirst) {
  Generate(0);
  EXPECT_EQ(Generate(7), 7) << "the item itself is not changed";
  EXPECT_EQ(view_->stationIndex, 0);
  CSharedString title, subtitle, file;
  bool timeFlag = false;
  int icon = 0, right = 0;
  Generate(1);
  // The first argument is 0 here and in the call below, yet the subtitles differ: the title
  // follows the station of the last Generate.
  view_->GetTitle(0, title, subtitle, timeFlag, icon, file, right);
  EXPECT_STREQ(subtitle, L"EGKK") << "a station without a name by its code";
  Generate(2);
  view_->GetTitle(0, title, subtitle, timeFlag, icon, file, right);
  EXPECT_STREQ(subtitle, L"London Stansted");
}

TEST_F(MetarDetailsViewTest, LeftAndRightStepThroughTheStations) {
  Generate(0);
  int item = 0;
  // False means that the view did not handle the key, and the item must then stay as it was. The
  // same holds at the last station for a step to the right.
  EXPECT_FALSE(view_->NavigateLeft(&item, 0)) << "the composite goes back to the map";
  EXPECT_EQ(item, 0);
  EXPECT_TRUE(view_->NavigateRight(&item, 0));
  EXPECT_EQ(item, 1);
  item = 2;
  EXPECT_FALSE(view_->NavigateRight(&item, 0)) << "on to the table";
  EXPECT_EQ(item, 2);
  // Next moves through the stations only with its option bit set; with the options at 0 it
  // declines even though station 1 follows.
  g_viewSettings.BXViewSettings = 0;
  item = 0;
  EXPECT_FALSE(view_->Next(&item));
  g_viewSettings.BXViewSettings = kViewOptionNextThroughSubViews;
  EXPECT_TRUE(view_->Next(&item));
  EXPECT_EQ(item, 1);
  // Up and down move the list box's selection between row 0 and row 7.
  EXPECT_TRUE(view_->NavigateUp(&item, 0));
  EXPECT_EQ(SendMessageW(view_->child, LB_GETCURSEL, 0, 0), 0);
  // Twelve steps are more than the seven from row 0 to row 7, so the selection has to stop at the
  // last row without wrapping round.
  for (int i = 0; i < 12; ++i) view_->NavigateDown(&item, 0);
  EXPECT_EQ(SendMessageW(view_->child, LB_GETCURSEL, 0, 0), kDetailsRowWebPage);
}

TEST_F(MetarDetailsViewTest, StationsMenuAndItsCommand) {
  Generate(0);
  HMENU menu = CreatePopupMenu();
  // The last argument is the station to be checked. Command ids are 29600 plus the station index,
  // so station 2 has 29602.
  BuildStationsMenu(menu, 0, 2);
  ASSERT_EQ(GetMenuItemCount(menu), 3);
  wchar_t text[64] = {};
  GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
  EXPECT_STREQ(text, L"EGLL (London Heathrow)");
  GetMenuStringW(menu, 1, text, 64, MF_BYPOSITION);
  EXPECT_STREQ(text, L"EGKK");
  EXPECT_EQ(GetMenuItemID(menu, 2), 29602u);
  EXPECT_NE(GetMenuState(menu, 29602, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(GetMenuState(menu, 29600, MF_BYCOMMAND) & MF_CHECKED, 0u);
  DestroyMenu(menu);
  // Commands beyond 29700 never come: a location of 150 stations lists 101.
  std::vector<StationSpec> many;
  // Codes K100 to K249. The ids 29600 to 29700 leave room for 101 entries, and the rest are not
  // listed.
  for (int i = 0; i < 150; ++i) many.push_back({L"K" + std::to_wstring(100 + i), L"", 40, 70});
  SetStations(Location(), many);
  menu = CreatePopupMenu();
  BuildStationsMenu(menu, 0, 0);
  EXPECT_EQ(GetMenuItemCount(menu), 101);
  DestroyMenu(menu);

  // 29605 stands for station 5, which exists because the location still holds the 150 stations set
  // above.
  EXPECT_TRUE(view_->OnViewCommand(0, host_, 29605, 0));
  const std::vector<MSG> changes = TabChanges();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].wParam, 0x1FFu) << "the METAR tab, the location unchanged";
  // The station index sits above the low byte, which is 1 here: station 5 gives 1281.
  EXPECT_EQ(changes[0].lParam, (5 << 8) + 1);
  // 29701 is one past the last station id, so the view must leave it to others.
  EXPECT_FALSE(view_->OnViewCommand(0, host_, 29701, 0));
}

TEST_F(MetarDetailsViewTest, TheLastRowOpensTheStationPage) {
  std::vector<std::string> opened;
  // Records the target instead of opening a browser. The lambda refers to the local vector, so the
  // launcher is reset at the end of the test.
  plat::SetShellOpenLauncher([&opened](const std::string& target) {
    opened.push_back(target);
    return 4242;
  });
  Generate(0);
  int item = 0;
  EXPECT_TRUE(view_->Action(host_, &item)) << "no row selected: nothing";
  EXPECT_TRUE(opened.empty());
  SendMessageW(view_->child, LB_SETCURSEL, kDetailsRowWebPage, 0);
  EXPECT_TRUE(view_->Action(host_, &item));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://stations.nimbrel.example/site/EGLL");
  // A code from the registry with other characters opens nothing.
  std::wcscpy(Location()->stations[0].code, L"E&L");
  // The command still counts as handled; only the unchanged number of opened pages shows that the
  // code was refused.
  EXPECT_TRUE(view_->Action(host_, &item));
  EXPECT_EQ(opened.size(), 1u);
  plat::SetShellOpenLauncher(nullptr);
}

TEST_F(MetarDetailsViewTest, RowsOfAReloadedLocationPaintBlankAndMarkTheView) {
  Generate(0);
  ASSERT_FALSE(view_->IsDirty());
  // The view's cache is now older than the records. It is the repaint, forced by the next two
  // lines, that notices this and marks the view dirty; a new Generate clears the mark.
  Location()->NoteRecordsChanged();
  InvalidateRect(view_->child, nullptr, FALSE);
  plat::win::PumpMessages();
  EXPECT_TRUE(view_->IsDirty());
  Generate(0);
  EXPECT_FALSE(view_->IsDirty());
}

TEST_F(MetarDetailsViewTest, DirtyReasons) {
  // Reasons from 0 up are matched against this list index: 2 marks the view, 0 and 1 do not. Of
  // the negative reasons, only -1, -2 and -5 mark it.
  MoveToListIndex(2);
  Generate(0);
  for (int reason : {-3, -4, -6, -7, 0, 1}) {
    // Clears the mark left by the previous reason, so each one is judged alone.
    view_->SetDirty(false, 0);
    view_->SetDirty(true, reason);
    EXPECT_FALSE(view_->IsDirty()) << reason;
  }
  for (int reason : {-1, -2, -5, 2}) {
    view_->SetDirty(false, 0);
    view_->SetDirty(true, reason);
    EXPECT_TRUE(view_->IsDirty()) << reason;
  }
}

}  // namespace
