/*
 * These tests check the device state calls for power, memory, network addresses and the idle timer
 * against inputs they control. The fixture writes small files in the layout of the Linux power and
 * meminfo entries below a temporary folder, points the platform layer at them, and compares what
 * the calls report. Other cases replace a whole answer through a test setter. Those replacements
 * outlive a single call, so TearDown resets them before the folder goes.
 */
#include "platform/sys/device_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_folders.h"

namespace fs = std::filesystem;

namespace {

// An address as stored in network byte order, read as a number (first byte highest).
std::uint32_t HostOrder(DWORD networkOrder) {
  // The bytes are copied in memory order and joined by shifts, so the result does not depend on
  // the host: C0 A8 01 05 gives 0xC0A80105.
  unsigned char b[4];
  std::memcpy(b, &networkOrder, 4);
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

class DeviceStateTest : public ::testing::Test {
 protected:
  void SetUp() override { root_ = nbtest::MakeTempFolder("device_state"); }
  // The reset comes first, so the platform layer no longer points at the folder when it is
  // deleted.
  void TearDown() override {
    plat::ResetDeviceStateForTesting();
    fs::remove_all(root_);
  }

  // One power supply folder with its attribute files.
  void Supply(const std::string& name, const std::map<std::string, std::string>& attrs) {
    const fs::path dir = root_ / "power" / name;
    fs::create_directories(dir);
    // Each attribute becomes one file whose text ends in a newline, so the reader has to cope with
    // that ending.
    for (const auto& [k, v] : attrs) std::ofstream(dir / k) << v << "\n";
  }

  fs::path root_;
};

TEST_F(DeviceStateTest, PowerSuppliesDecideTheAcLine) {
  // Each row lists the supply folders and the three status bytes they must lead to. A USB charger
  // counts as external power like the mains. A battery with the scope Device belongs to a
  // peripheral and is passed over, so that row reads like the one without supplies: on the line,
  // no battery, percentage unknown.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> supplies;
    BYTE ac;
    BYTE flag;
    BYTE percent;
  } cases[] = {
      {"mains online, battery full",
       {{"AC", {{"type", "Mains"}, {"online", "1"}}},
        {"BAT0", {{"type", "Battery"}, {"status", "Full"}, {"capacity", "100"}}}},
       AC_LINE_ONLINE,
       BATTERY_FLAG_HIGH,
       100},
      {"mains offline, battery low",
       {{"AC", {{"type", "Mains"}, {"online", "0"}}},
        {"BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"capacity", "20"}}}},
       AC_LINE_OFFLINE,
       BATTERY_FLAG_LOW,
       20},
      {"USB charger online, battery charging",
       {{"usb", {{"type", "USB"}, {"online", "1"}}},
        {"battery", {{"type", "Battery"}, {"status", "Charging"}, {"capacity", "50"}}}},
       AC_LINE_ONLINE,
       BATTERY_FLAG_CHARGING,
       50},
      {"battery alone, discharging, critical",
       {{"BAT1", {{"type", "Battery"}, {"status", "Discharging"}, {"capacity", "3"}}}},
       AC_LINE_OFFLINE,
       BATTERY_FLAG_CRITICAL,
       3},
      {"mains online, no battery",
       {{"ACAD", {{"type", "Mains"}, {"online", "1"}}}},
       AC_LINE_ONLINE,
       BATTERY_FLAG_NO_BATTERY,
       BATTERY_PERCENTAGE_UNKNOWN},
      {"only a mouse battery",
       {{"hid-mouse",
         {{"type", "Battery"}, {"scope", "Device"}, {"status", "Discharging"}, {"capacity", "40"}}}},
       AC_LINE_ONLINE,
       BATTERY_FLAG_NO_BATTERY,
       BATTERY_PERCENTAGE_UNKNOWN},
      {"no supplies", {}, AC_LINE_ONLINE, BATTERY_FLAG_NO_BATTERY, BATTERY_PERCENTAGE_UNKNOWN},
  };
  for (const Case& c : cases) {
    // The folder is built anew for each row; otherwise a supply from the row before would still
    // count.
    fs::remove_all(root_ / "power");
    fs::create_directories(root_ / "power");
    for (const auto& [name, attrs] : c.supplies) Supply(name, attrs);
    plat::SetPowerSupplyRootForTesting((root_ / "power").string());
    SYSTEM_POWER_STATUS_EX s{};
    ASSERT_TRUE(GetSystemPowerStatusEx(&s, TRUE)) << c.what;
    EXPECT_EQ(s.ACLineStatus, c.ac) << c.what;
    EXPECT_EQ(s.BatteryFlag, c.flag) << c.what;
    EXPECT_EQ(s.BatteryLifePercent, c.percent) << c.what;
  }
  // A folder that does not exist is no error: the call succeeds and reports external power, as
  // with an empty folder.
  plat::SetPowerSupplyRootForTesting((root_ / "missing").string());
  SYSTEM_POWER_STATUS_EX s{};
  ASSERT_TRUE(GetSystemPowerStatusEx(&s, TRUE));
  EXPECT_EQ(s.ACLineStatus, AC_LINE_ONLINE);
}

TEST_F(DeviceStateTest, BatteryReadingsInTheSecondForm) {
  Supply("BAT0", {{"type", "Battery"},
                  {"status", "Discharging"},
                  {"capacity", "77"},
                  {"voltage_now", "3900000"},
                  {"temp", "312"},
                  {"technology", "Li-ion"}});
  plat::SetPowerSupplyRootForTesting((root_ / "power").string());
  SYSTEM_POWER_STATUS_EX2 s{};
  EXPECT_EQ(GetSystemPowerStatusEx2(&s, sizeof s, TRUE), sizeof s);
  // The temperature passes through unchanged, but the voltage is divided by 1000: 3900000 becomes
  // 3900.
  EXPECT_EQ(s.BatteryTemperature, 312u);
  EXPECT_EQ(s.BatteryVoltage, 3900u);
  EXPECT_EQ(s.BatteryChemistry, BATTERY_CHEMISTRY_LION);
  EXPECT_EQ(s.BatteryLifePercent, 77);
  // A short length copies only the leading part.
  SYSTEM_POWER_STATUS_EX2 part{};
  // The percentage lies within the first four bytes and the temperature beyond them, so the latter
  // keeps the zero from the initializer.
  EXPECT_EQ(GetSystemPowerStatusEx2(&part, 4, TRUE), 4u);
  EXPECT_EQ(part.BatteryLifePercent, 77);
  EXPECT_EQ(part.BatteryTemperature, 0u);
}

TEST_F(DeviceStateTest, ReplacedAndUnreadablePowerStatus) {
  SYSTEM_POWER_STATUS_EX2 fake{};
  fake.ACLineStatus = AC_LINE_BACKUP_POWER;
  fake.BatteryLifePercent = 42;
  // A replaced status is returned as given, with no supply files needed, and the shorter structure
  // is filled from the same data.
  plat::SetPowerStatusForTesting(fake);
  SYSTEM_POWER_STATUS_EX s{};
  ASSERT_TRUE(GetSystemPowerStatusEx(&s, TRUE));
  EXPECT_EQ(s.ACLineStatus, AC_LINE_BACKUP_POWER);
  EXPECT_EQ(s.BatteryLifePercent, 42);
  // No status together with false stands for a device whose power state cannot be read, so the
  // call itself fails.
  plat::SetPowerStatusForTesting(std::nullopt, false);
  EXPECT_FALSE(GetSystemPowerStatusEx(&s, TRUE));
  EXPECT_FALSE(GetSystemPowerStatusEx(nullptr, TRUE));
}

TEST_F(DeviceStateTest, MemoryFromMeminfo) {
  // MemAvailable is used directly when present: 1024000 of 2048000 kB gives a load of 50, although
  // free, buffers and cached add up to far less. The page file total is memory plus swap.
  const fs::path withAvail = root_ / "meminfo";
  std::ofstream(withAvail)
      << "MemTotal:        2048000 kB\nMemFree:          100000 kB\n"
         "MemAvailable:    1024000 kB\nBuffers:           10000 kB\nCached:           20000 kB\n"
         "SwapTotal:        512000 kB\nSwapFree:         256000 kB\n";
  // Without MemAvailable the free, buffer and cached amounts are added: 100 + 50 + 100 = 250 kB,
  // so 750 of 1000 are in use and the load is 75. Without swap lines the page total equals the
  // memory.
  const fs::path oldKernel = root_ / "meminfo.old";
  std::ofstream(oldKernel) << "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 100 kB\n";
  struct Case {
    fs::path file;
    SIZE_T total;
    SIZE_T avail;
    SIZE_T totalPage;
    DWORD load;
  } cases[] = {
      {withAvail, 2048000ull * 1024, 1024000ull * 1024, (2048000ull + 512000) * 1024, 50},
      {oldKernel, 1000 * 1024, 250 * 1024, 1000 * 1024, 75},
      {root_ / "absent", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    plat::SetMemInfoPathForTesting(c.file.string());
    MEMORYSTATUS m{};
    GlobalMemoryStatus(&m);
    // The length is filled in even for the absent file, where the amounts are 0.
    EXPECT_EQ(m.dwLength, sizeof(MEMORYSTATUS));
    EXPECT_EQ(m.dwTotalPhys, c.total) << c.file;
    EXPECT_EQ(m.dwAvailPhys, c.avail) << c.file;
    EXPECT_EQ(m.dwTotalPageFile, c.totalPage) << c.file;
    EXPECT_EQ(m.dwMemoryLoad, c.load) << c.file;
  }
  plat::SetMemInfoPathForTesting(withAvail.string());
  MEMORYSTATUS m{};
  GlobalMemoryStatus(&m);
  // The virtual figures are not in the file, so only their relation is checked.
  EXPECT_GT(m.dwTotalVirtual, 0u);
  EXPECT_LE(m.dwAvailVirtual, m.dwTotalVirtual);

  MEMORYSTATUS fake{};
  fake.dwAvailPhys = 12345;
  // A replaced status wins over the meminfo path, which is still set.
  plat::SetMemoryStatusForTesting(fake);
  GlobalMemoryStatus(&m);
  EXPECT_EQ(m.dwAvailPhys, 12345u);
}

TEST_F(DeviceStateTest, AddressTable) {
  // The addresses go in as plain numbers, the larger one first, so that the sorting can be seen
  // below.
  plat::SetIpv4AddressesForTesting(std::vector<std::uint32_t>{0xC0A80105u, 0x7F000001u});
  EXPECT_EQ(plat::LocalIpv4AddressCount(), 2);
  ULONG size = 0;
  // The first call has no table and only learns the needed size; the second fills a buffer of that
  // size.
  EXPECT_EQ(GetIpAddrTable(nullptr, &size, TRUE), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_GE(size, sizeof(DWORD) + 2 * sizeof(MIB_IPADDRROW));
  std::vector<unsigned char> storage(size);
  auto* table = reinterpret_cast<MIB_IPADDRTABLE*>(storage.data());
  // One byte short must fail. The call gets its own variable, so size keeps the full length for
  // the next call.
  ULONG tooSmall = size - 1;
  EXPECT_EQ(GetIpAddrTable(table, &tooSmall, TRUE), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_EQ(GetIpAddrTable(table, &size, TRUE), static_cast<DWORD>(NO_ERROR));
  ASSERT_EQ(table->dwNumEntries, 2u);
  // Sorted, in network byte order.
  EXPECT_EQ(HostOrder(table->table[0].dwAddr), 0x7F000001u);
  EXPECT_EQ(HostOrder(table->table[1].dwAddr), 0xC0A80105u);
  EXPECT_EQ(GetIpAddrTable(table, nullptr, TRUE), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  plat::SetIpv4AddressesForTesting(std::vector<std::uint32_t>{});
  EXPECT_EQ(plat::LocalIpv4AddressCount(), 0);
  plat::SetIpv4AddressesUnavailableForTesting();
  // An empty list and an unavailable one both count as 0; the table call below reports the
  // unavailable one as not supported.
  EXPECT_EQ(plat::LocalIpv4AddressCount(), 0);
  EXPECT_EQ(GetIpAddrTable(table, &size, TRUE), static_cast<DWORD>(ERROR_NOT_SUPPORTED));

  // The host's own table agrees with the count.
  plat::SetIpv4AddressesForTesting(std::nullopt);
  // The size starts from 0 again because the host may have more addresses than the earlier buffer
  // could hold.
  size = 0;
  GetIpAddrTable(nullptr, &size, FALSE);
  storage.assign(size, 0);
  // Assigning to the vector may move its memory, so the table pointer has to be taken again.
  table = reinterpret_cast<MIB_IPADDRTABLE*>(storage.data());
  ASSERT_EQ(GetIpAddrTable(table, &size, FALSE), static_cast<DWORD>(NO_ERROR));
  EXPECT_EQ(static_cast<int>(table->dwNumEntries), plat::LocalIpv4AddressCount());
}

TEST(IdleTimer, ResetsAreCounted) {
  // The counter belongs to the process and may already be above 0, so only the difference is
  // checked.
  const long before = plat::IdleTimerResetCount();
  SystemIdleTimerReset();
  SystemIdleTimerReset();
  EXPECT_EQ(plat::IdleTimerResetCount(), before + 2);
}

}  // namespace
