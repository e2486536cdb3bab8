/*
 * Decides whether an automatic download should start now and launches the updater when it should.
 * CheckIfUpdateRequired collects reasons first (network gained, data due, device docked), then
 * lets the refresh window, the disabled setting, the retry waits and the carrier rule veto them,
 * and ends in DownloadWeatherData. AbortLongRunningDownload runs ahead of this, because it clears
 * g_updateRunning, which would otherwise end the same check early. What one check must remember
 * for the next sits in plain globals without a lock, so the calls have to stay on one thread.
 */
#include "core/update_policy.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/connection_state.h"
#include "core/date_time.h"
#include "core/debug_log.h"
#include "core/option_store.h"
#include "core/processes.h"
#include "core/registry_access.h"
#include "core/shared_string.h"
#include "core/update_options.h"
#include "core/updater_contract.h"
#include "core/window_messages.h"
#include "platform/ipc/window.h"
#include "platform/sys/device_state.h"
#include "platform/sys/system_time.h"

bool g_updateRunning = false;
bool g_lastCradled = false;
bool g_lastConnected = false;
SYSTEMTIME g_LastUpdateAttempt = {};
// Counts checks in a row that still wanted an update after the window and disabled tests,
// including those a wait then held back; it is not a count of launches.
int g_updateTryCounter = 0;
// False only until the first check ends, which lets that check skip the normal retry wait.
bool g_updatePolicyChecked = false;
int g_lastIpAddressCount = 0;

namespace {

constexpr DWORD kBatteryMinimumWait = 6;
constexpr int kBatteryTriesBeforeWait = 4;
constexpr WORD kClockSetYear = 2007;
constexpr float kIgnoredFutureHours = -10000.0f;
constexpr float kAbortAfterMs = 1800000.0f;  // 30 hours
constexpr DWORD kAbortSettleMs = 200;

// The policy retries a missing updater at every wait: the user is told once per program run,
// later attempts only log.
bool g_missingUpdaterShown = false;

// A value that cannot be read counts as 0, so the callers see "not connected" or "not cradled"
// instead of an error.
DWORD SystemState(const wchar_t* keyPath, const wchar_t* valueName) {
  DWORD value = 0;
  return RegReadDword(HKEY_LOCAL_MACHINE, keyPath, valueName, &value) ? value : 0;
}

bool Bit(DWORD bit) { return (g_updateOptions.UpdateType.load() & bit) != 0; }

void LogAndBroadcastAbort() {
  Log(L"Signal_AbortDownload");
  BroadcastNimbrelMessage(m_NB_Msg_AbortDownload, 0, 0);
}

// Step 6: newer data the updater has already written is loaded in place of a download.
bool UpdateDueFromData() {
  bool due = false;
  bool scheduled = false;
  // This call only finds out whether anything is due or scheduled; the returned time is not
  // needed.
  g_updateOptions.GetNextUpdateTime(&due, &scheduled, true);
  if (!due && !scheduled) return false;
  CUpdateDataSource& source = GetUpdateDataSource();
  {
    CRITICAL_SECTION* lock = source.LocationLock();
    // The lock is released by hand after the loop, so a return added inside the walk would leave
    // it held.
    if (lock) EnterCriticalSection(lock);
    const int count = source.LocationCount();
    for (int i = 0; i < count; ++i) {
      if (source.IsLocationActive(i) && source.HasNewerDataNotLoaded(i)) {
        source.LoadWeatherData(i, false);
        // One location with newer data on the device is enough to drop the due flag; the times are
        // then worked out again below from the freshly loaded data.
        due = false;
      }
    }
    if (lock) LeaveCriticalSection(lock);
  }
  if (due) return true;
  due = false;
  scheduled = false;
  g_updateOptions.GetNextUpdateTime(&due, &scheduled, false);
  return due || scheduled;
}

// Step 9: false when now lies outside the refresh window (both ends count as inside).
bool InsideRefreshWindow(const SYSTEMTIME& nowUtc) {
  SYSTEMTIME now = nowUtc;
  UtcToLocal(&now);
  const SYSTEMTIME start = g_updateOptions.GetStartUpdateTime();
  const SYSTEMTIME end = g_updateOptions.GetEndUpdateTime();
  // Both ends carry today's date, so a window across midnight gives a negative span. With 22:00 to
  // 06:00 the span is -16: at 23:00 a is 1, which is inside; at 12:00 a is -10 and b is -6, which
  // is outside; at 03:00 b is 3, inside again.
  const float span = HoursBetween(&end, &start);
  const float a = HoursBetween(&now, &start);
  const float b = HoursBetween(&end, &now);
  if (span > 0.0f) {
    if (a >= 0.0f && b >= 0.0f) return true;
    Log(L"Update required, but outside refresh window of %02d:%02d and %02d:%02d", start.wHour, start.wMinute,
        end.wHour, end.wMinute);
    return false;
  }
  if (span == 0.0f) {
    Log(L"Update required, and update window is NULL - so assuming fully open");
    return true;
  }
  if (a < 0.0f && b < 0.0f) {
    Log(L"Update required, but outside refresh window of %02d:%02d and %02d:%02d", end.wHour, end.wMinute,
        start.wHour, start.wMinute);
    return false;
  }
  return true;
}

}  // namespace

