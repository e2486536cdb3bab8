#include "platform/sys/device_root.h"

#include <cstdlib>
#include <mutex>

namespace plat {
namespace {
std::mutex g_rootMutex;
std::filesystem::path g_root;
}  // namespace

std::filesystem::path DeviceRoot() {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  if (!g_root.empty()) return g_root;
  if (const char* env = std::getenv("NIMBREL_ROOT"); env && *env) return std::filesystem::path(env);
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "nimbrel" / "device";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share" / "nimbrel" / "device";
}

void SetDeviceRoot(const std::filesystem::path& root) {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  g_root = root;
}

}  // namespace plat
