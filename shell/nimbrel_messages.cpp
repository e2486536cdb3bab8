// The system's registered messages: from the outside updater, from nbwake and from the views.
#include "shell/nimbrel_messages.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "core/auto_lock.h"
#include "core/debug_log.h"
#include "core/gps_options.h"
#include "core/language.h"
#include "core/nimbrel_options_icons.h"
#include "core/update_policy.h"
#include "graphics/resource_library.h"
#include "platform/sys/system_time.h"
#include "shell/data_worker.h"
#include "shell/input.h"
#include "shell/menus.h"
#include "shell/message_handlers.h"
#include "shell/option_reload.h"
#include "shell/tab_strip.h"
#include "shell/timers.h"
#include "shell/view_list.h"
#include "weatherdata/location_list.h"
#include "weatherdata/notification_event.h"

namespace {

constexpr DWORD kShutdownPauseMs = 1000;
constexpr DWORD kShutdownLogFlushMs = 1000;

// The pause comes before the flush, so lines that other threads log during that second can still
// be written. _Exit runs no destructors or exit handlers, so nothing is written after the flush.
void EndProcessNow() {
  Sleep(kShutdownPauseMs);
  g_debugLog.Flush(kShutdownLogFlushMs);
  std::_Exit(0);
}

// Never null, because SetShutdownNowAction turns null into the default; the handler can therefore
// call it without a test.
std::atomic<ShutdownNowAction> g_shutdownNow{&EndProcessNow};

}  // namespace

void SetShutdownNowAction(ShutdownNowAction action) {
  g_shutdownNow.store(action != nullptr ? action : &EndProcessNow);
}

LRESULT OnUpdateStartedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_updateRunning = true;
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT OnUpdatingMessage(HWND window, UINT, WPARAM, LPARAM) {
  g_updateRunning = true;
  // Only an idle indicator is moved to 1, so a repeated message does not reset a state the
  // indicator has already reached.
  if (g_updateIndicatorState == 0) g_updateIndicatorState = 1;
  StartBlinkTimer(window);
  return 0;
}

LRESULT OnUpdateFinishedMessage(HWND window, UINT, WPARAM, LPARAM) {
  g_updateRunning = false;
  Log(L"m_NB_Msg_Update_Finished message received");
  SaveAllStates();
  UpdateSoftKeys();
  g_updateIndicatorState = 0;
  InvalidateWindow(window);
  return 0;
}

LRESULT OnReloadMessage(HWND, UINT, WPARAM wParam, LPARAM) {
  Log(L"m_NB_Msg_ReloadWeatherData message received");
  // Narrowing to 32 bits first keeps the sign where WPARAM is 64 bits wide: 0xFFFFFFF6 becomes
  // -10, not 4294967286.
  const int request = static_cast<int>(static_cast<std::int32_t>(wParam));
  OnReloadWeatherData(request);
  bool selectedOrOther = false;
  {
    CAutoLock locations(g_csLocations);
    // A request that is no active location counts as touching what is shown. With location 2
    // selected, a reload of active location 5 leaves the soft keys alone. The lock covers this
    // comparison only.
    selectedOrOther = !IsCityActive(request) || request == g_CurrentSelectedCity;
  }
  if (selectedOrOther) {
    SaveAllStates();
    UpdateSoftKeys();
  }
  return 0;
}

LRESULT OnAlertsUpdatedMessage(HWND window, UINT, WPARAM, LPARAM) {
  Log(L"m_NB_Msg_NotifyAlertsHaveBeenUpdated received");
  {
    // OnPaint holds the same lock, so the events are not replaced during a paint. It is released
    // before the worker is woken.
    CAutoLock locations(g_csLocations);
    LoadNotificationEvents();
  }
  WakeDataWorker();
  InvalidateWindow(window);
  return 0;
}

LRESULT OnOptionsChangedMessage(HWND window, UINT, WPARAM, LPARAM) {
  Log(L"m_NB_Msg_Options_Changed message received");
  ReloadOptionRecords();
  // Set before the wake-up, so the woken worker finds the request.
  g_workerReloadOptions = true;
  WakeDataWorker();
  SaveAllStates();
  // The next paint makes a new strip when one is shown, since PaintTabStrip creates it whenever
  // the pointer is null.
  DeleteTabStrip();
  FreeLanguageModule();
  UpdateFullScreenLayout();
  InvalidateWindow(window);
  return 0;
}

LRESULT OnDefaultLocationChangedMessage(HWND window, UINT, WPARAM, LPARAM) {
  Log(L"m_NB_Msg_Default_Location_Changed message received");
  SaveAllStates();
  UpdateSoftKeys();
  InvalidateWindow(window);
  return 0;
}

LRESULT OnLocationChangedMessage(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
  const int location = static_cast<int>(static_cast<std::int32_t>(wParam));
  const int step = static_cast<int>(static_cast<std::int32_t>(lParam));
  Log(L"m_NB_Msg_Location_Changed message received - %d %d", location, step);
  {
    CAutoLock locations(g_csLocations);
    // An active location wins over the step. Otherwise only the sign of the step counts, so 1 and
    // 5 do the same; with step 0 nothing changes and no repaint is asked for.
    if (IsCityActive(location)) {
      SelectCity(location);
    } else if (step > 0) {
      GetNextCity(false);
    } else if (step < 0) {
      GetNextCity(true);
    } else {
      return 0;
    }
    SelectUsableView(true, false);
  }
  // The item number belonged to the former location's view, so the new one starts at its first
  // item.
  g_curItem = 0;
  InvalidateWindow(window);
  return 0;
}

LRESULT OnUnloadResourcesMessage(HWND window, UINT, WPARAM, LPARAM) {
  Log(L"m_NB_Msg_UnloadDLLResources received");
  {
    CAutoLock resources(g_ResourceImageLock);
    UnloadGraphicsResource();
  }
  FreeLanguageModule();
  g_iconOptions.Clear();
  InvalidateWindow(window);
  return 0;
}

LRESULT OnDeviceWakeupMessage(HWND window, UINT, WPARAM, LPARAM) {
  Log(L"m_NB_Msg_Device_Wakeup message received");
  g_updateRunning = false;
  SaveAllStates();
  InvalidateWindow(window);
  return 0;
}

LRESULT OnShutdownNowMessage(HWND, UINT, WPARAM, LPARAM) {
  Log(L"m_NB_Msg_ShutdownNow message received");
  g_shutdownNow.load()();
  return 0;
}

LRESULT OnAbortDownloadMessage(HWND, UINT, WPARAM, LPARAM) {
  g_updateRunning = false;
  g_updateIndicatorState = 0;
  return 0;
}

LRESULT OnGpsPositionMessage(HWND, UINT, WPARAM, LPARAM) {
  // The same lock as in ReloadOptionRecords, which loads this record too.
  CAutoLock locations(g_csLocations);
  g_gpsOptions.Load();
  return 0;
}
