// The earthquake list and map on their own and together: the list's rows and cells, its action
// and dirty reasons, selections travelling between list and map with 300 quakes, the map's touch
// regions beyond quake 255, and the panel's nearest-location line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/auto_lock.h"
#include "core/nb_paths.h"
#include "core/string_ids.h"
#include "core/update_options.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/nbimg.h"
#include "platform/sys/device_paths.h"
#include "platform/win/backend.h"
#include "platform/win/controls.h"
#include "platform/win/menu.h"
#include "tests/views/earthquake_fixture.h"
#include "views/earthquake_texts.h"
#include "views/nb_console_view_composite.h"
#include "views/nb_console_view_earthquake_list.h"
#include "views/nb_console_view_earthquake_map.h"
#include "views/nb_console_view_earthquakes.h"
#include "weatherdata/earthquake.h"
#include "weatherdata/earthquake_list.h"
#include "weatherdata/nb_map_image.h"
#include "weatherdata/weather_forecast.h"

namespace {

// Checks what the earthquake list and map draw, select, post and rebuild. The view tests write
// quake texts, generate a view's cache or paint it through the fixture, and read the outcome back
// from the view, its list window, the canvas or the posted messages. Drawn text is gathered in
// g_texts by RecordText, so a test clears the vector and installs the observer just before the
// paint it wants to judge. List and map share the stored quakes and address them by index, with
// the sub-view packed into the same number when they sit together in the tab.
std::vector<std::wstring> g_texts;
void RecordText(const plat::DrawnText& drawn, void*) { g_texts.push_back(drawn.text); }

// Compares whole strings, so a drawn "QUAKE 50" does not count as "QUAKE 5".
bool WasDrawn(const std::wstring& text) {
  for (const std::wstring& t : g_texts) {
    if (t == text) return true;
  }
  return false;
}

// Quake i: its own region, spread over the world, magnitudes 3.0 to 8.9.
std::vector<std::wstring> ManyQuakes(int count) {
  std::vector<std::wstring> texts;
  for (int i = 0; i < count; ++i) {
    // Latitudes run from -60 to 60 and longitudes from -170 to 169. 53 and 340 share no factor, so
    // the first 340 quakes all differ in longitude. Quake 299, for example, gets latitude -60 + 52
    // = -8, longitude -170 + 207 = 37 and magnitude 8.9.
    viewtest::Quake q{-60.0 + (i * 37) % 121, -170.0 + (i * 53) % 340, 3.0 + (i % 60) / 10.0};
    // Held in a named string so that the pointer given to q stays valid while QuakeText reads it.
    const std::wstring region = L"QUAKE " + std::to_wstring(i);
    q.region = region.c_str();
    texts.push_back(viewtest::QuakeText(q, i));
  }
  return texts;
}

class EarthquakeViewsTest : public viewtest::EarthquakeViewTest {
 protected:
  void SetUp() override {
    EarthquakeViewTest::SetUp();
    // Any test that wants quakes needs a value other than 0 here: with 0 the map shows neither
    // touch regions nor a panel.
    g_updateOptions.ExpireEarthquakes.store(7);
    RegisterNimbrelMessages();
    MakeHost(nullptr);
    g_texts.clear();
  }
  void TearDown() override {
    // Runs after a failed ASSERT too, so an observer left installed cannot record into the next
    // test. The test's local views are already destroyed at this point, which is why the global
    // list pointer has to be cleared.
    plat::SetDrawTextObserverForTesting(nullptr, nullptr);
    g_earthquakeListView = nullptr;
    EarthquakeViewTest::TearDown();
  }

  void Generate(CNBConsoleView* view, int* item) {
    // The lock is held for the whole generation because g_Cities and g_NumCities are handed over.
    // No touch region list is passed, so tests that look at regions go through PaintView instead.
    CAutoLock locations(g_csLocations);
    view->GenerateCache(nullptr, host_, nullptr, kView, item, false, g_Cities, g_NumCities, nullptr);
  }

