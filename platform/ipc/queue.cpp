// Per-thread message queues, the waits, posting, sending and retrieval.
#include <time.h>

#include <map>

#include "platform/ipc/ipc_internal.h"
#include "platform/ipc/message.h"
#include "platform/ipc/thread.h"
#include "platform/ipc/window.h"
#include "platform/ipc/window_ext.h"

namespace plat::ipc {
namespace {

// Maps thread ids to queues so that other threads can post and send. A thread is listed from its
// first CurrentQueue until ReleaseCurrentQueue; posting to a thread without an entry fails.
struct QueueTable {
  std::map<DWORD, std::shared_ptr<Queue>> queues;  // under WaitLock
};
QueueTable& Queues() {
  static QueueTable* table = new QueueTable;
  return *table;
}

// Ends the thread's queue when the thread ends.
struct QueueHolder {
  std::shared_ptr<Queue> queue;
  ~QueueHolder() {
    if (queue) ReleaseCurrentQueue();
  }
};
// Reaches the caller's own queue without a lock or a map search; its destructor is what ends the
// queue with the thread.
thread_local QueueHolder t_queue;

bool InRange(UINT message, UINT filterMin, UINT filterMax) {
  // WM_QUIT passes whatever the range, so a filtered loop still learns that it should end. A range
  // of 0 and 0 means no filter.
  if (message == WM_QUIT) return true;
  if (filterMin == 0 && filterMax == 0) return true;
  return message >= filterMin && message <= filterMax;
}

bool Matches(const MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!InRange(msg.message, filterMin, filterMax)) return false;
  if (hwnd == nullptr) return true;
  // The window value -1 asks for messages without a window, such as those from PostThreadMessageW.
  // A real window also takes the messages of its children, but not thread messages.
  if (hwnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) return msg.hwnd == nullptr;
  return msg.hwnd != nullptr && IsWindowOrChildOf(msg.hwnd, hwnd);
}

DWORD PostedBits(const Queue& q) {
  // A pending quit counts as a posted message, or a wait would sleep through PostQuitMessage.
  return (!q.posted.empty() || q.quit) ? (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE) : 0;
}

}  // namespace

DWORD MessageTime() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Milliseconds on the monotonic clock: 5 s and 250000000 ns give 5250. The cast keeps the low 32
  // bits, so the value wraps after about 49.7 days; compare times by unsigned difference.
  return static_cast<DWORD>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                            static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u);
}

Queue& CurrentQueue() {
  // First use creates and registers the queue, taking WaitLock to do so. Callers must therefore
  // not hold that lock, which is a plain std::mutex and would deadlock.
  if (!t_queue.queue) {
    auto q = std::make_shared<Queue>();
    q->threadId = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(WaitLock());
    Queues().queues[q->threadId] = q;
    t_queue.queue = q;
  }
  return *t_queue.queue;
}

std::shared_ptr<Queue> FindQueue(DWORD threadId) {
  std::lock_guard<std::mutex> lock(WaitLock());
  auto it = Queues().queues.find(threadId);
  return it == Queues().queues.end() ? nullptr : it->second;
}

void ReleaseCurrentQueue() {
  std::shared_ptr<Queue> q = t_queue.queue;
  if (!q) return;
  DestroyThreadWindows(q->threadId);
  {
    std::lock_guard<std::mutex> lock(WaitLock());
    auto it = Queues().queues.find(q->threadId);
    if (it != Queues().queues.end() && it->second == q) Queues().queues.erase(it);
    q->alive = false;
    // Marking the waiting items done releases their senders: SendToThread then sees a zero result
    // on a queue that is no longer alive and reports failure.
    for (auto& item : q->sent) item->done = true;  // senders get 0
    q->sent.clear();
    q->posted.clear();
    for (auto& s : q->sources) s.reset();
    NotifyWaitersLocked();
  }
  t_queue.queue.reset();
}

