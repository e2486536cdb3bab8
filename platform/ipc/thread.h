// Threads on POSIX threads. Thread handles are waitable and signalled when the thread ends.
//
// Priorities are best effort: THREAD_PRIORITY_* set the thread's nice value to the process's own
// plus an offset (idle +19, lowest +10, below normal +5, normal 0, above normal -5, highest -10,
// time critical -15). Raising above the
// current value needs privileges Linux users seldom have; such a request keeps the old nice value
// and still succeeds, and GetThreadPriority answers what was asked.
//
// TerminateThread cannot stop a thread safely on POSIX (cancellation would skip locks and
// destructors), so it waits up to plat::TerminateThreadGrace() for the thread to end by itself.
// When it ends in time the result is TRUE; otherwise the thread is left running detached, the
// handle stays unsignalled, the result is FALSE with ERROR_TIMEOUT and a line goes to stderr.
#pragma once

#include "platform/ipc/sync.h"
#include "platform/types.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);
using PTHREAD_START_ROUTINE = LPTHREAD_START_ROUTINE;

#ifndef CREATE_SUSPENDED
#define CREATE_SUSPENDED 0x00000004u
#endif
#ifndef STACK_SIZE_PARAM_IS_A_RESERVATION
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000u
#endif
#ifndef STILL_ACTIVE
#define STILL_ACTIVE 259u
#endif

#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_ABOVE_IDLE (-3)
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

// stackSize 0 takes the default; any other size (a reservation or not) is the thread's stack,
// at least 128 KiB (four times as much in sanitizer builds). CREATE_SUSPENDED holds the start routine until
// ResumeThread.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, size_t stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
// Previous suspend count (1 for a thread created suspended), or 0xFFFFFFFF.
DWORD ResumeThread(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);  // STILL_ACTIVE while it runs
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
BOOL TerminateThread(HANDLE thread, DWORD exitCode);

// Pseudo handle of the calling thread (valid for SetThreadPriority/GetThreadPriority only).
HANDLE GetCurrentThread();
DWORD GetCurrentThreadId();   // the kernel thread id
DWORD GetCurrentProcessId();  // the process id

namespace plat {
// How long TerminateThread waits for a thread to end (default 2000 ms).
DWORD TerminateThreadGrace();
void SetTerminateThreadGrace(DWORD milliseconds);
}  // namespace plat
