// The three sub-views of the METAR tab: 0 the station map, 1 the station details, 2 the station
// table. Making the details and the table also makes them the views their list controls' window
// procedures serve.
#pragma once

class CNBConsoleView;

constexpr int kMetarSubViewCount = 3;

// A new sub-view (deleted by the METAR composite); null when out of memory.
CNBConsoleView* MakeMetarSubView(int index);

// Whether a change of this reason marks a sub-view dirty that shows the location of list index
// shown (-1 before it shows one): one location's weather, everything, or the shown location's own
// data; with images, also a change of the images and maps.
bool MetarSubViewTakesChange(int reason, int shown, bool images);