  // 240 wide and 222 high, starting 20 pixels below the top of the host.
  static constexpr RECT kView{0, 20, 240, 242};
};

TEST_F(EarthquakeViewsTest, TheListHasARowPerQuakeEachPaintingItsQuakesCells) {
  viewtest::WriteQuakes(ManyQuakes(300));
  CNBConsoleViewEarthquakeList list;
  viewtest::g_hostView = &list;
  g_earthquakeListView = &list;
  int item = 0;
  Generate(&list, &item);
  HWND window = list.ListWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendMessageW(window, LVM_GETITEMCOUNT, 0, 0), 300);
  for (int column = 0; column < kQuakeColumnCount; ++column) EXPECT_GT(list.ColumnWidth(column), 0) << column;

  // Activating with item 299 selects the last row and brings it into the part that is painted,
  // which the text checks below depend on.
  list.Activate(nullptr, host_, nullptr, kView, 299);
  EXPECT_EQ(list.SelectedRow(), 299);
  plat::SetDrawTextObserverForTesting(&RecordText, nullptr);
  PaintList(window);
  CEarthquake last;
  // The expected texts come from the stored quake through the same formatter the list is compared
  // with, so this shows that the right quake is painted; the format itself is pinned by the next
  // test.
  ASSERT_TRUE(g_earthquakes.CopyAt(299, &last));
  for (int column = 0; column < kQuakeColumnCount; ++column) {
    EXPECT_TRUE(WasDrawn(EarthquakeCellText(last, column).GetBuffer())) << column;
  }
  EXPECT_TRUE(WasDrawn(L"QUAKE 299"));
  EXPECT_GT(list.PaintedRowCount(), 5);
}

TEST_F(EarthquakeViewsTest, CellsShowHemispheresMagnitudeAndDepth) {
  struct Case {
    viewtest::Quake quake;
    const wchar_t* latitude;
    const wchar_t* longitude;
    const wchar_t* magnitude;
  };
  // The sign turns into a letter: -33.45 reads 33.5 S. Zero counts as north and as west, so only
  // longitudes above zero read E. The tie 7.25 is shown as 7.2, not 7.3.
  const Case cases[] = {
      {{0, 0, 4.0}, L"0.0\u00B0N", L"0.0\u00B0W", L"4.0"},
      {{-33.45, -70.67, 6.5}, L"33.5\u00B0S", L"70.7\u00B0W", L"6.5"},
      {{35.69, 139.69, 7.25}, L"35.7\u00B0N", L"139.7\u00B0E", L"7.2"},
  };
  for (const Case& c : cases) {
    CEarthquake quake;
    ASSERT_GE(quake.Parse(viewtest::QuakeText(c.quake).c_str()), 6);
    EXPECT_EQ(std::wstring(EarthquakeCellText(quake, kQuakeColumnLatitude)), c.latitude);
    EXPECT_EQ(std::wstring(EarthquakeCellText(quake, kQuakeColumnLongitude)), c.longitude);
    EXPECT_EQ(std::wstring(EarthquakeCellText(quake, kQuakeColumnMagnitude)), c.magnitude);
    EXPECT_EQ(std::wstring(EarthquakeCellText(quake, kQuakeColumnRegion)), L"TEST REGION");
    EXPECT_EQ(std::wstring(EarthquakeCellText(quake, kQuakeColumnDepth)),
              std::wstring(FormatQuakeDistance(10)));
  }
}

TEST_F(EarthquakeViewsTest, TheListsActionOpensTheMapOnTheSelectedRowAndNothingWithoutOne) {
  viewtest::WriteQuakes(ManyQuakes(301));
  CNBConsoleViewEarthquakeList list;
  viewtest::g_hostView = &list;
  int item = 0;
  EXPECT_TRUE(list.Action(host_, &item));  // no list yet
  Generate(&list, &item);
  // Generating the cache with item 0 selects nothing by itself; a row is selected only after the
  // activation further down.
  EXPECT_EQ(list.SelectedRow(), -1);
  EXPECT_TRUE(list.Action(host_, &item));
  // Covers both calls so far: Action answers true with no list and with no selected row, but posts
  // nothing in either case.
  EXPECT_TRUE(TakePosted().empty());

  list.Activate(nullptr, host_, nullptr, kView, 300);
  EXPECT_TRUE(list.Action(host_, &item));
  const std::vector<viewtest::PostedMessage> posted = TakePosted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, m_BX_Msg_LocationAndSelectedTabChanged);
  EXPECT_EQ(posted[0].wParam, 0x600u);
  // The quake sits above the low eight bits, which hold the sub-view: 300 << 8 is 76800, quake 300
  // in sub-view 0, the map.
  EXPECT_EQ(posted[0].lParam, 300 << 8);
}

