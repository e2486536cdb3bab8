/*
 * Starts child programs, opens running ones by pid, and lets callers wait on them, end them and
 * read exit codes through handles. Children go through Spawn, which enters them in a shared table
 * and gives them to a detached reaper thread that records how they ended. Processes started
 * elsewhere go through OpenChecked, which vets them and watches them through a pidfd that waits
 * must poll. The table's mutex guards the child map, the terminable names and the launcher; the
 * wait lock guards a process object's end state.
 */
#include "platform/ipc/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>

#include "platform/ipc/ipc_internal.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/utf.h"

extern char** environ;

namespace plat {
namespace {

class ProcessObject : public ipc::IpcWaitable {
 public:
  explicit ProcessObject(pid_t p, bool isChild) : pid(p), child(isChild) {}
  // Call with WaitLock held, since it may set the mutable exited. A child's answer is whatever the
  // reaper has stored. For other processes a poll with timeout 0 looks at the pidfd without
  // blocking; with no pidfd the process counts as running.
  bool IsSignalled(DWORD) const override {
    if (exited || child) return exited;
    if (!pidfd.valid()) return false;
    pollfd p{pidfd.get(), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) exited = true;  // readable once the process has ended
    return exited;
  }
  // The reaper announces a child's end, but nothing announces the end of a process started
  // elsewhere, so WaitCore must look again at short intervals.
  bool NeedsPolling() const override { return !child; }

  const pid_t pid;
  const bool child;
  ipc::FileDescriptor pidfd;  // for processes we did not start
  // Under WaitLock.
  mutable bool exited = false;
  DWORD exitCode = STILL_ACTIVE;
  // Set by TerminateProcess before it sends the signal, so that the reaper reports terminateCode
  // instead of 128 + 9.
  bool terminated = false;
  UINT terminateCode = 0;
};

class PlaceholderObject : public KernelObject {};

struct ProcessTable {
  std::mutex mutex;
  // Weak, so the table does not keep objects alive; a lookup must lock() the entry and cope with
  // null.
  std::map<pid_t, std::weak_ptr<ProcessObject>> children;
  std::vector<std::wstring> terminable{L"brevix", L"nbwake", L"nbupdater", L"sitepick", L"about"};
  ShellOpenLauncher launcher;
};
ProcessTable& Processes() {
  // Created on first use and not deleted, so detached reaper threads still find it while the
  // program exits.
  static ProcessTable* table = new ProcessTable;
  return *table;
}

// Waits for the child in a thread of its own, so that its handle is signalled and it is reaped.
void Reap(std::shared_ptr<ProcessObject> process) {
  // The lambda's copy of the pointer keeps the object alive until the child is reaped, even if the
  // caller closes its handle at once.
  std::thread([process] {
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(process->pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    // A code given to TerminateProcess wins over the real status. Otherwise exit(-3) arrives as
    // WEXITSTATUS 253, which is -3 as a signed char and 0xFFFFFFFD as a DWORD; a child killed by
    // signal 15 reports 128 + 15 = 143. When waitpid fails there is no status and the code is 0.
    ChangeWaitState([&] {
      process->exited = true;
      if (r < 0)
        process->exitCode = 0;
      else if (process->terminated)
        process->exitCode = process->terminateCode;
      else if (WIFEXITED(status))
        // Exit codes are 8 bits here; our programs' negative codes (-3, -4) come back as such.
        process->exitCode =
            static_cast<DWORD>(static_cast<int>(static_cast<signed char>(WEXITSTATUS(status))));
      else if (WIFSIGNALED(status))
        process->exitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
    });
    std::lock_guard<std::mutex> lock(Processes().mutex);
    auto it = Processes().children.find(process->pid);
    // Once reaped, the pid may already belong to a newer child whose entry replaced this one, so
    // erase it only if it still refers to this object.
    if (it != Processes().children.end() && it->second.lock() == process) Processes().children.erase(it);
  }).detach();
}

// Starts argv[0] (a host path; searched in PATH when search is set) and reaps it.
std::shared_ptr<ProcessObject> Spawn(const std::vector<std::string>& args, bool search) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A child inherits its parent's signal mask and ignored signals. The empty mask and default
  // handling keep this process's own signal setup out of the programs it starts.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  std::shared_ptr<ProcessObject> process;
  std::lock_guard<std::mutex> lock(Processes().mutex);  // the reaper must find the entry
  int rc = search ? ::posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ)
                  : ::posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    errno = rc;
    return nullptr;
  }
  process = std::make_shared<ProcessObject>(pid, true);
  Processes().children[pid] = process;
  Reap(process);
  return process;
}

