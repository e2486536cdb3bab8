// The updater as a program: its switches, the marker and process id it holds, its broadcasts,
// the abort, and its start by nbwake after a network change.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/named_event.h"
#include "core/option_store.h"
#include "core/processes.h"
#include "core/registry_access.h"
#include "core/shared_string.h"
#include "core/updater_contract.h"
#include "core/window_messages.h"
#include "platform/testing/test_os.h"
#include "tests/tools/nbupdater/updater_fixture.h"
#include "tools/nbupdater/image_files.h"
#include "tools/nbupdater/updater.h"

namespace {

using nbtest::Clock;
using nbtest::DemoDeviceTest;
using nbtest::PumpMessages;
using nbtest::Received;

// Reads CityCode1, CityCode2 and so on until one is missing, so a gap in the numbers ends the list
// early. Each string is copied into the vector before it is freed.
std::vector<std::wstring> Codes() {
  std::vector<std::wstring> codes;
  for (int n = 1;; ++n) {
    wchar_t* text = nullptr;
    if (!RegReadString(HKEY_CURRENT_USER, NB_REG_KEY, plat::FormatString(L"CityCode%d", n).c_str(), &text))
      break;
    codes.push_back(text);
    delete[] text;
  }
  return codes;
}

// Starting from null makes the delete[] harmless when the value is missing and nothing was
// allocated.
bool Has(const std::wstring& key, const wchar_t* name) {
  wchar_t* text = nullptr;
  const bool present = RegReadString(HKEY_CURRENT_USER, key.c_str(), name, &text);
  delete[] text;
  return present;
}

// The reload indexes broadcast before the first "Update Finished"; finished tells whether it came.
std::vector<int> ReloadsBeforeFinished(bool* finished) {
  std::vector<int> reloads;
  *finished = false;
  // Received() keeps collecting until a test clears it. Without a clear before each run, this loop
  // would stop at the end message of the run before.
  for (const nbtest::Broadcast& b : Received()) {
    if (b.message == m_NB_Msg_Update_Finished) {
      *finished = true;
      break;
    }
    if (b.message == m_NB_Msg_ReloadWeatherData) reloads.push_back(b.wParam);
  }
  return reloads;
}

// The tests tell broadcasts apart by the m_NB_Msg_ values, so the messages are registered in this
// process before any test body runs.
class UpdaterProcessTest : public DemoDeviceTest {
 protected:
  void SetUp() override {
    DemoDeviceTest::SetUp();
    RegisterNimbrelMessages();
  }
};

TEST_F(UpdaterProcessTest, UnknownSwitchesAndBadArgumentsGiveTwo) {
  struct Case {
    std::vector<std::wstring> args;
    const char* message;
  };
  const Case cases[] = {
      {{L"/bogus"}, "unknown switch \"/bogus\""},
      {{}, "no switch given"},
      {{L"/manualdownload", L"first"}, "expected a location index"},
      {{L"/addlocationclosettothesecoordinates", L"48.9"}, "expected a latitude and a longitude"},
      {{L"/installicons"}, "expected the folder"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    // Called in this process so that its error text can be captured. The two runs after the loop
    // start the real program and check what it returns to the system.
    EXPECT_EQ(nbupdater::RunUpdater(c.args, nbupdater::RunSettings{}), nbupdater::kExitUsage);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  EXPECT_EQ(RunUpdater(L"/Bogus 3"), 2) << "the program's exit status";
  EXPECT_EQ(RunUpdater(L"/CONFIGUREDEFAULTLOCATIONS"), 0) << "switches are matched without case";
}

TEST_F(UpdaterProcessTest, DownloadBroadcastsEachLocationThenFinished) {
  // The locations are set up before the listener exists, so nothing from this run is mixed with
  // the download's broadcasts.
  ASSERT_EQ(RunUpdater(NB_SW_CONFIGUREDEFAULTLOCATIONS), 0);
  Listen();
  Received().clear();
  ASSERT_EQ(RunUpdater(L"/manualdownloadweather 99"), 0);
  bool finished = false;
  std::vector<int> reloads = ReloadsBeforeFinished(&finished);
  EXPECT_TRUE(finished);
  // With 99 the run covers all six default locations, in order, and adds a last reload with -4,
  // which is not a location index.
  EXPECT_EQ(reloads, (std::vector<int>{0, 1, 2, 3, 4, 5, -4}));
  ASSERT_FALSE(Received().empty());
  EXPECT_EQ(Received().front().message, m_NB_Msg_Updating) << "a download first tells it is under way";
  plat::CloseRegistryStore();
  EXPECT_TRUE(Has(NB_REG_KEY, NB_REG_LAST_DOWNLOAD_TIMESTAMP));
  EXPECT_TRUE(Has(NB_REG_KEY, NB_REG_LAST_NETWORK_ACCESS));
  EXPECT_EQ(ReadOptionDword(NB_REG_DOWNLOAD_COUNTER_TODAY).value_or(0), 1u);
  EXPECT_EQ(ReadOptionDword(NB_REG_DOWNLOAD_COUNTER_CELLULAR_TODAY).value_or(0), 1u)
      << "the demo device is on cellular";
  EXPECT_FALSE(ReadOptionDword(NB_PROCID_UPDATER_DOWNLOAD).has_value()) << "the run removes its own id";
  EXPECT_FALSE(IsUpdaterRunning());

  Received().clear();
  // Only location 2 is asked for, so it is the only reload, with no -4 after it. The counter goes
  // from 1 to 2, so a map download counts as well.
  ASSERT_EQ(RunUpdater(L"/manualdownloadmap 2 1000"), 0);
  EXPECT_EQ(ReloadsBeforeFinished(&finished), (std::vector<int>{2}));
  EXPECT_EQ(ReadOptionDword(NB_REG_DOWNLOAD_COUNTER_TODAY).value_or(0), 2u);
}

// Both ways the system stops a run: the broadcast abort, and the abort and WM_QUIT posted to
// every window titled "NBUpdater". The run stops at once and leaves every location whole.
TEST_F(UpdaterProcessTest, AbortStopsTheRunAndLeavesNoHalfWrittenLocation) {
  for (const bool byWindowTitle : {false, true}) {
    SCOPED_TRACE(byWindowTitle ? "windows asked to quit" : "abort broadcast");
    ASSERT_EQ(RunUpdater(NB_SW_CONFIGUREDEFAULTLOCATIONS), 0);
    // Clears what the first pass downloaded. Otherwise locations would already have their time
    // stamps in the second pass, and the count of written ones below would be wrong.
    ASSERT_EQ(RunUpdater(L"/clear 99"), 0);
    if (listener_ == nullptr) Listen();
    Received().clear();
    // The child takes its environment when it starts, so the pace is set only around the start and
    // does not slow later runs.
    plat::test_os::SetEnv("NIMBREL_UPDATER_PACE_MS", "3000");
    PROCESS_INFORMATION run = StartUpdater(L"/automaticdownload");
    plat::test_os::UnsetEnv("NIMBREL_UPDATER_PACE_MS");
    // Until the first location is written.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    bool first = false;
    // The wait also ends if the updater exits early, so a crash fails at once instead of after 60
    // seconds. Pumping is needed because the broadcasts arrive as window messages.
    while (!first && Clock::now() < deadline && WaitForSingleObject(run.hProcess, 0) == WAIT_TIMEOUT) {
      PumpMessages();
      first = std::any_of(Received().begin(), Received().end(),
                          [](const nbtest::Broadcast& b) { return b.message == m_NB_Msg_ReloadWeatherData; });
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(first);
    EXPECT_TRUE(IsUpdaterRunning());
    EXPECT_EQ(ReadOptionDword(NB_PROCID_UPDATER_DOWNLOAD).value_or(0), run.dwProcessId);
    const auto asked = Clock::now();
    if (byWindowTitle) {
      // The callback takes its title and the window to leave alone from these globals, so both
      // must be set before EnumWindows. Null spares no window.
      g_TerminateWindowTitle = NB_UPDATER_WINDOW_TITLE;
      g_hWndToSpare = nullptr;
      EnumWindows(TerminateUpdaterWindowsProc, 0);
    } else {
      BroadcastNimbrelMessage(m_NB_Msg_AbortDownload, 0, 0);
    }
    // The limit of 2.5 s is shorter than one 3 s pause, so a run that first sleeps out its pause
    // before noticing the abort fails too.
    EXPECT_EQ(Finish(run, 30), nbupdater::kExitAborted);
    // Paced at 3 s a location, the rest of the run would take 15 s.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - asked).count(), 2.5);
    bool finished = false;
    const std::vector<int> reloads = ReloadsBeforeFinished(&finished);
    // An aborted run still has to broadcast its end, but with fewer than six reloads, since it
    // stopped before the last location.
    EXPECT_TRUE(finished);
    EXPECT_LT(reloads.size(), 6u);
    plat::CloseRegistryStore();
    int written = 0;
    for (const std::wstring& code : Codes()) {
      const std::wstring key = std::wstring(NB_REG_KEY) + L"\\" + code;
      // The forecast time stamp stands for the whole location: the other values must be there when
      // it is and missing when it is not. A location caught halfway through writing would break
      // one of these comparisons.
      const bool stamp = Has(key, L"ForecastDownloadTimeStamp");
      SCOPED_TRACE(code);
      EXPECT_EQ(Has(key, L"WD000"), stamp);
      EXPECT_EQ(Has(key, L"MDC"), stamp);
      EXPECT_EQ(Has(key, L"HD000"), stamp);
      EXPECT_EQ(Has(key, L"ImageDownloadTimeStamp"), stamp);
      written += stamp ? 1 : 0;
    }
    // Each reload must match one written location. A location written without its broadcast, or
    // announced without its data, makes the two counts differ.
    EXPECT_EQ(written, static_cast<int>(reloads.size()));
    EXPECT_FALSE(Has(NB_REG_KEY L"\\Earthquakes", L"0000")) << "the run stopped before the earthquakes";
    EXPECT_FALSE(IsUpdaterRunning());
  }
}

// Icon sets are the folders that hold a test icon; the size is the test icon's width.
TEST_F(UpdaterProcessTest, InstallIconsRegistersTheSetsFound) {
  // Bright holds a test icon and becomes a set, while Empty holds none and must not be registered.
  // The switch below names the folder in lower case, but the registered path keeps the case it has
  // on disk.
  const std::filesystem::path icons = plat::DevicePathToHost(L"\\My Icons");
  std::filesystem::create_directories(icons / "Bright");
  std::filesystem::create_directories(icons / "Empty");
  nbupdater::Image icon;
  icon.width = icon.height = 40;
  // 1600 is 40 times 40, one value for each pixel.
  icon.argb.assign(1600, 0xFF336699u);
  ASSERT_TRUE(nbupdater::WritePngFile(icon, icons / "Bright" / "1.PNG"));
  ASSERT_TRUE(nbupdater::WriteBmpFile(icon, icons / "Plain.bmp"));
  EXPECT_EQ(RunUpdater(L"/installiconsquietly \\my icons"), 0) << "a folder with a blank, found without case";
  plat::CloseRegistryStore();
  wchar_t* folder = nullptr;
  ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, NB_REG_KEY L"\\Icons", L"Bright", &folder));
  EXPECT_STREQ(folder, L"\\My Icons\\Bright");
  delete[] folder;
  EXPECT_EQ(ReadOptionDword(L"Bright", NB_REG_KEY L"\\Icons\\Sizes").value_or(0), 40u);
  EXPECT_EQ(ReadOptionDword(L"Bright", NB_REG_KEY L"\\Icons\\TGA").value_or(0), 3u);
  EXPECT_FALSE(ReadOptionDword(L"Empty", NB_REG_KEY L"\\Icons\\Sizes").has_value());
  // A folder that does not exist gives 1, a failed run, whereas leaving the folder out is a usage
  // error and gives 2.
  EXPECT_EQ(RunUpdater(L"/installicons \\nowhere"), 1);
}

TEST_F(UpdaterProcessTest, SecondRunWhileOneHoldsTheMarkerEndsAtOnce) {
  // The event lives until the end of the test, so it is held for the whole run below. That run
  // must give up before it downloads, which the missing time stamp confirms.
  CNamedEvent marker;
  ASSERT_FALSE(marker.Create(NB_EVENT_UPDATER));
  EXPECT_EQ(RunUpdater(L"/manualdownload 99"), nbupdater::kExitBusy);
  plat::CloseRegistryStore();
  EXPECT_FALSE(Has(NB_REG_KEY, NB_REG_LAST_DOWNLOAD_TIMESTAMP));
}

// A network change: nbwake starts "nbupdater.exe /cmdownload", whose broadcasts reach a window of
// this process, each location and then the end of the run.
TEST_F(UpdaterProcessTest, NbwakeStartsTheDownloadAfterANetworkChange) {
  ASSERT_EQ(RunUpdater(NB_SW_CONFIGUREDEFAULTLOCATIONS), 0);
  {
    // Sets the network count that makes nbwake see a change. The store is closed afterwards,
    // before nbwake starts as another process.
    std::ostringstream out, err;
    ASSERT_EQ(nbreg::RunNbreg(
                  {"set", "HKEY_LOCAL_MACHINE\\System\\State\\Connections\\Network", "Count", "--dword", "1"},
                  out, err),
              0)
        << err.str();
  }
  plat::CloseRegistryStore();
  // nbwake starts downloads only inside the refresh window: a zone in which it is about noon.
  SYSTEMTIME utc{};
  GetSystemTime(&utc);
  // Picks the zone where it is now about noon. At 20:00 UTC, 44 % 24 - 12 gives 8, so NBT+8 is
  // eight hours behind, at 12:00. At 03:00, 27 % 24 - 12 gives -9, nine hours ahead, again 12:00.
  // Adding 36 keeps the left side of % positive, and the result lies between -12 and 11.
  const int westHours = (utc.wHour - 12 + 36) % 24 - 12;  // POSIX zones count hours west of UTC
  plat::test_os::SetEnv("TZ", plat::WideToUtf8(plat::FormatString(L"NBT%+d", westHours)).c_str());
  Listen();
  Received().clear();
  // The updater is started by nbwake and not by this test, so there is no handle to wait on. The
  // loop below follows the run by its broadcasts alone.
  Start(plat::Utf8ToWide(NBWAKE_PROGRAM), L"");
  plat::test_os::UnsetEnv("TZ");
  const auto deadline = Clock::now() + std::chrono::seconds(90);
  bool finished = false;
  std::vector<int> reloads;
  while (Clock::now() < deadline) {
    PumpMessages();
    // nbwake's own broadcasts come first; the updater's reloads count from location 0.
    std::vector<nbtest::Broadcast> all = Received();
    // Until location 0 is reloaded the search gives the end of the list, so the loop below does
    // nothing and an earlier end message is not taken for the updater's.
    auto start = std::find_if(all.begin(), all.end(), [](const nbtest::Broadcast& b) {
      return b.message == m_NB_Msg_ReloadWeatherData && b.wParam == 0;
    });
    // Each round reads the whole list again from the start, so the results of the last round must
    // be dropped or the reloads would be counted twice.
    reloads.clear();
    finished = false;
    for (auto it = start; it != all.end(); ++it) {
      if (it->message == m_NB_Msg_Update_Finished) {
        finished = true;
        break;
      }
      if (it->message == m_NB_Msg_ReloadWeatherData) reloads.push_back(it->wParam);
    }
    if (finished) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(finished);
  EXPECT_EQ(reloads, (std::vector<int>{0, 1, 2, 3, 4, 5, -4}));
  plat::CloseRegistryStore();
  EXPECT_TRUE(Has(NB_REG_KEY L"\\GBLON", L"ForecastDownloadTimeStamp"));
}

}  // namespace
