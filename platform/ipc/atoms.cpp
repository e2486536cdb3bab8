// Registered window messages: one table file per user, shared by every process under a lock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/ipc/ipc_internal.h"
#include "platform/ipc/message.h"
#include "platform/ipc/runtime_dir.h"
#include "platform/sys/utf.h"

namespace {

constexpr UINT kFirstId = 0xC000;
constexpr UINT kLastId = 0xFFFF;
constexpr size_t kMaxName = 255;
constexpr off_t kMaxTableBytes = 1 << 20;

// The mutex guards every field. byName and byId mirror the table file plus the ids given out
// locally; byAskedName is a shortcut in front of byName that spares lowering the name.
struct AtomCache {
  std::mutex mutex;
  std::string dir;                      // the runtime folder the cache belongs to
  std::map<std::wstring, UINT> byName;  // lower-case name
  std::map<UINT, std::wstring> byId;
  std::unordered_map<std::wstring, UINT> byAskedName;  // as callers wrote them
  UINT nextLocal = kFirstId;                           // ids given out without a table file
};
// Built at the first call and never deleted, so it can be used while other statics are still being
// made or are already being destroyed.
AtomCache& Cache() {
  static AtomCache* cache = new AtomCache;
  return *cache;
}

// Lines "XXXX name" (hex id, a blank, the UTF-8 name).
void ParseTable(const std::string& text, AtomCache& c) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) break;  // a torn last line is ignored
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    // Four digits, the blank and at least one character of name.
    if (line.size() < 6 || line[4] != ' ') continue;
    // Text that is not hex yields 0, which the range check then drops.
    unsigned long id = std::strtoul(line.substr(0, 4).c_str(), nullptr, 16);
    if (id < kFirstId || id > kLastId) continue;
    std::wstring name = plat::Utf8ToWide(line.substr(5));
    if (name.empty() || name.size() > kMaxName) continue;
    std::wstring key = plat::ipc::Lower(name);
    // The first line for a name wins. This also lets a table be parsed again on top of a filled
    // cache without changing known names.
    if (c.byName.count(key)) continue;
    c.byName[key] = static_cast<UINT>(id);
    c.byId[static_cast<UINT>(id)] = name;
  }
}

bool ReadAll(int fd, std::string* out) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size > kMaxTableBytes) return false;
  out->assign(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < out->size()) {
    // Reads at explicit offsets until the size seen by fstat is reached; if the file ends sooner,
    // the resize below cuts off the unread zeros.
    ssize_t n = ::pread(fd, out->data() + got, out->size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  out->resize(got);
  return true;
}

// Reading, choosing an id and appending all happen under one exclusive file lock, so two processes
// cannot take the same id for different names. The caller holds the cache mutex. Returns 0 on
// failure.
UINT RegisterInTable(const std::filesystem::path& dir, const std::wstring& name, AtomCache& c) {
  plat::ipc::FileDescriptor fd(plat::ipc::OpenCloexec(dir / "messages", O_RDWR | O_CREAT | O_APPEND));
  if (!fd.valid()) return 0;
  int r;
  do {
    r = ::flock(fd.get(), LOCK_EX);
  } while (r < 0 && errno == EINTR);
  if (r != 0) return 0;
  std::string text;
  if (!ReadAll(fd.get(), &text)) return 0;
  c.byName.clear();
  c.byId.clear();
  ParseTable(text, c);
  std::wstring key = plat::ipc::Lower(name);
  // Another process may have added the name since the cache was filled; its id is used and nothing
  // is written.
  if (auto it = c.byName.find(key); it != c.byName.end()) return it->second;
  UINT id = kFirstId;
  // One above the highest id, as the map is ordered: after C000 and C005 comes C006, and gaps are
  // not filled. Once FFFF is taken, no new name gets an id.
  if (!c.byId.empty()) id = c.byId.rbegin()->first + 1;
  if (id > kLastId) return 0;
  char head[8];
  std::snprintf(head, sizeof head, "%04X ", id);
  std::string line = head + plat::WideToUtf8(name) + "\n";
  if (::write(fd.get(), line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 0;
  // The cache learns the entry only after the whole line has been written.
  c.byName[key] = id;
  c.byId[id] = name;
  return id;  // the lock goes with the descriptor
}

}  // namespace

UINT RegisterWindowMessageW(LPCWSTR name) {
  if (name == nullptr || name[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::wstring text(name);
  // A line break would split the name's record in the table, and ParseTable skips names over the
  // same length limit.
  if (text.size() > kMaxName || text.find(L'\n') != std::wstring::npos ||
      text.find(L'\r') != std::wstring::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  AtomCache& c = Cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  // Ids belong to the table of one folder, so a change of folder empties every map and restarts
  // the local ids.
  if (!plat::IsRuntimeDir(c.dir)) {
    c.dir = plat::RuntimeDir().native();
    c.byName.clear();
    c.byId.clear();
    c.byAskedName.clear();
    c.nextLocal = kFirstId;
  }
  // Asked again for every message that arrives: a name asked for before is answered at once.
  if (auto it = c.byAskedName.find(text); it != c.byAskedName.end()) return it->second;
  if (c.byAskedName.size() >= 4096) c.byAskedName.clear();  // a sender making up names
  // Names that differ only in case share this key and so get the same id.
  std::wstring key = plat::ipc::Lower(text);
  if (auto it = c.byName.find(key); it != c.byName.end()) {
    c.byAskedName[text] = it->second;
    return it->second;
  }
  if (!c.dir.empty()) {
    const std::filesystem::path dir = c.dir;
    UINT id = RegisterInTable(dir, text, c);
    if (id != 0) {
      c.byAskedName[text] = id;
      return id;
    }
    plat::ipc::LogLine("message table in %s unusable; \"%s\" is known to this process only", dir.c_str(),
                       plat::WideToUtf8(text).c_str());
  }
  if (c.nextLocal > kLastId) return 0;
  UINT id = c.nextLocal++;
  // A later call that finds the name here returns before trying the table or logging again.
  c.byName[key] = id;
  c.byId[id] = text;
  return id;
}

namespace plat {
std::wstring RegisteredMessageName(UINT id) {
  if (id < kFirstId || id > kLastId) return L"";
  AtomCache& c = Cache();
  {
    // Held only for the lookup, so that other threads are not blocked while the file is read.
    std::lock_guard<std::mutex> lock(c.mutex);
    if (auto it = c.byId.find(id); it != c.byId.end()) return it->second;
  }
  // Registered by another process since we last read the table.
  std::filesystem::path dir = RuntimeDir();
  if (dir.empty()) return L"";
  // Read without the file lock: a line still being written has no line end yet, and ParseTable
  // leaves it out.
  ipc::FileDescriptor fd(ipc::OpenCloexec(dir / "messages", O_RDONLY));
  std::string text;
  if (!fd.valid() || !ReadAll(fd.get(), &text)) return L"";
  std::lock_guard<std::mutex> lock(c.mutex);
  // The mutex was free meanwhile, so the cache may belong to another folder by now; merging would
  // mix the ids of two tables.
  if (c.dir != dir.native()) return L"";
  ParseTable(text, c);
  auto it = c.byId.find(id);
  return it == c.byId.end() ? L"" : it->second;
}
}  // namespace plat
