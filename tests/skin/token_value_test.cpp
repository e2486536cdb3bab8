// Numeric values of skin expressions: numbers, the value names against a location built in
// memory, the scan rule, the clock, the screen and the battery.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/nimbrel_options.h"
#include "platform/sys/device_state.h"
#include "tests/skin/skin_data_fixture.h"

namespace nbtest {
namespace {

struct ValueCase {
  const wchar_t* text;
  double expected;
};

class TokenValueTest : public SkinDataTest {
 protected:
  void Check(std::initializer_list<ValueCase> cases, CWeatherForecast* location, CWeatherRecord* record) {
    for (const ValueCase& c : cases)
      EXPECT_NEAR(Value(c.text, location, record), c.expected, 1e-3) << plat::WideToUtf8(c.text);
  }
};

TEST_F(TokenValueTest, NumbersNeedNoLocation) {
  Check({{L"12.5", 12.5}, {L"-3", -3.0}, {L" 7 apples", 7.0}, {L"CITYID", 0.0}, {L"", 0.0}}, nullptr,
        nullptr);
  EXPECT_EQ(CSkinObject::GetTokenValue(nullptr, nullptr, nullptr, nullptr), 0.0f);
}

TEST_F(TokenValueTest, NamesAgainstTheCurrentConditions) {
  auto l = Testville().Build();
  CWeatherRecord* current = l->GetActiveCurrentRecord();
  layout_.m_loadWidth = 240;
  layout_.m_loadHeight = 320;
  Check(
      {
          {L"OBJECTINDEX", 268},
          {L"LINENUMBER", 12},
          {L"CITYID", 0},
          {L"TEMP", 21.4},
          {L"FEELSLIKE", 21.4},
          {L"HUMIDITY", 56},
          {L"DEWPOINT", 12},
          {L"BAROMETER", 1016},
          {L"VISIBILITY", 10.0 / 1.609344},
          {L"WINDDIR-NUMBER", 203},
          {L"WINDSPEED", 18.0 * 0.621371192237334},
          {L"WINDGUSTSPEED", 35.0 * 0.621371192237334},
          {L"UV", 5},
          // The current conditions' high and low are today's forecast.
          {L"HIGH", 25},
          {L"LOW", 14},
          {L"HIGHAPPARENT", 25},
          {L"HISTORICALHIGH", 23},
          {L"HISTORICALRAINFALLDAYS", 7.5},
          {L"DPI", 96},
          {L"DISPLAYWIDTH", 240},
          {L"DISPLAYHEIGHT", 320},
          // Names inside a longer text, and what stands before them.
          {L"ROTATE-WINDDIR-NUMBER", 203},
          {L"xTEMPx", 21.4},
      },
      l.get(), current);
  EXPECT_GT(Value(L"MOON-PERCENT", l.get(), current), 0.0f) << "unrounded: a thin crescent, not 0";
  EXPECT_LT(Value(L"MOON-PERCENT", l.get(), current), 1.0f);
}

TEST_F(TokenValueTest, TheLayoutsUnits) {
  auto l = Testville().Build();
  CWeatherRecord* current = l->GetActiveCurrentRecord();
  layout_.m_temperatureUnits = kFahrenheit;
  layout_.m_pressureUnits = kInchesHg;
  layout_.m_speedUnits = kKnots;
  layout_.m_distanceUnits = kKilometres;
  Check({{L"TEMP", 21.4 * 1.8 + 32},
         {L"BAROMETER", 1016 * 0.02952998051352022},
         {L"WINDSPEED", 18.0 * 0.5399568035},
         {L"VISIBILITY", 10.0},
         {L"HISTORICALRAINFALLAMOUNT", 45e-6}},
        l.get(), current);
  layout_.m_distanceUnits = kMillimetres;
  Check({{L"HISTORICALRAINFALLAMOUNT", 45}}, l.get(), current);
}

// A name that matches but has no value hands the scan on to the next position, never to a
// shorter name at the same place.
TEST_F(TokenValueTest, UnavailableNamesPassTheScanOn) {
  auto l = Testville().Build();
  CWeatherRecord day = RecordBuilder::Day(2026, 7, 14).HighLow(25, 14).Build();
  day.rainProbability = 40;
  Check({{L"RAIN", 40}, {L"RAINFALLAMOUNT", 0}, {L"RAINFALLAMOUNT or DPI", 96}}, l.get(), &day);
  day.high = CMeasurement();
  Check({{L"HIGHAPPARENT", 0}, {L"HIGH then LOW", 14}, {L"TEMP, else LOW", 14}}, l.get(), &day);
  // Without a record no record value is available.
  Check({{L"TEMP", 0}, {L"HISTORICALHIGH", 0}, {L"TEMP DPI", 96}}, l.get(), nullptr);
  // The current conditions without a forecast for today have no high.
  auto noForecast = Testville().Build();
  noForecast->forecast.Clear();
  Check({{L"HIGH", 0}, {L"HIGH TEMP", 21.4}}, noForecast.get(), noForecast->GetActiveCurrentRecord());
}

TEST_F(TokenValueTest, NumbersThatAreNotFiniteAreNotValues) {
  auto l = Testville().Build();
  CWeatherRecord month = RecordBuilder::Month(7).HighLow(23, 13).Build();
  month.rainDays = std::numeric_limits<float>::quiet_NaN();
  month.sunshineHours = std::numeric_limits<float>::infinity();
  Check({{L"RAINFALLDAYS", 0}, {L"SUNSHINEHOURS HIGH", 23}}, l.get(), &month);
  EXPECT_EQ(Expand(L"[#RAINFALLDAYS#][#SUNSHINEHOURS#]", l.get(), &month, true, true), L"[][]");
}

TEST_F(TokenValueTest, PartsOfNowMarkTheClock) {
  auto l = Testville().Build();
  EXPECT_EQ(layout_.m_showsClock, 0);
  Check({{L"TIME-HOUR", 11 + 35 / 60.0},
         {L"LOCALTIME-HOUR", 10 + 35 / 60.0},
         {L"TIME-HOUR-LOCAL", 10 + 35 / 60.0},
         {L"TIME-MINUTE", 35},
         {L"TIME-DAYOFWEEK", 2},
         {L"TIME-DAY", 14 + 11 / 24.0},
         {L"TIME-MONTH", 7},
         {L"TIME-YEAR", 2026},
         {L"TIME", 0}},
        l.get(), nullptr);
  EXPECT_EQ(layout_.m_showsClock, 1);
}

TEST_F(TokenValueTest, ScaledSkinValues) {
  auto l = Testville().Build();
  Check({{L"DISPLAYWIDTH(10)", 10}, {L"DISPLAYHEIGHT(-7.9)", -7}}, l.get(), nullptr);
  SetScreen(192);
  layout_.m_highResAtLoad = 1;
  Check({{L"DISPLAYWIDTH(10)", 20}, {L"DISPLAYHEIGHT(-7.9)", -14}, {L"DPI", 192}}, l.get(), nullptr);
  // A skin written for the high resolution keeps its values there.
  layout_.m_hidpi = 1;
  Check({{L"DISPLAYWIDTH(10)", 10}}, l.get(), nullptr);
  // Without an object, in floating point; unscaled without a base resolution.
  EXPECT_NEAR(CSkinObject::GetTokenValue(nullptr, L"DISPLAYWIDTH(10)", l.get(), nullptr), 20.5, 1e-4);
  EXPECT_NEAR(CSkinObject::GetTokenValue(nullptr, L"DISPLAYWIDTH(-10)", l.get(), nullptr), -20.5, 1e-4);
  g_dpiBase = 0;
  EXPECT_NEAR(CSkinObject::GetTokenValue(nullptr, L"DISPLAYWIDTH(10)", l.get(), nullptr), 10, 1e-4);
}

TEST_F(TokenValueTest, BatteryIsNotConverted) {
  auto l = Testville().Build();
  layout_.m_temperatureUnits = kFahrenheit;
  SYSTEM_POWER_STATUS_EX2 status{};
  status.BatteryTemperature = 315;
  status.BatteryLifePercent = 77;
  plat::SetPowerStatusForTesting(status);
  Check({{L"BATTERYT", 31.5}, {L"BATTERYL", 77}}, l.get(), nullptr);
  status.BatteryTemperature = 0;
  status.BatteryLifePercent = 255;
  plat::SetPowerStatusForTesting(status);
  Check({{L"BATTERYT", 0}, {L"BATTERYL CITYID", 0}, {L"BATTERYL DPI", 96}}, l.get(), nullptr);
  plat::SetPowerStatusForTesting(std::nullopt);
}

}  // namespace
}  // namespace nbtest