bool ServeSentMessages(Queue& queue) {
  bool served = false;
  for (;;) {
    std::shared_ptr<SentItem> item;
    {
      std::lock_guard<std::mutex> lock(WaitLock());
      if (queue.sent.empty()) return served;
      item = queue.sent.front();
      queue.sent.pop_front();
    }
    // Runs without the lock, so the window procedure can itself post, send or wait. The item has
    // already left the queue, so a nested call handles the ones behind it and not this one again.
    LRESULT r = CallWindow(item->hwnd, item->message, item->wParam, item->lParam);
    served = true;
    std::lock_guard<std::mutex> lock(WaitLock());
    item->result = r;
    item->done = true;
    NotifyWaitersLocked();
  }
}

bool PostToThread(DWORD threadId, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool front) {
  std::lock_guard<std::mutex> lock(WaitLock());
  auto it = Queues().queues.find(threadId);
  if (it == Queues().queues.end()) return false;
  MSG msg{hwnd, message, wParam, lParam, MessageTime(), {0, 0}};
  if (front)
    it->second->posted.push_front(msg);
  else
    it->second->posted.push_back(msg);
  NotifyWaitersLocked();
  return true;
}

bool SendToThread(DWORD threadId, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs,
                  LRESULT* result) {
  // Fetched before the lock below, because creating the queue takes WaitLock too. The caller needs
  // a queue of its own so that others can send to it while it waits.
  Queue& self = CurrentQueue();
  auto item = std::make_shared<SentItem>();
  item->hwnd = hwnd;
  item->message = message;
  item->wParam = wParam;
  item->lParam = lParam;
  Clock::time_point deadline = DeadlineAfter(timeoutMs);
  std::unique_lock<std::mutex> lock(WaitLock());
  auto it = Queues().queues.find(threadId);
  if (it == Queues().queues.end()) return false;
  std::shared_ptr<Queue> target = it->second;
  target->sent.push_back(item);
  NotifyWaitersLocked();
  for (;;) {
    // Besides the answer, a message sent to us must end the wait. If thread A sends to B while B
    // sends to A, each serves the other's item and both get answers; otherwise both would block.
    WaitUntil(lock, deadline, [&] { return item->done || !self.sent.empty(); });
    if (item->done) {
      if (result) *result = item->result;
      return target->alive || item->result != 0;
    }
    if (!self.sent.empty()) {
      // Whoever we wait for may itself be sending to us.
      lock.unlock();
      ServeSentMessages(self);
      lock.lock();
      continue;
    }
    if (Clock::now() >= deadline) {
      // Late answers are dropped; the receiver still handles the message.
      return false;
    }
  }
}

void DropPostedFor(HWND hwnd) {
  std::lock_guard<std::mutex> lock(WaitLock());
  for (auto& [tid, q] : Queues().queues) {
    (void)tid;
    std::erase_if(q->posted, [&](const MSG& m) { return m.hwnd == hwnd; });
  }
}

