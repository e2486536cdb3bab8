#include "platform/ipc/runtime_dir.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>

#include "platform/ipc/ipc_internal.h"

namespace plat {
namespace {

// A folder we may trust: ours, a real folder, closed to others (tightened when only too open).
bool Usable(const std::filesystem::path& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if ((st.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return false;
  return true;
}

// The folder last found, with what the environment said when it was: asked at every message,
// the environment is compared as it stands and the folder made again only when it changed.
struct Known {
  std::mutex mutex;
  char source = 0;    // 'F' NIMBREL_RUNTIME_DIR, 'X' XDG_RUNTIME_DIR, 'U' the user id
  std::string value;  // that variable, or the user id
  std::filesystem::path dir;
};

Known& TheKnown() {
  static Known* known = [] {
    auto* made = new Known;
    // A lock a thread of the parent held at the fork is the parent's.
    pthread_atfork(nullptr, nullptr, [] { new (&TheKnown().mutex) std::mutex(); });
    return made;
  }();
  return *known;
}

// What the environment names now; uid holds the user id's digits when it is the source.
char Source(const char** value, char (&uid)[24]) {
  if (const char* forced = std::getenv("NIMBREL_RUNTIME_DIR"); forced && forced[0]) {
    *value = forced;
    return 'F';
  }
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/') {
    *value = xdg;
    return 'X';
  }
  std::snprintf(uid, sizeof uid, "%u", static_cast<unsigned>(::geteuid()));
  *value = uid;
  return 'U';
}

}  // namespace

std::filesystem::path RuntimeDir() {
  Known& known = TheKnown();
  const char* value = nullptr;
  char uid[24];
  const char source = Source(&value, uid);
  std::lock_guard<std::mutex> lock(known.mutex);
  if (source == known.source && known.value == value) return known.dir;
  std::filesystem::path dir;
  if (source == 'F') {
    dir = value;
  } else if (source == 'X') {
    dir = std::filesystem::path(value) / "nimbrel";
  } else {
    dir = std::string("/tmp/nimbrel-") + value;
  }
  if (!Usable(dir)) {
    ipc::LogLine("runtime folder %s refused (not ours, not a folder or not private)", dir.c_str());
    return {};
  }
  known.source = source;
  known.value = value;
  known.dir = dir;
  return dir;
}

bool IsRuntimeDir(const std::string& native) {
  Known& known = TheKnown();
  const char* value = nullptr;
  char uid[24];
  const char source = Source(&value, uid);
  {
    std::lock_guard<std::mutex> lock(known.mutex);
    if (source == known.source && known.value == value) return known.dir.native() == native;
  }
  return RuntimeDir().native() == native;
}

}  // namespace plat
