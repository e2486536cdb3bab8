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

// Tests put in their own maker; null puts the built-in one back.
using NBViewMaker = CNBConsoleView* (*)(const NBViewRequest& request);
void SetConsoleViewMaker(NBViewMaker maker);
