// Skin text tokens against a location built in memory: every family, the units of the layout,
// missing and stale data, switched-off sources, day and night, and the scan rules.
#include <gtest/gtest.h>

#include <string>

#include "core/registry_access.h"
#include "core/update_options.h"
#include "platform/sys/device_state.h"
#include "tests/skin/skin_data_fixture.h"
#include "weatherdata/earthquake_list.h"

namespace nbtest {
namespace {

struct TokenCase {
  const wchar_t* text;
  const wchar_t* expected;
};

class TokensTest : public SkinDataTest {
 protected:
  void Check(std::initializer_list<TokenCase> cases, CWeatherForecast* location, CWeatherRecord* record,
             bool isDay = true, bool isForecast = false) {
    for (const TokenCase& c : cases)
      EXPECT_EQ(Expand(c.text, location, record, isDay, isForecast), c.expected) << PrintableText(c.text);
  }
  static std::string PrintableText(const wchar_t* text) { return plat::WideToUtf8(text); }
};

// The current conditions of the active station, fresh, by day; device UTC+2, location UTC+1.
TEST_F(TokensTest, EachFamilyAgainstTheCurrentConditions) {
  auto l = Testville().Build();
  CWeatherRecord* current = l->GetActiveCurrentRecord();
  ASSERT_EQ(current, l->GetStationRecord(0));
  Check(
      {
          // View and object: line 12 of a top layout that has no file.
          {L"#LINENUMBER#/#OBJECTINDEX#/#OBJECTDEPTH#/#VIEWNAME#", L"12/268/1/"},
          {L"#T-as written# and #T-#", L"as written and "},
          // Stations.
          {L"#METARSTATIONNAME# #METARSTATIONICAO#", L"Heathrow EGLL"},
          {L"#METAR#", L"EGLL 140920Z 20010KT 9999 FEW040 21/12 Q1016"},
          {L"#METAR-1#", L"EGLC 140900Z 00000KT CAVOK 22/11 Q1015"},
          {L"[#METAR-2#]", L"[]"},
          {L"#TAF#", L"TAF EGLL 140500Z 1406/1512 20010KT 9999 SCT040"},
          {L"[#TAF-1#]", L"[]"},
          // Location.
          {L"#CITY#, #CITYCOUNTRY#", L"Testville, United Kingdom"},
          {L"#CITYCODE# #CITYID#", L"GBTST 0"},
          // Update times: today's stamps show the time alone, in device time.
          {L"#UPDATE-TIME#", L"11:25"},
          {L"#UPDATE-TIME-CURRENT# #UPDATE-TIME-FORECAST#", L"11:25 11:25"},
          {L"#UPDATE-TIME-HISTORICAL#", L"13/07/2026 08:00"},
          {L"#UPDATE-TIME-EARTHQUAKE#", L"N/A"},
          {L"#NEXT-UPDATE-SCHEDULE#|#UPDATE-SCHEDULE-NEXT#", L"N/A|N/A"},
          // Time zone.
          {L"#TIMEZONE# #TIMEZONEABB# #TIMEZONEID# #TIMEZONENAME#", L"1.0 BST 85 British Summer Time"},
          // Times: device time, location time, the suffixes.
          {L"#TIME# #TIME-LOCAL# #LOCALTIME#", L"11:35 10:35 10:35"},
          {L"#TIME-NODATE-LOCAL# #LOCALTIME-HOURSONLY# #TIME-HOURONLY#", L"10:35 10 11"},
          {L"#TIME-METAR# #TIME-METAR-LOCAL#", L"11:20 10:20"},
          // Not a forecast: no period time; dates are those of now.
          {L"[#FORECASTTIME#]", L"[]"},
          {L"#DATE# #DATE-LONG#", L"14/07/2026 14 July 2026"},
          {L"#DATE-DAYOFWEEK-STRING-LONG# #DATE-DAYOFWEEK-STRING# #DATE-DAYOFWEEK#", L"Tuesday Tue 2"},
          {L"#DATE-DAY-LONG#.#DATE-MONTH-LONG#.#DATE-YEAR-LONG# #DATE-DAY#.#DATE-MONTH#.#DATE-YEAR#",
           L"14.07.2026 14.7.26"},
          {L"#DATE-MONTH-STRING-LONG# #DATE-MONTH-STRING# #DATE-YEAR-SHORT#", L"July Jul 26"},
          {L"#DAY# #FORECASTDAY#|#DAY-LONG#|#DAY-SHORT#", L"Tuesday Tuesday|14 July 2026|14/07/2026"},
          // Weather values.
          {L"#TEXT#", L"Sunny"},
          {L"#TEMP#|#FEELSLIKE#|#HUMIDITY#|#DEWPOINT#", L"21|21|56|12"},
          {L"[#RAIN#][#RAINFALLAMOUNT#][#RAINFALLDAYS#][#NIGHT-RAIN#][#NIGHT-HUMIDITY#]", L"[][][][][]"},
          {L"#BAROMETER# #BAROMETER-TEXT# #BAROMETER-SYM#", L"1016 Rising \x039B"},
          {L"#VISIBILITY#", L"6.2"},
          {L"#WINDDIR-TEXT# #WINDDIR-NUMBER# #WINDSPEED# #WINDSPEEDUNITS#", L"SSW 203 11 11mph"},
          {L"#WINDGUSTSPEED# #WINDGUSTSPEEDUNITS#", L"22 22mph"},
          {L"#UV#", L"5"},
          // The high and low of the current conditions are today's forecast.
          {L"#HIGH#/#LOW# #HIGHLOW# #HIGHAPPARENT#/#LOWAPPARENT#", L"25/14 25/14 25/14"},
          // Sun and moon of today (the record's date), in location time.
          {L"#SUNRISE# #SUNSET# #SUNNOON#", L"04:59 21:13 13:06"},
          {L"#TWILIGHTSTART# #CIVILTWILIGHTEND#", L"04:14 21:57"},
          {L"#NAUTICALTWILIGHTSTART# [#ASTRONOMICALTWILIGHTSTART#]", L"03:08 []"},
          {L"#SUNHOURS#", L"16:14"},
          {L"#MOON-PERCENT# #MOON-TEXT#", L"0 New moon"},
          // Unit names of the user's units (miles, mph, mbar, Celsius).
          {L"#S-DEG# #S-SPEED# #S-DIST# #S-PRESSURE# #S-RAINFALLAMOUNT#",
           L"\x00B0"
           L"C mph miles mBar in"},
      },
      l.get(), current);
}

TEST_F(TokensTest, LayoutUnitsChooseTheShownUnits) {
  auto l = Testville().Build();
  CWeatherRecord* current = l->GetActiveCurrentRecord();
  layout_.m_temperatureUnits = kFahrenheit;
  layout_.m_speedUnits = kKmh;
  layout_.m_pressureUnits = kInchesHg;
  layout_.m_distanceUnits = kKilometres;
  layout_.m_elevationUnits = kFeet;  // rainfall follows the elevation choice: inches
  Check(
      {
          {L"#TEMP# #DEWPOINT# #HIGH# #S-DEG#",
           L"71 54 77 \x00B0"
           L"F"},
          {L"#WINDSPEEDUNITS# #S-SPEED#", L"18km/h km/h"},
          {L"#BAROMETER# #S-PRESSURE#", L"30.00 inHg"},
          {L"#VISIBILITY# #S-DIST#", L"10.0 km"},
          // The unit name of rainfall follows the distance choice: millimetres.
          {L"#S-RAINFALLAMOUNT#", L"mm"},
      },
      l.get(), current);
  CWeatherRecord* july = l->GetHistoricalForMonth(&current->time);
  ASSERT_NE(july, nullptr);
  Check({{L"#RAINFALLAMOUNT#", L"1.8"}}, l.get(), july, true, true);
  layout_.m_elevationUnits = kMetres;
  Check({{L"#RAINFALLAMOUNT#", L"45.0"}}, l.get(), july, true, true);
}

TEST_F(TokensTest, RecordTokensShowOnlyUsableRecords) {
  SYSTEMTIME old = At(14, 3);  // six and a half hours before now: past ExpireCurrentConditions
  auto stale = Testville().Build();
  stale->GetStationRecord(0)->time = old;
  CWeatherRecord* current = stale->GetActiveCurrentRecord();
  // Expired current conditions: no value, not even today's forecast high; the text stays.
  Check({{L"Now #TEMP#, high #HIGH#, #TEXT#.", L"Now , high , ."},
         {L"#CITY# #METARSTATIONICAO# #TIME-METAR#", L"Testville EGLL 05:00"}},
        stale.get(), current);

  // No record at all.
  auto l = Testville().Build();
  Check({{L"[#TEMP#][#TEXT#][#UV#][#FORECASTUSERTEXT#][#MOON-PERCENT#]", L"[][][][][]"}}, l.get(), nullptr);

  // A forecast record of a switched-off forecast is not shown; its own text still is.
  CWeatherRecord* today = l->forecast.FindFirstForDate(&l->GetActiveCurrentRecord()->time);
  ASSERT_NE(today, nullptr);
  Check({{L"#HIGH# #FORECASTUSERTEXT#", L"25 Sunny spells"}}, l.get(), today, true, true);
  l->ForecastSource = 0;
  Check({{L"[#HIGH#] #FORECASTUSERTEXT#", L"[] Sunny spells"}}, l.get(), today, true, true);
}

TEST_F(TokensTest, MissingValuesYieldNothing) {
  CWeatherRecord bare = RecordBuilder::Observation(At(14, 9, 30)).Temperature(-120.0).Build();
  auto l = Testville().Sources(5, 1, 1).Own(bare).Build();
  CWeatherRecord* current = l->GetActiveCurrentRecord();
  ASSERT_EQ(current, &l->primaryRecord);
  Check({{L"#TEMP#", L"-120"},
         // No humidity to compute a dew point from, none stored.
         {L"[#HUMIDITY#][#DEWPOINT#][#FEELSLIKE#]", L"[][][-120]"},
         {L"[#BAROMETER#][#BAROMETER-TEXT#][#BAROMETER-SYM#][#VISIBILITY#]", L"[][][][]"},
         {L"[#WINDSPEED#][#WINDDIR-TEXT#][#WINDDIR-NUMBER#][#WINDGUSTSPEEDUNITS#][#UV#]", L"[][][][][]"},
         // A dew point computed below -99 C is no reading.
         {L"#TEXT#", L"Unknown"}},
        l.get(), current);
  current->humidity = 5;
  EXPECT_EQ(Expand(L"[#DEWPOINT#]", l.get(), current), L"[]");

  // A calm wind has a speed text but no direction.
  auto calm = Testville().ActiveStation(1).Build();
  Check({{L"#METARSTATIONNAME#:[#WINDDIR-TEXT#][#WINDDIR-NUMBER#]#WINDSPEED#", L"EGLC:[][]Calm"}}, calm.get(),
        calm->GetActiveCurrentRecord());
}

TEST_F(TokensTest, SwitchedOffSourcesAndStaleStamps) {
  auto off = Testville().Sources(0, 0, 0).Build();
  Check({{L"#UPDATE-TIME-FORECAST#|#UPDATE-TIME-HISTORICAL#|#UPDATE-TIME-CURRENT#", L"Off|Off|N/A"},
         {L"#TIME-METAR#", L"N/A"},
         // Only the image stamp counts, and there are no maps.
         {L"#UPDATE-TIME#", L"N/A"}},
        off.get(), nullptr);

  auto never = Testville().Stamps(MakeSystemTime(2000, 1, 1)).Build();
  Check({{L"#UPDATE-TIME-FORECAST#|#UPDATE-TIME-HISTORICAL#|#UPDATE-TIME-CURRENT#", L"Never|Never|Never"},
         {L"#UPDATE-TIME-IMAGES#", L"N/A"},
         {L"#UPDATE-TIME#", L"N/A"}},
        never.get(), nullptr);
  auto withMaps =
      Testville().Stamps(MakeSystemTime(2000, 1, 1)).Map(L"http://radar.example.invalid/a.jpg").Build();
  Check({{L"#UPDATE-TIME-IMAGES#", L"Never"}}, withMaps.get(), nullptr);
}

TEST_F(TokensTest, DayAndNightFormsOfTheCondition) {
  auto l = Testville().Build();
  CWeatherRecord* current = l->GetActiveCurrentRecord();
  Check({{L"#TEXT#", L"Sunny"}}, l.get(), current, true);
  Check({{L"#TEXT#", L"Clear"}}, l.get(), current, false);
  current->conditionCode = 23;
  Check({{L"#TEXT#", L"Mostly sunny"}}, l.get(), current, true);
  Check({{L"#TEXT#", L"Mostly clear"}}, l.get(), current, false);
  current->conditionCode = 46;
  Check({{L"#TEXT#", L"Sunny and windy"}}, l.get(), current, true);
  current->conditionCode = 3;  // no night form
  Check({{L"#TEXT#", L"Mostly cloudy"}}, l.get(), current, false);
}

TEST_F(TokensTest, ForecastAndClimateRecords) {
  auto l = Testville().Build();
  SYSTEMTIME noon = At(14, 12);
  CWeatherRecord* hour = l->forecast.FindFirstFrom(&noon);
  ASSERT_NE(hour, nullptr);
  ASSERT_TRUE(hour->hasTime);
  Check({{L"#FORECASTTIME# #TIME-FORECAST-LOCAL# #FORECASTLOCALTIME#", L"14:00 13:00 13:00"},
         {L"#DATE# #DATE-DAYOFWEEK-STRING-LONG#", L"14/07/2026 Tuesday"},
         {L"#TEMP# #RAIN#", L"23 10"}},
        l.get(), hour, true, true);
  // Without the forecast flag a period has no time to show.
  Check({{L"[#FORECASTTIME#]", L"[]"}}, l.get(), hour, true, false);

  CWeatherRecord* tomorrow = l->forecast.FindFirstForDate(&hour->time);
  tomorrow = l->forecast.NextDay(1, nullptr);
  ASSERT_NE(tomorrow, nullptr);
  Check({{L"#DAY# #DATE# #HIGH#/#LOW# [#FORECASTTIME#]", L"Wednesday 15/07/2026 27/15 []"}}, l.get(),
        tomorrow, true, true);

  // A month of the climate list: month names for year 0, today's day name and date otherwise.
  CWeatherRecord* july = l->GetHistoricalForMonth(&hour->time);
  ASSERT_NE(july, nullptr);
  Check({{L"#DATE-MONTH-STRING-LONG# #DATE-MONTH-STRING# #DATE-MONTH-LONG# #DATE-MONTH#", L"July Jul 07 7"},
         {L"#DAY# #DAY-SHORT#", L"Tuesday 14/07/2026"},
         {L"#HIGH#/#LOW# #RAINFALLDAYS# #SUNSHINEHOURS#", L"23/13 7.500000 6.250000"}},
        l.get(), july, true, true);
}

TEST_F(TokensTest, HistoricalSwitchesTheRestOfTheTextToTheMonth) {
  auto l = Testville().Build();
  CWeatherRecord* current = l->GetActiveCurrentRecord();
  Check({{L"#HISTORICALHIGH#/#LOW# now #TEMP#", L"23/13 now "},
         {L"#HISTORICALRAINFALLAMOUNT# #S-RAINFALLAMOUNT#", L"1.8 in"},
         {L"#HISTORICAL#x", L"x"},
         {L"#HISTORICAL", L""}},
        l.get(), current);
  // Without a month record the token yields nothing and the text goes on.
  auto none = Testville().Build();
  none->historical.Clear();
  Check({{L"#HISTORICALHIGH#/#LOW#", L"/14"}}, none.get(), none->GetActiveCurrentRecord());
  Check({{L"[#HISTORICALHIGH#]", L"[]"}}, l.get(), nullptr);
}

TEST_F(TokensTest, ScanRules) {
  auto l = Testville().Build();
  CWeatherRecord* current = l->GetActiveCurrentRecord();
  Check(
      {
          // Longer names first; the first name of the table that the token begins with wins.
          {L"#CITYCODE#|#CITY#|#CITYNAME#", L"GBTST|Testville|Testville"},
          {L"#TIMEZONEID#|#TIMEEXTRA#", L"85|11:35"},
          {L"#HIGHAPPARENT#|#HIGHLOW#|#HIGHEST#", L"25|25/14|25"},
          {L"#RAINFALL#", L""},  // "RAIN": no probability in an observation
                                 // Language texts by number; unknown letters and "##" yield nothing.
          {L"#31102#|#NOSUCHTOKEN#|##|#99999#", L"Forecast|||"},
          {L"#31102x#", L""},
          // Line breaks: "\n" becomes one, a line feed is dropped.
          {L"one\\ntwo", L"one\ntwo"},
          {L"one\ntwo", L"onetwo"},
          // A "#" at the end ends the text; a token without its closing "#" is the last one.
          {L"a#", L"a"},
          {L"a #TEMP", L"a 21"},
          {L"a #T-open", L"a "},
      },
      l.get(), current);
  EXPECT_EQ(Expand(L"#TEMP#", nullptr, current), L"");
  EXPECT_TRUE(ExpandSkinTokens(object_.get(), nullptr, l.get(), current, true, false).IsEmpty());
}

TEST_F(TokensTest, ValuesAreCutAt1024Characters) {
  const std::wstring longText(3000, L'M');
  auto l = Testville()
               .Station(L"EGXX", L"Long", RecordBuilder::Observation(At(14, 9)).Temperature(1).Build())
               .Build();
  l->GetStationRecord(2)->SetMetarText(longText.c_str());
  EXPECT_EQ(Expand(L"#METAR-2#|", l.get(), nullptr), std::wstring(1024, L'M') + L"|");
}

TEST_F(TokensTest, SuffixesEndAtTheTokensEnd) {
  const struct {
    const wchar_t* token;
    bool local;
    int kind;
  } cases[] = {
      {L"TIME-LOCAL#", true, 8},
      {L"TIME-NODATE-LOCAL#", true, 0},
      {L"TIME#-LOCAL", false, 8},
      {L"TIME -LOCAL", false, 8},
      {L"TIME-HOURSONLY", false, 1},
      {L"TIME-HOURONLY\t-NODATE", false, 1},
      {L"TIME-NODATE-HOURONLY#", false, 0},
      {L"TIME\n-NODATE", false, 8},
      {L"", false, 8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasLocalSuffix(c.token), c.local) << plat::WideToUtf8(c.token);
    EXPECT_EQ(GetTimeFormatSuffix(c.token), c.kind) << plat::WideToUtf8(c.token);
  }
}

TEST_F(TokensTest, AlertsAndMessages) {
  SYSTEMTIME expiry = At(14, 18);
  auto l = Testville()
               .Alert(0, L"Heat")
               .Alert(2, L"Storm")
               .UserMessage(3, L"Hello")
               .ForecastAlert(L"4194304|Thunder 14/07/2026 evening", expiry)
               .StationAlert(0, L"Gusts")
               .Build();
  Check({{L"#ALERT#", L"Heat\nStorm"},
         {L"#ALERT-2#|#ALERT-1#|#ALERT-0#", L"Storm||Heat"},
         {L"#USER#|#USER-3#|#USER-4#", L"Hello|Hello|"},
         // The forecast alert without its flag word, today's date in words.
         {L"#ALERT-FORECAST#", L"Thunder Today evening"},
         {L"#ALERT-CURRENT-CONDITION-0#|#ALERT-CURRENT-CONDITIONS-0#|[#ALERT-CURRENT-CONDITION-1#]",
          L"Gusts|Gusts|[]"}},
        l.get(), nullptr);
  EXPECT_EQ(Expand(L"#ALERT-CURRENT-CONDITIONS#", l.get(), nullptr), L"11:20:Heathrow: Gusts");

  // An expired forecast alert is shown no more, and is removed.
  auto expired = Testville().ForecastAlert(L"Frost", At(14, 8)).Build();
  EXPECT_EQ(Expand(L"[#ALERT-FORECAST#]", expired.get(), nullptr), L"[]");
  wchar_t* text = nullptr;
  EXPECT_FALSE(RegReadString(HKEY_CURRENT_USER, expired->GetRegistryKey(), L"AlertForecastMsg", &text));
  delete[] text;
}

class EarthquakeTokensTest : public TokensTest {
 protected:
  void SetUp() override {
    TokensTest::SetUp();
    for (const wchar_t* text :
         {L"20260714080000:35.5:-139.2:10:6.4:NEAR EAST COAST OF HONSHU, JAPAN|25|Tokyo|Japan|TYO",
          L"20260713120000:-33.0:70.5:33:5.1:OFFSHORE CHILE",
          L"20260714063000:61.0:150.0:40:6.5:SOUTHERN ALASKA|120|Anchorage|Alaska|ANC"}) {
      CEarthquake quake;
      ASSERT_GE(quake.Parse(text), 6);
      g_earthquakes.AddOrUpdate(quake);
    }
  }
  void TearDown() override {
    g_earthquakes.Clear();
    TokensTest::TearDown();
  }
};

TEST_F(EarthquakeTokensTest, WordsAnywhereInTheRestOfTheText) {
  auto l = Testville().Build();
  Check({{L"#EARTHQUAKE-MAG#", L"Mag 6.4"},
         {L"#EARTHQUAKE-2-MAG#", L"** Mag 6.5 **"},
         {L"#EARTHQUAKE-1-LOC#", L"OFFSHORE CHILE"},
         {L"#EARTHQUAKE-0-DATE#", L"Today 10:00"},
         {L"#EARTHQUAKE-0-NEAR#", L"15 miles from Tokyo, Japan"},
         // Without a nearest place there is no line; beyond the list nothing; no word, no text.
         {L"[#EARTHQUAKE-1-NEAR#]", L"[]"},
         {L"[#EARTHQUAKE-3-MAG#]", L"[]"},
         {L"[#EARTHQUAKE#]", L"[]"},
         // The word may stand after the token: here "LOC" in the text that follows.
         {L"#EARTHQUAKE-1# LOC", L"OFFSHORE CHILE LOC"}},
        l.get(), nullptr);
  layout_.m_distanceUnits = kKilometres;
  Check({{L"#EARTHQUAKE-2-NEAR#", L"120 km from Anchorage, Alaska"}}, l.get(), nullptr);
}

TEST_F(TokensTest, BatteryReadings) {
  auto l = Testville().Build();
  SYSTEM_POWER_STATUS_EX2 status{};
  status.BatteryTemperature = 315;
  status.BatteryLifePercent = 77;
  plat::SetPowerStatusForTesting(status);
  Check({{L"#BATTERYT# #BATTERYL#", L"32 77"}}, l.get(), nullptr);
  layout_.m_temperatureUnits = kFahrenheit;
  Check({{L"#BATTERYT#", L"89"}}, l.get(), nullptr);
  status.BatteryTemperature = 0;
  status.BatteryLifePercent = 255;
  plat::SetPowerStatusForTesting(status);
  Check({{L"[#BATTERYT#][#BATTERYL#]", L"[][]"}}, l.get(), nullptr);
  plat::SetPowerStatusForTesting(status, false);
  Check({{L"[#BATTERYL#]", L"[]"}}, l.get(), nullptr);
  plat::SetPowerStatusForTesting(std::nullopt);
}

TEST_F(TokensTest, DayLengthInPolarSummerAndWinter) {
  auto north = Testville().Position(78.2, -15.6, 2.0f).Build();  // Longyearbyen
  CWeatherRecord summer = RecordBuilder::Day(2026, 7, 14).HighLow(8, 3).Build();
  CWeatherRecord winter = RecordBuilder::Day(2026, 12, 14).HighLow(-10, -16).Build();
  Check({{L"#SUNHOURS# [#SUNRISE#]", L"23:59 []"}}, north.get(), &summer, true, true);
  Check({{L"#SUNHOURS# [#SUNSET#]", L"00:00 []"}}, north.get(), &winter, true, true);
}

class UpdateScheduleTokensTest : public TokensTest {
 protected:
  class OneLocation : public CUpdateDataSource {
   public:
    int LocationCount() override { return 1; }
    int HomeLocation() override { return 0; }
    bool IsLocationActive(int) override { return true; }
    bool LoadWeatherData(int, bool) override { return true; }
    SYSTEMTIME GetNextUpdateTime(int) override { return MakeSystemTime(2026, 7, 14, 10, 0); }
    bool HasNewerDataNotLoaded(int) override { return false; }
    SYSTEMTIME GetEarthquakeDownloadTimeStamp() override { return SYSTEMTIME{}; }
  };
  void SetUp() override {
    TokensTest::SetUp();
    SetUpdateDataSource(&source_);
    saved_ = g_updateOptions.UpdateType.load();
    type_ = saved_ & ~(NB_UT_HOME_ONLY_CELLULAR | NB_UT_HOME_ONLY_OTHER | NB_UT_SCHEDULED);
    g_updateOptions.UpdateType = type_;
  }
  void TearDown() override {
    g_updateOptions.UpdateType = saved_;
    SetUpdateDataSource(nullptr);
    TokensTest::TearDown();
  }
  OneLocation source_;
  DWORD saved_ = 0;
  DWORD type_ = 0;
};

TEST_F(UpdateScheduleTokensTest, NextAndScheduledUpdates) {
  auto home = Testville().Build();
  auto other = Testville().ListIndex(1).Build();
  Check({{L"#NEXT-UPDATE-TIME# #UPDATE-TIME-NEXT#", L"12:00 12:00"}}, other.get(), nullptr);
  g_updateOptions.UpdateType = type_ | NB_UT_HOME_ONLY_CELLULAR | NB_UT_HOME_ONLY_OTHER;
  Check({{L"#NEXT-UPDATE-TIME#", L"12:00"}}, home.get(), nullptr);
  Check({{L"#NEXT-UPDATE-TIME#", L"N/A"}}, other.get(), nullptr);

  g_updateOptions.UpdateType = type_ | NB_UT_SCHEDULED;
  Check({{L"[#NEXT-UPDATE-SCHEDULE#]", L"[]"}}, home.get(), nullptr);
  ASSERT_TRUE(RegCreateWriteString(NB_REG_UPDATE_KEY, L"NextScheduledUpdateTime", L"2026/07/14 18:30:00"));
  Check({{L"#NEXT-UPDATE-SCHEDULE#", L"18:30"}}, home.get(), nullptr);
}

}  // namespace
}  // namespace nbtest
