/*
 * Runs Win32-style threads on detached pthreads. CreateThread passes a shared ThreadObject to the
 * new thread and waits until that thread has published its id. The thread then holds until its
 * suspend count is 0, runs its routine and marks the object finished, which satisfies the waits on
 * its handle. Resuming, terminating and reading the exit code work on the object's fields under
 * the wait lock. TerminateThread ends only a thread that is still suspended; for a running one it
 * just waits a limited time.
 */
#include "platform/ipc/thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>

#include "platform/ipc/ipc_internal.h"

namespace plat {
namespace {

// In milliseconds; atomic because it is read and set without the wait lock.
std::atomic<DWORD> g_terminateGrace{2000};

// Acquire is not overridden and finished never goes back to false, so an ended thread satisfies
// any number of waits.
class ThreadObject : public ipc::IpcWaitable {
 public:
  bool IsSignalled(DWORD) const override { return finished; }
  // Under WaitLock.
  bool finished = false;
  bool started = false;  // threadId known
  DWORD exitCode = STILL_ACTIVE;
  DWORD threadId = 0;
  DWORD suspendCount = 0;
  int priority = THREAD_PRIORITY_NORMAL;
  bool cancelled = false;  // terminated before it ever ran
  DWORD cancelCode = 0;
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID parameter = nullptr;
};

// pthread_create passes only a raw pointer; this block carries a shared pointer through it, so the
// object lives on even if every handle is closed while the thread runs.
struct StartBlock {
  std::shared_ptr<ThreadObject> thread;
};

// Offsets from the process's own nice value, so that a niced program stays niced.
int NiceFor(int priority) {
  static const int base = [] {
    // -1 is a valid nice value as well as the error result, so errno is cleared first and decides.
    errno = 0;
    int n = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    return errno == 0 ? n : 0;
  }();
  int offset;
  if (priority >= THREAD_PRIORITY_TIME_CRITICAL)
    offset = -15;
  else if (priority >= THREAD_PRIORITY_HIGHEST)
    offset = -10;
  else if (priority == THREAD_PRIORITY_ABOVE_NORMAL)
    offset = -5;
  else if (priority == THREAD_PRIORITY_NORMAL)
    offset = 0;
  else if (priority == THREAD_PRIORITY_BELOW_NORMAL)
    offset = 5;
  else if (priority <= THREAD_PRIORITY_IDLE)
    offset = 19;
  else
    offset = 10;  // lowest, above idle
  // With a base of 5, highest gives -5. With a base of 10, idle would give 29 and is held at 19.
  return std::clamp(base + offset, -20, 19);
}

bool ValidPriority(int p) {
  return p == THREAD_PRIORITY_TIME_CRITICAL || p == THREAD_PRIORITY_IDLE ||
         (p >= THREAD_PRIORITY_ABOVE_IDLE && p <= THREAD_PRIORITY_HIGHEST);
}

// The order of the steps matters: publish the id, wait out the suspension, look for a
// cancellation, run, release the queue and only then report the end.
void* Trampoline(void* arg) {
  std::unique_ptr<StartBlock> block(static_cast<StartBlock*>(arg));
  std::shared_ptr<ThreadObject> self = block->thread;
  block.reset();
  DWORD tid = GetCurrentThreadId();
  ipc::CurrentQueue();  // so that PostThreadMessage works from the start
  {
    std::unique_lock<std::mutex> lock(WaitLock());
    self->threadId = tid;
    self->started = true;
    NotifyWaitersLocked();
    // A suspended thread is a real one parked here, with its id and queue in place. It goes on
    // when ResumeThread or TerminateThread brings the count to 0.
    ipc::WaitUntil(lock, ipc::Clock::time_point::max(), [&] { return self->suspendCount == 0; });
  }
  if (self->priority != THREAD_PRIORITY_NORMAL)
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceFor(self->priority));
  bool run;
  {
    std::lock_guard<std::mutex> lock(WaitLock());
    // TerminateThread sets cancelled and clears the count in one locked change, so a thread let go
    // by it is sure to see the flag here.
    run = !self->cancelled;
  }
  // A cancelled thread skips its routine but takes the same way out, so waits and the exit code
  // work as for any other.
  DWORD code = run ? self->start(self->parameter) : self->cancelCode;
  ipc::ReleaseCurrentQueue();
  // The code and the flag change together, so whoever sees finished also reads the final exit
  // code.
  ChangeWaitState([&] {
    self->exitCode = code;
    self->finished = true;
  });
  return nullptr;
}

std::shared_ptr<ThreadObject> AsThread(HANDLE h) { return LookupHandleAs<ThreadObject>(h); }

thread_local int t_priority = THREAD_PRIORITY_NORMAL;  // as asked through GetCurrentThread()

constexpr std::uintptr_t kCurrentThreadPseudo = static_cast<std::uintptr_t>(-2);

}  // namespace

DWORD TerminateThreadGrace() { return g_terminateGrace.load(); }
void SetTerminateThreadGrace(DWORD milliseconds) { g_terminateGrace = milliseconds; }

}  // namespace plat

using plat::ThreadObject;

