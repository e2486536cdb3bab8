// The main program Brevix: start-up, the hand-over to an instance that already runs, the main
// window "Brevix" and shut-down. UI thread.
#pragma once

#include "platform/win/winuser.h"

// Class and title of the main window.
#define NB_MAIN_WINDOW_CLASS L"Brevix"

extern HINSTANCE g_hInst;
// The window rectangle right after creation (the maps view's full screen rewrites it).
extern RECT g_windowRect;

namespace Brevix {

// The WM_QUIT's wParam after a run; 0 when another instance took the request or the window could
// not be made.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);
// True when a main window exists: it has been brought to the front and handed the request.
bool IsAnotherInstanceAlreadyRunning(int location, int viewKind, int item, const wchar_t* skinPath);
// Registers the class, creates the window (its menu bar at WM_CREATE), shows it and starts the
// minute timer.
bool InitInstance(HINSTANCE instance, int showCommand);

}  // namespace Brevix

// The steps of WinMain, in their order; tests run them one by one.
// The locale id, the folder paths and the display options (which register the messages).
void LoadStartupOptions();
// Ends the instance recorded in ProcID_Brevix when it is really a Brevix of this user (never this
// process), then records this process.
void ReplaceRecordedInstance();
// Screen resolution, icon options, units, console view settings, update options, GPS options,
// notification options and events; the update policy reads the real location list from now on.
void LoadConfiguration();
// "Nimbrel V2.3.0 (4444) <time> <date>" and, with Debug, the memory figures.
void LogVersion();
// No title back buffer, blink timer or tab strip; indicator idle; the minute tick time is now.
void ResetShellState();
// Gets, translates and dispatches until WM_QUIT; returns its wParam.
int RunMessageLoop();
// After the loop (or a failed start): the worker stopped, the console view settings saved, the
// locations and notification events freed, the imaging factory released.
void ShutDown();