bool IsExecutableFile(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

bool EndsWithExe(std::wstring_view name) {
  return name.size() > 4 && ipc::EqualsNoCase(name.substr(name.size() - 4), L".exe");
}

// A program named by the system: a device path when it starts with '\', else a host path.
std::filesystem::path ProgramPath(std::wstring_view program) {
  std::filesystem::path path;
  if (!program.empty() && program[0] == L'\\')
    path = DevicePathToHost(program);
  else
    path = std::filesystem::path(WideToUtf8(program));
  if (path.empty()) return path;
  // A path that can be run as given wins. Otherwise "nbupdater.exe" falls back to "nbupdater" if
  // that is executable; if neither is, the original path is returned and the caller has to check
  // it.
  if (!IsExecutableFile(path) && EndsWithExe(path.filename().wstring())) {
    std::filesystem::path bare = path;
    bare.replace_extension();
    if (IsExecutableFile(bare)) return bare;
  }
  return path;
}

// Gives names one comparable form: "NBUpdater.EXE" becomes "nbupdater". OpenProcess compares with
// ==, so both the list and the running program's name must go through here.
std::wstring ProgramName(std::wstring_view fileName) {
  std::wstring name(fileName);
  if (EndsWithExe(name)) name.resize(name.size() - 4);
  return ipc::Lower(name);
}

std::wstring BaseName(std::wstring_view path) {
  size_t cut = path.find_last_of(L"\\/");
  return std::wstring(cut == std::wstring_view::npos ? path : path.substr(cut + 1));
}

// Both the real and the effective user of the process are ours.
bool SameUser(pid_t pid) {
  ipc::FileDescriptor fd(ipc::OpenCloexec("/proc/" + std::to_string(pid) + "/status", O_RDONLY));
  if (!fd.valid()) return false;
  std::string text(8192, '\0');
  ssize_t n = ::read(fd.get(), text.data(), text.size());
  if (n <= 0) return false;
  text.resize(static_cast<size_t>(n));
  // The leading newline ties the match to the start of a line. The five characters skipped below
  // are that newline and "Uid:"; the first two numbers after them are the real and the effective
  // user id.
  size_t at = text.find("\nUid:");
  if (at == std::string::npos) return false;
  std::istringstream fields(text.substr(at + 5, 64));
  unsigned long real = 0, effective = 0;
  fields >> real >> effective;
  return fields && real == ::getuid() && effective == ::getuid();
}

std::string ExecutableOf(pid_t pid) {
  char buffer[PATH_MAX];
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  std::string exe(buffer, static_cast<size_t>(n));
  // Linux adds this suffix when the running file has been unlinked, for example by an update; left
  // in place, "nbwake (deleted)" would match no name.
  const std::string deleted = " (deleted)";
  if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
    exe.resize(exe.size() - deleted.size());
  return exe;
}

int PidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  errno = ENOSYS;
  return -1;
#endif
}

