/*
 * Checks the date and time functions against tables of cases: leap years, arithmetic with carries,
 * differences, zone conversion, parsing and formatting. The functions read their options through a
 * source of callbacks, which the fixture points at the g_test variables, so a test changes an
 * option by assigning a variable. Locale, zone, clock and core profile are shared settings that
 * outlive a test, which is why the fixture puts them back. A test whose result depends on the
 * present moment must set the clock itself. The formatting tables run through ExpectKinds, which
 * tries three fixed dates for every kind.
 */
#include "core/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>

#include "core/core_profile.h"
#include "platform/sys/locale.h"
#include "platform/sys/system_time.h"
#include "tests/support/system_time.h"

namespace {

// The day of week is stored as given and is not worked out from the date. It defaults to 0, so a
// table that leaves it out compares against 0 or against whatever carries add to 0.
SYSTEMTIME St(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int dow = 0) {
  SYSTEMTIME t = nbtest::MakeSystemTime(y, mo, d, h, mi, s);
  t.wDayOfWeek = static_cast<WORD>(dow);
  return t;
}

std::string Show(const SYSTEMTIME& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d dow %d", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond, t.wDayOfWeek);
  return buf;
}

// Milliseconds are left out of the comparison, so tests that care about them check wMilliseconds
// separately.
bool Same(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wDayOfWeek == b.wDayOfWeek;
}

// Options seen by the date functions, set per test.
LCID g_testLocale = 0;
bool g_testDateFormat = false;
bool g_testFullStamp = false;
// While these are null, TestString reports failure and the formatting tests expect the English
// words instead.
const wchar_t* g_testToday = nullptr;
const wchar_t* g_testTomorrow = nullptr;

LCID TestLocale() { return g_testLocale; }
bool TestDateFormat() { return g_testDateFormat; }
bool TestFullStamp() { return g_testFullStamp; }
// Knows two string ids, one for each day word, and fails for any other id or for a word that is
// not set.
bool TestString(UINT id, wchar_t* buffer, int capacity) {
  const wchar_t* s = id == 30048 ? g_testToday : (id == 30084 ? g_testTomorrow : nullptr);
  if (!s || capacity <= 0) return false;
  std::wcsncpy(buffer, s, static_cast<std::size_t>(capacity - 1));
  // wcsncpy writes no terminator when the word fills all of the capacity - 1 characters, so one is
  // always added.
  buffer[capacity - 1] = 0;
  return true;
}

class DateTimeTest : public ::testing::Test {
 protected:
  // Gives a test a known start: no option set, US English as the user's locale, and UTC as the
  // zone, so local time equals UTC unless a test picks another zone. The clock is not set here.
  void SetUp() override {
    g_testLocale = 0;
    g_testDateFormat = false;
    g_testFullStamp = false;
    g_testToday = g_testTomorrow = nullptr;
    DateTimeOptionSource source;
    source.localeId = &TestLocale;
    source.dateFormat = &TestDateFormat;
    source.fullTimeStampDate = &TestFullStamp;
    source.loadString = &TestString;
    SetDateTimeOptionSource(source);
    plat::SetUserDefaultLCIDForTesting(0x0409);
    plat::SetTimeZoneForTesting(0);
  }
  void TearDown() override {
    // An empty source detaches the callbacks, so later code no longer reads the g_test variables.
    SetDateTimeOptionSource({});
    plat::SetUserDefaultLCIDForTesting(0);
    plat::ResetClockForTesting();
    plat::ResetTimeZoneForTesting();
    // Needed because the wake-up test switches the profile, which changes what ParseDateTime
    // accepts.
    SetCoreProfile(CoreProgram::Brevix);
  }
};

TEST_F(DateTimeTest, LeapYears) {
  for (int y : {2000, 2004, 2008, 2400, 1996}) EXPECT_TRUE(IsLeapYear(y)) << y;
  // 1900, 2100 and 2200 divide by 100 but not by 400, unlike 2000 and 2400 above, so the century
  // rule is tested from both sides.
  for (int y : {1900, 2100, 2009, 2010, 2200}) EXPECT_FALSE(IsLeapYear(y)) << y;
}

// The day of week moves only with days that are carried out of the hours and minutes. For example,
// -4320 minutes is three days back, which takes day 2 through -1 round to 6, whereas 20 days
// passed directly leave it at 2. The large day counts check that the carry repeats across months
// and years: 400 days from 1 January 2009 are 365 to the next January and 35 more to 5 February.
TEST_F(DateTimeTest, AddToSystemTimeCarries) {
  struct Case {
    SYSTEMTIME start;
    int years, months, days, hours, minutes;
    SYSTEMTIME expected;
  } cases[] = {
      {St(2008, 2, 28, 12, 0, 0, 4), 0, 0, 1, 0, 0, St(2008, 2, 29, 12, 0, 0, 4)},
      {St(2100, 2, 28, 12, 0, 0, 0), 0, 0, 1, 0, 0, St(2100, 3, 1, 12, 0, 0, 0)},
      {St(2009, 7, 14, 23, 30, 0, 2), 0, 0, 0, 0, 45, St(2009, 7, 15, 0, 15, 0, 3)},
      {St(2009, 12, 31, 23, 30, 0, 4), 0, 0, 0, 0, 45, St(2010, 1, 1, 0, 15, 0, 5)},
      // Years and months are not used.
      {St(2009, 7, 14, 10, 0, 0, 2), 3, 5, 0, 0, 0, St(2009, 7, 14, 10, 0, 0, 2)},
      {St(2009, 3, 1, 0, 10, 0, 0), 0, 0, 0, 0, -20, St(2009, 2, 28, 23, 50, 0, 6)},
      {St(2008, 3, 1, 0, 0, 0, 6), 0, 0, 0, 0, -1, St(2008, 2, 29, 23, 59, 0, 5)},
      {St(2009, 1, 1, 0, 30, 0, 4), 0, 0, 0, -1, 0, St(2008, 12, 31, 23, 30, 0, 3)},
      // Several days carried from hours move the day of week as many days.
      {St(2009, 7, 14, 12, 0, 0, 2), 0, 0, 0, 72, 0, St(2009, 7, 17, 12, 0, 0, 5)},
      {St(2009, 7, 14, 12, 0, 0, 2), 0, 0, 0, 0, -3 * 24 * 60, St(2009, 7, 11, 12, 0, 0, 6)},
      // Days added directly leave the day of week alone.
      {St(2009, 7, 14, 12, 0, 0, 2), 0, 0, 20, 0, 0, St(2009, 8, 3, 12, 0, 0, 2)},
      {St(2009, 1, 10, 12, 0, 0, 6), 0, 0, -10, 0, 0, St(2008, 12, 31, 12, 0, 0, 6)},
      // Far beyond ten months, still a valid date.
      {St(2009, 1, 1, 0, 0, 0, 4), 0, 0, 400, 0, 0, St(2010, 2, 5, 0, 0, 0, 4)},
      {St(2009, 1, 1, 0, 0, 0, 4), 0, 0, -400, 0, 0, St(2007, 11, 28, 0, 0, 0, 4)},
      {St(2009, 1, 1, 0, 0, 0, 4), 0, 0, 200000, 0, 0, St(2556, 8, 1, 0, 0, 0, 4)},
  };
  for (const Case& c : cases) {
    SYSTEMTIME t = c.start;
    // A value other than 0, so the check below would notice if the function cleared or changed the
    // milliseconds.
    t.wMilliseconds = 123;
    AddToSystemTime(&t, c.years, c.months, c.days, c.hours, c.minutes);
    EXPECT_TRUE(Same(t, c.expected)) << Show(c.start) << " gave " << Show(t) << ", want " << Show(c.expected);
    EXPECT_EQ(t.wMilliseconds, 123);
  }
  // There is nothing to compare here; the call only has to return when given a null pointer.
  AddToSystemTime(nullptr, 0, 0, 1, 0, 0);
}

// The row with 5 days, 7 hours and 30 minutes moves 10:00 only to 10:30, which shows that days and
// hours are ignored. A month step leaves the day of week alone, but 20 minutes added at 23:50
// carry a day and turn 0 into 1.
TEST_F(DateTimeTest, AddMonthsMinutesUsesOnlyMonthsAndMinutes) {
  struct Case {
    SYSTEMTIME start;
    int months, days, hours, minutes;
    SYSTEMTIME expected;
  } cases[] = {
      {St(2009, 11, 15), 3, 0, 0, 0, St(2010, 2, 15)},
      {St(2009, 2, 15), -3, 0, 0, 0, St(2008, 11, 15)},
      {St(2009, 1, 31), 1, 0, 0, 0, St(2009, 3, 3)},  // 31 February spills into March
      {St(2009, 7, 14, 10), 0, 5, 7, 30, St(2009, 7, 14, 10, 30)},
      {St(2009, 12, 31, 23, 50), 0, 0, 0, 20, St(2010, 1, 1, 0, 10, 0, 1)},
  };
  for (const Case& c : cases) {
    SYSTEMTIME t = c.start;
    // The 9 years are passed in every row and must have no effect, as no expected date includes
    // them.
    AddMonthsMinutes(&t, 9, c.months, c.days, c.hours, c.minutes);
    EXPECT_TRUE(Same(t, c.expected)) << Show(c.start) << " gave " << Show(t);
  }
}

// Covers values above and below the range of each field. Seconds carry upwards step by step:
// 10:59:61 becomes 10:60:01 and then 11:00:01. Month 0 is December of the year before, and day 0
// is the last day of the month before, so day 0 of March 2008 is 29 February. A carry from the
// hours moves the day of week, but a month or day that is out of range by itself does not.
TEST_F(DateTimeTest, NormalizeDateTimeFields) {
  struct Case {
    int in[7];  // year, month, day, hour, minute, second, day of week
    int out[7];
  } cases[] = {
      {{2009, 7, 14, 10, 59, 61, 2}, {2009, 7, 14, 11, 0, 1, 2}},
      {{2009, 7, 14, 10, 0, -1, 2}, {2009, 7, 14, 9, 59, 59, 2}},
      {{2009, 7, 14, -1, 0, 0, 0}, {2009, 7, 13, 23, 0, 0, 6}},
      {{2009, 13, 1, 0, 0, 0, 0}, {2010, 1, 1, 0, 0, 0, 0}},
      {{2009, 0, 1, 0, 0, 0, 0}, {2008, 12, 1, 0, 0, 0, 0}},
      {{2009, 1, 0, 0, 0, 0, 0}, {2008, 12, 31, 0, 0, 0, 0}},
      {{2008, 3, 0, 0, 0, 0, 0}, {2008, 2, 29, 0, 0, 0, 0}},
      {{2009, 7, 14, 0, 0, 0, 9}, {2009, 7, 14, 0, 0, 0, 2}},
      // A time of day alone: hours carry into the day, nothing further.
      {{0, 0, 0, 23, 75, 0, 0}, {0, 0, 1, 0, 15, 0, 1}},
      {{0, 0, 0, 0, -30, 0, 0}, {0, 0, -1, 23, 30, 0, 6}},
  };
  for (const Case& c : cases) {
    int f[7];
    // The function changes its arguments in place, so it works on a copy and the row keeps its
    // input for the failure message.
    std::copy(std::begin(c.in), std::end(c.in), f);
    NormalizeDateTime(f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(f[i], c.out[i]) << "field " << i << " of case starting " << c.in[0] << "-" << c.in[1] << "-"
                                << c.in[2];
  }
  // Month 25 of 2009 is January 2011.
  int y = 2009, mo = 25, d = 1, h = 0, mi = 0, s = 0, dow = 0;
  // Two years have to be carried here, so a single correction by 12 months would not be enough.
  NormalizeDateTime(y, mo, d, h, mi, s, dow);
  EXPECT_EQ(y, 2011);
  EXPECT_EQ(mo, 1);
}

// Results are the first time minus the second, so an earlier first time gives negative values.
// DaysBetween counts calendar dates and not spans of 24 hours: from 23:00 on 31 December to
// midnight is 1 day but only 1.0 hour. The span of 367 days is 366 from 28 February 2008 to 28
// February 2009, because of the leap day, plus one more to 1 March.
TEST_F(DateTimeTest, Differences) {
  struct Case {
    SYSTEMTIME a, b;
    int days;
    float hours;
    float minutes;
  } cases[] = {
      {St(2009, 1, 1), St(2008, 12, 31, 23), 1, 1.0f, 60.0f},
      {St(2009, 7, 14, 10, 0, 30), St(2009, 7, 14, 10, 0, 0), 0, 0.5f / 60.0f, 0.5f},
      {St(2009, 7, 14, 10), St(2009, 7, 15, 10), -1, -24.0f, -1440.0f},
      {St(2009, 7, 14, 6, 5), St(2009, 7, 14, 10, 35), 0, -4.5f, -270.0f},
      {St(2009, 3, 1), St(2008, 2, 28), 367, 367 * 24.0f, 367 * 1440.0f},
      {St(2005, 1, 1), St(2004, 12, 31), 1, 24.0f, 1440.0f},
      // Every date before 2005 counts as day 0.
      {St(2004, 12, 31), St(2000, 1, 1), 0, 0.0f, 0.0f},
      {St(2004, 12, 31, 12), St(2000, 1, 1, 10), 0, 2.0f, 120.0f},
      // The same date differs only by the time of day.
      {St(2009, 7, 14, 23, 59, 59), St(2009, 7, 14), 0, 23.0f + 59.0f / 60 + 59.0f / 3600,
       1439.0f + 59.0f / 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.a) + " - " + Show(c.b));
    EXPECT_EQ(DaysBetween(&c.a, &c.b), c.days);
    // The expected values include fractions such as 0.5 / 60 that a float cannot hold exactly,
    // hence a tolerance in place of equality.
    EXPECT_NEAR(HoursBetween(&c.a, &c.b), c.hours, 1e-4);
    EXPECT_NEAR(MinutesBetween(&c.a, &c.b), c.minutes, 1e-3);
  }
  const SYSTEMTIME t = St(2009, 7, 14);
  // A null on either side gives 0, the same answer as for equal times, so the result alone does
  // not tell a caller which it was.
  EXPECT_EQ(DaysBetween(&t, nullptr), 0);
  EXPECT_EQ(DaysBetween(nullptr, &t), 0);
  EXPECT_EQ(HoursBetween(&t, nullptr), 0.0f);
  EXPECT_EQ(MinutesBetween(nullptr, &t), 0.0f);
  // 2009-01-01 is day 1462 of the count that starts at 2005-01-01 = 1.
  const SYSTEMTIME first = St(2005, 1, 1);
  const SYSTEMTIME later = St(2009, 1, 1);
  // 1461 is 3 * 365 + 366 for the years 2005 to 2008, or 1462 - 1 in terms of the day count.
  EXPECT_EQ(DaysBetween(&later, &first), 1461);
}

// The time of day plays no part: 01:00 and 23:00 on the 14th match, while 01:00 on the 14th and on
// the 15th do not. A null argument gives false.
TEST_F(DateTimeTest, SameDate) {
  const SYSTEMTIME a = St(2009, 7, 14, 1), b = St(2009, 7, 14, 23), c = St(2009, 7, 15, 1);
  EXPECT_TRUE(IsSameDate(&a, &b));
  EXPECT_FALSE(IsSameDate(&a, &c));
  EXPECT_FALSE(IsSameDate(&a, nullptr));
}

// The rows one minute apart pin down the moment of change, with the clock given in UTC. London
// goes to an hour ahead at 01:00 on 29 March, so noon UTC turns from 12:00 into 13:00. New York
// leaves summer time at 06:00 on 1 November, and noon UTC turns from 08:00 into 07:00.
TEST_F(DateTimeTest, UtcAndLocalUseTheZonesStateNow) {
  struct Case {
    const char* zone;
    SYSTEMTIME now;  // decides standard or daylight
    SYSTEMTIME utc;
    SYSTEMTIME local;
  } cases[] = {
      {"Europe/London", St(2009, 1, 10, 12), St(2009, 7, 14, 12), St(2009, 7, 14, 12)},
      {"Europe/London", St(2009, 7, 10, 12), St(2009, 7, 14, 12), St(2009, 7, 14, 13)},
      // A winter date moved by the summer offset: the state now rules every date.
      {"Europe/London", St(2009, 7, 10, 12), St(2009, 1, 14, 23, 30), St(2009, 1, 15, 0, 30)},
      {"Europe/London", St(2009, 3, 29, 0, 59), St(2009, 3, 29, 12), St(2009, 3, 29, 12)},
      {"Europe/London", St(2009, 3, 29, 1, 0), St(2009, 3, 29, 12), St(2009, 3, 29, 13)},
      {"America/New_York", St(2009, 1, 10, 12), St(2009, 1, 1, 2), St(2008, 12, 31, 21)},
      {"America/New_York", St(2009, 7, 10, 12), St(2009, 1, 1, 2), St(2008, 12, 31, 22)},
      {"America/New_York", St(2009, 11, 1, 5, 59), St(2009, 11, 1, 12), St(2009, 11, 1, 8)},
      {"America/New_York", St(2009, 11, 1, 6, 0), St(2009, 11, 1, 12), St(2009, 11, 1, 7)},
  };
  for (const Case& c : cases) {
    // An assertion and not an expectation, because the remaining checks of a row mean nothing if
    // its zone could not be set.
    ASSERT_TRUE(plat::SetTimeZoneForTesting(c.zone));
    plat::SetClockForTesting(c.now);
    SYSTEMTIME t = c.utc;
    UtcToLocal(&t);
    // Same is not used, as the table leaves the day of week at 0 even in rows where the conversion
    // crosses midnight.
    EXPECT_TRUE(IsSameDate(&t, &c.local) && t.wHour == c.local.wHour && t.wMinute == c.local.wMinute)
        << c.zone << " now " << Show(c.now) << ": " << Show(c.utc) << " gave " << Show(t);
    // Converts the result from above back again, so an error in the first direction can show up
    // here too.
    LocalToUtc(&t);
    EXPECT_TRUE(IsSameDate(&t, &c.utc) && t.wHour == c.utc.wHour && t.wMinute == c.utc.wMinute)
        << c.zone << " back: " << Show(t);
  }
  // With no zone to be had, both directions must leave the time as it is.
  plat::SetTimeZoneUnavailableForTesting();
  SYSTEMTIME t = St(2009, 7, 14, 12);
  UtcToLocal(&t);
  EXPECT_TRUE(Same(t, St(2009, 7, 14, 12)));
  LocalToUtc(&t);
  EXPECT_TRUE(Same(t, St(2009, 7, 14, 12)));
  UtcToLocal(nullptr);
}

// A date may stand alone or be followed by an hour, then minutes, then seconds, and parts left out
// become 0. A time alone needs at least hours and minutes, and gives a date of zeros. A lone
// number such as "12" and a date without a day are refused.
TEST_F(DateTimeTest, ParseRegistryTimeTexts) {
  struct Case {
    const wchar_t* text;
    bool ok;
    SYSTEMTIME expected;
  } cases[] = {
      {L"2009/7/14 6:05:00", true, St(2009, 7, 14, 6, 5, 0)},
      {L"2009/07/14 23:59:59", true, St(2009, 7, 14, 23, 59, 59)},
      {L"2009/7/14", true, St(2009, 7, 14)},
      {L"2009/7/14 6", true, St(2009, 7, 14, 6)},
      {L"2009/7/14 6:05", true, St(2009, 7, 14, 6, 5)},
      {L"6:05", true, St(0, 0, 0, 6, 5, 0)},
      {L"6:05:07", true, St(0, 0, 0, 6, 5, 7)},
      {L" 22:00:00", true, St(0, 0, 0, 22, 0, 0)},
      {L"abc", false, {}},
      {L"", false, {}},
      {L"12", false, {}},
      {L"2009/7", false, {}},
  };
  for (const Case& c : cases) {
    // The output starts with values found in no row, so a failed parse that writes to it is
    // noticed, and so is a successful one that leaves old milliseconds behind.
    SYSTEMTIME out = St(1999, 9, 9, 9, 9, 9, 3);
    out.wMilliseconds = 77;
    EXPECT_EQ(ParseDateTime(c.text, &out), c.ok)
        << "text \"" << std::string(c.text, c.text + std::wcslen(c.text)) << "\"";
    if (c.ok) {
      EXPECT_TRUE(Same(out, c.expected)) << Show(out);
      EXPECT_EQ(out.wMilliseconds, 0);
    } else {
      EXPECT_TRUE(Same(out, St(1999, 9, 9, 9, 9, 9, 3)));  // untouched
    }
  }
  SYSTEMTIME out{};
  EXPECT_FALSE(ParseDateTime(nullptr, &out));
  EXPECT_FALSE(ParseDateTime(L"2009/7/14", nullptr));
}

// Under this profile a time alone is refused, although the fixture's default profile accepts such
// a text, as the table above shows with "6:05:07".
TEST_F(DateTimeTest, WakeUpProgramParsesOnlyTheFullForm) {
  SetCoreProfile(CoreProgram::NbWake);
  SYSTEMTIME out{};
  EXPECT_FALSE(ParseDateTime(L"6:05:00", &out));
  EXPECT_TRUE(ParseDateTime(L"2009/7/14 6:05:00", &out));
  EXPECT_TRUE(Same(out, St(2009, 7, 14, 6, 5)));
}

// Now: Tuesday 2009-07-14 12:00 local (UTC zone).
const SYSTEMTIME kToday = St(2009, 7, 14, 18, 5, 9);
// One day after kToday, while kOther is six days after it, so kOther never earns a day word. Which
// dates count as today and tomorrow depends on the clock, which the tests set.
const SYSTEMTIME kTomorrow = St(2009, 7, 15, 7, 30, 0);
const SYSTEMTIME kOther = St(2009, 7, 20, 9, 0, 0);

// One format kind with the text expected for kToday, kTomorrow and kOther in that order.
struct KindCase {
  int kind;
  const wchar_t* today;
  const wchar_t* tomorrow;
  const wchar_t* other;
};

// Uses the clock and options as they are at the call, so a test must set them before.
void ExpectKinds(const KindCase* cases, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const KindCase& c = cases[i];
    const std::pair<const SYSTEMTIME*, const wchar_t*> dates[] = {
        {&kToday, c.today}, {&kTomorrow, c.tomorrow}, {&kOther, c.other}};
    for (const auto& [date, expected] : dates) {
      // Text already in the buffer makes sure that a kind expected to give nothing, such as 13 for
      // today, really empties it.
      wchar_t out[64] = L"caller";
      // The return value must be the caller's own buffer, so the call can be used directly as a
      // string.
      EXPECT_EQ(FormatDateTime(date, out, 64, c.kind), out);
      EXPECT_STREQ(out, expected) << "kind " << c.kind << " for " << Show(*date);
    }
  }
}

