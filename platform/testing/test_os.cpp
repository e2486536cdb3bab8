/*
 * Wraps POSIX process, socket and descriptor calls for tests. A child from SpawnChild stays a
 * zombie until WaitForChild or KillChild collects it. EchoChild owns both a child and one end of a
 * socket pair: the constructor forks, RoundTrip writes and reads on that end, and the destructor
 * closes it to stop the child.
 */
#include "platform/testing/test_os.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace plat::test_os {

void SetEnv(const char* name, const char* value) { ::setenv(name, value, 1); }

void UnsetEnv(const char* name) { ::unsetenv(name); }

long SpawnChild(int (*body)(int), int arg) {
  const pid_t pid = ::fork();
  // _exit skips the exit handlers and stdio buffers copied from the parent, which would otherwise
  // run or be written twice.
  if (pid == 0) ::_exit(body(arg));
  return pid;
}

int WaitForChild(long pid) {
  int status = 0;
  if (::waitpid(static_cast<pid_t>(pid), &status, 0) != pid) return -1;
  // A child ended by SIGKILL, signal 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void KillChild(long pid) {
  // kill takes 0 and negative ids as process groups, so the -1 of a failed fork must not reach it.
  if (pid <= 0) return;
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
}

int ShellExitStatus(const std::string& command) {
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool SendToUnixSocket(const std::string& path, const void* bytes, std::size_t size) {
  sockaddr_un address{};
  // A path as long as sun_path leaves no room for the terminating NUL copied below.
  if (path.size() >= sizeof address.sun_path) return false;
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // MSG_NOSIGNAL turns a peer that hung up into a failed send, where SIGPIPE would end the test. A
  // partial send counts as failure.
  const bool sent = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    ::send(s, bytes, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
  ::close(s);
  return sent;
}

EchoChild::EchoChild() {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pair[0]);
    char bytes[4096];
    for (;;) {
      const ssize_t got = ::read(pair[1], bytes, sizeof bytes);
      if (got <= 0 || ::write(pair[1], bytes, static_cast<size_t>(got)) != got) ::_exit(0);
    }
  }
  ::close(pair[1]);
  if (child < 0) {
    ::close(pair[0]);
    return;
  }
  socket_ = pair[0];
  pid_ = child;
}

EchoChild::~EchoChild() {
  // Closing comes first: the child's read then returns 0 and it exits. Waiting first would block
  // on a child that is itself waiting for input.
  if (socket_ >= 0) ::close(socket_);
  if (pid_ > 0) ::waitpid(static_cast<pid_t>(pid_), nullptr, 0);
}

bool EchoChild::RoundTrip(void* bytes, std::size_t size) {
  if (socket_ < 0 || ::write(socket_, bytes, size) != static_cast<ssize_t>(size)) return false;
  auto* at = static_cast<char*>(bytes);
  // A stream socket may return the bytes in several pieces, so reading goes on until all have
  // arrived.
  for (std::size_t got = 0; got < size;) {
    const ssize_t n = ::read(socket_, at + got, size - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

long EffectiveUserId() { return static_cast<long>(::geteuid()); }

int NiceValue(unsigned long threadId) { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(threadId)); }

bool IsCloseOnExec(int descriptor) { return (::fcntl(descriptor, F_GETFD) & FD_CLOEXEC) != 0; }

bool IsCloseOnExec(std::FILE* stream) { return stream != nullptr && IsCloseOnExec(::fileno(stream)); }

long PeakResidentKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace plat::test_os
