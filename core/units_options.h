// Units of measurement and date format choice.
#pragma once

class CNBUnitsOptions {
 public:
  void Load();

  int TemperatureUnits = 0;
  int PressureUnits = 0;
  int DistanceUnits = 0;
  int SpeedUnits = 0;
  int ElevationUnits = 4;
  bool WindVector = false;
  // false: dates use the user's locale; true: g_LocaleId.
  bool DateFormat = false;
};

extern CNBUnitsOptions g_unitsOptions;
