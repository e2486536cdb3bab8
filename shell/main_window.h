// WndProc, the window procedure of the class "Brevix": one handler per message, found in a table
// of system messages and a table of the system's registered messages; anything else goes to the
// default procedure. UI thread only.
#pragma once

#include "platform/win/winuser.h"

// Nesting depth of WndProc: above 1 inside a message sent from a handler (a message box or a
// popup menu re-enters the procedure).
extern int g_wndProcDepth;
// A key or stylus press (or a built popup menu) since the last menu loop: set while the user is
// in the middle of something, so only the main popup menu is built on WM_INITMENUPOPUP.
extern bool g_inputSinceMenu;
// The shell's UI font size in pixels.
extern int g_uiFontPixels;
// "SH_UIMETRIC_CHANGE", registered at static initialisation.
extern UINT g_uiMetricChangeMessage;

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

using MessageHandler = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The handler of a message; null when the default procedure takes it.
MessageHandler FindMessageHandler(UINT message);

// Raises g_wndProcDepth for its lifetime; Leave lowers it early (when an exception is caught).
class CMainWndBusy {
 public:
  CMainWndBusy() { ++g_wndProcDepth; }
  ~CMainWndBusy() { Leave(); }
  CMainWndBusy(const CMainWndBusy&) = delete;
  CMainWndBusy& operator=(const CMainWndBusy&) = delete;
  void Leave();

 private:
  bool m_left = false;
};
