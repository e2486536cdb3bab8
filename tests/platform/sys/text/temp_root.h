// A fresh device root per test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sys/device_root.h"
#include "tests/support/temp_folders.h"

class TempDeviceRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root is a folder below the temporary one, so that tests can look beside it.
    root_ = nbtest::MakeTempFolder("text_root") / "device";
    std::filesystem::create_directories(root_);
    plat::SetDeviceRoot(root_);
  }
  void TearDown() override {
    plat::SetDeviceRoot({});
    nbtest::RemoveFolder(root_.parent_path());
  }
  void MakeFile(const std::string& rel, const std::string& content = "x") {
    std::filesystem::path p = root_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  std::string ReadHost(const std::string& rel) {
    std::ifstream in(root_ / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path root_;
};
