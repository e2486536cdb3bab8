/*
 * Checks Win32-style clock, time zone, conversion and tick functions against dates whose answers
 * are known. Most tests pin the process-wide clock and zone through the plat test hooks, call a
 * Win32 function that reads them, and compare the resulting fields. GetTimeZoneInformation and
 * GetLocalTime take no instant as an argument, so the pinned clock must be set before them. The
 * fixture undoes both overrides after each of its tests. A last test swaps zones while several
 * threads read them.
 */
#include "platform/sys/system_time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/test_os.h"
#include "tests/support/system_time.h"

namespace {

SYSTEMTIME St(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return nbtest::MakeSystemTime(y, mo, d, h, mi, s, ms);
}

// Leaves out wDayOfWeek, so an expected value needs no weekday. Tests that care about the weekday
// compare it separately.
bool SameFields(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

// Each field is a 16-bit WORD, at most five digits: eight fields give 40 characters and the
// separators 11, so 64 bytes hold even a nonsense record.
std::string Show(const SYSTEMTIME& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d dow %d", t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, t.wDayOfWeek);
  return buf;
}

class TimeTest : public ::testing::Test {
 protected:
  // Runs even when a failed ASSERT has left the test body early, so a pinned clock or zone can't
  // leak into the next test.
  void TearDown() override {
    plat::ResetClockForTesting();
    plat::ResetTimeZoneForTesting();
  }
};

TEST_F(TimeTest, FileTimeRoundTripsAndKnowsTheDayOfWeek) {
  // Weekdays count from Sunday as 0. The dates include the first day a FILETIME can express, a
  // leap day in a century year, one second past the signed 32-bit Unix limit, and 1 March after a
  // February without a 29th.
  struct Case {
    SYSTEMTIME time;
    int dayOfWeek;
  } cases[] = {
      {St(1601, 1, 1), 1},
      {St(1970, 1, 1), 4},
      {St(2000, 2, 29, 23, 59, 59, 999), 2},
      {St(2009, 7, 14, 6, 5, 0), 2},
      {St(2038, 1, 19, 3, 14, 8), 2},
      {St(2100, 3, 1), 1},
      {St(30827, 12, 31, 23, 59, 59, 999), 5},
  };
  for (const Case& c : cases) {
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&c.time, &ft)) << Show(c.time);
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_TRUE(SameFields(c.time, back)) << Show(c.time) << " came back as " << Show(back);
    EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek) << Show(c.time);
  }
  FILETIME epoch{};
  const SYSTEMTIME unix = St(1970, 1, 1);
  ASSERT_TRUE(SystemTimeToFileTime(&unix, &epoch));
  // FILETIME counts 100 ns steps from 1601. 1970 lies 134774 days later: 134774 * 86400 * 10000000
  // gives this number. The high half is widened before the shift because a 32-bit value can't be
  // shifted by 32.
  EXPECT_EQ((ULONGLONG{epoch.dwHighDateTime} << 32) | epoch.dwLowDateTime, 116444736000000000ULL);
}

TEST_F(TimeTest, InvalidRecordsAreRefused) {
  // Most entries are one step outside a range: month 13, hour 24, minute 60, day 0, millisecond
  // 1000. 1900 had no leap day, being divisible by 100 but not by 400, and 1600 precedes the
  // FILETIME epoch.
  const SYSTEMTIME bad[] = {St(2009, 13, 1), St(2009, 2, 29),    St(1900, 2, 29),
                            St(2009, 4, 31), St(2009, 1, 1, 24), St(2009, 1, 1, 0, 60),
                            St(2009, 1, 0),  St(1600, 12, 31),   St(2009, 1, 1, 0, 0, 0, 1000)};
  for (const SYSTEMTIME& t : bad) {
    FILETIME ft{};
    // Cleared on each pass, so the error code checked below must come from this call and not from
    // the previous record.
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&t, &ft)) << Show(t);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // The low half comes first in FILETIME, so this sets the top bit of the 64-bit value, which
  // makes it negative when read as signed.
  FILETIME negative{0, 0x80000000u};
  SYSTEMTIME out{};
  EXPECT_FALSE(FileTimeToSystemTime(&negative, &out));
}

