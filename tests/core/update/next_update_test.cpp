/*
 * Checks how the update options choose the next update time and whether they call it due or
 * scheduled. The registry supplies the mode and the schedule, and a fake data source supplies the
 * location times, the home location and the earthquake stamp. Both must be in place, and the
 * options loaded, before GetNextUpdateTime is called. The clock stands at 2009-07-14 12:00 UTC,
 * and Minutes gives a time relative to it. Most rules are rows of one table; the retry wait, the
 * loading of locations and the built-in source have tests of their own.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/date_time.h"
#include "update_fixture.h"

namespace {

using nbtest::Text;
using nbtest::Time;
using nbtest::UpdateTest;

using nbtest::kNow;
using nbtest::Minutes;

// Every case starts from this text, so the results below all assume one network connection.
const char kOnNetwork[] = "[HKEY_LOCAL_MACHINE\\System\\State\\Connections\\Network]\n\"Count\"=dword:1\n";

// One row: reg and data set up the state, includeAll is passed to the call, and the rest is the
// expected answer. zoneMinutes is how far local time runs ahead of UTC, so 120 means UTC+2.
struct NextCase {
  const char* name;
  std::string reg;
  std::function<void(nbtest::FakeLocations&)> data;
  bool includeAll;
  std::string result;  // UTC
  bool due;
  bool scheduled;
  int zoneMinutes = 0;
};

// By default the location is active and its data loads, so a row names only what differs.
nbtest::FakeLocation At(SYSTEMTIME next, bool active = true, bool loads = true) {
  nbtest::FakeLocation l;
  l.next = next;
  l.active = active;
  l.loads = loads;
  return l;
}

class NextUpdateTimeTest : public UpdateTest {};

TEST_F(NextUpdateTimeTest, Cases) {
  const std::string scheduledMode =
      "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update]\n\"UpdateType\"=dword:1F830BEF\n";
  const std::string homeOnly =
      "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update]\n\"UpdateType\"=dword:9F8303EF\n";
  // The schedule is stored as local time, while the results are UTC: 15:00 in a zone of 120
  // minutes is expected as 13:00.
  auto schedule = [](const char* text) {
    return std::string(
               "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update]\n\"NextScheduledUpdateTime\"=\"") +
           text + "\"\n";
  };
  const NextCase cases[] = {
      {"earliest active location", kOnNetwork,
       [](nbtest::FakeLocations& d) {
         // The inactive location at 20 minutes is passed over, so the one at 40 minutes decides.
         d.locations = {At(Minutes(90)), At(Minutes(40)), At(Minutes(20), false)};
         d.earthquakes = Minutes(0);
       },
       true, "2009-07-14 12:40:00", false, false},
      {"earthquakes due first", kOnNetwork,
       [](nbtest::FakeLocations& d) {
         d.locations = {At(Minutes(90))};
         // The stamp is the last download, and the next one is due an hour later: -30 + 60 gives
         // 12:30, ahead of the location at 13:30.
         d.earthquakes = Minutes(-30);  // + 60 minutes
       },
       true, "2009-07-14 12:30:00", false, false},
      {"a location whose data does not load counts only with includeAll", kOnNetwork,
       [](nbtest::FakeLocations& d) {
         // The location at 40 minutes would be first, but includeAll is false and its data does
         // not load, so the one at 90 minutes gives 13:30.
         d.locations = {At(Minutes(90)), At(Minutes(40), true, false)};
         d.earthquakes = Minutes(100);
       },
       false, "2009-07-14 13:30:00", false, false},
      {"stamps before 2008 never decide", kOnNetwork,
       [](nbtest::FakeLocations& d) {
         d.locations = {At(Time(2007, 12, 31, 23, 0, 0)), At(Minutes(75))};
         d.earthquakes = Minutes(100);
       },
       true, "2009-07-14 13:15:00", false, false},
      {"no download ever is due now", kOnNetwork,
       [](nbtest::FakeLocations& d) { d.earthquakes = SYSTEMTIME{}; }, true, "2009-07-14 12:00:00", true,
       false},
      {"a past time is now and due", kOnNetwork,
       [](nbtest::FakeLocations& d) {
         // A time 200 minutes ago is not returned as it is: the answer is raised to the current
         // time and reported as due.
         d.locations = {At(Minutes(-200))};
         d.earthquakes = Minutes(100);
       },
       true, "2009-07-14 12:00:00", true, false},
      {"nothing to update: never",
       kOnNetwork +
           std::string(
               "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update]\n\"ExpireEarthquakes\"=dword:0\n"),
       [](nbtest::FakeLocations&) {}, true, "5000-01-01 06:00:00", false, false},
      {"home location only", kOnNetwork + homeOnly,
       [](nbtest::FakeLocations& d) {
         // Home is the second entry, so its 70 minutes give 13:10 although the first location is
         // earlier.
         d.locations = {At(Minutes(20)), At(Minutes(70))};
         d.home = 1;
         d.earthquakes = Minutes(100);
       },
       true, "2009-07-14 13:10:00", false, false},
      {"home location that does not load", kOnNetwork + homeOnly,
       [](nbtest::FakeLocations& d) {
         // In this mode a home location that does not load is dropped even with includeAll. The
         // earthquakes remain: 100 + 60 minutes after noon is 14:40.
         d.locations = {At(Minutes(20)), At(Minutes(70), true, false)};
         d.home = 1;
         d.earthquakes = Minutes(100);
       },
       true, "2009-07-14 14:40:00", false, false},
      {"scheduled ahead wins over every location",
       kOnNetwork + scheduledMode + schedule("2009/7/14 13:00:00"),
       [](nbtest::FakeLocations& d) { d.locations = {At(Minutes(-300))}; }, true, "2009-07-14 13:00:00",
       false, false},
      {"scheduled time in local time", kOnNetwork + scheduledMode + schedule("2009/7/14 15:00:00"),
       [](nbtest::FakeLocations&) {}, true, "2009-07-14 13:00:00", false, false, 120},
      {"scheduled time passed: due and scheduled",
       kOnNetwork + scheduledMode + schedule("2009/7/14 11:00:00"),
       [](nbtest::FakeLocations& d) {
         // The missed schedule sets both flags, but the returned time is not 11:00. It comes from
         // the location at 60 minutes, hence 13:00.
         d.locations = {At(Minutes(60))};
         d.earthquakes = Minutes(100);
       },
       true, "2009-07-14 13:00:00", true, true},
      {"scheduled mode without a schedule text", kOnNetwork + scheduledMode,
       [](nbtest::FakeLocations& d) {
         // A missing schedule gives the same answer as one that has passed.
         d.locations = {At(Minutes(60))};
         d.earthquakes = Minutes(100);
       },
       true, "2009-07-14 13:00:00", true, true},
      // Local time is UTC+2; the Other window is 06:00-23:00 local.
      {"inside the window in local time", kOnNetwork,
       [](nbtest::FakeLocations& d) {
         // 20:30 UTC is 22:30 local, still before the window closes at 23:00, so the time stays.
         d.locations = {At(Time(2009, 7, 14, 20, 30, 0))};
         d.earthquakes = Minutes(1000);
       },
       true, "2009-07-14 20:30:00", false, false, 120},
      {"before the window: moved to its start", kOnNetwork,
       [](nbtest::FakeLocations& d) {
         // 02:00 UTC is 04:00 local, two hours before the window opens. The time moves to 06:00
         // local, which is 04:00 UTC.
         d.locations = {At(Time(2009, 7, 15, 2, 0, 0))};
         d.earthquakes = Minutes(1000);
       },
       true, "2009-07-15 04:00:00", false, false, 120},
      {"a later day is judged by its own window", kOnNetwork,
       [](nbtest::FakeLocations& d) {
         // 08:00 UTC is 10:00 local on the next day, inside that day's window, so nothing is
         // moved.
         d.locations = {At(Time(2009, 7, 15, 8, 0, 0))};
         d.earthquakes = Minutes(3000);
       },
       true, "2009-07-15 08:00:00", false, false, 120},
  };
  for (const NextCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The store is closed before its file is removed, and each row then starts with an empty
    // registry. Without this, values such as a schedule would carry over from the row before.
    plat::CloseRegistryStore();
    std::filesystem::remove(root_ / "registry.db");
    plat::SetTimeZoneForTesting(c.zoneMinutes);
    data_ = nbtest::FakeLocations{};
    c.data(data_);
    ApplyReg(c.reg);
    g_updateOptions.Load();
    // Both flags start as the opposite of what is expected, so a call that leaves one unset fails
    // the row.
    bool due = !c.due;
    bool scheduled = !c.scheduled;
    const SYSTEMTIME result = g_updateOptions.GetNextUpdateTime(&due, &scheduled, c.includeAll);
    SYSTEMTIME normal = result;
    NormalizeSystemTime(&normal);
    EXPECT_EQ(Text(normal), c.result);
    EXPECT_EQ(due, c.due);
    EXPECT_EQ(scheduled, c.scheduled);
  }
}

// An overdue location is held back until five minutes after the last attempt. An attempt two
// minutes ago gives 12:03 and not due; one five minutes ago no longer delays it, so the answer is
// now and due.
TEST_F(NextUpdateTimeTest, RetryWaitAfterTheLastAttempt) {
  ApplyReg(kOnNetwork);
  g_updateOptions.Load();
  data_.locations = {At(Minutes(-60))};
  data_.earthquakes = Minutes(100);
  g_LastUpdateAttempt = Minutes(-2);
  bool due = true, scheduled = true;
  EXPECT_EQ(Text(g_updateOptions.GetNextUpdateTime(&due, &scheduled, true)), "2009-07-14 12:03:00");
  EXPECT_FALSE(due);
  g_LastUpdateAttempt = Minutes(-5);
  EXPECT_EQ(Text(g_updateOptions.GetNextUpdateTime(&due, &scheduled, true)), "2009-07-14 12:00:00");
  EXPECT_TRUE(due);
}

// With includeAll the times are taken without loading any location. Without it, an active location
// has to be loaded to learn whether its data counts.
TEST_F(NextUpdateTimeTest, LoadsOnlyWhenNotIncludingAll) {
  ApplyReg(kOnNetwork);
  g_updateOptions.Load();
  data_.locations = {At(Minutes(60)), At(Minutes(60), false)};
  bool due = false, scheduled = false;
  g_updateOptions.GetNextUpdateTime(&due, &scheduled, true);
  EXPECT_EQ(data_.locations[0].lazyLoads, 0);
  g_updateOptions.GetNextUpdateTime(&due, &scheduled, false);
  EXPECT_EQ(data_.locations[0].lazyLoads, 1);
  EXPECT_EQ(data_.locations[1].lazyLoads, 0) << "inactive locations are not loaded";
}

// Without a location list the earthquake stamp comes from the registry.
TEST_F(NextUpdateTimeTest, BuiltInSourceReadsTheEarthquakeStamp) {
  // A null source replaces the fake one, so data_ plays no part here. The stored stamp of 11:45
  // plus the hour gives 12:45, which is still ahead.
  SetUpdateDataSource(nullptr);
  ApplyReg(std::string(kOnNetwork) +
           "[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel\\Earthquakes]\n\"EarthquakeDownloadTimeStamp\"="
           "\"2009/7/14 11:45:00\"\n");
  g_updateOptions.Load();
  bool due = true, scheduled = true;
  EXPECT_EQ(Text(g_updateOptions.GetNextUpdateTime(&due, &scheduled, true)), "2009-07-14 12:45:00");
  EXPECT_FALSE(due);
}

}  // namespace
