// A temporary demo device with the stand-in updater installed, and the updater run as a program.
#pragma once

#include <gtest/gtest.h>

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
#include "platform/testing/test_os.h"
#include "tests/support/child_processes.h"
#include "tests/support/temp_folders.h"
#include "tools/nbreg/nbreg_cli.h"

namespace nbtest {

using Clock = std::chrono::steady_clock;

// Builds a throwaway device for each test: a temporary folder with the demo registry imported and
// the updater program copied in, which tests then run as a child process. SetUp points this
// process at the folder through SetDeviceRoot and the children through NIMBREL_ROOT, and TearDown
// ends the children before the folder is deleted. A test that calls Listen also gets a window
// whose registered messages are collected in one list for the whole process, filled as messages
// are dispatched.
struct Broadcast {
  UINT message;
  int wParam;
};

inline std::vector<Broadcast>& Received() {
  static std::vector<Broadcast> received;
  return received;
}

inline LRESULT CALLBACK ListenerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Registered window messages have ids from 0xC000 up, so ordinary ones are not recorded. The
  // cast through the signed LPARAM keeps a wParam sent as -1 equal to -1.
  if (message >= 0xC000) Received().push_back({message, static_cast<int>(static_cast<LPARAM>(wParam))});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class DemoDeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureRuntimeDir("nbupdater_rt"); }

  void SetUp() override {
    root_ = MakeTempFolder("nbupdater_root");
    plat::test_os::SetEnv("NIMBREL_ROOT", root_.c_str());
    // The children inherit the environment, so a clock or pace left by an earlier test would
    // change how they run.
    plat::test_os::UnsetEnv("NIMBREL_DEMO_CLOCK");
    plat::test_os::UnsetEnv("NIMBREL_UPDATER_PACE_MS");
    plat::SetDeviceRoot(root_);
    // A store opened under the previous root must not receive the import that follows.
    plat::CloseRegistryStore();
    std::ostringstream out, err;
    ASSERT_EQ(nbreg::RunNbreg({"import", NB_DEMO_DEVICE_REG}, out, err), 0) << err.str();
    install_ = plat::DevicePathToHost(L"\\program files\\qorv\\nimbrel");
    std::filesystem::create_directories(install_);
    std::filesystem::copy_file(NBUPDATER_PROGRAM, install_ / "nbupdater.exe",
                               std::filesystem::copy_options::overwrite_existing);
    Received().clear();
  }

  // Children end first because they may still be using files under root_. The store is closed
  // before the folder goes for the same reason.
  void TearDown() override {
    children_.EndAll();
    if (listener_) DestroyWindow(listener_);
    PumpMessages();
    plat::ResetClockForTesting();
    plat::CloseRegistryStore();
    RemoveFolder(root_);
  }

  // Both this process and the updaters it starts see the clock at that UTC time (running on).
  void FixClock(const SYSTEMTIME& utc, const char* text) {
    plat::SetClockForTesting(utc, true);
    plat::test_os::SetEnv("NIMBREL_DEMO_CLOCK", text);
  }

  void Listen() {
    listener_ = MakeListener(L"NbUpdaterListener", &ListenerProc);
    ASSERT_NE(listener_, nullptr);
  }

  PROCESS_INFORMATION Start(const std::wstring& program, const std::wstring& arguments) {
    return children_.Start(program, arguments);
  }
  PROCESS_INFORMATION StartUpdater(const std::wstring& arguments) {
    return Start(L"\\program files\\qorv\\nimbrel\\nbupdater.exe", arguments);
  }

  // Waits for the end, dispatching this thread's messages meanwhile; the exit code.
  static int Finish(const PROCESS_INFORMATION& pi, int timeoutSeconds = 120) {
    return WaitPumping(pi.hProcess, timeoutSeconds);
  }
  int RunUpdater(const std::wstring& arguments) { return Finish(StartUpdater(arguments)); }

  std::filesystem::path root_;
  std::filesystem::path install_;
  ChildProcesses children_;
  // Stays null unless the test calls Listen, which TearDown checks.
  HWND listener_ = nullptr;
};

}  // namespace nbtest
