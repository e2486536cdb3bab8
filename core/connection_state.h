// Connection state, the updater's download counters, data age and file probes.
#pragma once

#include "platform/types.h"

// No network connection, not cradled, and a cellular connection or none at all.
bool IsOnCellular();
// Resets both counters first when LastNetworkAccess is not of today's local date.
DWORD GetDownloadCounterToday(bool cellular);

#define NB_AGE_NO_RATE 0
#define NB_AGE_FRESH 1
#define NB_AGE_DUE_SOON 2
#define NB_AGE_OLD 3
#define NB_AGE_EXPIRED 4
// 0..4; a stamp in the future counts as age 0.
int GetDataAgeState(const SYSTEMTIME& now, const SYSTEMTIME& stamp, DWORD updateRateMinutes,
                    DWORD expiryMinutes, DWORD warningSeconds);

// A file or a folder (device path).
bool PathExists(const wchar_t* path);
// Last-write time in UTC.
bool GetFileLastWriteTime(const wchar_t* path, SYSTEMTIME* out);
