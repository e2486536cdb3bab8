#include "views/view_factory.h"

#include <atomic>
#include <new>

#include "views/nb_console_view_custom.h"
#include "views/nb_console_view_forecast.h"
#include "views/nb_console_view_forecasts.h"
#include "views/nb_placeholder_view.h"

namespace {

CNBConsoleView* MakeBuiltInView(const NBViewRequest& request) {
  switch (request.kind) {
    case kViewKindForecast:
      return new (std::nothrow) CNBConsoleViewForecast();
    case kViewKindForecasts:
      return new (std::nothrow) CNBConsoleViewForecasts();
    case kViewKindMetar:
    case kViewKindMaps:
    case kViewKindMapsOverview:
    case kViewKindEarthquakes:
      return new (std::nothrow) CNBPlaceholderView(request.kind);
    default:
      return new (std::nothrow) CNBConsoleViewCustom();
  }
}

std::atomic<NBViewMaker> g_maker{&MakeBuiltInView};

}  // namespace

CNBConsoleView* MakeConsoleView(const NBViewRequest& request) { return g_maker.load()(request); }

void HandOverBuiltInView(int kind, CNBConsoleView* view) {
  switch (kind) {
    case kViewKindForecast:
      g_forecastListView = dynamic_cast<CNBConsoleViewForecast*>(view);
      break;
    case kViewKindForecasts:
      g_forecastsListView = dynamic_cast<CNBConsoleViewForecasts*>(view);
      break;
    default:
      break;
  }
}

void SetConsoleViewMaker(NBViewMaker maker) { g_maker.store(maker != nullptr ? maker : &MakeBuiltInView); }
