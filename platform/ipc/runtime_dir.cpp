#include "platform/ipc/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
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

}  // namespace

std::filesystem::path RuntimeDir() {
  static std::mutex* mutex = new std::mutex;
  static std::string* lastKey = new std::string;
  static std::filesystem::path* lastDir = new std::filesystem::path;
  std::filesystem::path dir;
  if (const char* forced = std::getenv("NIMBREL_RUNTIME_DIR"); forced && forced[0]) {
    dir = forced;
  } else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/') {
    dir = std::filesystem::path(xdg) / "nimbrel";
  } else {
    dir = "/tmp/nimbrel-" + std::to_string(::geteuid());
  }
  std::lock_guard<std::mutex> lock(*mutex);
  if (dir.native() == *lastKey) return *lastDir;
  if (!Usable(dir)) {
    ipc::LogLine("runtime folder %s refused (not ours, not a folder or not private)", dir.c_str());
    return {};
  }
  *lastKey = dir.native();
  *lastDir = dir;
  return dir;
}

}  // namespace plat