void ResetUpdatePolicyForTest() {
  g_updateRunning = false;
  g_lastCradled = false;
  g_lastConnected = false;
  g_LastUpdateAttempt = SYSTEMTIME{};
  g_updateTryCounter = 0;
  g_updatePolicyChecked = false;
  g_lastIpAddressCount = 0;
  // This flag is private to this source file, so this function is the only way for other code to
  // reset it.
  g_missingUpdaterShown = false;
}

void AbortLongRunningDownload() {
  std::optional<std::wstring> text = ReadOptionString(NB_REG_LAST_DOWNLOAD_TIMESTAMP);
  if (!text) return;
  SYSTEMTIME stamp{};
  if (!ParseDateTime(text->c_str(), &stamp)) return;
  SYSTEMTIME now{};
  GetSystemTime(&now);
  // With a clock that has not been set yet, the age of the stamp would mean nothing.
  if (now.wYear < kClockSetYear) return;
  const float hours = HoursBetween(&now, &stamp);
  if (hours < kIgnoredFutureHours) return;
  // The factor 60000 matches the scale of the limit: 31 hours give 1860000, above 1800000, while
  // exactly 30 hours do not pass.
  if (!(hours * 60000.0f > kAbortAfterMs)) return;

  g_hWndToSpare = nullptr;
  g_TerminateWindowTitle = NB_UPDATER_WINDOW_TITLE;
  // EnumWindows runs the callback before it returns, so the two globals above must be set first.
  EnumWindows(&TerminateUpdaterWindowsProc, 0);

  const std::optional<DWORD> pid = ReadOptionDword(NB_PROCID_UPDATER_DOWNLOAD);
  if (pid && *pid != 0) {
    Log(L"Download process ran for %f hours - signalling it to abort", static_cast<double>(hours));
    LogAndBroadcastAbort();
    Sleep(0);
    // Gives the signalled run a moment to stop by itself before its process is ended.
    Sleep(kAbortSettleMs);
    // Only a process that is the updater is ended: the id may be stale and reused.
    if (TerminateProcessById(*pid, NB_UPDATER_PROGRAM)) {
      Log(L"Download process last ran for %f hours - process terminated", static_cast<double>(hours));
      LogAndBroadcastAbort();
    }
    // The id is read again because a new run may have stored its own during the wait; only an
    // unchanged value is deleted.
    if (ReadOptionDword(NB_PROCID_UPDATER_DOWNLOAD) == pid)
      RegDeleteValueHKCU(NB_REG_KEY, NB_PROCID_UPDATER_DOWNLOAD);
  }
  g_updateRunning = false;
}

bool DownloadWeatherData(bool cradleTrigger, bool* started) {
  if (started) *started = false;
  Log(L"DownloadWeatherData start");
  // The marker event also reveals runs that g_updateRunning does not know about, such as one
  // started by hand.
  if (IsUpdaterRunning()) {
    Log(L"Update utility already running");
    return false;
  }
  const bool box = !g_missingUpdaterShown;
  const bool launched = StartUpdater(
      cradleTrigger ? NB_SW_AUTOMATICACTIVESYNCDOWNLOAD : NB_SW_AUTOMATICDOWNLOAD, nullptr, true, box);
  // Only a file that is really absent uses up the one message box; a launch that failed for
  // another reason leaves it available.
  if (!launched && box && !PathExists(GetUpdaterPath().c_str())) g_missingUpdaterShown = true;
  if (started) *started = launched;
  // A start that failed marks nothing running: no "Update Finished" would ever clear it.
  if (launched) {
    g_updateRunning = true;
    BroadcastUpdateProcessStarted();
  }
  return true;
}