// The kinds differ mainly in how they treat today and tomorrow. Kind 3 uses both words, kind 9
// only the word for today, and kind 13 gives an empty text for today. Kind 4 writes the word for
// today whatever the date is. Kind 16 keeps 24-hour time with two-digit hours even in this locale.
// Numbers outside the known kinds, such as -1, give date and time like kind 7.
TEST_F(DateTimeTest, FormatKindsInTheUsersLocale) {
  plat::SetClockForTesting(St(2009, 7, 14, 12));
  const KindCase cases[] = {
      {0, L"6:05 PM", L"7:30 AM", L"9:00 AM"},
      {1, L"6 PM", L"7 AM", L"9 AM"},
      {2, L"6:05 PM", L"7/15/2009 7:30 AM", L"7/20/2009 9:00 AM"},
      {3, L"Today 6:05 PM", L"Tomorrow 7:30 AM", L"7/20/2009 9:00 AM"},
      {4, L"Today\n6:05 PM", L"Today\n7:30 AM", L"Today\n9:00 AM"},
      {5, L"6:05 PM", L"Tomorrow 7:30 AM", L"7/20/2009 9:00 AM"},
      {6, L"7/14/2009", L"7/15/2009", L"7/20/2009"},
      {7, L"7/14/2009 6:05 PM", L"7/15/2009 7:30 AM", L"7/20/2009 9:00 AM"},
      {8, L"6:05 PM", L"7/15/2009 7:30 AM", L"7/20/2009 9:00 AM"},
      {9, L"Today 6:05 PM", L"7/15/2009 7:30 AM", L"7/20/2009 9:00 AM"},
      {10, L"Today 6:05 PM", L"Tomorrow 7:30 AM", L"7/20/2009 9:00 AM"},
      {11, L"Today\n6:05 PM", L"7/15/2009 7:30 AM", L"7/20/2009 9:00 AM"},
      {12, L"6:05 PM", L"Tomorrow 7:30 AM", L"7/20/2009 9:00 AM"},
      {13, L"", L"7/15/2009", L"7/20/2009"},
      {14, L"Today", L"7/15/2009", L"7/20/2009"},
      {15, L"7/14/2009 6:05 PM", L"7/15/2009 7:30 AM", L"7/20/2009 9:00 AM"},
      {16, L"18:05", L"07:30", L"09:00"},
      {17, L"7/14/2009 6:05 PM", L"7/15/2009 7:30 AM", L"7/20/2009 9:00 AM"},
      {-1, L"7/14/2009 6:05 PM", L"7/15/2009 7:30 AM", L"7/20/2009 9:00 AM"},
  };
  ExpectKinds(cases, std::size(cases));
}

