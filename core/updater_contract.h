// What both programs rely on of the outside updater: where it lives, how it is started, the
// marker events it holds, the process id values it writes and the messages it broadcasts. The
// stand-in updater is built against this header too, so the two sides cannot drift apart.
#pragma once

#include <string>

#include "core/processes.h"  // the switches (NB_SW_*), NB_UPDATER_EXE, the marker event names
#include "platform/types.h"

// A run that receives "Nimbrel Abort Download" and WM_QUIT in a top-level window of this title
// stops.
#define NB_UPDATER_WINDOW_TITLE L"NBUpdater"

// Process id values (DWORD, HKCU NB_REG_KEY), each written by the program it names.
#define NB_PROCID_BREVIX L"ProcID_Brevix"
#define NB_PROCID_NBWAKE L"ProcID_NBWake"
#define NB_PROCID_UPDATER_DOWNLOAD L"ProcID_NBUpdater_Download"
#define NB_PROCID_UPDATER_ONLINECHECK L"ProcID_NBUpdater_OnlineCheck"
#define NB_PROCID_UPDATER_ICONSEARCH L"ProcID_NBUpdater_IconSearch"
#define NB_PROCID_UPDATER_TESTCOMMS L"ProcID_NBUpdater_TestComms"
#define NB_PROCID_UPDATER_LOCALPROCESSING L"ProcID_NBUpdater_LocalProcessing"
#define NB_PROCID_UPDATER_REBUILDIMAGEICONS L"ProcID_NBUpdater_RebuildImageIcons"
#define NB_PROCID_ABOUT L"ProcID_About"
#define NB_PROCID_UPDATER_ADDLOCATIONUSINGGPS L"ProcID_NBUpdater_AddLocationUsingGPS"
#define NB_PROCID_UPDATER_ADDNEARESTLOCATION L"ProcID_NBUpdater_AddNearestLocationToPosition"

// Time stamps and counters the updater writes (HKCU NB_REG_KEY; times are UTC registry texts).
#define NB_REG_LAST_DOWNLOAD_TIMESTAMP L"LastDownloadTimeStamp"
#define NB_REG_LAST_NETWORK_ACCESS L"LastNetworkAccess"
#define NB_REG_DOWNLOAD_COUNTER_TODAY L"DownloadCounterToday"
#define NB_REG_DOWNLOAD_COUNTER_CELLULAR_TODAY L"DownloadCounterCellularToday"

// Program name of the updater's executable as the termination check compares it.
#define NB_UPDATER_PROGRAM L"nbupdater"

// InstallPath + "\" + "nbupdater.exe" (device path).
std::wstring GetUpdaterPath();

// Whether an updater run holds its marker event ("NBUpdater") / searches icon sets
// ("NBUpdaterIconSearch").
bool IsUpdaterRunning();
bool IsUpdaterIconSearchRunning();

// Starts the updater with the switch and, when given, the caller's own arguments behind a blank;
// check asks LaunchApplication for its missing-file test (missingBox: with its message box).
// True when the process was created.
bool StartUpdater(const wchar_t* switchText, const wchar_t* arguments, bool check, bool missingBox = true);

// The process id value an updater run writes for its switch (null for an unknown switch).
const wchar_t* UpdaterProcessIdValue(const wchar_t* switchText);

// The updater's two progress broadcasts: "Nimbrel Reload" with a location index or a reason
// code, and "Nimbrel Update Finished" when the run ends.
void BroadcastUpdaterReload(int locationOrReason);
void BroadcastUpdaterFinished();