TEST_F(EarthquakeViewsTest, TheListIsRebuiltOnlyForItsReasonsOrANewQuakeCount) {
  const int accepted[] = {kChangeEverything, kChangeEverythingOwn, kChangeEarthquakes,
                          kChangeAllLocationsData};
  const int ignored[] = {kChangeOneLocationWeather, kChangeImagesAndMaps, 0, 3};
  CNBConsoleViewEarthquakeList list;
  for (int reason : accepted) {
    // Cleared before each reason, otherwise the flag set by the previous one would make the next
    // pass.
    list.SetDirty(false, 0);
    list.SetDirty(true, reason);
    EXPECT_TRUE(list.IsDirty()) << reason;
  }
  for (int reason : ignored) {
    list.SetDirty(false, 0);
    list.SetDirty(true, reason);
    EXPECT_FALSE(list.IsDirty()) << reason;
  }

  std::vector<std::wstring> quakes = ManyQuakes(20);
  viewtest::WriteQuakes(quakes);
  viewtest::g_hostView = &list;
  int item = 0;
  Generate(&list, &item);
  list.Activate(nullptr, host_, nullptr, kView, 4);
  Generate(&list, &item);  // activation made it dirty: rows again, the selection kept
  EXPECT_EQ(list.SelectedRow(), 4);
  HWND window = list.ListWindow();
  PaintList(window);
  const int painted = list.RowPaintCount();
  ASSERT_GT(painted, 0);

  // New content, same count: the painted rows stay.
  viewtest::Quake renamed{1, 2, 5.0};
  renamed.region = L"RENAMED";
  // Row 0 is still in view with row 4 selected, so a repaint of the rows would put the new region
  // into g_texts.
  quakes[0] = viewtest::QuakeText(renamed);
  viewtest::WriteQuakes(quakes);
  Generate(&list, &item);
  g_texts.clear();
  plat::SetDrawTextObserverForTesting(&RecordText, nullptr);
  PaintList(window);
  // The count runs on across paints. An unchanged total means the second paint took every row from
  // the kept ones and drew none again.
  EXPECT_EQ(list.RowPaintCount(), painted);
  EXPECT_FALSE(WasDrawn(L"RENAMED"));

  // A reason the list takes empties it; the next generation shows the new content.
  list.Reset(kChangeEarthquakes);
  Generate(&list, &item);
  PaintList(window);
  EXPECT_TRUE(WasDrawn(L"RENAMED"));

  // One more quake: the rows are built again without a reset.
  quakes.push_back(viewtest::QuakeText({3, 4, 5.0}));
  viewtest::WriteQuakes(quakes);
  Generate(&list, &item);
  // The 20 quakes and the added one; the changed count alone was enough to rebuild the rows.
  EXPECT_EQ(SendMessageW(window, LVM_GETITEMCOUNT, 0, 0), 21);
}

TEST_F(EarthquakeViewsTest, ARowBeyondAShrunkListPaintsBlankAndMarksTheViewDirty) {
  viewtest::WriteQuakes(ManyQuakes(10));
  CNBConsoleViewEarthquakeList list;
  viewtest::g_hostView = &list;
  int item = 0;
  Generate(&list, &item);
  HWND window = list.ListWindow();
  // The list window still has ten rows while only three quakes are stored, so rows 3 to 9 have
  // nothing to look up when they are painted.
  viewtest::WriteQuakes(ManyQuakes(3));  // reloaded by the worker between cache and paint
  // Cleared here so that the flag checked below can only have been set by the paint.
  list.SetDirty(false, 0);
  g_texts.clear();
  plat::SetDrawTextObserverForTesting(&RecordText, nullptr);
  PaintList(window);
  EXPECT_TRUE(list.IsDirty());
  EXPECT_FALSE(WasDrawn(L"QUAKE 5"));
  Generate(&list, &item);
  EXPECT_EQ(SendMessageW(window, LVM_GETITEMCOUNT, 0, 0), 3);
}

