// Between processes: the window directory in the runtime folder and one Unix socket per process
// that receives for all its windows. Only peers of our own user are heard.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <thread>

#include "platform/ipc/ipc_internal.h"
#include "platform/ipc/runtime_dir.h"
#include "platform/ipc/thread.h"
#include "platform/sys/utf.h"

namespace plat::ipc {
namespace {

constexpr size_t kMaxDirectoryFile = 256 * 1024;
constexpr size_t kMaxTitle = 4096;
constexpr int kReadTimeoutMs = 2000;
constexpr int kMaxConcurrentSends = 16;

enum ReplyStatus : std::uint32_t { kOk = 0, kNoWindow = 1, kTimedOut = 2, kRefused = 3 };

std::string Hex(const std::string& bytes) {
  if (bytes.empty()) return "-";
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}
bool Unhex(const std::string& hex, std::string* out) {
  out->clear();
  if (hex == "-") return true;
  if (hex.size() % 2) return false;
  auto val = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = val(hex[i]), lo = val(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    *out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

// ---- sockets ------------------------------------------------------------------------------

bool WaitFd(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    int r = ::poll(&p, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    return r > 0;
  }
}

bool ReadExact(int fd, void* buffer, size_t size, int timeoutMs) {
  auto* p = static_cast<char*>(buffer);
  while (size > 0) {
    if (!WaitFd(fd, POLLIN, timeoutMs)) return false;
    ssize_t n = ::recv(fd, p, size, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      if (!WaitFd(fd, POLLOUT, kReadTimeoutMs)) return false;
      continue;
    }
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool MakeAddress(const std::filesystem::path& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.native().size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.native().size());
  return true;
}

std::string PidName(DWORD pid, const char* suffix) { return "p" + std::to_string(pid) + suffix; }

// ---- presence: lock, socket, directory entry ----------------------------------------------

struct Presence {
  std::mutex mutex;
  std::string dir;
  FileDescriptor lock;
  FileDescriptor listener;
};
Presence& Self() {
  static Presence* p = new Presence;
  return *p;
}

void Listen(int fd);

// Under Self().mutex. Our lock file (held for life) and listening socket in dir.
bool EstablishIn(Presence& p, const std::filesystem::path& dir) {
  DWORD pid = GetCurrentProcessId();
  FileDescriptor lock;
  for (int attempt = 0; attempt < 5 && !lock.valid(); ++attempt) {
    FileDescriptor fd(OpenCloexec(dir / PidName(pid, ".lock"), O_RDWR | O_CREAT));
    if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
    struct stat held {
    }, named{};
    // A pruner may have removed the file between our open and our lock: take a fresh one.
    if (::fstat(fd.get(), &held) == 0 && ::stat((dir / PidName(pid, ".lock")).c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev)
      lock = std::move(fd);
  }
  if (!lock.valid()) return false;
  std::filesystem::path socketPath = dir / PidName(pid, ".sock");
  sockaddr_un addr;
  if (!MakeAddress(socketPath, &addr)) {
    LogLine("socket path %s too long", socketPath.c_str());
    return false;
  }
  FileDescriptor s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!s.valid()) return false;
  ::unlink(socketPath.c_str());
  if (::bind(s.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s.get(), 64) != 0) {
    LogLine("cannot listen on %s: %s", socketPath.c_str(), std::strerror(errno));
    return false;
  }
  if (p.listener.valid()) ::shutdown(p.listener.get(), SHUT_RDWR);  // the old listener ends
  p.lock = std::move(lock);
  p.listener = std::move(s);
  p.dir = dir.native();
  int fd = ::fcntl(p.listener.get(), F_DUPFD_CLOEXEC, 0);
  if (fd >= 0) std::thread([fd] { Listen(fd); }).detach();
  return true;
}

// ---- reading the directory ----------------------------------------------------------------

struct Peer {
  DWORD pid = 0;
  std::vector<DirectoryWindow> windows;
};

bool ReadFileBounded(const std::filesystem::path& path, std::string* out) {
  FileDescriptor fd(OpenCloexec(path, O_RDONLY));
  if (!fd.valid()) return false;
  out->clear();
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out->append(buffer, static_cast<size_t>(n));
    if (out->size() > kMaxDirectoryFile) return false;
  }
}

// Moves the window list's word on (below).
void WindowsChanged(const std::filesystem::path& dir);

// True when the process behind pid's entry still holds its lock; removes the entry otherwise.
bool AliveOrPrune(const std::filesystem::path& dir, DWORD pid) {
  FileDescriptor fd(OpenCloexec(dir / PidName(pid, ".lock"), O_RDWR));
  if (fd.valid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK || errno == EAGAIN;
  const bool listed = ::unlink((dir / PidName(pid, ".win")).c_str()) == 0;
  ::unlink((dir / PidName(pid, ".sock")).c_str());
  if (fd.valid()) ::unlink((dir / PidName(pid, ".lock")).c_str());  // while we hold it
  if (listed) WindowsChanged(dir);
  return false;
}

void ParseEntry(const std::string& text, DWORD pid, Peer* peer) {
  size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) break;
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (first) {
      first = false;
      if (line != "NBW1 " + std::to_string(pid)) return;
      continue;
    }
    char hwndText[32], classHex[2100], titleHex[4 * kMaxTitle * 2 + 8];
    unsigned long tid = 0;
    if (line.size() > sizeof titleHex) continue;
    if (std::sscanf(line.c_str(), "%31s %lu %2099s %32775s", hwndText, &tid, classHex, titleHex) != 4)
      continue;
    std::uint64_t value = std::strtoull(hwndText, nullptr, 16);
    if ((value >> 32) != pid) continue;  // an entry speaks for its own windows only
    std::string cls, title;
    if (!Unhex(classHex, &cls) || !Unhex(titleHex, &title)) continue;
    DirectoryWindow w;
    w.hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
    w.pid = pid;
    w.threadId = static_cast<DWORD>(tid);
    w.className = Utf8ToWide(cls);
    w.title = Utf8ToWide(title);
    if (w.title.size() > kMaxTitle) w.title.resize(kMaxTitle);
    peer->windows.push_back(std::move(w));
  }
}

std::vector<Peer> Peers() {
  std::vector<Peer> peers;
  std::filesystem::path dir = RuntimeDir();
  if (dir.empty()) return peers;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return peers;
  std::vector<DWORD> pids;
  while (dirent* e = ::readdir(d)) {
    unsigned long pid = 0;
    char tail[8] = {0};
    if (std::sscanf(e->d_name, "p%lu%7s", &pid, tail) == 2 && std::strcmp(tail, ".win") == 0 && pid > 0 &&
        pid <= 0x7FFFFFFF && pid != GetCurrentProcessId())
      pids.push_back(static_cast<DWORD>(pid));
  }
  ::closedir(d);
  std::sort(pids.begin(), pids.end());
  for (DWORD pid : pids) {
    if (!AliveOrPrune(dir, pid)) continue;
    std::string text;
    if (!ReadFileBounded(dir / PidName(pid, ".win"), &text)) continue;
    Peer peer;
    peer.pid = pid;
    ParseEntry(text, pid, &peer);
    peers.push_back(std::move(peer));
  }
  return peers;
}

// ---- the peers that broadcasts go to, listed again only when the runtime folder changed ------

std::int64_t NanosecondsOf(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::int64_t RealtimeNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return NanosecondsOf(now);
}

// A word in "windows.gen" in the runtime folder, moved on by every process that changes the
// window list (publishing its entry, pruning a dead one): whoever last read the list knows
// without a look at the folder whether it still holds. Null when the file cannot be used.
struct WindowsWord {
  std::mutex mutex;
  std::string dir;
  std::uint64_t* word = nullptr;

  static constexpr size_t kBytes = 4096;

  std::uint64_t* For(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex);
    if (folder == dir) return word;
    if (word) ::munmap(word, kBytes);
    word = nullptr;
    dir = folder;
    if (folder.empty()) return nullptr;
    const std::string file = folder + "/windows.gen";
    FileDescriptor fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    struct stat info {};
    // Ours and a plain file; grown only, so a file in use keeps its word.
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() ||
        (info.st_size < static_cast<off_t>(kBytes) && ::ftruncate(fd.get(), kBytes) != 0))
      return nullptr;
    void* mapped = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (mapped != MAP_FAILED) word = static_cast<std::uint64_t*>(mapped);
    return word;
  }
};

WindowsWord& TheWindowsWord() {
  static WindowsWord* word = [] {
    auto* made = new WindowsWord;
    pthread_atfork(nullptr, nullptr, [] { new (&TheWindowsWord().mutex) std::mutex(); });
    return made;
  }();
  return *word;
}

void WindowsChanged(const std::filesystem::path& dir) {
  if (std::uint64_t* word = TheWindowsWord().For(dir.native()))
    std::atomic_ref<std::uint64_t>(*word).fetch_add(1);
}

struct PeerList {
  // Without the word: entries come and go by creating, renaming and removing files in the
  // folder, which moves its change time. A listing then holds while the change time stays,
  // provided it was read well after that time: a change within the file system clock's
  // granularity of the last one could keep it.
  static constexpr std::int64_t kSettleNs = 100000000;