// Waits for objects, for queue input or for both. The result is WAIT_OBJECT_0 plus the index of a
// ready object, or plus count for queue input: with three handles, 2 is the last handle and 3
// means messages. A null queue waits for the objects alone.
DWORD WaitCore(const HANDLE* handles, DWORD count, bool waitAll, DWORD milliseconds, Queue* queue,
               DWORD wakeMask) {
  if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && handles == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // The shared pointers keep the objects alive through the wait even if a handle is closed
  // meanwhile; own points to the same objects without owning them.
  std::vector<std::shared_ptr<Waitable>> objects;
  std::vector<IpcWaitable*> own;
  objects.reserve(count);
  bool polling = false;
  for (DWORD i = 0; i < count; ++i) {
    auto w = LookupHandleAs<Waitable>(handles[i]);
    if (!w) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    if (auto* iw = dynamic_cast<IpcWaitable*>(w.get())) {
      own.push_back(iw);
      polling = polling || iw->NeedsPolling();
    }
    objects.push_back(std::move(w));
  }
  const DWORD self = GetCurrentThreadId();
  const Clock::time_point deadline = DeadlineAfter(milliseconds);

  std::unique_lock<std::mutex> lock(WaitLock());
  for (auto* w : own) w->BeginWait();
  struct EndWaits {
    std::vector<IpcWaitable*>& own;
    ~EndWaits() {
      for (auto* w : own) w->EndWait();
    }
  } endWaits{own};  // runs with the lock still held (declared after it)

  for (;;) {
    if (!objects.empty()) {
      if (waitAll) {
        bool all = true;
        for (auto& o : objects) all = all && o->IsSignalled(self);
        if (all) {
          bool abandoned = false;
          // Nothing is acquired until all objects are ready at once, so an incomplete round takes
          // none of them. Acquire stands first in the || so that it runs for every object, also
          // after one was found abandoned.
          for (auto& o : objects) abandoned = o->Acquire(self) || abandoned;
          return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
        }
      } else {
        for (DWORD i = 0; i < objects.size(); ++i) {
          if (objects[i]->IsSignalled(self)) {
            bool abandoned = objects[i]->Acquire(self);
            return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
          }
        }
      }
    }
    Clock::time_point wakeAt = deadline;
    // Some objects cannot announce their change, such as a process started elsewhere, so the round
    // is repeated after at most 20 ms.
    if (polling) wakeAt = std::min(wakeAt, Clock::now() + std::chrono::milliseconds(20));
    // Read before the queue and its sources are checked, so a change that comes in between shows
    // as a new number and is not slept through.
    std::uint64_t seen = WaitGeneration();
    if (queue) {
      // Sent messages end the wait whatever wakeMask says, because their senders may be blocked
      // until this thread serves them. Queue input also ends a wait for all objects early.
      if (!queue->sent.empty()) return WAIT_OBJECT_0 + count;
      if (PostedBits(*queue) & wakeMask) return WAIT_OBJECT_0 + count;
      // The copies keep the sources alive while they are asked without the lock; SetMessageSource
      // may replace them at that moment.
      std::shared_ptr<MessageSource> sources[3] = {queue->sources[0], queue->sources[1], queue->sources[2]};
      if (sources[0] || sources[1] || sources[2]) {
        lock.unlock();
        DWORD bits = 0;
        for (auto& s : sources) {
          if (!s) continue;
          bits |= s->Pending();
          wakeAt = std::min(wakeAt, s->NextChange());
        }
        lock.lock();
        if (bits & wakeMask) return WAIT_OBJECT_0 + count;
        // Something changed while the lock was open, so the objects checked above must be looked
        // at again before sleeping.
        if (WaitGeneration() != seen) continue;
      }
    }
    // Comes after the checks, so a timeout of 0 still tests everything once.
    if (Clock::now() >= deadline) return WAIT_TIMEOUT;
    if (queue && InboxOpen()) {
      // Posts from other processes are read by the thread that waits for messages.
      InboxWait wait;
      if (wait.Usable()) {
        lock.unlock();
        wait.Wait(wakeAt);
        lock.lock();
        continue;
      }
    }
    // Ends on a change or at wakeAt; the loop then finds out whether that was the real deadline or
    // just a polling step.
    WaitUntil(lock, wakeAt, [&] { return WaitGeneration() != seen; });
  }
}

}  // namespace plat::ipc

namespace plat {

// A null source empties the slot. The thread needs a queue first, which EnsureQueue gives it;
// otherwise this returns false.
bool SetMessageSource(DWORD threadId, QueueSlot slot, std::shared_ptr<MessageSource> source) {
  std::lock_guard<std::mutex> lock(WaitLock());
  auto it = ipc::Queues().queues.find(threadId);
  if (it == ipc::Queues().queues.end()) return false;
  it->second->sources[static_cast<int>(slot)] = std::move(source);
  NotifyWaitersLocked();
  return true;
}

void WakeQueue(DWORD) {
  std::lock_guard<std::mutex> lock(WaitLock());
  NotifyWaitersLocked();
}

void EnsureQueue() { ipc::CurrentQueue(); }

}  // namespace plat

