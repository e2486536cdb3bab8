// The maps overview over fixture locations in a real list control: which locations get a row,
// the columns, the row's text and thumbnails, activation and the selection mark, the row height,
// which reasons free which rows, the one-row refresh after a reload, refused column changes,
// when the tab is offered, and rows whose location went.
#include <gtest/gtest.h>

#include <vector>

#include "core/auto_lock.h"
#include "core/window_messages.h"
#include "tests/views/maps_test_support.h"
#include "views/nb_console_view_list.h"
#include "views/nb_console_view_maps_com.h"
#include "weatherdata/location_list.h"

namespace {

using mapstest::MapSpec;
using mapstest::Near;
using mapstest::ThumbnailColour;

// Drives a CNBConsoleViewMapsCom against a real list control in a main window and checks what it
// measures, posts and paints. A test stores locations, loads them, and calls Generate, which
// builds the view's cache under the location lock and then lets the list paint. The list's parent
// messages come back through RoutingProc, which hands them to g_view, so that pointer has to
// follow the life of the fixture's view. Results are read from list messages, screen pixels, paint
// counters and the messages collected in g_tabChanges.
CNBConsoleViewMapsCom* g_view = nullptr;
std::vector<MSG> g_tabChanges;

// The main window's part for the list view: its owner-draw messages go to the view, and the
// tab-change messages it posts are kept.
LRESULT CALLBACK RoutingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The view is asked first; when the dispatch returns true it has answered, and result is the
  // reply the list gets.
  LRESULT result = 0;
  if (DispatchListParentMessage(g_view, hwnd, message, lParam, &result)) return result;
  // The message id is a variable filled in by registration. While it is still 0 it would equal
  // WM_NULL, hence the first test.
  if (message != 0 && message == m_BX_Msg_LocationAndSelectedTabChanged) {
    g_tabChanges.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class MapsOverview : public mapstest::MapsViewTest {
 protected:
  static void SetUpTestSuite() {
    MapsViewTest::SetUpTestSuite();
    // A window class of its own, because the base suite's main window goes straight to
    // DefWindowProc and would leave the rows unmeasured and undrawn.
    WNDCLASSW routing{};
    routing.lpfnWndProc = &RoutingProc;
    routing.lpszClassName = L"MapsOverviewMain";
    RegisterClassW(&routing);
  }
  void SetUp() override {
    // The base comes first: it registers the message ids and installs the language and graphics
    // libraries before the view exists.
    MapsViewTest::SetUp();
    // Below the shell's task bar, so that the list is all on the screen.
    main_ = CreateWindowExW(0, L"MapsOverviewMain", L"Brevix", WS_VISIBLE, 0, 30, 240, 260, nullptr, nullptr,
                            nullptr, nullptr);
    view_ = std::make_unique<CNBConsoleViewMapsCom>();
    g_view = view_.get();
    g_mapsComListView = view_.get();
    g_tabChanges.clear();
  }
  void TearDown() override {
    // The view goes while main_ and the installed libraries still exist. g_view is cleared before
    // DestroyWindow, whose messages still pass through RoutingProc.
    view_.reset();
    g_view = nullptr;
    DestroyWindow(main_);
    MapsViewTest::TearDown();
  }

  // The cache generation as the shell makes it for an all-locations view, then the list paints.
  void Generate() {
    {
      // GenerateCache is given g_Cities itself, so the lock covers the call. The inner block
      // releases it before the list paints.
      CAutoLock locations(g_csLocations);
      view_->GenerateCache(nullptr, main_, nullptr, ViewRect(), nullptr, false, g_Cities, g_NumCities,
                           nullptr);
    }
    // UpdateWindow paints what is invalid at once; the pump then delivers whatever was posted
    // meanwhile.
    UpdateWindow(view_->ListWindow());
    plat::win::PumpMessages();
  }
  HWND List() const { return view_->ListWindow(); }
  int Rows() const { return static_cast<int>(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0)); }
  // The row's lParam, which is the location's index in g_Cities. It differs from the row number as
  // soon as an earlier location has no row.
  int RowData(int row) const {
    LVITEMW entry{};
    entry.mask = LVIF_PARAM;
    entry.iItem = row;
    SendMessageW(List(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry));
    return static_cast<int>(entry.lParam);
  }
  RECT RowRect(int row) const {
    RECT r{};
    // LVM_GETITEMRECT reads the wanted part from left and then overwrites the whole rectangle.
    r.left = LVIR_BOUNDS;
    SendMessageW(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    // Only the corner is converted to screen coordinates; width and height are carried over, since
    // Screen reads pixels of the screen and not of the list.
    POINT origin{r.left, r.top};
    ClientToScreen(List(), &origin);
    return RECT{origin.x, origin.y, origin.x + (r.right - r.left), origin.y + (r.bottom - r.top)};
  }
  // The text's black, not a background.
  static bool IsInk(COLORREF c) { return GetRValue(c) < 0x60 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60; }
  COLORREF Screen(int x, int y) const {
    // ScreenPixel has red in the high byte and COLORREF has it in the low one, so 0x0AC81E becomes
    // RGB(10, 200, 30).
    const std::uint32_t rgb = plat::win::ScreenPixel(x, y);
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }
  // Hands the view the notification directly, without a click, so that a row or column the list
  // does not have can be tried too.
  LRESULT Activate(int row, int column) {
    NMITEMACTIVATE activate{};
    activate.hdr.hwndFrom = List();
    activate.hdr.code = LVN_ITEMACTIVATE;
    activate.iItem = row;
    activate.iSubItem = column;
    return view_->OnNotify(0, main_, &activate.hdr);
  }
  std::vector<MSG> TabChanges() {
    // The view posts its tab change, so it reaches RoutingProc only when the queue is pumped.
    plat::win::PumpMessages();
    return g_tabChanges;
  }
  void AddStamped(const std::string& code, const std::vector<MapSpec>& maps,
                  const char* stamp = "2026/1/10 8:30:0", const char* autoUpdate = "1") {
    // AddLocation stores AutoUpdate as 1; the second text goes to the same key afterwards and
    // replaces it with the caller's value.
    AddLocation(code, maps);
    nbtest::ApplyRegBody("[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel\\" + code +
                         "]\n\"ImageDownloadTimeStamp\"=\"" + stamp + "\"\n\"AutoUpdate\"=\"" + autoUpdate +
                         "\"\n");
  }
  void Load() {
    LoadLocations();
    CAutoLock locations(g_csLocations);
    // LoadLocations only sets up the list, so the data of the single locations is loaded here,
    // under the lock that guards the array.
    for (int i = 0; i < g_NumCities; ++i) g_Cities[i]->LoadWeatherData(false);
  }

  HWND main_ = nullptr;
  std::unique_ptr<CNBConsoleViewMapsCom> view_;
};

TEST_F(MapsOverview, EveryAutoUpdatingLocationGetsARowAndTheHomeLocationAlways) {
  AddStamped("HOME", {MapSpec{}}, "2026/1/10 8:30:0", "0");
  AddStamped("OFF", {MapSpec{}}, "2026/1/10 8:30:0", "0");
  AddStamped("ON", {MapSpec{}, MapSpec{}});
  Load();
  Generate();
  ASSERT_NE(List(), nullptr);
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(RowData(0), 0);  // the home location, its index in the array
  EXPECT_EQ(RowData(1), 2);
  // Stored as 0 above, yet on by now: the home location cannot be left out of the updates.
  EXPECT_TRUE(g_Cities[0]->AutoUpdate);
  // The location with the most maps decides: ON has two, HOME one.
  EXPECT_EQ(view_->ThumbnailColumns(), 2);
}

TEST_F(MapsOverview, TheColumnsAreTheNamesAThumbnailEachAndTheRestOfTheView) {
  AddStamped("COLS", {MapSpec{}, MapSpec{}, MapSpec{}});
  AddStamped("TWO", {MapSpec{}});
  Load();
  Generate();
  const int first = view_->FirstColumnWidth();
  EXPECT_GT(first, 20);
  // The name column is held to a third of the 240 px view plus 20, so at most 100 px.
  EXPECT_LE(first, 240 / 3 + 20);
  EXPECT_EQ(SendMessageW(List(), LVM_GETCOLUMNWIDTH, 0, 0), first);
  // A 24 px thumbnail and 4 px of space.
  EXPECT_EQ(SendMessageW(List(), LVM_GETCOLUMNWIDTH, 1, 0), 28);
  EXPECT_EQ(SendMessageW(List(), LVM_GETCOLUMNWIDTH, 2, 0), 28);
  const int scrollBar = GetSystemMetrics(SM_CXVSCROLL);
  // The third map's column takes what is left: 240 less the scroll bar, the names and two
  // thumbnail columns of 28.
  EXPECT_EQ(SendMessageW(List(), LVM_GETCOLUMNWIDTH, 3, 0), 240 - scrollBar - first - 56);
  // No column can be resized.
  HDITEMW item{};
  item.mask = HDI_WIDTH;
  item.cxy = 50;
  NMHEADERW change{};
  change.hdr.code = HDN_ITEMCHANGINGW;
  change.iItem = 1;
  change.pitem = &item;
  // A header that gets TRUE for HDN_ITEMCHANGING drops the change.
  EXPECT_EQ(view_->OnNotify(0, main_, &change.hdr), 1);
}

TEST_F(MapsOverview, ARowShowsTheEnabledMapsThumbnailsSideBySide) {
  MapSpec off;
  off.enabled = false;
  AddStamped("THREE", {off, MapSpec{}, MapSpec{}});
  AddStamped("OTHER", {MapSpec{}});
  Load();
  Generate();
  const RECT row = RowRect(0);
  const int first = view_->FirstColumnWidth();
  // The middle of the row without its lowest two pixels; 12 px into a column is the middle of a 24
  // px thumbnail.
  const int y = row.top + (row.bottom - row.top - 2) / 2;
  // Map 1 at the first thumbnail column, map 2 right after it; map 0 leaves no gap.
  EXPECT_TRUE(Near(Screen(row.left + first + 12, y), ThumbnailColour(1)))
      << std::hex << Screen(row.left + first + 12, y);
  EXPECT_TRUE(Near(Screen(row.left + first + 28 + 12, y), ThumbnailColour(2)));
  EXPECT_FALSE(Near(Screen(row.left + first + 56 + 12, y), ThumbnailColour(2)));
  // The name with the image time: three lines of text in the first column.
  int darkRows = 0;
  // Counts the pixel lines of the row that hold ink anywhere in the name column.
  for (int yy = row.top; yy < row.bottom; ++yy) {
    bool dark = false;
    for (int x = row.left; x < row.left + first && !dark; ++x) dark = IsInk(Screen(x, yy));
    darkRows += dark;
  }
  // The list font's lines are 8 px high, so two lines of text could fill 16 pixel lines at most;
  // more than 18 needs the third.
  EXPECT_GT(darkRows, 18);
}

TEST_F(MapsOverview, TheLocationsCombinedThumbnailIsDrawnWhenItIsThere) {
  AddStamped("COMB", {MapSpec{}, MapSpec{}});
  AddStamped("PLAIN", {MapSpec{}});
  // 50 px wide, so it runs on through the space from 24 to 28 px that separate thumbnails leave,
  // where the test looks at 26.
  WriteSolidJpeg(CacheFile("COMB", L"thumb.jpg"), 50, 24, RGB(10, 200, 30));
  Load();
  Generate();
  const RECT row = RowRect(0);
  const int y = row.top + (row.bottom - row.top - 2) / 2;
  // Where the thumbnails of the maps would leave a gap, the combined picture goes on.
  EXPECT_TRUE(Near(Screen(row.left + view_->FirstColumnWidth() + 26, y), RGB(10, 200, 30)));
}

TEST_F(MapsOverview, WithoutAnImageTimeSince2007TheRowShowsTheNameAlone) {
  // One hour before 2007 begins.
  AddStamped("OLD", {MapSpec{}}, "2006/12/31 23:0:0");
  AddStamped("NEW", {MapSpec{}});
  Load();
  Generate();
  auto textRows = [this](int row) {
    const RECT r = RowRect(row);
    int dark = 0;
    for (int yy = r.top; yy < r.bottom; ++yy) {
      bool any = false;
      for (int x = r.left; x < r.left + view_->FirstColumnWidth() && !any; ++x) any = IsInk(Screen(x, yy));
      dark += any;
    }
    return dark;
  };
  // A single 8 px line stays under 12, three lines come to more than 18.
  EXPECT_LT(textRows(0), 12);
  EXPECT_GT(textRows(1), 18);
}

TEST_F(MapsOverview, ActivatingAThumbnailOpensTheMapsTabAtThatMap) {
  AddStamped("MAPS", {MapSpec{}, MapSpec{}, MapSpec{}});
  AddStamped("NOMAPS", {});
  Load();
  Generate();
  ASSERT_EQ(Rows(), 2);
  // The low byte of wParam is the location and the next byte the tab, so location 0 on the maps
  // tab is 768. lParam is the map, one less than the column, which makes the name column -1.
  struct Case {
    int row, column;
    WPARAM wParam;
    LPARAM lParam;
  } cases[] = {
      {0, 1, (3 << 8) + 0, 0},   // the first thumbnail: map 0
      {0, 3, (3 << 8) + 0, 2},   // the third
      {0, 0, (3 << 8) + 0, -1},  // the name
      {1, 1, 1, 0},              // no maps: the first custom view
  };
  for (const Case& c : cases) {
    g_tabChanges.clear();
    EXPECT_EQ(Activate(c.row, c.column), 1);
    const std::vector<MSG> posted = TabChanges();
    ASSERT_EQ(posted.size(), 1u) << c.row << "," << c.column;
    EXPECT_EQ(posted[0].wParam, c.wParam);
    EXPECT_EQ(posted[0].lParam, c.lParam);
  }
  g_tabChanges.clear();
  // The notification still counts as handled, but nothing may be posted for a row without a
  // location.
  EXPECT_EQ(Activate(7, 1), 1);  // no such row
  EXPECT_TRUE(TabChanges().empty());
}

TEST_F(MapsOverview, TheActionKeyOpensTheMapsOfTheSelectionMarksRow) {
  AddStamped("A", {MapSpec{}});
  AddStamped("B", {MapSpec{}});
  Load();
  Generate();
  int item = 0;
  EXPECT_FALSE(view_->Action(main_, &item));  // no mark yet
  // The mark goes to row 1, so the message must carry location 1, with map 0 as the map to open.
  SendMessageW(List(), LVM_SETSELECTIONMARK, 0, 1);
  ASSERT_TRUE(view_->Action(main_, &item));
  const std::vector<MSG> posted = TabChanges();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].wParam, static_cast<WPARAM>((3 << 8) + 1));
  EXPECT_EQ(posted[0].lParam, 0);
}