TEST_F(DateTimeTest, FormatKindsInTheOptionLocaleWithItsWords) {
  plat::SetClockForTesting(St(2009, 7, 14, 12));
  g_testLocale = 0x0407;
  // Without this option the locale set above would not be used for dates and times, as the next
  // test shows.
  g_testDateFormat = true;
  g_testToday = L"Heute";
  g_testTomorrow = L"Morgen";
  const KindCase cases[] = {
      {0, L"18:05", L"07:30", L"09:00"},
      {1, L"18", L"07", L"09"},
      {2, L"18:05", L"15.07.2009 07:30", L"20.07.2009 09:00"},
      {3, L"Heute 18:05", L"Morgen 07:30", L"20.07.2009 09:00"},
      {4, L"Heute\n18:05", L"Heute\n07:30", L"Heute\n09:00"},
      {5, L"18:05", L"Morgen 07:30", L"20.07.2009 09:00"},
      {6, L"14.07.2009", L"15.07.2009", L"20.07.2009"},
      {7, L"14.07.2009 18:05", L"15.07.2009 07:30", L"20.07.2009 09:00"},
      {9, L"Heute 18:05", L"15.07.2009 07:30", L"20.07.2009 09:00"},
      {11, L"Heute\n18:05", L"15.07.2009 07:30", L"20.07.2009 09:00"},
      {13, L"", L"15.07.2009", L"20.07.2009"},
      {14, L"Heute", L"15.07.2009", L"20.07.2009"},
      {16, L"18:05", L"07:30", L"09:00"},
  };
  ExpectKinds(cases, std::size(cases));
}

