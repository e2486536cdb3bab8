// The minute check that decides whether an automatic update is due, and the updater start.
// UI thread only.
#pragma once

#include "platform/types.h"

// An updater run was started and has not finished (also set and cleared by the main window).
extern bool g_updateRunning;
extern bool g_lastCradled;
extern bool g_lastConnected;
// When the policy last started the updater (UTC); all zero until then.
extern SYSTEMTIME g_LastUpdateAttempt;
extern int g_updateTryCounter;
extern bool g_updatePolicyChecked;
extern int g_lastIpAddressCount;

void CheckIfUpdateRequired();
// Starts the updater for an automatic download ("/automaticactivesyncdownload" after a cradle
// trigger). False when an updater run already holds its marker; true once a start was attempted.
// *started (when given) tells whether the process was created: only then is the update marked
// running and "Nimbrel Update Process Has Been Started" broadcast. A missing updater is shown in
// a message box at the first attempt of the program's run only; later attempts log it.
bool DownloadWeatherData(bool cradleTrigger, bool* started = nullptr);
// Stops a download whose LastDownloadTimeStamp is more than 30 hours old.
void AbortLongRunningDownload();

// For tests: every update state back to its start value.
void ResetUpdatePolicyForTest();
