// A temporary device root with its own registry store for each test, and small helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/core_profile.h"
#include "core/nimbrel_options.h"
#include "platform/ipc/thread.h"
#include "platform/registry/registry.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/device_root.h"
#include "platform/sys/utf.h"
#include "tests/support/reg_text.h"
#include "tests/support/temp_folders.h"
#include "tools/nbreg/reg_file.h"

namespace nbtest {

// A derived fixture that overrides SetUp has to call this one first, because registry values and
// files it prepares must land in the new root.
class DeviceRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = nbtest::MakeTestDeviceRoot("nb_core_services");
    SetCoreProfile(CoreProgram::Brevix);
    g_options.Debug = false;
  }
  // The program profile and the debug flag are process-wide, so a test that changed them would
  // otherwise pass its choice on to the next one.
  void TearDown() override {
    SetCoreProfile(CoreProgram::Brevix);
    g_options.Debug = false;
    nbtest::RemoveTestDeviceRoot(root_);
  }

  // Host path of a device path.
  std::filesystem::path Host(const std::wstring& devicePath) const {
    return plat::DevicePathToHost(devicePath);
  }

  void MakeFolder(const std::wstring& devicePath) const {
    std::filesystem::create_directories(Host(devicePath));
  }

  // Missing parent folders are made first, since an output stream creates a file but no folder. An
  // existing file is replaced, not extended.
  void WriteFile(const std::wstring& devicePath, const std::vector<std::uint8_t>& bytes) const {
    std::filesystem::create_directories(Host(devicePath).parent_path());
    std::ofstream out(Host(devicePath), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // A file that cannot be opened gives an empty vector, the same result as an empty file.
  std::vector<std::uint8_t> ReadFile(const std::wstring& devicePath) const {
    std::ifstream in(Host(devicePath), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Applies a .reg text to the store.
  void ApplyReg(const std::string& text) const { nbtest::ApplyRegText(text); }

  // The name is relative to the core folder of the test fixtures.
  void ApplyRegFixture(const std::string& name) const {
    nbtest::ApplyRegFile(std::filesystem::path(NB_TEST_FIXTURES) / "core" / name);
  }

  std::filesystem::path root_;
};

}  // namespace nbtest
