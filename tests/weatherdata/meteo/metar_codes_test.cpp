/*
 * Tests the scanner that finds weather and sky groups in METAR and TAF texts. Two helpers call the
 * scanner repeatedly with a shared position until it reports no more groups, and turn the results
 * into comparable lists. Short made-up texts pin down matching, bounds, change groups and header
 * skipping; fixture files then run whole reports and forecasts through the same helpers. Lists are
 * compared in scan order, including the text id, icon and weight or height of each group.
 */
#include "weatherdata/metar_codes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A plain copy of the compared parts of a MetarGroup. One field serves for both weight and height,
// so weather and sky lists can share the comparison and the printing.
struct Found {
  std::wstring code;
  int textId;
  int icon;
  int order;  // weather: weight; sky: height in feet
  bool operator==(const Found&) const = default;
};

// GoogleTest uses this to print values that differ. Copying wide characters one by one into a
// narrow string works because the codes are ASCII.
std::ostream& operator<<(std::ostream& os, const Found& f) {
  return os << std::string(f.code.begin(), f.code.end()) << " text " << f.textId << " icon " << f.icon << " "
            << f.order;
}

std::vector<Found> Weather(const std::wstring& report, bool alternative = false) {
  std::vector<Found> out;
  // The position must start at 0 and be kept between calls, as the scanner resumes from it. It is
  // left one past the start of a group, not behind its end, so "-TSRA" is reported as light TSRA,
  // as plain TSRA and then as RA.
  int pos = 0;
  MetarGroup g;
  while (NextWeatherGroup(report.c_str(), &pos, alternative, &g))
    out.push_back({g.code, g.textId, g.icon, g.order});
  return out;
}

std::vector<Found> Sky(const std::wstring& report, bool alternative = false) {
  std::vector<Found> out;
  int pos = 0;
  MetarGroup g;
  while (NextSkyGroup(report.c_str(), &pos, alternative, &g))
    out.push_back({g.code, g.textId, g.icon, g.height});
  return out;
}

// A file that cannot be opened gives an empty string, not an error, so callers have to notice that
// themselves.
std::wstring ReadFixture(const std::string& name) {
  std::ifstream in(std::string(NB_TEST_FIXTURES) + "/weather/" + name);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string s = ss.str();
  return std::wstring(s.begin(), s.end());  // the fixtures are ASCII
}

// The report of a station from the fixture of reports.
std::wstring Report(const wchar_t* station) {
  std::wistringstream lines(ReadFixture("metar_reports.txt"));
  std::wstring line;
  while (std::getline(lines, line)) {
    // The station code is expected at index 6, where it stands after "METAR ". The length test
    // comes first because compare throws when its start lies beyond the end of the line.
    if (line.size() > 10 && line.compare(6, 4, station) == 0) return line;
  }
  // Records a failure without stopping the test, so the remaining stations are still compared.
  ADD_FAILURE() << "no report for the station";
  return L"";
}