TEST_F(TimeTest, FixedAndAdvancingClock) {
  const SYSTEMTIME start = St(2009, 7, 14, 6, 5, 0, 250);
  // Without the second argument the clock stands still, so the Sleep below must not show in the
  // result.
  plat::SetClockForTesting(start);
  SYSTEMTIME now{};
  Sleep(15);
  GetSystemTime(&now);
  EXPECT_TRUE(SameFields(now, start)) << Show(now);
  EXPECT_EQ(now.wDayOfWeek, 2);

  // 5,400,000 ms is 90 minutes: 06:05 becomes 07:35 and the 250 ms stay.
  plat::AdvanceClockForTesting(90 * 60 * 1000);
  GetSystemTime(&now);
  EXPECT_TRUE(SameFields(now, St(2009, 7, 14, 7, 35, 0, 250))) << Show(now);

  // With true the clock runs on from the start value. The upper bound is wide so that a busy
  // machine doesn't fail the test.
  plat::SetClockForTesting(start, true);
  const std::int64_t first = plat::UtcNowMilliseconds();
  Sleep(30);
  const std::int64_t later = plat::UtcNowMilliseconds();
  EXPECT_GE(later - first, 30);
  EXPECT_LT(later - first, 5000);

  plat::ResetClockForTesting();
  GetSystemTime(&now);
  EXPECT_GE(now.wYear, 2024);
}

TEST_F(TimeTest, LocalTimeFollowsTheZoneAtThatInstant) {
  ASSERT_TRUE(plat::SetTimeZoneForTesting("Europe/London"));
  // London is an hour ahead of UTC in July, so 23:30 on Tuesday becomes 00:30 on Wednesday; date
  // and weekday must both move.
  plat::SetClockForTesting(St(2009, 7, 14, 23, 30));
  SYSTEMTIME local{};
  GetLocalTime(&local);
  EXPECT_TRUE(SameFields(local, St(2009, 7, 15, 0, 30))) << Show(local);
  EXPECT_EQ(local.wDayOfWeek, 3);

  ASSERT_TRUE(plat::SetTimeZoneForTesting("America/New_York"));
  // Five hours behind UTC in January, so the local time falls back across the year's end.
  plat::SetClockForTesting(St(2009, 1, 1, 2, 0));
  GetLocalTime(&local);
  EXPECT_TRUE(SameFields(local, St(2008, 12, 31, 21, 0))) << Show(local);
}

struct ZoneCase {
  const char* zone;
  SYSTEMTIME utc;
  DWORD id;
};

TEST_F(TimeTest, ZoneStateAcrossDaylightSavingChanges) {
  // Pairs one second apart straddle each change, so an error of a single second at the boundary
  // shows. In the written rule M3.2.0 is the second Sunday of March, at 02:00 local time when no
  // hour is given, which is 07:00 UTC on 8 March 2009.
  const ZoneCase cases[] = {
      {"Europe/London", St(2009, 1, 10, 12), TIME_ZONE_ID_STANDARD},
      {"Europe/London", St(2009, 7, 14, 12), TIME_ZONE_ID_DAYLIGHT},
      // 29 March 2009, 01:00 GMT: clocks go forward.
      {"Europe/London", St(2009, 3, 29, 0, 59, 59), TIME_ZONE_ID_STANDARD},
      {"Europe/London", St(2009, 3, 29, 1, 0, 0), TIME_ZONE_ID_DAYLIGHT},
      // 25 October 2009, 01:00 GMT (02:00 BST): clocks go back.
      {"Europe/London", St(2009, 10, 25, 0, 59, 59), TIME_ZONE_ID_DAYLIGHT},
      {"Europe/London", St(2009, 10, 25, 1, 0, 0), TIME_ZONE_ID_STANDARD},
      // 8 March 2009, 02:00 EST = 07:00 UTC.
      {"America/New_York", St(2009, 3, 8, 6, 59, 59), TIME_ZONE_ID_STANDARD},
      {"America/New_York", St(2009, 3, 8, 7, 0, 0), TIME_ZONE_ID_DAYLIGHT},
      // 1 November 2009, 02:00 EDT = 06:00 UTC.
      {"America/New_York", St(2009, 11, 1, 5, 59, 59), TIME_ZONE_ID_DAYLIGHT},
      {"America/New_York", St(2009, 11, 1, 6, 0, 0), TIME_ZONE_ID_STANDARD},
      // Far beyond the file's listed changes: the zone's rule decides.
      {"America/New_York", St(2250, 7, 1), TIME_ZONE_ID_DAYLIGHT},
      {"America/New_York", St(2250, 12, 1), TIME_ZONE_ID_STANDARD},
      // The same rule written out, and a southern zone whose summer spans the new year.
      {"EST5EDT,M3.2.0,M11.1.0", St(2009, 3, 8, 7, 0, 0), TIME_ZONE_ID_DAYLIGHT},
      {"EST5EDT,M3.2.0,M11.1.0", St(2009, 11, 1, 6, 0, 0), TIME_ZONE_ID_STANDARD},
      {"Australia/Sydney", St(2009, 1, 10), TIME_ZONE_ID_DAYLIGHT},
      {"Australia/Sydney", St(2009, 7, 10), TIME_ZONE_ID_STANDARD},
  };
  for (const ZoneCase& c : cases) {
    ASSERT_TRUE(plat::SetTimeZoneForTesting(c.zone)) << c.zone;
    plat::SetClockForTesting(c.utc);
    TIME_ZONE_INFORMATION tz{};
    EXPECT_EQ(GetTimeZoneInformation(&tz), c.id) << c.zone << " at " << Show(c.utc);
  }
}