void CheckIfUpdateRequired() {
  bool required = false;
  bool networkChanged = false;
  bool cradleTrigger = false;
  // The destructor sets the flag on every return path, yet only after the body has read it.
  struct EndOfRun {
    ~EndOfRun() { g_updatePolicyChecked = true; }
  } endOfRun;

  AbortLongRunningDownload();

  const int addresses = plat::LocalIpv4AddressCount();
  // Only a rise is a trigger: going from 1 to 2 addresses asks for an update, from 2 to 1 is
  // merely recorded. The count is stored even with the trigger bit off, so switching the bit on
  // later does not react to an old change.
  if (addresses != g_lastIpAddressCount) {
    if (addresses > g_lastIpAddressCount && Bit(NB_UT_NETWORK_TRIGGER)) {
      Log(L"Update required - Network has changed");
      required = true;
      networkChanged = true;
    }
    g_lastIpAddressCount = addresses;
  }

  const bool connected = SystemState(L"System\\State\\Connections", L"Count") != 0;
  if (!g_lastConnected && connected && Bit(NB_UT_NETWORK_TRIGGER)) {
    Log(L"Update required - now connected - was not previously connected");
    required = true;
    networkChanged = true;
  }
  g_lastConnected = connected;

  if (g_updateRunning) {
    Log(L"There Is An Update Process Running");
    return;
  }

  if (UpdateDueFromData()) required = true;

  SYSTEMTIME now{};
  GetSystemTime(&now);

  if (!required && Bit(NB_UT_CRADLE_TRIGGER)) {
    const bool cradled = SystemState(L"System\\State\\Hardware", L"Cradled") != 0;
    // Reacts to the moment of docking, so a device left in the cradle does not trigger at each
    // check.
    if (cradled && cradled != g_lastCradled) {
      Log(L"Update required - ActiveSync connection detected");
      required = true;
      cradleTrigger = true;
    }
    g_lastCradled = cradled;
  }
  if (!required) {
    g_updateTryCounter = 0;
    return;
  }

  // Docking overrides both the refresh window and the disabled setting.
  if (!cradleTrigger) {
    if (!InsideRefreshWindow(now)) required = false;
    if (g_updateOptions.UpdatesDisabled(g_updateOptions.IsCellularGroupActive())) {
      Log(L"Update required, but disabled currently");
      required = false;
    }
  }
  if (!required) {
    g_updateTryCounter = 0;
    return;
  }

  const DWORD wait = g_updateOptions.FailedUpdateWaitTime.load();
  float minutes = MinutesBetween(&now, &g_LastUpdateAttempt);
  if (minutes < 0.0f) {
    // The clock was set back: count the full wait from now.
    g_LastUpdateAttempt = now;
    AddToSystemTime(&g_LastUpdateAttempt, 0, 0, 0, 0, -static_cast<int>(wait));
    // Treats this check as if an attempt had just been made, so the wait below applies to it.
    minutes = 0.0f;
  }

  ++g_updateTryCounter;
  SYSTEM_POWER_STATUS_EX power{};
  if (GetSystemPowerStatusEx(&power, TRUE) && power.ACLineStatus != AC_LINE_ONLINE) {
    // With a wait of 5 the battery wait is 6 minutes, with 15 it stays 15. It applies from the
    // fifth counted check on and, unlike the normal wait below, also holds back a network change.
    const DWORD batteryWait = std::max(wait, kBatteryMinimumWait);
    if (g_updateTryCounter > kBatteryTriesBeforeWait) {
      if (minutes < static_cast<float>(batteryWait)) {
        Log(L"Need to update, but tried too recently (%3.1f minutes ago - need to wait %d minutes) and on "
            L"batteries...",
            static_cast<double>(minutes), static_cast<int>(batteryWait));
        required = false;
      } else {
        Log(L"Resetting the update counter");
        g_updateTryCounter = 0;
      }
    }
  }
  if (!required) return;

  if (!networkChanged && minutes < static_cast<float>(wait)) {
    if (!g_updatePolicyChecked) {
      Log(L"Need to update - have tried recently, but appear to be connected now");
    } else {
      Log(L"Need to update, but tried too recently (tried %3.1f minutes ago)", static_cast<double>(minutes));
      return;
    }
  }

  if (IsOnCellular() && !CanWeUpdateUsingCurrentCellularProvider(true)) {
    Log(L"Need to update, but not allowed to update using current carrier ");
    return;
  }

  if (g_updateRunning) {
    Log(L"Need to update, but update pending...");
    return;
  }

  // A launch that failed also returns true and is stamped, so a missing updater is retried after
  // the wait and not at the next check.
  if (DownloadWeatherData(cradleTrigger)) g_LastUpdateAttempt = now;
}
