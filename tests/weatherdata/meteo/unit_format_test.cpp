// Text forms of measurements and the unit words. No language library is installed in the
// suite's device root, so every unit name is its built-in fallback and the calm text is empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/debug_log.h"
#include "core/nimbrel_options.h"
#include "core/units_options.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/device_root.h"
#include "weatherdata/distance.h"
#include "weatherdata/units.h"

namespace {

CMeasurement Invalid(int unit) {
  CMeasurement m;
  m.SetInvalid(12, unit);
  return m;
}

// The loop index doubles as the unit code, so each table must stay in the numeric order of its
// unit constants: distance code 0 is miles and 6 is mm, and speed code 4 is Beaufort with the name
// "F". Inserting or reordering a constant means changing the table here too.
TEST(UnitNames, FallbacksWhenTheLanguageLibraryHasNone) {
  wchar_t buf[32];
  const wchar_t* distance[] = {L"miles", L"km", L"NM", L"m", L"ft", L"in", L"mm"};
  for (int u = 0; u < 7; ++u) EXPECT_STREQ(GetDistanceUnitName(u, buf, 32), distance[u]);
  const wchar_t* speed[] = {L"mph", L"km/h", L"knots", L"m/s", L"F"};
  for (int u = 0; u < 5; ++u) EXPECT_STREQ(GetSpeedUnitName(u, buf, 32), speed[u]);
  const wchar_t* pressure[] = {L"mBar", L"inHg", L"mmHg", L"Pa", L"hPa"};
  for (int u = 0; u < 5; ++u) EXPECT_STREQ(GetPressureUnitName(u, buf, 32), pressure[u]);
  // One past the last distance code and one below the first speed code must both give an empty
  // string, not a neighbouring name.
  EXPECT_STREQ(GetDistanceUnitName(7, buf, 32), L"");
  EXPECT_STREQ(GetSpeedUnitName(-1, buf, 32), L"");
  // A pressure name buffer below 6 characters is not written at all.
  wchar_t small[5] = L"xyz";
  // "inHg" with its terminator would fit in these 5 characters. The limit is a fixed 6, whatever
  // the length of the name, and the six-character buffer below checks the other side of it.
  GetPressureUnitName(kInchesHg, small, 5);
  EXPECT_STREQ(small, L"xyz");
  wchar_t six[6];
  EXPECT_STREQ(GetPressureUnitName(kInchesHg, six, 6), L"inHg");
  // A short buffer is cut, never overrun.
  wchar_t three[3];
  // Two letters and the terminator fill the three characters, so "miles" becomes "mi".
  EXPECT_STREQ(GetDistanceUnitName(kMiles, three, 3), L"mi");
}

// The degree sign and the letter are switched separately. Kelvin and Rankine take no degree sign
// even when it is asked for, so Kelvin without its letter has an empty suffix.
TEST(UnitNames, TemperatureSuffix) {
  struct Case {
    int unit;
    bool degree;
    bool letter;
    const wchar_t* expected;
  } cases[] = {
      {kCelsius, true, true, L"\u00B0C"}, {kFahrenheit, true, true, L"\u00B0F"},
      {kKelvin, true, true, L"K"},        {kReaumur, true, true, L"\u00B0R"},
      {kRankine, true, true, L"R"},       {kCelsius, true, false, L"\u00B0"},
      {kKelvin, true, false, L""},        {kFahrenheit, false, true, L"F"},
      {kCelsius, false, false, L""},
  };
  wchar_t buf[8];
  for (const auto& c : cases) {
    EXPECT_STREQ(GetTemperatureUnitSuffix(c.unit, c.degree, c.letter, buf, 8), c.expected) << c.unit;
  }
}

// The expected values match adding 0.5 and truncating toward zero, which treats negatives
// differently from ordinary rounding: 14.5 gives 15, -0.5 gives 0, and -2.7 becomes -2.2 and then
// -2, not -3. Conversion comes first: 0 Celsius is 491.67 Rankine, which prints as 492. The suffix
// flag controls the letter only, so Reaumur without it still shows the degree sign.
TEST(FormatTemperature, RoundedValueAndSuffix) {
  struct Case {
    double celsius;
    int unit;
    bool suffix;
    bool degree;
    const wchar_t* expected;
  } cases[] = {
      {14.5, kCelsius, false, false, L"15"},      {-0.5, kCelsius, false, false, L"0"},
      {-2.7, kCelsius, true, true, L"-2\u00B0C"}, {0, kFahrenheit, true, true, L"32\u00B0F"},
      {0, kKelvin, true, true, L"273K"},          {0, kRankine, true, false, L"492R"},
      {20, kReaumur, false, true, L"16\u00B0"},   {30, kFahrenheit, true, false, L"86F"},
  };
  wchar_t buf[32];
  for (const auto& c : cases) {
    EXPECT_STREQ(FormatTemperature(CMeasurement(c.celsius, kCelsius), c.unit, c.suffix, c.degree, buf, 32),
                 c.expected)
        << c.celsius << " in " << c.unit;
  }
  EXPECT_STREQ(FormatTemperature(Invalid(kCelsius), kFahrenheit, true, true, buf, 32), L"??");
}

// Calm is decided on the speed in whole mph, whatever unit is shown, which is why 0.4 km/h is calm
// and 1 km/h is not. Numbers are rounded after conversion: 25 km/h is 13.499 knots and prints as
// 13. Names follow the number without a blank, except for Beaufort, whose "F " goes in front. The
// 38 and 40 km/h rows lie on either side of the step from force 5 to 6.
TEST(FormatSpeed, CalmNumbersAndBeaufort) {
  struct Case {
    double value;
    int stored;
    int unit;
    bool name;
    const wchar_t* expected;
  } cases[] = {
      {0.3, kMph, kMph, true, L""},       // calm: string 31167, empty without the library
      {0.4, kKmh, kKmh, true, L""},       // 0.25 mph rounds to 0
      {1.0, kKmh, kKmh, true, L"1km/h"},  // 0.62 mph rounds to 1
      {10, kKmh, kKmh, true, L"10km/h"},
      {10, kKmh, kKmh, false, L"10"},
      {10, kMetresPerSecond, kKmh, true, L"36km/h"},
      {20, kKmh, kMph, true, L"12mph"},
      {25, kKmh, kKnots, true, L"13knots"},
      {36, kKmh, kMetresPerSecond, true, L"10m/s"},
      {5, kBeaufort, kBeaufort, true, L"F 5"},
      {5, kBeaufort, kBeaufort, false, L"5"},
      {20, kKnots, kBeaufort, true, L"F 5"},
      {38, kKmh, kBeaufort, true, L"F 5"},
      {40, kKmh, kBeaufort, true, L"F 6"},
  };
  wchar_t buf[32];
  for (const auto& c : cases) {
    EXPECT_STREQ(FormatSpeed(CMeasurement(c.value, c.stored), c.unit, c.name, buf, 32), c.expected)
        << c.value << " in " << c.stored << " as " << c.unit;
  }
  EXPECT_STREQ(FormatSpeed(Invalid(kKmh), kKmh, true, buf, 32), L"??");
}

TEST(FormatPressure, DecimalsByMagnitudeAndTrend) {
  // One standard pressure goes through every row, so only unit and flags vary. With decimals on,
  // the count shrinks as the number grows: 29.92 has two, 760.0 has one, 1013 has none. With
  // decimals off, 29.92 rounds to 30.
  const CMeasurement standard(101325, kPascal);
  struct Case {
    int unit;
    bool decimals;
    int trend;
    bool name;
    const wchar_t* expected;
  } cases[] = {
      {kMillibar, false, 0, true, L"1013mBar"},
      {kHectopascal, true, 0, true, L"1013hPa"},  // n >= 1000: whole number even with decimals
      {kInchesHg, true, 1, true, L"29.92inHg \u039B"},
      {kInchesHg, false, 0, false, L"30"},
      {kMillimetresHg, true, 3, true, L"760.0mmHg V"},
      {kMillimetresHg, true, 0, false, L"760.0"},
      {kPascal, false, 0, true, L"101325Pa"},
      {kMillibar, false, 2, false, L"1013-"},  // steady and unknown codes: "-" without a blank
      {kMillibar, false, 7, true, L"1013mBar-"},
  };
  wchar_t buf[40];
  for (const auto& c : cases) {
    EXPECT_STREQ(FormatPressure(standard, c.unit, c.decimals, c.trend, c.name, buf, 40), c.expected)
        << c.unit;
  }
  EXPECT_STREQ(FormatPressure(Invalid(kPascal), kMillibar, true, 1, true, buf, 40), L"??");
}

// The blank flag matters only for codes 1 and 3. Code 0 gives nothing, and code 2 and the unknown
// -1 both give a bare "-" even when a blank is requested.
TEST(FormatPressure, TrendSymbols) {
  struct Case {
    int trend;
    bool blank;
    const wchar_t* expected;
  } cases[] = {{0, true, L""},   {0, false, L""},  {1, true, L" \u039B"}, {1, false, L"\u039B"},
               {3, true, L" V"}, {3, false, L"V"}, {2, true, L"-"},       {-1, true, L"-"}};
  wchar_t buf[8];
  for (const auto& c : cases)
    EXPECT_STREQ(GetPressureTrendSymbol(c.trend, c.blank, buf, 8), c.expected) << c.trend;
}

// The cap is in miles whatever the stored or shown unit: 9 miles exceeds 7, and the cap itself is
// then converted, 7 miles being 11.27 km and printed as ">11km". Capped text has no blank before
// the unit name, uncapped text has one. Whole numbers add 0.2 and truncate: 9.85 becomes 10.05 and
// prints 10, while 9.7 becomes 9.9 and prints 9.
TEST(FormatDistance, CapOneDecimalAndWhole) {
  struct Case {
    double value;
    int stored;
    double cap;
    int unit;
    bool decimal;
    bool name;
    const wchar_t* expected;
  } cases[] = {
      {9.0, kMiles, 7.0, kMiles, true, true, L">7miles"},
      {9.0, kMiles, 7.0, kKilometres, true, true, L">11km"},
      {9.0, kMiles, 7.0, kKilometres, false, false, L">11"},
      {7.5, kMiles, 7.0, kMiles, true, true, L"7.5 miles"},  // 7.5 + 0.2 truncates to 7: not above the cap
      {20, kMiles, 0.0, kMiles, true, true, L"20.0 miles"},  // no cap
      {10, kKilometres, 7.0, kKilometres, false, true, L"10 km"},
      {9.85, kKilometres, 0.0, kKilometres, false, true, L"10 km"},
      {9.7, kKilometres, 0.0, kKilometres, false, false, L"9"},
      {5, kKilometres, 0.0, kKilometres, true, false, L"5.0"},
      {0.25, kKilometres, 7.0, kMetres, false, true, L"250 m"},
  };
  wchar_t buf[32];
  for (const auto& c : cases) {
    EXPECT_STREQ(CDistance(c.value, c.stored, c.cap).Format(c.unit, c.decimal, c.name, buf, 32), c.expected)
        << c.value << " -> " << c.unit;
  }
  // A cap is set as well, so that the invalid state is seen to win over it in all three
  // formatters.
  CDistance invalid;
  invalid.SetInvalid(3, kKilometres);
  invalid.cap = 7.0;
  EXPECT_STREQ(invalid.Format(kMiles, true, true, buf, 32), L"??");
  EXPECT_STREQ(invalid.FormatHeight(1, buf, 32), L"??");
  EXPECT_STREQ(invalid.FormatVisibility(0, true, buf, 32), L"??");
}

// The preference is a distance unit code, but it only picks a family: 1, 3 and 6 give metric,
// while 0, 2, 4 and 5 give feet. The size then picks the unit within it. Metres turn into
// kilometres somewhere above 11000 and feet into miles above 40000; values below one drop to mm or
// inches, but zero stays "0 m". 50000 ft is 9.47 miles and prints as 9.
TEST(FormatDistance, HeightSwitchesUnitsByMagnitude) {
  struct Case {
    double value;
    int stored;
    int preference;
    const wchar_t* expected;
  } cases[] = {
      {500, kMetres, 1, L"500 m"},   {12000, kMetres, 3, L"12 km"},  {11000, kMetres, 6, L"11000 m"},
      {0.5, kMetres, 6, L"500 mm"},  {0, kMetres, 1, L"0 m"},        {1000, kFeet, 0, L"1000 ft"},
      {50000, kFeet, 4, L"9 miles"}, {40000, kFeet, 5, L"40000 ft"}, {0.5, kFeet, 5, L"6 in"},
      {100, kMetres, 2, L"328 ft"},  {1500, kFeet, 1, L"457 m"},     {2, kKilometres, kMetres, L"2000 m"},
  };
  wchar_t buf[32];
  for (const auto& c : cases) {
    EXPECT_STREQ(CDistance(c.value, c.stored).FormatHeight(c.preference, buf, 32), c.expected)
        << c.value << " pref " << c.preference;
  }
}

// Here too the preference only chooses between kilometres (1, 3, 6) and miles (0, 2, 4). 15 km is
// 9.3 miles and so over the cap, giving ">7miles" or ">11km"; 10 km is 6.2 miles and keeps its one
// decimal.
TEST(FormatDistance, VisibilityInMilesOrKilometres) {
  struct Case {
    double km;
    int preference;
    bool name;
    const wchar_t* expected;
  } cases[] = {
      {10, 1, true, L"10.0 km"},   {10, 0, true, L"6.2 miles"}, {10, 3, false, L"10.0"},
      {10, 4, true, L"6.2 miles"}, {15, 2, true, L">7miles"},   {15, 6, true, L">11km"},
  };
  wchar_t buf[32];
  for (const auto& c : cases) {
    EXPECT_STREQ(
        CDistance(c.km, kKilometres, kDistanceCapMiles).FormatVisibility(c.preference, c.name, buf, 32),
        c.expected)
        << c.km << " pref " << c.preference;
  }
}

// Layouts 0 to 5 put the low first, and adding 6 keeps the separator but puts the high first: 5 is
// "12 25" and 11 is "25 12". Codes outside the range, such as 12 and -1, fall back to layout 0.
TEST(FormatTemperaturePair, LayoutsOrderAndSeparators) {
  const CMeasurement high(25, kCelsius);
  const CMeasurement low(12, kCelsius);
  struct Case {
    int layout;
    const wchar_t* expected;
  } cases[] = {{0, L"12-25"}, {1, L"12/25"}, {2, L"12\\25"}, {3, L"12|25"},  {4, L"12:25"},  {5, L"12 25"},
               {6, L"25-12"}, {7, L"25/12"}, {8, L"25\\12"}, {11, L"25 12"}, {12, L"12-25"}, {-1, L"12-25"}};
  wchar_t buf[32];
  for (const auto& c : cases) {
    EXPECT_STREQ(FormatTemperaturePair(high, low, c.layout, kCelsius, buf, 32), c.expected) << c.layout;
  }
  EXPECT_STREQ(FormatTemperaturePair(high, Invalid(kCelsius), 6, kCelsius, buf, 32), L"25-");
  EXPECT_STREQ(FormatTemperaturePair(Invalid(kCelsius), low, 7, kCelsius, buf, 32), L"/12");
  EXPECT_STREQ(FormatTemperaturePair(high, low, 7, kFahrenheit, buf, 32), L"77/54");
}

TEST(FormatTemperaturePair, UsesTheUsersLayoutAndUnit) {
  // The overload without layout and unit reads these two globals, which the whole test program
  // shares. They are put back at the end, so the check between must remain an EXPECT: a failing
  // ASSERT would return early and leave the changed settings to later tests.
  const int savedLayout = g_options.TempMaxMinLayout;
  const int savedUnit = g_unitsOptions.TemperatureUnits;
  g_options.TempMaxMinLayout = 1;
  g_unitsOptions.TemperatureUnits = kFahrenheit;
  wchar_t buf[32];
  EXPECT_STREQ(FormatTemperaturePair(CMeasurement(25, kCelsius), CMeasurement(12, kCelsius), buf, 32),
               L"54/77");
  g_options.TempMaxMinLayout = savedLayout;
  g_unitsOptions.TemperatureUnits = savedUnit;
}

// Matching ignores case. Empty, null and unknown words all give kilometres.
TEST(UnitWords, Distance) {
  struct Case {
    const wchar_t* word;
    int unit;
  } cases[] = {
      {L"km", kKilometres},    {L"KM", kKilometres},        {L"feet", kFeet},   {L"ft", kFeet},
      {L"metres", kMetres},    {L"meters", kMetres},        {L"m", kMetres},    {L"miles", kMiles},
      {L"Mi", kMiles},         {L"mm", kMillimetres},       {L"in", kInches},   {L"inches", kInches},
      {L"nm", kNauticalMiles}, {L"NM", kNauticalMiles},     {L"", kKilometres}, {L"xyz", kKilometres},
      {nullptr, kKilometres},  {L"nautical miles", kMiles},  // "mi" is tested before "n"
  };
  // The row index identifies the failing case, including the one whose word is null.
  for (const auto& c : cases) EXPECT_EQ(ParseDistanceUnit(c.word), c.unit) << "case " << (&c - cases);
}

// Millibar is the fallback for empty, null and unknown words. "mmHg" and "mb" share their first
// letter, and "in" alone is enough for inches of mercury.
TEST(UnitWords, Pressure) {
  struct Case {
    const wchar_t* word;
    int unit;
  } cases[] = {{L"mb", kMillibar},   {L"MBAR", kMillibar},   {L"mmHg", kMillimetresHg}, {L"inHg", kInchesHg},
               {L"in", kInchesHg},   {L"hPa", kHectopascal}, {L"Pa", kPascal},          {L"", kMillibar},
               {nullptr, kMillibar}, {L"torr", kMillibar},   {L"kPa", kPascal}};
  for (const auto& c : cases) EXPECT_EQ(ConvertPressureUnitString(c.word), c.unit) << "case " << (&c - cases);
}

// "km/h" contains "m/h", which by itself means miles per hour, so the kilometre forms have to be
// recognised first. Unknown and empty words fall back to mph.
TEST(UnitWords, SpeedKilometreWordsBeforeMilesPerHour) {
  struct Case {
    const wchar_t* word;
    int unit;
  } cases[] = {
      {L"km/h", kKmh},
      {L"KM/H", kKmh},
      {L"kph", kKmh},
      {L"kmh", kKmh},
      {L"k/h", kKmh},
      {L"mph", kMph},
      {L"m/h", kMph},
      {L"miles/hour", kMph},
      {L"knots", kKnots},
      {L"Knot", kKnots},
      {L"Beaufort", kBeaufort},
      {L"bft", kBeaufort},
      {L"m/s", kMetresPerSecond},
      {L"mps", kMetresPerSecond},
      {L"ms", kMetresPerSecond},
      {L"metres/second", kMetresPerSecond},
      {L"furlongs", kMph},
      {L"", kMph},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertSpeedUnitString(c.word), c.unit) << "case " << (&c - cases);
}

// The log file as text (UTF-16LE, ASCII content assumed).
std::wstring ReadLog() {
  // Binary mode keeps the bytes as written; newline translation could shift the two-byte pairing
  // below. A file that cannot be opened yields empty text, which fails the positive searches in
  // the test.
  std::ifstream in(plat::DevicePathToHost(g_debugLog.GetPath()), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::wstring text;
  // Comparing i + 1 drops an odd last byte and also copes with an empty file, where size() - 1
  // would wrap around.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // The low byte comes first: 0x41 0x00 becomes "A". The unsigned casts stop bytes from 0x80 up
    // from being sign-extended into the other half.
    text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return text;
}

TEST(UnitWords, UnknownWordsAreLogged) {
  // The folder is made and the path set before logging is switched on, so the messages from the
  // conversions land in a file of this test's own.
  std::filesystem::create_directories(plat::DeviceRoot() / "unitlog");
  g_debugLog.SetPath(L"\\unitlog");
  g_options.Debug = true;
  EXPECT_EQ(ConvertSpeedUnitString(L"furlongs/fortnight"), kMph);
  EXPECT_EQ(ConvertPressureUnitString(L"torr"), kMillibar);
  EXPECT_EQ(ConvertPressureUnitString(L""), kMillibar);  // empty: no complaint
  // The file is read only after a successful flush; without one the searches below would say
  // nothing about the conversions.
  ASSERT_TRUE(g_debugLog.Flush(5000));
  g_options.Debug = false;
  const std::wstring log = ReadLog();
  EXPECT_NE(log.find(L"Convert speed unit string - do not understand \"furlongs/fortnight\""),
            std::wstring::npos);
  EXPECT_NE(log.find(L"Convert pressure unit string - do not understand \"torr\""), std::wstring::npos);
  // An empty log would satisfy this check too; it counts only because the two searches above prove
  // that messages were written.
  EXPECT_EQ(log.find(L"do not understand \"\""), std::wstring::npos);
}

}  // namespace
