// Quantities derived from a record's measurements: dew point, humidity, feels-like temperature,
// a temperature carried between elevations, and a colour for a temperature.
#pragma once

#include "platform/types.h"
#include "weatherdata/measurement.h"

// Returned by CalculateHumidity when it cannot be computed.
constexpr double kInvalidHumidity = -9999.0;

double MagnusGamma(double celsius, double relativeHumidityFraction);
// Magnus formula; the smaller of the dew point and the temperature, in Celsius. Invalid
// (kInvalidTemperature) for an invalid temperature and for a humidity that is unknown, not
// positive or not finite.
CMeasurement CalculateDewPoint(const CMeasurement& temperature, double relativeHumidityPercent);
// Percent, at most 100; kInvalidHumidity when either input is invalid.
double CalculateHumidity(const CMeasurement& temperature, const CMeasurement& dewPoint);
// Wind chill below 50 F with more than 3 mph, heat index from 80 F and 40 %, both in
// Fahrenheit; otherwise the temperature in Celsius. Invalid for an invalid temperature.
CMeasurement CalculateFeelsLike(const CMeasurement& temperature, const CMeasurement& wind,
                                double relativeHumidityPercent);
class CWeatherRecord;
// The feels-like temperature of a record, from its temperature, wind and humidity.
CMeasurement GetFeelsLike(const CWeatherRecord& record);
// Elevations in metres, -1000 (anything not above -990) unknown. The temperature in Celsius
// carried by 0.00978 per metre (0.005 from 99 % humidity) when both are known and differ.
CMeasurement AdjustTemperatureForElevation(const CMeasurement& temperature, double locationElevation,
                                           int stationElevation, double relativeHumidityPercent);
// Blue through white to red over -20..40 C (red in the low byte).
COLORREF TemperatureToColour(const CMeasurement& temperature);
