/*
 * Starts programs for a test, keeps their handles, and lets this thread's windows go on answering
 * while the test waits for one of them. Handles recorded in started_ stay open until EndAll closes
 * them, so callers must leave the closing to it.
 */
#include "tests/support/child_processes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/ipc/ipc.h"

namespace nbtest {

PROCESS_INFORMATION ChildProcesses::Start(const std::wstring& program, const std::wstring& arguments) {
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write to its command line buffer, so it gets a local, mutable copy instead
  // of the caller's const string.
  std::wstring line = arguments;
  EXPECT_TRUE(CreateProcessW(program.c_str(), line.empty() ? nullptr : line.data(), nullptr, nullptr, FALSE,
                             0, nullptr, nullptr, nullptr, &pi))
      << "cannot start " << std::string(program.begin(), program.end());
  if (pi.hProcess != nullptr) started_.push_back(pi);
  return pi;
}

void ChildProcesses::EndAll() {
  for (PROCESS_INFORMATION& pi : started_) {
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  started_.clear();
}

void PumpMessages() {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

HWND MakeListener(const wchar_t* className, WNDPROC proc) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  return CreateWindowW(className, L"Brevix", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

int WaitPumping(HANDLE process, int timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (WaitForSingleObject(process, 0) == WAIT_TIMEOUT && std::chrono::steady_clock::now() < deadline) {
    PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Dispatches what arrived after the loop's last pass, such as messages posted just before the
  // process ended.
  PumpMessages();
  // Remains the result if the exit code cannot be read.
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process, &code);
  return static_cast<int>(code);
}

}  // namespace nbtest
