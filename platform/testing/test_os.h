// What only tests ask of the operating system: environment variables for the programs a test
// starts, forked children, a raw peer on a Unix socket, nice values, close-on-exec flags and shell
// commands. Code above the platform never includes the system headers behind these; the tests go
// through here. Linked by the test suites and benchmarks only, never by a program.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace plat::test_os {

// Sets (replacing) or removes a variable of this process's environment, which started programs
// inherit. Not to be called while another thread reads the environment.
void SetEnv(const char* name, const char* value);
void UnsetEnv(const char* name);

// Forks a child that runs body(arg) and exits with its result; the child's process id, or -1.
long SpawnChild(int (*body)(int), int arg);
// Waits for a child of SpawnChild: its exit status, 128 + the signal when one ended it, -1 when
// there is no such child.
int WaitForChild(long pid);
// Ends a child of SpawnChild at once (SIGKILL) and waits for it.
void KillChild(long pid);

// Runs a command line through /bin/sh; its exit status, or -1 when it did not exit normally.
int ShellExitStatus(const std::string& command);

// Connects to the Unix stream socket at path, sends the bytes and hangs up; false when any of
// that failed. Stands in for a peer that speaks garbage.
bool SendToUnixSocket(const std::string& path, const void* bytes, std::size_t size);

// A forked child that sends back every byte it reads over a socket pair kept open, and ends when
// the pair closes: the floor of any round trip between two processes. The child only reads and
// writes, as a child of a process with threads may.
class EchoChild {
 public:
  EchoChild();
  ~EchoChild();
  EchoChild(const EchoChild&) = delete;
  EchoChild& operator=(const EchoChild&) = delete;

  bool IsRunning() const { return pid_ > 0; }
  // Sends size bytes and reads them back into bytes; false when either failed.
  bool RoundTrip(void* bytes, std::size_t size);

 private:
  int socket_ = -1;
  long pid_ = -1;
};

// The effective user id of this process.
long EffectiveUserId();

// The nice value of a thread (its id as GetCurrentThreadId gives it), or of the process for 0.
int NiceValue(unsigned long threadId);

// Whether a descriptor, or the one behind a stdio stream, is closed on exec.
bool IsCloseOnExec(int descriptor);
bool IsCloseOnExec(std::FILE* stream);

// The peak resident set of this process so far, in kilobytes.
long PeakResidentKilobytes();

}  // namespace plat::test_os
