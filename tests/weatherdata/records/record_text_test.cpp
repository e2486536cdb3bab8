/*
 * Covers the text form of a weather record in both directions: splitting at the bars, parsing
 * forecast and current reports, and writing them back. Fields are known by position alone, and a
 * run of bars counts as one, so an empty field has to be written as a blank or the fields after it
 * move forward. The parsing tests fix the position, unit and failure result of the fields; the
 * round-trip test then feeds the writers' output to the parsers and compares the records.
 */
#include "weatherdata/record_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "records_test_support.h"
#include "weatherdata/weather_record.h"

using nbtest::At;

namespace {

// Collects fields until Next reports the end, through the overload that fills a string; the
// overload with a fixed buffer is tested separately.
std::vector<std::wstring> Split(const wchar_t* text) {
  std::vector<std::wstring> fields;
  CRecordTokenizer tokens(text);
  std::wstring field;
  while (tokens.Next(&field)) fields.push_back(field);
  return fields;
}

// Leading, trailing and repeated bars yield no empty fields, but a blank between bars is a field.
// That difference is what lets a writer keep positions.
TEST(RecordTokenizer, AdjacentSeparatorsCountAsOne) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> fields;
  };
  const std::vector<Case> cases = {
      {L"a|b|c", {L"a", L"b", L"c"}},
      {L"||a|||b|", {L"a", L"b"}},
      {L"a| |b", {L"a", L" ", L"b"}},
      {L" ", {L" "}},
      {L"", {}},
      {L"|||", {}},
      {nullptr, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.text), c.fields) << (c.text ? c.text : L"(null)");

  // Four characters hold three and the terminator. The rest of the cut field is dropped, so the
  // next call gives x and not def.
  wchar_t small[4];
  CRecordTokenizer tokens(L"abcdef|x");
  ASSERT_TRUE(tokens.Next(small, 4));
  EXPECT_STREQ(small, L"abc") << "cut to the buffer";
  ASSERT_TRUE(tokens.Next(small, 4));
  EXPECT_STREQ(small, L"x");
  EXPECT_FALSE(tokens.Next(small, 4));
}

// The 2046 letters and the bar take 2047 characters, which leaves room for b alone; the rest of
// that field and the one after it are lost without an error.
TEST(RecordTokenizer, ReadsAtMost2048Characters) {
  std::wstring text(2046, L'a');
  text += L"|bcd|e";
  const std::vector<std::wstring> fields = Split(text.c_str());
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[1], L"b");
}

