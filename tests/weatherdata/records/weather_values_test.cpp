/*
 * Checks how weather values get from registry text into records, and how a record is then chosen
 * for a given moment. Most tests put text values under one key, or build records directly, run a
 * single step (read, scan, sort or choose) and compare the result with a table of cases. The
 * fixture test joins the steps: load, sort, choose the current record, then ask for the record at
 * the fixed time. The last test runs loads against a second process that keeps rewriting the same
 * key. Results depend on the fixed clock, zone and expiry that the base fixture sets, so changing
 * those shifts many expected values.
 */
#include "weatherdata/weather_values.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/registry_access.h"
#include "records_test_support.h"
#include "tests/support/child_processes.h"

using nbtest::At;

namespace {

class WeatherValuesTest : public nbtest::RecordsTest {
 protected:
  // Day(12) gives "2009/7/12|20|10", a day record whose high is 20. An extra that starts with a
  // time, such as " 6:0:0|20", turns it into a timed record.
  static std::wstring Day(int day, const wchar_t* extra = L"|20|10") {
    return L"2009/7/" + std::to_wstring(day) + extra;
  }

  // One write of the updater's: every forecast period, the own report and the forecast stamp of the
  // location, each carrying the generation, in one transaction.
  static bool WriteLocationGeneration(int generation) {
    // The transaction opens before the first value and is committed last, so a reader cannot meet
    // a half-written generation. A failed write returns before the commit.
    plat::RegistryTransaction transaction;
    for (int i = 0; i < 12; ++i) {
      // Adding 1000 and dropping the first digit pads to three digits: 7 becomes 1007 and then
      // WD007.
      const std::wstring name = L"WD" + std::to_wstring(1000 + i).substr(1);
      // The index doubles as the hour, so the twelve periods have different times and do not
      // merge. The generation sits in both the high and the temperature field, which lets the
      // reader check two fields of each period.
      const std::wstring text = L"2009/7/12 " + std::to_wstring(i) + L":0:0|" + std::to_wstring(generation) +
                                L"|10|" + std::to_wstring(generation);
      if (!RegCreateWriteString(kKey, name.c_str(), text.c_str())) return false;
    }
    const std::wstring own = L"2009/7/12 11:50:0| | |" + std::to_wstring(generation);
    // A minute must stay below 60, so generation 61 is stamped as minute 1. The reader has to fold
    // its other values the same way before comparing.
    const std::wstring stamp = L"2009/7/12 11:" + std::to_wstring(generation % 60) + L":0";
    return RegCreateWriteString(kKey, L"MDC", own.c_str()) &&
           RegCreateWriteString(kKey, L"ForecastDownloadTimeStamp", stamp.c_str()) &&
           transaction.Commit() == ERROR_SUCCESS;
  }

