// Newer data in the registry, the four data-age states and the last and next update times of a
// location, against the fixed clock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/auto_lock.h"
#include "core/connection_state.h"
#include "freshness_test_support.h"

namespace nbtest {
namespace {

class NewerDataTest : public FreshnessTest {};

// Each stamp the test reads, with the loaded copy at kNow - 1 h and the registry stamp moved from
// it by a number of seconds: only more than 0.1 h (360 s) counts.
TEST_F(NewerDataTest, MarginOfEachStamp) {
  // Seconds are counted from the loaded stamp, so 361 writes a registry time of now - 3239 s. The
  // 360 and 361 rows fix the limit as strictly greater, and the -3600 row shows that a difference
  // in the other direction does not count. HistoricalTimeStamp is two hours newer and still gives
  // false.
  struct Case {
    const wchar_t* value;
    DownloadStamp stamp;
    int seconds;
    bool newer;
  } cases[] = {
      {L"ForecastDownloadTimeStamp", kStampForecast, 5 * 60, false},
      {L"ForecastDownloadTimeStamp", kStampForecast, 360, false},
      {L"ForecastDownloadTimeStamp", kStampForecast, 361, true},
      {L"ForecastDownloadTimeStamp", kStampForecast, 7 * 60, true},
      {L"ForecastDownloadTimeStamp", kStampForecast, -3600, false},
      {L"CurrentConditionsDownloadTimeStamp", kStampCurrentConditions, 359, false},
      {L"CurrentConditionsDownloadTimeStamp", kStampCurrentConditions, 361, true},
      {L"TimezoneTimeStamp", kStampTimezone, 360, false},
      {L"TimezoneTimeStamp", kStampTimezone, 361, true},
      // Not one of the stamps the test reads.
      {L"HistoricalTimeStamp", kStampHistorical, 7200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.seconds);
    auto location = Loaded();
    // 60 minutes here and -3600 s in the registry are the same time. If the other stamps differed,
    // one of them could decide the result in place of the stamp under test.
    for (SYSTEMTIME& s : location->stamps) s = Ago(60);
    // Every other stamp equals the loaded copy.
    for (const wchar_t* name : {L"ForecastDownloadTimeStamp", L"CurrentConditionsDownloadTimeStamp",
                                L"TimezoneTimeStamp", L"ImageDownloadTimeStamp", L"HistoricalTimeStamp"}) {
      Put(name, RegStamp(-3600).c_str());
    }
    Put(c.value, RegStamp(-3600 + c.seconds).c_str());
    EXPECT_EQ(location->IsThereAlreadyNewerDataAvailableWhichWeHaveNotLoaded(), c.newer);
  }
}

TEST_F(NewerDataTest, SourcesMapsAndUnreadableStamps) {
  // A stamp of 12:00 is an hour newer than the loaded 11:00, well past the 360 s margin, so a
  // false comes from the switch or the text in that row. A kind whose source is 0 is ignored, and
  // the image stamp counts only with an enabled map. A bare time of day is not taken as a stamp.
  struct Case {
    const char* name;
    int currentSource, forecastSource;
    const wchar_t* value;
    const wchar_t* text;
    int maps;  // 0 none, 1 disabled map, 2 enabled map
    bool newer;
  } cases[] = {
      {"forecast off", 1, 0, L"ForecastDownloadTimeStamp", L"2009/7/12 12:0:0", 0, false},
      {"current conditions off", 0, 1, L"CurrentConditionsDownloadTimeStamp", L"2009/7/12 12:0:0", 0, false},
      {"image stamp, enabled map", 1, 1, L"ImageDownloadTimeStamp", L"2009/7/12 12:0:0", 2, true},
      {"image stamp, disabled map", 1, 1, L"ImageDownloadTimeStamp", L"2009/7/12 12:0:0", 1, false},
      {"image stamp, no map", 1, 1, L"ImageDownloadTimeStamp", L"2009/7/12 12:0:0", 0, false},
      {"unparsable", 1, 1, L"ForecastDownloadTimeStamp", L"soon", 0, false},
      {"time of day only", 1, 1, L"ForecastDownloadTimeStamp", L"12:00:00", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto location = Loaded();
    location->CurrentConditionsSource = c.currentSource;
    location->ForecastSource = c.forecastSource;
    for (SYSTEMTIME& s : location->stamps) s = Ago(60);
    if (c.maps > 0) AddMap(*location, c.maps == 2);
    Put(c.value, c.text);
    EXPECT_EQ(location->IsThereAlreadyNewerDataAvailableWhichWeHaveNotLoaded(), c.newer);
    // Rows share one registry key, so a stamp left behind could make the next row see newer data
    // for the wrong reason.
    RegDeleteValueHKCU(kKey, c.value);
  }
}

// A location without any stamp in the registry: nothing is newer than the never-loaded copy.
TEST_F(NewerDataTest, MissingStampsAreNotNewer) {
  CWeatherForecast location;
  location.CityCode = L"T";
  location.AutoUpdate = true;
  AddMap(location, true);
  location.ForecastSource = 0;
  EXPECT_FALSE(location.IsThereAlreadyNewerDataAvailableWhichWeHaveNotLoaded());
}

TEST_F(NewerDataTest, PurgesTheLoadedForecastAndWarnsWhenNothingIsLeft) {
  const std::wstring warning =
      L"IsThereAlreadyNewerDataAvailableWhichWeHaveNotLoaded - WARNING - detected no valid forecast data for "
      L"T";
  {
    auto location = Loaded();
    location->ForecastSource = 0;
    EXPECT_FALSE(location->IsThereAlreadyNewerDataAvailableWhichWeHaveNotLoaded());
    EXPECT_EQ(ReadLog().find(warning), std::wstring::npos) << "no forecast wanted, no warning";
  }
  {
    auto location = Loaded();
    location->forecast.AddOrMerge(Rec(2009, 7, 9, 6), &kNow, false);  // more than 48 h old
    location->forecast.AddOrMerge(Rec(2009, 7, 12, 18), &kNow, false);
    EXPECT_FALSE(location->IsThereAlreadyNewerDataAvailableWhichWeHaveNotLoaded());
    EXPECT_EQ(Stamps(location->forecast), std::vector<int>{1218});
    EXPECT_EQ(ReadLog().find(warning), std::wstring::npos);
  }
  {
    // A purge that removes a record moves the others: the load count says so; one that removes
    // nothing leaves it.
    auto location = Loaded();
    location->forecast.AddOrMerge(Rec(2009, 7, 10, 6), &kNow, false);  // 54 h old, kept by the add
    location->forecast.AddOrMerge(Rec(2009, 7, 12, 18), &kNow, false);
    // At 54 h the record passes the add but is past the 48 h the check keeps, so the purge has one
    // record to remove. The second check finds nothing to remove, and the count must then stand
    // still, or it would report a change that did not happen.
    const auto beforePurge = location->GetLoadCount();
    EXPECT_FALSE(location->IsThereAlreadyNewerDataAvailableWhichWeHaveNotLoaded());
    EXPECT_EQ(Stamps(location->forecast), std::vector<int>{1218});
    const auto afterPurge = location->GetLoadCount();
    EXPECT_NE(afterPurge, beforePurge);
    EXPECT_FALSE(location->IsThereAlreadyNewerDataAvailableWhichWeHaveNotLoaded());
    EXPECT_EQ(location->GetLoadCount(), afterPurge);
  }
  {
    // This is the one case that logs the warning. If it stood earlier, the searches above could
    // find its line and fail.
    auto location = Loaded();
    location->forecast.AddOrMerge(Rec(2009, 7, 9, 6), &kNow, false);
    EXPECT_FALSE(location->IsThereAlreadyNewerDataAvailableWhichWeHaveNotLoaded());
    EXPECT_EQ(location->forecast.Count(), 0);
    EXPECT_NE(ReadLog().find(warning), std::wstring::npos);
  }
}

// The data worker's test while the same location is reloaded on another thread: a load clears the
// stamps before it reads them again, and that half-done state must never count as older data.
TEST_F(NewerDataTest, AReloadOnAnotherThreadIsNeverSeenHalfDone) {
  // Registry and loaded copy hold the same times, so the correct answer is false throughout. A
  // true can only come from comparing a stamp the reload has cleared, which would look older than
  // the registry.
  for (const wchar_t* name : {L"ForecastDownloadTimeStamp", L"CurrentConditionsDownloadTimeStamp",
                              L"TimezoneTimeStamp", L"ImageDownloadTimeStamp", L"HistoricalTimeStamp"}) {
    Put(name, RegStamp(-3600).c_str());
  }
  auto location = Loaded();
  ASSERT_TRUE(location->LoadWeatherData(false));
  ASSERT_FALSE(location->IsThereAlreadyNewerDataAvailableWhichWeHaveNotLoaded());
  std::atomic<bool> done{false};
  std::thread reloader([&] {
    for (int i = 0; i < 30; ++i) {
      location->LoadWeatherData(false);
      std::this_thread::yield();
    }
    done = true;
  });
  int newer = 0;
  while (!done) newer += location->IsThereAlreadyNewerDataAvailableWhichWeHaveNotLoaded() ? 1 : 0;
  reloader.join();
  EXPECT_EQ(newer, 0);
}

class AgeStateTest : public FreshnessTest {
 protected:
  // Forecast records with an icon code (or all -1).
  static void AddForecast(CWeatherForecast& location, bool withIcon) {
    // The day record has no icon in either case, so withIcon alone decides whether the forecast
    // has something to show.
    CWeatherRecord r = Rec(2009, 7, 12, 18);
    r.iconCode = withIcon ? 32 : -1;
    location.forecast.AddOrMerge(r, &kNow, false);
    CWeatherRecord day = Rec(2009, 7, 13);
    day.iconCode = -1;
    location.forecast.AddOrMerge(day, &kNow, false);
  }
};

// Stamp ages against the Other group's rates, the expiry limits and both warning times.
TEST_F(AgeStateTest, BoundariesOfEachKind) {
  enum Kind { kCurrent, kForecast, kHistorical, kImages };
  // State 1 is fresh, 2 is close to the update rate, 3 is past the rate and 4 past the expiry. The
  // warning starts 600 s before the rate: at rate 60 that is 50 minutes, where 50:00 still gives 1
  // and one second more gives 2. The scheduled bit widens it to 1800 s, so 31 minutes already
  // gives 2. Where rate and expiry are one limit, as for forecast and historical, state 3 does not
  // occur.
  struct Case {
    Kind kind;
    int ageSeconds;
    bool scheduled;  // UpdateType bit 0x800: 1800 s warning
    int state;
  } cases[] = {
      // Rate 60, ExpireCurrentConditions 240.
      {kCurrent, 49 * 60, false, 1},
      {kCurrent, 50 * 60, false, 1},
      {kCurrent, 50 * 60 + 1, false, 2},
      {kCurrent, 60 * 60, false, 2},
      {kCurrent, 60 * 60 + 1, false, 3},
      {kCurrent, 240 * 60, false, 3},
      {kCurrent, 240 * 60 + 1, false, 4},
      {kCurrent, 29 * 60, true, 1},
      {kCurrent, 31 * 60, true, 2},
      {kCurrent, -30 * 60, false, 1},  // written in the future: fresh
      // ForecastUpdateRate 180 is both limits.
      {kForecast, 100 * 60, false, 1},
      {kForecast, 171 * 60, false, 2},
      {kForecast, 180 * 60 + 1, false, 4},
      {kForecast, 200 * 60, false, 4},
      // HistoricalUpdateRate 1440 is both limits.
      {kHistorical, 1000 * 60, false, 1},
      {kHistorical, 1435 * 60, false, 2},
      {kHistorical, 1441 * 60, false, 4},
      // ImageUpdateRate 30, ExpireImages 360.
      {kImages, 15 * 60, false, 1},
      {kImages, 25 * 60, false, 2},
      {kImages, 31 * 60, false, 3},
      {kImages, 361 * 60, false, 4},
  };
  g_updateOptions.Other.ForecastUpdateRate = 180;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " age " << c.ageSeconds << " s");
    // NB_UT_NEVER_CELLULAR keeps the Other rates in force; without it, having no connection counts
    // as cellular and the Cellular rates would apply.
    g_updateOptions.UpdateType = NB_UT_DEFAULT | NB_UT_NEVER_CELLULAR | (c.scheduled ? NB_UT_SCHEDULED : 0);
    auto location = Loaded();
    // Without an icon the forecast state would be 4 and without an enabled map the images state 0,
    // whatever the age.
    AddForecast(*location, true);
    AddMap(*location, true);
    SYSTEMTIME stamp = kNow;
    // Minutes are moved first and the odd seconds set by hand. For 3001 s this gives 11:10:00,
    // then second 59, then one more minute back: 11:09:59. The one negative age is a whole number
    // of minutes, so the seconds step leaves it 30 minutes ahead.
    AddToSystemTime(&stamp, 0, 0, 0, 0, -c.ageSeconds / 60);
    stamp.wSecond = static_cast<WORD>((60 - c.ageSeconds % 60) % 60);
    if (c.ageSeconds % 60 != 0) AddToSystemTime(&stamp, 0, 0, 0, 0, -1);
    switch (c.kind) {
      case kCurrent:
        location->stamps[kStampCurrentConditions] = stamp;
        EXPECT_EQ(location->GetCurrentConditionsState(kNow, false), c.state);
        break;
      case kForecast:
        location->stamps[kStampForecast] = stamp;
        EXPECT_EQ(location->GetForecastState(kNow), c.state);
        break;
      case kHistorical:
        location->stamps[kStampHistorical] = stamp;
        EXPECT_EQ(location->GetHistoricalState(kNow), c.state);
        break;
      case kImages:
        location->stamps[kStampImages] = stamp;
        EXPECT_EQ(location->GetImagesState(kNow), c.state);
        break;
    }
  }
}

TEST_F(AgeStateTest, KindsThatAreOffOrHaveNothingToShow) {
  // State 0 stands for a kind that is off or has nothing to show. A source of 0 turns off its own
  // kind and leaves images alone; AutoUpdate false turns off all four unless the location is the
  // home one at list index 0. A forecast without any icon gives 4, not 0, although its stamp is
  // new.
  struct Case {
    const char* name;
    int currentSource, forecastSource, historicalSource;
    bool autoUpdate;
    int listIndex;  // 0 is the home location (HomeCity missing)
    int maps;       // 0 none, 1 disabled, 2 enabled
    bool icons;
    int current, forecast, historical, images;
  } cases[] = {
      {"all on", 1, 1, 1, true, 3, 2, true, 1, 1, 1, 1},
      {"sources off", 0, 0, 0, true, 3, 2, true, 0, 0, 0, 1},
      {"inactive", 1, 1, 1, false, 3, 2, true, 0, 0, 0, 0},
      {"inactive home location", 1, 1, 1, false, 0, 2, true, 1, 1, 1, 1},
      {"no maps", 1, 1, 1, true, 3, 0, true, 1, 1, 1, 0},
      {"map not enabled", 1, 1, 1, true, 3, 1, true, 1, 1, 1, 0},
      {"no forecast icon", 1, 1, 1, true, 3, 2, false, 1, 4, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto location = Loaded();
    location->CurrentConditionsSource = c.currentSource;
    location->ForecastSource = c.forecastSource;
    location->HistoricalSource = c.historicalSource;
    location->AutoUpdate = c.autoUpdate;
    location->listIndex = c.listIndex;
    if (c.maps > 0) AddMap(*location, c.maps == 2);
    AddForecast(*location, c.icons);
    for (SYSTEMTIME& s : location->stamps) s = Ago(5);
    EXPECT_EQ(location->GetCurrentConditionsState(kNow, false), c.current);
    EXPECT_EQ(location->GetForecastState(kNow), c.forecast);
    EXPECT_EQ(location->GetHistoricalState(kNow), c.historical);
    EXPECT_EQ(location->GetImagesState(kNow), c.images);
  }
}

// With the observation time the active record's time counts, not the download stamp.
TEST_F(AgeStateTest, ObservationTimeOfTheActiveRecord) {
  auto location = Loaded();
  location->CurrentConditionsSource = 5;
  location->stamps[kStampCurrentConditions] = Ago(5);
  // 300 minutes is over the 240-minute expiry, hence 4 with the observation time, while the
  // 5-minute-old stamp gives 1.
  location->primaryRecord = Rec(2009, 7, 12, 7);  // 5 hours old
  EXPECT_EQ(location->GetCurrentConditionsState(kNow, false), 1);
  EXPECT_EQ(location->GetCurrentConditionsState(kNow, true), 4);
}

// A location not yet loaded reads its stamps and records at the first state asked for.
TEST_F(AgeStateTest, LoadsOnceWhenNotLoaded) {
  // The current conditions stamp below is 55 minutes old, inside the warning before the 60-minute
  // rate, so state 2 at the end comes from the loaded stamp. The 5-minute stamp written later
  // would give 1 if the getter read the registry again.
  Put(L"ForecastDownloadTimeStamp", RegStamp(-100 * 60).c_str());
  Put(L"CurrentConditionsDownloadTimeStamp", RegStamp(-55 * 60).c_str());
  Put(L"WD000", L"2009/7/12 18:0:0| | |21| |30| |20|30| |3|62|14:22|SW|15|101650|Sunny spells");
  CWeatherForecast location;
  location.CityCode = L"T";
  location.AutoUpdate = true;
  location.listIndex = 3;
  EXPECT_EQ(location.GetForecastState(kNow), 1);
  EXPECT_TRUE(location.loaded);
  EXPECT_EQ(location.forecast.Count(), 1);
  // Loaded once: a later registry change is not read by the getters.
  Put(L"CurrentConditionsDownloadTimeStamp", RegStamp(-5 * 60).c_str());
  EXPECT_EQ(location.GetCurrentConditionsState(kNow, false), 2);
}

class UpdateTimesTest : public FreshnessTest {
 protected:
  void SetUp() override {
    FreshnessTest::SetUp();
    g_updateOptions.Other.UpdateRate = 60;
    g_updateOptions.Other.ForecastUpdateRate = 480;
    g_updateOptions.Other.HistoricalUpdateRate = 1440;
    g_updateOptions.Other.ImageUpdateRate = 45;
    g_updateOptions.Cellular.UpdateRate = 120;
    g_updateOptions.Cellular.ForecastUpdateRate = 1440;
    // 86400 minutes are 60 days, which puts the next historical update under the Cellular rates on
    // 9 September, counted from 11 July 13:00.
    g_updateOptions.Cellular.HistoricalUpdateRate = 86400;
    g_updateOptions.Cellular.ImageUpdateRate = 240;
  }
  // Current conditions 11:00, forecast 06:00, historical yesterday 13:00, images 11:30.
  static std::unique_ptr<CWeatherForecast> Stamped(int maps) {
    auto location = Loaded();
    location->stamps[kStampCurrentConditions] = At(2009, 7, 12, 11, 0);
    location->stamps[kStampForecast] = At(2009, 7, 12, 6, 0);
    // The newest stamp of all, yet no expected time uses it: the time zone counts neither for the
    // last nor for the next update.
    location->stamps[kStampTimezone] = At(2009, 7, 12, 11, 59);
    location->stamps[kStampHistorical] = At(2009, 7, 11, 13, 0);
    location->stamps[kStampImages] = At(2009, 7, 12, 11, 30);
    // These maps are not enabled and still make the image stamp count, unlike in GetImagesState,
    // which needs an enabled one.
    for (int i = 0; i < maps; ++i) AddMap(*location, false);
    return location;
  }
};

TEST_F(UpdateTimesTest, NextUpdateTime) {
  // Each kind is due at its stamp plus its rate: current conditions 11:00 + 60 min = 12:00, images
  // 11:30 + 45 min = 12:15, historical yesterday 13:00 + 1440 min = 13:00, forecast 06:00 + 480
  // min = 14:00. The earliest that is switched on wins, and with nothing to update the answer is
  // the year 5000. Under the Cellular rates current conditions come first, at 11:00 + 120 min =
  // 13:00.
  struct Case {
    const char* name;
    DWORD updateType;
    int sources;  // bits: 1 current conditions, 2 forecast, 4 historical
    int maps;
    const wchar_t* next;
  } cases[] = {
      {"earliest of all", NB_UT_DEFAULT | NB_UT_NEVER_CELLULAR, 7, 1, L"2009-07-12 12:00:00"},
      {"images first", NB_UT_DEFAULT | NB_UT_NEVER_CELLULAR, 6, 1, L"2009-07-12 12:15:00"},
      {"images need a map", NB_UT_DEFAULT | NB_UT_NEVER_CELLULAR, 6, 0, L"2009-07-12 13:00:00"},
      {"current conditions not updated", (NB_UT_DEFAULT | NB_UT_NEVER_CELLULAR) & ~NB_UT_CURRENT_OTHER, 7, 0,
       L"2009-07-12 13:00:00"},
      {"only historical", NB_UT_DEFAULT | NB_UT_NEVER_CELLULAR, 4, 0, L"2009-07-12 13:00:00"},
      {"historical not updated", (NB_UT_DEFAULT | NB_UT_NEVER_CELLULAR) & ~NB_UT_HISTORICAL_OTHER, 4, 0,
       L"5000-01-01 00:00:00"},
      {"updates disabled", NB_UT_DEFAULT | NB_UT_NEVER_CELLULAR | NB_UT_DISABLED_OTHER, 7, 1,
       L"5000-01-01 00:00:00"},
      {"all sources off, no maps", NB_UT_DEFAULT | NB_UT_NEVER_CELLULAR, 0, 0, L"5000-01-01 00:00:00"},
      // No connection at all counts as cellular: the Cellular group's rates.
      {"cellular group", NB_UT_DEFAULT, 7, 1, L"2009-07-12 13:00:00"},
      {"cellular group, Other bits only", NB_UT_DEFAULT & ~(NB_UT_CURRENT_CELLULAR | NB_UT_FORECAST_CELLULAR),
       7, 1, L"2009-09-09 13:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_updateOptions.UpdateType = c.updateType;
    auto location = Stamped(c.maps);
    location->CurrentConditionsSource = (c.sources & 1) ? 1 : 0;
    location->ForecastSource = (c.sources & 2) ? 1 : 0;
    location->HistoricalSource = (c.sources & 4) ? 1 : 0;
    SYSTEMTIME next{};
    location->GetNextUpdateTime(&next);
    EXPECT_EQ(Text(next), c.next);
  }
}

TEST_F(UpdateTimesTest, LastUpdateTime) {
  // The latest stamp among the kinds that are on wins, and images count only with a map. With
  // current conditions off, the forecast at 06:00 today beats historical at 13:00 yesterday. If no
  // kind counts, the result is 2000-01-01, not an empty time.
  struct Case {
    const char* name;
    int sources;
    int maps;
    SYSTEMTIME images;
    const wchar_t* last;
  } cases[] = {
      {"current conditions latest", 7, 1, At(2009, 7, 12, 10, 0), L"2009-07-12 11:00:00"},
      {"images latest", 7, 1, At(2009, 7, 12, 11, 30), L"2009-07-12 11:30:00"},
      {"images without maps", 7, 0, At(2009, 7, 12, 11, 30), L"2009-07-12 11:00:00"},
      {"current conditions off", 6, 0, At(2009, 7, 12, 11, 30), L"2009-07-12 06:00:00"},
      {"only historical", 4, 0, At(2009, 7, 12, 11, 30), L"2009-07-11 13:00:00"},
      {"all sources off, no maps", 0, 0, At(2009, 7, 12, 11, 30), L"2000-01-01 00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto location = Stamped(c.maps);
    location->stamps[kStampImages] = c.images;
    location->CurrentConditionsSource = (c.sources & 1) ? 1 : 0;
    location->ForecastSource = (c.sources & 2) ? 1 : 0;
    location->HistoricalSource = (c.sources & 4) ? 1 : 0;
    SYSTEMTIME last{};
    location->GetLastUpdateTime(&last);
    EXPECT_EQ(Text(last), c.last);
  }
}

// A rate from the registry as large as a DWORD goes must not wrap the due time into the past.
TEST_F(UpdateTimesTest, HugeRateIsNeverDue) {
  g_updateOptions.UpdateType = NB_UT_DEFAULT | NB_UT_NEVER_CELLULAR;
  // In minutes this is more than 8000 years, so the due time lies past the year 5000 and the
  // answer is that of nothing due. Read as a signed number it would be -1 and make the update due
  // at 10:59, before now.
  g_updateOptions.Other.UpdateRate = 0xFFFFFFFFu;
  auto location = Stamped(0);
  // With these off and no map, current conditions alone decide; another kind would be due earlier
  // and hide the result.
  location->ForecastSource = 0;
  location->HistoricalSource = 0;
  SYSTEMTIME next{};
  location->GetNextUpdateTime(&next);
  EXPECT_EQ(Text(next), L"5000-01-01 00:00:00");
}

}  // namespace
}  // namespace nbtest