TEST_F(MapsOverview, TheRowIsAsHighAsAThumbnailOrThreeLinesOfTheListFont) {
  AddStamped("H1", {MapSpec{}});
  AddStamped("H2", {MapSpec{}});
  Load();
  Generate();
  MEASUREITEMSTRUCT measure{};
  measure.CtlType = ODT_LISTVIEW;
  view_->OnMeasureItem(0, main_, &measure);
  // 3 x 8 + 15 = 39, which is more than the 24 + 4 a thumbnail needs.
  EXPECT_EQ(measure.itemHeight, 3u * static_cast<UINT>(view_->font.lineHeight) + 15u);
  EXPECT_EQ(measure.itemHeight, 39u);
  g_options.ThumbnailSize = 60;
  view_->OnMeasureItem(0, main_, &measure);
  // Now the thumbnail wins: 60 + 4 = 64 against 39.
  EXPECT_EQ(measure.itemHeight, 64u);
  EXPECT_EQ(view_->rowHeight, 64);
  // An owner-draw request of another control type must leave the height it came with.
  measure.CtlType = ODT_LISTBOX;
  measure.itemHeight = 5;
  view_->OnMeasureItem(0, main_, &measure);
  EXPECT_EQ(measure.itemHeight, 5u);
}

TEST_F(MapsOverview, EachReasonFreesItsRows) {
  AddStamped("R0", {MapSpec{}});
  AddStamped("R1", {MapSpec{}});
  AddStamped("R2", {MapSpec{}});
  Load();
  // Four negative reasons empty the cache and four leave it alone; a reason from 0 up is a
  // location index and frees that row only, so 1 keeps two of three.
  struct Case {
    int reason, kept;
  } cases[] = {{-7, 0}, {-6, 0}, {-2, 0}, {-1, 0}, {-5, 3}, {-4, 3}, {-3, 3}, {-8, 3}, {1, 2}};
  for (const Case& c : cases) {
    Generate();
    // The case before may have freed rows, so all are painted again to start from three.
    InvalidateRect(List(), nullptr, FALSE);
    UpdateWindow(List());
    ASSERT_EQ(view_->PaintedRowCount(), 3);
    view_->FreeRowCache(c.reason);
    EXPECT_EQ(view_->PaintedRowCount(), c.kept) << c.reason;
  }
}