  // This is the body of the child process. It loops without end and returns, with 1, when a write
  // fails.
  static int WriteLocationGenerationsFrom(int first) {
    for (int g = first;; ++g) {
      if (!WriteLocationGeneration(g)) return 1;
    }
  }
};

TEST_F(WeatherValuesTest, NumberedNamesTryThreeDigitsFirst) {
  Put(L"WD0", L"2009/7/12|10");
  CWeatherRecord r;
  ASSERT_TRUE(r.ReadForecastRecord(nullptr, kKey, 0, L"WD"));
  EXPECT_DOUBLE_EQ(r.high.value, 10.0) << "WD000 missing: WD0";
  // WD0 is still present, so the 30 read next proves that the padded name takes precedence over
  // the short one.
  Put(L"WD000", L"2009/7/12|30");
  ASSERT_TRUE(r.ReadForecastRecord(nullptr, kKey, 0, L"WD"));
  EXPECT_DOUBLE_EQ(r.high.value, 30.0) << "WD000 first";
  EXPECT_TRUE(r.isForecast);

  CWeatherRecord untouched;
  untouched.temperature.Set(5, 0);
  EXPECT_FALSE(untouched.ReadForecastRecord(nullptr, kKey, 1, L"WD"));
  EXPECT_DOUBLE_EQ(untouched.temperature.value, 5.0) << "a missing value leaves the record as it was";
  // A date with no fields after it is a different case from an absent value: the read fails in
  // both, but here the record also ends up invalid.
  Put(L"WD001", L"2009/7/12");
  EXPECT_FALSE(untouched.ReadForecastRecord(nullptr, kKey, 1, L"WD")) << "present but without any value";
  EXPECT_FALSE(untouched.valid);
}

// Covers which numbered periods a scan accepts and where it ends. Stamps shows the order of the
// resulting list too, which is by date and not by value number.
TEST_F(WeatherValuesTest, ListScanStopsBeyondTenAtTheFirstGap) {
  struct Case {
    const char* name;
    std::vector<std::pair<const wchar_t*, std::wstring>> values;
    std::vector<int> expected;
  };
  // The limits are measured from the last accepted period. With the 12th accepted, the 17th is 5
  // days ahead and skipped, the 16th is 4 ahead and kept, and the 20th is then 4 ahead of the
  // 16th. Looking back from the 14th, the 11th is 3 days older and skipped, while the 12th is
  // exactly 2 older and kept. In the last case both 6:00 records merge into one, and the day
  // record sorts before it.
  const std::vector<Case> cases = {
      {"0..3 then 11: index 10 is missing",
       {{L"WD000", Day(12)},
        {L"WD001", Day(13)},
        {L"WD002", Day(14)},
        {L"WD003", Day(15)},
        {L"WD011", Day(16)}},
       {1299, 1399, 1499, 1599}},
      {"gaps below 10 are tolerated",
       {{L"WD000", Day(12)},
        {L"WD4", Day(13)},
        {L"WD010", Day(14)},
        {L"WD011", Day(15)},
        {L"WD013", Day(16)}},
       {1299, 1399, 1499, 1599}},
      {"an invalid record beyond 10 ends the scan",
       {{L"WD010", Day(12)}, {L"WD011", L"2009/7/13"}, {L"WD012", Day(14)}},
       {1299}},
      // The first period may lie at most 2 days + 4 ahead of now - 2 days: the 17th is too far.
      {"the first period starts soon", {{L"WD000", Day(17)}, {L"WD001", Day(14)}}, {1499}},
      {"each period at most 4 days after the previous",
       {{L"WD000", Day(12)}, {L"WD001", Day(17)}, {L"WD002", Day(16)}, {L"WD003", Day(20)}},
       {1299, 1699, 2099}},
      {"periods more than 2 days older than the previous are skipped",
       {{L"WD000", Day(14)}, {L"WD001", Day(11)}, {L"WD002", Day(12)}, {L"WD003", Day(15)}},
       {1299, 1499, 1599}},
      {"timed and day records of the same date",
       {{L"WD000", Day(12, L" 6:0:0|20")}, {L"WD001", Day(12)}, {L"WD002", Day(12, L" 6:0:0|25")}},
       {1299, 1206}},
  };
  for (const Case& c : cases) {
    // Values of the previous case would otherwise fill the gaps this one depends on. In the first
    // round there may be no key to delete, so the result is not checked.
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
    for (const auto& [name, text] : c.values) Put(name, text.c_str());
    CWeatherRecordList list;
    list.Load(kKey, L"WD", false);
    EXPECT_EQ(nbtest::Stamps(list), c.expected) << c.name;
  }
}

// Index -2 reads the location's own report from MDC, and a station index n reads MD00n with its
// TAF from TDn. Only station 0 falls back to the first forecast period.
TEST_F(WeatherValuesTest, CurrentRecordSources) {
  Put(L"WD000", L"2009/7/12|22|13");
  Put(L"MDC", L"garbage");
  Put(L"MD002", L"2009/7/12 10:50:0| | |18");
  Put(L"TD2", L"121100Z 1212/1318 24010KT");

  CWeatherRecord primary;
  EXPECT_TRUE(primary.ReadCurrentRecord(kKey, -2));
  EXPECT_TRUE(primary.valid) << "a present report is valid whatever it holds";
  EXPECT_FALSE(primary.isForecast);

  CWeatherRecord station0;
  EXPECT_TRUE(station0.ReadCurrentRecord(kKey, 0));
  EXPECT_TRUE(station0.isForecast) << "station 0 without a report takes the first period";
  EXPECT_DOUBLE_EQ(station0.high.value, 22.0);

  // The record starts out valid, so the check below shows that the read itself cleared it.
  CWeatherRecord station1 = nbtest::Rec(2009, 7, 12);
  EXPECT_FALSE(station1.ReadCurrentRecord(kKey, 1));
  EXPECT_FALSE(station1.valid) << "any other station without a report is cleared";

  CWeatherRecord station2;
  // Old TAF text is set first to show that a read replaces it. The second read, after TD2 is
  // deleted, shows that a TAF which is gone from the registry is also removed from the record.
  station2.SetTafText(L"stale");
  EXPECT_TRUE(station2.ReadCurrentRecord(kKey, 2));
  EXPECT_DOUBLE_EQ(station2.temperature.value, 18.0);
  EXPECT_STREQ(station2.GetTafText(), L"121100Z 1212/1318 24010KT") << "TD2 in its plain form";
  RegDeleteValueHKCU(kKey, L"TD2");
  EXPECT_TRUE(station2.ReadCurrentRecord(kKey, 2));
  EXPECT_EQ(station2.GetTafText(), nullptr);
}

// The text holds a day of the month but no month, so the parser has to choose one from today's
// date. Each case pins the clock to its own day.
TEST_F(WeatherValuesTest, ParseMetarDayTimeAcrossMonthEnds) {
  struct Case {
    const char* name;
    SYSTEMTIME today;
    const wchar_t* text;
    float timezone;
    bool ok;
    SYSTEMTIME expected;
  };
  // Read on 12 July, day 11 is yesterday and stays in July, but day 10 is taken as 10 June. A day
  // that does not exist in the chosen month carries over: 30 February 2009 becomes 2 March. Text
  // without a Z is location time, so the zone is subtracted: 01:00 on 1 June at +2 is 23:00 on 31
  // May, and 06:00 at -5 is 11:00.
  const std::vector<Case> cases = {
      {"yesterday", At(2009, 7, 12, 12), L"111130Z 1112/1218", 0, true, At(2009, 7, 11, 11, 30)},
      {"two days back is last month", At(2009, 7, 12, 12), L"101130Z", 0, true, At(2009, 6, 10, 11, 30)},
      {"the 30th read on the 1st", At(2009, 8, 1, 6), L"301130Z", 0, true, At(2009, 7, 30, 11, 30)},
      {"the 31st read on New Year's day", At(2009, 1, 1, 6), L"311800Z", 0, true, At(2008, 12, 31, 18)},
      // February has no 30th: the date carries into March.
      {"the 30th read on the 1st of March", At(2009, 3, 1, 6), L"301130Z", 0, true, At(2009, 3, 2, 11, 30)},
      {"tomorrow stays this month", At(2009, 7, 30, 6), L"311130Z", 0, true, At(2009, 7, 31, 11, 30)},
      {"the 31st of a 30-day month carries", At(2009, 6, 30, 6), L"311130Z", 0, true, At(2009, 7, 1, 11, 30)},
      {"the 31st read on the 1st of a 30-day month", At(2009, 6, 1, 6), L"311800Z", 0, true,
       At(2009, 5, 31, 18)},
      {"location time of last month's 1st", At(2009, 7, 15, 12), L"010100", 2, true, At(2009, 5, 31, 23)},
      {"location time", At(2009, 7, 12, 12), L"121130 1212/1318", 2, true, At(2009, 7, 12, 9, 30)},
      {"location time across midnight", At(2009, 7, 12, 12), L"120030", 1.5f, true, At(2009, 7, 11, 23, 0)},
      {"six digits only", At(2009, 7, 12, 12), L"120600", -5, true, At(2009, 7, 12, 11)},
      {"day 32", At(2009, 7, 12), L"321130Z", 0, false, {}},
      {"day 0", At(2009, 7, 12), L"001130Z", 0, false, {}},
      {"hour 24", At(2009, 7, 12), L"122430Z", 0, false, {}},
      {"minute 60", At(2009, 7, 12), L"121160Z", 0, false, {}},
      {"two numbers", At(2009, 7, 12), L"1211", 0, false, {}},
      {"not a time", At(2009, 7, 12), L"TAF EGLL", 0, false, {}},
  };
  for (const Case& c : cases) {
    plat::SetClockForTesting(c.today);
    // The output starts with a recognisable date, so a rejected text can be shown to leave it
    // untouched.
    SYSTEMTIME out = At(1999, 1, 1);
    EXPECT_EQ(ParseMetarDayTime(c.text, &out, c.timezone), c.ok) << c.name;
    const SYSTEMTIME want = c.ok ? c.expected : At(1999, 1, 1);
    // SYSTEMTIME has no comparison operator, so the fields are compared as a list. Weekday and
    // milliseconds are left out.
    EXPECT_EQ(std::vector<int>({out.wYear, out.wMonth, out.wDay, out.wHour, out.wMinute, out.wSecond}),
              std::vector<int>({want.wYear, want.wMonth, want.wDay, want.wHour, want.wMinute, want.wSecond}))
        << c.name;
  }
}

TEST_F(WeatherValuesTest, SortDropsStaleReportsAndTafs) {
  CWeatherRecord stations[4];
  struct Station {
    SYSTEMTIME time;
    const wchar_t* taf;
    bool keepReport;
    bool keepTaf;
  };
  // The limit for reports is the start of yesterday, not 24 hours: 11 July 00:10 is kept although
  // it is almost 36 hours old, and 10 July 23:50 is dropped. Station 2 has a TAF of today and
  // still loses it, because its report goes. An unreadable TAF is removed while the report beside
  // it stays.
  const Station setup[4] = {
      {At(2009, 7, 12, 10, 50), L"111130Z 1112/1218", true, true},
      {At(2009, 7, 11, 0, 10), L"101130Z 1012/1118", true, false},  // a month old once read
      {At(2009, 7, 10, 23, 50), L"121130Z", false, false},          // report before yesterday
      {At(2009, 7, 12, 6), L"garbage", true, false},
  };
  for (int i = 0; i < 4; ++i) {
    stations[i] = nbtest::Rec(2009, 7, 1);
    stations[i].time = setup[i].time;
    stations[i].SetTafText(setup[i].taf);
  }
  CWeatherRecord primary = nbtest::Rec(2009, 7, 10, 23);
  CWeatherRecordList forecast;
  // The first stamp lies months ahead and is replaced by 11 July 00:00. The second is today's date
  // and must come through unchanged.
  SYSTEMTIME stamps[kStampCount] = {At(2010, 1, 1), At(2009, 7, 12), {}, {}, {}};
  WeatherValuesRefs refs;
  refs.cityCode = L"T";
  refs.stationRecords = stations;
  refs.stationCount = 4;
  refs.primary = &primary;
  refs.forecast = &forecast;
  refs.stamps = stamps;
  EXPECT_TRUE(SortWeatherValues(refs));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(stations[i].valid, setup[i].keepReport) << i;
    EXPECT_EQ(stations[i].GetTafText() != nullptr, setup[i].keepTaf) << i;
  }
  EXPECT_FALSE(primary.valid);
  EXPECT_EQ(std::vector<int>({stamps[0].wYear, stamps[0].wMonth, stamps[0].wDay, stamps[0].wHour}),
            std::vector<int>({2009, 7, 11, 0}))
      << "a stamp more than 7 days ahead becomes yesterday";
  EXPECT_EQ(stamps[1].wDay, 12);
}