// Counting from 0, the fields are date, high, low, temperature, unused, condition, unused, rain,
// icon, unused, UV index, humidity, wind, direction, visibility, pressure and text. Anything after
// the text is ignored.
TEST(RecordText, ForecastFields) {
  CWeatherRecord r;
  r.ParseForecastText(L"2009/7/12|20|12| |5");
  EXPECT_DOUBLE_EQ(r.high.value, 20.0);
  EXPECT_DOUBLE_EQ(r.low.value, 12.0);
  EXPECT_FALSE(r.temperature.IsValid()) << "a blank field is present and empty";
  EXPECT_EQ(r.conditionCode, 0) << "5 is field 4, not used";
  EXPECT_FALSE(r.hasTime);

  CWeatherRecord adjacent;
  // The 12 was meant for field 2 but arrives as field 1, so it is read as the high.
  adjacent.ParseForecastText(L"2009/7/12||12");
  EXPECT_DOUBLE_EQ(adjacent.high.value, 12.0) << "adjacent separators count as one";
  EXPECT_FALSE(adjacent.low.IsValid());

  CWeatherRecord timed;
  // A time of day after the date is what makes the record a timed one; a date alone makes a day
  // record.
  timed.ParseForecastText(L"2009/7/12 6:0:0|20");
  EXPECT_TRUE(timed.hasTime);
  EXPECT_EQ(timed.time.wHour, 6);

  CWeatherRecord full;
  full.ParseForecastText(
      L"2009/7/12|20|12|16.5|x|30|y|40:2:3.5:6.25|31|z|5|70|15:25|SW|10|101500|Sunny spells|ignored");
  EXPECT_DOUBLE_EQ(full.temperature.value, 16.5);
  EXPECT_EQ(full.conditionCode, 30);
  // Field 7 packs four values by position: probability, rainfall, rain days and sunshine hours.
  // Field 12 does the same with wind and gust.
  EXPECT_EQ(full.rainProbability, 40);
  EXPECT_DOUBLE_EQ(full.rainfall.value, 2.0);
  // Units are not in the text; the parser assigns a fixed one to each field, here 6 for rainfall,
  // 1 for wind and visibility, and 3 (Pa) for pressure.
  EXPECT_EQ(full.rainfall.unit, 6);
  EXPECT_FLOAT_EQ(full.rainDays, 3.5f);
  EXPECT_FLOAT_EQ(full.sunshineHours, 6.25f);
  EXPECT_EQ(full.iconCode, 31);
  EXPECT_EQ(full.uvIndex, 5);
  EXPECT_EQ(full.humidity, 70);
  EXPECT_DOUBLE_EQ(full.wind.value, 15.0);
  EXPECT_EQ(full.wind.unit, 1);
  EXPECT_DOUBLE_EQ(full.gust.value, 25.0);
  // Directions count the sixteen compass points clockwise from north as 0, so SW is 10 and NNW is
  // 15. CALM is 16 and VAR is 17.
  EXPECT_EQ(full.windDirection, 10);
  EXPECT_DOUBLE_EQ(full.visibility.value, 10.0);
  EXPECT_EQ(full.visibility.unit, 1);
  EXPECT_DOUBLE_EQ(full.visibility.cap, 7.0);
  EXPECT_DOUBLE_EQ(full.pressure.value, 101500.0);
  EXPECT_EQ(full.pressure.unit, 3);
  EXPECT_STREQ(full.GetForecastText(), L"Sunny spells");
}

// A bad field must not spoil the others: the direction is still read after an unreadable high. In
// the first row a lone 30 sets the probability and leaves the rainfall unset. The third row shows
// that a direction may also be given as a number. 1e999 overflows and is refused like inf and nan.
TEST(RecordText, PartialAndUnparsableFields) {
  struct Case {
    const wchar_t* text;
    int probability;
    bool rainfall;
    int direction;
    bool high;
  };
  const std::vector<Case> cases = {
      {L"2009/7/12|20| | | | | |30", 30, false, -1, true},
      {L"2009/7/12|abc| | | | | |x:y| | | | | |CALM", -1, false, 16, false},
      {L"2009/7/12|inf| | | | | |30:2| | | | | |17", 30, true, 17, false},
      {L"2009/7/12|nan| | | | | | | | | | | |VAR", -1, false, 17, false},
      {L"2009/7/12|1e999| | | | | | | | | | | |NNW", -1, false, 15, false},
  };
  for (const Case& c : cases) {
    CWeatherRecord r;
    r.ParseForecastText(c.text);
    EXPECT_EQ(r.rainProbability, c.probability) << c.text;
    EXPECT_EQ(r.rainfall.IsValid(), c.rainfall) << c.text;
    EXPECT_EQ(r.windDirection, c.direction) << c.text;
    EXPECT_EQ(r.high.IsValid(), c.high) << c.text;
    if (!c.high) {
      EXPECT_DOUBLE_EQ(r.high.value, -9999.99) << "left at its cleared value: " << c.text;
    }
  }
  // The two parts of the wind field stand alone, so a rejected wind does not take the gust with
  // it.
  CWeatherRecord wind;
  wind.ParseForecastText(L"2009/7/12| | | | | | | | | | | |inf:20");
  EXPECT_FALSE(wind.wind.IsValid()) << "a number that is not finite is invalid";
  EXPECT_DOUBLE_EQ(wind.gust.value, 20.0);
}

