/*
 * Checks the per-thread message queue: the order of delivery, filters, waits that mix handles with
 * messages, sends between threads, and attached message sources. Posted messages come first, then
 * a due timer, and WM_QUIT last. Queue state belongs to a thread, so the tests run the work on
 * short-lived threads, and tests that need a second party signal an event once its queue or window
 * exists. Sends between threads are answered only while the owner fetches messages.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "ipc_test_support.h"
#include "platform/ipc/ipc.h"
#include "platform/ipc/window_ext.h"

namespace {

using namespace std::chrono_literals;

// Each test runs its queue work on a fresh thread so that no queue state leaks between tests.
template <class F>
void OnFreshThread(F f) {
  // Joined before returning, so the function passed in may capture the caller's locals by
  // reference.
  std::thread(f).join();
}

// Takes whatever is available now without waiting and returns the message numbers in order of
// delivery. WM_QUIT is included, since PeekMessageW reports it like any other message.
std::vector<UINT> Drain() {
  std::vector<UINT> out;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) out.push_back(msg.message);
  return out;
}

TEST(Queue, PostedInOrderQuitLastFiltersAndNoRemove) {
  OnFreshThread([] {
    // Posted before the three messages on purpose: it must still come out after them.
    PostQuitMessage(3);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 1, 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 2, 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
    MSG msg;
    // PM_NOREMOVE leaves the message in place, so the first GetMessageW below returns it again.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));  // range filter skips ahead
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
    // WM_QUIT ignores the range but waits behind every posted message.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    PostQuitMessage(4);
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 4u);
    // WM_QUIT is delivered once for each PostQuitMessage, so the queue is now empty.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  });
}

TEST(Queue, FilteredGetMessageWaitsPastMessagesItDoesNotTake) {
  OnFreshThread([] {
    DWORD self = GetCurrentThreadId();
    PostThreadMessageW(self, WM_USER + 1, 0, 0);
    std::thread later([self] {
      std::this_thread::sleep_for(30ms);
      PostThreadMessageW(self, WM_USER + 9, 0, 0);
    });
    MSG msg;
    // WM_USER + 1 is already waiting but lies outside the range, so it must neither end this wait
    // nor get lost; Drain finds it afterwards.
    EXPECT_EQ(GetMessageW(&msg, nullptr, WM_USER + 9, WM_USER + 9), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 9));
    later.join();
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_USER + 1});
  });
}

TEST(Queue, PostThreadMessageNeedsAQueueAndKeepsSigns) {
  EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD tid = 0;
  WPARAM w = 0;
  LPARAM l = 0;
  std::thread receiver([&] {
    // The queue must exist before the event is set, or the post from the main thread could fail
    // like the one to the unknown thread above. The event also makes tid ready to read.
    plat::EnsureQueue();
    tid = GetCurrentThreadId();
    SetEvent(ready);
    MSG msg;
    GetMessageW(&msg, nullptr, 0, 0);
    w = msg.wParam;
    l = msg.lParam;
  });
  WaitForSingleObject(ready, 10000);
  // Negative values must cross the queue without losing their sign: -1 as WPARAM and -10 as
  // LPARAM.
  EXPECT_TRUE(PostThreadMessageW(tid, WM_USER, static_cast<WPARAM>(-1), -10));
  receiver.join();
  EXPECT_EQ(static_cast<int>(w), -1);
  EXPECT_EQ(l, -10);
  CloseHandle(ready);
}

TEST(Queue, TranslateMessageTurnsCharacterKeysIntoChars) {
  OnFreshThread([] {
    struct Case {
      WPARAM vk;
      wchar_t ch;  // 0: no WM_CHAR
    } cases[] = {{'A', L'a'}, {'7', L'7'}, {0x0D, L'\r'}, {0x20, L' '}, {0x63, L'3'}, {0x25, 0}, {0x71, 0}};
    for (const Case& c : cases) {
      // Without a window the WM_CHAR goes to this thread's own queue, where the peek below finds
      // it. 'A' gives a small a, and 0x25 gives nothing.
      MSG key{nullptr, WM_KEYDOWN, c.vk, 1, 0, {0, 0}};
      EXPECT_EQ(TranslateMessage(&key), c.ch ? TRUE : FALSE) << c.vk;
      MSG msg;
      if (c.ch) {
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(c.ch));
      }
      // Each key makes at most one character; a leftover would also upset the next round.
      EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    }
    MSG up{nullptr, WM_KEYUP, 'A', 1, 0, {0, 0}};
    EXPECT_FALSE(TranslateMessage(&up));
  });
}

TEST(MsgWait, EndsOnTheHandleOnAPostedMessageAndOnTheTimeout) {
  OnFreshThread([] {
    HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const DWORD mask = 0x3F;
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 30, mask), WAIT_TIMEOUT);

    DWORD self = GetCurrentThreadId();
    std::thread poster([self] {
      std::this_thread::sleep_for(30ms);
      PostThreadMessageW(self, WM_USER, 0, 0);
    });
    // With one handle, index 0 means the handle and index 1 means a message.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 10000, mask), WAIT_OBJECT_0 + 1);
    poster.join();
    // The wait only reports the message and leaves it queued. It has to be drained, or it would
    // end the next wait at once.
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_USER});

    std::thread setter([e] {
      std::this_thread::sleep_for(30ms);
      SetEvent(e);
    });
    // The event resets itself when this wait takes it, so the handle cannot satisfy the waits that
    // follow.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 10000, mask), WAIT_OBJECT_0);
    setter.join();

    // Waiting messages count even when they came before the wait; the mask decides which.
    PostThreadMessageW(self, WM_USER, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 0, mask), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 20, QS_TIMER), WAIT_TIMEOUT);
    Drain();
    // No handles at all: a pure message wait.
    PostQuitMessage(0);
    // With zero handles the index for a message is 0 as well, so the result is plain
    // WAIT_OBJECT_0. A pending quit counts as input.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    Drain();
    CloseHandle(e);
  });
}

// WM_USER answers twice wParam, plus 1 as thread ids are not 0: 21 gives 43. WM_USER + 1 with a
// window in wParam sends 20 there, gets 41 and answers 42.
LRESULT CALLBACK EchoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER)
    return static_cast<LRESULT>(wParam) * 2 + static_cast<LRESULT>(GetCurrentThreadId() != 0);
  if (message == WM_USER + 1) {  // sends back to the window named in wParam while the sender waits
    return SendMessageW(reinterpret_cast<HWND>(wParam), WM_USER, 20, 0) + 1;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Owns a window on a thread of its own; hwnd is set once the constructor returns. The destructor
// joins, so a pumping thread must have been sent WM_QUIT by then, or the join never ends.
struct WindowThread {
  HWND hwnd = nullptr;
  std::thread thread;
  explicit WindowThread(const wchar_t* cls, bool pump = true) {
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread = std::thread([this, cls, ready, pump] {
      hwnd = CreateWindowW(cls, L"worker", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
      SetEvent(ready);
      // Never fetches a message, so sends to this window stay unanswered. The 300 ms outlast the
      // 50 ms timeout of the sender.
      if (!pump) {
        std::this_thread::sleep_for(300ms);
        DestroyWindow(hwnd);
        return;
      }
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      DestroyWindow(hwnd);
    });
    WaitForSingleObject(ready, 10000);
    CloseHandle(ready);
  }
  ~WindowThread() { thread.join(); }
};

// Its windows are listed like any top-level window: in a folder of the test's own.
class CrossThread : public nbtest::RuntimeDirTest {
 protected:
  // Runs once for the suite, as the class registration lasts as long as the process while the
  // runtime folder changes with each test.
  static void SetUpTestSuite() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = EchoProc;
    wc.lpszClassName = L"EchoWindow";
    RegisterClassW(&wc);
  }
};

TEST_F(CrossThread, SendWaitsForTheOwnerThreadsAnswer) {
  WindowThread worker(L"EchoWindow");
  EXPECT_EQ(SendMessageW(worker.hwnd, WM_USER, 21, 0), 43);
  // The owner sends back to us while we wait: served, no deadlock.
  WindowThread second(L"EchoWindow");
  OnFreshThread([&] {
    HWND mine = CreateWindowW(L"EchoWindow", L"mine", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // This thread is blocked in the send, yet it must run EchoProc for its own window, or both
    // threads would wait for each other.
    EXPECT_EQ(SendMessageW(second.hwnd, WM_USER + 1, reinterpret_cast<WPARAM>(mine), 0), 42);
    DestroyWindow(mine);
  });
  // Ends both message loops; the destructors that run next join those threads.
  PostMessageW(worker.hwnd, WM_QUIT, 0, 0);
  PostMessageW(second.hwnd, WM_QUIT, 0, 0);
}

TEST_F(CrossThread, SendTimeoutWhenTheOwnerDoesNotPump) {
  WindowThread idle(L"EchoWindow", false);
  DWORD_PTR result = 99;
  EXPECT_EQ(SendMessageTimeoutW(idle.hwnd, WM_USER, 1, 0, SMTO_NORMAL, 50, &result), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  // A send that timed out must leave the caller's result variable alone.
  EXPECT_EQ(result, 99u);
}

// A source as platform/win attaches one: a timer message that falls due later.
struct TimerSource : plat::MessageSource {
  std::chrono::steady_clock::time_point due;
  std::atomic<int> fetched{0};
  // Reports the timer from its due time until it has been fetched once with removal.
  DWORD Pending() override { return std::chrono::steady_clock::now() >= due && fetched == 0 ? QS_TIMER : 0; }
  bool Fetch(HWND, UINT, UINT, bool remove, MSG* msg) override {
    if (!Pending()) return false;
    *msg = MSG{nullptr, WM_TIMER, 126, 0, 0, {0, 0}};
    if (remove) ++fetched;
    return true;
  }
  // Tells the wait when Pending may change, so that it can wake by itself with no message being
  // posted.
  std::chrono::steady_clock::time_point NextChange() override { return due; }
};

TEST(Sources, TimerSourceComesAfterPostedAndWakesTheWaitWhenDue) {
  OnFreshThread([] {
    plat::EnsureQueue();
    auto source = std::make_shared<TimerSource>();
    source->due = std::chrono::steady_clock::now() + 50ms;
    ASSERT_TRUE(plat::SetMessageSource(GetCurrentThreadId(), plat::QueueSlot::Timer, source));
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_TIMER), WAIT_OBJECT_0);
    // Guards against a wait that ends early; the 5000 ms limit above is far longer than the 50 ms
    // until the timer is due.
    EXPECT_GE(std::chrono::steady_clock::now(), source->due);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
    PostQuitMessage(0);
    // The quit was posted before this drain and the timer was already due, yet the timer comes
    // between the posted message and the quit.
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_USER, WM_TIMER, WM_QUIT}));
    plat::SetMessageSource(GetCurrentThreadId(), plat::QueueSlot::Timer, nullptr);
  });
}

}  // namespace
