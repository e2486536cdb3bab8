/*
 * Tests how command lines are split, joined and quoted, and how helper processes are started,
 * waited on, opened and ended through the Win32-style calls. The argument tests need no process.
 * The others run on a fixture that gives each test its own runtime folder and device root, and
 * most start the IPC helper there. A handle for ending a foreign process is granted only after an
 * identity check, so those tests set up installed files, links or the list of terminable programs
 * before they open the process. Settings such as the launcher and that list belong to the whole
 * process and are put back.
 */
#include "platform/ipc/process.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ipc_test_support.h"
#include "platform/sys/device_root.h"
#include "platform/testing/test_os.h"

namespace {

using nbtest::RuntimeDirTest;

// Quotes group characters but do not end an argument, so a"b c"d is the single argument ab cd. A
// doubled quote inside quotes gives one quote character, a lone pair of quotes gives one empty
// argument, and an empty line gives none.
TEST(Arguments, SplitAtBlanksWithQuotes) {
  struct Case {
    const wchar_t* line;
    std::vector<std::wstring> args;
  } cases[] = {
      {L"/manualdownloadweather 3", {L"/manualdownloadweather", L"3"}},
      {L"  /cmdownload  ", {L"/cmdownload"}},
      {L"0 \"\\program files\\qorv\\nimbrel\\skins\\My Skin.nbx\"",
       {L"0", L"\\program files\\qorv\\nimbrel\\skins\\My Skin.nbx"}},
      {L"a\"b c\"d", {L"ab cd"}},
      {L"\"\"", {L""}},
      {L"\"say \"\"hi\"\"\"", {L"say \"hi\""}},
      {L"", {}},
      {L"x\ty", {L"x", L"y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::SplitArguments(c.line), c.args) << c.line;

  // The program name at index 0 is dropped and the rest is joined with blanks but without quotes,
  // so splitting this result again would cut the skin path in two.
  const char* argv[] = {"brevix", "0", "\\skins\\My Skin.nbx"};
  EXPECT_EQ(plat::JoinArguments(3, argv), L"0 \\skins\\My Skin.nbx");
}

// QuoteArgument must undo exactly what SplitArguments does. The texts cover the hard cases: empty,
// tabs and double blanks, quotes at the end, and a backslash before a quote followed by what looks
// like another option.
TEST(Arguments, QuotedArgumentSplitsBackWhole) {
  for (const wchar_t* text : {L"\\program files\\qorv\\nimbrel\\bmp", L"", L"a \"b\" \"", L"\"\"", L"x\ty  z",
                              L"\\folder\\\" /clear \""}) {
    const std::wstring line = L"/installiconsquietly " + plat::QuoteArgument(text);
    EXPECT_EQ(plat::SplitArguments(line), (std::vector<std::wstring>{L"/installiconsquietly", text})) << text;
  }
}

class Processes : public RuntimeDirTest {
 protected:
  // Returns the child's exit code, or 0xDEAD when it could not be started. Nothing is called after
  // a failed start, so the caller can still read GetLastError.
  DWORD RunToEnd(const std::wstring& program, const std::wstring& line) {
    PROCESS_INFORMATION pi{};
    // CreateProcessW takes a writable command line, so it gets a copy.
    std::wstring copy = line;
    if (!CreateProcessW(program.c_str(), copy.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                        &pi))
      return 0xDEAD;
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    // Stays 0xBEEF if the exit code cannot be read, which no test expects.
    DWORD code = 0xBEEF;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
  }
};

TEST_F(Processes, ArgumentsArriveAsTheChildsVectorAndExitCodesKeepTheirSign) {
  std::wstring line =
      L"args " + Wide(Log("args").string()) + L" /manualdownloadweather 3 \"a skin.nbx\" \"\"";
  // The line starts with the helper's mode, not with a program name. The quoted blank and the
  // empty pair of quotes must each arrive as one argument.
  EXPECT_EQ(RunToEnd(IpcHelper(), line), 0u);
  EXPECT_EQ(Lines(Log("args")), (std::vector<std::string>{"arg /manualdownloadweather", "arg 3",
                                                          "arg a skin.nbx", "arg ", "end"}));
  // The code travels as an unsigned DWORD; the cast back to int must give -3, not the 253 that an
  // eight-bit exit status would leave.
  EXPECT_EQ(static_cast<int>(RunToEnd(IpcHelper(), L"exit -3")), -3);
  EXPECT_EQ(RunToEnd(IpcHelper(), L"exit 2"), 2u);
}

TEST_F(Processes, DevicePathsAndTheExeSuffixFindOurPrograms) {
  std::filesystem::path root = dir_ / "device";
  std::filesystem::create_directories(root / "Program Files" / "QORV");
  // The copy has no suffix and its folders have capitals, while the path asked for is lower case
  // and ends in .exe. Both differences must be bridged.
  std::filesystem::copy_file(IPC_HELPER, root / "Program Files" / "QORV" / "nbupdater");
  plat::SetDeviceRoot(root);
  EXPECT_EQ(RunToEnd(L"\\program files\\qorv\\nbupdater.exe", L"exit 4"), 4u);
  EXPECT_EQ(RunToEnd(L"\\program files\\qorv\\missing.exe", L""), 0xDEADu);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RunToEnd(L"\\..\\..\\bin\\true", L""), 0xDEADu);  // never leaves the root
}

TEST_F(Processes, WaitExitCodeAndTerminate) {
  PROCESS_INFORMATION pi = Start(L"sleep");
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30), WAIT_TIMEOUT);
  EXPECT_EQ(GetProcessId(pi.hProcess), pi.dwProcessId);
  // 999 does not fit an eight-bit exit status, so reading it back at the end shows that the
  // requested code itself is kept.
  ASSERT_TRUE(TerminateProcess(pi.hProcess, 999));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 999u);
  EXPECT_FALSE(TerminateProcess(pi.hProcess, 1));  // already gone: error 6, not worth a log line
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Processes, OpenProcessRefusesWhatIsNotOurs) {
  // To a POSIX kill, 0 and negative numbers mean whole process groups, so -5 must be refused
  // before it gets that far. The last pid is valid in form but names no process, hence the other
  // error.
  struct Case {
    DWORD pid;
    DWORD error;
  } refused[] = {
      {0, ERROR_ACCESS_DENIED},
      {1, ERROR_ACCESS_DENIED},
      {GetCurrentProcessId(), ERROR_ACCESS_DENIED},
      {static_cast<DWORD>(-5), ERROR_ACCESS_DENIED},
      {0x7FFFFFF0, ERROR_INVALID_PARAMETER},  // no such process
  };
  for (const Case& c : refused) {
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, c.pid), nullptr) << c.pid;
    EXPECT_EQ(GetLastError(), c.error) << c.pid;
  }
  // Ours by user, but not one of our programs.
  PROCESS_INFORMATION pi = Start(L"sleep");
  // Having started the process is not enough: its program is not on the list of terminable ones.
  EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, pi.dwProcessId), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(plat::OpenProcessForProgram(PROCESS_TERMINATE, pi.dwProcessId, L"nbupdater.exe"), nullptr);

  // Only an installed file vouches for a process: the running program's own name, its host path
  // and a device path without a file are no proof.
  const std::filesystem::path host = IPC_HELPER;
  for (const std::wstring& program : {std::wstring(L"ipc_helper"), std::wstring(L"ipc_helper.exe"),
                                      host.wstring(), std::wstring(L"\\somewhere\\ipc_helper.exe")}) {
    EXPECT_EQ(plat::OpenProcessForProgram(PROCESS_TERMINATE, pi.dwProcessId, program), nullptr) << program;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << program;
  }
  // The same name installed as another file is not this program either.
  std::filesystem::create_directories(dir_ / "device" / "other");
  // Name and content are equal, but it is a separate file, so the check has to compare the files
  // themselves.
  std::filesystem::copy_file(IPC_HELPER, dir_ / "device" / "other" / "ipc_helper");
  EXPECT_EQ(plat::OpenProcessForProgram(PROCESS_TERMINATE, pi.dwProcessId, L"\\other\\ipc_helper.exe"),
            nullptr);

  // Installed as the file it runs (a link to it): allowed, and terminated with the code asked for.
  std::filesystem::create_directories(dir_ / "device" / "somewhere");
  std::filesystem::create_symlink(host, dir_ / "device" / "somewhere" / "ipc_helper.exe");
  HANDLE h = plat::OpenProcessForProgram(PROCESS_TERMINATE, pi.dwProcessId, L"\\somewhere\\ipc_helper.exe");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(TerminateProcess(h, 999));
  CloseHandle(h);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);

  // The list is global to the process, so it is saved here and put back at the end. The capitals
  // show that names match in any case.
  auto saved = plat::TerminablePrograms();
  plat::SetTerminablePrograms({L"IPC_HELPER.EXE"});
  PROCESS_INFORMATION second = Start(L"sleep");
  h = OpenProcess(PROCESS_TERMINATE, FALSE, second.dwProcessId);
  EXPECT_NE(h, nullptr);
  CloseHandle(h);
  plat::SetTerminablePrograms(saved);
}