// The option locale counts only while the date format option is on; otherwise the user's default,
// 0x0409 from SetUp, is used.
TEST_F(DateTimeTest, DateLocaleNeedsTheDateFormatOption) {
  plat::SetClockForTesting(St(2009, 7, 14, 12));
  g_testLocale = 0x0407;
  wchar_t out[64];
  EXPECT_STREQ(FormatDateTime(&kOther, out, 64, 7), L"7/20/2009 9:00 AM");
  EXPECT_EQ(GetDateLocale(), 0x0409u);
  g_testDateFormat = true;
  EXPECT_EQ(GetDateLocale(), 0x0407u);
  // Without any option source: the user's default locale and the English words.
  SetDateTimeOptionSource({});
  // The g_test variables still hold the German locale here, but with the callbacks gone nothing
  // reads them.
  EXPECT_STREQ(FormatDateTime(&kToday, out, 64, 3), L"Today 6:05 PM");
  EXPECT_STREQ(FormatDateTime(&kTomorrow, out, 64, 3), L"Tomorrow 7:30 AM");
}

// The option replaces the day words by date and time, and also overrides kind 13, which otherwise
// gives nothing for today.
TEST_F(DateTimeTest, FullTimeStampDateShowsDateAndTime) {
  plat::SetClockForTesting(St(2009, 7, 14, 12));
  g_testFullStamp = true;
  const KindCase cases[] = {
      {2, L"7/14/2009 6:05 PM", L"7/15/2009 7:30 AM", L"7/20/2009 9:00 AM"},
      {3, L"7/14/2009 6:05 PM", L"7/15/2009 7:30 AM", L"7/20/2009 9:00 AM"},
      {5, L"7/14/2009 6:05 PM", L"7/15/2009 7:30 AM", L"7/20/2009 9:00 AM"},
      {13, L"7/14/2009 6:05 PM", L"7/15/2009 7:30 AM", L"7/20/2009 9:00 AM"},
      {14, L"7/14/2009 6:05 PM", L"7/15/2009 7:30 AM", L"7/20/2009 9:00 AM"},
      // Kinds outside 2, 3, 5 and 8..14 keep their forms.
      {0, L"6:05 PM", L"7:30 AM", L"9:00 AM"},
      {4, L"Today\n6:05 PM", L"Today\n7:30 AM", L"Today\n9:00 AM"},
      {6, L"7/14/2009", L"7/15/2009", L"7/20/2009"},
  };
  ExpectKinds(cases, std::size(cases));
}

