// A private runtime folder per test, and reading the helper processes' logs.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipc/ipc.h"
#include "platform/sys/device_root.h"

namespace ipctest {

class RuntimeDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/nbipc-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("NIMBREL_RUNTIME_DIR", pattern, 1);
    std::filesystem::create_directories(dir_ / "device");
    plat::SetDeviceRoot(dir_ / "device");  // never the user's own
  }
  void TearDown() override {
    for (auto& pi : children_) {
      TerminateProcess(pi.hProcess, 1);
      WaitForSingleObject(pi.hProcess, 5000);
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path Log(const std::string& name) const { return dir_ / (name + ".log"); }

  // Starts the helper with the argument line; the process is ended after the test.
  PROCESS_INFORMATION Start(const std::wstring& arguments) {
    PROCESS_INFORMATION pi{};
    std::wstring line = arguments;
    EXPECT_TRUE(CreateProcessW(IpcHelper().c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &pi));
    if (pi.hProcess) children_.push_back(pi);
    return pi;
  }
  // A helper window; returns its handle once it is listed.
  HWND StartWindow(const std::string& cls, const std::string& title, const std::string& log) {
    Start(L"window " + Wide(cls) + L" \"" + Wide(title) + L"\" " + Wide(Log(log).string()));
    std::string ready = WaitForLine(Log(log), "ready ");
    if (ready.empty()) return nullptr;
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::stoull(ready.substr(6), nullptr, 16)));
  }

  static std::wstring IpcHelper() { return Wide(IPC_HELPER); }
  static std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

  static std::vector<std::string> Lines(const std::filesystem::path& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // The first line that starts with prefix, waiting up to 10 s; empty when none came.
  static std::string WaitForLine(const std::filesystem::path& path, const std::string& prefix) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      for (auto& line : Lines(path))
        if (line.rfind(prefix, 0) == 0) return line;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }

  std::filesystem::path dir_;
  std::vector<PROCESS_INFORMATION> children_;
};

}  // namespace ipctest