TEST_F(Processes, OpenProcessOnAProcessWeDidNotStart) {
  // The parent of this test is no child of ours; with the identity check passed by name it can
  // only be waited on here, not terminated, so ask for query access alone.
  DWORD parent = static_cast<DWORD>(getppid());
  // Pid 1 or below is refused by OpenProcess whoever owns it, so there would be nothing to test.
  if (parent <= 1) GTEST_SKIP() << "no parent process to look at";
  HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, parent);
  if (h == nullptr) GTEST_SKIP() << "parent belongs to another user";
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(h, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(h, 10), WAIT_TIMEOUT);
  CloseHandle(h);
}

TEST_F(Processes, ShellOpenHandsOneArgumentToTheLauncher) {
  std::vector<std::string> opened;
  // Records the target instead of starting anything. It holds a reference to the local vector, so
  // it must be removed before this test returns.
  plat::SetShellOpenLauncher([&](const std::string& target) {
    opened.push_back(target);
    return 4242;
  });
  plat::SetDeviceRoot(dir_);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  // The target must reach the launcher as one unchanged string: the blanks, the ampersand and the
  // semicolon are plain text here.
  info.lpFile = L"https://example.org/passes?lat=51.5&lon=-0.1; rm -rf ~";
  EXPECT_TRUE(ShellExecuteExW(&info));
  EXPECT_GT(reinterpret_cast<std::uintptr_t>(info.hInstApp), 32u);
  info.lpFile = L"\\My Documents\\x.html";
  EXPECT_TRUE(ShellExecuteExW(&info));
  // A target that starts like an option is refused before the launcher is called, which is why
  // only two entries are recorded below.
  info.lpFile = L"--help";
  EXPECT_FALSE(ShellExecuteExW(&info));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], "https://example.org/passes?lat=51.5&lon=-0.1; rm -rf ~");
  EXPECT_EQ(opened[1], (dir_ / "My Documents" / "x.html").string());
  plat::SetShellOpenLauncher(nullptr);

  // The real launcher, pointed at our helper: started with the target as its only argument.
  plat::test_os::SetEnv("NIMBREL_OPEN_COMMAND", IPC_HELPER);
  info.lpFile = L"sleep";
  EXPECT_TRUE(ShellExecuteExW(&info));
  ASSERT_NE(info.hProcess, nullptr);
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 100), WAIT_TIMEOUT);  // it sleeps: argv[1] was "sleep"
  TerminateProcess(info.hProcess, 0);
  CloseHandle(info.hProcess);
  plat::test_os::UnsetEnv("NIMBREL_OPEN_COMMAND");
}

}  // namespace
