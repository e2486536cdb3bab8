// Programs a test starts and the messages it waits for meanwhile.
#pragma once

#include <string>
#include <vector>

#include "platform/ipc/process.h"
#include "platform/ipc/window.h"
#include "platform/testing/test_os.h"

namespace nbtest {

// The programs one test started. Whatever still runs at the end is ended (exit code 1), waited
// for up to 5 s, and its handles are closed.
class ChildProcesses {
 public:
  ChildProcesses() = default;
  ~ChildProcesses() { EndAll(); }
  ChildProcesses(const ChildProcesses&) = delete;
  ChildProcesses& operator=(const ChildProcesses&) = delete;

  // Starts program with the argument line (none when empty); a failed start fails the test and
  // gives a PROCESS_INFORMATION of zeros.
  PROCESS_INFORMATION Start(const std::wstring& program, const std::wstring& arguments);
  // Takes a process started elsewhere into the set, so it is ended with the others.
  void Adopt(const PROCESS_INFORMATION& started) { started_.push_back(started); }
  void EndAll();

  // The started programs in order.
  PROCESS_INFORMATION& operator[](size_t i) { return started_[i]; }
  size_t size() const { return started_.size(); }

 private:
  std::vector<PROCESS_INFORMATION> started_;
};

// A forked child that runs body(arg) (and exits with its result) until the scope ends, when it is
// killed and waited for: a writer that goes on while a test reads.
class ForkedChild {
 public:
  ForkedChild(int (*body)(int), int arg) : pid_(plat::test_os::SpawnChild(body, arg)) {}
  ~ForkedChild() { plat::test_os::KillChild(pid_); }
  ForkedChild(const ForkedChild&) = delete;
  ForkedChild& operator=(const ForkedChild&) = delete;
  bool Started() const { return pid_ > 0; }

 private:
  long pid_;
};

// Dispatches every message queued for this thread.
void PumpMessages();

// A 1 x 1 window of its own class with proc, titled "Brevix" like the main program so that the
// programs a test starts find it and what they send the main program reaches it; null when it
// could not be made.
HWND MakeListener(const wchar_t* className, WNDPROC proc);

// Waits up to timeoutSeconds for the process to end, dispatching this thread's messages
// meanwhile; its exit code (STILL_ACTIVE when it runs on).
int WaitPumping(HANDLE process, int timeoutSeconds);

}  // namespace nbtest
