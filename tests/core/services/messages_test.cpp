/*
 * Tests how the programs talk to and control each other: registered window messages, a wait that
 * keeps the message queue moving, named events that mark a running instance, program starts, and
 * the abort of a download. Windows made by the fixture pass what they get to RecordingProc, which
 * appends to g_received; tests then compare that list for count and order. Posted messages reach
 * it only when the queue is pumped, by DrainQueue or by the wait under test. The process tests
 * copy a helper program under the names of the real ones and check which of them are ended.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "core/msg_wait.h"
#include "core/named_event.h"
#include "core/processes.h"
#include "core/registry_access.h"
#include "core/shared_string.h"
#include "core/window_messages.h"
#include "platform/ipc/ipc.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wformat.h"
#include "platform/testing/test_os.h"
#include "platform/win/backend.h"
#include "services_fixture.h"
#include "tests/support/child_processes.h"

namespace {

struct Received {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
};
// Global because the window procedure has no link to the fixture; SetUp clears it. Dispatched
// messages come from RecordingProc, WM_QUIT from DrainQueue.
std::vector<Received> g_received;

// Registered window messages have ids from 0xC000 up. Only those and the tests' own WM_USER + 1
// are kept, so that creation and other system messages do not upset the exact counts.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= 0xC000 || message == WM_USER + 1) g_received.push_back({hwnd, message, wParam});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class MessagesTest : public nbtest::DeviceRootTest {
 protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    // The ids are globals; without the reset, those registered under one profile would still be
    // set when the next test expects zeros.
    ResetNimbrelMessagesForTest();
    g_received.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &RecordingProc;
    wc.lpszClassName = L"NbCoreServicesTest";
    // Runs before each test while the class is never unregistered here, so the result of a
    // repeated call is not checked.
    RegisterClassW(&wc);
  }
  void TearDown() override {
    for (HWND window : windows_) DestroyWindow(window);
    // Empties the thread's queue, which all the tests share, so that leftovers are not delivered
    // during the next one.
    DrainQueue();
    g_TerminateWindowTitle.Release();
    g_hWndToSpare = nullptr;
    DeviceRootTest::TearDown();
  }
  // The window is noted in windows_, and TearDown destroys it; tests must not destroy it
  // themselves.
  HWND MakeWindow(const wchar_t* title) {
    HWND window =
        CreateWindowExW(0, L"NbCoreServicesTest", title, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    windows_.push_back(window);
    return window;
  }
  // Retrieves (and records through dispatch) everything queued for this thread.
  static void DrainQueue() {
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // WM_QUIT is not delivered to a window procedure by dispatching, so it is recorded here. The
      // loop goes on after it, since messages behind it must be drained too.
      if (msg.message == WM_QUIT) {
        g_received.push_back({msg.hwnd, WM_QUIT, msg.wParam});
        continue;
      }
      DispatchMessageW(&msg);
    }
  }
  std::vector<HWND> windows_;
};

TEST_F(MessagesTest, RegistrationIsIdempotentAndFollowsTheProfile) {
  SetCoreProfile(CoreProgram::NbWake);
  RegisterNimbrelMessages();
  EXPECT_NE(m_NB_Msg_ShutdownNow, 0u);
  EXPECT_NE(m_NB_Msg_UnloadDLLResources, 0u);
  // The small wake program gets the shared messages but not these three, whose ids stay 0.
  EXPECT_EQ(m_BX_Msg_LocationAndSelectedTabChanged, 0u);
  EXPECT_EQ(m_BX_Msg_LocationAndSkinChanged, 0u);
  EXPECT_EQ(m_NB_Msg_GPSPositionUpdate, 0u);
  const UINT reload = m_NB_Msg_ReloadWeatherData;

  SetCoreProfile(CoreProgram::Brevix);
  RegisterNimbrelMessages();
  RegisterNimbrelMessages();
  // Neither the change of profile nor the repeated call may alter an id: other programs find the
  // same number by registering the same text.
  EXPECT_EQ(m_NB_Msg_ReloadWeatherData, reload);
  EXPECT_EQ(m_NB_Msg_ReloadWeatherData, RegisterWindowMessageW(L"Nimbrel Reload"));
  EXPECT_EQ(m_BX_Msg_LocationAndSkinChanged, RegisterWindowMessageW(L"Brevix Location and Skin Changed"));
  EXPECT_EQ(m_NB_Msg_GPSPositionUpdate, RegisterWindowMessageW(L"Nimbrel GPS Position Update"));
  const UINT* ids[] = {&m_NB_Msg_Update_Started,
                       &m_NB_Msg_Updating,
                       &m_NB_Msg_Update_Finished,
                       &m_NB_Msg_HomeForecastUpdated,
                       &m_NB_Msg_ReloadWeatherData,
                       &m_NB_Msg_ShutdownNow,
                       &m_NB_Msg_AbortDownload,
                       &m_NB_Msg_Options_Changed,
                       &m_NB_Msg_Default_Location_Changed,
                       &m_NB_Msg_Location_Changed,
                       &m_NB_Msg_Device_Wakeup,
                       &m_NB_Msg_RedrawAllViews,
                       &m_BX_Msg_LocationAndSelectedTabChanged,
                       &m_BX_Msg_LocationAndSkinChanged,
                       &m_NB_Msg_GPSPositionUpdate,
                       &m_NB_Msg_NotifyAlertsHaveBeenUpdated,
                       &m_NB_Msg_UnloadDLLResources};
  // Compares each of the 136 pairs of the 17 ids. Two messages registered under one text would be
  // equal, and so would two left at 0.
  for (size_t i = 0; i < std::size(ids); ++i) {
    for (size_t j = i + 1; j < std::size(ids); ++j) EXPECT_NE(*ids[i], *ids[j]) << i << " " << j;
  }
}

TEST_F(MessagesTest, WaitEndsOnHandleTimeoutAndFlags) {
  // An auto-reset event, not signalled at first: the wait that it ends also uses up the signal, so
  // the next wait on the same handle can run into its timeout.
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::atomic<bool> stop{false};
  std::atomic<bool> run{true};

  SetEvent(event);
  auto start = std::chrono::steady_clock::now();
  WindowsFriendlyMsgWait(&stop, &run, event, 60000);
  // The bound of 30 seconds lies far below the 60 second timeout, so a slow machine passes but a
  // wait that ran out does not.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30))
      << "handle did not end the wait";

  start = std::chrono::steady_clock::now();
  WindowsFriendlyMsgWait(&stop, &run, event, 50);
  // Asks for 45 of the 50 milliseconds, to leave room for timer rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));

  run = false;
  start = std::chrono::steady_clock::now();
  WindowsFriendlyMsgWait(&stop, &run, event, 60000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "cleared run flag";
  run = true;

  // The stop flag alone, the event never signalled: set before the call, it ends the wait at
  // once; set while the wait runs, it ends the wait at the next wake-up, here a message that
  // would not end it by itself (the control below shows that).
  stop = true;
  start = std::chrono::steady_clock::now();
  WindowsFriendlyMsgWait(&stop, &run, event, 60000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "stop flag set before";
  stop = false;

  const DWORD waiter = GetCurrentThreadId();
  start = std::chrono::steady_clock::now();
  // The flag is set before the message is posted, so the wake-up finds it. The sleep lets the wait
  // begin first; should it begin later, the flag already set ends it at once, and the test still
  // passes.
  std::thread flagger([&] {
    Sleep(20);
    stop = true;
    PostThreadMessageW(waiter, WM_NULL, 0, 0);
  });
  WindowsFriendlyMsgWait(&stop, &run, event, 60000);
  flagger.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "stop flag set during";
  // Rules out the event as the cause: had it been signalled, this zero-length wait would succeed.
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the event was never set";

  stop = false;
  PostThreadMessageW(waiter, WM_NULL, 0, 0);
  start = std::chrono::steady_clock::now();
  // The control: the same message with the stop flag clear, so the wait has to last its full 200
  // milliseconds.
  WindowsFriendlyMsgWait(&stop, &run, event, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190))
      << "the message alone must not end the wait";
  EXPECT_FALSE(stop.load());
  CloseHandle(event);
}

TEST_F(MessagesTest, WaitConsumesQuitAndAbortAndDispatchesTheRest) {
  RegisterNimbrelMessages();
  HWND window = MakeWindow(L"waiter");
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  struct Case {
    UINT ending;  // 0: the message does not end the wait
    bool quit;
  };
  for (const Case& c :
       {Case{m_NB_Msg_AbortDownload, false}, Case{m_NB_Msg_ShutdownNow, false}, Case{0, true}}) {
    g_received.clear();
    std::atomic<bool> stop{false};
    // The ending message is posted between two ordinary ones, which shows both that earlier
    // messages are dispatched and that later ones are left in the queue.
    PostMessageW(window, WM_USER + 1, 7, 0);
    PostMessageW(window, c.quit ? static_cast<UINT>(WM_QUIT) : c.ending, 0, 0);
    PostMessageW(window, WM_USER + 1, 8, 0);
    // No run flag is passed here; the wait accepts null for it and reports the ending message by
    // setting the stop flag.
    WindowsFriendlyMsgWait(&stop, nullptr, event, 60000);
    EXPECT_TRUE(stop.load());
    // The first message was dispatched; the ending one was consumed; the last one still waits.
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].wParam, 7u);
    DrainQueue();
    // Only the message with 8 is added. An ending message left in the queue would have been
    // recorded by this drain as well and made the count 3.
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[1].wParam, 8u);
  }
  // The quit request of PostQuitMessage comes after the posted messages, and ends the wait too.
  g_received.clear();
  std::atomic<bool> stop{false};
  PostQuitMessage(0);
  PostMessageW(window, WM_USER + 1, 9, 0);
  WindowsFriendlyMsgWait(&stop, nullptr, event, 60000);
  EXPECT_TRUE(stop.load());
  ASSERT_EQ(g_received.size(), 1u);
  // The 9 was posted after PostQuitMessage and is still dispatched first, because the quit request
  // is only handed out once no posted messages are left.
  EXPECT_EQ(g_received[0].wParam, 9u);
  CloseHandle(event);
}

TEST_F(MessagesTest, TerminateUpdaterWindowsAsksOnlyExactTitles) {
  RegisterNimbrelMessages();
  HWND updater = MakeWindow(L"NBUpdater");
  HWND longer = MakeWindow(L"NBUpdaterX");
  HWND spared = MakeWindow(L"NBUpdater");
  // The callback is passed 0, so it takes the title and the window to leave out from these
  // globals; both must be set before the enumeration.
  g_TerminateWindowTitle = L"NBUpdater";
  g_hWndToSpare = spared;
  EnumWindows(&TerminateUpdaterWindowsProc, 0);
  DrainQueue();
  // One window gets two messages, the abort and then the quit. NBUpdaterX only starts with the
  // title, and the spared window is exempt by its handle although its title matches.
  ASSERT_EQ(g_received.size(), 2u);
  EXPECT_EQ(g_received[0].hwnd, updater);
  EXPECT_EQ(g_received[0].message, m_NB_Msg_AbortDownload);
  EXPECT_EQ(g_received[1].hwnd, updater);
  EXPECT_EQ(g_received[1].message, static_cast<UINT>(WM_QUIT));
  (void)longer;
}

TEST_F(MessagesTest, NamedEventMarksAHolderInAnotherProcess) {
  const wchar_t* name = L"NB core services test event";
  EXPECT_FALSE(ProbeNamedEvent(name));

  CNamedEvent own;
  // Create answers whether another holder was there already, so false is the good result for a
  // first instance.
  EXPECT_FALSE(own.Create(name));
  EXPECT_FALSE(own.Create(name)) << "second Create on a holder creates nothing";
  EXPECT_TRUE(ProbeNamedEvent(name));
  own.Close();
  EXPECT_FALSE(ProbeNamedEvent(name));

  // CreateProcessW may write to its command line, hence the modifiable string.
  std::wstring line = plat::FormatString(L"hold \"%s\" 20000", name);
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessW(plat::Utf8ToWide(NB_CORE_TEST_HELPER).c_str(), line.data(), nullptr, nullptr,
                             FALSE, 0, nullptr, nullptr, nullptr, &child));
  bool held = false;
  // The child needs time to start and create its event, so this polls for up to 500 times 10
  // milliseconds, about 5 seconds.
  for (int i = 0; i < 500 && !held; ++i) {
    held = ProbeNamedEvent(name);
    if (!held) Sleep(10);
  }
  EXPECT_TRUE(held);
  CNamedEvent other;
  EXPECT_TRUE(other.Create(name));
  // This process's own event would make the last probe true, so it is closed before the child is
  // ended.
  other.Close();
  TerminateProcess(child.hProcess, 1);
  // Termination is only requested by the call above; the probe must wait until the process is
  // gone. The event has to vanish with it, though the child never closed it.
  WaitForSingleObject(child.hProcess, 10000);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  EXPECT_FALSE(ProbeNamedEvent(name));
}

TEST_F(MessagesTest, NamedEventWithoutAUsableRuntimeFolderCountsAsHeld) {
  // Failing closed: were the marker left out, a second nbwake or updater would start beside the
  // first one.
  const char* saved = std::getenv("NIMBREL_RUNTIME_DIR");
  // Copied at once, since changing the environment can invalidate the pointer returned by getenv.
  const std::string restore = saved ? saved : "";
  const std::filesystem::path file = root_ / "not-a-folder";
  // A regular file where the folder should be, so that no marker can be created below it.
  std::ofstream(file) << "x";
  plat::test_os::SetEnv("NIMBREL_RUNTIME_DIR", file.c_str());
  CNamedEvent event;
  // Reported as held although nothing was opened, which IsOpen tells apart.
  EXPECT_TRUE(event.Create(L"NB core services refused event"));
  EXPECT_FALSE(event.IsOpen());
  EXPECT_TRUE(ProbeNamedEvent(L"NB core services refused event"));
  if (saved)
    plat::test_os::SetEnv("NIMBREL_RUNTIME_DIR", restore.c_str());
  else
    plat::test_os::UnsetEnv("NIMBREL_RUNTIME_DIR");
  // With the old setting back the name is free, so the refused Create left no marker behind.
  EXPECT_FALSE(ProbeNamedEvent(L"NB core services refused event"));
}

// Counts across several launches, so a box shown once too often is noticed as well as a missing
// one.
int g_boxes = 0;
int CountingBox(const wchar_t* text, const wchar_t* caption, UINT) {
  ++g_boxes;
  EXPECT_STREQ(caption, L"Nimbrel Error");
  EXPECT_STREQ(text, L"Nimbrel component missing.\nInstallation Error\nPlease re-install Nimbrel");
  return 1;
}

TEST_F(MessagesTest, LaunchApplicationChecksAndStarts) {
  SetLaunchMessageBox(&CountingBox);
  g_boxes = 0;
  EXPECT_FALSE(
      LaunchApplication(L"\\program files\\qorv\\nimbrel\\nbupdater.exe", L"/automaticdownload", true));
  // The program file is not there, and the check was asked for, so exactly one box appears. The
  // two launches below must leave the count at 1.
  EXPECT_EQ(g_boxes, 1);
  // Without the check the start is tried (and fails) without a box.
  EXPECT_FALSE(
      LaunchApplication(L"\\program files\\qorv\\nimbrel\\nbupdater.exe", L"/automaticdownload", false));
  // The stub never checks.
  SetCoreProfile(CoreProgram::NbWake);
  EXPECT_FALSE(LaunchApplication(L"\\program files\\qorv\\nimbrel\\nbupdater.exe", L"/cmdownload", true));
  EXPECT_EQ(g_boxes, 1);
  SetCoreProfile(CoreProgram::Brevix);

  const std::filesystem::path out = root_ / "echo.txt";
  std::filesystem::create_directories(Host(L"\\bin"));
  std::filesystem::copy_file(NB_CORE_TEST_HELPER, Host(L"\\bin\\helper"));
  const std::wstring helper = L"\\bin\\helper";
  const std::wstring args = L"echo " + out.wstring() + L" /manualdownloadweather 3";
  EXPECT_TRUE(LaunchApplication(helper.c_str(), args.c_str(), true));
  std::string echoed;
  // The launch returns without waiting for the program, so the output file is polled for about 5
  // seconds until it has a first line.
  for (int i = 0; i < 500 && echoed.empty(); ++i) {
    std::ifstream in(out);
    std::getline(in, echoed);
    if (echoed.empty()) Sleep(10);
  }
  // Everything after the file name must arrive unchanged, including the slash option and its
  // number.
  EXPECT_EQ(echoed, "/manualdownloadweather 3");
  EXPECT_EQ(g_boxes, 1);
  SetLaunchMessageBox(nullptr);
}

// Without a test hook the user is shown the platform's box, not nothing.
TEST_F(MessagesTest, MissingComponentShowsThePlatformsBoxByDefault) {
  SetLaunchMessageBox(nullptr);
  std::vector<std::wstring> captions;
  // Called with the box's window while it is open, the only time its caption can be read. The
  // handler refers to a local vector, so it has to be removed before the test returns.
  plat::win::SetModalIdleHandler([&captions](HWND box) {
    wchar_t caption[128] = {};
    GetWindowTextW(box, caption, 128);
    captions.push_back(caption);
  });
  EXPECT_FALSE(
      LaunchApplication(L"\\program files\\qorv\\nimbrel\\nbupdater.exe", L"/automaticdownload", true));
  plat::win::SetModalIdleHandler(nullptr);
  ASSERT_EQ(captions.size(), 1u);
  EXPECT_FALSE(captions[0].empty());
}

TEST_F(MessagesTest, OpenDocumentHandsTheTargetToTheShellAsItIs) {
  std::vector<std::string> opened;
  plat::SetShellOpenLauncher([&opened](const std::string& target) {
    opened.push_back(target);
    // The launcher's nonzero answer for the first target counts as opened, its 0 for the second as
    // a failure.
    return opened.size() == 1 ? 4242 : 0;
  });
  EXPECT_TRUE(OpenDocument(L"https://example.org/passes?lat=51.5&loc=K\u00f6ln Hbf"));
  EXPECT_FALSE(OpenDocument(L"https://example.org/second"));
  EXPECT_FALSE(OpenDocument(nullptr));
  plat::SetShellOpenLauncher(nullptr);
  // Three calls but two targets: null is refused before the launcher is reached.
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], "https://example.org/passes?lat=51.5&loc=K\xC3\xB6ln Hbf");
}

// Adds real child processes to the message fixture. Each runs the test helper, copied under a
// program name into the install folder, because both name and location decide whether a process
// may be ended.
class ProcessTerminationTest : public MessagesTest {
 protected:
  // Starts the helper under a program name inside the install folder.
  PROCESS_INFORMATION Start(const std::wstring& program) {
    const std::filesystem::path target = Host(L"\\program files\\qorv\\nimbrel\\" + program);
    std::filesystem::create_directories(target.parent_path());
    // A test may start the same program twice; copying onto the existing file would throw.
    if (!std::filesystem::exists(target)) std::filesystem::copy_file(NB_CORE_TEST_HELPER, target);
    return started_.Start(L"\\program files\\qorv\\nimbrel\\" + program + L".exe", L"sleep 60000");
  }
  // Waits up to 5 seconds. The exit code is written only if the process ended, so callers look at
  // it after a true result.
  static bool Ended(const PROCESS_INFORMATION& info, DWORD* code) {
    if (WaitForSingleObject(info.hProcess, 5000) != WAIT_OBJECT_0) return false;
    GetExitCodeProcess(info.hProcess, code);
    return true;
  }
  void TearDown() override {
    // Helpers that a test left sleeping are ended before the base fixture is torn down.
    started_.EndAll();
    MessagesTest::TearDown();
  }
  nbtest::ChildProcesses started_;
};

TEST_F(ProcessTerminationTest, TerminateProcessByIdEndsOursOnly) {
  PROCESS_INFORMATION child = Start(L"nbupdater");
  // The refusals come first, while the child is still running, so the success below shows that
  // none of them harmed it.
  EXPECT_FALSE(TerminateProcessById(child.dwProcessId, L"about")) << "the pid names another program";
  EXPECT_FALSE(TerminateProcessById(0));
  EXPECT_FALSE(TerminateProcessById(GetCurrentProcessId()));
  EXPECT_TRUE(TerminateProcessById(child.dwProcessId));
  DWORD code = 0;
  ASSERT_TRUE(Ended(child, &code));
  // The exit code 999 shows that the child was ended by this call and did not finish on its own.
  EXPECT_EQ(code, 999u);
  EXPECT_FALSE(TerminateProcessById(child.dwProcessId));
}

TEST_F(ProcessTerminationTest, AStrangerWithOurProgramsNameIsLeftAlone) {
  // A process of the same user whose file is called nbupdater but is not the installed updater:
  // its id in the abort's values must not get it killed.
  const std::filesystem::path elsewhere = root_.parent_path() / (root_.filename().string() + "_elsewhere");
  // A folder beside the device root, so the copy has the right file name but lies outside the
  // install folder.
  std::filesystem::create_directories(elsewhere);
  std::filesystem::copy_file(NB_CORE_TEST_HELPER, elsewhere / "nbupdater");
  std::wstring line = L"sleep 60000";
  PROCESS_INFORMATION stranger{};
  ASSERT_TRUE(CreateProcessW((elsewhere / "nbupdater").wstring().c_str(), line.data(), nullptr, nullptr,
                             FALSE, 0, nullptr, nullptr, nullptr, &stranger));
  // Handed to the fixture, as this process is meant to survive the test and must be ended by
  // TearDown.
  started_.Adopt(stranger);
  // Run from the stranger's folder: a name resolved from the current folder would find it.
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere);
  EXPECT_FALSE(TerminateProcessById(stranger.dwProcessId, L"nbupdater"));
  ASSERT_TRUE(RegCreateWriteDword(NB_REG_KEY, L"ProcID_NBUpdater_Download", stranger.dwProcessId));
  Signal_AbortDownload();
  // Restored before the folder is removed and before later tests depend on it.
  std::filesystem::current_path(cwd);
  // Still running after 200 milliseconds: neither the direct call nor the abort with the recorded
  // id touched it.
  EXPECT_EQ(WaitForSingleObject(stranger.hProcess, 200), static_cast<DWORD>(WAIT_TIMEOUT));

  // The installed updater is ours.
  PROCESS_INFORMATION installed = Start(L"nbupdater");
  // The same name passes when the file is the one in the install folder, so the refusals above
  // were due to location.
  EXPECT_TRUE(TerminateProcessById(installed.dwProcessId, L"nbupdater"));
  DWORD code = 0;
  EXPECT_TRUE(Ended(installed, &code));
  std::error_code ignored;
  std::filesystem::remove_all(elsewhere, ignored);
}

TEST_F(ProcessTerminationTest, SignalAbortDownloadStopsTheRecordedProcessesAndBroadcasts) {
  RegisterNimbrelMessages();
  MakeWindow(L"main");
  PROCESS_INFORMATION download = Start(L"nbupdater");
  PROCESS_INFORMATION wake = Start(L"nbwake");
  PROCESS_INFORMATION wrongName = Start(L"nbwake");
  ASSERT_TRUE(RegCreateWriteDword(NB_REG_KEY, L"ProcID_NBUpdater_Download", download.dwProcessId));
  ASSERT_TRUE(RegCreateWriteDword(NB_REG_KEY, L"ProcID_NBWake", wake.dwProcessId));
  ASSERT_TRUE(RegCreateWriteDword(NB_REG_KEY, L"ProcID_About", wrongName.dwProcessId));
  // An id of 0 stands in the registry without a process behind it and must not stop the abort from
  // handling the others.
  ASSERT_TRUE(RegCreateWriteDword(NB_REG_KEY, L"ProcID_NBUpdater_TestComms", 0));

  Signal_AbortDownload();
  DWORD code = 0;
  EXPECT_TRUE(Ended(download, &code));
  EXPECT_EQ(code, 999u);
  EXPECT_TRUE(Ended(wake, &code));
  EXPECT_EQ(WaitForSingleObject(wrongName.hProcess, 200), static_cast<DWORD>(WAIT_TIMEOUT))
      << "ProcID_About named a process that is not the About program";
  DWORD stillThere = 0;
  // The abort ends the process but leaves its recorded id in place, so such a value may be stale
  // and is no proof of a running program.
  EXPECT_TRUE(RegReadDword(HKEY_CURRENT_USER, NB_REG_KEY, L"ProcID_NBWake", &stillThere));

  DrainQueue();
  std::vector<UINT> order;
  for (const Received& r : g_received) order.push_back(r.message);
  // The order matters to receivers: abort first, then the end of the update, then the reload of
  // the data.
  const std::vector<UINT> expected = {m_NB_Msg_AbortDownload, m_NB_Msg_Update_Finished,
                                      m_NB_Msg_ReloadWeatherData};
  EXPECT_EQ(order, expected);
  ASSERT_EQ(g_received.size(), 3u);
  // The cast keeps the low 32 bits, so -1 is recognised whether or not it was widened with its
  // sign.
  EXPECT_EQ(static_cast<LONG>(g_received[2].wParam), -1);
}

}  // namespace
