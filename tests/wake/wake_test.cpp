// nbwake run as a program in a temporary device root, watched by a window of this process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/core_profile.h"
#include "core/named_event.h"
#include "core/option_store.h"
#include "core/updater_contract.h"
#include "platform/ipc/ipc.h"
#include "platform/registry/registry.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/device_root.h"
#include "platform/sys/system_time.h"
#include "platform/sys/utf.h"
#include "platform/testing/test_os.h"
#include "tests/core/update/test_support.h"
#include "tests/support/child_processes.h"
#include "tests/support/temp_folders.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Received {
  UINT message;
  WPARAM wParam;
  Clock::time_point at;
};
// Filled by ListenerProc, which runs on the thread that made the window while that thread handles
// messages, so no lock is needed. It is global, hence SetUp empties it for the next test.
std::vector<Received> g_received;

LRESULT CALLBACK ListenerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // RegisterWindowMessageW hands out ids from 0xC000 up, so ordinary window messages stay out of
  // the list and a test can count exactly what was broadcast.
  if (message >= 0xC000) g_received.push_back({message, wParam, Clock::now()});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

using nbtest::PumpMessages;

struct ChildRun {
  PROCESS_INFORMATION pi{};
  Clock::time_point started;
};

class WakeProcessTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { nbtest::EnsureRuntimeDir("nbwake_rt"); }

  // The root goes to the started programs through the environment and to this process through
  // SetDeviceRoot. Both must name the same folder, or the test would look for the log in the wrong
  // place. Noon is the hour the tests rely on unless they set their own.
  void SetUp() override {
    root_ = nbtest::MakeTempFolder("nbwake_root");
    plat::test_os::SetEnv("NIMBREL_ROOT", root_.c_str());
    plat::SetDeviceRoot(root_);
    plat::CloseRegistryStore();
    SetLocalTimeOfDay(12, 0);
    g_received.clear();
  }
  // Children are ended before their root folder is removed. listener_ is null in tests that did
  // not call Listen.
  void TearDown() override {
    children_.EndAll();
    if (listener_) DestroyWindow(listener_);
    PumpMessages();
    plat::CloseRegistryStore();
    plat::test_os::UnsetEnv("TZ");
    nbtest::RemoveFolder(root_);
  }

  // A zone in which the local time of day is now h:m (the programs read TZ).
  void SetLocalTimeOfDay(int h, int m) {
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    const int utcSeconds = utc.wHour * 3600 + utc.wMinute * 60 + utc.wSecond;
    // The remainder lies between -86399 and 86399 and is folded into half a day either way. At
    // 02:00 UTC with 23:30 wanted, 84600 - 7200 = 77400 exceeds 43200 and becomes -9000; the zone
    // text is then NBT+02:30:00, two and a half hours west.
    int east = (h * 3600 + m * 60 - utcSeconds) % 86400;
    if (east > 43200) east -= 86400;
    if (east <= -43200) east += 86400;
    const int posix = -east;  // POSIX offsets count west
    const int a = posix < 0 ? -posix : posix;
    char zone[64];
    std::snprintf(zone, sizeof zone, "NBT%c%02d:%02d:%02d", posix < 0 ? '-' : '+', a / 3600, a / 60 % 60,
                  a % 60);
    plat::test_os::SetEnv("TZ", zone);
  }

  void ApplyReg(const std::string& body) const { nbtest::ApplyRegBody(body); }

  // LastNetworkAccess minutes before now (UTC); returns the "%04d/%02d/%0d %02d:%02d" of it.
  std::string SetLastNetworkAccess(int minutesAgo) const {
    SYSTEMTIME t{};
    GetSystemTime(&t);
    const std::int64_t ms = plat::UtcNowMilliseconds() - std::int64_t{minutesAgo} * 60000;
    FILETIME ft{};
    // Milliseconds since 1970 become FILETIME ticks of 100 ns; the constant is the distance from
    // 1601 to 1970 in those ticks. A negative minutesAgo gives a time in the future.
    const std::uint64_t ticks = static_cast<std::uint64_t>(ms) * 10000u + 116444736000000000ull;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    FileTimeToSystemTime(&ft, &t);
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%d:%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    ApplyReg(std::string("[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel]\n\"LastNetworkAccess\"=\"") + text +
             "\"\n");
    char shown[64];
    // Unlike the stored text, this form pads month, hour and minute and leaves out the seconds,
    // because it is compared with the program's log line.
    std::snprintf(shown, sizeof shown, "%04d/%02d/%d %02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute);
    return shown;
  }

  // Call it before Start, so that the window exists when the program broadcasts.
  void Listen() {
    listener_ = nbtest::MakeListener(L"NbWakeListener", &ListenerProc);
    ASSERT_NE(listener_, nullptr);
  }

  // The reference points into runs_, and a further Start may move the vector's elements. A test
  // that starts a second program therefore goes back to the first through runs_.front(). The clock
  // is read before the launch, so measured times include the program's start-up.
  ChildRun& Start(const std::wstring& arguments) {
    ChildRun run;
    run.started = Clock::now();
    run.pi = children_.Start(plat::Utf8ToWide(NBWAKE_PROGRAM), arguments);
    runs_.push_back(run);
    return runs_.back();
  }

  // Waits for the program to end, dispatching this thread's messages meanwhile; its exit code.
  int Finish(ChildRun& run, int timeoutSeconds = 60) {
    return nbtest::WaitPumping(run.pi.hProcess, timeoutSeconds);
  }

  int RunToEnd(const std::wstring& arguments) { return Finish(Start(arguments)); }

  // Waits until the program has recorded its process id (it then holds its event).
  bool WaitForProcessId(const ChildRun& run) {
    // Up to 500 tries, 10 ms apart. A missing value compares unequal to the id, so the loop simply
    // goes on.
    for (int i = 0; i < 500; ++i) {
      PumpMessages();
      if (ReadOptionDword(NB_PROCID_NBWAKE) == run.pi.dwProcessId) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::vector<std::string> Log() const { return nbtest::ReadLogLines(root_ / "NB_nbwake.txt"); }
  bool Logged(const std::string& text) const {
    for (const std::string& l : Log())
      if (l == text) return true;
    return false;
  }
  // rfind with position 0 compares only the start of the line. An empty result means that no line
  // matched.
  std::string LoggedWithPrefix(const std::string& prefix) const {
    for (const std::string& l : Log())
      if (l.rfind(prefix, 0) == 0) return l;
    return "";
  }

  // Puts the fake at the path the wake-up program starts, inside this test's root. The returned
  // file need not exist yet; the caller polls it for the switch.
  std::filesystem::path InstallFakeUpdater() const {
    const std::filesystem::path folder = plat::DevicePathToHost(L"\\program files\\qorv\\nimbrel");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(NB_FAKE_UPDATER, folder / "nbupdater.exe",
                               std::filesystem::copy_options::overwrite_existing);
    return folder / "nbupdater-args.txt";
  }

  static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

  std::filesystem::path root_;
  nbtest::ChildProcesses children_;
  std::vector<ChildRun> runs_;  // the same programs, with their start times
  HWND listener_ = nullptr;
};

// Applied by the tests whose run has to get past the checks for a running updater and for the last
// access.
const char kOnNetwork[] = "[HKEY_LOCAL_MACHINE\\System\\State\\Connections\\Network]\n\"Count\"=dword:1\n";

TEST_F(WakeProcessTest, WakeUpBroadcastsInOrderAndASecondStartEndsAtOnce) {
  Listen();
  const UINT wakeup = RegisterWindowMessageW(L"Nimbrel Device Wakeup");
  const UINT abort = RegisterWindowMessageW(L"Nimbrel Abort Download");
  const UINT finished = RegisterWindowMessageW(L"Nimbrel Update Finished");
  const UINT reload = RegisterWindowMessageW(L"Nimbrel Reload");

  ChildRun& first = Start(L"AppRunAfterWakeup");
  // The second start must find the first one's event held, so the test waits for the recorded id.
  ASSERT_TRUE(WaitForProcessId(first));
  ChildRun& second = Start(L"--AppRunAfterWakeup--");
  const int secondCode = Finish(second);
  EXPECT_EQ(secondCode, -4);
  EXPECT_LT(Seconds(Clock::now() - second.started), 4.0) << "the second start does not wait";
  // The first program is still in its wait of about ten seconds, and the second ended without
  // broadcasting.
  EXPECT_TRUE(g_received.empty());

  EXPECT_EQ(Finish(runs_.front()), 1);
  const ChildRun& run = runs_.front();
  ASSERT_EQ(g_received.size(), 4u);
  EXPECT_EQ(g_received[0].message, wakeup);
  EXPECT_EQ(g_received[1].message, abort);
  EXPECT_EQ(g_received[2].message, finished);
  EXPECT_EQ(g_received[3].message, reload);
  // WPARAM is unsigned, so the value is made signed before it is compared with -1.
  EXPECT_EQ(static_cast<LPARAM>(g_received[3].wParam), -1);
  const double first10 = Seconds(g_received[0].at - run.started);
  const double gap = Seconds(g_received[3].at - g_received[2].at);
  std::printf("wake-up: first broadcast after %.2f s, reload %.2f s after update finished, together %.2f s\n",
              first10, gap, Seconds(g_received[3].at - run.started));
  // The limits of 9.9 leave a little room around two waits of ten seconds, one before the first
  // broadcast and one before the reload. The first three messages come within a second of each
  // other.
  EXPECT_GE(first10, 9.9);
  EXPECT_LT(Seconds(g_received[2].at - g_received[0].at), 1.0);
  EXPECT_GE(gap, 9.9);

  EXPECT_TRUE(Logged("NBWake Wakeup already running"));
  EXPECT_TRUE(Logged("NB Stub called with \"AppRunAfterWakeup\""));
  EXPECT_TRUE(Logged("NB Stub called with \"--AppRunAfterWakeup--\""));
  EXPECT_TRUE(Logged("Signal_AbortDownload"));
  EXPECT_TRUE(Logged("NB Stub signalled reload"));
  EXPECT_NE(LoggedWithPrefix("Nimbrel V2.3.0 (4444) "), "");
  EXPECT_NE(LoggedWithPrefix("AvailPhys:    "), "");
  EXPECT_NE(LoggedWithPrefix("AvailVirtual: "), "");
  EXPECT_NE(LoggedWithPrefix("Power: "), "");
}

TEST_F(WakeProcessTest, LastNetworkAccessTooRecent) {
  ApplyReg("[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update]\n\"FailedUpdateWaitTime\"=dword:5\n");
  const std::string shown = SetLastNetworkAccess(3);
  EXPECT_EQ(RunToEnd(L""), -3);
  EXPECT_TRUE(Logged("NB Stub called"));
  // The last access is 3 minutes back and 5 are required. The prefix stops at 3.0 because the
  // program's start-up adds a little to the age.
  const std::string line = LoggedWithPrefix("Update/Setup utility ran too recently (3.0");
  EXPECT_NE(line, "");
  EXPECT_NE(line.find("minutes ago) - last ran " + shown + " UTC - needs to wait 5 minutes between runs"),
            std::string::npos)
      << line;
  // What a shell sees of the exit code.
  const std::string command = std::string("'") + NBWAKE_PROGRAM + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  std::printf("exit status of a too-recent run as the shell sees it: %d\n", (status >> 8) & 0xFF);
  // A shell sees only the low eight bits of the exit code: -3 becomes 256 - 3 = 253. The access
  // time is still less than five minutes old, so this run ends as the first did.
  EXPECT_EQ((status >> 8) & 0xFF, 253);
}

TEST_F(WakeProcessTest, LastNetworkAccessLongEnoughAgoOrInTheFuture) {
  // A closed window ends each run right after the retry check.
  ApplyReg(std::string(kOnNetwork) +
           "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update\\Other]\n\"StartUpdate\"=\"13:00:00\"\n"
           "\"EndUpdate\"=\"14:00:00\"\n");
  // Six minutes is enough here without a FailedUpdateWaitTime value. Exit code -4 is shared by
  // several endings, so the log has to tell which one it was.
  SetLastNetworkAccess(6);
  EXPECT_EQ(RunToEnd(L""), -4);
  EXPECT_EQ(LoggedWithPrefix("Update/Setup utility ran too recently"), "");
  EXPECT_NE(LoggedWithPrefix("Update requested, but outside refresh window."), "");

  // Both runs log the refresh window line, so the first log is removed lest it satisfy the second
  // check.
  std::filesystem::remove(root_ / "NB_nbwake.txt");
  // Minus 15 puts the last access 15 minutes ahead. The program logs its doubt about the clock but
  // goes on to the window check.
  SetLastNetworkAccess(-15);
  EXPECT_EQ(RunToEnd(L""), -4);
  EXPECT_TRUE(Logged("Current time BEFORE last download time - suspect clock is wrong"));
  EXPECT_NE(LoggedWithPrefix("Update requested, but outside refresh window."), "");
}

TEST_F(WakeProcessTest, OutsideTheRefreshWindowNamesItsStartOnTheSameDate) {
  // The window as time-of-day texts, which the wake-up program must read like the main program.
  ApplyReg(std::string(kOnNetwork) +
           "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update\\Other]\n\"StartUpdate\"=\"6:00:00\"\n"
           "\"EndUpdate\"=\"23:00:00\"\n");
  SetLocalTimeOfDay(23, 30);
  SYSTEMTIME local{};
  // Read after the zone is set, since the local date may differ from the UTC one. At 23:30 the
  // window has been closed for half an hour, and the expected text still names 06:00 of the
  // current date.
  GetLocalTime(&local);
  char expected[128];
  std::snprintf(expected, sizeof expected,
                "Update requested, but outside refresh window.  Next run time at %04d/%02d/%d 06:00",
                local.wYear, local.wMonth, local.wDay);
  EXPECT_EQ(RunToEnd(L""), -4);
  EXPECT_TRUE(Logged(expected)) << expected;
  const std::string command = std::string("'") + NBWAKE_PROGRAM + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  std::printf("exit status of a run outside the window as the shell sees it: %d\n", (status >> 8) & 0xFF);
  // In eight bits -4 is 256 - 4 = 252.
  EXPECT_EQ((status >> 8) & 0xFF, 252);
}

TEST_F(WakeProcessTest, UpdaterRunningEndsTheNetworkPath) {
  // The test holds the updater's event itself, so no updater has to run.
  CNamedEvent marker;
  ASSERT_FALSE(marker.Create(NB_EVENT_UPDATER));
  EXPECT_EQ(RunToEnd(L"network"), -4);
  EXPECT_TRUE(Logged("Update/Setup utility already running"));
  EXPECT_FALSE(ReadOptionDword(NB_PROCID_NBWAKE).has_value()) << "ends before it records itself";
}

// A second network start while the first waits ends with the first one's id; an updater that
// starts during the wait is not started again.
TEST_F(WakeProcessTest, SecondNetworkStartAndAnUpdaterStartedMeanwhile) {
  ApplyReg(kOnNetwork);
  ChildRun& first = Start(L"");
  ASSERT_TRUE(WaitForProcessId(first));
  // Copied now because RunToEnd adds to runs_, which may invalidate first.
  const DWORD firstId = first.pi.dwProcessId;
  EXPECT_EQ(RunToEnd(L"again"), -4);
  char expected[96];
  std::snprintf(expected, sizeof expected, "NBWAKE Network already running - process ID is 0x%X",
                static_cast<unsigned>(firstId));
  EXPECT_TRUE(Logged(expected)) << expected;

  // Created while the first program still waits, so its check before starting the updater finds
  // the event.
  CNamedEvent marker;
  ASSERT_FALSE(marker.Create(NB_EVENT_UPDATER));
  EXPECT_EQ(Finish(runs_.front()), -4);
  EXPECT_TRUE(Logged("Update/Setup utility already running - not re-starting it..."));
}

TEST_F(WakeProcessTest, MissingUpdaterIsLoggedAndGivesTwo) {
  ApplyReg(kOnNetwork);
  ChildRun& run = Start(L"");
  // The code is 2 here and also when the updater does start, as in the next test, so the log lines
  // tell the two apart.
  EXPECT_EQ(Finish(run), 2);
  std::printf("network path with the window open took %.2f s\n", Seconds(Clock::now() - run.started));
  EXPECT_TRUE(Logged("Failed to starting \\program files\\qorv\\nimbrel\\nbupdater.exe /cmdownload"));
  EXPECT_EQ(LoggedWithPrefix("LaunchApplication"), "");
}

TEST_F(WakeProcessTest, StartsTheUpdaterWithItsSwitch) {
  const std::filesystem::path args = InstallFakeUpdater();
  ApplyReg(kOnNetwork);
  EXPECT_EQ(RunToEnd(L""), 2);
  EXPECT_TRUE(Logged("Starting \\program files\\qorv\\nimbrel\\nbupdater.exe /cmdownload"));
  EXPECT_TRUE(Logged("LaunchApplication: \\program files\\qorv\\nimbrel\\nbupdater.exe /cmdownload"));
  std::string line;
  // The updater's file may appear only after nbwake has ended, so it is reopened up to 500 times,
  // 10 ms apart.
  for (int i = 0; i < 500 && line.empty(); ++i) {
    std::ifstream in(args);
    std::getline(in, line);
    if (line.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(line, "/cmdownload");
}

}  // namespace
