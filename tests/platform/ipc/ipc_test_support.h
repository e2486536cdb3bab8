// A private runtime folder per test, and reading the helper processes' logs.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipc/ipc.h"
#include "platform/sys/device_root.h"
#include "tests/support/child_processes.h"
#include "tests/support/temp_folders.h"

namespace nbtest {

class RuntimeDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = UseFreshRuntimeDir("ipc");
    std::filesystem::create_directories(dir_ / "device");
    plat::SetDeviceRoot(dir_ / "device");  // never the user's own
  }
  void TearDown() override {
    children_.EndAll();
    RemoveFolder(dir_);
  }
  std::filesystem::path Log(const std::string& name) const { return dir_ / (name + ".log"); }

  // Starts the helper with the argument line; the process is ended after the test.
  PROCESS_INFORMATION Start(const std::wstring& arguments) { return children_.Start(IpcHelper(), arguments); }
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
  ChildProcesses children_;
};

}  // namespace nbtest

// The suite's older namespace name, kept while tests written against it land.
namespace ipctest = nbtest;