// The sign is not part of the code but shifts the weight: -TSRA, TSRA and +TSRA weigh 17, 18 and
// 19. The alternative form changes text and icon and leaves the weight alone, so light rain or
// showers weigh 9 either way. The flag is 1 for the TS and FC codes in this table and 0 for the
// rest.
TEST(MetarMatch, IntensityAndAlternativeForms) {
  struct Case {
    const wchar_t* text;
    bool alternative;
    Found expected;
    int flag;
  } cases[] = {
      {L"+TSRA", false, {L"TSRA", 33101, 3, 19}, 1}, {L"-TSRA", false, {L"TSRA", 32028, 3, 17}, 1},
      {L"TSRA", false, {L"TSRA", 32053, 3, 18}, 1},  {L"RA", true, {L"RA", 32047, 1, 10}, 0},
      {L"-RA", false, {L"RA", 32013, 11, 9}, 0},     {L"+RA", true, {L"RA", 32047, 1, 11}, 0},
      {L"RASN", false, {L"RASN", 32031, 5, 10}, 0},  {L"-DZ", false, {L"DZ", 32991, 9, 3}, 0},
      {L"+FC", false, {L"FC", 33103, 3, 31}, 1},     {L"FZRA", false, {L"FZRA", 32018, 10, 10}, 0},
      {L"TSGR", false, {L"TSGR", 32053, 3, 20}, 1},  {L"TS", false, {L"TS", 32053, 3, 20}, 1},
      {L"-SHRA", true, {L"SHRA", 32041, 1, 9}, 0},
  };
  for (const auto& c : cases) {
    MetarGroup g;
    ASSERT_TRUE(MatchPrecipitation(c.text, c.alternative, &g)) << c.expected;
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ((Found{g.code, g.textId, g.icon, g.order}), c.expected);
    EXPECT_EQ(g.flag, c.flag) << c.expected;
  }
  MetarGroup g;
  // BR is weather but no precipitation: this matcher refuses it, while the full scan does report
  // it. A sign alone is no match either.
  EXPECT_FALSE(MatchPrecipitation(L"BR", false, &g));
  EXPECT_FALSE(MatchPrecipitation(L"+", false, &g));
  EXPECT_FALSE(MatchPrecipitation(nullptr, false, &g));
}

TEST(MetarScan, SkyGroupsHeightsAndForms) {
  // The three digits count hundreds of feet: 025 becomes 2500 and 080 becomes 8000.
  EXPECT_EQ(Sky(L"BKN025 OVC080 12/08"),
            (std::vector<Found>{{L"BKN", 32003, 28, 2500}, {L"OVC", 32001, 26, 8000}}));
  // CAVOK has no digits and gets the fixed height 5000; SKC and CLR get 3048.
  EXPECT_EQ(Sky(L"CAVOK 12/08 Q1010"), (std::vector<Found>{{L"CAVOK", 32011, 32, 5000}}));
  // NSC carries no height: not a sky group, the scan goes on to the next one.
  EXPECT_EQ(Sky(L"NSC SCT030 12/08"), (std::vector<Found>{{L"SCT", 32004, 30, 3000}}));
  EXPECT_EQ(Sky(L"FEW020 SKC 12/08", true),
            (std::vector<Found>{{L"FEW", 32046, 23, 2000}, {L"SKC", 32046, 23, 3048}}));
  // A layer without a height (automatic station) is no group.
  EXPECT_EQ(Sky(L"BKN/// 12/08 Q1010"), std::vector<Found>{});
}

TEST(MetarScan, ShortTextsAndBounds) {
  MetarGroup g;
  int pos = 0;
  // The whole text is only 6 characters long, so there is no position at which a group could be
  // looked for.
  EXPECT_FALSE(NextSkyGroup(L"BKN025", &pos, false, &g));
  pos = 0;
  EXPECT_FALSE(NextWeatherGroup(L"+TSRA", &pos, false, &g));
  pos = 0;
  EXPECT_FALSE(NextSkyGroup(nullptr, &pos, false, &g));
  // Nothing is looked for at the last 6 positions.
  pos = 0;
  // The text has 12 characters, so positions 0 to 5 are searched, and -RA starts at 6. One more
  // blank below brings position 6 into range.
  EXPECT_FALSE(NextWeatherGroup(L"12/08 -RA   ", &pos, false, &g));
  pos = 0;
  EXPECT_TRUE(NextWeatherGroup(L"12/08 -RA    ", &pos, false, &g));
  EXPECT_EQ(pos, 7);  // one past the start of the group
  // A position beyond the text is no scan.
  pos = 500;
  EXPECT_FALSE(NextSkyGroup(L"FEW020 BKN040 OVC100", &pos, false, &g));
}

