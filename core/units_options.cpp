/*
 * Keeps the one global set of unit choices and fills it from the option store. An option with no
 * value gets the same default as its member initializer, so calling Load again also resets it.
 */
#include "core/units_options.h"

#include "core/option_store.h"

CNBUnitsOptions g_unitsOptions;

void CNBUnitsOptions::Load() {
  TemperatureUnits = static_cast<int>(ReadOptionDword(L"TemperatureUnits").value_or(0));
  PressureUnits = static_cast<int>(ReadOptionDword(L"PressureUnits").value_or(0));
  DistanceUnits = static_cast<int>(ReadOptionDword(L"DistanceUnits").value_or(0));
  ElevationUnits = static_cast<int>(ReadOptionDword(L"ElevationUnits").value_or(4));
  SpeedUnits = static_cast<int>(ReadOptionDword(L"SpeedUnits").value_or(0));
  WindVector = ReadOptionDword(L"WindVector").value_or(0) != 0;
  DateFormat = ReadOptionDword(L"DateFormat").value_or(0) != 0;
}
