/*
 * Turns a view kind into a newly allocated view, and connects that view to the state it works with
 * once it is in the view list. Requests go through an atomic function pointer, which holds the
 * built-in switch until another maker is set. Since such a maker may return a different class, the
 * hand-over checks the object's real type before storing it in a list view global.
 */
#include "views/view_factory.h"

#include <atomic>
#include <new>

#include "views/maps_animation.h"
#include "views/nb_console_view_earthquakes.h"
#include "views/nb_console_view_forecast.h"
#include "views/nb_console_view_forecasts.h"
#include "views/nb_console_view_maps.h"
#include "views/nb_console_view_maps_com.h"
#include "views/nb_console_view_metar.h"
#include "views/nb_placeholder_custom_view.h"
#include "views/nb_placeholder_view.h"

namespace {

CNBConsoleView* MakeBuiltInView(const NBViewRequest& request) {
  switch (request.kind) {
    case kViewKindMetar:
      return new (std::nothrow) CNBConsoleViewMetar();
    case kViewKindEarthquakes:
      return new (std::nothrow) CNBConsoleViewEarthquakes(request.withEarthquakeList);
    case kViewKindForecast:
      return new (std::nothrow) CNBConsoleViewForecast();
    case kViewKindForecasts:
      return new (std::nothrow) CNBConsoleViewForecasts();
    case kViewKindMaps:
      return new (std::nothrow) CNBConsoleViewMaps();
    case kViewKindMapsOverview:
      return new (std::nothrow) CNBConsoleViewMapsCom();
      return new (std::nothrow) CNBPlaceholderView(request.kind);
    default:
      return new (std::nothrow) CNBPlaceholderCustomView();
  }
}

std::atomic<NBViewMaker> g_maker{&MakeBuiltInView};

}  // namespace

CNBConsoleView* MakeConsoleView(const NBViewRequest& request) { return g_maker.load()(request); }

void HandOverBuiltInView(int kind, CNBConsoleView* view) {
  switch (kind) {
    case kViewKindForecast:
      // A null view or one of another class casts to null, which also clears an older pointer.
      g_forecastListView = dynamic_cast<CNBConsoleViewForecast*>(view);
      break;
    case kViewKindForecasts:
      g_forecastsListView = dynamic_cast<CNBConsoleViewForecasts*>(view);
      break;
    case kViewKindMapsOverview:
      g_mapsComListView = dynamic_cast<CNBConsoleViewMapsCom*>(view);
      break;
    case kViewKindMaps:
      // For maps the view itself is not used; only the animation state starts afresh.
      ResetMapsAnimation();
      break;
    case kViewKindEarthquakes:
      BindEarthquakeListView(view);
      break;
    default:
      break;
  }
}

// Storing the built-in maker for null keeps g_maker callable, so MakeConsoleView needs no test.
void SetConsoleViewMaker(NBViewMaker maker) { g_maker.store(maker != nullptr ? maker : &MakeBuiltInView); }