// The blank at the end of the XXAT text matters: OVC030 starts at 19, and only a length of 26 lets
// the search reach that position. Without the blank the last layer would be missed.
TEST(MetarScan, ChangeGroupsEndTheScanOnlyWhereTheyStartAGroup) {
  EXPECT_EQ(Sky(L"SCT010 TEMPO BKN020 OVC030"), (std::vector<Found>{{L"SCT", 32004, 30, 1000}}));
  EXPECT_EQ(Sky(L"SCT010 BECMG BKN020 OVC030"), (std::vector<Found>{{L"SCT", 32004, 30, 1000}}));
  // "AT" inside a group is no change group.
  EXPECT_EQ(
      Sky(L"SCT010 XXAT BKN020 OVC030 "),
      (std::vector<Found>{{L"SCT", 32004, 30, 1000}, {L"BKN", 32003, 28, 2000}, {L"OVC", 32001, 26, 3000}}));
  // -RA appears twice, first with its sign and then as plain RA from the next position. NSW ends
  // the scan like a change group, so FG is not reported although it lies within the searched
  // range.
  EXPECT_EQ(Weather(L"-RA BR NSW FG 12/08"),
            (std::vector<Found>{{L"RA", 32013, 11, 9}, {L"RA", 32018, 12, 10}, {L"BR", 32992, 21, 0}}));
}

TEST(MetarScan, HeaderIsSkipped) {
  // The result is the index just behind the time group: "METAR " is 6 characters, "KATL " 5 and
  // the time 7, which makes 18.
  EXPECT_EQ(MetarBodyStart(L"METAR KATL 121652Z 27012KT"), 18);
  EXPECT_EQ(MetarBodyStart(L"KATL 121652Z 27012KT"), 12);
  EXPECT_EQ(MetarBodyStart(L"TAF AMD KATL 121720Z 1218/1324"), 20);
  // A leading date line is skipped as well: 17 characters with its line break, then 5 for the
  // station and 7 for the time.
  EXPECT_EQ(MetarBodyStart(L"2024/05/01 12:52\nKRAL 011252Z 27012KT"), 29);
  // After a type word the station is skipped even without a time group, which leaves the end of
  // the text.
  EXPECT_EQ(MetarBodyStart(L"METAR KATL"), 10);
  // Without a type word or a time group the first group is weather, not a station.
  EXPECT_EQ(MetarBodyStart(L"TSRA BR FEW005 12/08"), 0);
  EXPECT_EQ(MetarBodyStart(nullptr), 0);
  // Station codes holding "AT", "RA", "SN" or "FC" are neither change groups nor weather.
  EXPECT_EQ(Weather(L"METAR KATL 121652Z 27012KT 10SM FEW025 24/21 A2992"), std::vector<Found>{});
  EXPECT_EQ(Weather(L"KRAL 121653Z VRB03KT 10SM SKC 24/M01"), std::vector<Found>{});
  EXPECT_EQ(Weather(L"KSNA 121653Z 27005KT 10SM SKC 24/M01"), std::vector<Found>{});
  // FCBB begins with a weather code and has no type word before it; the time group that follows
  // marks it as a station.
  EXPECT_EQ(Weather(L"FCBB 121700Z 00000KT 9999 FEW020 30/22"), std::vector<Found>{});
  EXPECT_EQ(Sky(L"METAR KATL 121652Z 27012KT 10SM FEW025 24/21 A2992"),
            (std::vector<Found>{{L"FEW", 32023, 30, 2500}}));
}

// The strongWind field is passed to the scanner as its alternative flag, which selects other texts
// and icons.
struct ReportCase {
  const wchar_t* station;
  bool strongWind;
  std::vector<Found> weather;
  std::vector<Found> sky;
};

