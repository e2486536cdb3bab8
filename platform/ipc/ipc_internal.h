// Shared insides of the ipc layer (not for use outside platform/ipc).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ipc/message.h"
#include "platform/ipc/sync.h"
#include "platform/ipc/window.h"
#include "platform/ipc/window_ext.h"
#include "platform/ipc/wire.h"
#include "platform/sys/log_line.h"

namespace plat::ipc {

using Clock = std::chrono::steady_clock;
class FileDescriptor;

// ---- waits -------------------------------------------------------------------------------
std::condition_variable& WaitCv();
// Bumped (under WaitLock) by every change a wait may care about.
std::uint64_t WaitGeneration();

Clock::time_point DeadlineAfter(DWORD milliseconds);  // max() for INFINITE
// Waits on cv until pred or deadline; handles the infinite deadline.
template <class Pred>
bool WaitUntil(std::unique_lock<std::mutex>& lock, Clock::time_point deadline, Pred pred) {
  if (deadline == Clock::time_point::max()) {
    WaitCv().wait(lock, pred);
    return true;
  }
  return WaitCv().wait_until(lock, deadline, pred);
}

// Waitables of this layer that want to know about waits.
class IpcWaitable : public Waitable {
 public:
  // Under WaitLock, around each wait that names the object.
  virtual void BeginWait() {}
  virtual void EndWait() {}
  // Changes that nobody announces (another process ending): the wait looks again every 20 ms.
  virtual bool NeedsPolling() const { return false; }
};

// How many waits name the event now (tests that must know the waiters are in place).
int EventWaiters(HANDLE event);

struct Queue;
// The core of every wait: objects (any or all), and when queue is given, the queue's messages
// matching wakeMask. Returns WAIT_* codes (WAIT_OBJECT_0 + count for messages).
DWORD WaitCore(const HANDLE* handles, DWORD count, bool waitAll, DWORD milliseconds, Queue* queue,
               DWORD wakeMask);

// ---- queues -------------------------------------------------------------------------------
struct SentItem {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool done = false;
};

struct Queue {
  DWORD threadId = 0;
  bool alive = true;
  // All under WaitLock.
  std::deque<std::shared_ptr<SentItem>> sent;
  std::deque<MSG> posted;
  bool quit = false;
  int quitCode = 0;
  std::shared_ptr<MessageSource> sources[3];
};

// The calling thread's queue, made when missing.
Queue& CurrentQueue();
// Another thread's queue, null when it has none.
std::shared_ptr<Queue> FindQueue(DWORD threadId);
// The calling thread's queue ends (thread exit): windows go, waiting senders are released.
void ReleaseCurrentQueue();
// Serves the messages sent to the calling thread; true when it served any.
bool ServeSentMessages(Queue& queue);
bool PostToThread(DWORD threadId, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool front = false);
// Sends to a window of another thread of this process; false on timeout or a gone thread.
bool SendToThread(DWORD threadId, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs,
                  LRESULT* result);
void DropPostedFor(HWND hwnd);
DWORD MessageTime();

// ---- windows ------------------------------------------------------------------------------
std::uintptr_t HwndValue(HWND hwnd);  // the low bit cleared
DWORD HwndProcess(HWND hwnd);         // process id part of a handle
bool IsOwnWindow(HWND hwnd);
DWORD WindowThread(HWND hwnd);  // 0 when not our window
// Calls the window's procedure (caller's thread must own it); 0 when gone.
LRESULT CallWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
std::vector<HWND> OwnTopLevelWindows();
void DestroyThreadWindows(DWORD threadId);
bool IsWindowOrChildOf(HWND hwnd, HWND filter);

struct DirectoryWindow {
  HWND hwnd = nullptr;
  DWORD pid = 0;
  DWORD threadId = 0;
  std::wstring className;
  std::wstring title;
};
// Our own listed windows, in the same form.
std::vector<DirectoryWindow> OwnDirectoryEntries();

// ---- between processes --------------------------------------------------------------------
// Rewrites this process's entry of the window directory (top-level windows and titles).
void PublishWindows();
// Top-level windows of the user's other live processes (stale entries pruned on the way).
std::vector<DirectoryWindow> RemoteWindows();
bool FindRemoteWindow(HWND hwnd, DirectoryWindow* out);
// Pids of other live processes that listen.
std::vector<DWORD> RemoteProcesses();
bool RemotePost(DWORD pid, HWND target, UINT message, WPARAM wParam, LPARAM lParam);
// Posts to every top-level window of the other processes.
void RemoteBroadcastPost(UINT message, WPARAM wParam, LPARAM lParam);
// status: true when delivered and answered within timeout.
bool RemoteSend(DWORD pid, HWND target, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs,
                LRESULT* result);

// Tests only: pretend our user is another one, so that our own peers count as strangers.
void SetAcceptedPeerUidForTest(long uid);  // -1 restores our own
// The user whose processes are heard.
uid_t AcceptedUid();
// Hands a post that arrived to the windows it names.
void DeliverPost(const Request& r);

// ---- the inbox (inbox.cpp): connections other processes keep open to post to this one ------
// Keeps a connection whose first post the listener has delivered; its later posts are read by
// the threads that wait for messages.
void KeepInboundConnection(FileDescriptor connection, pid_t pid, uid_t uid);
// Delivers what is still unread on pid's kept connections (before a new connection's first post).
void DeliverEarlierPostsOf(pid_t pid);
// Whether any connection is kept (the waits for messages then watch them).
bool InboxOpen();
// Delivers what has arrived on the kept connections, without waiting.
void DrainInbox();
// A wait for messages that watches the kept connections: made and destroyed under WaitLock, so
// that NotifyWaitersLocked wakes it; Wait() runs without WaitLock and delivers what arrives.
class InboxWait {
 public:
  InboxWait();
  ~InboxWait();
  InboxWait(const InboxWait&) = delete;
  InboxWait& operator=(const InboxWait&) = delete;
  bool Usable() const { return fd_ >= 0; }
  void Wait(Clock::time_point deadline);

 private:
  int fd_;
};
// Under WaitLock (NotifyWaitersLocked): wakes every InboxWait.
void WakeInboxWaitersLocked();
// The listener thread's wait: true when the listening socket is readable (or failed). Meanwhile
// it reads kept connections that no waiting thread has read for a while.
bool WaitForListener(int listener);

// ---- small helpers ------------------------------------------------------------------------
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
std::wstring Lower(std::wstring_view s);
inline constexpr LogArea LogLine{"nimbrel ipc"};
// Opens path with O_CLOEXEC; -1 on failure.
int OpenCloexec(const std::filesystem::path& path, int flags, int mode = 0600);

// A file lock held for an object's lifetime (flock on an O_CLOEXEC descriptor).
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Reset(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  FileDescriptor& operator=(FileDescriptor&& o) noexcept {
    if (this != &o) {
      Reset();
      fd_ = o.fd_;
      o.fd_ = -1;
    }
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

}  // namespace plat::ipc
