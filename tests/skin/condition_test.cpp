// Conditions of ";IF-" objects: comparisons and their margins, every form against a location
// built in memory, "-NOT-", the parse of the keyword line and the branch a paint chooses.
#include <gtest/gtest.h>

#include <vector>

#include "core/date_time.h"
#include "core/nimbrel_options.h"
#include "skin/skin_condition.h"
#include "skin/skin_line_reader.h"
#include "skin/skin_object_conditional.h"
#include "tests/skin/skin_data_fixture.h"
#include "weatherdata/sun_times.h"

namespace nbtest {
namespace {

struct ConditionCase {
  const wchar_t* condition;
  bool expected;
};

class ConditionTest : public SkinDataTest {
 protected:
  bool Holds(const wchar_t* condition, CWeatherForecast* location, CWeatherRecord* record,
             const SYSTEMTIME* shown = nullptr, bool highRes = false) {
    SkinConditionInputs in;
    in.object = object_.get();
    in.location = location;
    in.record = record;
    in.shownTime = shown;
    in.highRes = highRes;
    return EvaluateSkinCondition(condition, in);
  }
  void Check(std::initializer_list<ConditionCase> cases, CWeatherForecast* location, CWeatherRecord* record,
             const SYSTEMTIME* shown = nullptr) {
    for (const ConditionCase& c : cases)
      EXPECT_EQ(Holds(c.condition, location, record, shown), c.expected) << plat::WideToUtf8(c.condition);
  }
  // A location whose own record has only a temperature.
  static std::unique_ptr<CWeatherForecast> AtTemperature(double celsius) {
    return Testville()
        .Sources(5, 1, 1)
        .Own(RecordBuilder::Observation(At(14, 9, 30)).Temperature(celsius).Build())
        .Build();
  }
};

TEST_F(ConditionTest, ComparisonsAndTheirMargins) {
  const struct {
    const wchar_t* condition;
    double celsius;
    bool expected;
  } cases[] = {
      // ">" and "<" hold only beyond 1.0.
      {L"TEMP > 20", 21.0, false},
      {L"TEMP > 20", 21.1, true},
      {L"TEMP < 20", 19.0, false},
      {L"TEMP < 20", 18.9, true},
      // The inclusive tests and the equalities compare exactly.
      {L"TEMP >= 20", 20.0, true},
      {L"TEMP >= 20", 19.9, false},
      {L"TEMP => 20", 20.0, true},
      {L"TEMP <= 20", 20.0, true},
      {L"TEMP =< 20", 20.1, false},
      {L"TEMP = 20", 20.0, true},
      {L"TEMP == 20", 20.5, false},
      {L"TEMP != 20", 20.5, true},
      {L"TEMP |= 20", 20.0, false},
      {L"TEMP |= 20", 20.5, true},
      {L"TEMP <> 20", 21.0, true},
      {L"TEMP >< 20", 20.0, false},
      // No comparison without a blank on each side of the operator.
      {L"TEMP>20", 30.0, false},
      {L"TEMP >20", 30.0, false},
      {L"TEMP > ", 30.0, false},
      // An operator of none of these forms.
      {L"TEMP ! 20", 30.0, false},
      // Either side may be a number or a name.
      {L"25 > TEMP", 21.0, true},
      {L"TEMP > TEMP", 21.0, false},
  };
  for (const auto& c : cases) {
    auto l = AtTemperature(c.celsius);
    EXPECT_EQ(Holds(c.condition, l.get(), l->GetActiveCurrentRecord()), c.expected)
        << plat::WideToUtf8(c.condition) << " at " << c.celsius;
  }
}

TEST_F(ConditionTest, FormsOfTheRecord) {
  auto l = Testville().Build();
  CWeatherRecord* current = l->GetActiveCurrentRecord();
  Check({{L"BP-RISING", true},
         {L"BP-FALLING", false},
         {L"BP-STEADY", false},
         {L"BP", true},
         {L"PRESSURE", true},
         // A comparison naming the barometer is a pressure test: the pressure form comes first.
         {L"BAROMETER > 2000", true},
         {L"WINDGUST", true},
         {L"CURRENT", true},
         {L"METAR", true},
         {L"FORECAST", true},
         {L"FORECAST-HOURLY", true},
         {L"HISTORICAL", true}},
        l.get(), current);
  current->previousPressure = 101600.0;
  EXPECT_TRUE(Holds(L"BP-STEADY", l.get(), current));
  current->previousPressure = 102000.0;
  EXPECT_TRUE(Holds(L"BP-FALLING", l.get(), current));

  // Without a record the record forms are false; the location's forms still hold.
  Check({{L"BP", false}, {L"WINDGUST", false}, {L"CURRENT", false}, {L"METAR", false}, {L"FORECAST", true}},
        l.get(), nullptr);

  // Switched-off sources.
  l->ForecastSource = 0;
  l->HistoricalSource = 0;
  Check({{L"FORECAST", false}, {L"FORECAST-HOURLY", false}, {L"HISTORICAL", false}}, l.get(), current);
  l->CurrentConditionsSource = 0;
  EXPECT_FALSE(Holds(L"CURRENT", l.get(), current));

  // Expired current conditions.
  auto stale = Testville().Build();
  stale->GetStationRecord(0)->time = At(14, 3);
  Check({{L"CURRENT", false}, {L"METAR", false}}, stale.get(), stale->GetActiveCurrentRecord());
}

TEST_F(ConditionTest, AlertsAndMessages) {
  auto quiet = Testville().Build();
  Check({{L"ANY-ALERT", false}, {L"ALERT", false}, {L"USER", false}, {L"ALERT-FORECAST", false}}, quiet.get(),
        nullptr);

  auto l = Testville()
               .Alert(1, L"Heat")
               .UserMessage(3, L"Hello")
               .StationAlert(1, L"Gusts")
               .ForecastAlert(L"Thunder", At(14, 18))
               .Build();
  Check({{L"ANY-ALERT", true},
         {L"ALERT", true},
         {L"ALERT-1", true},
         {L"ALERT-0", false},
         {L"USER-3", true},
         {L"USER-2", false},
         {L"ALERT-FORECAST", true},
         {L"ALERT-CURRENT-CONDITION", true},
         {L"ALERT-CURRENT-CONDITION-1", true},
         {L"ALERT-CURRENT-CONDITIONS-1", true},
         {L"ALERT-CURRENT-CONDITION-0", false}},
        l.get(), nullptr);

  auto expired = LocationBuilder(L"GBOLD").ForecastAlert(L"Frost", At(14, 8)).Build();
  EXPECT_FALSE(Holds(L"ALERT-FORECAST", expired.get(), nullptr));
  EXPECT_FALSE(Holds(L"ANY-ALERT", expired.get(), nullptr));
}

TEST_F(ConditionTest, TheShownTime) {
  auto l = Testville().Build();
  const SYSTEMTIME shown = At(14, 10, 35);  // location time: a Tuesday
  Check({{L"DATE-2026-7-14", true},
         {L"DATE-2026-7-15", false},
         {L"DATE-2026", false},
         {L"DAY-2", true},
         {L"DAY-3", false},
         {L"TIME-10", true},
         {L"TIME-10:35", true},
         {L"TIME-10-35", true},
         {L"TIME-10:36", false},
         {L"TIME-10:35:01", false},
         {L"TIME-11", false}},
        l.get(), nullptr, &shown);
  Check({{L"DATE-2026-7-14", false}, {L"DAY-2", false}, {L"TIME-10", false}}, l.get(), nullptr, nullptr);
}

TEST_F(ConditionTest, ApparentTemperatureOfFreshCurrentConditions) {
  auto cold = Testville()
                  .Sources(5, 1, 1)
                  .Own(RecordBuilder::Observation(At(14, 9, 30)).Temperature(2.0).Wind(30.0, 0).Build())
                  .Build();
  EXPECT_TRUE(Holds(L"DISPLAY-APPARENT", cold.get(), cold->GetActiveCurrentRecord()));
  auto mild = AtTemperature(15.0);
  EXPECT_FALSE(Holds(L"DISPLAY-APPARENT", mild.get(), mild->GetActiveCurrentRecord()));
  // Any other record leaves the decision to the forms after this one.
  CWeatherRecord forecast = RecordBuilder::Hourly(At(14, 12)).Temperature(2.0).Wind(30.0, 0).Build();
  EXPECT_FALSE(Holds(L"DISPLAY-APPARENT", cold.get(), &forecast));
  EXPECT_TRUE(Holds(L"DISPLAY-APPARENT QVGA", cold.get(), &forecast));
}

TEST_F(ConditionTest, RadarMaps) {
  auto l = Testville()
               .Map(L"http://radar.example.invalid/one.jpg")
               .Map(L"http://radar.example.invalid/off.jpg", false)
               .Map(L"")
               .Build();
  Check({{L"RADAR", true}, {L"RADAR-0", true}, {L"RADAR-1", false}, {L"RADAR--1", false}}, l.get(), nullptr);
  auto old = Testville().Map(L"http://radar.example.invalid/one.jpg").Stamp(kStampImages, At(13, 9)).Build();
  EXPECT_FALSE(Holds(L"RADAR", old.get(), nullptr));
  auto none = Testville().Build();
  EXPECT_FALSE(Holds(L"RADAR", none.get(), nullptr));
}

// A place 150 degrees east (UTC+10).
class SunConditionTest : public ConditionTest {
 protected:
  static std::unique_ptr<CWeatherForecast> East() {
    return Testville().Position(35.0, -150.0, 10.0f).Build();
  }
  static SYSTEMTIME Event(const SYSTEMTIME& date, bool morning, int kind) {
    return GetSunEventTime(35.0, -150.0, date, morning, kind);
  }
  static SYSTEMTIME Plus(SYSTEMTIME t, int minutes) {
    AddToSystemTime(&t, 0, 0, 0, 0, minutes);
    return t;
  }
};

TEST_F(SunConditionTest, DayNightAndTwilight) {
  auto l = East();
  // Shortly before midnight UTC it is morning there: the sun times of the UTC date are a day
  // behind and move on.
  plat::SetClockForTesting(At(14, 23, 30));
  Check({{L"DAYTIME", true}, {L"NIGHTTIME", false}, {L"TWILIGHT", false}}, l.get(), nullptr);

  const SYSTEMTIME sunset = Event(At(14, 12), false, kSunriseSunset);
  const SYSTEMTIME civilEnd = Event(At(14, 12), false, kCivilTwilight);
  const SYSTEMTIME nauticalEnd = Event(At(14, 12), false, kNauticalTwilight);
  ASSERT_GT(MinutesBetween(&civilEnd, &sunset), 10.0f);
  ASSERT_GT(MinutesBetween(&nauticalEnd, &civilEnd), 10.0f);

  plat::SetClockForTesting(Plus(sunset, 60));
  Check({{L"DAYTIME", false}, {L"NIGHTTIME", true}}, l.get(), nullptr);

  plat::SetClockForTesting(Plus(sunset, 5));
  Check({{L"TWILIGHT", true}, {L"NAUTICALTWILIGHT", true}, {L"ASTRONOMICALTWILIGHT", true}}, l.get(),
        nullptr);
  plat::SetClockForTesting(Plus(civilEnd, 5));
  Check({{L"TWILIGHT", false}, {L"NAUTICALTWILIGHT", true}}, l.get(), nullptr);

  const SYSTEMTIME sunrise = Event(At(15, 12), true, kSunriseSunset);
  plat::SetClockForTesting(Plus(sunrise, -5));
  Check({{L"DAYTIME", false}, {L"TWILIGHT", true}}, l.get(), nullptr);
  plat::SetClockForTesting(Plus(sunrise, 5));
  Check({{L"DAYTIME", true}, {L"TWILIGHT", false}}, l.get(), nullptr);

  // Where the sun does not set, neither day nor night.
  auto polar = Testville().Position(78.2, -15.6, 2.0f).Build();
  plat::SetClockForTesting(At(14, 12));
  Check({{L"DAYTIME", false}, {L"NIGHTTIME", false}, {L"TWILIGHT", false}}, polar.get(), nullptr);
}

TEST_F(ConditionTest, ScreenForms) {
  auto l = Testville().Build();
  EXPECT_TRUE(Holds(L"QVGA", l.get(), nullptr, nullptr, false));
  EXPECT_TRUE(Holds(L"QVGASP", l.get(), nullptr, nullptr, false));
  EXPECT_FALSE(Holds(L"QVGA", l.get(), nullptr, nullptr, true));
  EXPECT_TRUE(Holds(L"VGA", l.get(), nullptr, nullptr, true));
  EXPECT_FALSE(Holds(L"VGA", l.get(), nullptr, nullptr, false));

  layout_.m_loadWidth = 320;
  layout_.m_loadHeight = 240;
  EXPECT_TRUE(Holds(L"LANDSCAPE", l.get(), nullptr));
  layout_.m_loadHeight = 290;
  EXPECT_FALSE(Holds(L"LANDSCAPE", l.get(), nullptr));
  // An object of no layout: its origin.
  SkinConditionInputs in;
  in.location = l.get();
  in.origin = RECT{0, 0, 320, 319};
  EXPECT_TRUE(EvaluateSkinCondition(L"LANDSCAPE", in));
  in.origin = RECT{0, 0, 240, 320};
  EXPECT_FALSE(EvaluateSkinCondition(L"LANDSCAPE", in));
  EXPECT_FALSE(EvaluateSkinCondition(L"SOMETHING ELSE", in));
  EXPECT_FALSE(EvaluateSkinCondition(L"", in));
  EXPECT_FALSE(EvaluateSkinCondition(nullptr, in));
}

// The conditional object: its keyword line, its branches and what a paint chooses.
class ConditionalObjectTest : public SkinDataTest {
 protected:
  // The first conditional of the top layout after loading the skin.
  CSkinObjectConditional* Load(const std::wstring& skin) {
    Write("c.nbc", skin);
    LoadInto(&loaded_, "c.nbc");
    for (const auto& object : loaded_.m_objects)
      if (object && object->GetType() == kSkinKindConditional)
        return static_cast<CSkinObjectConditional*>(object.get());
    return nullptr;
  }
  void Paint(CSkinObjectConditional* c, CWeatherForecast* l) {
    RECT origin{0, 0, 240, 320};
    const SYSTEMTIME now = Now();
    c->Paint(nullptr, origin, nullptr, now, At(14, 10, 35), l, l->GetActiveCurrentRecord(), nullptr, false,
             false, true, false, nullptr, false, false, true);
  }
  CSkinLayout loaded_{nullptr, 0, nullptr};
};

TEST_F(ConditionalObjectTest, PaintChoosesTheBranch) {
  CSkinObjectConditional* c = Load(
      L";IF-NOT-TEMP > 25-BEGIN\n;TEXT\nmild\n0,0,50,10\n;ELSE\n;TEXT\nhot\n0,0,50,10\n;END\n\n"
      L";TEXT\nafter\n0,20,50,10\n");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m_condition, CSharedString(L"TEMP > 25"));
  EXPECT_EQ(c->m_negate, 1);
  ASSERT_NE(c->m_thenLayout, nullptr);
  ASSERT_NE(c->m_elseLayout, nullptr);