// Signed groups show up more than once here too: light and plain TSRA, then the RA inside it, form
// one run for KATL. An empty list means that nothing may be found, as for the sky of LFPG.
TEST(MetarScan, RealReports) {
  const ReportCase cases[] = {
      {L"KATL",
       false,
       {{L"TSRA", 32028, 3, 17}, {L"TSRA", 32053, 3, 18}, {L"RA", 32018, 12, 10}},
       {{L"FEW", 32023, 30, 2500}, {L"BKN", 32003, 28, 5000}, {L"OVC", 32001, 26, 10000}}},
      {L"EGLL",
       false,
       {{L"RA", 32013, 11, 9}, {L"RA", 32018, 12, 10}},
       {{L"BKN", 32003, 28, 1200}, {L"OVC", 32001, 26, 2000}}},
      {L"LFPG", false, {{L"FG", 33003, 20, 0}}, {}},
      {L"EDDF",
       false,
       {{L"SN", 32098, 16, 9}, {L"SN", 32109, 16, 10}, {L"BR", 32992, 21, 0}},
       {{L"OVC", 32001, 26, 800}}},
      {L"RJTT", false, {}, {{L"FEW", 32023, 30, 3000}, {L"SCT", 32004, 30, 4500}}},
      {L"YSSY",
       true,
       {{L"SHRA", 32041, 1, 10}, {L"RA", 32047, 1, 10}},
       {{L"SCT", 32037, 23, 1500}, {L"BKN", 32035, 23, 3000}}},
      {L"CYYZ",
       false,
       {{L"FZRA", 32013, 10, 9}, {L"FZRA", 32018, 10, 10}, {L"RA", 32018, 12, 10}, {L"BR", 32992, 21, 0}},
       {{L"OVC", 32001, 26, 700}}},
      {L"KSFO", false, {}, {{L"CLR", 32011, 32, 3048}}},
      {L"UUEE", false, {}, {{L"CAVOK", 32011, 32, 5000}}},
      {L"OMDB", false, {{L"DU", 32993, 19, 0}}, {}},
      {L"SBGR", false, {{L"TS", 32053, 3, 20}}, {{L"FEW", 32023, 30, 3500}, {L"BKN", 32003, 28, 4000}}},
      {L"KRAL", false, {}, {{L"SKC", 32011, 32, 3048}}},
      {L"KDEN", false, {{L"SN", 32109, 16, 11}, {L"SN", 32109, 16, 10}, {L"FG", 33003, 20, 0}}, {}},
      {L"KJFK",
       true,
       {{L"TSRA", 32142, 3, 19}, {L"TSRA", 32142, 3, 18}, {L"RA", 32047, 1, 10}, {L"GR", 32047, 43, 10}},
       {{L"BKN", 32035, 23, 800}, {L"OVC", 32033, 23, 2000}}},
      {L"FACT", false, {}, {{L"CAVOK", 32011, 32, 5000}}},
  };
  for (const auto& c : cases) {
    const std::wstring report = Report(c.station);
    // The failure message takes exactly four characters of the station, so a code in the table
    // must not be shorter.
    EXPECT_EQ(Weather(report, c.strongWind), c.weather) << std::string(c.station, c.station + 4);
    EXPECT_EQ(Sky(report, c.strongWind), c.sky) << std::string(c.station, c.station + 4);
  }
}

// Only the groups before the first change group are expected. These scans use the normal form, so
// showers at YSSY have texts 32021 and 32014 here, against 32041 in the strong-wind report above,
// with the same weights 9 and 10.
TEST(MetarScan, TerminalForecastsStopAtTheFirstChangeGroup) {
  struct Case {
    const char* file;
    std::vector<Found> weather;
    std::vector<Found> sky;
  } cases[] = {
      {"taf_egll.txt", {}, {{L"SCT", 32004, 30, 3000}}},
      {"taf_katl.txt", {{L"RA", 32013, 11, 9}, {L"RA", 32018, 12, 10}}, {{L"BKN", 32003, 28, 4000}}},
      {"taf_lfpg.txt", {}, {{L"BKN", 32003, 28, 2500}}},
      {"taf_yssy.txt",
       {{L"SHRA", 32021, 11, 9}, {L"SHRA", 32014, 12, 10}, {L"RA", 32018, 12, 10}},
       {{L"SCT", 32004, 30, 2000}, {L"BKN", 32003, 28, 3500}}},
  };
  for (const auto& c : cases) {
    const std::wstring taf = ReadFixture(c.file);
    // Stops at an unreadable fixture, which would otherwise look like a scan that found nothing,
    // the very result expected for the weather of two of these files.
    ASSERT_FALSE(taf.empty()) << c.file;
    EXPECT_EQ(Weather(taf), c.weather) << c.file;
    EXPECT_EQ(Sky(taf), c.sky) << c.file;
  }
}

}  // namespace