// The active index is passed by pointer because choosing a source may also correct it; activeAfter
// checks what the caller is left with.
TEST_F(WeatherValuesTest, ActiveCurrentRecordBySource) {
  struct Case {
    int source;
    int active;
    int stations;
    int expected;  // station index, -2 primary, -1 none
    int activeAfter;
  };
  // Source 1 takes the active station and falls back to the primary when the index is out of
  // range, leaving the index alone. Sources 2 and 3 can pull it into range and write it back: 5
  // with three stations becomes 2, and -4 becomes 0. Source 5 gives the primary even while station
  // 1 is active; sources 0, 6 and -1 give no record.
  const std::vector<Case> cases = {
      {0, 0, 3, -1, 0}, {1, 1, 3, 1, 1},  {1, 5, 3, -2, 5}, {4, -1, 3, -2, -1},
      {1, 0, 0, -2, 0}, {2, 5, 3, 2, 2},  {3, -4, 3, 0, 0}, {2, 3, 3, -1, 3},
      {2, 1, 0, -1, 1}, {5, 1, 3, -2, 1}, {6, 1, 3, -1, 1}, {-1, 1, 3, -1, 1},
  };
  CWeatherRecord stations[3];
  CWeatherRecord primary;
  for (const Case& c : cases) {
    int active = c.active;
    CWeatherRecord* got = GetActiveCurrentRecord(c.source, &active, stations, c.stations, &primary);
    // The primary is ruled out before the subtraction, since a difference of pointers is only
    // defined within one array.
    const int index = got == nullptr ? -1 : got == &primary ? -2 : static_cast<int>(got - stations);
    EXPECT_EQ(index, c.expected) << "source " << c.source << " active " << c.active;
    EXPECT_EQ(active, c.activeAfter) << "source " << c.source << " active " << c.active;
  }
}

