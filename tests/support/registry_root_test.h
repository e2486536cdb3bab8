// A fixture whose every test runs on a device root, and so a registry store, of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_folders.h"

namespace nbtest {

class RegistryRootTest : public ::testing::Test {
 protected:
  void SetUp() override { root_ = MakeTestDeviceRoot("store"); }
  void TearDown() override { RemoveTestDeviceRoot(root_); }
  std::filesystem::path root_;
};

}  // namespace nbtest