DWORD GetCurrentThreadId() {
  // Asked of the kernel once per thread. setpriority needs this id and could not use a pthread_t.
  thread_local DWORD tid = static_cast<DWORD>(::syscall(SYS_gettid));
  return tid;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(plat::kCurrentThreadPseudo); }

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
  if (start == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<ThreadObject>();
  thread->start = start;
  thread->parameter = parameter;
  thread->suspendCount = (creationFlags & CREATE_SUSPENDED) ? 1 : 0;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // Nobody joins these threads; their end is seen through finished instead.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stackSize != 0) {
    // Raised to the minimum, then rounded up to a multiple of 4096: 200000 becomes 200704 when no
    // minimum applies. A stackSize of 0 keeps the pthread default.
    size_t size = std::max<size_t>(stackSize, 128 * 1024);
#if defined(__SANITIZE_ADDRESS__)
    size *= 4;  // instrumented frames are several times larger
#endif
    size = std::max<size_t>(size, static_cast<size_t>(PTHREAD_STACK_MIN));
    pthread_attr_setstacksize(&attr, (size + 4095) & ~static_cast<size_t>(4095));
  }
  auto* block = new plat::StartBlock{thread};
  pthread_t th;
  int rc = pthread_create(&th, &attr, plat::Trampoline, block);
  pthread_attr_destroy(&attr);
  // No thread took the block, so it is freed here. After success it belongs to Trampoline and must
  // not be touched.
  if (rc != 0) {
    delete block;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  {
    // Once this returns, threadId is valid for the caller and for later calls on the handle. It
    // does not hang with CREATE_SUSPENDED, because started is set before the thread parks itself.
    std::unique_lock<std::mutex> lock(plat::WaitLock());
    plat::ipc::WaitUntil(lock, plat::ipc::Clock::time_point::max(), [&] { return thread->started; });
  }
  if (threadId) *threadId = thread->threadId;
  return plat::RegisterHandle(thread);
}

// Returns the count from before the call: 1 for a thread created suspended and now let go, 0 for
// one that was not suspended.
DWORD ResumeThread(HANDLE h) {
  auto thread = plat::AsThread(h);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0xFFFFFFFFu;
  }
  DWORD previous = 0;
  plat::ChangeWaitState([&] {
    previous = thread->suspendCount;
    if (thread->suspendCount > 0) --thread->suspendCount;
  });
  return previous;
}

// A routine that itself returns the value of STILL_ACTIVE looks as if it were running; only a wait
// on the handle tells the two apart.
BOOL GetExitCodeThread(HANDLE h, LPDWORD exitCode) {
  auto thread = plat::AsThread(h);
  if (!thread || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(plat::WaitLock());
  *exitCode = thread->finished ? thread->exitCode : STILL_ACTIVE;
  return TRUE;
}

BOOL SetThreadPriority(HANDLE h, int priority) {
  if (!plat::ValidPriority(priority)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD tid = 0;
  // The pseudo handle has no object to look up, so its value is kept per thread in t_priority.
  if (reinterpret_cast<std::uintptr_t>(h) == plat::kCurrentThreadPseudo) {
    tid = GetCurrentThreadId();
    plat::t_priority = priority;
  } else {
    auto thread = plat::AsThread(h);
    if (!thread) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    std::lock_guard<std::mutex> lock(plat::WaitLock());
    thread->priority = priority;
    // The kernel may give the id of an ended thread to a new one, which must not have its nice
    // value changed.
    if (thread->finished) return TRUE;
    tid = thread->threadId;
  }
  // Raising needs privileges; without them the thread keeps its nice value (best effort).
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), plat::NiceFor(priority));
  return TRUE;
}

int GetThreadPriority(HANDLE h) {
  if (reinterpret_cast<std::uintptr_t>(h) == plat::kCurrentThreadPseudo) return plat::t_priority;
  auto thread = plat::AsThread(h);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  std::lock_guard<std::mutex> lock(plat::WaitLock());
  return thread->priority;
}

BOOL TerminateThread(HANDLE h, DWORD exitCode) {
  auto thread = plat::AsThread(h);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A thread waiting here for its own end would only use up the grace period.
  if (thread->threadId == GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  plat::ChangeWaitState([&] {
    if (thread->suspendCount > 0) {  // never ran: it ends without running
      thread->cancelled = true;
      thread->cancelCode = exitCode;
      thread->suspendCount = 0;
    }
  });
  // A thread that ends by itself in time counts as success and keeps its own exit code; the one
  // passed in is used only for a cancelled thread. After a timeout the thread still runs, so
  // whatever it uses must stay valid.
  std::unique_lock<std::mutex> lock(plat::WaitLock());
  if (plat::ipc::WaitUntil(lock, plat::ipc::DeadlineAfter(plat::TerminateThreadGrace()),
                           [&] { return thread->finished; })) {
    return TRUE;
  }
  plat::ipc::LogLine("thread %u did not end within %u ms; left running", thread->threadId,
                     plat::TerminateThreadGrace());
  SetLastError(ERROR_TIMEOUT);
  return FALSE;
}