TEST_F(WeatherValuesTest, RecordAtATimeExpiresOldObservations) {
  CWeatherRecordList forecast;
  forecast.AddOrMerge(nbtest::Rec(2009, 7, 12, 12), nullptr, false);
  forecast.AddOrMerge(nbtest::Rec(2009, 7, 12, 18), nullptr, false);
  const SYSTEMTIME now = nbtest::kNow;
  CWeatherRecord fresh = nbtest::Rec(2009, 7, 12, 10);
  // Rec marks its records as forecasts, so the flag is cleared to make this one an observation. At
  // 10:00 it is 120 minutes old, well inside the 240.
  fresh.isForecast = false;
  EXPECT_EQ(GetWeatherRecordAt(&fresh, forecast, now), &fresh);
  CWeatherRecord old = nbtest::Rec(2009, 7, 12, 7, 59);
  // The last argument of Rec above is a temperature, so the minute has to be set here. 07:59 to
  // 12:00 is 241 minutes, one past the limit.
  old.time.wMinute = 59;
  EXPECT_EQ(GetWeatherRecordAt(&old, forecast, now), forecast.At(0)) << "241 minutes old";
  old.valid = false;
  // An hour old would be fresh enough, so the invalid flag alone sends the lookup to the forecast.
  old.time = At(2009, 7, 12, 11);
  EXPECT_EQ(GetWeatherRecordAt(&old, forecast, now), forecast.At(0)) << "invalid";
  // The lookup takes the first period at or after the time asked for, not the nearest: 13:00 gives
  // the 18:00 period although 12:00 is closer. Past the last period there is nothing to return.
  EXPECT_EQ(GetWeatherRecordAt(nullptr, forecast, At(2009, 7, 12, 13)), forecast.At(1));
  EXPECT_EQ(GetWeatherRecordAt(nullptr, forecast, At(2009, 7, 13)), nullptr);
}

