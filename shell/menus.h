// The soft-key menu bar, the full-screen layout around the shell's bands, the soft keys' captions
// and the main popup menu.
//
// What is here now: the menu bar made at WM_CREATE. The layout, the soft keys' captions and the
// menu tree are still to come.
#pragma once

#include "platform/win/winuser.h"

// The soft-key bar and the main popup menu (null while none).
extern HWND g_menuBar;
extern HMENU g_mainPopupMenu;
extern bool g_leftSoftKeyIsClose;

// WM_CREATE: false makes the window creation fail.
bool CreateMainMenuBar(HWND window);
void UpdateFullScreenLayout();
void UpdateSoftKeys();
// WM_INITMENUPOPUP of the main popup menu: fills it.
void BuildMainMenu(HMENU popup);