  std::mutex mutex;
  std::string dir;
  bool valid = false;
  std::uint64_t generation = 0;  // the word when the list was read
  std::int64_t changed = -1;
  std::int64_t readAt = 0;
  std::vector<DWORD> pids;

  bool Holds(std::int64_t changedNow) const {
    return changedNow >= 0 && changedNow == changed && readAt - changed > kSettleNs;
  }
  void Forget() {
    std::lock_guard<std::mutex> lock(mutex);
    valid = false;
    changed = -1;
  }
};

PeerList& ThePeerList() {
  static PeerList* list = new PeerList;
  return *list;
}

// One kept connection per peer process for posts: a post costs one write, and posts from this
// process reach each peer in the order they were made.
struct Outbox {
  std::mutex mutex;
  DWORD self = GetCurrentProcessId();
  std::string dir;
  std::map<DWORD, FileDescriptor> connections;
};

Outbox& TheOutbox() {
  static Outbox* out = [] {
    auto* made = new Outbox;
    // A child's posts must not run into its parent's connections: it makes its own.
    pthread_atfork(nullptr, nullptr, [] {
      new (&TheOutbox().mutex) std::mutex();
      TheOutbox().self = GetCurrentProcessId();
      TheOutbox().connections.clear();
      new (&ThePeerList().mutex) std::mutex();
    });
    return made;
  }();
  return *out;
}

// ---- sending ------------------------------------------------------------------------------

FileDescriptor Connect(DWORD pid) {
  std::filesystem::path dir = RuntimeDir();
  sockaddr_un addr;
  if (dir.empty() || !MakeAddress(dir / PidName(pid, ".sock"), &addr)) return FileDescriptor();
  FileDescriptor s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!s.valid()) return s;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (::connect(s.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return s;
    if (errno != EAGAIN && errno != EINTR) return FileDescriptor();
    ::usleep(10000);  // the peer's backlog is full
  }
  return FileDescriptor();
}

// The UTF-8 name a registered message travels with. A name keeps its id within a runtime folder;
// the names asked for are kept until the folder changes.
std::string MessageNameBytes(UINT message) {
  static std::mutex* mutex = [] {
    auto* made = new std::mutex;
    pthread_atfork(nullptr, nullptr, [] { new (mutex) std::mutex(); });
    return made;
  }();
  static std::string* dir = new std::string;
  static auto* names = new std::map<UINT, std::string>;
  std::lock_guard<std::mutex> lock(*mutex);
  if (!IsRuntimeDir(*dir)) {
    names->clear();
    *dir = RuntimeDir().native();
  }
  auto it = names->find(message);
  if (it != names->end()) return it->second;
  std::string name = WideToUtf8(RegisteredMessageName(message));
  // An id not yet known by its name (another process's table not read yet) is asked again later.
  if (!name.empty()) (*names)[message] = name;
  return name;
}

bool BuildRequest(std::uint8_t kind, HWND target, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs,
                  Request* r) {
  r->kind = kind;
  r->target = target == HWND_BROADCAST ? kBroadcastTarget : static_cast<std::uint64_t>(HwndValue(target));
  r->message = message;
  r->wParam = static_cast<std::uint64_t>(wParam);
  r->lParam = static_cast<std::uint64_t>(lParam);
  r->timeoutMs = timeoutMs;
  if (message >= 0xC000) r->name = MessageNameBytes(message);
  if (message == WM_COPYDATA) {
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (cds == nullptr || cds->cbData > kMaxData || (cds->cbData > 0 && cds->lpData == nullptr)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    r->copyData = true;
    r->lParam = 0;
    r->dwData = cds->dwData;
    r->data.assign(static_cast<const char*>(cds->lpData), cds->cbData);
  }
  return true;
}

// ---- receiving ----------------------------------------------------------------------------

// Sends wait for a window's thread, so posts behind them must not; a few long-lived threads
// take them (starting a thread per send costs more than the send itself).
class WorkerPool {
 public:
  bool Run(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (idle_ == 0) {
      if (threads_ >= kMaxConcurrentSends) return false;
      ++threads_;
      ++idle_;
      std::thread([this] { Work(); }).detach();
    }
    --idle_;
    jobs_.push_back(std::move(job));
    cv_.notify_one();
    return true;
  }

 private:
  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      cv_.wait(lock, [&] { return !jobs_.empty(); });
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
      ++idle_;
    }
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  int threads_ = 0;
  int idle_ = 0;
};
WorkerPool& SendWorkers() {
  static WorkerPool* pool = new WorkerPool;
  return *pool;
}

UINT LocalMessageId(const Request& r) {
  if (r.name.empty()) return r.message;
  UINT id = RegisterWindowMessageW(Utf8ToWide(r.name).c_str());
  return id != 0 ? id : r.message;
}

}  // namespace

