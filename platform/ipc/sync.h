// Waitable kernel objects (events, mutexes; threads and processes in their own headers) and the
// waits on them.
//
// Named events: within a process every CreateEventW/OpenEventW of one name shares one object.
// Across processes a named event is a marker only: each process that holds a handle holds a lock
// on a file in the per-user runtime folder, so another process sees the event as existing until
// every holder has closed it or died. Its signalled state is not shared between processes.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/sys/handle.h"
#include "platform/types.h"

#ifndef WAIT_OBJECT_0
#define WAIT_OBJECT_0 0x00000000u
#endif
#ifndef WAIT_ABANDONED
#define WAIT_ABANDONED 0x00000080u
#endif
#ifndef WAIT_ABANDONED_0
#define WAIT_ABANDONED_0 0x00000080u
#endif
#ifndef WAIT_TIMEOUT
#define WAIT_TIMEOUT 0x00000102u
#endif
#ifndef WAIT_FAILED
#define WAIT_FAILED 0xFFFFFFFFu
#endif
#ifndef MAXIMUM_WAIT_OBJECTS
#define MAXIMUM_WAIT_OBJECTS 64
#endif
#ifndef ERROR_NOT_OWNER
#define ERROR_NOT_OWNER 288L
#endif
#ifndef ERROR_INVALID_NAME
#define ERROR_INVALID_NAME 123L
#endif

#ifndef EVENT_ALL_ACCESS
#define EVENT_ALL_ACCESS 0x001F0003u
#endif
#ifndef EVENT_MODIFY_STATE
#define EVENT_MODIFY_STATE 0x00000002u
#endif
#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000u
#endif

namespace plat {

// Base of every object a wait can name. IsSignalled and Acquire run with the wait lock held
// (plat::WaitLock), so they must not block or call back into the waits. Whoever changes what
// IsSignalled answers does so under the wait lock and then calls NotifyWaitersLocked, or uses
// ChangeWaitState which does both.
class Waitable : public KernelObject {
 public:
  // threadId: the waiting thread (a mutex it owns counts as signalled for it).
  virtual bool IsSignalled(DWORD threadId) const = 0;
  // Called once when a wait is satisfied by this object: an auto-reset event resets, a mutex
  // becomes owned. Returns true when the object was abandoned (mutex whose owner died).
  virtual bool Acquire(DWORD threadId) {
    (void)threadId;
    return false;
  }
};

// The one lock behind every wait (objects and message queues).
std::mutex& WaitLock();
// Wakes every wait so it looks again; caller holds WaitLock().
void NotifyWaitersLocked();
// Runs change under the wait lock, then wakes the waits.
void ChangeWaitState(const std::function<void()>& change);

}  // namespace plat

// Events. A name makes the event named (see above); GetLastError is ERROR_ALREADY_EXISTS when the
// name was already held in this process or by another one, else 0. When the marker cannot be
// taken (no usable runtime folder, a marker file that cannot be made or locked) the creation
// fails: NULL with ERROR_ACCESS_DENIED, and a log line naming the reason.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
// Opens a named event that some process holds; NULL and ERROR_FILE_NOT_FOUND when none does.
HANDLE OpenEventW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Releases the waiters present now (one for auto-reset, all for manual-reset), then resets.
BOOL PulseEvent(HANDLE event);

// Re-entrant mutexes (within this process; a name shares the object within the process only).
// A mutex whose owner thread ends is not released for others (no WAIT_ABANDONED).
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);

// Waits. Results: WAIT_OBJECT_0 + index, WAIT_ABANDONED_0 + index, WAIT_TIMEOUT, or WAIT_FAILED
// with ERROR_INVALID_HANDLE (an unknown or not waitable handle) or ERROR_INVALID_PARAMETER
// (count 0 or above MAXIMUM_WAIT_OBJECTS, null array). waitAll waits until every object is
// signalled at once and then acquires them all.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

inline HANDLE CreateEvent(LPSECURITY_ATTRIBUTES a, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  return CreateEventW(a, manualReset, initialState, name);
}
inline HANDLE OpenEvent(DWORD access, BOOL inherit, LPCWSTR name) {
  return OpenEventW(access, inherit, name);
}
inline HANDLE CreateMutex(LPSECURITY_ATTRIBUTES a, BOOL initialOwner, LPCWSTR name) {
  return CreateMutexW(a, initialOwner, name);
}