// The checks before a process we did not start may be opened. matches decides about the
// executable when termination is asked for.
template <class Matches>
HANDLE OpenChecked(DWORD access, DWORD processId, Matches matches) {
  // kill reads 0 and negative pids as process groups, so such values are refused before the cast:
  // 0x80000000 would turn negative.
  if (processId == 0 || processId == 1 || processId > static_cast<DWORD>(INT_MAX) ||
      processId == GetCurrentProcessId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  pid_t pid = static_cast<pid_t>(processId);
  {
    std::lock_guard<std::mutex> lock(Processes().mutex);
    // A child still in the table gets a handle to its existing object, so the code stored by the
    // reaper is seen through it. The user check is skipped, but termination still depends on
    // matches, which runs here with the table's mutex held.
    auto it = Processes().children.find(pid);
    if (it != Processes().children.end()) {
      if (auto child = it->second.lock()) {
        if ((access & PROCESS_TERMINATE) == 0 || matches(ExecutableOf(pid))) return RegisterHandle(child);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
      }
    }
  }
  // The descriptor pins the process: a pid reused after our checks cannot be signalled.
  ipc::FileDescriptor fd(PidfdOpen(pid));
  // Other failures, such as a system without pidfds, go on without a descriptor; TerminateProcess
  // later refuses a handle of that kind.
  if (!fd.valid() && errno == ESRCH) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Signal 0 sends nothing and merely tests for existence. EPERM means the process exists under
  // another user, which is left to the next check.
  if (::kill(pid, 0) != 0 && errno == ESRCH) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!SameUser(pid)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if ((access & PROCESS_TERMINATE) != 0 && !matches(ExecutableOf(pid))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto process = std::make_shared<ProcessObject>(pid, false);
  process->pidfd = std::move(fd);
  return RegisterHandle(process);
}

std::shared_ptr<ProcessObject> AsProcess(HANDLE h) { return LookupHandleAs<ProcessObject>(h); }

int DefaultLaunch(const std::string& target) {
  const char* command = std::getenv("NIMBREL_OPEN_COMMAND");
  std::string program = command && command[0] ? command : "xdg-open";
  auto process = Spawn({program, target}, program.find('/') == std::string::npos);
  return process ? process->pid : 0;
}

}  // namespace

std::vector<std::wstring> SplitArguments(std::wstring_view line) {
  std::vector<std::wstring> out;
  std::wstring current;
  // inToken is kept apart from current so that an empty quoted part still yields an argument: a ""
  // b gives three, the middle one empty.
  bool inToken = false, quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    wchar_t c = line[i];
    if (c == L'"') {
      // Inside quotes a pair is one literal quote and both characters are consumed, so "b ""c"" d"
      // becomes the single argument b "c" d. Outside quotes the same pair opens and closes an
      // empty part.
      if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
        current += L'"';
        ++i;
      } else {
        quoted = !quoted;
      }
      inToken = true;
      continue;
    }
    if (!quoted && (c == L' ' || c == L'\t')) {
      if (inToken) out.push_back(current);
      current.clear();
      inToken = false;
      continue;
    }
    current += c;
    inToken = true;
  }
  if (inToken) out.push_back(current);
  return out;
}

std::wstring QuoteArgument(std::wstring_view argument) {
  // Turns a"b into "a""b". Two results placed side by side need a blank between them, or
  // SplitArguments reads the touching quotes as one literal quote.
  std::wstring out = L"\"";
  for (wchar_t c : argument) {
    if (c == L'"') out += L'"';
    out += c;
  }
  out += L'"';
  return out;
}

std::wstring JoinArguments(int argc, const char* const* argv) {
  std::wstring line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += L' ';
    line += Utf8ToWide(argv[i] ? argv[i] : "");
  }
  return line;
}

std::vector<std::wstring> TerminablePrograms() {
  std::lock_guard<std::mutex> lock(Processes().mutex);
  return Processes().terminable;
}

void SetTerminablePrograms(std::vector<std::wstring> names) {
  for (auto& n : names) n = ProgramName(n);
  std::lock_guard<std::mutex> lock(Processes().mutex);
  Processes().terminable = std::move(names);
}

HANDLE OpenProcessForProgram(DWORD desiredAccess, DWORD processId, std::wstring_view program) {
  // Only an installed file can vouch for a process: a bare name or a host path would let any
  // program of ours or not, started from anywhere under that name, be taken for it.
  std::filesystem::path expected;
  if (!program.empty() && program[0] == L'\\') expected = ProgramPath(program);
  struct stat file {};
  const bool installed = !expected.empty() && ::stat(expected.c_str(), &file) == 0 && S_ISREG(file.st_mode);
  // OpenChecked asks this only when PROCESS_TERMINATE is requested. Device and inode identify the
  // file itself, so another path or a link to it still matches, while a copy elsewhere does not.
  return OpenChecked(desiredAccess, processId, [&](const std::string& exe) {
    struct stat running {};
    if (!installed || exe.empty() || ::stat(exe.c_str(), &running) != 0) return false;
    return file.st_dev == running.st_dev && file.st_ino == running.st_ino;
  });
}

void SetShellOpenLauncher(ShellOpenLauncher launcher) {
  std::lock_guard<std::mutex> lock(Processes().mutex);
  Processes().launcher = std::move(launcher);
}

}  // namespace plat