void DeliverPost(const Request& r) {
  UINT message = LocalMessageId(r);
  WPARAM w = static_cast<WPARAM>(r.wParam);
  LPARAM l = static_cast<LPARAM>(r.lParam);
  if (r.target == kBroadcastTarget) {
    for (HWND h : OwnTopLevelWindows()) PostToThread(WindowThread(h), h, message, w, l);
    return;
  }
  HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(r.target));
  DWORD tid = WindowThread(h);
  if (tid != 0) PostToThread(tid, h, message, w, l);
}

namespace {

std::uint32_t DeliverSend(const Request& r, LRESULT* result) {
  UINT message = LocalMessageId(r);
  COPYDATASTRUCT cds{static_cast<ULONG_PTR>(r.dwData), static_cast<DWORD>(r.data.size()),
                     r.data.empty() ? nullptr : const_cast<char*>(r.data.data())};
  WPARAM w = static_cast<WPARAM>(r.wParam);
  LPARAM l = r.copyData ? reinterpret_cast<LPARAM>(&cds) : static_cast<LPARAM>(r.lParam);
  std::vector<HWND> targets;
  if (r.target == kBroadcastTarget)
    targets = OwnTopLevelWindows();
  else
    targets.push_back(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(r.target)));
  std::uint32_t status = r.target == kBroadcastTarget ? kOk : kNoWindow;
  for (HWND h : targets) {
    DWORD tid = WindowThread(h);
    if (tid == 0) continue;
    LRESULT answer = 0;
    if (!SendToThread(tid, h, message, w, l, r.timeoutMs, &answer)) {
      status = kTimedOut;
      continue;
    }
    if (r.target != kBroadcastTarget) {
      *result = answer;
      status = kOk;
    }
  }
  return status;
}