// Fields 0 to 15 are laid out as in a forecast. After them come previous pressure, dew point and
// the METAR text, where a forecast has its own text.
TEST(RecordText, CurrentFields) {
  CWeatherRecord r;
  r.ParseCurrentText(
      L"2009/7/12 10:50:0| | |18| |30| |10:1:5:6|30| |4|72|15|SW|10|101600|101500|13|EGLL 121050Z 22008KT");
  EXPECT_FALSE(r.hasTime) << "an observation time never makes a timed record";
  EXPECT_EQ(r.time.wMinute, 50);
  EXPECT_DOUBLE_EQ(r.temperature.value, 18.0);
  EXPECT_EQ(r.rainProbability, 10);
  EXPECT_DOUBLE_EQ(r.rainfall.value, 1.0);
  EXPECT_FLOAT_EQ(r.rainDays, -1.0f) << "current reports carry no rain days";
  EXPECT_DOUBLE_EQ(r.previousPressure, 101500.0);
  EXPECT_DOUBLE_EQ(r.dewPoint.value, 13.0);
  EXPECT_STREQ(r.GetMetarText(), L"EGLL 121050Z 22008KT");
  // 101600 against 101500 Pa is a rise of 100, which counts as rising.
  EXPECT_EQ(r.GetPressureTendency(), 1);
}

// Compares what the given text form carries. Forecasts have the time kind, rain days, sunshine and
// forecast text; current reports have previous pressure, dew point and METAR text. Measurement
// values are compared only when valid, since the number in an invalid one means nothing. Units are
// not compared, and a null text equals an empty one.
void ExpectSameRecord(const CWeatherRecord& a, const CWeatherRecord& b, bool current) {
  EXPECT_EQ(a.time.wYear, b.time.wYear);
  EXPECT_EQ(a.time.wMonth, b.time.wMonth);
  EXPECT_EQ(a.time.wDay, b.time.wDay);
  EXPECT_EQ(a.time.wHour, b.time.wHour);
  EXPECT_EQ(a.time.wMinute, b.time.wMinute);
  if (!current) {
    EXPECT_EQ(a.hasTime, b.hasTime);
  }
  for (auto m : {&CWeatherRecord::high, &CWeatherRecord::low, &CWeatherRecord::temperature,
                 &CWeatherRecord::wind, &CWeatherRecord::gust, &CWeatherRecord::pressure}) {
    EXPECT_EQ((a.*m).IsValid(), (b.*m).IsValid());
    if ((a.*m).IsValid()) {
      EXPECT_DOUBLE_EQ((a.*m).value, (b.*m).value);
    }
  }
  EXPECT_EQ(a.visibility.IsValid(), b.visibility.IsValid());
  if (a.visibility.IsValid()) {
    EXPECT_DOUBLE_EQ(a.visibility.value, b.visibility.value);
  }
  EXPECT_EQ(a.rainfall.IsValid(), b.rainfall.IsValid());
  if (a.rainfall.IsValid()) {
    EXPECT_DOUBLE_EQ(a.rainfall.value, b.rainfall.value);
  }
  EXPECT_EQ(a.conditionCode, b.conditionCode);
  EXPECT_EQ(a.rainProbability, b.rainProbability);
  EXPECT_EQ(a.iconCode, b.iconCode);
  EXPECT_EQ(a.uvIndex, b.uvIndex);
  EXPECT_EQ(a.humidity, b.humidity);
  EXPECT_EQ(a.windDirection, b.windDirection);
  if (current) {
    EXPECT_DOUBLE_EQ(a.previousPressure, b.previousPressure);
    EXPECT_EQ(a.dewPoint.IsValid(), b.dewPoint.IsValid());
    EXPECT_EQ(std::wstring(a.GetMetarText() ? a.GetMetarText() : L""),
              std::wstring(b.GetMetarText() ? b.GetMetarText() : L""));
  } else {
    EXPECT_FLOAT_EQ(a.rainDays, b.rainDays);
    EXPECT_FLOAT_EQ(a.sunshineHours, b.sunshineHours);
    EXPECT_EQ(std::wstring(a.GetForecastText() ? a.GetForecastText() : L""),
              std::wstring(b.GetForecastText() ? b.GetForecastText() : L""));
  }
}

