/*
 * Filters change reasons for the METAR sub-views and creates the sub-view of an index, pointing a
 * global at the details or the table only once its allocation has succeeded.
 */
#include "views/metar_sub_views.h"

#include <new>

#include "views/metar_details_view.h"
#include "views/metar_list_view.h"
#include "views/metar_map_view.h"
#include "views/nb_console_view.h"

bool MetarSubViewTakesChange(int reason, int shown, bool images) {
  if (images && reason == kChangeImagesAndMaps) return true;
  // While shown is negative, any location index counts: reason 3 passes with shown -1 but not with
  // shown 2.
  return reason == kChangeOneLocationWeather || reason == kChangeEverythingOwn ||
         reason == kChangeEverything || (reason >= 0 && (shown < 0 || reason == shown));
}

CNBConsoleView* MakeMetarSubView(int index) {
  switch (index) {
    case 0:
      return new (std::nothrow) CNBConsoleViewMetarMap();
    case 1: {
      // The list box's window procedure finds the view through its global.
      auto* details = new (std::nothrow) CNBConsoleViewMetarDetails();
      if (details != nullptr) g_metarDetailsView = details;
      return details;
    }
    case 2: {
      auto* table = new (std::nothrow) CNBConsoleViewMetarList();
      if (table != nullptr) g_metarListView = table;
      return table;
    }
    default:
      return nullptr;
  }
}
