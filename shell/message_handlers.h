// The handlers of WndProc's message tables (shell/main_window.cpp), one per message. Each takes
// the message as WndProc got it and returns its result.
#pragma once

#include "platform/win/winuser.h"

// System messages (system_messages.cpp).
LRESULT OnCreateMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Tears the program down only while g_hWnd still names a window, and posts the quit message in
// either case.
LRESULT OnDestroyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// wParam decides: SIZE_MINIMIZED is offered to the current view as a Back step first and may close
// the program; other sizes just redraw.
LRESULT OnSizeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnActivateMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnPaintMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnCloseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Answers with the current view's own result, as do the measure and notify handlers below; without
// a current view the default procedure answers.
LRESULT OnDrawItemMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnMeasureItemMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnNotifyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnKeyDownMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnKeyUpMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnTimerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// wParam is the popup about to open. The input flag and the main menu's handle decide whether it
// is filled, so that submenus keep their items.
LRESULT OnInitMenuPopupMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnMouseMoveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnLButtonDownMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnLButtonUpMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnEnterMenuLoopMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnExitMenuLoopMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Gives 0 for a navigation key it carried out and 1 for a key release or an id it does not know.
LRESULT OnHotKeyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnHibernateMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnUiMetricChangeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// WM_COMMAND (view_option_commands.cpp).
LRESULT OnCommandMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// WM_COPYDATA and the two "Brevix ..." messages (tab_change.cpp).
LRESULT OnCopyDataMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnTabChangedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnSkinChangedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The system's registered messages (nimbrel_messages.cpp).
LRESULT OnUpdateStartedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Unlike OnUpdateStartedMessage it keeps the message from the default procedure, and it starts the
// blink timer. It may arrive repeatedly during one update.
LRESULT OnUpdatingMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnUpdateFinishedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// wParam is a signed 32-bit request: a location index, or another number such as -10 for the
// options.
LRESULT OnReloadMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnAlertsUpdatedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnOptionsChangedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnDefaultLocationChangedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// wParam is the wanted location, and lParam a direction that counts only when that location is not
// active.
LRESULT OnLocationChangedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnUnloadResourcesMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnDeviceWakeupMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnShutdownNowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnAbortDownloadMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnGpsPositionMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Invalidates the whole client area without erasing.
void InvalidateWindow(HWND window);
