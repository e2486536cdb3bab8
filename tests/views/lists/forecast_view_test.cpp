// The forecast view: rows and columns of each mode, its dirty reasons, menus, commands and keys,
// the row height, and the texts each cell draws.
#include <algorithm>

#include "core/date_time.h"
#include "core/language.h"
#include "platform/win/menu.h"
#include "tests/views/lists/list_view_fixture.h"
#include "views/nb_console_view_forecast.h"
#include "weatherdata/derived_weather.h"
#include "weatherdata/units.h"

namespace viewtest {
namespace {

// Drives a real forecast view through a test host and checks what its list control holds and what
// it draws. SetUp installs two locations, gives records to the first alone and points two globals
// at the view. Show generates one mode, which builds the rows and columns; Rows and ColumnWidth
// then ask the list window itself, and PaintRows repaints it and records the texts. A test that
// swaps view_ for a new one points g_hostView at it again, and the pressure and width tests mark
// the view dirty between changing the records and showing the mode again.
class ForecastViewTest : public ListViewTest {
 protected:
  void SetUp() override {
    ListViewTest::SetUp();
    locations_ = InstallLocations({{L"TEST", L"Testford"}, {L"NORD", L"Nordby", 78.2, -15.6, 1.0f}});
    // Days 0 to 6 get highs 25 to 31 and lows 15 to 21, so each row has its own temperature pair
    // and a test can count how often one pair is drawn.
    for (int day = 0; day < 7; ++day) AddRecord(locations_[0], DayRecord(day, 25 + day, 15 + day));
    // The value 18 + hour % 5 cycles through 18 to 22: hour 4 gives 22 and hour 5 gives 18 again.
    // Nordby gets no records, so it serves as the location without timed data.
    for (int hour = 1; hour <= 24; ++hour) AddRecord(locations_[0], TimedRecord(hour, 18 + hour % 5));
    view_ = std::make_unique<CNBConsoleViewForecast>();
    g_forecastListView = view_.get();
    g_hostView = view_.get();
  }
  void TearDown() override {
    // Cleared before the view is destroyed, so that the global does not point at a dead object
    // while the list window goes.
    g_hostView = nullptr;
    view_.reset();
    ListViewTest::TearDown();
  }
  // A cache generation of the mode for location `index`; returns the item as the view left it.
  int Show(int mode, int index = 0) {
    // Generate takes the item by address and may rewrite it, so a copy is passed and returned:
    // Show(7) gives back 0.
    int item = mode;
    Generate(*view_, &item, &locations_[static_cast<size_t>(index)], 1);
    return item;
  }
  int Rows() const { return static_cast<int>(SendMessageW(view_->ListWindow(), LVM_GETITEMCOUNT, 0, 0)); }
  int ColumnWidth(int column) const {
    return static_cast<int>(
        SendMessageW(view_->ListWindow(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
  }
  // The texts drawn while the list paints its rows.
  void PaintRows() {
    // A row that already has its picture is only copied to the screen and draws no text. Freeing
    // the pictures first makes each visible row go through its drawing code while the texts are
    // recorded.
    view_->FreeRowCache();
    RecordTexts();
    PaintList(view_->ListWindow());
    // Ends the recording, so that later drawing does not add to the texts under test.
    plat::SetDrawTextObserverForTesting(nullptr, nullptr);
  }

  std::vector<CWeatherForecast*> locations_;
  std::unique_ptr<CNBConsoleViewForecast> view_;
};

TEST_F(ForecastViewTest, DaysFromTheLocationsDateOrTimedPeriodsFromNow) {
  for (int mode : {0, 1, 2}) {
    Show(mode);
    EXPECT_EQ(Rows(), 7) << mode;
    EXPECT_EQ(view_->columnsBuiltFor, mode);
  }
  // Hourly: today's day record, then every timed record from now on.
  Show(3);
  // Of the seven day records only today's is listed here, followed by the 24 timed ones: 25 rows.
  EXPECT_EQ(Rows(), 1 + 24);
  EXPECT_EQ(view_->columnsInUse, 6);
  // A mode outside 0..3 shows the summary.
  EXPECT_EQ(Show(7), 0);
  EXPECT_EQ(Rows(), 7);
}

TEST_F(ForecastViewTest, AnEmptyListLeavesTheKeysToModesAndTabs) {
  InstallLocations({{L"NONE", L"Nowhere"}});
  // The list was replaced, so the new location is taken from g_Cities; locations_ still holds the
  // pointers of the fixture's own list.
  CWeatherForecast* empty = g_Cities[0];
  int item = 3;
  Generate(*view_, &item, &empty, 1);
  // A message to a null window also returns 0, so the row count below means something only once
  // the list is known to exist.
  ASSERT_NE(view_->ListWindow(), nullptr);
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(view_->NavigateLeft(&item, 0));  // no row to scroll: the mode goes back
  EXPECT_EQ(item, 2);
  item = 3;
  EXPECT_FALSE(view_->NavigateRight(&item, 0));  // the last mode: the shell moves to the next tab
  EXPECT_EQ(item, 3);
}

TEST_F(ForecastViewTest, DetailsShowThePressureColumnOnlyWhenARecordHasAPressure) {
  // The option has to be set before the view is constructed: the new view has extendedDetails on
  // before any other call is made to it.
  g_viewSettings.BXViewSettings = kViewOptionForecastExtended;
  view_ = std::make_unique<CNBConsoleViewForecast>();
  g_hostView = view_.get();
  ASSERT_TRUE(view_->extendedDetails);
  Show(1);
  // Columns 0 to 5 are in use; the pressure column is number 6 and stays at width 0.
  EXPECT_EQ(view_->columnsInUse, 6);
  EXPECT_EQ(ColumnWidth(6), 0);
  CWeatherRecord withPressure = DayRecord(3, 20, 10);
  withPressure.pressure.Set(1012.0, 0);
  AddRecord(locations_[0], withPressure);
  // Reason 0 matches the index of the location shown, so the view becomes dirty and the next Show
  // sets its columns up again with the pressure in the records.
  view_->SetDirty(true, 0);
  Show(1);
  EXPECT_EQ(view_->columnsInUse, 7);
  EXPECT_GT(ColumnWidth(6), 0);
}

TEST_F(ForecastViewTest, WithoutExtendedDetailsTheWindColumnTakesWhatIsLeft) {
  Show(1);
  EXPECT_EQ(view_->columnsInUse, 4);
  const int others = ColumnWidth(0) + ColumnWidth(1) + ColumnWidth(2);
  // A precondition of the next line: only while the rows fit does the wind column get the full
  // remainder of the 240 px, with nothing kept back for a scroll bar.
  ASSERT_LE(view_->rowHeight * Rows(), viewRect_.bottom - viewRect_.top);
  EXPECT_EQ(ColumnWidth(3), 240 - others);
  // Rows that overflow the view leave the scroll bar's width too.
  for (int day = 7; day < 12; ++day) AddRecord(locations_[0], DayRecord(day, 20, 10));
  view_->SetDirty(true, -2);
  Show(1);
  ASSERT_GT(view_->rowHeight * Rows(), viewRect_.bottom - viewRect_.top);
  // The first three columns keep their widths, so the wind column alone gives up the scroll bar's
  // width.
  EXPECT_EQ(ColumnWidth(3), 240 - others - GetSystemMetrics(SM_CXVSCROLL));
}

// One reason given to a clean view. With locationShown false nothing is generated first, so the
// view has no location of its own to compare the reason with.
struct DirtyCase {
  bool locationShown;
  int reason;
  bool dirty;
};

TEST_F(ForecastViewTest, ItIsDirtiedByItsOwnLocationAndTheGeneralReasons) {
  // Location 0 is the one shown, so reason 0 dirties the view and reason 1 does not. With no
  // location shown, reason 1 dirties it as well. The negative reasons are general ones, of which
  // -5, -2 and -1 count for this view.
  const DirtyCase cases[] = {{true, -5, true}, {true, -2, true},  {true, -1, true},  {true, 0, true},
                             {true, 1, false}, {true, -6, false}, {true, -7, false}, {true, -4, false},
                             {false, 1, true}, {false, -3, false}};
  for (const DirtyCase& c : cases) {
    // A new view for each case, since a location shown by an earlier case would otherwise still be
    // set when locationShown is false.
    view_ = std::make_unique<CNBConsoleViewForecast>();
    g_hostView = view_.get();
    if (c.locationShown) Show(0);
    // Clears the flag first, so that what is read afterwards comes from the reason under test
    // alone.
    view_->SetDirty(false, -2);
    view_->SetDirty(true, c.reason);
    EXPECT_EQ(view_->IsDirty(), c.dirty) << c.locationShown << " " << c.reason;
  }
}

TEST_F(ForecastViewTest, ModeCommandsAskTheMainWindowAndTheExtendedOptionFlips) {
  Show(0, 1);
  EXPECT_TRUE(view_->OnViewCommand(0, host_, IDS_FORECAST_MODE_SUN_MOON, 0));
  EXPECT_TRUE(view_->OnViewCommand(0, host_, IDS_FORECAST_MODE_HOURLY, 0));
  // The mode commands post their request and do not switch the mode themselves; the messages
  // arrive in g_hostPosted once the queue is pumped.
  plat::win::PumpMessages();
  ASSERT_EQ(g_hostPosted.size(), 2u);
  EXPECT_EQ(g_hostPosted[0].message, m_BX_Msg_LocationAndSelectedTabChanged);
  // The value is 513. Its low byte, 1, is the index of Nordby, which Show(0, 1) put on display;
  // lParam carries the mode asked for, 2 for sun and moon and 3 for hourly.
  EXPECT_EQ(g_hostPosted[0].wParam, static_cast<WPARAM>((2 << 8) + 1));
  EXPECT_EQ(g_hostPosted[0].lParam, 2);
  EXPECT_EQ(g_hostPosted[1].lParam, 3);

  view_->SetDirty(false, -2);
  EXPECT_TRUE(view_->OnViewCommand(1, host_, IDS_FORECAST_EXTENDED, 0));
  EXPECT_TRUE(view_->extendedDetails);
  EXPECT_EQ(g_viewSettings.BXViewSettings & kViewOptionForecastExtended, kViewOptionForecastExtended);
  EXPECT_TRUE(view_->IsDirty());
  EXPECT_EQ(Rows(), 0);  // the reset dropped the rows
  // The same command again turns the option off, so it is a toggle and the stored bit follows it
  // both ways.
  EXPECT_TRUE(view_->OnViewCommand(1, host_, IDS_FORECAST_EXTENDED, 0));
  EXPECT_EQ(g_viewSettings.BXViewSettings & kViewOptionForecastExtended, 0u);
  EXPECT_FALSE(view_->OnViewCommand(1, host_, 12345, 0));
}

TEST_F(ForecastViewTest, TheViewMenuOffersHourlyOnlyWithALiveTimedRecord) {
  Show(1);
  HMENU menu = CreatePopupMenu();
  EXPECT_TRUE(view_->BuildViewMenu(1, menu));
  // Summary, details (checked), sun and moon, hourly, and the options popup of mode 1.
  ASSERT_EQ(GetMenuItemCount(menu), 5);
  EXPECT_EQ(GetMenuItemID(menu, 3), static_cast<UINT>(IDS_FORECAST_MODE_HOURLY));
  EXPECT_EQ(GetMenuState(menu, IDS_FORECAST_MODE_DETAILS, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(GetMenuState(menu, IDS_FORECAST_MODE_SUMMARY, MF_BYCOMMAND) & MF_CHECKED, 0u);
  // The popup is reached by its position, 4, because a submenu entry has no command id to look it
  // up by.
  HMENU options = GetSubMenu(menu, 4);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(GetMenuItemID(options, 0), static_cast<UINT>(IDS_FORECAST_EXTENDED));
  // Destroys the options popup along with the menu that holds it, so options must not be used or
  // destroyed after this.
  DestroyMenu(menu);

  Show(0, 1);  // Nordby has no timed record
  menu = CreatePopupMenu();
  view_->BuildViewMenu(0, menu);
  // Two entries fewer than above: no hourly entry without a timed record, and no options popup in
  // mode 0.
  EXPECT_EQ(GetMenuItemCount(menu), 3);
  DestroyMenu(menu);
  EXPECT_FALSE(view_->BuildViewMenu(0, nullptr));
}

TEST_F(ForecastViewTest, KeysStepTheModesAfterTheListsOwnScroll) {
  Show(0);
  int item = 0;
  EXPECT_FALSE(view_->NavigateLeft(&item, 0));
  EXPECT_TRUE(view_->NavigateRight(&item, 0));
  EXPECT_EQ(item, 1);
  // The item is set by hand while the view still shows mode 0. The keys step from the item passed
  // in, not from the mode generated last: 3 stays 3 on the right key and becomes 2 on the left.
  item = 3;
  EXPECT_FALSE(view_->NavigateRight(&item, 0));
  EXPECT_TRUE(view_->NavigateLeft(&item, 0));
  EXPECT_EQ(item, 2);
  // Next steps the modes only with its option.
  item = 1;
  // A refused step leaves the item at 1, which is why the accepted one below ends at 2.
  EXPECT_FALSE(view_->Next(&item));
  g_viewSettings.BXViewSettings = kViewOptionNextStepsModes;
  EXPECT_TRUE(view_->Next(&item));
  EXPECT_EQ(item, 2);
  item = 3;
  EXPECT_FALSE(view_->Next(&item));
}

TEST_F(ForecastViewTest, TheTabIsOfferedOnlyForALocationWithAForecast) {
  EXPECT_TRUE(view_->HasContent(locations_[0], 0));
  // The day and timed records are still in place, so it is ForecastSource being 0 that takes the
  // tab away.
  locations_[0]->ForecastSource = 0;
  EXPECT_FALSE(view_->HasContent(locations_[0], 0));
  EXPECT_FALSE(view_->HasContent(nullptr, -1));
}

TEST_F(ForecastViewTest, RowsAreAtLeastThreeLinesHighAndTheSunModeFortyOnePixels) {
  Show(0);
  MEASUREITEMSTRUCT measure{ODT_LISTVIEW, 0, 0, 0, 0, 0};
  EXPECT_EQ(view_->OnMeasureItem(0, host_, &measure), 1);
  // 3.2 * 8 + 9 is 34.6, which the cast cuts to 34.
  EXPECT_EQ(measure.itemHeight, static_cast<UINT>(3.2 * 8 + 9));  // no icon set: the text decides
  EXPECT_EQ(view_->rowHeight, static_cast<int>(measure.itemHeight));
  // The height follows the mode last shown, since the call below passes the same first argument,
  // 0, as the one above.
  Show(2);
  EXPECT_EQ(view_->OnMeasureItem(0, host_, &measure), 1);
  EXPECT_EQ(measure.itemHeight, 41u);
  // The preset height of 7 shows that a request for another control type is answered with 0 and
  // left untouched.
  MEASUREITEMSTRUCT other{ODT_LISTBOX, 0, 0, 0, 7, 0};
  EXPECT_EQ(view_->OnMeasureItem(0, host_, &other), 0);
  EXPECT_EQ(other.itemHeight, 7u);
}

TEST_F(ForecastViewTest, ASummaryRowShowsItsDateTemperaturesAndRainChance) {
  Show(0);
  PaintRows();
  // 2009-07-12 is a Sunday.
  EXPECT_TRUE(WasDrawn(L"Sun"));
  EXPECT_TRUE(WasDrawn(L"12"));
  EXPECT_TRUE(WasDrawn(L"Jul"));
  wchar_t pair[64];
  // The expected text comes from the formatter itself, so the test does not spell out units or
  // separators.
  FormatTemperaturePair(CMeasurement(25, 0), CMeasurement(15, 0), pair, 64);
  EXPECT_TRUE(WasDrawn(pair));
  EXPECT_TRUE(WasDrawn(L"20% Rain"));
  EXPECT_TRUE(WasDrawn(L"Sunny") || WasDrawn(L"Partly cloudy"));
  // Without wind chill or heat index the feels-like pair repeats the temperatures: not drawn twice.
  EXPECT_EQ(std::count_if(g_drawn.begin(), g_drawn.end(), [&](const Drawn& d) { return d.text == pair; }), 1);
}

TEST_F(ForecastViewTest, MissingValuesPrintADash) {
  InstallLocations({{L"MISS", L"Missing"}});
  CWeatherForecast* location = g_Cities[0];
  CWeatherRecord sparse = DayRecord(0, 20, 10);
  sparse.rainProbability = -1;
  sparse.humidity = -9999;
  sparse.wind = CMeasurement();
  // The valid flag is a stored field, so it is worked out again after the values it may depend on
  // were changed.
  sparse.valid = sparse.IsValid();
  AddRecord(location, sparse);
  int item = 1;
  Generate(*view_, &item, &location, 1);
  PaintRows();
  // Rain chance, humidity and the wind's direction and speed.
  EXPECT_EQ(std::count_if(g_drawn.begin(), g_drawn.end(), [](const Drawn& d) { return d.text == L"-"; }), 4);
  // A summary row prints no rain chance at all.
  item = 0;
  Generate(*view_, &item, &location, 1);
  PaintRows();
  EXPECT_FALSE(std::any_of(g_drawn.begin(), g_drawn.end(),
                           [](const Drawn& d) { return d.text.find(L"Rain") != std::wstring::npos; }));
}

TEST_F(ForecastViewTest, PolarDayAndPolarNightHaveFullAndEmptyDays) {
  struct Case {
    double latitude;
    const wchar_t* day;
    const wchar_t* night;
  };
  // The fixture's date is in July: at 78.2 north the sun does not set and the day is full, while
  // at 78.2 south it does not rise and the night is.
  for (const Case& c : {Case{78.2, L"23:59", L"00:00"}, Case{-78.2, L"00:00", L"23:59"}}) {
    InstallLocations({{L"POLE", L"Pole", c.latitude, -15.6, 1.0f}});
    CWeatherForecast* location = g_Cities[0];
    AddRecord(location, DayRecord(0, 5, -2));
    view_ = std::make_unique<CNBConsoleViewForecast>();
    g_hostView = view_.get();
    int item = 2;
    Generate(*view_, &item, &location, 1);
    PaintRows();
    const Drawn* day = nullptr;
    const Drawn* night = nullptr;
    // Texts are assigned to columns by their left edge: column 3 holds the day length, and what
    // starts further right belongs to the night. If several texts start in one column, the last
    // one drawn is kept.
    for (const Drawn& d : g_drawn) {
      const int x = d.rect.left;
      if (x >= ColumnWidth(0) + ColumnWidth(1) + ColumnWidth(2) &&
          x < ColumnWidth(0) + ColumnWidth(1) + ColumnWidth(2) + ColumnWidth(3))
        day = &d;
      if (x >= ColumnWidth(0) + ColumnWidth(1) + ColumnWidth(2) + ColumnWidth(3)) night = &d;
    }
    ASSERT_NE(day, nullptr) << c.latitude;
    ASSERT_NE(night, nullptr) << c.latitude;
    EXPECT_EQ(day->text, c.day) << c.latitude;
    EXPECT_EQ(night->text, c.night) << c.latitude;
  }
}

TEST_F(ForecastViewTest, ARowOfAReloadedLocationPaintsBlankUntilTheRowsAreBuiltAgain) {
  Show(0);
  view_->FreeRowCache();
  // The view starts clean, so the dirty flag checked below can only have been set by the change of
  // records or by the paint that noticed it.
  view_->SetDirty(false, -2);
  locations_[0]->NoteRecordsChanged();  // as a reload by the data worker
  PaintRows();
  EXPECT_EQ(view_->PaintedRowCount(), 0);
  EXPECT_FALSE(WasDrawn(L"Sun"));
  EXPECT_TRUE(view_->IsDirty());
  // Generating again ties the rows to the changed records, after which the same paint draws them.
  Show(0);
  PaintRows();
  EXPECT_GT(view_->PaintedRowCount(), 0);
  EXPECT_TRUE(WasDrawn(L"Sun"));
}

TEST_F(ForecastViewTest, TheTitleNamesTheLocationAndTheMode) {
  Show(2, 1);
  CSharedString title, subtitle, icon;
  // These start with values other than the expected ones, so the checks below fail if GetTitle
  // leaves one of them unset.
  bool withTime = false;
  int iconIndex = 0, right = 0;
  EXPECT_TRUE(view_->GetTitle(2, title, subtitle, withTime, iconIndex, icon, right));
  EXPECT_STREQ(title.GetBuffer(), L"Nordby Forecast");
  CSharedString mode;
  LoadStringResToString(IDS_FORECAST_MODE_SUN_MOON, mode);
  EXPECT_STREQ(subtitle.GetBuffer(), mode.GetBuffer());
  EXPECT_TRUE(withTime);
  EXPECT_EQ(iconIndex, 124);
  EXPECT_EQ(right, -1);
  // After the location list was rebuilt the old object is no longer read.
  InstallLocations({{L"NEW", L"Newton"}});
  EXPECT_TRUE(view_->GetTitle(2, title, subtitle, withTime, iconIndex, icon, right));
  EXPECT_STREQ(title.GetBuffer(), L"");
}

}  // namespace
}  // namespace viewtest