bool ReadRequest(int fd, Request* r) {
  unsigned char h[kHeaderSize];
  if (!ReadExact(fd, h, sizeof h, kReadTimeoutMs)) return false;
  std::uint32_t nameLen = 0, dataLen = 0;
  if (!ParseHeader(h, r, &nameLen, &dataLen)) return false;
  r->name.resize(nameLen);
  r->data.resize(dataLen);
  if (nameLen && !ReadExact(fd, r->name.data(), nameLen, kReadTimeoutMs)) return false;
  if (dataLen && !ReadExact(fd, r->data.data(), dataLen, kReadTimeoutMs)) return false;
  return true;
}

void Reply(int fd, std::uint32_t status, LRESULT result) {
  std::string b;
  Put32(b, kReplyMagic);
  Put32(b, status);
  Put64(b, static_cast<std::uint64_t>(result));
  WriteAll(fd, b);
}

std::atomic<long> g_acceptedUidOverride{-1};

void Serve(FileDescriptor conn) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(conn.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != AcceptedUid()) {
    LogLine("message from uid %u (pid %d) dropped: not our user", static_cast<unsigned>(cred.uid),
            static_cast<int>(cred.pid));
    return;
  }
  Request r;
  if (!ReadRequest(conn.get(), &r)) {
    LogLine("malformed message from pid %d dropped", static_cast<int>(cred.pid));
    return;
  }
  if (r.target != kBroadcastTarget && (r.target >> 32) != GetCurrentProcessId()) {
    if (r.kind == kKindSend) Reply(conn.get(), kNoWindow, 0);
    return;
  }
  if (r.kind == kKindPost) {
    // The sender keeps the connection for its later posts. Whatever it wrote on an older one,
    // closed before this one was made, comes first.
    DeliverEarlierPostsOf(cred.pid);
    DeliverPost(r);
    KeepInboundConnection(std::move(conn), cred.pid, cred.uid);
    return;
  }
  struct Job {
    FileDescriptor conn;
    Request request;
  };
  auto job = std::make_shared<Job>(Job{std::move(conn), std::move(r)});
  if (!SendWorkers().Run([job] {
        LRESULT result = 0;
        std::uint32_t status = DeliverSend(job->request, &result);
        Reply(job->conn.get(), status, result);
      })) {
    Reply(job->conn.get(), kRefused, 0);
  }
}

