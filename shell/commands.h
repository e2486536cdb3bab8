// The main window's menu and soft-key commands (WM_COMMAND) that are not view option toggles:
// locations, tabs, custom views, About, location setup, Next, icon installation and GPS
// (ProcessCommand), then the updater's refresh, maintenance, online and update-option commands
// (ProcessRefreshCommand), then the current view's command hooks.
//
// Outside programs (the updater, Sitepick, about) are started from the install folder with an
// argument line that the platform splits into argv; no shell sees it.
#pragma once

#include <string>

#include "platform/win/winuser.h"

// Command ids of the locations (29000 + location index) and the tabs (34160 + view index).
constexpr UINT kFirstLocationCommand = 29000;
constexpr UINT kLastLocationCommand = 29500;
constexpr UINT kFirstTabCommand = 34160;

// True when the command was handled (the window is then invalidated).
bool ProcessCommand(HINSTANCE instance, HWND window, WPARAM wParam, LPARAM lParam);
// The refresh, maintenance, online and update-option commands, for the given location index.
bool ProcessRefreshCommand(UINT id, int location);
// Opens the satellite-pass page of the location: visible satellites, or the flares.
void ShowSatellitePasses(int location, bool flares);
// The page address ShowSatellitePasses opens; empty when the location does not exist.
std::wstring SatellitePassAddress(int location, bool flares);

// Starts the updater with a download switch (and arguments), then tells every window that an
// update runs: "Nimbrel Update Process Has Been Started" and "Nimbrel Updating".
void StartDownloadCommand(const wchar_t* switchText, const wchar_t* arguments);

// Value percent-encoded for a query: everything outside RFC 3986's unreserved set as %XX of its
// UTF-8 bytes.
std::wstring PercentEncode(const wchar_t* value);
