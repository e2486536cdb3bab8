// Re-reading the option records and notification events after "Nimbrel Options Changed" or the
// reload request -10. UI thread, under g_csLocations: the data worker reads options only inside
// its locked step, so it never sees a record half loaded.
#pragma once

// The locale id, folder paths, display options, icon options with their sets, units, update
// options, GPS options, notification options and notification events, in that order (the
// console view settings are not re-read).
void ReloadOptionRecords();
