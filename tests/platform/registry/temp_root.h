// A fresh device root (and so a fresh registry store) for each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/registry/registry.h"
#include "platform/sys/device_root.h"

namespace nbtest {

inline std::filesystem::path MakeTempRoot(const std::string& tag) {
  static int counter = 0;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Two builds may run the same suite at once: the random part keeps their roots apart.
  static const unsigned run = std::random_device{}();
  std::string name = "nb_reg_" + tag + "_" + std::to_string(run) + "_" + std::to_string(++counter);
  if (info) name += std::string("_") + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const std::filesystem::path root = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  return root;
}

class RegistryRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTempRoot("store");
    plat::SetDeviceRoot(root_);
  }
  void TearDown() override {
    plat::CloseRegistryStore();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::filesystem::path root_;
};

}  // namespace nbtest