using plat::ProcessObject;

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD, LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION info) {
  std::vector<std::wstring> args = plat::SplitArguments(commandLine ? commandLine : L"");
  std::wstring program;
  // With an application name the whole line is arguments. Without one, the line nbwake 3 runs
  // nbwake with argv[1] = "3".
  if (applicationName && applicationName[0]) {
    program = applicationName;
  } else if (!args.empty()) {  // no program given: the line's first word names it
    program = args.front();
    args.erase(args.begin());
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::filesystem::path path = plat::ProgramPath(program);
  if (path.empty() || !plat::IsExecutableFile(path)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::vector<std::string> argv{path.string()};
  for (auto& a : args) argv.push_back(plat::WideToUtf8(a));
  auto process = plat::Spawn(argv, false);
  if (!process) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (info) {
    info->hProcess = plat::RegisterHandle(process);
    info->hThread = plat::RegisterHandle(std::make_shared<plat::PlaceholderObject>());
    info->dwProcessId = static_cast<DWORD>(process->pid);
    info->dwThreadId = static_cast<DWORD>(process->pid);  // a process's first thread has its pid
  }
  return TRUE;
}

HANDLE OpenProcess(DWORD desiredAccess, BOOL, DWORD processId) {
  // Copied before OpenChecked runs: for a child it calls the lambda with the table's mutex held,
  // and TerminablePrograms locks that same mutex, so asking from inside would deadlock.
  std::vector<std::wstring> names = plat::TerminablePrograms();
  return plat::OpenChecked(desiredAccess, processId, [&](const std::string& exe) {
    if (exe.empty()) return false;
    std::wstring name = plat::ProgramName(plat::BaseName(plat::Utf8ToWide(exe)));
    for (auto& n : names)
      if (n == name) return true;
    return false;
  });
}

BOOL TerminateProcess(HANDLE h, UINT exitCode) {
  auto process = plat::AsProcess(h);
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  bool gone = false;
  // The code is stored before the signal goes out, because the reaper can collect the child right
  // after kill and must find terminated set. Checking in the same step keeps a process that has
  // already ended from being marked.
  plat::ChangeWaitState([&] {
    gone = process->IsSignalled(0);
    if (!gone) {
      process->terminated = true;
      process->terminateCode = exitCode;
    }
  });
  if (gone) {
    SetLastError(ERROR_INVALID_HANDLE);  // ended already: nothing worth a log line
    return FALSE;
  }
  int rc;
  if (process->child) {
    rc = ::kill(process->pid, SIGKILL);  // not yet reaped, so the pid is still this child's
  } else {
#ifdef SYS_pidfd_send_signal
    if (process->pidfd.valid()) {
      rc = static_cast<int>(::syscall(SYS_pidfd_send_signal, process->pidfd.get(), SIGKILL, nullptr, 0));
    } else {
      rc = -1;  // without a descriptor the pid could name a newer process by now
      errno = EPERM;
    }
#else
    rc = -1;
    errno = ENOSYS;
#endif
  }
  if (rc != 0) {
    SetLastError(errno == ESRCH ? ERROR_INVALID_HANDLE : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!process->child) {
    plat::ChangeWaitState([&] { process->exitCode = exitCode; });
  }
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE h, LPDWORD exitCode) {
  auto process = plat::AsProcess(h);
  if (!process || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // IsSignalled may write exited and the reaper writes exitCode, so both are read under the wait
  // lock.
  std::lock_guard<std::mutex> lock(plat::WaitLock());
  if (!process->IsSignalled(0))
    *exitCode = STILL_ACTIVE;
  else if (process->child)
    *exitCode = process->exitCode;
  else
    *exitCode = process->terminated ? process->terminateCode : 0;
  return TRUE;
}

DWORD GetProcessId(HANDLE h) {
  auto process = plat::AsProcess(h);
  return process ? static_cast<DWORD>(process->pid) : 0;
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  if (info == nullptr || info->lpFile == nullptr || info->lpFile[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::wstring file(info->lpFile);
  if (file[0] == L'-') {  // would be read as an option
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string target;
  if (file[0] == L'\\') {
    std::filesystem::path host = plat::DevicePathToHost(file);
    if (host.empty()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
    target = host.string();
  } else {
    target = plat::WideToUtf8(file);
  }
  plat::ShellOpenLauncher launcher;
  {
    std::lock_guard<std::mutex> lock(plat::Processes().mutex);
    // Copied out so that the lock is free during the launch: DefaultLaunch reaches Spawn, which
    // takes the same mutex.
    launcher = plat::Processes().launcher;
  }
  int pid = launcher ? launcher(target) : plat::DefaultLaunch(target);
  info->hProcess = nullptr;
  if (pid <= 0) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(ERROR_FILE_NOT_FOUND));
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(33));  // above 32: success
  if (info->fMask & SEE_MASK_NOCLOSEPROCESS) {
    std::lock_guard<std::mutex> lock(plat::Processes().mutex);
    // Only a pid that Spawn entered can become a handle. If a custom launcher started the program
    // in its own way, the call succeeds and hProcess stays null.
    auto it = plat::Processes().children.find(pid);
    if (it != plat::Processes().children.end())
      if (auto child = it->second.lock()) info->hProcess = plat::RegisterHandle(child);
  }
  return TRUE;
}
