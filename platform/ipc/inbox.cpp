// The inbox: connections that other processes keep open to post to this one.
//
// A sender keeps one connection per receiving process and writes its posts one after the other.
// The listener reads the first post of a connection (and checks the sender's user) and then keeps
// the connection here. From then on the connection is read by the threads that wait for messages:
// a waiting thread polls the kept connections beside a wake descriptor of its own, so the post is
// read, handed to its window's queue and taken by the thread that waited, with no other thread in
// between. PeekMessage reads what has arrived without waiting. A connection that no waiting thread
// reads for a while (its process busy) is read by the listener, so posts never stay in a socket.
//
// Order: one reader at a time per connection, posts delivered in the order they came. A sender
// that had to connect again (its old connection broke or timed out) closed the old one first:
// the listener delivers what is still unread on it before the first post of the new one.
//
// Locks: a connection's reading lock, then WaitLock (delivering posts); never the other way. The
// waiters' wake descriptors are listed under WaitLock, which NotifyWaitersLocked holds.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ipc/ipc_internal.h"
#include "platform/ipc/wire.h"

namespace plat::ipc {
namespace {

// The listener takes over a connection that has had unread posts this long.
constexpr auto kListenerTakesOver = std::chrono::milliseconds(50);
// A kept connection holds posts only; anything longer than the longest post is not ours.
constexpr size_t kMaxPending = kHeaderSize + kMaxName;
// Connections kept at most (a few per peer); past that a sender's connection serves one post.
constexpr size_t kMaxKept = 256;

struct Inbound {
  FileDescriptor fd;
  pid_t pid = 0;
  uid_t uid = 0;
  std::mutex reading;
  std::string pending;  // bytes of a post not yet complete; under reading
  bool closed = false;  // under reading
  // The listener's: when it first saw the connection readable while threads waited (0: not).
  std::atomic<Clock::rep> unreadSince{0};
};

struct Inbox {
  std::mutex mutex;
  std::vector<std::shared_ptr<Inbound>> connections;
  std::atomic<int> open{0};
  std::vector<int> waiterFds;  // under WaitLock
  std::atomic<int> waiters{0};
};

Inbox& TheInbox() {
  static Inbox* inbox = new Inbox;  // outlives static destructors and detached threads
  return *inbox;
}

std::vector<std::shared_ptr<Inbound>> Connections() {
  Inbox& inbox = TheInbox();
  std::lock_guard<std::mutex> lock(inbox.mutex);
  return inbox.connections;
}

void Forget(const std::shared_ptr<Inbound>& c) {
  Inbox& inbox = TheInbox();
  std::lock_guard<std::mutex> lock(inbox.mutex);
  auto it = std::find(inbox.connections.begin(), inbox.connections.end(), c);
  if (it != inbox.connections.end()) {
    inbox.connections.erase(it);
    inbox.open = static_cast<int>(inbox.connections.size());
  }
}

// Reads what has arrived and delivers every complete post; with the reading lock held.
void ReadLocked(const std::shared_ptr<Inbound>& c) {
  if (c->closed) return;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::recv(c->fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      c->pending.append(buffer, static_cast<size_t>(n));
      // A short read has taken what was there; more wakes the polls again.
      if (static_cast<size_t>(n) < sizeof buffer) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    c->closed = true;  // the sender has gone (what it wrote before is still delivered below)
    break;
  }
  size_t at = 0;
  while (at < c->pending.size()) {
    Request r;
    size_t used = 0;
    const Parsed parsed = ParseRequest(std::string_view(c->pending).substr(at), &r, &used);
    if (parsed == Parsed::kIncomplete) {
      if (c->pending.size() - at > kMaxPending) {
        LogLine("malformed message from pid %d dropped", static_cast<int>(c->pid));
        c->closed = true;
      }
      break;
    }
    if (parsed == Parsed::kBad || r.kind != kKindPost) {
      LogLine("malformed message from pid %d dropped", static_cast<int>(c->pid));
      c->closed = true;
      break;
    }
    if (c->uid != AcceptedUid()) {
      LogLine("message from uid %u (pid %d) dropped: not our user", static_cast<unsigned>(c->uid),
              static_cast<int>(c->pid));
      c->closed = true;
      break;
    }
    at += used;
    DeliverPost(r);
  }
  c->pending.erase(0, at);
  if (c->closed) {
    c->pending.clear();
    Forget(c);
  }
}

// Another reader at it already: it delivers in order, this one need not wait.
void TryRead(const std::shared_ptr<Inbound>& c) {
  std::unique_lock<std::mutex> lock(c->reading, std::try_to_lock);
  if (lock.owns_lock()) ReadLocked(c);
}

// The calling thread's wake descriptor for its waits on the inbox, made at its first wait; -1
// when none can be made.
struct WakeFd {
  int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ~WakeFd() {
    if (fd >= 0) ::close(fd);
  }
};
thread_local int t_ownWake = -1;  // the descriptor once made (threads that only notify make none)

int OwnWakeFd() {
  thread_local WakeFd wake;
  t_ownWake = wake.fd;
  return wake.fd;
}

void ResetInChild() {
  // The parent's connections are the parent's to read: the child closes its copies.
  Inbox& inbox = TheInbox();
  new (&inbox.mutex) std::mutex();
  for (auto& c : inbox.connections) new (&c->reading) std::mutex();
  inbox.connections.clear();
  inbox.open = 0;
  inbox.waiterFds.clear();
  inbox.waiters = 0;
}

struct ForkHandler {
  ForkHandler() { pthread_atfork(nullptr, nullptr, ResetInChild); }
};

}  // namespace

void KeepInboundConnection(FileDescriptor connection, pid_t pid, uid_t uid) {
  static ForkHandler forkHandler;
  auto c = std::make_shared<Inbound>();
  c->fd = std::move(connection);
  c->pid = pid;
  c->uid = uid;
  Inbox& inbox = TheInbox();
  std::lock_guard<std::mutex> lock(inbox.mutex);
  if (inbox.connections.size() >= kMaxKept) {
    LogLine("too many connections kept open: the one of pid %d is closed", static_cast<int>(pid));
    return;
  }
  inbox.connections.push_back(std::move(c));
  inbox.open = static_cast<int>(inbox.connections.size());
}

void DeliverEarlierPostsOf(pid_t pid) {
  for (const auto& c : Connections()) {
    if (c->pid != pid) continue;
    std::lock_guard<std::mutex> lock(c->reading);
    ReadLocked(c);
  }
}

bool InboxOpen() { return TheInbox().open.load() > 0; }

void DrainInbox() {
  for (const auto& c : Connections()) TryRead(c);
}

InboxWait::InboxWait() : fd_(OwnWakeFd()) {
  if (fd_ < 0) return;
  Inbox& inbox = TheInbox();
  inbox.waiterFds.push_back(fd_);
  ++inbox.waiters;
}

InboxWait::~InboxWait() {
  if (fd_ < 0) return;
  Inbox& inbox = TheInbox();
  auto it = std::find(inbox.waiterFds.begin(), inbox.waiterFds.end(), fd_);
  if (it != inbox.waiterFds.end()) inbox.waiterFds.erase(it);
  --inbox.waiters;
}

void InboxWait::Wait(Clock::time_point deadline) {
  const std::vector<std::shared_ptr<Inbound>> connections = Connections();
  // A process has a connection or two from each of a few peers: room on the stack for them.
  constexpr size_t kOnStack = 16;
  pollfd onStack[kOnStack + 1];
  std::vector<pollfd> more;
  pollfd* fds = onStack;
  if (connections.size() > kOnStack) {
    more.resize(connections.size() + 1);
    fds = more.data();
  }
  fds[0] = {fd_, POLLIN, 0};
  for (size_t i = 0; i < connections.size(); ++i) fds[i + 1] = {connections[i]->fd.get(), POLLIN, 0};
  const size_t count = connections.size() + 1;
  timespec timeout{};
  timespec* bound = nullptr;
  if (deadline != Clock::time_point::max()) {
    const auto left = std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count());
    timeout.tv_sec = static_cast<time_t>(left / 1000000000);
    timeout.tv_nsec = static_cast<long>(left % 1000000000);
    bound = &timeout;
  }
  if (::ppoll(fds, count, bound, nullptr) <= 0) return;
  if (fds[0].revents != 0) {
    std::uint64_t wakes = 0;
    while (::read(fd_, &wakes, sizeof wakes) < 0 && errno == EINTR) {
    }
  }
  for (size_t i = 1; i < count; ++i) {
    if (fds[i].revents != 0) TryRead(connections[i - 1]);
  }
}

