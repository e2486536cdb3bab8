/*
 * Starts programs, opens documents and ends other processes, either by force through a process
 * handle or by asking their windows. Both TerminateProcessById forms open a handle and pass it to
 * TerminateOpened, which closes it. TerminateUpdaterWindowsProc is a window enumeration callback
 * that takes its input from g_TerminateWindowTitle and g_hWndToSpare, so both must be set before
 * the enumeration starts.
 */
#include "core/processes.h"

#include <atomic>
#include <cwchar>
#include <string>

#include "core/connection_state.h"
#include "core/core_profile.h"
#include "core/debug_log.h"
#include "core/language.h"
#include "core/nb_paths.h"
#include "core/shared_string.h"
#include "core/string_ids.h"
#include "core/window_messages.h"
#include "platform/ipc/message.h"
#include "platform/ipc/process.h"
#include "platform/ipc/window.h"
#include "platform/sys/scoped.h"
#include "platform/win/msgbox.h"

CSharedString g_TerminateWindowTitle;
HWND g_hWndToSpare = nullptr;

namespace {

constexpr UINT kTerminateExitCode = 999;
constexpr int kTitleChars = 1024;
constexpr int kBoxTextChars = 1024;

// The user must see that a component is missing: the real box unless a test replaces it.
int PlatformMessageBox(const wchar_t* text, const wchar_t* caption, UINT type) {
  return MessageBoxW(nullptr, text, caption, type);
}

std::atomic<LaunchMessageBoxFn> g_messageBox{&PlatformMessageBox};

void LoadTextOr(UINT id, const wchar_t* fallback, wchar_t* buffer, int capacity) {
  if (!LoadStringRes(id, buffer, capacity)) {
    // wcsncpy adds no terminator when the fallback fills the space, hence the explicit one in the
    // last place.
    std::wcsncpy(buffer, fallback, static_cast<size_t>(capacity) - 1);
    buffer[capacity - 1] = L'\0';
  }
}

bool TerminateOpened(HANDLE opened) {
  // Takes ownership of the handle, so callers must not close it; a failed open arrives as null and
  // gives false.
  const plat::ScopedHandle process(opened);
  if (!process) return false;
  const bool terminated = TerminateProcess(process.Get(), kTerminateExitCode) != FALSE;
  if (!terminated) {
    // Read at once, before logging or closing the handle can change the last error.
    const DWORD error = GetLastError();
    if (error != ERROR_INVALID_HANDLE)
      Log(L"Terminating process failed - error = %d", static_cast<int>(error));
  }
  return terminated;
}

}  // namespace

void SetLaunchMessageBox(LaunchMessageBoxFn fn) { g_messageBox.store(fn ? fn : &PlatformMessageBox); }

bool LaunchApplication(const wchar_t* path, const wchar_t* arguments, bool check, bool missingBox) {
  const wchar_t* program = path ? path : L"";
  const wchar_t* args = arguments ? arguments : L"";
  // The file test needs both the caller's wish and the profile's launchCheck; otherwise a missing
  // program shows up only as a failed CreateProcessW.
  if (check && GetCoreProfile().launchCheck && !PathExists(program)) {
    Log(L"LaunchApplication \"%s\" - file missing", program);
    if (!missingBox) return false;
    wchar_t text[kBoxTextChars];
    wchar_t caption[kBoxTextChars];
    LoadTextOr(IDS_NB_COMPONENT_MISSING,
               L"Nimbrel component missing.\nInstallation Error\nPlease re-install Nimbrel", text,
               kBoxTextChars);
    LoadTextOr(IDS_NB_ERROR_CAPTION, L"Nimbrel Error", caption, kBoxTextChars);
    g_messageBox.load()(text, caption, MB_OK | MB_ICONERROR);
    return false;
  }
  // CreateProcessW may write into its command line, so it gets a private writable copy instead of
  // the caller's text.
  std::wstring line = args;
  PROCESS_INFORMATION info{};
  const bool created = CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                      nullptr, &info) != FALSE;
  // Closing these handles does not end the new program; it runs on independently.
  const plat::ScopedHandle thread(info.hThread), process(info.hProcess);  // not waited for
  Log(L"LaunchApplication: %s %s", program, args);
  return created;
}

bool OpenDocument(const wchar_t* pathOrUrl) {
  if (pathOrUrl == nullptr) return false;
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // Makes ShellExecuteExW hand back the process handle, which must then be closed below.
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpFile = pathOrUrl;
  info.nShow = 0;
  const bool opened = ShellExecuteExW(&info) != FALSE;
  const plat::ScopedHandle process(info.hProcess);  // not waited for
  return opened;
}

bool TerminateProcessById(DWORD processId) {
  return TerminateOpened(OpenProcess(PROCESS_TERMINATE, FALSE, processId));
}

bool TerminateProcessById(DWORD processId, const wchar_t* program) {
  if (program == nullptr) return TerminateProcessById(processId);
  // Process ids are reused, so the expected program goes along with the id: "abc" becomes
  // InstallPath followed by "\abc.exe".
  std::wstring installed = g_paths.InstallPath;
  installed += L"\\";
  installed += program;
  installed += L".exe";
  return TerminateOpened(plat::OpenProcessForProgram(PROCESS_TERMINATE, processId, installed));
}

BOOL CALLBACK TerminateUpdaterWindowsProc(HWND window, LPARAM) {
  wchar_t title[kTitleChars] = {};
  GetWindowTextW(window, title, kTitleChars);
  // The whole title must match, and the spared window is left alone even when its title does.
  if (window != g_hWndToSpare && g_TerminateWindowTitle.Compare(title) == 0) {
    // The abort message must have its registered id before it is posted.
    RegisterNimbrelMessages();
    // The order matters to a thread inside WindowsFriendlyMsgWait: the abort message ends that
    // wait and sets its stop flag, and WM_QUIT stays queued for the thread's next message loop.
    PostMessageW(window, m_NB_Msg_AbortDownload, 0, 0);
    PostMessageW(window, WM_QUIT, 0, 0);
    Log(L"Requesting other instance of %s to terminate", title);
  }
  // TRUE keeps the enumeration going, so further windows with the same title are asked too.
  return TRUE;
}