TEST_F(WeatherValuesTest, HistoricalForMonth) {
  CWeatherRecordList historical;
  for (int m : {5, 6, 7, 8}) historical.AddOrMerge(nbtest::Climate(m, 20), nullptr, true);
  const SYSTEMTIME august = At(2009, 8, 3);
  ASSERT_NE(GetHistoricalForMonth(historical, &august), nullptr);
  EXPECT_EQ(GetHistoricalForMonth(historical, &august)->time.wMonth, 8);
  const SYSTEMTIME january = At(2009, 1, 3);
  EXPECT_EQ(GetHistoricalForMonth(historical, &january), nullptr);
  ASSERT_NE(GetHistoricalForMonth(historical, nullptr), nullptr) << "the local date: July";
  EXPECT_EQ(GetHistoricalForMonth(historical, nullptr)->time.wMonth, 7);
}

TEST_F(WeatherValuesTest, RegistryCountsAreBounded) {
  struct Case {
    long long value;
    int low, high, expected;
  };
  // The count comes in as a 64-bit number, so the largest DWORD, 4294967295, is seen as too high
  // and becomes 99 rather than wrapping to -1 and becoming 0. The lower bound differs by use:
  // animation frames start at 1.
  for (const Case& c : std::vector<Case>{{5, 0, kMaxStationCount, 5},
                                         {99, 0, kMaxStationCount, 99},
                                         {100, 0, kMaxStationCount, 99},
                                         {4294967295LL, 0, kMaxMapCount, 99},
                                         {-3, 0, kMaxMapCount, 0},
                                         {0, 1, kMaxAnimationFrames, 1},
                                         {101, 1, kMaxAnimationFrames, 100}}) {
    EXPECT_EQ(BoundRegistryCount(c.value, c.low, c.high, L"Count"), c.expected) << c.value;
  }
}

