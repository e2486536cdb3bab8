// The main window's menu and soft-key commands (WM_COMMAND) that are not view option toggles:
// locations, tabs, the updater's refresh commands, settings, web pages, custom views and GPS.
// Still to come; the window procedure already asks here first.
#pragma once

#include "platform/win/winuser.h"

// True when the command was handled (the window is then invalidated).
bool ProcessCommand(HINSTANCE instance, HWND window, WPARAM wParam, LPARAM lParam);
