// A fresh device root per test, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sys/device_root.h"

class TempDeviceRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    root_ = std::filesystem::temp_directory_path() /
            ("nb_text_root_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "device");
    root_ /= "device";
    plat::SetDeviceRoot(root_);
  }
  void TearDown() override {
    plat::SetDeviceRoot({});
    std::error_code ec;
    std::filesystem::remove_all(root_.parent_path(), ec);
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