// The tab's own sub-views: the list's action opens the map on its row's quake, the map's the
// list on its selected quake.
TEST_F(EarthquakeViewsTest, SelectionsTravelWholeBetweenListAndMapWithThreeHundredQuakes) {
  viewtest::WriteQuakes(ManyQuakes(300));
  CNBConsoleViewEarthquakes tab(true);
  // Takes the list out of the tab and makes it the global list view, so the checks below read the
  // tab's own list and not a separate one.
  BindEarthquakeListView(&tab);
  ASSERT_NE(g_earthquakeListView, nullptr);
  viewtest::g_hostView = &tab;
  // Sub-view 0 is the map and 1 the list; the cast gives null if the order in the tab changes.
  auto* map = dynamic_cast<CNBConsoleViewEarthquakeMap*>(tab.SubView(0));
  ASSERT_NE(map, nullptr);
  HDC dc = GetDC(host_);
  // Shows the tab at the item as the main window does: cache, paint (the sub-view switch), and
  // the cache again for the switched-to sub-view.
  auto show = [&](int item) {
    Generate(&tab, &item);
    tab.Paint(nullptr, host_, dc, kView, item);
    Generate(&tab, &item);
  };
  // 255 is the last index that fits in a byte and 256 the first that does not: cut to eight bits,
  // 256 would come back as quake 0 and 299 as 43.
  for (int quake : {0, 255, 256, 299}) {
    SCOPED_TRACE(quake);
    show(PackCompositeItem(1, quake));
    EXPECT_EQ(g_earthquakeListView->SelectedRow(), quake);
    int item = PackCompositeItem(1, quake);
    EXPECT_TRUE(tab.Action(host_, &item));
    std::vector<viewtest::PostedMessage> posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, 0x600u);
    EXPECT_EQ(posted[0].lParam, PackCompositeItem(0, quake));

    // Emptied for each quake, so a region name drawn in an earlier round cannot satisfy the check.
    g_texts.clear();
    plat::SetDrawTextObserverForTesting(&RecordText, nullptr);
    // The posted value is used unchanged as the next item, as a full round trip from list to map
    // and back requires.
    show(static_cast<int>(posted[0].lParam));
    plat::SetDrawTextObserverForTesting(nullptr, nullptr);
    EXPECT_EQ(map->Selected(), quake);
    EXPECT_TRUE(WasDrawn(L"QUAKE " + std::to_wstring(quake)));  // the panel's first line
    item = static_cast<int>(posted[0].lParam);
    EXPECT_TRUE(tab.Action(host_, &item));
    posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].lParam, PackCompositeItem(1, quake));
  }
  ReleaseDC(host_, dc);
}

TEST_F(EarthquakeViewsTest, MapKeysAndTouchRegionsNameQuakesBeyondTwoHundredFiftyFive) {
  viewtest::WriteQuakes(ManyQuakes(300));
  CNBConsoleViewEarthquakeMap map;
  int item = 255;
  // Works on a map that was never painted: the limit follows the stored quakes, so the step from
  // 299 is refused and the item stays as it was.
  EXPECT_TRUE(map.NavigateDown(&item, 0));
  EXPECT_EQ(item, 256);
  item = 299;
  EXPECT_FALSE(map.NavigateDown(&item, 0));
  EXPECT_EQ(item, 299);

  CTouchRegionList regions;
  item = 0;
  PaintView(&map, viewtest::kQvga, &item, &regions);
  // Not all 300 quakes need a region. With at least 257 regions and no quake named twice, though,
  // some index must be above 255.
  ASSERT_GT(regions.GetCount(), 256);
  std::vector<int> seen;
  for (int i = 0; i < regions.GetCount(); ++i) {
    const CTouchRegion* region = regions.GetAt(i);
    ASSERT_NE(region, nullptr);
    // Each region carries two items for the same quake, one for the map and one for the list.
    // Packing the quake again and comparing checks the sub-view part as well.
    const int quake = CompositeSubItem(region->location);
    EXPECT_EQ(region->location, PackCompositeItem(0, quake));
    EXPECT_EQ(region->sub, PackCompositeItem(1, quake));
    seen.push_back(quake);
  }
  // Every region its own quake, quakes past 255 among them.
  std::sort(seen.begin(), seen.end());
  // adjacent_find sees only equal neighbours, so the sort has to come first.
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
  EXPECT_GT(seen.back(), 255);
}

