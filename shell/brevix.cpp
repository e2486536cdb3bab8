/*
 * Takes the process from its first option load to its last release. WinMain reads the options and
 * the command line; if a main window already exists it passes the request on and ends, otherwise
 * it sets up COM, the launch services, the configuration and the data worker, creates the window
 * and pumps messages until WM_QUIT. The order matters: the request is stored before the hand-over
 * check reads it, and the configuration is loaded before the worker starts. Once the worker runs,
 * both ways out, a failed window and a normal end, go through ShutDown.
 */
#include "shell/brevix.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "core/debug_log.h"
#include "core/gps_options.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/nimbrel_options_icons.h"
#include "core/option_store.h"
#include "core/processes.h"
#include "core/program_version.h"
#include "core/units_options.h"
#include "core/update_options.h"
#include "core/updater_contract.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "graphics/imaging_factory.h"
#include "platform/ipc/process.h"
#include "platform/ipc/thread.h"
#include "platform/sys/system_time.h"
#include "platform/win/msgbox.h"
#include "platform/win/shell.h"
#include "shell/command_line.h"
#include "shell/data_worker.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/paint.h"
#include "shell/skin_handover.h"
#include "shell/tab_strip.h"
#include "shell/timers.h"
#include "shell/view_list.h"
#include "weatherdata/location_list.h"
#include "weatherdata/notification_event.h"
#include "weatherdata/update_data_source.h"

HINSTANCE g_hInst = nullptr;
RECT g_windowRect{};

namespace {

constexpr WORD kProgramIcon = 101;
// Each number gets one byte in the hand-over's WPARAM, the view kind above the location: location
// 3 with view kind 2 packs as 0x0203, and with view kind -1 as 0xFF03. Usable values therefore run
// from 0 to 254.
constexpr UINT kPackedByteMask = 0xFF;

// Stays 0, which no thread has as its id, until WinMain fills it; until then LaunchMessageBox
// would give no owner.
DWORD g_uiThreadId = 0;

// The box over the main window; a box asked for by the data worker (the location list starting
// the updater) has no owner, since a window belongs to the thread that made it.
int LaunchMessageBox(const wchar_t* text, const wchar_t* caption, UINT type) {
  return MessageBoxW(GetCurrentThreadId() == g_uiThreadId ? g_hWnd : nullptr, text, caption, type);
}

// The hand-over messages exist: registered now when they were not.
bool HandOverMessagesRegistered() {
  if (std::atomic_ref<UINT>(m_BX_Msg_LocationAndSkinChanged).load() == 0) RegisterNimbrelMessages();
  // Loaded again because registering may have failed; with 0 the caller sends no message.
  return std::atomic_ref<UINT>(m_BX_Msg_LocationAndSkinChanged).load() != 0;
}

}  // namespace

// Has to run before ParseCommandLine, whose skin search builds its paths from g_paths.InstallPath.
void LoadStartupOptions() {
  LoadLocaleId();
  g_paths.Load();
  g_options.Load();
}

void ReplaceRecordedInstance() {
  // WinMain comes here after finding no main window, so a recorded process showed none at that
  // moment, for instance because it hangs or is still starting. Windows reuses process ids, so the
  // name goes along with the id. With nothing recorded, this process is simply written down.
  if (std::optional<DWORD> recorded = ReadOptionDword(NB_PROCID_BREVIX)) {
    if (TerminateProcessById(*recorded, L"Brevix")) Log(L"Brevix::WinMain ended the instance %lu", *recorded);
  }
  WriteOptionDword(NB_REG_KEY, NB_PROCID_BREVIX, GetCurrentProcessId());
}

// Runs on the UI thread before StartDataWorkerThread, so these loads are over before the worker
// can read any of the options.
void LoadConfiguration() {
  Log(L"Brevix::WinMain loading configuration data");
  InitScreenDpi();
  g_iconOptions.Load();
  g_unitsOptions.Load();
  g_viewSettings.Load();
  g_updateOptions.Load();
  g_gpsOptions.Load();
  LoadNotificationOptions();
  LoadNotificationEvents();
  InstallWeatherUpdateDataSource();
}

void LogVersion() {
  Log(L"%s", FormatVersionLine().c_str());
  if (!g_options.Debug) return;
  DWORD physical = 0;
  DWORD virtualMemory = 0;
  GetAvailableMemoryFigures(&physical, &virtualMemory);
  Log(L"AvailPhys:    %lu", physical);
  Log(L"AvailVirtual: %lu", virtualMemory);
}

// Called before InitInstance, so messages that arrive during window creation and the first paint
// already meet these start values.
void ResetShellState() {
  DropTitleBackBuffer();
  g_blinkTimer = 0;
  g_titleShowsTime = false;
  g_updateIndicatorState = 0;
  DeleteTabStrip();
  GetLocalTime(&g_minuteTickTime);
}

