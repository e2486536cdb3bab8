/*
 * Routes the main window's messages to their handlers. WndProc counts its nesting through
 * CMainWndBusy, asks FindMessageHandler for a handler and falls back to the default procedure.
 * System messages have fixed numbers and are compared directly, while registered ones get their
 * numbers at run time and are compared through the globals that hold them.
 */
#include "shell/main_window.h"

#include <atomic>

#include "core/window_messages.h"
#include "platform/win/shell.h"
#include "shell/message_handlers.h"

int g_wndProcDepth = 0;
bool g_inputSinceMenu = false;
int g_uiFontPixels = 0;
UINT g_uiMetricChangeMessage = RegisterWindowMessageW(SHUIMETRIC_CHANGE_NAME);

namespace {

struct SystemMessage {
  UINT message;
  MessageHandler handler;
};

constexpr UINT kHibernateMessage = WM_USER - 1;

constexpr SystemMessage kSystemMessages[] = {
    {WM_CREATE, &OnCreateMessage},
    {WM_DESTROY, &OnDestroyMessage},
    {WM_SIZE, &OnSizeMessage},
    {WM_ACTIVATE, &OnActivateMessage},
    {WM_PAINT, &OnPaintMessage},
    {WM_CLOSE, &OnCloseMessage},
    {WM_DRAWITEM, &OnDrawItemMessage},
    {WM_MEASUREITEM, &OnMeasureItemMessage},
    {WM_NOTIFY, &OnNotifyMessage},
    {WM_COPYDATA, &OnCopyDataMessage},
    {WM_KEYDOWN, &OnKeyDownMessage},
    {WM_KEYUP, &OnKeyUpMessage},
    {WM_COMMAND, &OnCommandMessage},
    {WM_TIMER, &OnTimerMessage},
    {WM_INITMENUPOPUP, &OnInitMenuPopupMessage},
    {WM_MOUSEMOVE, &OnMouseMoveMessage},
    {WM_LBUTTONDOWN, &OnLButtonDownMessage},
    {WM_LBUTTONUP, &OnLButtonUpMessage},
    {WM_ENTERMENULOOP, &OnEnterMenuLoopMessage},
    {WM_EXITMENULOOP, &OnExitMenuLoopMessage},
    {WM_HOTKEY, &OnHotKeyMessage},
    {kHibernateMessage, &OnHibernateMessage},
};

// The system's registered messages by the global that holds each id (0 until registered).
// "Nimbrel Home Location Forecast Updated" and "Nimbrel Redraw all views now" are not listed:
// the default procedure takes them.
struct RegisteredMessage {
  // The address and not the value, so an id registered after this table was built is still found.
  const UINT* id;
  MessageHandler handler;
};

const RegisteredMessage kRegisteredMessages[] = {
    {&m_NB_Msg_Update_Started, &OnUpdateStartedMessage},
    {&m_NB_Msg_Updating, &OnUpdatingMessage},
    {&m_NB_Msg_Update_Finished, &OnUpdateFinishedMessage},
    {&m_NB_Msg_ReloadWeatherData, &OnReloadMessage},
    {&m_NB_Msg_NotifyAlertsHaveBeenUpdated, &OnAlertsUpdatedMessage},
    {&m_NB_Msg_Options_Changed, &OnOptionsChangedMessage},
    {&m_NB_Msg_Default_Location_Changed, &OnDefaultLocationChangedMessage},
    {&m_NB_Msg_Location_Changed, &OnLocationChangedMessage},
    {&m_NB_Msg_UnloadDLLResources, &OnUnloadResourcesMessage},
    {&m_NB_Msg_Device_Wakeup, &OnDeviceWakeupMessage},
    {&m_NB_Msg_ShutdownNow, &OnShutdownNowMessage},
    {&m_NB_Msg_AbortDownload, &OnAbortDownloadMessage},
    {&m_BX_Msg_LocationAndSelectedTabChanged, &OnTabChangedMessage},
    {&m_BX_Msg_LocationAndSkinChanged, &OnSkinChangedMessage},
    {&m_NB_Msg_GPSPositionUpdate, &OnGpsPositionMessage},
    {&g_uiMetricChangeMessage, &OnUiMetricChangeMessage},
};

// Other threads may register the ids while the UI thread looks them up.
UINT IdOf(const UINT* id) { return std::atomic_ref<UINT>(*const_cast<UINT*>(id)).load(); }

}  // namespace

void CMainWndBusy::Leave() {
  // Leave may run twice, once in the catch block and again from the destructor; the flag makes the
  // second call do nothing, so an outer WndProc call keeps its own count.
  if (m_left) return;
  m_left = true;
  if (g_wndProcDepth > 0) --g_wndProcDepth;
}

MessageHandler FindMessageHandler(UINT message) {
  for (const SystemMessage& entry : kSystemMessages) {
    if (entry.message == message) return entry.handler;
  }
  // RegisterWindowMessage hands out ids from 0xC000 up, so lower numbers need no look at the
  // second table.
  if (message < 0xC000) return nullptr;
  for (const RegisteredMessage& entry : kRegisteredMessages) {
    // The id is read once, so both tests see the same value; an unregistered entry holds 0 and is
    // skipped.
    if (const UINT id = IdOf(entry.id); id != 0 && id == message) return entry.handler;
  }
  return nullptr;
}

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CMainWndBusy busy;
  try {
    if (MessageHandler handler = FindMessageHandler(message)) return handler(window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
  } catch (...) {
    // An exception must not leave a window procedure, since the caller is the windowing system.
    // The message then counts as handled with result 0, and the depth is already lowered before
    // the return.
    busy.Leave();
    return 0;
  }
}

// FALSE leaves the background unerased before the repaint.
void InvalidateWindow(HWND window) { InvalidateRect(window, nullptr, FALSE); }