TEST_F(EarthquakeViewsTest, ThePanelNamesTheQuakesOwnPlaceOrTheNearestLocationWithinAThousandKm) {
  CWeatherForecast sendai;
  sendai.CityName = L"Sendai";
  sendai.Latitude = 38.27;
  // Locations count longitude positive to the west, the opposite of the quakes: Sendai is -140.87
  // here, while a quake beside it has 140.9.
  sendai.Longitude = -140.87;
  sendai.TimeZoneID = 1;
  sendai.AutoUpdate = true;
  CWeatherForecast lima;
  lima.CityName = L"Lima";
  lima.Latitude = -12.05;
  lima.Longitude = 77.04;
  lima.TimeZoneID = 1;
  // Lima is not updated, so it takes part only when the home index, 1 in this array, points at it.
  lima.AutoUpdate = false;
  CWeatherForecast* locations[] = {&sendai, &lima};
  const std::wstring from = L" from ";
  struct Case {
    const char* what;
    viewtest::Quake quake;
    const wchar_t* place;  // "distance|place|region|code"
    int home;
    std::wstring line;
    bool placeLine;
  };
  // In the first case Sendai is about 100 km from the quake, so the quake's own place at 25 km
  // wins. In the second Sendai is under 10 km away and beats the place at 300 km.
  const Case cases[] = {
      {"its own place nearer",
       {38.0, 142.0, 6},
       L"25|Ishinomaki|Japan|JPISH",
       -1,
       std::wstring(FormatQuakeDistance(25)) + from + L"Ishinomaki, Japan",
       true},
      {"a location nearer than its place", {38.2, 140.9, 6}, L"300|Far|Japan|JPFAR", -1, L"Sendai", false},
      {"no place code: the location", {38.2, 140.9, 6}, L"25|Ishinomaki|Japan|", -1, L"Sendai", false},
      {"nothing within 1000 km", {0, 0, 6}, L"0|||", -1, L"", false},
      {"a location that is not updated counts as home", {-12.1, -77.0, 6}, L"0|||", 1, L"Lima", false},
      {"and not otherwise", {-12.1, -77.0, 6}, L"0|||", -1, L"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CEarthquake quake;
    ASSERT_GE(quake.Parse(viewtest::QuakeText(c.quake, 0, c.place).c_str()), 6);
    const NearestLocation nearest = FindNearestLocation(quake, locations, 2, c.home);
    // Starts as the opposite of the expected answer, so the check fails if the function leaves the
    // flag unwritten.
    bool placeLine = !c.placeLine;
    const std::wstring line(FormatQuakeNearestLine(quake, nearest, locations, 2, &placeLine));
    EXPECT_EQ(placeLine, c.placeLine);
    // A place line or an empty line is compared whole. For a location the distance is formatted
    // from nearest.km, so no computed kilometre figure is fixed here, only that it stays below
    // 1000.
    if (c.placeLine || c.line.empty()) {
      EXPECT_EQ(line, c.line);
    } else {
      EXPECT_EQ(line, std::wstring(FormatQuakeDistance(nearest.km)) + from + c.line);
      EXPECT_LT(nearest.km, 1000);
    }
  }
}

}  // namespace

