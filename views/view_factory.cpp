#include "views/view_factory.h"

#include <atomic>
#include <new>

#include "views/nb_console_view_maps.h"
#include "views/nb_console_view_maps_com.h"
#include "views/nb_placeholder_custom_view.h"
#include "views/nb_placeholder_view.h"

namespace {

CNBConsoleView* MakeBuiltInView(const NBViewRequest& request) {
  switch (request.kind) {
    case kViewKindMaps:
      return new (std::nothrow) CNBConsoleViewMaps();
    case kViewKindMapsOverview:
      return new (std::nothrow) CNBConsoleViewMapsCom();
    case kViewKindMetar:
    case kViewKindForecast:
    case kViewKindForecasts:
    case kViewKindEarthquakes:
      return new (std::nothrow) CNBPlaceholderView(request.kind);
    default:
      return new (std::nothrow) CNBPlaceholderCustomView();
  }
}

std::atomic<NBViewMaker> g_maker{&MakeBuiltInView};

}  // namespace

CNBConsoleView* MakeConsoleView(const NBViewRequest& request) { return g_maker.load()(request); }

void SetConsoleViewMaker(NBViewMaker maker) { g_maker.store(maker != nullptr ? maker : &MakeBuiltInView); }