  auto l = Testville().Build();  // 21.4: not above 25 + 1, so "-NOT-" makes it true
  Paint(c, l.get());
  EXPECT_EQ(c->m_result, 1);
  const int thenIndex = c->m_thenLayout->m_objects[0]->GetObjectIndex();
  const int elseIndex = c->m_elseLayout->m_objects[0]->GetObjectIndex();
  EXPECT_TRUE(c->HasObjectIndex(thenIndex));
  EXPECT_FALSE(c->HasObjectIndex(elseIndex));

  l->GetActiveCurrentRecord()->temperature.Set(30.0, kCelsius);
  Paint(c, l.get());
  EXPECT_EQ(c->m_result, 0);
  EXPECT_TRUE(c->HasObjectIndex(elseIndex));
  const std::wstring log = ReadLog();
  EXPECT_EQ(Count(log, L"Conditional: Condition 1 selected - executing"), 1u) << plat::WideToUtf8(log);
  EXPECT_EQ(Count(log, L"Conditional: Condition 1 selected - execution done"), 1u);
  EXPECT_EQ(Count(log, L"Conditional: Condition 2 selected - executing"), 1u);
}

TEST_F(ConditionalObjectTest, FalseWithoutAnElseBranchPaintsNothing) {
  CSkinObjectConditional* c = Load(L";IF-VGA\n;TEXT\nbig\n0,0,50,10\n\n;TEXT\nafter\n0,20,50,10\n");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m_oneLine, 1);
  auto l = Testville().Build();
  Paint(c, l.get());
  EXPECT_EQ(c->m_result, 0);
  EXPECT_EQ(Count(ReadLog(), L"Conditional: Condition 2 selected - no body"), 1u);
  // The one-line form governs exactly the next object.
  EXPECT_EQ(c->m_thenLayout->m_objects.size(), 1u);
}

