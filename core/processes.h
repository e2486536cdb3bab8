// Starting, opening and terminating programs; the outside updater's switches and process ids.
#pragma once

#include "platform/types.h"

class CSharedString;

// Updater command-line switches.
#define NB_UPDATER_EXE L"nbupdater.exe"
#define NB_SW_AUTOMATICDOWNLOAD L"/automaticdownload"
#define NB_SW_AUTOMATICACTIVESYNCDOWNLOAD L"/automaticactivesyncdownload"
#define NB_SW_CMDOWNLOAD L"/cmdownload"
#define NB_SW_MANUALDOWNLOAD L"/manualdownload"
#define NB_SW_MANUALDOWNLOADWEATHER L"/manualdownloadweather"
#define NB_SW_MANUALDOWNLOADWEATHERCURRENTCONDITIONS L"/manualdownloadweathercurrentconditions"
#define NB_SW_MANUALDOWNLOADWEATHERFORECAST L"/manualdownloadweatherforecast"
#define NB_SW_MANUALDOWNLOADHISTORICAL L"/manualdownloadhistorical"
#define NB_SW_MANUALDOWNLOADMAP L"/manualdownloadmap"
#define NB_SW_CLEAR L"/clear"
#define NB_SW_CLEARWEATHER L"/clearweather"
#define NB_SW_CLEARMAP L"/clearmap"
#define NB_SW_CLEAREARTHQUAKES L"/clearearthquakes"
#define NB_SW_RESETLOCATION L"/resetlocation"
#define NB_SW_UPDATESYSTEMTIME L"/updatesystemtime"
#define NB_SW_TIMEZONEDLS L"/timezonedls"
#define NB_SW_EARTHQUAKEDATA L"/earthquakedata"
#define NB_SW_TESTCOMMS L"/testcomms"
#define NB_SW_CHECKVERSIONS L"/checkversions"
#define NB_SW_INSTALLICONS L"/installicons"
#define NB_SW_INSTALLICONSQUIETLY L"/installiconsquietly"
#define NB_SW_ADDLOCATIONFROMGPSPOSITION L"/addlocationfromgpsposition"
#define NB_SW_ADDLOCATIONFROMIPADDRESS L"/addlocationfromipaddress"
#define NB_SW_ADDLOCATIONCLOSETOTHESECOORDINATES L"/addlocationclosettothesecoordinates"
#define NB_SW_CONFIGUREDEFAULTLOCATIONS L"/configuredefaultlocations"

// Marker events of the running programs.
#define NB_EVENT_UPDATER L"NBUpdater"
#define NB_EVENT_UPDATER_ICONSEARCH L"NBUpdaterIconSearch"
#define NB_EVENT_WAKE_WAKEUP L"NBWAKE Wakeup"
#define NB_EVENT_WAKE_NETWORK L"NBWAKE Network"

// Registry key of the settings and the process id values.
#define NB_REG_KEY L"SOFTWARE\\QORV\\Nimbrel"

extern CSharedString g_TerminateWindowTitle;
extern HWND g_hWndToSpare;

// Starts path with the argument line; with check (and the Brevix profile) a missing file is
// reported by a log line and, unless missingBox is false, a message box, and nothing is started.
bool LaunchApplication(const wchar_t* path, const wchar_t* arguments, bool check, bool missingBox = true);
// The shell's default verb on a document or URL.
bool OpenDocument(const wchar_t* pathOrUrl);
// Terminates the process with exit code 999; refuses pids that are not ours to end. With a
// program name the process must also run that program's installed file, InstallPath + "\" +
// program + ".exe" (or the same without ".exe").
bool TerminateProcessById(DWORD processId);
bool TerminateProcessById(DWORD processId, const wchar_t* program);
// EnumWindows callback: asks every top-level window titled exactly g_TerminateWindowTitle
// (other than g_hWndToSpare) to abort and quit.
BOOL CALLBACK TerminateUpdaterWindowsProc(HWND window, LPARAM lParam);

// Message box used by LaunchApplication: the platform's box, replaceable in tests (null restores
// it). Returns the box's result.
using LaunchMessageBoxFn = int (*)(const wchar_t* text, const wchar_t* caption, UINT type);
void SetLaunchMessageBox(LaunchMessageBoxFn fn);
