// Whether a skin may show a record: fresh current conditions, or a valid record of a configured
// forecast.
#include <gtest/gtest.h>

#include "core/update_options.h"
#include "platform/sys/system_time.h"
#include "skin/skin_record_usable.h"
#include "tests/skin/skin_test_support.h"
#include "weatherdata/weather_forecast.h"

namespace nbtest {
namespace {

// Checks the usability rules against a location and a forecast record that start out usable, so
// that each test can spoil one property at a time. The update rates are globals that outlive a
// test, which is why TearDown sets them back to 0 before the base class cleans up.
class RecordUsableTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    // Both groups get the same rate, so the result does not depend on which connection's group is
    // consulted.
    g_updateOptions.Other.UpdateRate = 60;
    g_updateOptions.Cellular.UpdateRate = 60;
    location_.CityCode = L"T";
    location_.AutoUpdate = true;
    location_.loaded = true;
    location_.CurrentConditionsSource = 5;  // the location's own record
    // Takes the current time, so the record counts as fresh whenever the test runs.
    GetSystemTime(&location_.primaryRecord.time);
    location_.primaryRecord.temperature.Set(21.0, 0);
    forecast_.time = location_.primaryRecord.time;
    forecast_.isForecast = true;
    forecast_.high.Set(25.0, 0);
  }
  void TearDown() override {
    g_updateOptions.Other.UpdateRate = 0;
    g_updateOptions.Cellular.UpdateRate = 0;
    SkinTest::TearDown();
  }
  CWeatherForecast location_;
  CWeatherRecord forecast_;
};

// Each property is restored before the next one is spoiled, so every failed check has a single
// cause.
TEST_F(RecordUsableTest, CurrentConditionsMustBeConfiguredValidAndFresh) {
  CWeatherRecord* current = location_.GetActiveCurrentRecord();
  // The checks below change primaryRecord and expect to see the effect through current, so both
  // must be the same object.
  ASSERT_EQ(current, &location_.primaryRecord);
  EXPECT_TRUE(IsCurrentConditionsFresh(&location_));
  EXPECT_TRUE(IsRecordUsable(&location_, current));

  location_.primaryRecord.time.wYear = 2005;  // observed years ago
  EXPECT_FALSE(IsCurrentConditionsFresh(&location_));
  EXPECT_FALSE(IsRecordUsable(&location_, current));
  GetSystemTime(&location_.primaryRecord.time);

  location_.primaryRecord.temperature = CMeasurement();
  EXPECT_FALSE(IsCurrentConditionsFresh(&location_));
  location_.primaryRecord.temperature.Set(21.0, 0);

  location_.CurrentConditionsSource = 0;
  EXPECT_FALSE(IsCurrentConditionsFresh(&location_));
  EXPECT_FALSE(IsCurrentConditionsFresh(nullptr));
}

// The forecast record is refused without a forecast source, and also when its high is unset even
// though a source is configured. A null record or location gives false.
TEST_F(RecordUsableTest, OtherRecordsNeedAForecastSourceAndValidity) {
  EXPECT_TRUE(IsRecordUsable(&location_, &forecast_));
  location_.ForecastSource = 0;
  EXPECT_FALSE(IsRecordUsable(&location_, &forecast_));
  // Restores the source, so that the next refusal comes from the missing high.
  location_.ForecastSource = 1;
  forecast_.high = CMeasurement();
  EXPECT_FALSE(IsRecordUsable(&location_, &forecast_));
  EXPECT_FALSE(IsRecordUsable(&location_, nullptr));
  EXPECT_FALSE(IsRecordUsable(nullptr, &forecast_));
}

}  // namespace
}  // namespace nbtest
