/*
 * Covers the waitable objects: events, mutexes, waits on several handles, named events shared
 * through the runtime folder, and threads. Most tests create an object, bring it into a known
 * state and probe it with a zero timeout, which tells the state without blocking. Such a probe
 * takes an auto-reset event or a mutex when it succeeds, so the order of the checks matters. The
 * named events need a fixture with its own folder, because a marker file there stands for the
 * name.
 */
#include "platform/ipc/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ipc_test_support.h"
#include "platform/ipc/ipc_internal.h"
#include "platform/ipc/thread.h"
#include "platform/testing/test_os.h"

namespace {

using namespace std::chrono_literals;

// The second argument selects manual reset and the third the starting state, so both events start
// signalled and differ only in what a wait does to them.
TEST(Events, AutoResetReleasesOneWaitManualStaysSignalled) {
  HANDLE autoEvent = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  HANDLE manual = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);  // consumed
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  CloseHandle(autoEvent);
  CloseHandle(manual);
}

TEST(Events, SetFromAnotherThreadWakesTheWait) {
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // The delay gives the main thread time to block first, so that the wait is woken and does not
  // just find the event set.
  std::thread setter([e] {
    std::this_thread::sleep_for(30ms);
    SetEvent(e);
  });
  EXPECT_EQ(WaitForSingleObject(e, 10000), WAIT_OBJECT_0);
  setter.join();
  CloseHandle(e);
}

// A pulse reaches only threads that are waiting at that moment. The loop on EventWaiters therefore
// holds it back until both are counted; a thread arriving later would sit out its 10 s and the sum
// would stay below 2.
TEST(Events, PulseReleasesTheWaitersPresentOnlyAndLeavesItReset) {
  HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> woke{0};
  std::thread a([&] { woke += WaitForSingleObject(e, 10000) == WAIT_OBJECT_0; });
  std::thread b([&] { woke += WaitForSingleObject(e, 10000) == WAIT_OBJECT_0; });
  while (plat::ipc::EventWaiters(e) < 2) std::this_thread::sleep_for(1ms);
  PulseEvent(e);
  a.join();
  b.join();
  EXPECT_EQ(woke, 2);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  CloseHandle(e);
}

TEST(Waits, AnyAllTimeoutAndFailures) {
  HANDLE a = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE b = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  HANDLE both[] = {a, b};
  // Only b is set, and its index 1 is added to WAIT_OBJECT_0.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 20), WAIT_TIMEOUT);
  SetEvent(a);
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);  // lowest index first
  // A successful wait for all reports no index. Both events are manual, so the earlier waits have
  // not used them up.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);

  auto start = std::chrono::steady_clock::now();
  ResetEvent(a);
  EXPECT_EQ(WaitForSingleObject(a, 50), WAIT_TIMEOUT);
  // Allows 5 ms less than the timeout asked for, so that small timer differences do not fail the
  // test.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 45ms);

  // One unknown handle fails the whole call, even though the other one is good.
  HANDLE bogus[] = {a, reinterpret_cast<HANDLE>(0x7777)};
  EXPECT_EQ(WaitForMultipleObjects(2, bogus, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Zero handles are an error here, while MsgWaitForMultipleObjects accepts them as a wait for
  // messages alone.
  EXPECT_EQ(WaitForMultipleObjects(0, both, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  CloseHandle(a);
  CloseHandle(b);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_FAILED);  // closed
}

// Taking a while b is still unset would lose its signal without anybody having been released, so a
// wait for all must consume both events or neither.
TEST(Waits, WaitAllTakesAutoResetEventsOnlyWhenAllAreSet) {
  HANDLE a = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  HANDLE b = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE both[] = {a, b};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);  // the failed wait-all did not consume a
  SetEvent(a);
  SetEvent(b);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);  // both consumed
  CloseHandle(a);
  CloseHandle(b);
}