namespace {

// A one-colour world map picture where map 0 is looked for (qvga: the plain name).
void WriteStockPicture(COLORREF colour) {
  CxImage picture;
  ASSERT_TRUE(picture.Create(512, 408, 24));
  for (int y = 0; y < 408; ++y)
    for (int x = 0; x < 512; ++x) picture.SetPixelColor(x, y, colour);
  const std::filesystem::path host =
      plat::DevicePathToHost(std::wstring(g_paths.IconPath) + L"\\default\\worldmap.jpg");
  std::filesystem::create_directories(host.parent_path());
  const bool existed = std::filesystem::exists(host);
  // Read before the picture is saved, since saving gives the file a new time. Adding two seconds
  // to the old value keeps the times rising even for writes in quick succession.
  const auto before = existed ? std::filesystem::last_write_time(host) : std::filesystem::file_time_type{};
  HBITMAP bitmap = picture.MakeBitmap();
  // The bytes are PNG although the name ends in .jpg.
  ASSERT_TRUE(plat::SaveBitmapPng(bitmap, host));
  DeleteObject(bitmap);
  // A later time than the picture it replaces, whatever the clock's grain.
  if (existed) std::filesystem::last_write_time(host, before + std::chrono::seconds(2));
}

TEST_F(EarthquakeViewsTest, AResetKeepsTheScaledPictureOnlyWhileItsFileIsUnchanged) {
  viewtest::WriteQuakes(ManyQuakes(3));
  // Without the panel nothing of it can cover the sampled pixel.
  g_viewSettings.BXViewSettings |= kViewOptionEarthquakeHidePanel;
  WriteStockPicture(RGB(200, 0, 0));
  CNBConsoleViewEarthquakeMap view;
  int item = 0;
  auto centre = [&] {
    PaintView(&view, viewtest::kQvga, &item);
    const POINT at = view.MapOffset();
    // Samples just below the map's top edge. The three quakes lie between 60 south and 14 north,
    // so their markers stay clear of this point.
    return viewtest::Pixel(canvas_.hdc, viewtest::kQvga.view.left + at.x + view.MapWidth() / 2 + 7,
                           viewtest::kQvga.view.top + at.y + 3);
  };
  // Pixel gives red in the high byte, unlike a COLORREF: RGB(200, 0, 0) reads 0xC80000, as 200 is
  // 0xC8.
  EXPECT_EQ(centre(), 0xC80000u);

  // The same file: the kept picture, even if the file's pixels were changed behind its time.
  const std::filesystem::path host =
      plat::DevicePathToHost(std::wstring(g_paths.IconPath) + L"\\default\\worldmap.jpg");
  const auto written = std::filesystem::last_write_time(host);
  WriteStockPicture(RGB(0, 0, 200));
  // Puts the old time back, so the blue file looks unchanged and the reset must keep the red
  // picture.
  std::filesystem::last_write_time(host, written);
  view.Reset(kChangeEarthquakes);
  EXPECT_EQ(centre(), 0xC80000u);

  // A newer file is loaded again.
  WriteStockPicture(RGB(0, 0, 200));
  view.Reset(kChangeEarthquakes);
  EXPECT_EQ(centre(), 0x0000C8u);

  // Another choice does not take it back.
  view.OnViewCommand(item, nullptr, IDS_EQ_WORLD_MAP_2, 0);
  EXPECT_NE(centre(), 0x0000C8u);
  // Map numbers start at 0, so the menu's second world map is 1.
  EXPECT_EQ(view.PictureMap(), 1);
}

}  // namespace

namespace {

// Reads the top level only; entries inside a submenu would not be found.
std::vector<UINT> MenuIds(HMENU menu) {
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) ids.push_back(GetMenuItemID(menu, i));
  return ids;
}

