/*
 * Works out the host folder that stands for the device root. A folder given to SetDeviceRoot wins;
 * otherwise the path is built from environment variables and kept until one of them changes. Both
 * are guarded by g_rootMutex, which callers of RootLocked must already hold, and DeviceRoot hands
 * out a copy so that nothing refers to the shared path after unlocking.
 */
#include "platform/sys/device_root.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace plat {
namespace {

std::mutex g_rootMutex;
std::filesystem::path g_root;

// The root the environment names, kept with the variables it was made from: asked at every
// registry call, it is made again only when one of them changed.
struct EnvironmentRoot {
  std::string nimbrel, xdg, home;
  bool made = false;
  std::filesystem::path root;
};
EnvironmentRoot g_environment;

const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

const std::filesystem::path& RootLocked() {
  if (!g_root.empty()) return g_root;
  const char* nimbrel = Variable("NIMBREL_ROOT");
  // Variables that lose to an earlier one read as empty, so a change to HOME does not rebuild a
  // root made from NIMBREL_ROOT.
  const char* xdg = *nimbrel ? "" : Variable("XDG_DATA_HOME");
  const char* home = *nimbrel || *xdg ? "" : Variable("HOME");
  EnvironmentRoot& e = g_environment;
  if (e.made && e.nimbrel == nimbrel && e.xdg == xdg && e.home == home) return e.root;
  e.nimbrel = nimbrel;
  e.xdg = xdg;
  e.home = home;
  e.made = true;
  if (*nimbrel) {
    e.root = std::filesystem::path(nimbrel);
  } else if (*xdg) {
    e.root = std::filesystem::path(xdg) / "nimbrel" / "device";
  } else {
    e.root = std::filesystem::path(*home ? home : "/tmp") / ".local" / "share" / "nimbrel" / "device";
  }
  return e.root;
}

}  // namespace

std::filesystem::path DeviceRoot() {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  return RootLocked();
}

bool IsDeviceRoot(const std::filesystem::path& root) {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  return RootLocked().native() == root.native();
}

void SetDeviceRoot(const std::filesystem::path& root) {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  // An empty path hands control back to the environment.
  g_root = root;
}

}  // namespace plat
