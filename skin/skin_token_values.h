// Values of a location and its records that the text tokens (skin_tokens.h), the numeric
// values (CSkinObject::GetTokenValue) and the conditions (skin_condition.h) share, so that a
// text, a gauge and a branch never disagree about what a skin shows.
#pragma once

#include "platform/types.h"
#include "weatherdata/measurement.h"

class CSkinObject;
class CWeatherForecast;
class CWeatherRecord;

// The units a skin shows values in: the choices of the object's top layout, the user's without
// a layout.
struct SkinUnits {
  int temperature;
  int pressure;
  int speed;
  int distance;
  int elevation;
};
SkinUnits GetSkinUnits(const CSkinObject* object);

// Millimetres for a choice of km, m or mm (1, 3, 6), inches for miles, NM, ft or in (0, 2, 4,
// 5), any other code as it is.
int RainfallUnit(int choice);

// A stored time stamp is valid from 2004 up to 2999.
bool IsStoredTimeValid(const SYSTEMTIME& time);
// Now: the device's local time, or with locationTime the location's.
SYSTEMTIME SkinNow(CWeatherForecast* location, bool locationTime);

// The record that the high and low values are read from: for the location's active
// current-conditions record, the first forecast of today (now in location time), null without
// one; any other record itself.
CWeatherRecord* HighLowRecord(CWeatherForecast* location, CWeatherRecord* record);
// The feels-like value of a temperature with the record's wind and humidity.
CMeasurement ApparentTemperature(const CMeasurement& temperature, const CWeatherRecord& record);
// The record's dew point (stored, else computed); invalid without a valid temperature or below
// -99 C after rounding.
CMeasurement ShownDewPoint(const CWeatherRecord& record);
// The wind rounds to less than 1 mph.
bool IsCalmWind(const CMeasurement& wind);

// Battery temperature in degrees Celsius and charge in percent from the power status; false
// when the status cannot be read or the value is unknown (a temperature of 0, a charge of 255).
bool ReadBatteryTemperature(double* celsius);
bool ReadBatteryPercent(int* percent);
