/*
 * Exercises one weather record on its own: what clearing leaves behind, when its fields make it
 * usable, how one record is copied over another, and what is derived from it for display. Most
 * tests run a table of cases, build a fresh record per row and leave a field unset where the row
 * holds a negative marker or selector 0. The copy test works differently: one target carries its
 * state from step to step, so its order matters. Wind texts and expiry also depend on program-wide
 * options, which those tests set before they check anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/units_options.h"
#include "records_test_support.h"
#include "weatherdata/weather_record.h"

using nbtest::At;
using nbtest::Rec;

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class RecordTest : public nbtest::RecordsTest {};

// Unset is not one value across the record: measurements fall back to -9999.99, codes, direction
// and probability to -1, UV index and humidity to -9999. Code that tests for a missing value has
// to use the marker of that field, because 0 is a real reading.
TEST_F(RecordTest, ClearedValues) {
  CWeatherRecord r = Rec(2009, 7, 12, 6);
  r.SetMetarText(L"EGLL 121050Z");
  r.Clear();
  EXPECT_FALSE(r.valid);
  EXPECT_FALSE(r.temperature.IsValid());
  EXPECT_DOUBLE_EQ(r.temperature.value, -9999.99);
  EXPECT_EQ(r.rainfall.unit, 2);
  EXPECT_DOUBLE_EQ(r.rainfall.cap, 7.0) << "the cap survives clearing";
  EXPECT_DOUBLE_EQ(r.visibility.cap, 7.0);
  EXPECT_EQ(r.pressure.unit, 1);
  EXPECT_EQ(r.rainProbability, -1);
  EXPECT_EQ(r.iconCode, -1);
  EXPECT_EQ(r.windDirection, -1);
  EXPECT_EQ(r.uvIndex, -9999);
  EXPECT_EQ(r.humidity, -9999);
  EXPECT_FLOAT_EQ(r.rainDays, -1.0f);
  EXPECT_EQ(r.GetMetarText(), nullptr);
  EXPECT_EQ(r.time.wYear, 0);
}

// The rule has two branches. A climate month (year 0, month 1 to 12) needs a high or a low, and a
// temperature alone is not enough. A dated record needs a year from 2001 to 2999, a plausible
// month and day, and a reading such as temperature, pressure or wind; a dew point alone does not
// count.
TEST_F(RecordTest, IsValid) {
  struct Case {
    const char* name;
    SYSTEMTIME time;
    int which;  // 0 none, 1 high, 2 low, 3 temperature, 4 pressure, 5 wind, 6 dew point only
    bool expected;
  };
  // Year and day stay 0, which is what marks the record as a climate month.
  SYSTEMTIME july{};
  july.wMonth = 7;
  SYSTEMTIME month13{};
  month13.wMonth = 13;
  const std::vector<Case> cases = {
      {"climate with high", july, 1, true},
      {"climate with low", july, 2, true},
      {"climate with temperature only", july, 3, false},
      {"climate month 13", month13, 1, false},
      {"dated with temperature", At(2009, 7, 12), 3, true},
      {"dated with pressure", At(2009, 7, 12), 4, true},
      {"dated with wind", At(2009, 7, 12), 5, true},
      {"dated with dew point only", At(2009, 7, 12), 6, false},
      {"dated with nothing", At(2009, 7, 12), 0, false},
      {"year 2000", At(2000, 7, 12), 3, false},
      {"year 2001", At(2001, 1, 1), 3, true},
      {"year 2999", At(2999, 12, 31), 3, true},
      {"year 3000", At(3000, 1, 1), 3, false},
      {"month 13", At(2009, 13, 1), 3, false},
      {"day 32", At(2009, 7, 32), 3, false},
  };
  for (const Case& c : cases) {
    CWeatherRecord r;
    r.time = c.time;
    switch (c.which) {
      case 1:
        r.high.Set(20, 0);
        break;
      case 2:
        r.low.Set(10, 0);
        break;
      case 3:
        r.temperature.Set(15, 0);
        break;
      case 4:
        r.pressure.Set(101300, 3);
        break;
      case 5:
        r.wind.Set(10, 1);
        break;
      case 6:
        r.dewPoint.Set(10, 0);
        break;
      default:
        break;
    }
    EXPECT_EQ(r.IsValid(), c.expected) << c.name;
  }
}

// The steps build on each other: the high, rain days and previous pressure set here must outlive
// the first two copies, so that the later copy without onlyValid can be seen to overwrite them.
TEST_F(RecordTest, CopyFromRules) {
  CWeatherRecord target = Rec(2009, 7, 12, -1, 18.0);
  target.high.Set(25, 0);
  target.rainDays = 4.0f;
  target.previousPressure = 101000;
  target.SetForecastText(L"old text");

  CWeatherRecord invalid = Rec(2009, 7, 13);
  invalid.valid = false;
  target.CopyFrom(invalid, false);
  EXPECT_EQ(target.time.wDay, 12) << "an invalid source copies nothing";

  CWeatherRecord source = Rec(2009, 7, 14, 6, -10000);
  // Makes the temperature invalid whatever Rec did with -10000; otherwise the target's 18.0 could
  // not show that an invalid source value was skipped.
  source.temperature.SetInvalid(-9999.99, 0);
  source.wind.Set(12, 1);
  source.humidity = 70;
  target.CopyFrom(source, true);
  EXPECT_EQ(target.time.wDay, 14);
  EXPECT_TRUE(target.hasTime);
  EXPECT_DOUBLE_EQ(target.high.value, 25.0) << "onlyValid keeps a value the source lacks";
  EXPECT_DOUBLE_EQ(target.temperature.value, 18.0);
  EXPECT_FLOAT_EQ(target.rainDays, 4.0f);
  EXPECT_DOUBLE_EQ(target.wind.value, 12.0) << "always copied";
  EXPECT_EQ(target.humidity, 70);
  EXPECT_DOUBLE_EQ(target.previousPressure, 101000) << "a source without previous pressure keeps ours";
  EXPECT_EQ(target.GetForecastText(), nullptr) << "texts are replaced, null too";

  // The source now has a text and a previous pressure, while its high, temperature and rain days
  // are still unset. The unset ones must now erase the target's 25.0, 18.0 and 4.
  source.SetForecastText(L"new");
  source.previousPressure = 100900;
  target.CopyFrom(source, false);
  EXPECT_FALSE(target.high.IsValid()) << "without onlyValid everything is taken";
  EXPECT_FALSE(target.temperature.IsValid());
  EXPECT_FLOAT_EQ(target.rainDays, -1.0f);
  EXPECT_DOUBLE_EQ(target.previousPressure, 100900);
  ASSERT_NE(target.GetForecastText(), nullptr);
  EXPECT_STREQ(target.GetForecastText(), L"new");
  source.SetForecastText(L"changed");
  EXPECT_STREQ(target.GetForecastText(), L"new") << "an owned copy";

  // A copy that released the target's text before duplicating the source's would lose it here,
  // where both are the same record.
  target.CopyFrom(target, false);
  EXPECT_STREQ(target.GetForecastText(), L"new") << "copying onto itself changes nothing";
  EXPECT_EQ(target.time.wDay, 14);

  // The copy constructor has to duplicate the text as well: equal content at a different address.
  CWeatherRecord copy(target);
  EXPECT_STREQ(copy.GetForecastText(), L"new");
  EXPECT_NE(copy.GetForecastText(), target.GetForecastText());
}

// The limit matters to the record texts, where an empty field is written as one blank: read back,
// that blank becomes null instead of a text of one space.
TEST_F(RecordTest, TextsOfOneCharacterOrLessAreNull) {
  CWeatherRecord r;
  for (const wchar_t* text : {static_cast<const wchar_t*>(nullptr), L"", L"x"}) {
    r.SetTafText(text);
    EXPECT_EQ(r.GetTafText(), nullptr);
  }
  r.SetTafText(L"TA");
  EXPECT_STREQ(r.GetTafText(), L"TA");
}

// Results are 0 for unknown, 1 rising, 2 steady and 3 falling. The previous pressure is in Pa and
// the current one is converted first: 1013.6 in unit 0 is 101360 Pa, 60 above 101300, so rising. A
// difference of 50 is still steady, while 60 either way is a change. A previous pressure of 0 or
// an unset current one gives 0.
TEST_F(RecordTest, PressureTendency) {
  struct Case {
    double pressure;
    int unit;
    double previous;
    int expected;
  };
  const std::vector<Case> cases = {
      {101340, 3, 101300, 2}, {101360, 3, 101300, 1}, {101240, 3, 101300, 3}, {101350, 3, 101300, 2},
      {101300, 3, 0, 0},      {1013.6, 0, 101300, 1}, {-1, -1, 101300, 0},
  };
  for (const Case& c : cases) {
    CWeatherRecord r;
    if (c.unit >= 0) r.pressure.Set(c.pressure, c.unit);
    r.previousPressure = c.previous;
    EXPECT_EQ(r.GetPressureTendency(), c.expected) << c.pressure << " after " << c.previous;
  }
}

// A stored humidity wins; without one it is computed from temperature and dew point. The failure
// result -9998 differs from the stored marker -9999, so a caller must not compare it with the
// marker.
TEST_F(RecordTest, HumidityAndDewPoint) {
  CWeatherRecord r;
  r.humidity = 55;
  EXPECT_EQ(r.GetHumidity(), 55);
  r.humidity = -9999;
  EXPECT_EQ(r.GetHumidity(), -9998) << "cannot be computed";
  wchar_t text[64];
  EXPECT_STREQ(FormatHumidityWithDewPoint(r, text, 64), L"-");

  // Dew point equal to temperature means saturated air, hence exactly 100. With a dew point of 10
  // the result is a little above 52, and the bounds leave room for the approximation used.
  r.temperature.Set(20, 0);
  r.dewPoint.Set(20, 0);
  EXPECT_EQ(r.GetHumidity(), 100);
  r.dewPoint.Set(10, 0);
  const int computed = r.GetHumidity();
  EXPECT_GT(computed, 50);
  EXPECT_LT(computed, 56);
  EXPECT_EQ(std::wstring(FormatHumidityWithDewPoint(r, text, 64)),
            std::to_wstring(computed) + L"%(dp 10\u00B0)");

  // The opposite direction: at 100 % humidity the dew point must come back as the temperature,
  // within the formula's rounding.
  CWeatherRecord fromHumidity;
  fromHumidity.temperature.Set(20, 0);
  fromHumidity.humidity = 100;
  const CMeasurement dew = fromHumidity.GetDewPoint();
  ASSERT_TRUE(dew.IsValid());
  EXPECT_NEAR(dew.value, 20.0, 0.01);
}

// Wind or gust alone is enough. The rows place the limit between 52.5 and 52.7 km/h.
TEST_F(RecordTest, StrongWind) {
  struct Case {
    double wind, gust;  // km/h, negative for none
    bool expected;
  };
  for (const Case& c :
       std::vector<Case>{{52.7, -1, true}, {52.5, -1, false}, {-1, 53, true}, {-1, -1, false}}) {
    CWeatherRecord r;
    if (c.wind >= 0) r.wind.Set(c.wind, 1);
    if (c.gust >= 0) r.gust.Set(c.gust, 1);
    EXPECT_EQ(r.IsStrongWind(), c.expected) << c.wind << " / " << c.gust;
  }
}

TEST_F(RecordTest, WindAndTemperatureTexts) {
  // The speed unit is a global that other tests share, so it is put back at the end. The checks in
  // between are EXPECTs, which do not leave the function on failure; an ASSERT here could skip the
  // restore.
  const int savedSpeed = g_unitsOptions.SpeedUnits;
  g_unitsOptions.SpeedUnits = 1;
  wchar_t text[128];
  CWeatherRecord r;
  r.windDirection = 3;
  r.wind.Set(0.5, 0);
  EXPECT_STREQ(r.FormatWind(text, 128, true), L"") << "below 1 mph: the calm text (missing here)";
  // The last argument chooses the separator, a line break for true and a space for false. As the
  // direction name is empty, the text starts with that separator.
  r.wind.Set(15, 1);
  // The direction names come from the language library, which these tests do not have.
  EXPECT_STREQ(r.FormatWind(text, 128, false), L" 15km/h");
  EXPECT_STREQ(r.FormatWind(text, 128, true), L"\n15km/h");
  r.gust.Set(28, 1);
  EXPECT_STREQ(r.FormatWind(text, 128, true), L"\n15km/h\n28km/h");
  // Direction 16 stands for calm and takes the calm text although a wind of 15 km/h is still set.
  // 40 lies outside the table of names and must give an empty text.
  r.windDirection = 16;
  EXPECT_STREQ(r.FormatWind(text, 128, true), L"");
  r.windDirection = 40;
  EXPECT_STREQ(r.GetWindDirectionText(text, 128), L"");
  g_unitsOptions.SpeedUnits = savedSpeed;

  CWeatherRecord t;
  EXPECT_STREQ(t.FormatTemperatureSummary(text, 128, 0), L"");
  t.high.Set(24, 0);
  const std::wstring highOnly = t.FormatTemperatureSummary(text, 128, 0);
  EXPECT_NE(highOnly.find(L"24"), std::wstring::npos);
  t.temperature.Set(19.6, 0);
  EXPECT_STREQ(t.FormatTemperatureSummary(text, 128, 0), L"20\u00B0") << "the pair needs both";
  t.low.Set(14, 0);
  // Unit 1 is Fahrenheit: 19.6 becomes 67.28 and shows as 67, the high of 24 becomes 75.2 and the
  // low of 14 becomes 57.2. The rfind from position 0 tests that the text starts with the current
  // temperature.
  const std::wstring all = t.FormatTemperatureSummary(text, 128, 1);
  EXPECT_EQ(all.rfind(L"67\u00B0 (", 0), 0u) << std::string(all.begin(), all.end());
  EXPECT_NE(all.find(L"75"), std::wstring::npos);
  EXPECT_NE(all.find(L"57"), std::wstring::npos);
}

// The reference time is noon on 12 July 2009. With these options an observation expires after 120
// minutes, so 11:00 is kept and 9:59, at 121 minutes, is not. Forecasts go by a limit of their
// own, and 11 days is well within it.
TEST_F(RecordTest, ExpiryByKind) {
  SetUpdateOptions(60, 480, 120);
  const SYSTEMTIME now = nbtest::kNow;
  struct Case {
    SYSTEMTIME time;
    bool forecast;
    bool expected;
  };
  const std::vector<Case> cases = {
      {At(2009, 7, 12, 11), false, false},    // 60 min: due, not expired
      {At(2009, 7, 12, 9, 59), false, true},  // beyond 120 min
      {At(2009, 7, 13, 11), false, false},    // ahead
      {At(2009, 7, 1, 11), true, false},      // forecasts last a year
      {At(2008, 6, 1), true, true},
  };
  for (const Case& c : cases) {
    CWeatherRecord r = Rec(c.time.wYear, c.time.wMonth, c.time.wDay, c.time.wHour);
    // Rec takes no minutes, so they are set afterwards; without this the 9:59 row would be 9:00
    // and miss the edge.
    r.time.wMinute = c.time.wMinute;
    r.isForecast = c.forecast;
    EXPECT_EQ(r.IsExpired(now), c.expected) << c.time.wDay << " " << c.time.wHour << ":" << c.time.wMinute;
  }
  // Only the first value, the rate for observations, drops to 0. The same 60-minute age that
  // passed above now expires for an observation, but not for a forecast.
  SetUpdateOptions(0, 480, 120);
  EXPECT_TRUE(Rec(2009, 7, 12, 11).IsExpired(now) == false) << "forecasts use their own rate";
  CWeatherRecord observation = Rec(2009, 7, 12, 11);
  observation.isForecast = false;
  EXPECT_TRUE(observation.IsExpired(now)) << "no update rate counts as expired";
}

}  // namespace