bool Has(const std::vector<UINT>& ids, UINT id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

TEST_F(EarthquakeViewsTest, ZoomedSouthernQuakesStayOnTheMap) {
  // The painted item is 0, so the quake at 40 south is the selected one.
  viewtest::WriteQuakes({viewtest::QuakeText({-40.0, 20.0, 5.0}), viewtest::QuakeText({-60.0, -60.0, 5.0}),
                         viewtest::QuakeText({40.0, 20.0, 5.0})});
  g_viewSettings.BXViewSettings |= kViewOptionEarthquakeZoom;
  CNBConsoleViewEarthquakeMap view;
  CTouchRegionList regions;
  int item = 0;
  PaintView(&view, viewtest::kQvga, &item, &regions);
  EXPECT_EQ(regions.GetCount(), 3);
  // The selected southern quake's marker is on the doubled map's lower half.
  EXPECT_GT(view.SelectedMarker().y, view.MapHeight());
}

TEST_F(EarthquakeViewsTest, WithoutEarthquakesTheMapIsOnlyAMap) {
  viewtest::WriteQuakes(ManyQuakes(5));
  CNBConsoleViewEarthquakeMap view;
  int item = 0;
  {
    HMENU menu = CreatePopupMenu();
    view.BuildViewMenu(item, menu);
    // Taken with quakes switched on, as proof that the entries missing later were there before.
    const std::vector<UINT> ids = MenuIds(menu);
    DestroyMenu(menu);
    for (UINT id : {IDS_EQ_SHOW_LOCATIONS, IDS_EQ_WORLD_MAP_1, IDS_EQ_WORLD_MAP_2, IDS_EQ_ZOOM,
                    IDS_EQ_HIDE_PANEL, IDS_EQ_ADD_LOCATION})
      EXPECT_TRUE(Has(ids, id)) << id;
    EXPECT_FALSE(Has(ids, IDS_EQ_WORLD_MAP_DOWNLOADED));  // no downloaded world map here
  }
  // The five quakes stay stored; the setting alone has to remove regions, panel and the quake
  // entries of the menu.
  g_updateOptions.ExpireEarthquakes.store(0);
  view.Reset(kChangeEverything);
  CTouchRegionList regions;
  PaintView(&view, viewtest::kQvga, &item, &regions);
  EXPECT_EQ(regions.GetCount(), 0);
  EXPECT_EQ(view.InfoPanel(), nullptr);
  EXPECT_NE(view.FinalMap(), nullptr);
  HMENU menu = CreatePopupMenu();
  view.BuildViewMenu(item, menu);
  const std::vector<UINT> ids = MenuIds(menu);
  DestroyMenu(menu);
  for (UINT id : {IDS_EQ_ZOOM, IDS_EQ_HIDE_PANEL, IDS_EQ_ADD_LOCATION}) EXPECT_FALSE(Has(ids, id)) << id;
  EXPECT_TRUE(Has(ids, IDS_EQ_WORLD_MAP_1));
}

// Sets the file's write time to minutes before the test clock's now (2026-07-14 09:35 UTC).
void SetWrittenMinutesAgo(const wchar_t* devicePath, int minutes) {
  using namespace std::chrono;
  // The minutes may go negative: 120 minutes ago gives 35 - 120 = -85, which is 08:10. from_sys is
  // needed because file times count from their own epoch.
  const sys_time<seconds> now = sys_days{year{2026} / 7 / 14} + hours{9} + std::chrono::minutes{35 - minutes};
  std::filesystem::last_write_time(plat::DevicePathToHost(devicePath), file_clock::from_sys(now));
}

TEST_F(EarthquakeViewsTest, AnOldDownloadedWorldMapGivesWayToTheStockMap) {
  FillDemoDevice();
  g_viewSettings.BXEarthquakeMapSelectedMap = 2;
  const int rate = static_cast<int>(g_updateOptions.GetImageUpdateRate());
  // Keeps rate - 1 above zero, so the fresh file really lies in the past.
  ASSERT_GT(rate, 1);
  CSharedString file;
  ASSERT_TRUE(FindWorldMapImageFile(&file, nullptr, nullptr));

  // One minute inside the update rate is still shown, one minute beyond it is not; the exact limit
  // is left untested.
  SetWrittenMinutesAgo(file, rate - 1);
  CNBConsoleViewEarthquakeMap fresh;
  int item = 0;
  PaintView(&fresh, viewtest::kQvga, &item);
  EXPECT_EQ(fresh.PictureMap(), 2);
  HMENU menu = CreatePopupMenu();
  fresh.BuildViewMenu(item, menu);
  EXPECT_TRUE(Has(MenuIds(menu), IDS_EQ_WORLD_MAP_DOWNLOADED));
  EXPECT_TRUE(Has(MenuIds(menu), IDS_EQ_DOWNLOAD_WORLD_MAP));
  DestroyMenu(menu);

  SetWrittenMinutesAgo(file, rate + 1);
  // A second view, so that a picture kept by the first cannot answer for it.
  CNBConsoleViewEarthquakeMap stale;
  PaintView(&stale, viewtest::kQvga, &item);
  // PictureMap tells which map was painted, so it is 0 here although the setting still asks for 2.
  EXPECT_EQ(stale.PictureMap(), 0);
}

TEST_F(EarthquakeViewsTest, StrongQuakesAreMarkedFromSixPointFiveOn) {
  EXPECT_EQ(std::wstring(FormatQuakeMagnitudeLine(6.4)), L"Mag 6.4");
  // The limit itself counts as strong. 6.5 has an exact binary value, so the comparison does not
  // hang on rounding.
  EXPECT_EQ(std::wstring(FormatQuakeMagnitudeLine(6.5)), L"** Mag 6.5 **");
  EXPECT_EQ(std::wstring(FormatQuakeMagnitudeLine(8.1)), L"** Mag 8.1 **");
}

}  // namespace
