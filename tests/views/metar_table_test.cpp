// The METAR station table: its cell texts, the columns and rows it makes, row heights, header
// changes, activation and the action key, and rows of a location that was reloaded.
#include <gtest/gtest.h>

#include <string>

#include "core/date_time.h"
#include "tests/views/metar_fixture.h"
#include "views/metar_list_view.h"

namespace {

using metartest::MetarWindowTest;
using metartest::SetStations;

// Drives one CNBConsoleViewMetarList in the fixture's host window, with a location of three
// stations. SetUp builds the view and publishes it in g_metarListView and HostedView(); Generate
// then gives it a child list control and painted rows. Layout and cache tests read the child and
// the row counters after that, and notifications go straight into OnNotify instead of through the
// window. The two text tests skip Generate and call the text functions on the fixture's station
// data.
constexpr RECT kQvgaView{0, 20, 240, 268};

class MetarTableTest : public MetarWindowTest {
 protected:
  void SetUp() override {
    MetarWindowTest::SetUp();
    InstallLanguageLibrary();
    // The second station has an empty name on purpose, for the text made of the code alone. Only
    // the first carries a report; its 12/07 is where the 12°C checked below comes from.
    SetStations(Location(), {{L"EGLL", L"London Heathrow", 51.471, 0.462, 12, 11, 11,
                              L"METAR EGLL 101220Z 24010KT 9999 -RA FEW020 SCT035 12/07 Q1013"},
                             {L"EGKK", L"", 51.148, 0.190, 11, 0.2, 16},
                             {L"EGSS", L"London Stansted", 51.885, -0.235, 10, 15, 4}});
    view_ = new CNBConsoleViewMetarList();
    g_metarListView = view_;
    metartest::HostedView() = view_;
  }
  void TearDown() override {
    // The view goes first, while the window and location of the base fixture still exist.
    delete view_;
    MetarWindowTest::TearDown();
  }
  // Builds the cache, activates the view, then builds again with the view active. The pump at the
  // end delivers the pending paints, so the row counters are settled when this returns.
  void Generate() {
    view_->GenerateCache(nullptr, host_, canvas_.dc(), kQvgaView, nullptr, false, Locations(), 1, nullptr);
    view_->Activate(nullptr, host_, canvas_.dc(), kQvgaView, 0);
    view_->GenerateCache(nullptr, host_, canvas_.dc(), kQvgaView, nullptr, false, Locations(), 1, nullptr);
    plat::win::PumpMessages();
  }
  // Asks the child list control itself, so it needs a Generate before it.
  int ColumnWidth(int column) {
    return static_cast<int>(SendMessageW(view_->child, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
  }

  // Owned by the fixture; the two globals set in SetUp hold the same pointer.
  CNBConsoleViewMetarList* view_ = nullptr;
};

TEST_F(MetarTableTest, StationAndTimeTexts) {
  EXPECT_EQ(MetarListStationText(Location()->stations[0]), L"EGLL\nLondon Heathrow");
  EXPECT_EQ(MetarListStationText(Location()->stations[1]), L"EGKK") << "no name: the code alone";

  CWeatherRecord record;
  EXPECT_EQ(MetarListTimeText(record), L"") << "year 0";
  record.time = nbtest::MakeSystemTime(2024, 3, 10, 12, 20);
  const std::wstring today = MetarListTimeText(record);
  // Holds only while the clock reads 10 March 2024. Six characters cover the word and its line
  // break; the time after them is not compared.
  EXPECT_EQ(today.substr(0, 6), L"Today\n") << std::string(today.begin(), today.end());
  record.time = nbtest::MakeSystemTime(2024, 3, 8, 12, 20);
  const std::wstring older = MetarListTimeText(record);
  wchar_t date[64] = {};
  FormatUtcDateTime(&record.time, date, 64, 6);
  // The expected date comes from the same formatter, so no date layout is fixed here. Without a
  // line break find gives npos, npos + 1 wraps to 0, and the whole text would be compared.
  EXPECT_EQ(older.substr(older.find(L'\n') + 1), date) << "the time over the date";
}

TEST_F(MetarTableTest, ValueColumns) {
  const CICAOStation& station = Location()->stations[0];
  CWeatherRecord& record = Location()->stationRecords[0];
  EXPECT_EQ(MetarListValueText(5, station, record, 0), L"12\u00B0C");
  EXPECT_EQ(MetarListValueText(10, station, record, 0), L"70%");
  EXPECT_EQ(MetarListValueText(12, station, record, 0), L"51.471\u00B0");
  EXPECT_EQ(MetarListValueText(13, station, record, 0), L"0.462\u00B0");
  EXPECT_EQ(MetarListValueText(14, station, record, 0), L"12 km");
  // The temperature at the location's elevation: 100 m above the station is colder.
  const std::wstring here = MetarListValueText(7, station, record, 200);
  // Column 5 gave 12°C for this same record; only the column and the last argument, the elevation,
  // differ.
  EXPECT_EQ(here, L"11\u00B0C");
  record.humidity = -9999;
  record.dewPoint.SetInvalid(kInvalidTemperature, kCelsius);
  EXPECT_EQ(MetarListValueText(10, station, record, 0), L"-") << "unknown humidity";
  EXPECT_EQ(MetarListValueText(11, station, record, 0), L"-") << "no dew point";
  record.dewPoint = CMeasurement(-120, kCelsius);
  // Humidity is made known again, so the dash can only come from the dew point of -120.
  record.humidity = 1;
  EXPECT_EQ(MetarListValueText(11, station, record, 0), L"-") << "a dew point below -99";
  // Works on a copy, so the fixture's station keeps its elevation and distance.
  CICAOStation unknown = station;
  unknown.elevation = kStationElevationUnknown;
  unknown.distance = kStationDistanceUnknown;
  EXPECT_EQ(MetarListValueText(15, unknown, record, 0), L"??");
  EXPECT_EQ(MetarListValueText(14, unknown, record, 0), L"??");
}

TEST_F(MetarTableTest, ColumnsRowsAndHeights) {
  Generate();
  ASSERT_NE(view_->child, nullptr);
  EXPECT_EQ(SendMessageW(view_->child, LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_GE(ColumnWidth(0), 40) << "at least 40 px";
  // Stricter than the line before: it shows that the width came from the text and not from the
  // lower limit.
  EXPECT_GT(ColumnWidth(0), 40) << "the widest station text + 8 px";
  EXPECT_GT(ColumnWidth(1), 0);
  EXPECT_EQ(ColumnWidth(5), 50);
  EXPECT_EQ(ColumnWidth(2), 80 + 1) << "80 px and the (empty) icon set's size";
  EXPECT_GE(view_->rowHeight, 32) << "rows are at least 32 px";
  EXPECT_EQ(view_->PaintedRowCount(), 3) << "the shown rows are painted once";
  // RowPaintCount is a running total of paint work, while PaintedRowCount is the number of rows
  // held now. A full repaint must leave the total where it was.
  const int paints = view_->RowPaintCount();
  InvalidateRect(view_->child, nullptr, FALSE);
  plat::win::PumpMessages();
  EXPECT_EQ(view_->RowPaintCount(), paints) << "and afterwards only copied";

  // A resized column frees every row.
  NMHEADERW changed{};
  changed.hdr.code = HDN_ITEMCHANGEDW;
  changed.iItem = 3;
  EXPECT_EQ(view_->OnNotify(0, host_, &changed.hdr), 0);
  // The rows are gone as soon as OnNotify returns; no message is pumped in between.
  EXPECT_EQ(view_->PaintedRowCount(), 0);
  NMHEADERW changing{};
  changing.hdr.code = HDN_ITEMCHANGINGW;
  changing.iItem = 15;
  // For this notification 0 lets the change go ahead, and a nonzero result would block it.
  EXPECT_EQ(view_->OnNotify(0, host_, &changing.hdr), 0) << "every column may change";
}

TEST_F(MetarTableTest, ActivationAndTheActionKeyPostTheDetails) {
  MoveToListIndex(3);
  Generate();
  NMITEMACTIVATE activated{};
  activated.hdr.code = LVN_ITEMACTIVATE;
  // The row lands above the low byte of lParam: 5 << 8 is 0x500, and the 1 added to it gives
  // 0x501.
  activated.iItem = 5;
  EXPECT_EQ(view_->OnNotify(0, host_, &activated.hdr), 1);
  // TabChanges also takes the messages out, which the later check for an empty list relies on.
  std::vector<MSG> changes = TabChanges();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].wParam, 0x103u);
  EXPECT_EQ(changes[0].lParam, 0x501);

  // A value that Action has to overwrite with -1 when nothing is selected.
  int item = 9;
  EXPECT_TRUE(view_->Action(host_, &item)) << "no selection: true, nothing posted";
  EXPECT_EQ(item, -1);
  EXPECT_TRUE(TabChanges().empty());
  // From no selection the first step lands on row 0 and the second on row 1, hence (1 << 8) + 1
  // below.
  view_->NavigateDown(&item, 0);
  view_->NavigateDown(&item, 0);
  EXPECT_TRUE(view_->Action(host_, &item));
  changes = TabChanges();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].lParam, (1 << 8) + 1);
}

TEST_F(MetarTableTest, RowsOfAReloadedLocationPaintBlankAndAreMadeAgain) {
  Generate();
  ASSERT_FALSE(view_->IsDirty());
  // With no painted rows left to copy, the next paint has to go back to the location, whose
  // records count as changed by then.
  view_->FreeRowCache();
  Location()->NoteRecordsChanged();
  InvalidateRect(view_->child, nullptr, FALSE);
  plat::win::PumpMessages();
  EXPECT_TRUE(view_->IsDirty());
  EXPECT_EQ(view_->PaintedRowCount(), 0) << "stale rows are not kept";
  Generate();
  EXPECT_FALSE(view_->IsDirty());
  EXPECT_EQ(view_->PaintedRowCount(), 3);
}

TEST_F(MetarTableTest, AnotherLocationWithAsManyStationsGetsItsOwnRows) {
  Generate();
  CWeatherForecast other;
  other.CityCode = L"OTHER";
  other.listIndex = 0;
  // Three stations again, so a comparison of row counts alone could not tell the two locations
  // apart.
  SetStations(&other,
              {{L"LFPG", L"Paris", 49, -2.5}, {L"LFPO", L"", 48.7, -2.3}, {L"LFPB", L"", 48.9, -2.4}});
  {
    // The pointer is swapped under the lock that guards the location list, and the lock is
    // released before the view reads it.
    CAutoLock lock(g_csLocations);
    cities_[0] = &other;
  }
  view_->GenerateCache(nullptr, host_, canvas_.dc(), kQvgaView, nullptr, false, Locations(), 1, nullptr);
  plat::win::PumpMessages();
  EXPECT_EQ(view_->rowSource.location, &other);
  {
    CAutoLock lock(g_csLocations);
    cities_[0] = Location();
  }
  // Points the view back at the fixture's location, because other is a local and dies at the end
  // of this test.
  view_->GenerateCache(nullptr, host_, canvas_.dc(), kQvgaView, nullptr, false, Locations(), 1, nullptr);
}

TEST_F(MetarTableTest, DirtyReasons) {
  MoveToListIndex(2);
  Generate();
  // The view stands at list index 2, so 0 and 1 name other locations and leave it clean, while 2
  // in the next loop makes it dirty.
  for (int reason : {-3, -4, -6, -7, 0, 1}) {
    // Clears the flag first, so that each reason is judged alone.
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