// A keyword line of four characters or fewer has no condition: it still takes its one-line
// branch (so the next object belongs to it, as for any one-line form) and is false, "-NOT-" or
// not. From a file it never gets here: ";IF-" ends in a dash and starts a skipped block.
TEST_F(ConditionalObjectTest, AShortKeywordLineTakesItsBranchAndIsFalse) {
  const std::string rest = ";TEXT\nx\n0,0,10,10\n\n;TEXT\ny\n0,0,10,10\n";
  const std::vector<std::uint8_t> bytes(rest.begin(), rest.end());
  CSkinLineReader file(bytes, CSkinLineReader::Encoding::EightBit, nullptr);
  CSkinObjectConditional c(&layout_, 1);
  RECT parent{0, 0, 240, 320};
  bool highRes = false, hidpi = false;
  int lines = 1;
  EXPECT_FALSE(c.Parse(&file, 0, L";IF-", L"", parent, highRes, hidpi, &layout_, lines));
  EXPECT_TRUE(c.m_condition.IsEmpty());
  ASSERT_NE(c.m_thenLayout, nullptr);
  EXPECT_EQ(c.m_thenLayout->m_objects.size(), 1u);
  c.m_negate = 1;
  auto l = Testville().Build();
  EXPECT_FALSE(c.Evaluate(l.get(), l->GetActiveCurrentRecord(), nullptr, parent, false));
  EXPECT_EQ(c.m_result, 0);
}

}  // namespace
}  // namespace nbtest