TEST_F(TimeTest, ZoneInformationDescribesTheRules) {
  struct Case {
    const char* zone;
    // Minutes to add to local time to get UTC, so zones east of Greenwich are negative: Sydney is
    // -600.
    LONG bias;
    LONG daylightBias;
    // With year 0 the date recurs: wDay is then the occurrence of the weekday in the month, 5
    // meaning the last. {0, 3, 0, 5, 1} is the last Sunday of March at 01:00. The hour is in the
    // local time in force just before the change.
    SYSTEMTIME daylightDate;  // month, week, day of week, hour as the platform writes them
    SYSTEMTIME standardDate;
    const wchar_t* standardName;
    const wchar_t* daylightName;
  } cases[] = {
      {"Europe/London", 0, -60, {0, 3, 0, 5, 1, 0, 0, 0}, {0, 10, 0, 5, 2, 0, 0, 0}, L"GMT", L"BST"},
      {"America/New_York", 300, -60, {0, 3, 0, 2, 2, 0, 0, 0}, {0, 11, 0, 1, 2, 0, 0, 0}, L"EST", L"EDT"},
      {"Australia/Sydney", -600, -60, {0, 10, 0, 1, 2, 0, 0, 0}, {0, 4, 0, 1, 3, 0, 0, 0}, L"AEST", L"AEDT"},
  };
  // In January Sydney is on summer time and the other two are not, yet Bias must be the standard
  // offset for all three.
  plat::SetClockForTesting(St(2009, 1, 10));
  for (const Case& c : cases) {
    ASSERT_TRUE(plat::SetTimeZoneForTesting(c.zone)) << c.zone;
    TIME_ZONE_INFORMATION tz{};
    GetTimeZoneInformation(&tz);
    EXPECT_EQ(tz.Bias, c.bias) << c.zone;
    EXPECT_EQ(tz.StandardBias, 0) << c.zone;
    EXPECT_EQ(tz.DaylightBias, c.daylightBias) << c.zone;
    for (const auto& [got, want] :
         {std::pair{tz.DaylightDate, c.daylightDate}, std::pair{tz.StandardDate, c.standardDate}}) {
      EXPECT_EQ(got.wYear, 0) << c.zone;
      EXPECT_EQ(got.wMonth, want.wMonth) << c.zone;
      EXPECT_EQ(got.wDayOfWeek, want.wDayOfWeek) << c.zone;
      EXPECT_EQ(got.wDay, want.wDay) << c.zone;
      EXPECT_EQ(got.wHour, want.wHour) << c.zone;
    }
    EXPECT_STREQ(tz.StandardName, c.standardName);
    EXPECT_STREQ(tz.DaylightName, c.daylightName);
  }
}

