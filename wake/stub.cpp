/*
 * Runs one short job per start and reports its outcome as the exit code. StubWinMain sets the log
 * path, logs a header with memory and power figures, and picks one of two paths from the command
 * line. The wake-up path sends the main program a series of broadcasts with pauses between them.
 * The network path passes a chain of checks, each of which can end the run, before it starts the
 * updater. Both paths hold a named event against a second copy and reset the idle timer before
 * their long sleeps.
 */
#include "wake/stub.h"

#include <cwchar>
#include <limits>
#include <optional>
#include <string>

#include "core/connection_state.h"
#include "core/date_time.h"
#include "core/debug_log.h"
#include "core/named_event.h"
#include "core/nb_paths.h"
#include "core/option_store.h"
#include "core/processes.h"
#include "core/program_version.h"
#include "core/update_options.h"
#include "core/updater_contract.h"
#include "core/window_messages.h"
#include "platform/ipc/thread.h"
#include "platform/sys/device_state.h"
#include "platform/sys/locale.h"
#include "platform/sys/system_time.h"

namespace {

constexpr DWORD kSettleMs = 5000;
constexpr DWORD kExitPauseMs = 100;
constexpr float kSuspectClockMinutes = -10.0f;

void KeepAwake() { SystemIdleTimerReset(); }

// The idle timer is reset before each 5 second sleep, so callers wanting 10 seconds call this
// twice rather than sleeping once for longer.
void KeepAwakeAndSettle() {
  KeepAwake();
  Sleep(kSettleMs);
}

void LogHeader(const wchar_t* commandLine) {
  StubLog(L"%s", FormatVersionLine().c_str());
  DWORD physical = 0;
  DWORD virtualMemory = 0;
  GetAvailableMemoryFigures(&physical, &virtualMemory);
  StubLog(L"AvailPhys:    %lu", physical);
  StubLog(L"AvailVirtual: %lu", virtualMemory);

  SYSTEM_POWER_STATUS_EX power{};
  // TRUE asks the system for fresh power figures instead of cached ones. If the call fails, the
  // log simply has no power line.
  if (GetSystemPowerStatusEx(&power, TRUE)) {
    switch (power.ACLineStatus) {
      case AC_LINE_OFFLINE:
        StubLog(L"Power: Battery");
        break;
      case AC_LINE_ONLINE:
        StubLog(L"Power: AC Mains/External");
        break;
      case AC_LINE_BACKUP_POWER:
        StubLog(L"Power: Backup Battery");
        break;
      default:
        StubLog(L"Power: Unknown????");
        break;
    }
  }
  if (commandLine == nullptr || *commandLine == L'\0') {
    StubLog(L"NB Stub called");
  } else {
    StubLog(L"NB Stub called with \"%s\"", commandLine);
  }
}

int WakeupPath() {
  // A true result from Create is taken to mean that another copy holds the event. The object stays
  // in scope until the function returns, so it covers the sleeps as well.
  CNamedEvent held;
  if (held.Create(NB_EVENT_WAKE_WAKEUP)) {
    StubLog(L"NBWake Wakeup already running");
    return NBWAKE_EXIT_NOTHING_DONE;
  }
  WriteStubProcessID();
  KeepAwakeAndSettle();
  KeepAwakeAndSettle();

  BroadcastNimbrelMessage(m_NB_Msg_Device_Wakeup, 0, 0);
  StubLog(L"Signal_AbortDownload");
  BroadcastNimbrelMessage(m_NB_Msg_AbortDownload, 0, 0);
  BroadcastNimbrelMessage(m_NB_Msg_Update_Finished, 0, 0);

  // Another 10 seconds pass between the abort and finished messages and the reload request.
  KeepAwakeAndSettle();
  KeepAwakeAndSettle();

  BroadcastNimbrelMessage(m_NB_Msg_ReloadWeatherData, static_cast<WPARAM>(-1), 0);
  StubLog(L"NB Stub signalled reload");
  return NBWAKE_EXIT_WAKEUP_HANDLED;
}

int NetworkPath() {
  if (IsUpdaterRunning()) {
    StubLog(L"Update/Setup utility already running");
    Sleep(kExitPauseMs);
    return NBWAKE_EXIT_NOTHING_DONE;
  }
  CNamedEvent held;
  if (held.Create(NB_EVENT_WAKE_NETWORK)) {
    // The running copy stored its id under this name; 0 is logged when there is none.
    const DWORD other = ReadOptionDword(NB_PROCID_NBWAKE).value_or(0);
    StubLog(L"NBWAKE Network already running - process ID is 0x%X", other);
    Sleep(kExitPauseMs);
    return NBWAKE_EXIT_NOTHING_DONE;
  }
  // Written only once the event is won, so a copy that gives up does not replace the stored id.
  WriteStubProcessID();
  KeepAwake();
  g_paths.Load();
  // Has to come before the retry wait and the refresh window are read from these options.
  g_updateOptions.Load();

  SYSTEMTIME now{};
  // The retry check compares UTC times, while the refresh window further down works in local time.
  GetSystemTime(&now);
  if (std::optional<std::wstring> text = ReadOptionString(NB_REG_LAST_NETWORK_ACCESS)) {
    SYSTEMTIME last{};
    // A missing or unreadable last access time counts as no recent run, and the checks go on.
    if (ParseDateTime(text->c_str(), &last)) {
      const float minutes = MinutesBetween(&now, &last);
      const DWORD wait = g_updateOptions.FailedUpdateWaitTime.load();
      // With a wait of 30, a run 12 minutes ago is too recent and one 45 minutes ago is not. A
      // last run up to 10 minutes in the future, say -5, still counts as recent; at -20 the clock
      // is suspected and the update goes on, so a wrong clock cannot block updates for long.
      if (minutes > kSuspectClockMinutes) {
        if (minutes < static_cast<float>(wait)) {
          StubLog(
              L"Update/Setup utility ran too recently (%3.2f minutes ago) - last ran %04d/%02d/%0d %02d:%02d "
              L"UTC - "
              L"needs to wait %d minutes between runs",
              static_cast<double>(minutes), last.wYear, last.wMonth, last.wDay, last.wHour, last.wMinute,
              static_cast<int>(wait));
          Sleep(kExitPauseMs);
          return NBWAKE_EXIT_TOO_RECENT;
        }
      } else {
        StubLog(L"Current time BEFORE last download time - suspect clock is wrong");
      }
    }
  }

  SYSTEMTIME local{};
  GetLocalTime(&local);
  // When this returns true, local has been moved to the next permitted time, which is what the log
  // line prints.
  if (g_updateOptions.MoveIntoUpdateWindow(&local)) {
    StubLog(L"Update requested, but outside refresh window.  Next run time at %04d/%02d/%0d %02d:%02d",
            local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute);
    return NBWAKE_EXIT_NOTHING_DONE;
  }

  KeepAwakeAndSettle();
  KeepAwakeAndSettle();

  // Asked again because another updater may have started during the 10 seconds of settling.
  if (IsUpdaterRunning()) {
    StubLog(L"Update/Setup utility already running - not re-starting it...");
    Sleep(kExitPauseMs);
    return NBWAKE_EXIT_NOTHING_DONE;
  }

  const std::wstring path = GetUpdaterPath();
  const wchar_t* arguments = NB_SW_CMDOWNLOAD;
  if (PathExists(path.c_str())) {
    StubLog(L"Starting %s %s", path.c_str(), arguments);
    LaunchApplication(path.c_str(), arguments, false);
  } else {
    StubLog(L"Failed to starting %s %s", path.c_str(), arguments);
  }
  Sleep(kExitPauseMs);
  return NBWAKE_EXIT_UPDATER_STARTED;
}

}  // namespace

void WriteStubProcessID() { WriteOptionDword(NB_REG_KEY, NB_PROCID_NBWAKE, GetCurrentProcessId()); }

int StubWinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
  KeepAwake();
  // The path is set before LogHeader writes the first lines; without the option the log goes to
  // the root folder.
  const std::wstring folder = ReadOptionString(L"DebugFolder").value_or(L"\\");
  g_debugLog.SetPath(folder.c_str());
  LogHeader(commandLine);
  KeepAwake();
  // The word may stand anywhere in the command line; any other text, or null, means the network
  // path.
  if (commandLine != nullptr && std::wcsstr(commandLine, L"AppRunAfterWakeup") != nullptr)
    return WakeupPath();
  return NetworkPath();
}
