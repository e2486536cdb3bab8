// The request to the updater to install icon sets into a folder: at most one a minute (for the
// whole program), and none while an icon search of the updater runs (its marker event
// "NBUpdaterIconSearch" is held).
#pragma once

#include "platform/types.h"

// Starts "nbupdater.exe" of InstallPath with "/installiconsquietly" and the folder as two
// arguments, unless throttled or the marker is held. True when the updater was started.
bool RequestIconInstallation(const wchar_t* folder);
// How long a selection waits for the updater after a request.
DWORD IconInstallPauseMs();
