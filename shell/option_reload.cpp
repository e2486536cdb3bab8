/*
 * Reloads the options as one run of loads inside one lock and one try block, so a failed read is
 * logged and does not reach the message handler.
 */
#include "shell/option_reload.h"

#include "core/auto_lock.h"
#include "core/debug_log.h"
#include "core/gps_options.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/nimbrel_options_icons.h"
#include "core/units_options.h"
#include "core/update_options.h"
#include "weatherdata/location_list.h"
#include "weatherdata/notification_event.h"

void ReloadOptionRecords() {
  CAutoLock locations(g_csLocations);
  // A load that throws skips those after it, whose records keep their earlier values.
  try {
    LoadLocaleId();
    g_paths.Load();
    g_options.Load();
    g_iconOptions.Load();
    g_unitsOptions.Load();
    g_updateOptions.Load();
    g_gpsOptions.Load();
    LoadNotificationOptions();
    LoadNotificationEvents();
  } catch (...) {
    Log(L"ReloadOptionRecords - reading the options failed");
  }
}
