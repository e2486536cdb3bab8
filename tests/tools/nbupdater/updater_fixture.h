// A temporary demo device with the stand-in updater installed, and the updater run as a program.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipc/ipc.h"
#include "platform/registry/registry.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/device_root.h"
#include "platform/sys/system_time.h"
#include "platform/sys/utf.h"
#include "platform/sys/wformat.h"
#include "tools/nbreg/nbreg_cli.h"

namespace updtest {

using Clock = std::chrono::steady_clock;

struct Broadcast {
  UINT message;
  int wParam;
};

inline std::vector<Broadcast>& Received() {
  static std::vector<Broadcast> received;
  return received;
}

inline LRESULT CALLBACK ListenerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= 0xC000) Received().push_back({message, static_cast<int>(static_cast<LPARAM>(wParam))});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

inline void PumpMessages() {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

class DemoDeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* dir = std::getenv("NIMBREL_RUNTIME_DIR");
    if (dir == nullptr) {
      static char pattern[] = "/tmp/nbupdater-rt-XXXXXX";
      ASSERT_NE(mkdtemp(pattern), nullptr);
      setenv("NIMBREL_RUNTIME_DIR", pattern, 1);
    } else {
      std::filesystem::create_directories(dir);
      std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    }
  }

  void SetUp() override {
    char pattern[] = "/tmp/nbupdater-root-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    setenv("NIMBREL_ROOT", pattern, 1);
    unsetenv("NIMBREL_DEMO_CLOCK");
    unsetenv("NIMBREL_UPDATER_PACE_MS");
    plat::SetDeviceRoot(root_);
    plat::CloseRegistryStore();
    std::ostringstream out, err;
    ASSERT_EQ(nbreg::RunNbreg({"import", NB_DEMO_DEVICE_REG}, out, err), 0) << err.str();
    install_ = plat::DevicePathToHost(L"\\program files\\qorv\\nimbrel");
    std::filesystem::create_directories(install_);
    std::filesystem::copy_file(NBUPDATER_PROGRAM, install_ / "nbupdater.exe",
                               std::filesystem::copy_options::overwrite_existing);
    Received().clear();
  }

  void TearDown() override {
    for (PROCESS_INFORMATION& pi : children_) {
      TerminateProcess(pi.hProcess, 1);
      WaitForSingleObject(pi.hProcess, 5000);
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
    }
    if (listener_) DestroyWindow(listener_);
    PumpMessages();
    plat::ResetClockForTesting();
    plat::CloseRegistryStore();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // Both this process and the updaters it starts see the clock at that UTC time (running on).
  void FixClock(const SYSTEMTIME& utc, const char* text) {
    plat::SetClockForTesting(utc, true);
    setenv("NIMBREL_DEMO_CLOCK", text, 1);
  }

  void Listen() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ListenerProc;
    wc.lpszClassName = L"NbUpdaterListener";
    RegisterClassW(&wc);
    listener_ =
        CreateWindowW(L"NbUpdaterListener", L"Brevix", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(listener_, nullptr);
  }

  PROCESS_INFORMATION Start(const std::wstring& program, const std::wstring& arguments) {
    PROCESS_INFORMATION pi{};
    std::wstring line = arguments;
    EXPECT_TRUE(CreateProcessW(program.c_str(), line.empty() ? nullptr : line.data(), nullptr, nullptr, FALSE,
                               0, nullptr, nullptr, nullptr, &pi));
    children_.push_back(pi);
    return pi;
  }
  PROCESS_INFORMATION StartUpdater(const std::wstring& arguments) {
    return Start(L"\\program files\\qorv\\nimbrel\\nbupdater.exe", arguments);
  }

  // Waits for the end, dispatching this thread's messages meanwhile; the exit code.
  static int Finish(const PROCESS_INFORMATION& pi, int timeoutSeconds = 120) {
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    while (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT && Clock::now() < deadline) {
      PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    PumpMessages();
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(pi.hProcess, &code);
    return static_cast<int>(code);
  }
  int RunUpdater(const std::wstring& arguments) { return Finish(StartUpdater(arguments)); }

  std::filesystem::path root_;
  std::filesystem::path install_;
  std::vector<PROCESS_INFORMATION> children_;
  HWND listener_ = nullptr;
};

}  // namespace updtest
