// The three sub-views of the METAR tab: 0 the station map, 1 the station details, 2 the station
// table. Making the details and the table also makes them the views their list controls' window
// procedures serve.
#pragma once

class CNBConsoleView;

constexpr int kMetarSubViewCount = 3;

// A new sub-view (deleted by the METAR composite); null when out of memory.
CNBConsoleView* MakeMetarSubView(int index);
