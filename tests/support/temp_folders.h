// Temporary folders, device roots and runtime folders for tests and benchmarks: every one fresh,
// private to the user (mode 0700) and its own, so that suites running side by side, in several
// builds at once, never meet each other's files or the user's.
#pragma once

#include <filesystem>
#include <string>

namespace nbtest {

// A fresh, empty folder under the system's temporary folder, named after tag and unique to this
// process and call.
std::filesystem::path MakeTempFolder(const std::string& tag);
// Removes a folder and all it holds; errors are ignored (the folder may be gone already).
void RemoveFolder(const std::filesystem::path& folder);

// A fresh folder made the device root, with a registry store of its own (the store of the
// previous root is closed).
std::filesystem::path MakeTestDeviceRoot(const std::string& tag);
// Closes the store and removes the folder.
void RemoveTestDeviceRoot(const std::filesystem::path& root);

// The same for one scope: a device root from construction to destruction.
class TestDeviceRoot {
 public:
  explicit TestDeviceRoot(const std::string& tag) : path_(MakeTestDeviceRoot(tag)) {}
  ~TestDeviceRoot() { RemoveTestDeviceRoot(path_); }
  TestDeviceRoot(const TestDeviceRoot&) = delete;
  TestDeviceRoot& operator=(const TestDeviceRoot&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A fresh runtime folder (windows, registered messages, named events) made this process's and
// its children's through NIMBREL_RUNTIME_DIR; returns it. The caller removes it.
std::filesystem::path UseFreshRuntimeDir(const std::string& tag);
// The runtime folder NIMBREL_RUNTIME_DIR names, made (private) when it is missing; a fresh one
// when the variable is not set.
std::filesystem::path EnsureRuntimeDir(const std::string& tag);

}  // namespace nbtest
