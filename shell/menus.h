// The soft-key menu bar, the full-screen layout around the shell's bands, the soft keys' captions
// and the main popup menu with its submenus, rebuilt each time it opens from the current view,
// the location list, the update options and the download counters. UI thread.
//
// Menu captions are language strings whose ids equal the command ids; a submenu whose caption is
// missing is left out with its items.
#pragma once

#include <string>

#include "platform/win/winuser.h"

// The soft-key bar and the main popup menu (null while none).
extern HWND g_menuBar;
extern HMENU g_mainPopupMenu;
extern bool g_leftSoftKeyIsClose;

// The language library's menu bar resource.
constexpr UINT kMenuBarResource = 34150;
// Soft-key commands.
constexpr UINT kCloseCommand = 1;
constexpr UINT kNextSoftKeyCommand = 31680;

// WM_CREATE: false makes the window creation fail.
bool CreateMainMenuBar(HWND window);
void UpdateFullScreenLayout();
void UpdateSoftKeys();
// Tracks an empty popup at (x, y) that WM_INITMENUPOPUP fills (BuildMainMenu); true.
bool ShowMainMenu(HINSTANCE module, HWND window, int x, int y, UINT flags);
// WM_INITMENUPOPUP of the main popup menu: fills it.
void BuildMainMenu(HMENU popup);

void BuildTabListMenu(HMENU menu);
// The auto-updating locations (and the home location, in brackets), then the location commands;
// into a new submenu 30233 with asSubmenu.
void BuildLocationsMenu(HMENU menu, int checkedLocation, bool asSubmenu);
void BuildRefreshMenu(HMENU menu, int location);
void BuildUpdateOptionsMenu(HMENU menu);
void BuildMaintenanceMenu(HMENU menu, int location);
void BuildClearMenu(HMENU menu);
void BuildDownloadInfoMenu(HMENU menu, int location);
void BuildDownloadCounterMenu(HMENU menu);
void BuildOnlineMenu(HMENU menu);
void BuildViewOptionsMenu(HMENU menu);

// "%ld bytes", "%1.3lf Kb" or "%1.3lf Mb".
std::wstring FormatByteCount(DWORD bytes);

// The language library's menu bar 34150 (left key "Close", right key "Menu"), registered with the
// windowing layer at the start.
void RegisterMainMenuBarResource();