TEST_F(DateTimeTest, TodayFollowsTheLocalDate) {
  // 2009-07-14 23:30 UTC is already the 15th in London (summer time).
  ASSERT_TRUE(plat::SetTimeZoneForTesting("Europe/London"));
  // The clock is in UTC, so local time is 00:30 on the 15th; kTomorrow therefore becomes today.
  plat::SetClockForTesting(St(2009, 7, 14, 23, 30));
  wchar_t out[64];
  EXPECT_STREQ(FormatDateTime(&kTomorrow, out, 64, 3), L"Today 7:30 AM");
  const SYSTEMTIME dayAfter = St(2009, 7, 16, 8, 0);
  EXPECT_STREQ(FormatDateTime(&dayAfter, out, 64, 3), L"Tomorrow 8:00 AM");
  // The UTC form converts first: 17:05 UTC is 18:05 in London.
  const SYSTEMTIME utc = St(2009, 7, 15, 17, 5, 0);
  // Both the day word and the hour come from the converted time, as kind 10 picks its word by the
  // local date.
  EXPECT_STREQ(FormatUtcDateTime(&utc, out, 64, 10), L"Today 6:05 PM");
}

// The date must be normalised before it is compared with today. Taken as written, the first input
// lies on the 13th and would not get the word for today.
TEST_F(DateTimeTest, InputsAreNormalisedBeforeFormatting) {
  plat::SetClockForTesting(St(2009, 7, 14, 12));
  wchar_t out[64];
  SYSTEMTIME t = St(2009, 7, 13, 23, 125);  // 13th 23:125 = 14th 01:05
  EXPECT_STREQ(FormatDateTime(&t, out, 64, 3), L"Today 1:05 AM");
  t = St(2009, 6, 31, 10);  // 31 June = 1 July
  EXPECT_STREQ(FormatDateTime(&t, out, 64, 6), L"7/1/2009");
}

