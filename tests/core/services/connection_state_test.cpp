/*
 * Checks how connection state, data age, daily download counters and file times are derived from
 * registry values, clock and disk. Each table-driven test sets up its inputs per row, either as
 * registry text or as computed times, and compares one result. Tests that replace the clock or
 * time zone rely on the fixture to restore them.
 */
#include "core/connection_state.h"

#include <gtest/gtest.h>

#include "core/option_store.h"
#include "core/registry_access.h"
#include "platform/sys/system_time.h"
#include "services_fixture.h"

namespace {

// Goes through FILETIME so that carries over days, months and years come out right. For example,
// 3001 seconds before 12:00:00 is 11:09:59.
SYSTEMTIME AddSeconds(const SYSTEMTIME& time, LONGLONG seconds) {
  FILETIME ft{};
  SystemTimeToFileTime(&time, &ft);
  ULONGLONG ticks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // One second is 10,000,000 ticks of 100 ns. A negative amount wraps when cast to unsigned, and
  // the addition wraps back, which subtracts it.
  ticks += static_cast<ULONGLONG>(seconds * 10000000LL);
  ft.dwLowDateTime = static_cast<DWORD>(ticks);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  SYSTEMTIME out{};
  FileTimeToSystemTime(&ft, &out);
  return out;
}

class ConnectionStateTest : public nbtest::DeviceRootTest {
 protected:
  // Runs even when an assertion ends a test early, so a replaced clock or zone does not reach the
  // next test.
  void TearDown() override {
    plat::ResetClockForTesting();
    plat::ResetTimeZoneForTesting();
    DeviceRootTest::TearDown();
  }
};

TEST_F(ConnectionStateTest, CellularFromTheSystemStateValues) {
  struct Case {
    int cellular, network, cradled, connections;  // -1: value missing
    bool onCellular;
  };
  const Case cases[] = {
      {-1, -1, -1, -1, true},                       // no connection at all: a new one would be cellular
      {1, 0, 0, 1, true},     {1, 0, 1, 1, false},  // cradled with cellular up
      {1, 1, 0, 2, false},                          // network and cellular at once
      {0, 0, 0, 1, false},                          // some other connection
      {0, 0, 1, 0, false},    {0, 1, 0, 1, false},
  };
  for (const Case& c : cases) {
    // Deletes the whole State key first, so a value marked -1 is really missing and not left over
    // from the previous row.
    std::string reg = "REGEDIT4\n[-HKLM\\System\\State]\n[HKLM\\System\\State]\n";
    // Seven zeros plus the number make the eight digits of a dword, so this works for 0 to 9 only:
    // 2 becomes 00000002.
    auto add = [&reg](const char* key, const char* name, int value) {
      if (value < 0) return;
      reg += std::string("[HKLM\\System\\State") + key + "]\n\"" + name + "\"=dword:0000000" +
             std::to_string(value) + "\n";
    };
    add("\\Connections\\Cellular", "Count", c.cellular);
    add("\\Connections\\Network", "Count", c.network);
    add("\\Hardware", "Cradled", c.cradled);
    add("\\Connections", "Count", c.connections);
    ApplyReg(reg);
    EXPECT_EQ(IsOnCellular(), c.onCellular) << c.cellular << c.network << c.cradled << c.connections;
  }
}

TEST_F(ConnectionStateTest, DataAgeStates) {
  const SYSTEMTIME now{2009, 7, 2, 14, 12, 0, 0, 0};
  struct Case {
    int ageSeconds;
    DWORD rate, expiry, warning;
    int state;
  };
  // Rate and expiry are in minutes, the warning in seconds. With 60, 240 and 600 the limits are
  // 3600 - 600 = 3000 s for state 2, 3600 s for state 3 and 14400 s for state 4, and each must be
  // exceeded, not just reached. A rate of 0 gives state 0 however old the data is.
  const Case cases[] = {
      {3000 + 1, 60, 240, 600, 2},  // past rate minus warning
      {3000, 60, 240, 600, 1},      // exactly at it: not past
      {49 * 60, 60, 240, 600, 1},
      {61 * 60, 60, 240, 600, 3},
      {241 * 60, 60, 240, 600, 4},
      {240 * 60, 60, 240, 600, 3},
      {241 * 60, 0, 240, 600, 0},   // no rate
      {2000 * 60, 60, 10, 600, 3},  // expiry below 15 means 372 days
      {373 * 24 * 3600, 60, 10, 600, 4},
      {-3600, 60, 240, 600, 1},  // a stamp in the future counts as fresh
      {-400 * 24 * 3600, 60, 240, 600, 1},
  };
  for (const Case& c : cases) {
    // Widened before the sign changes. A negative age becomes positive here and puts the stamp
    // after now.
    const SYSTEMTIME stamp = AddSeconds(now, -static_cast<LONGLONG>(c.ageSeconds));
    EXPECT_EQ(GetDataAgeState(now, stamp, c.rate, c.expiry, c.warning), c.state) << c.ageSeconds;
  }
}

TEST_F(ConnectionStateTest, DownloadCountersResetOnANewLocalDay) {
  struct Case {
    const char* lastAccessUtc;  // null: missing
    int zoneMinutes;
    bool reset;
  };
  // Local now: 2009-07-11 10:00.
  const Case cases[] = {
      {"2009/7/11 8:00:00", 0, false},    {"2009/7/10 23:00:00", 0, true},  // yesterday
      {"2009/7/10 20:00:00", 600, false},  // yesterday in UTC, today at UTC+10
      {"2009/7/11 1:00:00", -300, true},   // today in UTC, yesterday at UTC-5
      {"not a time", 0, false},           {nullptr, 0, false},
  };
  for (const Case& c : cases) {
    plat::SetTimeZoneForTesting(c.zoneMinutes);
    const SYSTEMTIME localNow{2009, 7, 6, 11, 10, 0, 0, 0};
    // The zone is minutes east of UTC, so UTC is local time minus the offset. At +600, 10:00 local
    // is 00:00 UTC, and an access at 20:00 UTC the day before was at 06:00 local today: no reset.
    // At -300, an access at 01:00 UTC was at 20:00 local yesterday: reset.
    plat::SetClockForTesting(AddSeconds(localNow, -60LL * c.zoneMinutes));
    // Both counters are restored for each row, and "=-" removes the last access so that a null
    // entry leaves it missing.
    std::string reg =
        "REGEDIT4\n[HKCU\\SOFTWARE\\QORV\\Nimbrel]\n\"DownloadCounterToday\"=dword:00000005\n"
        "\"DownloadCounterCellularToday\"=dword:00000003\n\"LastNetworkAccess\"=-\n";
    if (c.lastAccessUtc) reg += std::string("\"LastNetworkAccess\"=\"") + c.lastAccessUtc + "\"\n";
    ApplyReg(reg);
    // True asks for the cellular counter, stored as 3, and false for the overall one, stored as 5.
    EXPECT_EQ(GetDownloadCounterToday(true), c.reset ? 0u : 3u)
        << (c.lastAccessUtc ? c.lastAccessUtc : "none");
    EXPECT_EQ(GetDownloadCounterToday(false), c.reset ? 0u : 5u)
        << (c.lastAccessUtc ? c.lastAccessUtc : "none");
  }
}

TEST_F(ConnectionStateTest, FileProbes) {
  WriteFile(L"\\cache\\Map 1.PNG", {1, 2, 3});
  EXPECT_TRUE(PathExists(L"\\cache\\Map 1.PNG"));
  EXPECT_TRUE(PathExists(L"\\CACHE\\map 1.png"));
  EXPECT_TRUE(PathExists(L"\\cache"));
  EXPECT_FALSE(PathExists(L"\\cache\\missing.png"));
  EXPECT_FALSE(PathExists(L""));
  EXPECT_FALSE(PathExists(nullptr));

  const auto written = std::filesystem::file_time_type::clock::now() - std::chrono::hours(49);
  // Sets the time on the host file directly, so the device-side call has a known age to report.
  std::filesystem::last_write_time(Host(L"\\cache\\Map 1.PNG"), written);
  SYSTEMTIME stamp{};
  ASSERT_TRUE(GetFileLastWriteTime(L"\\cache\\Map 1.PNG", &stamp));
  SYSTEMTIME now{};
  GetSystemTime(&now);
  FILETIME a{}, b{};
  SystemTimeToFileTime(&now, &a);
  SystemTimeToFileTime(&stamp, &b);
  // Tick difference over 36e9, the number of 100 ns ticks in an hour. The tolerance of 0.1 is six
  // minutes, ample for the time between the two clock reads.
  const double hours =
      (static_cast<double>((static_cast<ULONGLONG>(a.dwHighDateTime) << 32) | a.dwLowDateTime) -
       static_cast<double>((static_cast<ULONGLONG>(b.dwHighDateTime) << 32) | b.dwLowDateTime)) /
      36e9;
  EXPECT_NEAR(hours, 49.0, 0.1);
  EXPECT_FALSE(GetFileLastWriteTime(L"\\cache\\missing.png", &stamp));
}

}  // namespace