TEST(Mutexes, ReentrantForTheOwnerExclusiveForOthers) {
  // Created as owned, so the hold count starts at 1 and the wait below makes it 2. Two releases
  // free the mutex, and the third finds no owner.
  HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // owner again
  DWORD other = 0;
  // Ownership belongs to the thread, so a second thread is needed to see the mutex as taken.
  std::thread([&] { other = WaitForSingleObject(m, 0); }).join();
  EXPECT_EQ(other, WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  std::thread([&] {
    other = WaitForSingleObject(m, 0);
    ReleaseMutex(m);
  }).join();
  EXPECT_EQ(other, WAIT_OBJECT_0);
  CloseHandle(m);
}

class NamedEvents : public nbtest::RuntimeDirTest {};

TEST_F(NamedEvents, SecondCreateInTheProcessSharesTheObject) {
  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, L"NBUpdater");
  ASSERT_NE(first, nullptr);
  // The last error tells a new event from an existing one, as both calls return a valid handle.
  EXPECT_EQ(GetLastError(), 0u);
  HANDLE second = CreateEventW(nullptr, FALSE, TRUE, L"NBUpdater");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  SetEvent(second);
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);  // one event behind both handles
  CloseHandle(first);
  HANDLE opened = OpenEventW(EVENT_ALL_ACCESS, FALSE, L"NBUpdater");  // the second still holds it
  EXPECT_NE(opened, nullptr);
  CloseHandle(opened);
  CloseHandle(second);
  // The name disappears with its last handle, so this also shows that no earlier handle was left
  // open.
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, L"NBUpdater"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Names with characters a file name cannot hold as they are.
  HANDLE odd = CreateEventW(nullptr, TRUE, TRUE, L"a/../b\\c d%");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  // This name lacks only the final percent sign. Turning names into file names must keep the two
  // apart.
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, L"a/../b\\c d"), nullptr);
  CloseHandle(odd);
}

TEST_F(NamedEvents, AMarkerThatCannotBeTakenFailsTheCreation) {
  // A second copy of a program must never start because its marker went unseen: a creation
  // without the cross-process marker fails, which its callers read as "already running".
  const std::filesystem::path folder = dir_;
  const std::filesystem::path notAFolder = folder / "plain-file";
  std::ofstream(notAFolder) << "x";
  // A folder stands where the marker file of the second case belongs, so that file cannot be
  // created. The blank of the event name is written as %20 in the file name.
  std::filesystem::create_directory(folder / "event-NBWAKE%20Network.lock");
  struct Case {
    const char* what;
    std::filesystem::path runtime;
    const wchar_t* name;
  };
  const Case cases[] = {
      {"runtime folder refused", notAFolder, L"NBUpdater"},
      {"marker file not creatable", folder, L"NBWAKE Network"},
  };
  for (const Case& c : cases) {
    plat::test_os::SetEnv("NIMBREL_RUNTIME_DIR", c.runtime.c_str());
    // Cleared because the round before ended with a failing OpenEventW, whose code must not be
    // mistaken for the one checked here.
    SetLastError(0);
    EXPECT_EQ(CreateEventW(nullptr, TRUE, TRUE, c.name), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << c.what;
    // Nothing of the failed attempt is left in the process to be found later.
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, c.name), nullptr) << c.what;
  }
  plat::test_os::SetEnv("NIMBREL_RUNTIME_DIR", folder.c_str());
  // The same name failed in the first case, so success here shows that only the folder was in the
  // way.
  HANDLE fine = CreateEventW(nullptr, TRUE, TRUE, L"NBUpdater");
  EXPECT_NE(fine, nullptr) << "a usable folder makes the event";
  CloseHandle(fine);
}

// The parameter carries a number in place of an address and comes back as the exit code, so 42
// goes through the whole path.
DWORD ReturnParameter(LPVOID p) { return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(p)); }