// The fixture location, loaded as the location object does it.
TEST_F(WeatherValuesTest, FixtureLocationLoads) {
  ApplyRegFixture("location.reg");
  const wchar_t* key = L"SOFTWARE\\QORV\\Nimbrel\\TEST1";
  CWeatherRecord stations[4];
  CWeatherRecord primary;
  CWeatherRecordList forecast, historical;
  int active = 0;
  SYSTEMTIME stamps[kStampCount];
  // A known date in each stamp makes it visible later which ones the load did not find in the
  // registry.
  for (SYSTEMTIME& s : stamps) s = At(2000, 1, 1);
  WeatherValuesRefs refs;
  refs.keyPath = key;
  refs.cityCode = L"TEST1";
  refs.timezone = 1.0f;
  refs.stationRecords = stations;
  refs.stationCount = 4;
  refs.primary = &primary;
  refs.forecast = &forecast;
  refs.historical = &historical;
  refs.activeStation = &active;
  refs.stamps = stamps;
  // Loading fills the objects behind the refs and sorting then drops what is too old, so the
  // checks below hold only after both calls in this order.
  ASSERT_TRUE(LoadWeatherValues(refs));
  ASSERT_TRUE(SortWeatherValues(refs));

  // The variable started at 0, so the 1 was read from the fixture.
  EXPECT_EQ(active, 1);
  // Station 0: today, TAF of today. 1: yesterday, TAF three days old. 2: three days old. 3: none.
  EXPECT_TRUE(stations[0].valid);
  EXPECT_DOUBLE_EQ(stations[0].temperature.value, 18.0);
  EXPECT_DOUBLE_EQ(stations[0].gust.value, 28.0);
  EXPECT_EQ(stations[0].GetPressureTendency(), 1);
  EXPECT_STREQ(stations[0].GetMetarText(), L"EGLL 121050Z 22008KT 9999 FEW030 18/13 Q1016");
  EXPECT_NE(stations[0].GetTafText(), nullptr);
  EXPECT_TRUE(stations[1].valid);
  EXPECT_DOUBLE_EQ(stations[1].temperature.value, 14.5);
  EXPECT_EQ(stations[1].windDirection, 12);
  EXPECT_EQ(stations[1].GetTafText(), nullptr);
  EXPECT_FALSE(stations[2].valid);
  EXPECT_FALSE(stations[3].valid);
  EXPECT_TRUE(primary.valid);
  EXPECT_DOUBLE_EQ(primary.high.value, 23.0);

  // WD000 is 60 hours old, WD009 is missing, WD011 a week ahead ends the scan.
  EXPECT_EQ(nbtest::Stamps(forecast),
            (std::vector<int>{1199, 1299, 1206, 1212, 1218, 1399, 1306, 1499, 1599}));
  EXPECT_STREQ(forecast.At(0)->GetForecastText(), L"Sunny spells");
  EXPECT_EQ(forecast.At(2)->rainProbability, 5);
  EXPECT_FALSE(forecast.At(2)->rainfall.IsValid());
  EXPECT_EQ(historical.Count(), 13);
  const CWeatherRecord* july = GetHistoricalForMonth(historical, &nbtest::kNow);
  ASSERT_NE(july, nullptr);
  // Records with a real date can share the list with the climate months; year 0 is how the test
  // tells that the July found is a climate one.
  EXPECT_EQ(july->time.wYear, 0) << "the climate month comes first";
  EXPECT_DOUBLE_EQ(july->high.value, 23.0);
  EXPECT_FLOAT_EQ(july->sunshineHours, 7.0f);

  EXPECT_EQ(stamps[kStampCurrentConditions].wMinute, 5);
  EXPECT_EQ(stamps[kStampForecast].wHour, 6);
  EXPECT_EQ(stamps[kStampTimezone].wDay, 1);
  EXPECT_EQ(stamps[kStampImages].wMinute, 30);
  EXPECT_EQ(stamps[kStampHistorical].wYear, 2000) << "missing stamps keep 2000-01-01";

  // The chosen current record: source 1 takes the active station, whose report is 12 hours old,
  // so the record for now is the forecast period of noon; station 0 is fresh enough.
  CWeatherRecord* current = GetActiveCurrentRecord(1, &active, stations, 4, &primary);
  EXPECT_EQ(current, &stations[1]);
  const CWeatherRecord* now = GetWeatherRecordAt(current, forecast, nbtest::kNow);
  ASSERT_NE(now, nullptr);
  // Index 3 is the stamp 1212 in the list above, the noon period of the 12th.
  EXPECT_EQ(now, forecast.At(3));
  active = 0;
  EXPECT_EQ(
      GetWeatherRecordAt(GetActiveCurrentRecord(1, &active, stations, 4, &primary), forecast, nbtest::kNow),
      &stations[0]);
  EXPECT_EQ(GetActiveCurrentRecord(5, &active, stations, 4, &primary), &primary);

  // A source of 0 empties the current-conditions stamp.
  refs.currentConditionsSource = 0;
  refs.forecastSource = 0;
  ASSERT_TRUE(LoadWeatherValues(refs));
  EXPECT_EQ(stamps[kStampCurrentConditions].wYear, 0);
  EXPECT_EQ(stamps[kStampForecast].wYear, 0);
}

