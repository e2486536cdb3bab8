// The forecasts view: rows per mode (the chart row over the day modes), the chart row's bars for
// more locations than it has colours, the cell texts of a row, missing values, stale rows.
#include <set>

#include "core/language.h"
#include "platform/gdi/scoped_gdi.h"
#include "tests/views/lists/list_view_fixture.h"
#include "views/forecast_cells.h"
#include "views/nb_console_view_forecasts.h"

namespace viewtest {
namespace {

// Checks the view that lists many locations side by side, one row each, with a chart row above
// them in some modes. SetUp fills four locations with seven days each, one of them not updated
// automatically, and Show hands the whole global list to the view, which picks its rows from it.
// Cell texts are checked through PaintRows, which records what the list draws, and chart bars
// through ChartColours, which draws the chart row into a bitmap and collects its pixels. This
// helper formats expected temperatures with the program's own formatter.
std::wstring Temperature(int value) {
  wchar_t text[kCellTextChars];
  return FormatUserTemperature(CMeasurement(value, 0), text, kCellTextChars);
}

class ForecastsViewTest : public ListViewTest {
 protected:
  void SetUp() override {
    ListViewTest::SetUp();
    // The last value of the Offline entry turns automatic updates off, so four locations give
    // three rows.
    locations_ = InstallLocations({{L"AAA", L"Alpha"},
                                   {L"BBB", L"Bravo", 48.9, 2.3, 1.0f},
                                   {L"OFF", L"Offline", 40.0, -3.7, 1.0f, false},
                                   {L"CCC", L"Charlie", -33.9, 151.2, 10.0f}});
    for (CWeatherForecast* location : locations_) {
      // The last argument is the rain chance, 10 * day, which makes today's 0%: a real value that
      // must be printed and not taken for a missing one.
      for (int day = 0; day < 7; ++day) AddRecord(location, DayRecord(day, 25 + day, 15 + day, 30, 10 * day));
    }
    view_ = std::make_unique<CNBConsoleViewForecasts>();
    g_forecastsListView = view_.get();
    g_hostView = view_.get();
  }
  void TearDown() override {
    // The global is cleared first, so that it does not outlive the view it points at.
    g_hostView = nullptr;
    view_.reset();
    ListViewTest::TearDown();
  }
  int Show(int mode) {
    int item = mode;
    Generate(*view_, &item, g_Cities, g_NumCities);
    return item;
  }
  int Rows() const { return static_cast<int>(SendMessageW(view_->ListWindow(), LVM_GETITEMCOUNT, 0, 0)); }
  void PaintRows() {
    view_->FreeRowCache();
    RecordTexts();
    PaintList(view_->ListWindow());
    plat::SetDrawTextObserverForTesting(nullptr, nullptr);
  }
  // The colours of the chart row drawn on white.
  std::set<COLORREF> ChartColours() {
    const int width = 800;
    const int height = view_->rowHeight;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's context: a new memory context holds a monochrome bitmap, and one made
    // to match it would lose the colours.
    plat::ScopedGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen, width, height));
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap.Get());
    RECT all{0, 0, width, height};
    // A new bitmap has undefined contents, so it is filled to make white the only background
    // colour.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    {
      // The location lock is held just for the drawing, which reads the locations, and not for the
      // slow pixel scan.
      CAutoLock held(g_csLocations);
      view_->DrawRow(dc, 0, false, all);
    }
    std::set<COLORREF> colours;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) colours.insert(GetPixel(dc, x, y));
    }
    // The bitmap is taken out of the context before either is deleted, because GDI does not delete
    // a bitmap that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    return colours;
  }

  std::vector<CWeatherForecast*> locations_;
  std::unique_ptr<CNBConsoleViewForecasts> view_;
};

TEST_F(ForecastsViewTest, OneRowPerAutoUpdatingLocationAndAChartRowOverTheDayModes) {
  for (int mode = 0; mode <= kForecastsLastMode; ++mode) {
    EXPECT_EQ(Show(mode), mode);
    const bool chart = mode >= kForecastsHighLow && mode <= kForecastsHumidity;
    // Three updating locations give three rows, and the chart adds a fourth from high/low through
    // humidity.
    EXPECT_EQ(Rows(), chart ? 4 : 3) << mode;
    EXPECT_EQ(view_->columnsBuiltFor, mode) << mode;
  }
  // Items outside the modes show the current conditions.
  EXPECT_EQ(Show(-1), kForecastsCurrent);
  EXPECT_EQ(Show(10), kForecastsCurrent);
}

TEST_F(ForecastsViewTest, TodayShowsEachLocationsHighLowAndRainChance) {
  Show(kForecastsToday);
  PaintRows();
  for (const wchar_t* name : {L"Alpha", L"Bravo", L"Charlie"}) EXPECT_TRUE(WasDrawn(name)) << name;
  EXPECT_FALSE(WasDrawn(L"Offline"));
  EXPECT_TRUE(WasDrawn(Temperature(25)));
  EXPECT_TRUE(WasDrawn(Temperature(15)));
  CSharedString rain;
  LoadStringResToString(IDS_COL_RAIN, rain);
  EXPECT_TRUE(WasDrawn(std::wstring(L"0% ") + rain.GetBuffer()));
}