using plat::ipc::Queue;

namespace {

// Keeps SendMessageW from hanging on another process that does not answer; its broadcasts use the
// same limit for each target.
constexpr DWORD kRemoteSendTimeoutMs = 5000;

bool IsBroadcast(HWND hwnd) { return hwnd == HWND_BROADCAST; }

// readInbox: take what other processes have posted first (a peek that does not wait; a wait reads
// the posts itself).
bool PeekInternal(MSG* out, HWND hwnd, UINT filterMin, UINT filterMax, bool remove, bool readInbox) {
  Queue& q = plat::ipc::CurrentQueue();
  if (readInbox && plat::ipc::InboxOpen()) plat::ipc::DrainInbox();
  // The order is fixed here: sent messages are served, then posted ones are searched, then the
  // sources in slot order, and the quit flag last, so the WM_QUIT of PostQuitMessage waits until
  // nothing else matches.
  plat::ipc::ServeSentMessages(q);
  std::shared_ptr<plat::MessageSource> sources[3];
  {
    std::lock_guard<std::mutex> lock(plat::WaitLock());
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
      if (!plat::ipc::Matches(*it, hwnd, filterMin, filterMax)) continue;
      *out = *it;
      if (remove) q.posted.erase(it);
      return true;
    }
    for (int i = 0; i < 3; ++i) sources[i] = q.sources[i];
  }
  for (auto& s : sources) {
    if (s && s->Fetch(hwnd, filterMin, filterMax, remove, out)) return true;
  }
  std::lock_guard<std::mutex> lock(plat::WaitLock());
  if (q.quit) {
    *out = MSG{
        nullptr, WM_QUIT, static_cast<WPARAM>(static_cast<intptr_t>(q.quitCode)), 0, plat::ipc::MessageTime(),
        {0, 0}};
    if (remove) q.quit = false;
    return true;
  }
  return false;
}