TEST_F(DateTimeTest, FormatFallbacks) {
  plat::SetClockForTesting(St(2009, 7, 14, 12));
  wchar_t out[64];
  // A time of day alone has no date: the time forms still format, the date forms give nothing.
  const SYSTEMTIME timeOnly = St(0, 0, 0, 6, 5, 0);
  // Kinds 6 and 7 need a real date and give empty text for year 0, while kind 4 does not look at
  // the date and still writes its word.
  struct Case {
    int kind;
    const wchar_t* expected;
  } timeOnlyCases[] = {{0, L"6:05 AM"}, {1, L"6 AM"}, {16, L"06:05"},
                       {6, L""},        {7, L""},     {4, L"Today\n6:05 AM"}};
  for (const Case& c : timeOnlyCases) {
    // Refilled for every kind, since the call before has left its own text in the buffer.
    std::wcscpy(out, L"caller");
    EXPECT_STREQ(FormatDateTime(&timeOnly, out, 64, c.kind), c.expected) << "kind " << c.kind;
  }
  // A locale that formats nothing: time forms leave the caller's text, date forms empty it.
  g_testLocale = 0x1234;
  g_testDateFormat = true;
  // Kind 7 holds a date as well, yet it behaves like the time forms here and keeps the caller's
  // text. Kind 14 needs only the word for today, so it works without any locale data.
  struct Case2 {
    int kind;
    const wchar_t* expected;
  } noLocale[] = {{0, L"caller"}, {1, L"caller"}, {16, L"caller"}, {7, L"caller"},
                  {6, L""},       {13, L""},      {14, L"Today"}};
  for (const Case2& c : noLocale) {
    std::wcscpy(out, L"caller");
    EXPECT_STREQ(FormatDateTime(&kToday, out, 64, c.kind), c.expected) << "kind " << c.kind;
  }
  // The out text is cut to its length, never overrun.
  g_testDateFormat = false;
  wchar_t small[8];
  // The buffer has 8 characters but the call is told 6, so the last two serve as a guard that must
  // stay '#'.
  std::wmemset(small, L'#', 8);
  FormatDateTime(&kOther, small, 6, 7);
  // Five characters and the terminator fill the six allowed.
  EXPECT_STREQ(small, L"7/20/");
  EXPECT_EQ(small[6], L'#');
  // A null date still returns the caller's buffer.
  EXPECT_EQ(FormatDateTime(nullptr, small, 6, 7), small);
}

