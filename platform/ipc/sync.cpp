/*
 * Provides events, mutexes and the waits on them on top of one process-wide lock and condition
 * variable. Setting, resetting, pulsing or releasing an object goes through ChangeWaitState, which
 * runs the change under that lock and wakes the waits so that they test their objects again. Named
 * objects are found through a table of weak pointers. A named event also keeps a file lock on a
 * marker, which is how other processes learn that the name is in use. Blocking itself is left to
 * WaitCore, to which both wait calls pass their handles.
 */
#include "platform/ipc/sync.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <map>

#include "platform/ipc/ipc_internal.h"
#include "platform/ipc/runtime_dir.h"
#include "platform/ipc/thread.h"
#include "platform/sys/utf.h"

namespace plat {

namespace {
// generation is guarded by mutex and goes up at each notification, so code that remembers a value
// can tell whether a change came since.
struct WaitState {
  std::mutex mutex;
  std::condition_variable cv;
  std::uint64_t generation = 0;
};
WaitState& State() {
  static WaitState* state = new WaitState;  // outlives static destructors and detached threads
  return *state;
}
}  // namespace

std::mutex& WaitLock() { return State().mutex; }

// All waits share one condition variable, hence notify_all: notify_one could wake a thread whose
// objects did not change and leave the one that could go on asleep.
void NotifyWaitersLocked() {
  ++State().generation;
  State().cv.notify_all();
  ipc::WakeInboxWaitersLocked();
}

// The lock is not recursive, so change must not take WaitLock or call ChangeWaitState again. The
// waits are woken even when change altered nothing.
void ChangeWaitState(const std::function<void()>& change) {
  std::lock_guard<std::mutex> lock(WaitLock());
  change();
  NotifyWaitersLocked();
}

namespace ipc {

std::condition_variable& WaitCv() { return State().cv; }
// Reads a plain integer, so the caller must hold WaitLock.
std::uint64_t WaitGeneration() { return State().generation; }

// INFINITE has to be caught first, since added as a number of milliseconds it would give a finite
// deadline. A value of 0 gives a deadline that is already due.
Clock::time_point DeadlineAfter(DWORD milliseconds) {
  if (milliseconds == INFINITE) return Clock::time_point::max();
  return Clock::now() + std::chrono::milliseconds(milliseconds);
}

// Folds one wchar_t at a time by the current C locale. The size test also keeps b[i] in range.
bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

// Uses the same folding as EqualsNoCase, so strings equal there give identical results here.
std::wstring Lower(std::wstring_view s) {
  std::wstring out(s);
  for (auto& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return out;
}

// O_CLOEXEC matters for the lock files: a flock belongs to the open file, so a program started by
// exec would otherwise inherit it and keep a marker held after this process ended.
int OpenCloexec(const std::filesystem::path& path, int flags, int mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void FileDescriptor::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

}  // namespace ipc

namespace {

using ipc::Clock;

// signalled_ is the lasting state, while pulses_ counts single releases handed out by Pulse;
// either one makes the event count as signalled.
class EventObject : public ipc::IpcWaitable {
 public:
  EventObject(bool manual, bool initial) : manual_(manual), signalled_(initial) {}
  bool IsSignalled(DWORD) const override { return signalled_ || pulses_ > 0; }
  // A pulse is spent only while the event is not also set. With pulses_ at 2 and signalled_ false,
  // two calls bring it to 0 and the event is unsignalled again. Without pulses, an auto-reset
  // event switches itself off so that one wait gets through, and a manual-reset event stays set.
  bool Acquire(DWORD) override {
    if (pulses_ > 0 && !signalled_)
      --pulses_;
    else if (!manual_)
      signalled_ = false;
    return false;
  }
  void BeginWait() override { ++waiters_; }
  // Leftover pulses end with the last waiter. If a waiter counted by Pulse timed out before taking
  // its share, the remainder would let a later wait through.
  void EndWait() override {
    if (--waiters_ == 0) pulses_ = 0;
  }
  // Under WaitLock.
  void Set() { signalled_ = true; }
  void Reset() { signalled_ = false; }
  int Waiters() const { return waiters_; }
  // With three waiters a manual-reset event gets 3 pulses and an auto-reset event 1; with none the
  // pulse is lost. The count is assigned, not added, so a second pulse replaces what was unspent.
  void Pulse() {
    signalled_ = false;
    pulses_ = manual_ ? waiters_ : (waiters_ > 0 ? 1 : 0);
  }

  // Cross-process marker of a named event (holds a shared lock while open).
  ipc::FileDescriptor marker;
  std::wstring name;

 private:
  bool manual_;
  bool signalled_;
  int pulses_ = 0;
  int waiters_ = 0;
};

// owner_ 0 means free, which works because no thread has kernel id 0. count_ is above 0 exactly
// while there is an owner.
class MutexObject : public ipc::IpcWaitable {
 public:
  bool IsSignalled(DWORD threadId) const override { return owner_ == 0 || owner_ == threadId; }
  // Does not check the owner, so it may be called only after IsSignalled said yes for the same
  // thread.
  bool Acquire(DWORD threadId) override {
    owner_ = threadId;
    ++count_;
    return false;
  }
  // Each Acquire needs its own Release: after two acquires the first release leaves count_ at 1
  // and the mutex still owned.
  bool Release(DWORD threadId) {
    if (owner_ != threadId || count_ == 0) return false;
    if (--count_ == 0) owner_ = 0;
    return true;
  }

 private:
  DWORD owner_ = 0;
  unsigned count_ = 0;
};

// ---- named objects ----------------------------------------------------------------------

struct NamedTable {
  std::mutex mutex;  // taken before WaitLock, never inside it
  // Weak pointers keep the table from holding objects alive: when the last owner lets go, the
  // event dies and its marker lock with it, even if the key stays behind.
  std::map<std::wstring, std::weak_ptr<EventObject>> events;
  std::map<std::wstring, std::weak_ptr<MutexObject>> mutexes;
};
NamedTable& Named() {
  static NamedTable* table = new NamedTable;
  return *table;
}

// File name of a named event's marker: safe characters kept, the rest as %XX of the UTF-8.
std::string MarkerFileName(const std::wstring& name) {
  std::string utf8 = WideToUtf8(name);
  std::string out = "event-";
  for (unsigned char c : utf8) {
    // "My App" becomes "event-My%20App.lock". A slash turns into %2F, so a name cannot leave the
    // folder, and % itself into %25, so different names stay different.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
        c == '.') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  // 180 characters, "#", 16 hex digits and ".lock" make 202, within the usual limit of 255. A "#"
  // in a name is escaped as %23, so a shortened name cannot equal an unshortened one.
  if (out.size() > 200) {  // too long for a file name: a prefix and a hash of the whole
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : utf8) h = (h ^ c) * 1099511628211ull;
    char tail[24];
    std::snprintf(tail, sizeof tail, "#%016llx", static_cast<unsigned long long>(h));
    out = out.substr(0, 180) + tail;
  }
  return out + ".lock";
}

bool FlockRetry(int fd, int op) {
  int r;
  do {
    r = ::flock(fd, op);
  } while (r < 0 && errno == EINTR);
  return r == 0;
}

// The lock decides, not the file: Created means that nobody else held the marker, even if the file
// was already there. Missing comes back only when createIfMissing is false.
enum class MarkerResult { Failed, Created, Existed, Missing };

// Holds a shared lock on the marker of name in *marker. Whether another holder existed is known
// by first trying an exclusive lock; a guard lock keeps the test and the shared lock together.
// On Failed, *why names the reason.
MarkerResult TakeMarker(const std::wstring& name, bool createIfMissing, ipc::FileDescriptor* marker,
                        std::string* why) {
  std::filesystem::path dir = RuntimeDir();
  if (dir.empty()) {
    *why = "no usable runtime folder";
    return MarkerResult::Failed;
  }
  const std::filesystem::path guardPath = dir / "events.guard";
  ipc::FileDescriptor guard(ipc::OpenCloexec(guardPath, O_RDWR | O_CREAT));
  // Without the guard, a second process could run its probe while the first briefly holds the
  // exclusive lock, and would report Existed although no one holds the event yet. The guard is
  // released on every return.
  if (!guard.valid() || !FlockRetry(guard.get(), LOCK_EX)) {
    *why = "cannot lock " + guardPath.string() + ": " + std::strerror(errno);
    return MarkerResult::Failed;
  }
  std::filesystem::path path = dir / MarkerFileName(name);
  ipc::FileDescriptor fd(ipc::OpenCloexec(path, createIfMissing ? (O_RDWR | O_CREAT) : O_RDWR));
  if (!fd.valid()) {
    if (errno == ENOENT && !createIfMissing) return MarkerResult::Missing;
    *why = "cannot open " + path.string() + ": " + std::strerror(errno);
    return MarkerResult::Failed;
  }
  // Must not block, because a holder keeps its shared lock as long as its event lives.
  bool free = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
  if (free && !createIfMissing) return MarkerResult::Missing;  // closing fd drops the probe's lock
  if (!FlockRetry(fd.get(), LOCK_SH)) {
    *why = "cannot lock " + path.string() + ": " + std::strerror(errno);
    return MarkerResult::Failed;
  }
  *marker = std::move(fd);
  return free ? MarkerResult::Created : MarkerResult::Existed;
}

std::shared_ptr<EventObject> AsEvent(HANDLE h) { return LookupHandleAs<EventObject>(h); }

}  // namespace

// Gives -1 for a handle that is not an event. The count may be out of date as soon as the lock is
// released.
int ipc::EventWaiters(HANDLE event) {
  auto e = AsEvent(event);
  if (!e) return -1;
  std::lock_guard<std::mutex> lock(WaitLock());
  return e->Waiters();
}
}  // namespace plat

using plat::EventObject;
using plat::MutexObject;

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  if (name == nullptr || name[0] == 0) {
    SetLastError(0);
    return plat::RegisterHandle(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
  }
  std::wstring key(name);
  if (key.size() > MAX_PATH) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  auto& table = plat::Named();
  // Held across TakeMarker, so two threads creating the same name cannot both miss the table and
  // make separate objects.
  std::lock_guard<std::mutex> lock(table.mutex);
  // An existing event keeps its own kind and state; manualReset and initialState are ignored.
  if (auto existing = table.events[key].lock()) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return plat::RegisterHandle(existing);
  }
  auto event = std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
  event->name = key;
  std::string why;
  plat::MarkerResult r = plat::TakeMarker(key, true, &event->marker, &why);
  if (r == plat::MarkerResult::Failed) {
    // Without the marker no other process could see this one: a second copy of the program would
    // run beside it. The creation fails, which its callers read as "already running".
    plat::ipc::LogLine("named event \"%s\" cannot be created: %s", plat::WideToUtf8(key).c_str(),
                       why.c_str());
    table.events.erase(key);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  table.events[key] = event;
  HANDLE h = plat::RegisterHandle(event);
  // Existed still yields a usable handle, but to an object of this process with its own initial
  // state.
  SetLastError(r == plat::MarkerResult::Existed ? ERROR_ALREADY_EXISTS : 0);
  return h;
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name) {
  if (name == nullptr || name[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::wstring key(name);
  auto& table = plat::Named();
  std::lock_guard<std::mutex> lock(table.mutex);
  if (auto existing = table.events[key].lock()) {
    SetLastError(0);
    return plat::RegisterHandle(existing);
  }
  // The marker carries neither kind nor state, so an event known only from another process starts
  // here as manual-reset and unsignalled.
  auto event = std::make_shared<EventObject>(true, false);
  event->name = key;
  std::string why;
  const plat::MarkerResult r = plat::TakeMarker(key, false, &event->marker, &why);
  if (r == plat::MarkerResult::Failed)
    plat::ipc::LogLine("named event \"%s\" cannot be opened: %s", plat::WideToUtf8(key).c_str(), why.c_str());
  // Missing and Failed look the same to the caller; only Failed is logged. On Existed this process
  // has become a holder too, so the name outlives its creator.
  if (r != plat::MarkerResult::Existed) {
    table.events.erase(key);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  table.events[key] = event;
  SetLastError(0);
  return plat::RegisterHandle(event);
}

namespace {
// The shared pointer keeps the event alive through the change even if another thread closes the
// handle meanwhile.
template <class F>
BOOL OnEvent(HANDLE h, F f) {
  auto event = plat::AsEvent(h);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  plat::ChangeWaitState([&] { f(*event); });
  return TRUE;
}
}  // namespace

BOOL SetEvent(HANDLE event) {
  return OnEvent(event, [](EventObject& e) { e.Set(); });
}
BOOL ResetEvent(HANDLE event) {
  return OnEvent(event, [](EventObject& e) { e.Reset(); });
}
BOOL PulseEvent(HANDLE event) {
  return OnEvent(event, [](EventObject& e) { e.Pulse(); });
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  std::shared_ptr<MutexObject> mutex;
  bool existed = false;
  if (name != nullptr && name[0] != 0) {
    auto& table = plat::Named();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto& slot = table.mutexes[name];
    mutex = slot.lock();
    existed = mutex != nullptr;
    if (!mutex) {
      mutex = std::make_shared<MutexObject>();
      slot = mutex;
    }
  } else {
    mutex = std::make_shared<MutexObject>();
  }
  // initialOwner counts only for a new mutex; whoever gets an existing one must wait for it to own
  // it.
  if (initialOwner && !existed) {
    DWORD self = GetCurrentThreadId();
    plat::ChangeWaitState([&] { mutex->Acquire(self); });
  }
  HANDLE h = plat::RegisterHandle(mutex);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : 0);
  return h;
}

BOOL ReleaseMutex(HANDLE h) {
  auto mutex = plat::LookupHandleAs<MutexObject>(h);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  bool ok = false;
  DWORD self = GetCurrentThreadId();
  plat::ChangeWaitState([&] { ok = mutex->Release(self); });
  if (!ok) SetLastError(ERROR_NOT_OWNER);
  return ok ? TRUE : FALSE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return plat::ipc::WaitCore(&handle, 1, false, milliseconds, nullptr, 0);
}

// Any nonzero waitAll counts as true.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  return plat::ipc::WaitCore(handles, count, waitAll != FALSE, milliseconds, nullptr, 0);
}
