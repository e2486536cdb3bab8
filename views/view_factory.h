// Making the tab views by kind. Kinds whose class is not written yet get a placeholder view that
// paints its kind's name, so the shell's start-up, tab order and messages work with every kind.
#pragma once

class CNBConsoleView;

// View kinds as the command line, the tab-change message and views that jump to another tab
// name them; any other kind means custom view number item.
enum NBViewKind : int {
  kViewKindCustom = 0,
  kViewKindMetar = 1,
  kViewKindForecast = 2,
  kViewKindMaps = 3,
  kViewKindForecasts = 4,
  kViewKindMapsOverview = 5,
  kViewKindEarthquakes = 6,
};

struct NBViewRequest {
  int kind = kViewKindCustom;
  // Earthquakes: the list sub-view beside the map (only while earthquakes expire).
  bool withEarthquakeList = true;
};

// A new view of the kind (new, deleted by the shell); null when out of memory. Kinds outside
// 1..6 give a custom view.
CNBConsoleView* MakeConsoleView(const NBViewRequest& request);

// What building the view list does for a built-in view of the kind once it is in the list (view
// may be null, or of another class when a test's maker made it): the list views' subclass
// procedures learn the view objects they serve.
void HandOverBuiltInView(int kind, CNBConsoleView* view);

// Tests put in their own maker; null puts the built-in one back.
using NBViewMaker = CNBConsoleView* (*)(const NBViewRequest& request);
void SetConsoleViewMaker(NBViewMaker maker);