TEST_F(MapsOverview, AReloadOfOneLocationRepaintsOnlyItsRow) {
  AddStamped("W0", {MapSpec{}});
  AddStamped("W1", {MapSpec{}});
  AddStamped("W2", {MapSpec{}});
  Load();
  Generate();
  ASSERT_EQ(view_->PaintedRowCount(), 3);
  const int painted = view_->RowPaintCount();
  {
    // As the data worker does it: the location reloaded, then the current view told.
    CAutoLock locations(g_csLocations);
    g_Cities[1]->LoadWeatherData(false);
    // Location 1's row is freed and invalidated, but the view does not turn dirty, which would
    // mean a whole new cache.
    view_->SetDirty(true, 1);
  }
  EXPECT_FALSE(view_->IsDirty());
  EXPECT_EQ(view_->PaintedRowCount(), 2);
  plat::win::PumpMessages();
  // One more paint than before: the other two rows came through untouched.
  EXPECT_EQ(view_->RowPaintCount(), painted + 1);
  EXPECT_EQ(view_->PaintedRowCount(), 3);
  view_->SetDirty(true, -5);  // not one of this view's reasons
  EXPECT_FALSE(view_->IsDirty());
  view_->SetDirty(true, -6);
  EXPECT_TRUE(view_->IsDirty());
}