TEST_F(ForecastsViewTest, MissingValuesPrintADash) {
  CWeatherRecord bare = DayRecord(0, 0, 0);
  bare.high.SetInvalid(kInvalidTemperature, 0);
  bare.low.SetInvalid(kInvalidTemperature, 0);
  bare.rainProbability = -1;
  bare.humidity = -1;
  InstallLocations({{L"AAA", L"Alpha"}, {L"BBB", L"Bravo"}});
  AddRecord(g_Cities[0], bare);
  // The second location has real values, so the check for 20 shows that gaps in one row leave the
  // next row's texts alone.
  AddRecord(g_Cities[1], DayRecord(0, 20, 10));
  Show(kForecastsToday);
  PaintRows();
  EXPECT_TRUE(WasDrawn(kMissingValue));
  EXPECT_TRUE(WasDrawn(Temperature(20)));
}

TEST_F(ForecastsViewTest, TheChartColoursTheFirstSevenLocationsOnly) {
  std::vector<LocationSpec> specs;
  static const wchar_t* const kNames[] = {L"L1", L"L2", L"L3", L"L4", L"L5", L"L6", L"L7", L"L8", L"L9"};
  for (const wchar_t* name : kNames) specs.push_back({name, name});
  InstallLocations(specs);
  for (int i = 0; i < g_NumCities; ++i) {
    // Each location gets its own level: the seventh has highs from 26 to 32 and a low of 16 on
    // each day.
    for (int day = 0; day < 7; ++day) AddRecord(g_Cities[i], DayRecord(day, 20 + i + day, 10 + i));
  }
  for (int mode : {kForecastsHighLow, kForecastsRain, kForecastsHumidity}) {
    // The modes are generated one after another on the same view, so it is marked dirty to be
    // built anew each time.
    view_->SetDirty(true, kChangeEverything);
    Show(mode);
    ASSERT_EQ(Rows(), 10) << mode;
    const std::set<COLORREF> colours = ChartColours();
    // A set counts a colour as 0 or 1 however many pixels have it, so 1 means that the bar colour
    // occurs somewhere in the chart.
    for (COLORREF colour : kChartColours) EXPECT_EQ(colours.count(colour), 1u) << mode << " " << colour;
    // White, the seven colours and nothing of the rows' own text.
    EXPECT_LE(colours.size(), 1u + kChartLocations) << mode;
  }
  // The names are written in their bar's colour.
  view_->SetDirty(true, kChangeEverything);
  Show(kForecastsHighLow);
  PaintRows();
  ASSERT_NE(FindDrawn(L"L1"), nullptr);
  EXPECT_EQ(FindDrawn(L"L1")->colour, kChartColours[0]);
  ASSERT_NE(FindDrawn(L"L7"), nullptr);
  EXPECT_EQ(FindDrawn(L"L7")->colour, kChartColours[6]);
}

TEST_F(ForecastsViewTest, ReloadedLocationsPaintBlankAndDirtyTheView) {
  Show(kForecastsHighLow);
  view_->SetDirty(false, kChangeEverythingOwn);
  // Only Bravo's records are marked as changed, so the paint has to tell stale rows from current
  // ones row by row.
  locations_[1]->NoteRecordsChanged();
  PaintRows();
  EXPECT_FALSE(WasDrawn(L"Bravo"));
  EXPECT_TRUE(WasDrawn(L"Alpha"));  // other rows are untouched
  EXPECT_TRUE(view_->IsDirty());
  Show(kForecastsHighLow);
  PaintRows();
  EXPECT_TRUE(WasDrawn(L"Bravo"));
  // The location list rebuilt: nothing is read through the old objects.
  InstallLocations({{L"NEW", L"Newton"}});
  view_->FreeRowCache();
  PaintRows();
  EXPECT_FALSE(WasDrawn(L"Alpha"));
}

TEST_F(ForecastsViewTest, OnlyTheAllLocationsReasonsDirtyIt) {
  // Reason 0 names a single location. It dirties the forecast view when that location is on
  // display, but not this one.
  const std::pair<int, bool> cases[] = {{kChangeAllLocationsData, true},
                                        {kChangeEverythingOwn, true},
                                        {kChangeEverything, true},
                                        {kChangeOneLocationWeather, false},
                                        {kChangeEarthquakes, false},
                                        {kChangeImagesAndMaps, false},
                                        {0, false}};
  Show(kForecastsToday);
  for (const auto& [reason, dirty] : cases) {
    view_->SetDirty(false, kChangeEverythingOwn);
    view_->SetDirty(true, reason);
    EXPECT_EQ(view_->IsDirty(), dirty) << reason;
  }
}

TEST_F(ForecastsViewTest, TheTabNeedsTwoAutoUpdatingLocations) {
  // The location argument may be null: the answer comes from the global list, where three
  // locations update automatically.
  EXPECT_TRUE(view_->HasContent(nullptr, 0));
  // Two locations are installed but only one updates automatically, which is too few to compare.
  InstallLocations({{L"AAA", L"Alpha"}, {L"OFF", L"Offline", 40.0, -3.7, 1.0f, false}});
  EXPECT_FALSE(view_->HasContent(nullptr, 0));
}

}  // namespace
}  // namespace viewtest
