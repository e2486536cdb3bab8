/*
 * Checks the decision whether to start a weather download, CheckIfUpdateRequired, and the calls it
 * leads to: launching the updater and aborting one that has run too long. Each test arranges
 * registry text, clock, power, addresses and the fake location data, runs the code and judges it
 * by log lines, the attempt time, the try counter and the running flag. That state lives in
 * globals which survive from one run to the next, so the table test resets it before each case,
 * while other tests rely on it lasting to follow several runs. The download and abort tests also
 * start real child processes and wait for what they leave behind.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "core/named_event.h"
#include "core/option_store.h"
#include "core/processes.h"
#include "core/registry_access.h"
#include "core/updater_contract.h"
#include "platform/ipc/ipc.h"
#include "platform/testing/test_os.h"
#include "update_fixture.h"

namespace {

using nbtest::RegTime;
using nbtest::Time;
using nbtest::UpdateTest;

using nbtest::kNow;
using nbtest::Minutes;

// A location list whose next update lies an hour ahead, and recent earthquakes: nothing is due
// by the data.
void NothingDue(nbtest::FakeLocations& data) {
  // A single location in its default state replaces whatever the fixture or an earlier step had
  // put there.
  data.locations.assign(1, nbtest::FakeLocation{});
  data.locations[0].next = Minutes(60);
  data.home = 0;  // the Cellular group updates the home location only
  // Ten minutes is well within the 60-minute earthquake rate that the Other group has by default.
  data.earthquakes = Minutes(-10);
}

const char kNetworkTrigger[] =
    "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update]\n\"UpdateType\"=dword:1F8303EF\n";
// Differs from kNetworkTrigger in bit 0x100 alone. Without that bit a new address or a new
// connection requires no update, while the cradle trigger still works.
const char kNoTriggers[] =
    "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update]\n\"UpdateType\"=dword:1F8302EF\n";
const char kOnNetwork[] =
    "[HKEY_LOCAL_MACHINE\\System\\State\\Connections]\n\"Count\"=dword:1\n"
    "[HKEY_LOCAL_MACHINE\\System\\State\\Connections\\Network]\n\"Count\"=dword:1\n";

class PolicyTest : public UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    // A failed launch would show a message box; counting the calls instead keeps the test running
    // and lets it check how often the user is told.
    SetLaunchMessageBox(&CountBox);
    boxes_ = 0;
  }
  void TearDown() override {
    SetLaunchMessageBox(nullptr);
    UpdateTest::TearDown();
  }
  // Static, because it is handed over as a plain function pointer; the counter it raises is static
  // for the same reason and has to be zeroed in SetUp.
  static int CountBox(const wchar_t*, const wchar_t*, UINT) {
    ++boxes_;
    return 0;
  }
  // Applies the registry text, loads the options and runs the policy once.
  std::vector<std::string> Run(const std::string& reg = "") {
    // An empty text leaves the store as the test prepared it, so Run can be repeated to play the
    // next minute.
    if (!reg.empty()) ApplyReg(reg);
    g_updateOptions.Load();
    // Throws away what the setup and Load have logged, so the returned lines come from the policy
    // alone.
    TakeLog();
    CheckIfUpdateRequired();
    return TakeLog();
  }
  static bool Attempted(const std::vector<std::string>& log) { return Has(log, "DownloadWeatherData start"); }
  static inline int boxes_ = 0;
};

// One run of the policy from a given state to its visible outcome.
struct PolicyCase {
  const char* name;
  std::string reg;
  std::function<void(nbtest::FakeLocations&)> data;
  // Runs after the options are loaded and after the loop has reset clock, power, addresses and
  // policy state, so it can override any of these.
  std::function<void()> before;     // update state, clock, power, addresses
  std::vector<std::string> logs;    // lines that must be there
  std::vector<std::string> absent;  // lines that must not be there
  bool attempt;
  // The counter rises once a wanted update has passed the window and disabled checks, before the
  // retry wait and the carrier are looked at. A run refused for trying too recently therefore
  // still leaves 1, while one outside the window leaves 0.
  int counterAfter;
};

TEST_F(PolicyTest, Steps) {
  auto addresses = [](int n) {
    std::vector<std::uint32_t> list;
    // The cases vary how many addresses there are; the values just have to differ from each other.
    for (int i = 0; i < n; ++i) list.push_back(0x0A000001u + static_cast<std::uint32_t>(i));
    plat::SetIpv4AddressesForTesting(list);
  };
  auto battery = [] {
    SYSTEM_POWER_STATUS_EX2 status{};
    status.ACLineStatus = AC_LINE_OFFLINE;
    plat::SetPowerStatusForTesting(status);
  };
  auto checkedBefore = [](int minutesAgo) {
    // Marks this as a later run, because the first run of the policy goes on even when the last
    // attempt was recent. A negative argument puts the attempt in the future, as after the clock
    // was set back.
    g_updatePolicyChecked = true;
    g_LastUpdateAttempt = Minutes(-minutesAgo);
  };
  const std::string window = [](int start, int end) {
    return "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update\\Other]\n\"StartUpdate\"=\"" +
           std::to_string(start) + ":00:00\"\n\"EndUpdate\"=\"" + std::to_string(end) + ":00:00\"\n";
  }(7, 22);
  auto windowText = [](const char* start, const char* end) {
    return std::string("[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update\\Other]\n\"StartUpdate\"=\"") +
           start + "\"\n\"EndUpdate\"=\"" + end + "\"\n";
  };
  auto clockAt = [](int h, int m, int s) {
    // Returns a function instead of setting the clock now, since the loop sets it to kNow before
    // each case and runs this afterwards.
    return [=] { plat::SetClockForTesting(Time(2009, 7, 14, h, m, s)); };
  };
  auto due = [](nbtest::FakeLocations& d) {
    NothingDue(d);
    // Half an hour overdue, so the data itself asks for a download and no trigger is needed.
    d.locations[0].next = Minutes(-30);
  };
  // No earthquake download ever: due whatever the retry wait says.
  auto never = [](nbtest::FakeLocations& d) {
    NothingDue(d);
    d.earthquakes = SYSTEMTIME{};
  };
  // A new connection makes every run require an update; the window cases start from it.
  const std::string connected = std::string(kNetworkTrigger) + kOnNetwork;
  const std::string cradled = "[HKEY_LOCAL_MACHINE\\System\\State\\Hardware]\n\"Cradled\"=dword:1\n";
  // The kNoTriggers value plus 0x20000000, the disabled bit of the Other group that the network
  // makes active.
  const std::string disabled =
      "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update]\n\"UpdateType\"=dword:3F8302EF\n";
  const std::string quiet = std::string(kNoTriggers) + kOnNetwork;
  const std::string provider =
      "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update\\Cellular]\n\"OnlyConnectUsingThisProvider\"="
      "\"Acme\"\n";

  // The policy counts the end of the window as inside: 22:00:00 still downloads and 22:00:01 does
  // not, whereas MoveIntoUpdateWindow already moves 22:00:00. Equal start and end times mean an
  // open window. The cradle overrides the window and the disabled switch but not the retry wait,
  // which a new address does override.
  const PolicyCase cases[] = {
      {"nothing due, nothing required", quiet, NothingDue, [] {}, {}, {}, false, 0},
      {"triggers off: a new address and a new connection require nothing",
       quiet,
       NothingDue,
       [&] { addresses(2); },
       {},
       {"Update required - Network has changed",
        "Update required - now connected - was not previously connected"},
       false,
       0},
      {"a new address requires an update and skips the retry wait",
       connected,
       NothingDue,
       [&] {
         addresses(2);
         // The connection is marked as known, which leaves the two addresses as the only change
         // that can require the update.
         g_lastConnected = true;
         checkedBefore(1);
       },
       {"Update required - Network has changed"},
       {},
       true,
       1},
      {"a shrinking address table triggers nothing",
       connected,
       NothingDue,
       [&] {
         addresses(1);
         // Three addresses were seen before and one is left, so the count has changed but not
         // grown.
         g_lastIpAddressCount = 3;
         g_lastConnected = true;
       },
       {},
       {"Update required - Network has changed"},
       false,
       0},
      {"a new connection requires an update",
       connected,
       NothingDue,
       [] {},
       {"Update required - now connected - was not previously connected"},
       {},
       true,
       1},
      {"an update running ends the run",
       connected,
       due,
       [] { g_updateRunning = true; },
       {"There Is An Update Process Running"},
       {"DownloadWeatherData start"},
       false,
       0},
      {"due data starts a download", quiet, due, [] {}, {}, {}, true, 1},
      {"newer data waiting is loaded instead",
       quiet,
       [&](nbtest::FakeLocations& d) {
         due(d);
         d.locations[0].newer = true;
         // Loading the waiting data moves the next update 90 minutes ahead, so nothing is due any
         // more and no download follows.
         d.locations[0].nextAfterLoad = Minutes(90);
       },
       [] {},
       {},
       {},
       false,
       0},
      {"no earthquake download ever makes the update due", quiet, never, [] {}, {}, {}, true, 1},
      {"window end itself is inside",
       connected + window,
       NothingDue,
       clockAt(22, 0, 0),
       {},
       {"Update required, but outside refresh window of 07:00 and 22:00"},
       true,
       1},
      {"after the window end",
       connected + window,
       NothingDue,
       clockAt(22, 0, 1),
       {"Update required, but outside refresh window of 07:00 and 22:00"},
       {"DownloadWeatherData start"},
       false,
       0},
      {"before the window start",
       connected + window,
       NothingDue,
       clockAt(6, 59, 0),
       {"Update required, but outside refresh window of 07:00 and 22:00"},
       {"DownloadWeatherData start"},
       false,
       0},
      {"window over midnight, outside: end named first",
       connected + windowText("22:00:00", "6:00:00"),
       NothingDue,
       clockAt(10, 0, 0),
       {"Update required, but outside refresh window of 06:00 and 22:00"},
       {},
       false,
       0},
      {"window over midnight, inside late",
       connected + windowText("22:00:00", "6:00:00"),
       NothingDue,
       clockAt(23, 0, 0),
       {},
       {},
       true,
       1},
      {"window over midnight, inside early",
       connected + windowText("22:00:00", "6:00:00"),
       NothingDue,
       clockAt(3, 0, 0),
       {},
       {},
       true,
       1},
      {"empty window is open",
       connected + windowText("0:00:00", "0:00:00"),
       NothingDue,
       clockAt(3, 0, 0),
       {"Update required, and update window is NULL - so assuming fully open"},
       {},
       true,
       1},
      {"updates disabled",
       disabled + kOnNetwork,
       due,
       [] {},
       {"Update required, but disabled currently"},
       {"DownloadWeatherData start"},
       false,
       0},
      {"cradle skips window and disabled switch",
       disabled + kOnNetwork + windowText("13:00:00", "22:00:00") + cradled,
       NothingDue,
       [] {},
       {"Update required - ActiveSync connection detected"},
       {"Update required, but disabled currently",
        "Update required, but outside refresh window of 13:00 and 22:00"},
       true,
       1},
      {"cradle already seen",
       quiet + cradled,
       NothingDue,
       [] { g_lastCradled = true; },
       {},
       {"Update required - ActiveSync connection detected"},
       false,
       0},
      {"cradle does not skip the retry wait",
       quiet + cradled,
       NothingDue,
       [&] { checkedBefore(2); },
       {"Need to update, but tried too recently (tried 2.0 minutes ago)"},
       {"DownloadWeatherData start"},
       false,
       1},
      {"tried too recently",
       quiet,
       never,
       [&] { checkedBefore(3); },
       {"Need to update, but tried too recently (tried 3.0 minutes ago)"},
       {"DownloadWeatherData start"},
       false,
       1},
      {"tried recently, first run goes on",
       quiet,
       never,
       [] { g_LastUpdateAttempt = Minutes(-3); },
       {"Need to update - have tried recently, but appear to be connected now"},
       {},
       true,
       1},
      {"waited long enough", quiet, due, [&] { checkedBefore(5); }, {}, {}, true, 1},
      {"clock set back: this run waits",
       quiet,
       never,
       [&] { checkedBefore(-60); },
       {"Need to update, but tried too recently (tried 0.0 minutes ago)"},
       {},
       false,
       1},
      {"battery, fifth try too soon",
       quiet,
       due,
       [&] {
         battery();
         // Called for the flag it sets; the attempt time is replaced on the next line.
         checkedBefore(0);
         // 5.5 minutes before noon: longer than the ordinary wait of 5 minutes but short of the 6
         // needed on battery, so the refusal can come from the battery rule alone.
         g_LastUpdateAttempt = Time(2009, 7, 14, 11, 54, 30);
         g_updateTryCounter = 4;
       },
       {"Need to update, but tried too recently (5.5 minutes ago - need to wait 6 minutes) and on "
        "batteries..."},
       {"DownloadWeatherData start"},
       false,
       5},
      {"battery, fifth try after 6 minutes resets the counter",
       quiet,
       due,
       [&] {
         battery();
         // Exactly 6 minutes is enough. The counter goes from 4 to 5, the battery rule applies,
         // and it is then set back to 0.
         checkedBefore(6);
         g_updateTryCounter = 4;
       },
       {"Resetting the update counter"},
       {},
       true,
       0},
      {"battery, fourth try keeps the ordinary wait",
       quiet,
       due,
       [&] {
         battery();
         checkedBefore(5);
         // This run makes it the fourth try, one below the battery rule, so the ordinary 5 minutes
         // suffice and the counter ends at 4.
         g_updateTryCounter = 3;
       },
       {},
       {"Resetting the update counter"},
       true,
       4},
      {"mains, many tries",
       quiet,
       due,
       [&] {
         checkedBefore(5);
         // Far beyond five tries, yet on mains the counter simply goes on to 10.
         g_updateTryCounter = 9;
       },
       {},
       {},
       true,
       10},
      {"an unreadable power status skips the battery rule",
       quiet,
       due,
       [&] {
         // With the status unreadable the policy must behave as on mains: the wait stays at 5
         // minutes and the counter is not reset.
         plat::SetPowerStatusForTesting(std::nullopt, false);
         checkedBefore(5);
         g_updateTryCounter = 9;
       },
       {},
       {"Resetting the update counter"},
       true,
       10},
      {"wrong operator on cellular",
       std::string(kNoTriggers) + provider +
           "[HKEY_LOCAL_MACHINE\\System\\State\\Phone]\n\"Current Operator Name\"=\"Other\"\n"
           "[HKEY_LOCAL_MACHINE\\System\\State\\Connections\\Cellular]\n\"Count\"=dword:1\n",
       due,
       [] {},
       {"CanWeUpdateUsingCurrentCellularProvider - connection mis-match - \"Other\" != \"Acme\"",
        "Need to update, but not allowed to update using current carrier "},
       {"DownloadWeatherData start"},
       false,
       1},
      {"operator checked on cellular even with the Cellular group off",
       "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update]\n\"UpdateType\"=dword:1F8306EF\n" + provider,
       due,
       [] {},
       {"Need to update, but not allowed to update using current carrier "},
       {},
       false,
       1},
      {"the right operator",
       std::string(kNoTriggers) + provider +
           "[HKEY_LOCAL_MACHINE\\System\\State\\Phone]\n\"Current Operator Name\"=\"Acme\"\n",
       due,
       [] {},
       {},
       {},
       true,
       1},
  };

  for (const PolicyCase& c : cases) {
    SCOPED_TRACE(c.name);
    plat::CloseRegistryStore();
    std::filesystem::remove(root_ / "registry.db");
    // Every input a case may change is put back first, because the clock, addresses and power
    // state set by one case would otherwise carry over into the next.
    plat::SetClockForTesting(kNow);
    plat::SetIpv4AddressesForTesting(std::vector<std::uint32_t>{});
    SYSTEM_POWER_STATUS_EX2 mains{};
    mains.ACLineStatus = AC_LINE_ONLINE;
    plat::SetPowerStatusForTesting(mains);
    ResetUpdatePolicyForTest();
    data_ = nbtest::FakeLocations{};
    c.data(data_);
    ApplyReg(c.reg);
    // The options are in place before the case's own step runs. Run loads them again, so that step
    // has to change state which Load does not overwrite.
    g_updateOptions.Load();
    c.before();
    SYSTEMTIME now{};
    // Read after the case's own step, which may have moved the clock; an attempt has to be stamped
    // with this time.
    GetSystemTime(&now);
    const SYSTEMTIME attemptBefore = g_LastUpdateAttempt;
    const std::vector<std::string> log = Run();
    for (const std::string& line : c.logs) EXPECT_TRUE(Has(log, line)) << "missing: " << line;
    for (const std::string& line : c.absent) EXPECT_FALSE(Has(log, line)) << "unexpected: " << line;
    EXPECT_EQ(Attempted(log), c.attempt);
    if (c.attempt) {
      EXPECT_EQ(nbtest::Text(g_LastUpdateAttempt), nbtest::Text(now));
    } else if (MinutesBetween(&now, &attemptBefore) >= 0.0f) {
      // Left out when the last attempt lies in the future, because the policy then rewrites the
      // attempt time even though it attempts nothing.
      EXPECT_EQ(nbtest::Text(g_LastUpdateAttempt), nbtest::Text(attemptBefore))
          << "recorded only for an attempt";
    }
    EXPECT_EQ(g_updateTryCounter, c.counterAfter);
    // Expected even from runs that end early, such as when an updater is running, so the leniency
    // of the first run is used up by any run.
    EXPECT_TRUE(g_updatePolicyChecked);
  }
}

// Location 0 is overdue and triggers the load; location 2 is not due for 200 minutes but has newer
// data and is loaded along with it. Location 1 has newer data too, but it is inactive and must be
// left alone.
TEST_F(PolicyTest, NewerDataIsLoadedForEveryActiveLocation) {
  ApplyReg(std::string(kNoTriggers) + kOnNetwork);
  NothingDue(data_);
  data_.locations.resize(3);
  data_.locations[0].next = Minutes(-30);
  data_.locations[0].newer = true;
  // Past the present after the load, so the location that was overdue no longer calls for a
  // download.
  data_.locations[0].nextAfterLoad = Minutes(120);
  data_.locations[1].active = false;
  data_.locations[1].newer = true;
  data_.locations[2].next = Minutes(200);
  data_.locations[2].newer = true;
  data_.locations[2].nextAfterLoad = Minutes(300);
  const std::vector<std::string> log = Run();
  EXPECT_FALSE(Attempted(log));
  EXPECT_EQ(data_.locations[0].forcedLoads, 1);
  EXPECT_EQ(data_.locations[1].forcedLoads, 0);
  EXPECT_EQ(data_.locations[2].forcedLoads, 1);
}

// An attempt recorded an hour ahead would block updates for that hour and the wait after it. The
// policy moves it to now minus the 5-minute wait, refuses this run and lets the next one through:
// a minute later 6 minutes have passed.
TEST_F(PolicyTest, ClockSetBackCountsTheWaitFromNow) {
  ApplyReg(std::string(kNoTriggers) + kOnNetwork);
  NothingDue(data_);
  data_.earthquakes = SYSTEMTIME{};
  g_updatePolicyChecked = true;
  g_LastUpdateAttempt = Minutes(60);
  EXPECT_FALSE(Attempted(Run()));
  EXPECT_EQ(nbtest::Text(g_LastUpdateAttempt), nbtest::Text(Minutes(-5)));
  plat::SetClockForTesting(Minutes(1));
  EXPECT_TRUE(Attempted(Run()));
}

class DownloadTest : public PolicyTest {};

TEST_F(DownloadTest, RunningUpdaterRefusesAndRecordsNothing) {
  CNamedEvent marker;
  // Holding the updater's named event makes DownloadWeatherData believe that an updater is
  // running.
  ASSERT_FALSE(marker.Create(NB_EVENT_UPDATER));
  TakeLog();
  // Starts out true so that the false checked below must have been written by the call.
  bool started = true;
  // False means that no attempt was made. A missing updater returns true instead, and the policy
  // records the attempt time on that answer.
  EXPECT_FALSE(DownloadWeatherData(false, &started));
  EXPECT_FALSE(started);
  EXPECT_FALSE(g_updateRunning);
  const std::vector<std::string> log = TakeLog();
  EXPECT_TRUE(Has(log, "Update utility already running"));
  EXPECT_FALSE(HasPrefix(log, "LaunchApplication"));

  // Through the policy: the attempt time stays.
  ApplyReg(std::string(kNoTriggers) + kOnNetwork);
  NothingDue(data_);
  data_.locations[0].next = Minutes(-30);
  Run();
  // The data was overdue and the policy did call for a download, but a year of 0 shows that the
  // refused start was not recorded as an attempt.
  EXPECT_EQ(g_LastUpdateAttempt.wYear, 0);
}

TEST_F(DownloadTest, MissingUpdaterNeitherMarksRunningNorBroadcasts) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"NbUpdateListener";
  RegisterClassW(&wc);
  // Created without a parent, so it is a top-level window and would receive a message broadcast to
  // all of them.
  HWND listener =
      CreateWindowW(L"NbUpdateListener", L"listener", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(listener, nullptr);
  // Windows gives the same id to everyone who registers the same text, so the string has to match
  // the broadcast one letter for letter.
  const UINT started = RegisterWindowMessageW(L"Nimbrel Update Process Has Been Started");

  TakeLog();
  bool launched = true;
  EXPECT_TRUE(DownloadWeatherData(false, &launched)) << "an attempt was made";
  EXPECT_FALSE(launched);
  EXPECT_FALSE(g_updateRunning);
  EXPECT_EQ(boxes_, 1);
  const std::vector<std::string> log = TakeLog();
  EXPECT_TRUE(Has(log, "LaunchApplication \"\\program files\\qorv\\nimbrel\\nbupdater.exe\" - file missing"));
  MSG msg{};
  // The loop below empties the whole queue instead of stopping at a match, so an announcement
  // behind other messages would be noticed as well.
  bool sawStarted = false;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) sawStarted |= msg.message == started;
  EXPECT_FALSE(sawStarted);

  // The next minute does not find "an update running" and the attempt time holds back a retry.
  ApplyReg(std::string(kNoTriggers) + kOnNetwork);
  NothingDue(data_);
  data_.earthquakes = SYSTEMTIME{};
  EXPECT_TRUE(Attempted(Run()));
  // The launch failed, yet the time is recorded; this is what holds back the run a minute later.
  EXPECT_EQ(nbtest::Text(g_LastUpdateAttempt), nbtest::Text(kNow));
  plat::SetClockForTesting(Minutes(1));
  const std::vector<std::string> next = Run();
  EXPECT_FALSE(Has(next, "There Is An Update Process Running"));
  EXPECT_TRUE(Has(next, "Need to update, but tried too recently (tried 1.0 minutes ago)"));

  // Each retry after the wait finds the updater still missing: logged every time, but the box
  // came once in this run.
  for (int minute = 10; minute <= 30; minute += 10) {
    // Steps of 10 minutes are longer than the 5-minute wait, so each of these runs is allowed to
    // try again.
    plat::SetClockForTesting(Minutes(minute));
    const std::vector<std::string> retry = Run();
    EXPECT_TRUE(Attempted(retry)) << minute;
    EXPECT_TRUE(
        Has(retry, "LaunchApplication \"\\program files\\qorv\\nimbrel\\nbupdater.exe\" - file missing"))
        << minute;
  }
  // One direct call and four runs of the policy have failed by now, but the user was told once.
  EXPECT_EQ(boxes_, 1);
  DestroyWindow(listener);
}

TEST_F(DownloadTest, StartsTheUpdaterWithTheSwitchOfItsTrigger) {
  const std::filesystem::path args = InstallFakeUpdater();
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  // Named differently from the class in the test before, which stays registered in the same
  // process.
  wc.lpszClassName = L"NbUpdateListener2";
  RegisterClassW(&wc);
  HWND listener =
      CreateWindowW(L"NbUpdateListener2", L"listener", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  const UINT startedId = RegisterWindowMessageW(L"Nimbrel Update Process Has Been Started");

  for (bool cradle : {false, true}) {
    SCOPED_TRACE(cradle ? "cradle" : "automatic");
    // Removes the line of the previous pass, which would otherwise be read before the new process
    // has written its own.
    std::filesystem::remove(args);
    g_updateRunning = false;
    bool started = false;
    EXPECT_TRUE(DownloadWeatherData(cradle, &started));
    EXPECT_TRUE(started);
    EXPECT_TRUE(g_updateRunning);
    MSG msg{};
    bool sawStarted = false;
    // Polls for up to a second (200 times 5 ms), because the announcement may arrive after the
    // call has returned.
    for (int i = 0; i < 200 && !sawStarted; ++i) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) sawStarted |= msg.message == startedId;
      if (!sawStarted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(sawStarted);
    std::string line;
    for (int i = 0; i < 500 && line.empty(); ++i) {
      // Opened anew on each try: the updater runs as a process of its own, and its file may not
      // exist yet. The loop gives it up to 5 seconds.
      std::ifstream in(args);
      std::getline(in, line);
      if (line.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(line, cradle ? "/automaticactivesyncdownload" : "/automaticdownload");
  }
  DestroyWindow(listener);
}

class AbortTest : public PolicyTest {
 protected:
  // A stand-in updater that runs like a download for a minute; returns its process.
  PROCESS_INFORMATION StartHangingUpdater() {
    InstallFakeUpdater();
    plat::test_os::SetEnv("NB_FAKE_UPDATER_HOLD_MS", "60000");
    PROCESS_INFORMATION pi{};
    // A copy, since CreateProcessW wants a command line buffer it may write to.
    std::wstring line = NB_SW_AUTOMATICDOWNLOAD;
    EXPECT_TRUE(CreateProcessW(GetUpdaterPath().c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, nullptr, &pi));
    plat::test_os::UnsetEnv("NB_FAKE_UPDATER_HOLD_MS");
    // The child stores its own process id once it is up. Returning earlier would let the abort run
    // before there is an id to find, so this waits up to 30 seconds. The caller has to close both
    // handles in the result.
    for (int i = 0; i < 3000 && ReadOptionDword(NB_PROCID_UPDATER_DOWNLOAD) != pi.dwProcessId; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadOptionDword(NB_PROCID_UPDATER_DOWNLOAD), pi.dwProcessId);
    return pi;
  }
  // Waits up to 10 seconds. A process that is still running then yields STILL_ACTIVE, which the
  // caller treats as a failed abort.
  static DWORD WaitExit(HANDLE process) {
    WaitForSingleObject(process, 10000);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process, &code);
    return code;
  }
};

TEST_F(AbortTest, DownloadOlderThan30HoursIsAborted) {
  PROCESS_INFORMATION pi = StartHangingUpdater();
  // The stamp is taken as the start of the running download; 31 hours is one past the limit of 30.
  ApplyReg("[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel]\n\"LastDownloadTimeStamp\"=\"" +
           RegTime(kNow, -31 * 60) + "\"\n");
  g_updateRunning = true;
  TakeLog();
  AbortLongRunningDownload();
  const std::vector<std::string> log = TakeLog();
  EXPECT_FALSE(g_updateRunning);
  EXPECT_TRUE(Has(log, "Requesting other instance of NBUpdater to terminate"));
  EXPECT_TRUE(Has(log, "Download process ran for 31.000000 hours - signalling it to abort"));
  EXPECT_TRUE(Has(log, "Signal_AbortDownload"));
  // The id must be gone, or a later abort could go after a process that has since been given the
  // same number.
  EXPECT_FALSE(ReadOptionDword(NB_PROCID_UPDATER_DOWNLOAD).has_value());
  // The window's WM_QUIT may end it before the termination does.
  EXPECT_NE(WaitExit(pi.hProcess), static_cast<DWORD>(STILL_ACTIVE));
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

TEST_F(AbortTest, RecentDownloadAndStaleIdsAreLeftAlone) {
  struct Case {
    const char* name;
    int minutesAgo;
    bool clockUnset;
  };
  // The first case stays below the 30-hour limit. The second has a stamp old enough by kNow, but
  // with the clock back in 2006 that stamp lies in the future and must not lead to an abort.
  const Case cases[] = {{"29 hours", 29 * 60, false}, {"clock not set", 31 * 60, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApplyReg("[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel]\n\"LastDownloadTimeStamp\"=\"" +
             RegTime(kNow, -c.minutesAgo) + "\"\n\"ProcID_NBUpdater_Download\"=dword:00001234\n");
    if (c.clockUnset) plat::SetClockForTesting(Time(2006, 1, 1, 0, 0, 0));
    g_updateRunning = true;
    TakeLog();
    AbortLongRunningDownload();
    EXPECT_TRUE(g_updateRunning);
    EXPECT_TRUE(TakeLog().empty());
    // Even the stored id stays untouched when there is no reason to abort.
    EXPECT_EQ(ReadOptionDword(NB_PROCID_UPDATER_DOWNLOAD), 0x1234u);
    plat::SetClockForTesting(kNow);
  }
}

// An id that names some other program is not terminated, only forgotten.
TEST_F(AbortTest, AnIdOfAnotherProgramIsNotTerminated) {
  PROCESS_INFORMATION other{};
  // /bin/sleep stands for an unrelated process that reused the id.
  std::wstring sleepLine = L"30";
  ASSERT_TRUE(CreateProcessW(L"/bin/sleep", sleepLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             nullptr, &other));
  ApplyReg("[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel]\n\"LastDownloadTimeStamp\"=\"" +
           RegTime(kNow, -31 * 60) + "\"\n");
  // Written by hand to mimic a leftover id whose number now belongs to a different program.
  WriteOptionDword(NB_REG_KEY, NB_PROCID_UPDATER_DOWNLOAD, other.dwProcessId);
  TakeLog();
  AbortLongRunningDownload();
  const std::vector<std::string> log = TakeLog();
  EXPECT_FALSE(HasPrefix(log, "Download process last ran for"));
  // A wait of 0 just asks for the state: a timeout means that the process has not ended.
  EXPECT_EQ(WaitForSingleObject(other.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "still running";
  EXPECT_FALSE(ReadOptionDword(NB_PROCID_UPDATER_DOWNLOAD).has_value());
  // The abort must have spared this process, so the test ends it itself and waits for that before
  // closing the handles.
  TerminateProcess(other.hProcess, 1);
  WaitForSingleObject(other.hProcess, 5000);
  CloseHandle(other.hProcess);
  CloseHandle(other.hThread);
}

// The abort has to come before the check for a running update. It clears the flag left by the
// 40-hour-old download, so the same run finds nothing running and starts the overdue download
// instead of waiting for the next one.
TEST_F(AbortTest, PolicyAbortsFirst) {
  ApplyReg(std::string(kNoTriggers) + kOnNetwork +
           "[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel]\n\"LastDownloadTimeStamp\"=\"" +
           RegTime(kNow, -40 * 60) + "\"\n");
  NothingDue(data_);
  data_.locations[0].next = Minutes(-30);
  g_updateRunning = true;
  const std::vector<std::string> log = Run();
  EXPECT_FALSE(Has(log, "There Is An Update Process Running"));
  EXPECT_TRUE(Attempted(log));
}

}  // namespace