TEST_F(TimeTest, FixedOffsetUnavailableAndRefusedZones) {
  // The hook takes minutes east of UTC, the opposite sign to Bias. An offset without daylight
  // rules reports the UNKNOWN id and month 0 in its change dates.
  plat::SetTimeZoneForTesting(330);
  TIME_ZONE_INFORMATION tz{};
  EXPECT_EQ(GetTimeZoneInformation(&tz), static_cast<DWORD>(TIME_ZONE_ID_UNKNOWN));
  EXPECT_EQ(tz.Bias, -330);
  EXPECT_EQ(tz.DaylightBias, 0);
  EXPECT_EQ(tz.StandardDate.wMonth, 0);

  // Names that are neither zones nor rules leave the current zone in place.
  for (const char* bad :
       {"Nowhere/Atlantis", "../../../etc/passwd", "/etc/passwd", "E", "EST5EDT,M13.1.0,M11.1.0"}) {
    EXPECT_FALSE(plat::SetTimeZoneForTesting(std::string(bad))) << bad;
    EXPECT_EQ(GetTimeZoneInformation(&tz), static_cast<DWORD>(TIME_ZONE_ID_UNKNOWN)) << bad;
    EXPECT_EQ(tz.Bias, -330) << bad;
  }

  plat::SetTimeZoneUnavailableForTesting();
  EXPECT_EQ(GetTimeZoneInformation(&tz), TIME_ZONE_ID_INVALID);
  int offset = 0;
  EXPECT_FALSE(plat::LocalOffsetAt(0, &offset, nullptr));
}

TEST_F(TimeTest, TzVariableIsRespected) {
  const char* old = std::getenv("TZ");
  // Copied before the loop, since changing the environment may invalidate the pointer from getenv.
  // Afterwards old is only tested for null, to tell an unset variable from an empty one.
  const std::string saved = old ? old : "";
  plat::SetClockForTesting(St(2009, 7, 14, 12));
  TIME_ZONE_INFORMATION tz{};
  struct Case {
    const char* tz;
    LONG bias;
    DWORD id;
  } cases[] = {
      {"America/New_York", 300, TIME_ZONE_ID_DAYLIGHT},
      {":Europe/London", 0, TIME_ZONE_ID_DAYLIGHT},
      {"CET-1CEST,M3.5.0,M10.5.0/3", -60, TIME_ZONE_ID_DAYLIGHT},
      {"", 0, TIME_ZONE_ID_UNKNOWN},
  };
  for (const Case& c : cases) {
    // No reset follows the change, so the next query must notice the new value by itself. POSIX
    // offsets count west as positive, hence CET-1 gives a Bias of -60.
    plat::test_os::SetEnv("TZ", c.tz);
    EXPECT_EQ(GetTimeZoneInformation(&tz), c.id) << c.tz;
    EXPECT_EQ(tz.Bias, c.bias) << c.tz;
  }
  // The loop uses EXPECT only, so a failed case still reaches this restore.
  if (old)
    plat::test_os::SetEnv("TZ", saved.c_str());
  else
    plat::test_os::UnsetEnv("TZ");
}

TEST_F(TimeTest, SpecificLocalTimeUsesTheDatesOwnRules) {
  ASSERT_TRUE(plat::SetTimeZoneForTesting("America/New_York"));
  plat::SetClockForTesting(St(2009, 7, 14, 12));
  TIME_ZONE_INFORMATION ny{};
  GetTimeZoneInformation(&ny);
  // Compare with a zone given explicitly and with the current one.
  plat::SetTimeZoneForTesting(0);
  struct Case {
    SYSTEMTIME utc;
    SYSTEMTIME local;
  } cases[] = {
      {St(2009, 1, 15, 12), St(2009, 1, 15, 7)},
      {St(2009, 7, 15, 12), St(2009, 7, 15, 8)},
      {St(2009, 3, 8, 7, 0), St(2009, 3, 8, 3, 0)},
      {St(2009, 3, 8, 6, 59), St(2009, 3, 8, 1, 59)},
  };
  for (const Case& c : cases) {
    SYSTEMTIME out{};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&ny, &c.utc, &out));
    EXPECT_TRUE(SameFields(out, c.local)) << Show(c.utc) << " gave " << Show(out);
  }
  // A null zone means the current one, so New York has to be set again before the second loop.
  ASSERT_TRUE(plat::SetTimeZoneForTesting("America/New_York"));
  for (const Case& c : cases) {
    SYSTEMTIME out{};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &c.utc, &out));
    EXPECT_TRUE(SameFields(out, c.local)) << Show(c.utc) << " gave " << Show(out);
  }
}