TEST(RecordText, RoundTripsWithEmptyFields) {
  // Sized once and not grown afterwards, which keeps the reference to element 1 below valid. The
  // loop also picks its special cases by index, so a new record belongs at the end.
  std::vector<CWeatherRecord> records(5);
  // 0: nothing but a time and a temperature: nearly every field empty.
  records[0].time = At(2009, 7, 12);
  records[0].temperature.Set(-3.25, 0);
  // 1: a timed period with everything set.
  CWeatherRecord& full = records[1];
  full.time = At(2009, 7, 12, 6, 30);
  full.hasTime = true;
  full.high.Set(24.5, 0);
  full.low.Set(11, 0);
  full.temperature.Set(17.1, 0);
  full.conditionCode = 30;
  full.rainProbability = 40;
  full.rainfall.Set(3, 6);
  full.rainDays = 2.5f;
  full.sunshineHours = 7.75f;
  full.iconCode = 12;
  // 0 is a real UV index, as it is a real direction (north) below; a writer that took 0 for empty
  // would fail here.
  full.uvIndex = 0;
  full.humidity = 65;
  full.wind.Set(15.5, 1);
  full.gust.Set(30, 1);
  full.windDirection = 0;
  full.visibility.Set(9.5, 1);
  full.pressure.Set(101325, 3);
  full.SetForecastText(L"Cloudy | later rain");
  // 2: a climate month with rain and sunshine but no rain probability or rain days. (The rain
  // components are positional: an unset rainfall cannot stand before a set one.)
  records[2].time.wMonth = 7;
  records[2].high.Set(23, 0);
  records[2].rainfall.Set(55, 6);
  records[2].sunshineHours = 7.0f;
  // 3: wind without gust, pressure in another unit.
  records[3].time = At(2009, 7, 13);
  records[3].wind.Set(10, 1);
  records[3].windDirection = 17;
  // 1013 in unit 0 is written as 101300, so the value cannot come back unchanged.
  records[3].pressure.Set(1013, 0);
  // 4: an observation.
  records[4].time = At(2009, 7, 12, 10, 50);
  records[4].temperature.Set(18, 0);
  records[4].previousPressure = 101500;
  records[4].dewPoint.Set(13, 0);
  records[4].SetMetarText(L"EGLL 121050Z 22008KT");

  // Only record 4 uses the current-report form. Records 1 and 3 change on the way through the
  // text: the change is checked first, then the original value is put back so that the full
  // comparison covers the remaining fields.
  for (size_t i = 0; i < records.size(); ++i) {
    const bool current = i == 4;
    const std::wstring text =
        current ? FormatCurrentRecordText(records[i]) : FormatForecastRecordText(records[i]);
    // Two bars in a row would be read as one and shift each later field by one position.
    EXPECT_EQ(text.find(L"||"), std::wstring::npos) << "every empty field is a blank";
    CWeatherRecord back;
    if (current) {
      back.ParseCurrentText(text.c_str());
    } else {
      back.ParseForecastText(text.c_str());
    }
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    if (i == 1) {
      EXPECT_STREQ(back.GetForecastText(), L"Cloudy / later rain") << "no separator inside a text";
      back.SetForecastText(L"Cloudy | later rain");
    }
    if (i == 3) {
      EXPECT_DOUBLE_EQ(back.pressure.value, 101300.0) << "written in Pa";
      back.pressure = records[3].pressure;
    }
    ExpectSameRecord(back, records[i], current);
  }
  // Spells out the 17 fields of a nearly empty record. Condition code 0 and icon -1 are written as
  // numbers although unset, while the other missing fields, the whole rain group included, become
  // a single blank.
  EXPECT_EQ(FormatForecastRecordText(records[0]), L"2009/7/12| | |-3.25| |0| | |-1| | | | | | | | ");
}

}  // namespace
