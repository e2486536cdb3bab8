// A temporary device root with its own registry store, a fixed clock and zone, and a readable
// debug log for each test; a scripted location list.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/core_profile.h"
#include "core/date_time.h"
#include "core/debug_log.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/update_options.h"
#include "core/update_policy.h"
#include "core/window_messages.h"
#include "platform/ipc/thread.h"
#include "platform/registry/registry.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/device_root.h"
#include "platform/sys/device_state.h"
#include "platform/sys/system_time.h"
#include "platform/sys/utf.h"
#include "platform/testing/test_os.h"
#include "tests/core/update/test_support.h"
#include "tests/support/system_time.h"
#include "tests/support/temp_folders.h"

namespace nbtest {

// The weekday and milliseconds are not parameters; what they hold is up to MakeSystemTime.
inline SYSTEMTIME Time(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return nbtest::MakeSystemTime(y, mo, d, h, mi, s);
}

// Zero-padded text for comparing times, so 2009-07-14 keeps its width. Milliseconds and weekday
// are left out: two times that differ just there give the same text.
inline std::string Text(const SYSTEMTIME& t) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond);
  return buffer;
}

// The clock of the tests: 2009-07-14 12:00:00 UTC.
inline const SYSTEMTIME kNow = Time(2009, 7, 14, 12, 0, 0);

// kNow shifted by minutes.
inline SYSTEMTIME Minutes(int minutes) {
  // Works on a copy, so kNow stays fixed. Minutes(90) is 13:30:00 and Minutes(-60) is 11:00:00 on
  // the same day.
  SYSTEMTIME t = kNow;
  AddToSystemTime(&t, 0, 0, 0, 0, minutes);
  return t;
}

// Registry time text of t shifted by minutes.
inline std::string RegTime(SYSTEMTIME t, int minutes = 0) {
  // t is passed by value, so the caller's time is not shifted.
  AddToSystemTime(&t, 0, 0, 0, 0, minutes);
  char buffer[64];
  // No zero padding here, unlike Text: kNow becomes "2009/7/14 12:0:0".
  std::snprintf(buffer, sizeof buffer, "%d/%d/%d %d:%d:%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return buffer;
}

// One scripted location: what the location list would answer for it.
struct FakeLocation {
  bool active = true;
  bool loads = true;
  // All fields zero until a test sets it, which is no real calendar date.
  SYSTEMTIME next{};
  bool newer = false;
  SYSTEMTIME nextAfterLoad{};  // GetNextUpdateTime after a forced load
  // Forced and lazy loads are counted apart, so a test can tell which kind the policy asked for.
  int forcedLoads = 0;
  int lazyLoads = 0;
};

// Answers the update policy from the scripted list and records the loads it asks for. The index is
// not checked: callers must stay within 0 to LocationCount() - 1.
class FakeLocations : public CUpdateDataSource {
 public:
  std::vector<FakeLocation> locations;
  // -1 is not an index into locations, so a test that needs a home location must set one.
  int home = -1;
  SYSTEMTIME earthquakes{};

  int LocationCount() override { return static_cast<int>(locations.size()); }
  int HomeLocation() override { return home; }
  bool IsLocationActive(int i) override { return locations[static_cast<size_t>(i)].active; }
  bool LoadWeatherData(int i, bool onlyIfNotLoaded) override {
    FakeLocation& l = locations[static_cast<size_t>(i)];
    // A lazy load reports the scripted result and leaves next and newer as they were.
    if (onlyIfNotLoaded) {
      ++l.lazyLoads;
      return l.loads;
    }
    // A forced load succeeds whatever loads says. It clears newer and moves next on to
    // nextAfterLoad, so a test must script nextAfterLoad or next becomes all zeros.
    ++l.forcedLoads;
    l.newer = false;
    l.next = l.nextAfterLoad;
    return true;
  }
  SYSTEMTIME GetNextUpdateTime(int i) override { return locations[static_cast<size_t>(i)].next; }
  bool HasNewerDataNotLoaded(int i) override { return locations[static_cast<size_t>(i)].newer; }
  SYSTEMTIME GetEarthquakeDownloadTimeStamp() override { return earthquakes; }
};

// SetUp replaces process-wide state (clock, zone, power, options, data source), and TearDown has
// to undo it or it would leak into the next test.
class UpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = nbtest::MakeTestDeviceRoot("nb_core_update");
    plat::test_os::SetEnv("NIMBREL_ROOT", root_.c_str());  // for the programs the tests start
    SetCoreProfile(CoreProgram::Brevix);
    g_options.Debug = true;
    // The log goes to the device root, where TakeLog looks for it.
    g_debugLog.SetPath(L"\\");
    plat::SetClockForTesting(kNow);
    plat::SetTimeZoneForTesting(0);
    plat::SetIpv4AddressesForTesting(std::vector<std::uint32_t>{});
    SYSTEM_POWER_STATUS_EX2 mains{};
    mains.ACLineStatus = AC_LINE_ONLINE;
    plat::SetPowerStatusForTesting(mains);
    ResetUpdatePolicyForTest();
    ResetNimbrelMessagesForTest();
    SetUpdateDataSource(&data_);
    g_paths.Load();
  }
  void TearDown() override {
    // The source is detached first because data_ dies with the fixture and the policy must not
    // keep a pointer to it.
    SetUpdateDataSource(nullptr);
    // Flushed while the device root still exists, since the log file lies in it.
    g_debugLog.Flush(5000);
    g_options.Debug = false;
    plat::ResetClockForTesting();
    plat::ResetTimeZoneForTesting();
    plat::ResetDeviceStateForTesting();
    ResetUpdatePolicyForTest();
    nbtest::RemoveTestDeviceRoot(root_);
  }

  void ApplyReg(const std::string& body) const { ApplyRegBody(body); }

  void ApplyRegFixture(const std::string& name) const {
    nbtest::ApplyRegFile(std::filesystem::path(NB_TEST_FIXTURES) / "update" / name);
  }

  // The log lines written so far (their text after the time stamp), and a fresh start.
  std::vector<std::string> TakeLog() {
    // Lines may still be waiting to be written, so flush before reading the file.
    g_debugLog.Flush(5000);
    const std::filesystem::path path = plat::DevicePathToHost(L"\\NB_BX.txt");
    std::vector<std::string> lines = ReadLogLines(path);
    // With the error code the removal does not throw when nothing was logged; the result is then
    // an empty list.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return lines;
  }

  // Compares whole lines; use HasPrefix when the end of the line varies.
  static bool Has(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
      if (l == text) return true;
    return false;
  }
  static bool HasPrefix(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
      if (l.rfind(text, 0) == 0) return true;
    return false;
  }

  // Installs the stand-in updater as InstallPath\nbupdater.exe; returns its arguments file.
  std::filesystem::path InstallFakeUpdater() const {
    const std::filesystem::path folder = plat::DevicePathToHost(NB_DEFAULT_INSTALL_PATH);
    std::filesystem::create_directories(folder);
    // Overwriting lets a test install the updater again without an exception.
    std::filesystem::copy_file(NB_FAKE_UPDATER, folder / "nbupdater.exe",
                               std::filesystem::copy_options::overwrite_existing);
    // The path is just named here, the file is not created.
    return folder / "nbupdater-args.txt";
  }

  FakeLocations data_;
  std::filesystem::path root_;
};

}  // namespace nbtest