TEST_F(TimeTest, LocalFileTimeUsesTheCurrentBias) {
  ASSERT_TRUE(plat::SetTimeZoneForTesting("Europe/London"));
  // These conversions use the offset in force now, not the one for the date converted: winter noon
  // turns into 13:00 because the clock says July. The way back subtracts the same hour, so the
  // round trip is exact.
  plat::SetClockForTesting(St(2009, 7, 14, 12));  // summer now
  const SYSTEMTIME winter = St(2009, 1, 15, 12);
  FILETIME utc{}, local{}, back{};
  ASSERT_TRUE(SystemTimeToFileTime(&winter, &utc));
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  SYSTEMTIME shown{};
  FileTimeToSystemTime(&local, &shown);
  EXPECT_TRUE(SameFields(shown, St(2009, 1, 15, 13))) << Show(shown);
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
  EXPECT_EQ(CompareFileTime(&back, &utc), 0);
  EXPECT_EQ(CompareFileTime(&utc, &local), -1);
}

TEST_F(TimeTest, TickCountWrapsAround) {
  // 16 ms before the 32-bit counter wraps, so a 40 ms sleep crosses zero. An after value of 24
  // gives 24 - 0xFFFFFFF0 = 40 modulo 2^32.
  plat::SetTickCountForTesting(0xFFFFFFF0u);
  const DWORD before = GetTickCount();
  Sleep(40);
  const DWORD after = GetTickCount();
  EXPECT_GE(before, 0xFFFFFFF0u);
  EXPECT_LT(after, 0x10000u);
  // Unsigned differences stay right across the wrap.
  EXPECT_GE(static_cast<DWORD>(after - before), 40u);
  EXPECT_LT(static_cast<DWORD>(after - before), 5000u);
}

TEST(CivilDays, MatchesKnownDates) {
  EXPECT_EQ(plat::DaysFromCivil(1970, 1, 1), 0);
  // 35 years of 365 days are 12775, plus nine leap days from 1972 to 2004.
  EXPECT_EQ(plat::DaysFromCivil(2005, 1, 1), 12784);
  EXPECT_EQ(plat::DaysFromCivil(1969, 12, 31), -1);
  std::int64_t y;
  unsigned m, d;
  plat::CivilFromDays(plat::DaysFromCivil(2000, 2, 29), &y, &m, &d);
  EXPECT_EQ(y, 2000);
  EXPECT_EQ(m, 2u);
  EXPECT_EQ(d, 29u);
  EXPECT_EQ(plat::DayOfWeekFromDays(plat::DaysFromCivil(2009, 7, 14)), 2);
  // Day 0 is a Thursday, 4, so the day before it must be 3; negative day numbers are valid input.
  EXPECT_EQ(plat::DayOfWeekFromDays(-1), 3);
}

}  // namespace

namespace {

// Readers keep working while the zone is swapped under them.
TEST(TimeThreads, ZoneSwapsWhileOthersRead) {
  std::atomic<bool> stop{false};
  std::atomic<long> reads{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) {
    // The lambda captures locals by reference, so the threads must be joined before this function
    // returns.
    readers.emplace_back([&] {
      while (!stop.load()) {
        TIME_ZONE_INFORMATION tz{};
        const DWORD id = GetTimeZoneInformation(&tz);
        // Only the zones below are ever set: each answer is one of them, whole.
        const bool known =
            (tz.Bias == 0 && id != TIME_ZONE_ID_INVALID) || (tz.Bias == 300 && tz.DaylightBias == -60);
        if (!known) ADD_FAILURE() << "bias " << tz.Bias << " id " << id;
        SYSTEMTIME local{};
        GetLocalTime(&local);
        reads.fetch_add(1);
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    plat::SetTimeZoneForTesting(i % 2 ? std::string("America/New_York") : std::string("Europe/London"));
    // UTC as a fixed offset has Bias 0 like London, so the readers' first condition covers both.
    if (i % 50 == 0) plat::SetTimeZoneForTesting(0);
  }
  while (reads.load() < 100) std::this_thread::yield();
  // Set only after 100 reads, so the test can't pass without the readers having run.
  stop.store(true);
  for (auto& t : readers) t.join();
  // This test has no fixture to undo the zone for it.
  plat::ResetTimeZoneForTesting();
}

}  // namespace