// Days count from 0 for Sunday to 6 for Saturday. The date format option stays off for the whole
// test, so the German, French and Dutch names show that only the locale matters.
TEST_F(DateTimeTest, DayNames) {
  struct Case {
    LCID locale;
    int day;
    bool abbreviated;
    const wchar_t* expected;
  } cases[] = {
      {0x0409, 0, false, L"Sunday"},   {0x0409, 1, false, L"Monday"}, {0x0409, 6, false, L"Saturday"},
      {0x0409, 0, true, L"Sun"},       {0x0409, 3, true, L"Wed"},     {0x0407, 0, false, L"Sonntag"},
      {0x0407, 2, false, L"Dienstag"}, {0x0407, 6, true, L"Sa"},      {0x040C, 4, false, L"jeudi"},
      {0x0413, 5, true, L"vr"},
  };
  for (const Case& c : cases) {
    // Day names follow g_LocaleId whatever the DateFormat option says.
    g_testLocale = c.locale;
    wchar_t out[32];
    EXPECT_TRUE(GetDayName(c.day, out, 32, c.abbreviated));
    EXPECT_STREQ(out, c.expected) << "locale " << c.locale << " day " << c.day;
  }
  g_testLocale = 0x0409;
  // Room for three characters and the terminator. The old text shows that a failed call empties
  // the buffer and does not leave it as it was.
  wchar_t out[4] = L"xyz";
  EXPECT_FALSE(GetDayName(7, out, 4, false));
  EXPECT_STREQ(out, L"");
  EXPECT_FALSE(GetDayName(-1, out, 4, false));
  EXPECT_FALSE(GetDayName(3, out, 4, false));  // "Wednesday" does not fit
  EXPECT_STREQ(out, L"");
  // "Wed" with its terminator takes exactly the four characters, so the same day succeeds in its
  // short form.
  EXPECT_TRUE(GetDayName(3, out, 4, true));
  EXPECT_STREQ(out, L"Wed");
}

}  // namespace