TEST(Threads, HandleIsSignalledAtExitWithTheExitCode) {
  DWORD tid = 0;
  HANDLE t = CreateThread(nullptr, 393216, ReturnParameter, reinterpret_cast<LPVOID>(42),
                          STACK_SIZE_PARAM_IS_A_RESERVATION, &tid);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(tid, 0u);
  EXPECT_NE(tid, GetCurrentThreadId());
  EXPECT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  CloseHandle(t);
}

TEST(Threads, SuspendedThreadRunsOnlyAfterResume) {
  // Static because a thread procedure is a plain function pointer and the lambda may not capture.
  // It is set again at the start since statics outlive one run of the test.
  static std::atomic<bool> ran;
  ran = false;
  HANDLE t = CreateThread(
      nullptr, 0, [](LPVOID) -> DWORD { return ran = true, 0; }, nullptr, CREATE_SUSPENDED, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, 50), WAIT_TIMEOUT);
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_FALSE(ran);
  // The answer is the suspend count before the call: 1 means that this call lets the thread go.
  EXPECT_EQ(ResumeThread(t), 1u);
  EXPECT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(ran);
  CloseHandle(t);

  // Terminated before it ran: it never runs, and ends with the given code.
  ran = false;
  t = CreateThread(
      nullptr, 0, [](LPVOID) -> DWORD { return ran = true, 0; }, nullptr, CREATE_SUSPENDED, nullptr);
  EXPECT_TRUE(TerminateThread(t, 7));
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 7u);
  EXPECT_FALSE(ran);
  CloseHandle(t);
}

// A thread stopped by force could leave locks held, so TerminateThread only waits for a grace
// time. It fails if the thread is still running then and succeeds if it ended by itself.
TEST(Threads, TerminateWaitsForTheThreadButNeverKillsIt) {
  static std::atomic<bool> stop;
  stop = false;
  auto body = [](LPVOID) -> DWORD {
    while (!stop) std::this_thread::sleep_for(1ms);
    return 3;
  };
  HANDLE t = CreateThread(nullptr, 0, body, nullptr, 0, nullptr);
  DWORD saved = plat::TerminateThreadGrace();
  plat::SetTerminateThreadGrace(50);
  EXPECT_FALSE(TerminateThread(t, 1));  // still running: left alone
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, STILL_ACTIVE);
  std::thread later([] {
    std::this_thread::sleep_for(20ms);
    stop = true;
  });
  // Raised well above the 20 ms after which the thread is told to stop, so this time the wait
  // succeeds.
  plat::SetTerminateThreadGrace(10000);
  EXPECT_TRUE(TerminateThread(t, 1));  // ended by itself within the grace
  later.join();
  GetExitCodeThread(t, &code);
  // The thread's own return value is kept, not the 1 passed to TerminateThread.
  EXPECT_EQ(code, 3u);
  plat::SetTerminateThreadGrace(saved);
  CloseHandle(t);
}

TEST(Threads, BelowNormalPriorityLowersTheThreadsNiceValue) {
  static std::atomic<int> niceSeen;
  static HANDLE go;
  // Holds the thread back until its priority has been changed, so that it reads the new nice
  // value.
  go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        WaitForSingleObject(go, 10000);
        niceSeen = plat::test_os::NiceValue(GetCurrentThreadId());
        return 0;
      },
      nullptr, 0, nullptr);
  int before = plat::test_os::NiceValue(0);
  EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_BELOW_NORMAL);
  SetEvent(go);
  WaitForSingleObject(t, 10000);
  // A nice value cannot exceed 19: starting from 0 at least 5 is expected, from 16 it is 19 and
  // not 21.
  EXPECT_GE(niceSeen.load(), std::min(before + 5, 19));
  EXPECT_EQ(plat::test_os::NiceValue(0), before);  // the process itself is untouched
  EXPECT_FALSE(SetThreadPriority(t, 7));
  CloseHandle(t);
  CloseHandle(go);
}

}  // namespace
