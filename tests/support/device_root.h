// A temporary device root with its own registry store, and .reg texts applied to that store.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ipc/thread.h"
#include "platform/registry/registry.h"
#include "platform/sys/device_root.h"
#include "tools/nbreg/reg_file.h"

namespace nbsupport {

// A fresh, empty folder below the temporary folder, named after the running test (unique per
// process and call), made the device root with a store of its own.
inline std::filesystem::path MakeTestDeviceRoot(const std::string& prefix) {
  static int counter = 0;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = prefix + "_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter);
  if (info != nullptr) name += std::string("_") + info->test_suite_name() + "_" + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';  // parameterised tests
  }
  const std::filesystem::path root = std::filesystem::temp_directory_path() / name;
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  std::filesystem::create_directories(root);
  plat::SetDeviceRoot(root);
  plat::CloseRegistryStore();
  return root;
}

// Closes the store and removes the folder.
inline void RemoveTestDeviceRoot(const std::filesystem::path& root) {
  plat::CloseRegistryStore();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

// Applies a whole .reg text to the store in one go.
inline void ApplyRegText(const std::string& text) {
  nbreg::ParsedRegFile parsed = nbreg::ParseRegFile(std::vector<std::uint8_t>(text.begin(), text.end()));
  ASSERT_TRUE(parsed.ok) << parsed.error << " at line " << parsed.errorLine;
  std::string error;
  ASSERT_TRUE(nbreg::ApplyRegChanges(parsed.changes, &error)) << error;
}

// The same for a .reg file.
inline void ApplyRegFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << path;
  ApplyRegText(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

}  // namespace nbsupport
