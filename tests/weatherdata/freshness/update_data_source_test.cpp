// The update options' next update time over the real location list and earthquake stamp.
#include "weatherdata/update_data_source.h"

#include <gtest/gtest.h>

#include "core/update_options.h"
#include "core/update_policy.h"
#include "freshness_test_support.h"
#include "weatherdata/location_list.h"

namespace nbtest {
namespace {

class UpdateDataSourceTest : public FreshnessTest {
 protected:
  void SetUp() override {
    FreshnessTest::SetUp();
    g_LastUpdateAttempt = SYSTEMTIME{};
    g_updateOptions.Other.StartUpdate = 0;
    g_updateOptions.Other.EndUpdate = 0;  // a window of no length is always open
    g_updateOptions.Other.EarthquakesUpdateRate = 120;
    ApplyFreshnessFixture("locations.reg");
    LoadCityIDs();
    ASSERT_EQ(g_NumCities, 3);
    InstallWeatherUpdateDataSource();
  }
  void TearDown() override {
    UninstallWeatherUpdateDataSource();
    FreshnessTest::TearDown();
  }

  static std::wstring Next(bool includeAll, bool* due = nullptr) {
    bool d = false, scheduled = false;
    const SYSTEMTIME t = g_updateOptions.GetNextUpdateTime(&d, &scheduled, includeAll);
    if (due) *due = d;
    return Text(t);
  }
};

TEST_F(UpdateDataSourceTest, AnswersFromTheLocationList) {
  CUpdateDataSource& source = GetUpdateDataSource();
  EXPECT_EQ(source.LocationLock(), &g_csLocations);
  EXPECT_EQ(source.LocationCount(), 3);
  EXPECT_EQ(source.HomeLocation(), 0);
  EXPECT_TRUE(source.IsLocationActive(0));
  EXPECT_TRUE(source.IsLocationActive(1));
  EXPECT_FALSE(source.IsLocationActive(2));
  EXPECT_FALSE(source.IsLocationActive(3));
  EXPECT_EQ(Text(source.GetEarthquakeDownloadTimeStamp()), L"2009-07-12 11:00:00");

  EXPECT_TRUE(source.LoadWeatherData(1, true));
  EXPECT_EQ(Text(source.GetNextUpdateTime(1)), L"2009-07-12 12:20:00");
  // Outside the list: nothing to load, no time.
  EXPECT_FALSE(source.LoadWeatherData(3, true));
  EXPECT_FALSE(source.LoadWeatherData(-1, false));
  EXPECT_EQ(Text(source.GetNextUpdateTime(7)), L"0000-00-00 00:00:00");
  EXPECT_FALSE(source.HasNewerDataNotLoaded(3));

  ClearLocationData();
  EXPECT_EQ(source.LocationCount(), 0);
  EXPECT_EQ(source.HomeLocation(), -1);
}

TEST_F(UpdateDataSourceTest, NextUpdateTimeSeesTheLocations) {
  // Nothing loaded yet: only includeAll false loads the data, so the locations first take no part.
  EXPECT_EQ(Next(true), L"2009-07-12 13:00:00") << "the earthquakes alone";
  bool due = true;
  EXPECT_EQ(Next(false, &due), L"2009-07-12 12:20:00") << "BBBB; CCCC is not active";
  EXPECT_FALSE(due);
  EXPECT_EQ(Next(true), L"2009-07-12 12:20:00");

  g_updateOptions.UpdateType = NB_UT_DEFAULT | NB_UT_NEVER_CELLULAR | NB_UT_HOME_ONLY_OTHER;
  EXPECT_EQ(Next(true), L"2009-07-12 12:40:00") << "home location AAAA";

  g_updateOptions.UpdateType = NB_UT_DEFAULT | NB_UT_NEVER_CELLULAR;
  g_updateOptions.Other.EarthquakesUpdateRate = 75;
  EXPECT_EQ(Next(true), L"2009-07-12 12:15:00") << "the earthquake stamp from the registry";
  g_updateOptions.Other.EarthquakesUpdateRate = 30;
  EXPECT_EQ(Next(true, &due), L"2009-07-12 12:00:00");
  EXPECT_TRUE(due);
}

// The policy's newer-data step: a stamp the updater has written since the load is seen, and a
// forced load through the source takes it in.
TEST_F(UpdateDataSourceTest, NewerDataThroughTheSource) {
  CUpdateDataSource& source = GetUpdateDataSource();
  EXPECT_EQ(Next(false), L"2009-07-12 12:20:00");
  EXPECT_FALSE(source.HasNewerDataNotLoaded(0));
  ASSERT_TRUE(RegCreateWriteString(L"SOFTWARE\\QORV\\Nimbrel\\AAAA", L"CurrentConditionsDownloadTimeStamp",
                                   L"2009/7/12 11:47:0"));
  EXPECT_TRUE(source.HasNewerDataNotLoaded(0));
  ASSERT_TRUE(RegCreateWriteString(L"SOFTWARE\\QORV\\Nimbrel\\BBBB", L"CurrentConditionsDownloadTimeStamp",
                                   L"2009/7/12 11:25:0"));
  EXPECT_FALSE(source.HasNewerDataNotLoaded(1)) << "five minutes are within the margin";
  EXPECT_TRUE(source.LoadWeatherData(0, false));
  EXPECT_FALSE(source.HasNewerDataNotLoaded(0));
  EXPECT_EQ(Text(source.GetNextUpdateTime(0)), L"2009-07-12 12:47:00");
}

}  // namespace
}  // namespace nbtest
