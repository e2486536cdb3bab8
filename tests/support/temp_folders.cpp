/*
 * Creates and removes the folders that keep test runs apart, and points the process at them.
 * MakeTempFolder supplies the folder for both device roots and runtime folders. The device root
 * and NIMBREL_RUNTIME_DIR are process-wide, so the latest call decides for the whole process.
 */
#include "tests/support/temp_folders.h"

#include <atomic>
#include <cstdlib>
#include <random>
#include <system_error>

#include "platform/ipc/thread.h"
#include "platform/registry/registry.h"
#include "platform/sys/device_root.h"
#include "platform/testing/test_os.h"

namespace nbtest {

namespace fs = std::filesystem;

fs::path MakeTempFolder(const std::string& tag) {
  static std::atomic<int> counter{0};
  // Two builds may run the same suite at once: the random part keeps their folders apart even
  // where a process id comes round again.
  static const unsigned run = std::random_device{}();
  const fs::path folder =
      fs::temp_directory_path() / ("nb_" + tag + "_" + std::to_string(GetCurrentProcessId()) + "_" +
                                   std::to_string(run) + "_" + std::to_string(++counter));
  // Clears anything left under the same name, so the folder starts empty.
  RemoveFolder(folder);
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  return folder;
}

void RemoveFolder(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

fs::path MakeTestDeviceRoot(const std::string& tag) {
  const fs::path root = MakeTempFolder(tag);
  plat::SetDeviceRoot(root);
  // Without this, a store opened under the previous root could stay in use.
  plat::CloseRegistryStore();
  return root;
}

void RemoveTestDeviceRoot(const fs::path& root) {
  // Closed first, so that the store is not open while its folder is deleted.
  plat::CloseRegistryStore();
  RemoveFolder(root);
}

fs::path UseFreshRuntimeDir(const std::string& tag) {
  const fs::path dir = MakeTempFolder(tag);
  plat::test_os::SetEnv("NIMBREL_RUNTIME_DIR", dir.c_str());
  return dir;
}

fs::path EnsureRuntimeDir(const std::string& tag) {
  const char* named = std::getenv("NIMBREL_RUNTIME_DIR");
  // A variable set to an empty text counts as not set.
  if (named == nullptr || *named == '\0') return UseFreshRuntimeDir(tag);
  const fs::path dir = named;
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
  return dir;
}

}  // namespace nbtest