bool ValidFilter(HWND hwnd) {
  return hwnd == nullptr || hwnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) ||
         plat::ipc::IsOwnWindow(hwnd);
}

}  // namespace

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  if (threadId == GetCurrentThreadId()) plat::ipc::CurrentQueue();  // posting to ourselves makes ours
  if (!plat::ipc::PostToThread(threadId, nullptr, message, wParam, lParam)) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return TRUE;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {  // its data cannot outlive the call
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  if (hwnd == nullptr) return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
  if (IsBroadcast(hwnd)) {
    for (HWND w : plat::ipc::OwnTopLevelWindows())
      plat::ipc::PostToThread(plat::ipc::WindowThread(w), w, message, wParam, lParam);
    plat::ipc::RemoteBroadcastPost(message, wParam, lParam);
    return TRUE;
  }
  hwnd = reinterpret_cast<HWND>(plat::ipc::HwndValue(hwnd));
  if (plat::ipc::HwndProcess(hwnd) != GetCurrentProcessId()) {
    if (plat::ipc::RemotePost(plat::ipc::HwndProcess(hwnd), hwnd, message, wParam, lParam)) return TRUE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  DWORD tid = plat::ipc::WindowThread(hwnd);
  if (tid == 0 || !plat::ipc::PostToThread(tid, hwnd, message, wParam, lParam)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  Queue& q = plat::ipc::CurrentQueue();
  // Sets a flag instead of queueing a message, so repeated calls before it is taken leave one quit
  // with the last code.
  plat::ChangeWaitState([&] {
    q.quit = true;
    q.quitCode = exitCode;
  });
}

namespace {

// One window (not a broadcast): direct call, another thread, or another process.
bool SendOne(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result) {
  hwnd = reinterpret_cast<HWND>(plat::ipc::HwndValue(hwnd));
  if (plat::ipc::HwndProcess(hwnd) != GetCurrentProcessId()) {
    if (!plat::ipc::RemoteSend(plat::ipc::HwndProcess(hwnd), hwnd, message, wParam, lParam, timeoutMs,
                               result))
      return false;
    return true;
  }
  DWORD tid = plat::ipc::WindowThread(hwnd);
  if (tid == 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  // A window of this thread is called like a function, so timeoutMs has no effect. result must not
  // be null on this path.
  if (tid == GetCurrentThreadId()) {
    *result = plat::ipc::CallWindow(hwnd, message, wParam, lParam);
    return true;
  }
  if (!plat::ipc::SendToThread(tid, hwnd, message, wParam, lParam, timeoutMs, result)) {
    // SendToThread does not say why it failed. A window that no longer has a thread went away;
    // anything else is taken as a timeout.
    SetLastError(plat::ipc::WindowThread(hwnd) == 0 ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TIMEOUT);
    return false;
  }
  return true;
}

void SendBroadcast(UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs) {
  LRESULT ignored = 0;
  // Targets are served one after another and the timeout starts anew for each: three silent
  // processes at 5000 ms can hold the caller for 15 s.
  for (HWND w : plat::ipc::OwnTopLevelWindows()) SendOne(w, message, wParam, lParam, timeoutMs, &ignored);
  for (DWORD pid : plat::ipc::RemoteProcesses())
    plat::ipc::RemoteSend(pid, HWND_BROADCAST, message, wParam, lParam, timeoutMs, &ignored);
}

}  // namespace

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsBroadcast(hwnd)) {
    SendBroadcast(message, wParam, lParam, kRemoteSendTimeoutMs);
    return 0;
  }
  bool remote = plat::ipc::HwndProcess(hwnd) != GetCurrentProcessId();
  LRESULT result = 0;
  SendOne(hwnd, message, wParam, lParam, remote ? kRemoteSendTimeoutMs : INFINITE, &result);
  return result;
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                            DWORD_PTR* result) {
  if (IsBroadcast(hwnd)) {
    SendBroadcast(message, wParam, lParam, timeoutMs);
    if (result) *result = 0;
    return 1;
  }
  LRESULT r = 0;
  if (!SendOne(hwnd, message, wParam, lParam, timeoutMs, &r)) {
    if (GetLastError() != ERROR_INVALID_WINDOW_HANDLE) SetLastError(ERROR_TIMEOUT);
    return 0;
  }
  if (result) *result = static_cast<DWORD_PTR>(r);
  return 1;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return PeekInternal(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, true) ? TRUE : FALSE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (msg == nullptr || !ValidFilter(hwnd)) {
    SetLastError(msg == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    // -1 is neither TRUE nor FALSE, so a loop must test for > 0; a plain truth test would run on
    // with an unfilled message.
    return -1;
  }
  Queue& q = plat::ipc::CurrentQueue();
  for (;;) {
    std::uint64_t before;
    {
      std::lock_guard<std::mutex> lock(plat::WaitLock());
      // Taken before the peek, so a message that arrives during it makes the sleep below end at
      // once.
      before = plat::ipc::WaitGeneration();
    }
    if (PeekInternal(msg, hwnd, filterMin, filterMax, true, false))
      return msg->message == WM_QUIT ? FALSE : TRUE;
    if (plat::ipc::WaitCore(nullptr, 0, false, INFINITE, &q, QS_ALLINPUT) != WAIT_OBJECT_0) continue;
    // Something waits that the filter does not take: sleep until the queue changes, not spin.
    std::unique_lock<std::mutex> lock(plat::WaitLock());
    // The 10 ms limit covers sources whose input comes due by time and not through a notice.
    plat::ipc::WaitUntil(lock, plat::ipc::Clock::now() + std::chrono::milliseconds(10),
                         [&] { return plat::ipc::WaitGeneration() != before; });
  }
}

BOOL WaitMessage() {
  Queue& q = plat::ipc::CurrentQueue();
  return plat::ipc::WaitCore(nullptr, 0, false, INFINITE, &q, QS_ALLINPUT) == WAIT_FAILED ? FALSE : TRUE;
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                  DWORD flags) {
  Queue& q = plat::ipc::CurrentQueue();
  return plat::ipc::WaitCore(handles, count, (flags & MWMO_WAITALL) != 0, milliseconds, &q, wakeMask);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask) {
  return MsgWaitForMultipleObjectsEx(count, handles, milliseconds, wakeMask, waitAll ? MWMO_WAITALL : 0);
}

DWORD GetQueueStatus(UINT flags) {
  Queue& q = plat::ipc::CurrentQueue();
  std::shared_ptr<plat::MessageSource> sources[3];
  DWORD bits = 0;
  {
    std::lock_guard<std::mutex> lock(plat::WaitLock());
    bits |= plat::ipc::PostedBits(q);
    if (!q.sent.empty()) bits |= QS_SENDMESSAGE;
    for (int i = 0; i < 3; ++i) sources[i] = q.sources[i];
  }
  for (auto& s : sources)
    if (s) bits |= s->Pending();
  bits &= flags;
  // Low and high half are the same, since nothing records what is new since the last call: bit
  // 0x0008 gives 0x00080008.
  return (bits << 16) | bits;
}

namespace {

// The character of a key, or 0 for keys that give none.
wchar_t KeyCharacter(WPARAM vk) {
  // Letters come out in lower case, as no shift state is consulted: 0x41 gives 'a'. On the numeric
  // pad 0x63 gives '0' + 3 = '3'.
  if (vk >= 'A' && vk <= 'Z') return static_cast<wchar_t>(vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9') return static_cast<wchar_t>(vk);
  if (vk >= 0x60 && vk <= 0x69) return static_cast<wchar_t>('0' + (vk - 0x60));  // numeric pad
  switch (vk) {
    case 0x08:
      return L'\b';
    case 0x09:
      return L'\t';
    case 0x0D:
      return L'\r';
    case 0x1B:
      return 0x1B;
    case 0x20:
      return L' ';
    case 0x6A:
      return L'*';
    case 0x6B:
      return L'+';
    case 0x6D:
      return L'-';
    case 0x6E:
      return L'.';
    case 0x6F:
      return L'/';
    default:
      return 0;
  }
}

}  // namespace

namespace plat::ipc {
std::shared_ptr<WindowHooks> CurrentHooks();
}

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr) return FALSE;
  if (auto hooks = plat::ipc::CurrentHooks()) {
    BOOL translated = FALSE;
    if (hooks->TranslateMessage(*msg, &translated)) return translated;
  }
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  wchar_t ch = KeyCharacter(msg->wParam);
  if (ch == 0) return FALSE;
  UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  DWORD tid = msg->hwnd ? plat::ipc::WindowThread(msg->hwnd) : plat::ipc::CurrentQueue().threadId;
  if (tid == 0) return FALSE;
  // Ahead of everything already posted, as if typed right after the key went down.
  return plat::ipc::PostToThread(tid, msg->hwnd, charMessage, static_cast<WPARAM>(ch), msg->lParam, true)
             ? TRUE
             : FALSE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (msg == nullptr) return 0;
  // Must come before the window test below, because a timer with a procedure can have no window.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, static_cast<UINT_PTR>(msg->wParam), plat::ipc::MessageTime());
    return 0;
  }
  if (msg->hwnd == nullptr) return 0;
  // A window procedure runs on its window's own thread, so a message taken elsewhere is refused. A
  // window without a thread gives 0 and fails here too.
  if (plat::ipc::WindowThread(msg->hwnd) != GetCurrentThreadId()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return plat::ipc::CallWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
