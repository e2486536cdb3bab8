// The wake-up program: after a device wake-up it tells the main program by broadcasts; after a
// network connection it starts the updater when the retry wait and the refresh window allow.
#pragma once

#include "platform/types.h"

// Exit codes.
#define NBWAKE_EXIT_WAKEUP_HANDLED 1
#define NBWAKE_EXIT_UPDATER_STARTED 2
#define NBWAKE_EXIT_TOO_RECENT (-3)
#define NBWAKE_EXIT_NOTHING_DONE (-4)

// The command line holds the arguments only ("AppRunAfterWakeup" selects the wake-up path).
int StubWinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);
// ProcID_NBWake = this process's id.
void WriteStubProcessID();
