// Processes: starting programs with an argument vector (posix_spawn, never a shell), waiting,
// exit codes, terminating, and opening documents or web pages.
//
// Argument line rule (CreateProcessW): the line holds the arguments only (as on the device; with
// no application name its first word names the program). It is split at blanks and tabs into argv[1..];
// a double quote starts or ends a quoted part in which blanks are kept, and "" inside a quoted
// part is one literal quote. Backslashes are ordinary characters (device paths are full of them).
// Our programs rebuild their command line by joining argv[1..] with single blanks
// (plat::JoinArguments), so "/manualdownloadweather 3" arrives as it was sent and a skin path with
// blanks arrives whole whether it was quoted or not (runs of blanks outside quotes become one).
//
// The application path is a device path ("\program files\...\nbupdater.exe") when it starts with
// a backslash, else a host path. A program named "x.exe" that does not exist is also looked for
// as "x" (our programs are built without the suffix).
//
// Terminating: OpenProcess refuses pids 0, 1, those above 0x7FFFFFFF (negative as an int) and
// our own (ERROR_ACCESS_DENIED), those of another user (ERROR_ACCESS_DENIED), and unknown pids
// (ERROR_INVALID_PARAMETER). With PROCESS_TERMINATE it also requires the executable to be one of
// our programs: a program this process started, or one whose file name (case-insensitive, without
// ".exe") is in plat::TerminablePrograms(). plat::OpenProcessForProgram names the installed file
// the process must run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ipc/sync.h"
#include "platform/ipc/thread.h"
#include "platform/types.h"

#ifndef PROCESS_TERMINATE
#define PROCESS_TERMINATE 0x0001u
#endif
#ifndef PROCESS_QUERY_INFORMATION
#define PROCESS_QUERY_INFORMATION 0x0400u
#endif
#ifndef PROCESS_ALL_ACCESS
#define PROCESS_ALL_ACCESS 0x001F0FFFu
#endif
#ifndef CREATE_NEW_CONSOLE
#define CREATE_NEW_CONSOLE 0x00000010u
#endif

struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;  // a placeholder handle; closing it is all it is good for
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// Starts the program; attributes, inherit flag, flags, environment, current folder and start-up
// info are accepted and ignored (the child inherits our environment and folder). Errors:
// ERROR_FILE_NOT_FOUND (no such program or not executable), ERROR_INVALID_PARAMETER.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
// Ends the process (SIGKILL); GetExitCodeProcess then answers exitCode.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// STILL_ACTIVE while it runs; the exit status (8 bits, sign-extended so that exit(-3) reads as
// -3), 128 + signal for a signal, or the code given to TerminateProcess. For a process we did not start the
// code after its end is unknown (0).
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
DWORD GetProcessId(HANDLE process);

// The shell's open verb: only lpFile is used (a URL as it is, a device path mapped to the host),
// handed to xdg-open as its single argument. A file that begins with '-' is refused.
#define SEE_MASK_NOCLOSEPROCESS 0x00000040u
#define SEE_MASK_FLAG_NO_UI 0x00000400u
struct SHELLEXECUTEINFOW {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  LPVOID lpIDList;
  LPCWSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;  // set with SEE_MASK_NOCLOSEPROCESS
};
using LPSHELLEXECUTEINFOW = SHELLEXECUTEINFOW*;
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);

using STARTUPINFO = STARTUPINFOW;
using SHELLEXECUTEINFO = SHELLEXECUTEINFOW;
inline BOOL CreateProcess(LPCWSTR app, LPWSTR line, LPSECURITY_ATTRIBUTES pa, LPSECURITY_ATTRIBUTES ta,
                          BOOL inherit, DWORD flags, LPVOID env, LPCWSTR dir, LPSTARTUPINFOW si,
                          LPPROCESS_INFORMATION pi) {
  return CreateProcessW(app, line, pa, ta, inherit, flags, env, dir, si, pi);
}
inline BOOL ShellExecuteEx(SHELLEXECUTEINFOW* info) { return ShellExecuteExW(info); }

namespace plat {

// The argument rule above.
std::vector<std::wstring> SplitArguments(std::wstring_view line);
// One argument as the argument rule reads it back whole: in double quotes, with every quote in
// it doubled. For texts from outside (folders, file names) that go into an argument line.
std::wstring QuoteArgument(std::wstring_view argument);
// argv[1..argc-1] joined with single blanks, converted from UTF-8: the program's command line.
std::wstring JoinArguments(int argc, const char* const* argv);

// Program names that plain OpenProcess(PROCESS_TERMINATE) accepts (file names without
// ".exe", compared case-insensitively). Default: brevix, nbwake, nbupdater, sitepick, about.
std::vector<std::wstring> TerminablePrograms();
void SetTerminablePrograms(std::vector<std::wstring> names);
// OpenProcess that checks the executable against program, a device path of an installed program
// ("\program files\...\nbupdater.exe", or the same without ".exe"): the process must run that very
// file. A program that is not a device path or whose file is missing vouches for nothing.
HANDLE OpenProcessForProgram(DWORD desiredAccess, DWORD processId, std::wstring_view program);

// Who opens documents and URLs: by default spawns "xdg-open" (or $NIMBREL_OPEN_COMMAND) with the
// target as its one argument. Tests replace it; an empty function restores the default. The
// launcher returns the started process's pid, or 0 on failure.
using ShellOpenLauncher = std::function<int(const std::string& target)>;
void SetShellOpenLauncher(ShellOpenLauncher launcher);

}  // namespace plat