// The updater writes a location in one transaction; a load that runs meanwhile reads all of one
// write. The writer is a forked child with a connection of its own.
TEST_F(WeatherValuesTest, ALocationRewrittenMeanwhileLoadsFromOneWrite) {
  // One complete generation is in place before the child starts, so even the first load has
  // something whole to read.
  ASSERT_TRUE(WriteLocationGeneration(1));
  const nbtest::ForkedChild writer(WriteLocationGenerationsFrom, 2);
  ASSERT_TRUE(writer.Started());
  std::set<int> generations;
  int loads = 0;
  // The loop ends once four different generations were read. The cap of 20000 loads keeps a
  // stalled writer from hanging the test.
  for (; loads < 20000 && generations.size() < 4; ++loads) {
    // Records, list and stamps are new for each load, so a value left from an earlier round cannot
    // pass for a mixed read.
    CWeatherRecord primary;
    CWeatherRecordList forecast;
    SYSTEMTIME stamps[kStampCount];
    for (SYSTEMTIME& t : stamps) t = At(2000, 1, 1);
    WeatherValuesRefs refs;
    refs.keyPath = kKey;
    refs.primary = &primary;
    refs.forecast = &forecast;
    refs.stamps = stamps;
    LoadWeatherValues(refs);
    // The set gathers the generation from each place it was written: own report, forecast stamp,
    // and both fields of each period. A load from a single write leaves one number after folding;
    // for generation 61 the temperature 61 and the minute 1 both become 1.
    std::set<int> seen{static_cast<int>(primary.temperature.value), stamps[kStampForecast].wMinute};
    for (int i = 0; i < forecast.Count(); ++i) {
      seen.insert(static_cast<int>(forecast.At(i)->high.value) % 60);
      seen.insert(static_cast<int>(forecast.At(i)->temperature.value));
    }
    // The stamp's minute is the generation modulo 60: compare that way.
    std::set<int> folded;
    for (int v : seen) folded.insert(v % 60);
    ASSERT_EQ(folded.size(), 1u) << "load " << loads << " mixed two writes";
    // Twelve periods were written, so a shorter list would mean that the scan met a gap in the
    // middle of a write.
    ASSERT_EQ(forecast.Count(), 12);
    generations.insert(static_cast<int>(primary.temperature.value));
  }
  // Without several generations seen, the loads may not have overlapped any write and the check
  // above would prove nothing.
  EXPECT_GE(generations.size(), 4u) << "the writer did not get on in " << loads << " loads";
}

}  // namespace