TEST_F(MapsOverview, TheTabIsOfferedForTwoAutoUpdatingLocationsWithAMap) {
  AddStamped("S1", {MapSpec{}});
  Load();
  EXPECT_FALSE(view_->HasContent(nullptr, 0));
  AddStamped("S2", {});
  Load();
  // One map among the two locations is enough; S2 has none.
  EXPECT_TRUE(view_->HasContent(nullptr, 0));
  EXPECT_EQ(GetMaxMapCount(), 1);
  ClearLocationData();
  // AddLocation numbers the CityCode entries from this counter, so starting over replaces entries
  // 1 and 2 instead of adding 3 and 4.
  locations_ = 0;
  AddStamped("S1", {});
  AddStamped("S2", {});
  Load();
  EXPECT_FALSE(view_->HasContent(nullptr, 0));
}

TEST_F(MapsOverview, RowsWhoseLocationsWentPaintBlankUntilTheNextCache) {
  AddStamped("G1", {MapSpec{}});
  AddStamped("G2", {MapSpec{}});
  Load();
  Generate();
  // The worker rebuilds the location list (a third location came).
  AddStamped("G3", {MapSpec{}});
  // The array is built anew while the list's rows still stand for the old one.
  LoadLocations();
  view_->SetDirty(false, -2);
  InvalidateRect(List(), nullptr, FALSE);
  view_->FreeRowCache(-1);
  UpdateWindow(List());
  // Blank rows do not count as painted, and the view asks for a new cache instead of looking up
  // the old locations.
  EXPECT_EQ(view_->PaintedRowCount(), 0);
  EXPECT_TRUE(view_->IsDirty());
  // The reload request of the worker's index reaches no freed array.
  view_->SetDirty(true, 1);
  Load();
  Generate();
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(view_->PaintedRowCount(), 3);
  EXPECT_FALSE(view_->IsDirty());
}

// No Generate here: title, tab and icon must be answered before there is a list or a cache. The
// title names no location because the tab covers them all.
TEST_F(MapsOverview, ATitleAndATabOfItsOwn) {
  CSharedString title, subtitle, file, label, image;
  bool showsTime = true;
  int icon = 0, right = 0, tabIcon = 0;
  ASSERT_TRUE(view_->GetTitle(0, title, subtitle, showsTime, icon, file, right));
  EXPECT_STREQ(title.GetBuffer(), L"Maps");
  EXPECT_TRUE(subtitle.IsEmpty());
  EXPECT_FALSE(showsTime);
  EXPECT_EQ(icon, 127);
  EXPECT_EQ(right, -1);
  ASSERT_TRUE(view_->GetTabLabel(label));
  EXPECT_STREQ(label.GetBuffer(), L"All maps");
  ASSERT_TRUE(view_->GetTabIconId(tabIcon));
  EXPECT_EQ(tabIcon, 127);
  ASSERT_TRUE(view_->GetTabImageName(image));
  EXPECT_STREQ(image.GetBuffer(), L"mapscom_tab");
  EXPECT_TRUE(view_->ShowsAllLocations());
  EXPECT_FALSE(view_->HasLocationMenu());
}

}  // namespace