int RunMessageLoop() {
  MSG msg{};
  // GetMessageW returns 0 for WM_QUIT and -1 on an error; comparing with > 0 leaves the loop on
  // both, where a plain truth test would go round again on -1. The null window lets in messages
  // for every window of this thread.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

// The worker goes first so that it no longer runs while the locations are freed. CoUninitialize
// goes last because the imaging factory must be released while COM is still up; it balances
// CoInitializeEx in WinMain and so belongs on the same thread.
void ShutDown() {
  StopDataWorkerThread();
  g_viewSettings.Save();
  ShutdownLocations();
  UninstallWeatherUpdateDataSource();
  ReleaseImagingFactory();
  CoUninitialize();
}

namespace Brevix {

bool IsAnotherInstanceAlreadyRunning(int location, int viewKind, int item, const wchar_t* skinPath) {
  Log(L"Brevix::IsAnotherInstanceAlreadyRunning looking for existing instance");
  HWND running = FindWindowW(NB_MAIN_WINDOW_CLASS, NB_MAIN_WINDOW_CLASS);
  if (running == nullptr) return false;
  Log(L"Brevix::IsAnotherInstanceAlreadyRunning looking for existing instance - found one");
  // The lowest bit brings the window's owned windows along.
  SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(running) | 1));
  // An absent value (-1) arrives as 255: unchanged.
  const WPARAM packed = (static_cast<UINT>(location) & kPackedByteMask) |
                        ((static_cast<UINT>(viewKind) & kPackedByteMask) << 8);
  // A skin path needs WM_COPYDATA, since a pointer means nothing in another process. The item is
  // not sent with it: ParseCommandLine looks for a skin when the line holds exactly one number, so
  // the item is then -1.
  if (skinPath != nullptr && *skinPath != L'\0') {
    if (HandOverMessagesRegistered()) {
      std::vector<std::uint8_t> bytes = EncodeSkinPath(skinPath);
      COPYDATASTRUCT data{};
      data.dwData = std::atomic_ref<UINT>(m_BX_Msg_LocationAndSkinChanged).load();
      data.cbData = static_cast<DWORD>(bytes.size());
      data.lpData = bytes.data();
      // Sent rather than posted: the call returns after the other window has handled the data, and
      // until then the bytes must stay alive in this local vector.
      SendMessageW(running, WM_COPYDATA, packed, reinterpret_cast<LPARAM>(&data));
    }
  } else if (HandOverMessagesRegistered()) {
    // No pointer travels here, so posting is enough and this process can end without waiting for
    // the other.
    PostMessageW(running, std::atomic_ref<UINT>(m_BX_Msg_LocationAndSelectedTabChanged).load(), packed, item);
  }
  Log(L"Brevix::IsAnotherInstanceAlreadyRunning looking for existing instance - signed found one to come to "
      L"the "
      L"front");
  // True even when no message could be registered: the window exists, so this process must end
  // either way.
  return true;
}

bool InitInstance(HINSTANCE instance, int showCommand) {
  g_hInst = instance;
  SHInitExtraControls();
  RegisterMainMenuBarResource();
  WNDCLASSW windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &WndProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kProgramIcon));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = NB_MAIN_WINDOW_CLASS;
  if (RegisterClassW(&windowClass) == 0) {
    Log(L"Brevix::InitInstance *** FAILED TO REGISTER CLASS");
    return false;
  }
  HWND window =
      CreateWindowExW(0, NB_MAIN_WINDOW_CLASS, NB_MAIN_WINDOW_CLASS, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) {
    Log(L"Brevix::InitInstance *** FAILED TO CREATE WINDOW");
    return false;
  }
  // WndProc receives WM_CREATE and other messages inside CreateWindowExW, before this assignment;
  // code on that path has to use the window it is passed.
  g_hWnd = window;
  GetWindowRect(window, &g_windowRect);
  UpdateFullScreenLayout();
  ShowWindow(window, showCommand);
  // Sends WM_PAINT straight to WndProc, so the first picture does not wait for the message loop.
  UpdateWindow(window);
  // Without a callback the ticks arrive as WM_TIMER and need RunMessageLoop to deliver them.
  g_minuteTimer = SetTimer(window, kMinuteTimerId, kMinuteTimerFirstMs, nullptr);
  return true;
}

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int showCommand) {
  const wchar_t* line = commandLine != nullptr ? commandLine : L"";
  LoadStartupOptions();
  Log(L"Brevix::WinMain starting");
  Log(L"Brevix::WinMain parsing command line");
  Log(L"Brevix %s", line);

  SetCommandLineRequest(ParseCommandLine(line));
  if (!g_cmdLineSkin.IsEmpty()) Log(L"Brevix - started with skin %s", g_cmdLineSkin.GetBuffer());

  if (IsAnotherInstanceAlreadyRunning(g_cmdLineLocation, g_cmdLineViewKind, g_cmdLineItem, g_cmdLineSkin)) {
    Log(L"Brevix::WinMain IsAnotherInstanceAlreadyRunning");
    // COM and the worker have not been started at this point, so ShutDown is left out here.
    ClearUp();
    Log(L"Brevix::WinMain IsAnotherInstanceAlreadyRunning - done clearing up");
    return 0;
  }

  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  CreateImagingFactory();
  ReplaceRecordedInstance();
  // Set before LaunchMessageBox is installed, which compares the calling thread with it.
  g_uiThreadId = GetCurrentThreadId();
  SetLaunchMessageBox(&LaunchMessageBox);
  LocationListServices services;
  services.sleep = &DataWorkerSleep;
  SetLocationListServices(services);

  LoadConfiguration();
  LogVersion();
  // Must follow SetCommandLineRequest, because the worker takes the requested location when it
  // starts.
  StartDataWorkerThread();
  ResetShellState();

  Log(L"Brevix::WinMain initializing instance");
  if (!InitInstance(instance, showCommand)) {
    Log(L"Brevix::WinMain InitInstance failed - exiting");
    ClearUp();
    Log(L"Brevix::WinMain InitInstance failed - done clearing up");
    // The worker runs already: it is stopped before the program's objects go away.
    ShutDown();
    return 0;
  }
  Log(L"Brevix::WinMain now running");
  const int code = RunMessageLoop();
  ShutDown();
  return code;
}

}  // namespace Brevix
