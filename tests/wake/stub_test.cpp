// The wake-up program's quick paths run in this process, where the device state can be faked.
#include "wake/stub.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/core_profile.h"
#include "core/debug_log.h"
#include "core/named_event.h"
#include "core/processes.h"
#include "core/registry_access.h"
#include "core/window_messages.h"
#include "platform/registry/registry.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/device_root.h"
#include "platform/sys/device_state.h"
#include "platform/sys/system_time.h"
#include "platform/sys/utf.h"
#include "tests/core/update/test_support.h"
#include "tests/support/system_time.h"
#include "tests/support/temp_folders.h"

namespace {

// Calls StubWinMain directly and judges it by its exit code, its log lines and the number of idle
// timer resets. The updater marker, power status, memory figures and clock are set beforehand to
// steer it down a short path. Those fakes are shared by the whole process, so TearDown puts the
// profile, messages and device state back for the tests that follow.
class StubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = nbtest::MakeTestDeviceRoot("nbwake_stub");
    SetCoreProfile(CoreProgram::NbWake);
    ResetNimbrelMessagesForTest();
  }
  void TearDown() override {
    // The log is written below the test root, so it is flushed before that folder is removed.
    g_debugLog.Flush(5000);
    SetCoreProfile(CoreProgram::Brevix);
    ResetNimbrelMessagesForTest();
    plat::ResetDeviceStateForTesting();
    nbtest::RemoveTestDeviceRoot(root_);
  }
  int Call(const wchar_t* commandLine) {
    // A copy, because StubWinMain gets a writable pointer to the line.
    std::wstring line = commandLine;
    return StubWinMain(nullptr, nullptr, line.data(), 0);
  }
  // Reads the log and deletes it, so the next call finds only its own lines. The error code keeps
  // a missing file from throwing.
  std::vector<std::string> TakeLog() {
    g_debugLog.Flush(5000);
    const std::filesystem::path path = root_ / "NB_nbwake.txt";
    std::vector<std::string> lines = nbtest::ReadLogLines(path);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return lines;
  }
  std::filesystem::path root_;
};

TEST_F(StubTest, HeaderLines) {
  CNamedEvent marker;  // the updater runs: the network path ends at once
  // The marker lives until the test ends, so the calls in the loop all stop with -4.
  ASSERT_FALSE(marker.Create(L"NBUpdater"));
  MEMORYSTATUS memory{};
  memory.dwAvailPhys = 123456;
  memory.dwAvailVirtual = std::size_t{1} << 40;  // beyond 32 bits: the largest 32-bit figure
  plat::SetMemoryStatusForTesting(memory);
  struct Case {
    std::optional<BYTE> acLine;  // none: unreadable
    const char* line;
  };
  const Case cases[] = {{AC_LINE_OFFLINE, "Power: Battery"},
                        {AC_LINE_ONLINE, "Power: AC Mains/External"},
                        {AC_LINE_BACKUP_POWER, "Power: Backup Battery"},
                        {AC_LINE_UNKNOWN, "Power: Unknown????"},
                        {std::nullopt, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line ? c.line : "unreadable");
    if (c.acLine) {
      SYSTEM_POWER_STATUS_EX2 status{};
      status.ACLineStatus = *c.acLine;
      plat::SetPowerStatusForTesting(status);
    } else {
      plat::SetPowerStatusForTesting(std::nullopt, false);
    }
    EXPECT_EQ(Call(L""), -4);
    const std::vector<std::string> log = TakeLog();
    // Four lines are the least possible: the version, two memory lines and the stub's own, with no
    // power line.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0].rfind("Nimbrel V2.3.0 (4444) ", 0), 0u) << log[0];
    EXPECT_EQ(log[1], "AvailPhys:    123456");
    EXPECT_EQ(log[2], "AvailVirtual: 4294967295");
    // The stub's line is at index 4 after a power line and at 3 when the status is unreadable.
    size_t next = 3;
    if (c.line) {
      EXPECT_EQ(log[next++], c.line);
    }
    ASSERT_GT(log.size(), next);
    EXPECT_EQ(log[next], "NB Stub called");
  }
}

TEST_F(StubTest, KeepsTheDeviceAwake) {
  struct Case {
    const char* name;
    bool updaterRunning;
    const char* reg;
    int code;
    long resets;
  };
  // Once at the start, once before the path, once after the network path has recorded itself.
  const Case cases[] = {
      {"updater running", true, nullptr, -4, 2},
      {"too recent", false, "2000/1/1 0:0:0", -3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case and released at its end; a marker left over would turn the second
    // result into -4.
    CNamedEvent marker;
    if (c.updaterRunning) marker.Create(L"NBUpdater");
    if (c.reg) {
      // A clock set back to 2000 makes any access "just now".
      plat::SetClockForTesting(nbtest::MakeSystemTime(2000, 1, 1, 0, 2));
      const std::wstring text = plat::Utf8ToWide(c.reg);
      // The recorded access lies two minutes before the faked clock, recent enough for -3.
      ASSERT_TRUE(RegCreateWriteString(L"SOFTWARE\\QORV\\Nimbrel", L"LastNetworkAccess", text.c_str()));
    }
    // The counter is a running total for the process, so only the difference belongs to this call.
    const long before = plat::IdleTimerResetCount();
    EXPECT_EQ(Call(L""), c.code);
    EXPECT_EQ(plat::IdleTimerResetCount() - before, c.resets);
    plat::ResetClockForTesting();
    TakeLog();
  }
}

}  // namespace
