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
#include "tools/nbreg/reg_file.h"

namespace nbtest {

class DeviceRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::temp_directory_path() /
            ("nb_core_services_" + std::to_string(GetCurrentProcessId()) + "_" + info->test_suite_name() +
             "_" + info->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    plat::SetDeviceRoot(root_);
    plat::CloseRegistryStore();
    SetCoreProfile(CoreProgram::Brevix);
    g_options.Debug = false;
  }
  void TearDown() override {
    plat::CloseRegistryStore();
    SetCoreProfile(CoreProgram::Brevix);
    g_options.Debug = false;
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // Host path of a device path.
  std::filesystem::path Host(const std::wstring& devicePath) const {
    return plat::DevicePathToHost(devicePath);
  }

  void MakeFolder(const std::wstring& devicePath) const {
    std::filesystem::create_directories(Host(devicePath));
  }

  void WriteFile(const std::wstring& devicePath, const std::vector<std::uint8_t>& bytes) const {
    std::filesystem::create_directories(Host(devicePath).parent_path());
    std::ofstream out(Host(devicePath), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::vector<std::uint8_t> ReadFile(const std::wstring& devicePath) const {
    std::ifstream in(Host(devicePath), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Applies a .reg text to the store.
  void ApplyReg(const std::string& text) const {
    nbreg::ParsedRegFile parsed = nbreg::ParseRegFile(std::vector<std::uint8_t>(text.begin(), text.end()));
    ASSERT_TRUE(parsed.ok) << parsed.error << " at line " << parsed.errorLine;
    std::string error;
    ASSERT_TRUE(nbreg::ApplyRegChanges(parsed.changes, &error)) << error;
  }

  void ApplyRegFixture(const std::string& name) const {
    std::ifstream in(std::filesystem::path(NB_TEST_FIXTURES) / "core" / name, std::ios::binary);
    ASSERT_TRUE(in.good()) << name;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ApplyReg(text);
  }

  std::filesystem::path root_;
};

}  // namespace nbtest