void Listen(int fd) {
  for (;;) {
    WaitForListener(fd);
    int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOMEM || errno == ENOBUFS) {
        ::usleep(50000);
        continue;
      }
      break;  // shut down: the runtime folder changed
    }
    Serve(FileDescriptor(c));
  }
  ::close(fd);
}

}  // namespace

void SetAcceptedPeerUidForTest(long uid) { g_acceptedUidOverride = uid; }

uid_t AcceptedUid() {
  // Asked for every message that arrives; a process keeps its user.
  static const uid_t ours = ::geteuid();
  long forced = g_acceptedUidOverride.load();
  return forced >= 0 ? static_cast<uid_t>(forced) : ours;
}

void PublishWindows() {
  std::filesystem::path dir = RuntimeDir();
  if (dir.empty()) return;
  Presence& p = Self();
  std::lock_guard<std::mutex> lock(p.mutex);
  if (p.dir != dir.native() && !EstablishIn(p, dir)) {
    LogLine("cannot list our windows in %s", dir.c_str());
    return;
  }
  DWORD pid = GetCurrentProcessId();
  std::string text = "NBW1 " + std::to_string(pid) + "\n";
  for (auto& w : OwnDirectoryEntries()) {
    std::wstring title = w.title.substr(0, kMaxTitle);
    char head[64];
    std::snprintf(head, sizeof head, "%llx %lu ", static_cast<unsigned long long>(HwndValue(w.hwnd)),
                  static_cast<unsigned long>(w.threadId));
    text += head + Hex(WideToUtf8(w.className.substr(0, 256))) + " " + Hex(WideToUtf8(title)) + "\n";
  }
  std::filesystem::path tmp = dir / PidName(pid, ".win.tmp");
  FileDescriptor fd(OpenCloexec(tmp, O_WRONLY | O_CREAT | O_TRUNC));
  if (!fd.valid() || ::write(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    LogLine("cannot write %s", tmp.c_str());
    return;
  }
  fd.Reset();
  if (::rename(tmp.c_str(), (dir / PidName(pid, ".win")).c_str()) != 0) {
    LogLine("cannot list our windows");
    return;
  }
  WindowsChanged(dir);
}

std::vector<DirectoryWindow> RemoteWindows() {
  std::vector<DirectoryWindow> out;
  for (auto& peer : Peers())
    for (auto& w : peer.windows) out.push_back(std::move(w));
  return out;
}

bool FindRemoteWindow(HWND hwnd, DirectoryWindow* out) {
  DWORD pid = HwndProcess(hwnd);
  if (pid == 0 || pid > 0x7FFFFFFF || pid == GetCurrentProcessId()) return false;
  std::filesystem::path dir = RuntimeDir();
  if (dir.empty() || !AliveOrPrune(dir, pid)) return false;
  std::string text;
  if (!ReadFileBounded(dir / PidName(pid, ".win"), &text)) return false;
  Peer peer;
  ParseEntry(text, pid, &peer);
  for (auto& w : peer.windows)
    if (HwndValue(w.hwnd) == HwndValue(hwnd)) {
      *out = w;
      return true;
    }
  return false;
}

namespace {

// Under the peer list's lock: the list again when the folder changed since it was read.
void RefreshPeersLocked(PeerList& list) {
  if (!IsRuntimeDir(list.dir)) {
    list.dir = RuntimeDir().native();
    list.valid = false;
    list.changed = -1;
  }
  if (list.dir.empty()) {
    list.pids.clear();
    return;
  }
  auto read = [&] {
    list.pids.clear();
    for (auto& peer : Peers())
      if (!peer.windows.empty()) list.pids.push_back(peer.pid);
    list.valid = true;
  };
  if (std::uint64_t* word = TheWindowsWord().For(list.dir)) {
    // Read before the folder, so that a change while it is read is seen next time.
    const std::uint64_t generation = std::atomic_ref<std::uint64_t>(*word).load();
    if (list.valid && generation == list.generation) return;
    list.generation = generation;
    read();
    return;
  }
  struct stat info {};
  const std::int64_t changed = ::stat(list.dir.c_str(), &info) == 0 ? NanosecondsOf(info.st_mtim) : -1;
  if (list.valid && list.Holds(changed)) return;
  read();
  list.changed = changed;
  list.readAt = RealtimeNanoseconds();
}

// Writes a post on pid's kept connection, making one when there is none; a connection that has
// broken since its last post (the peer ended, or stopped reading for too long) is made once more.
bool PostBytes(DWORD pid, const std::string& bytes) {
  Outbox& out = TheOutbox();
  std::lock_guard<std::mutex> lock(out.mutex);
  // (Asked here, where a fork has started the child's own outbox.)
  if (pid == 0 || pid == out.self) return false;
  if (!IsRuntimeDir(out.dir)) {
    out.connections.clear();
    out.dir = RuntimeDir().native();
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto it = out.connections.find(pid);
    if (it == out.connections.end()) {
      FileDescriptor s = Connect(pid);
      if (!s.valid()) break;
      it = out.connections.emplace(pid, std::move(s)).first;
    }
    if (WriteAll(it->second.get(), bytes)) return true;
    out.connections.erase(it);
  }
  // The peer is gone or deaf: the next broadcast lists the processes again.
  ThePeerList().Forget();
  return false;
}

}  // namespace

std::vector<DWORD> RemoteProcesses() {
  PeerList& list = ThePeerList();
  std::lock_guard<std::mutex> lock(list.mutex);
  RefreshPeersLocked(list);
  return list.pids;
}

void RemoteBroadcastPost(UINT message, WPARAM wParam, LPARAM lParam) {
  Request r;
  if (!BuildRequest(kKindPost, HWND_BROADCAST, message, wParam, lParam, 0, &r)) return;
  const std::string bytes = Encode(r);
  PeerList& list = ThePeerList();
  std::vector<DWORD> known;
  {
    std::lock_guard<std::mutex> lock(list.mutex);
    if (!list.valid || !IsRuntimeDir(list.dir)) RefreshPeersLocked(list);
    known = list.pids;
  }
  // The peers known are told first; whether the folder has changed since is asked afterwards,
  // and the processes that have come meanwhile are told then.
  for (DWORD pid : known) PostBytes(pid, bytes);
  std::vector<DWORD> now;
  {
    std::lock_guard<std::mutex> lock(list.mutex);
    RefreshPeersLocked(list);
    now = list.pids;
  }
  for (DWORD pid : now)
    if (std::find(known.begin(), known.end(), pid) == known.end()) PostBytes(pid, bytes);
}

bool RemotePost(DWORD pid, HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
  if (pid == 0) return false;
  Request r;
  if (!BuildRequest(kKindPost, target, message, wParam, lParam, 0, &r)) return false;
  return PostBytes(pid, Encode(r));
}

bool RemoteSend(DWORD pid, HWND target, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs,
                LRESULT* result) {
  if (pid == 0 || pid == GetCurrentProcessId()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (timeoutMs == INFINITE || timeoutMs > 60000) timeoutMs = 60000;
  Request r;
  if (!BuildRequest(kKindSend, target, message, wParam, lParam, timeoutMs, &r)) return false;
  FileDescriptor s = Connect(pid);
  if (!s.valid() || !WriteAll(s.get(), Encode(r))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  // The receiver keeps to the time-out itself; the margin covers the way back.
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs + 1000);
  Queue& self = CurrentQueue();
  unsigned char reply[16];
  size_t got = 0;
  while (got < sizeof reply) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
    // Short slices: whoever we wait for may send to us in the meantime.
    if (WaitFd(s.get(), POLLIN, static_cast<int>(std::min<long long>(left, 10)))) {
      ssize_t n = ::recv(s.get(), reply + got, sizeof reply - got, 0);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
      }
      got += static_cast<size_t>(n);
      continue;
    }
    ServeSentMessages(self);
  }
  if (Get32(reply) != kReplyMagic) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  switch (Get32(reply + 4)) {
    case kOk:
      *result = static_cast<LRESULT>(Get64(reply + 8));
      return true;
    case kTimedOut:
      SetLastError(ERROR_TIMEOUT);
      return false;
    default:
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
  }
}

}  // namespace plat::ipc
