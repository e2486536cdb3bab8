#include "views/view_factory.h"

#include <atomic>
#include <new>

#include "views/nb_console_view_custom.h"
#include "views/nb_placeholder_view.h"

namespace {

CNBConsoleView* MakeBuiltInView(const NBViewRequest& request) {
  switch (request.kind) {
    case kViewKindMetar:
    case kViewKindForecast:
    case kViewKindMaps:
    case kViewKindForecasts:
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

void SetConsoleViewMaker(NBViewMaker maker) { g_maker.store(maker != nullptr ? maker : &MakeBuiltInView); }