void WakeInboxWaitersLocked() {
  for (int fd : TheInbox().waiterFds) {
    // The notifying thread itself looks again anyway.
    if (fd == t_ownWake) continue;
    const std::uint64_t one = 1;
    while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }
}

bool WaitForListener(int listener) {
  for (;;) {
    const std::vector<std::shared_ptr<Inbound>> connections = Connections();
    const Clock::time_point now = Clock::now();
    std::vector<pollfd> fds{{listener, POLLIN, 0}};
    std::vector<const Inbound*> watched;
    Clock::time_point next = Clock::time_point::max();
    for (const auto& c : connections) {
      if (const Clock::rep since = c->unreadSince.load(); since != 0) {
        // Seen unread before: looked at again once the waiting threads have had their time.
        const Clock::time_point due = Clock::time_point(Clock::duration(since)) + kListenerTakesOver;
        if (due > now) {
          next = std::min(next, due);
          continue;
        }
      }
      fds.push_back({c->fd.get(), POLLIN, 0});
      watched.push_back(c.get());
    }
    int timeout = -1;
    if (next != Clock::time_point::max())
      timeout =
          static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()) + 1;
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno != EINTR) return true;
    if (fds[0].revents != 0) return true;
    for (size_t i = 1; i < fds.size(); ++i) {
      Inbound* c = const_cast<Inbound*>(watched[i - 1]);
      if (fds[i].revents == 0) {
        c->unreadSince = 0;
        continue;
      }
      // A waiting thread reads it now; if it is still unread later, nobody waits for it.
      if (c->unreadSince.load() == 0 && TheInbox().waiters.load() > 0) {
        c->unreadSince = Clock::now().time_since_epoch().count();
        continue;
      }
      c->unreadSince = 0;
      for (const auto& held : connections) {
        if (held.get() == c) TryRead(held);
      }
    }
  }
}

}  // namespace plat::ipc
