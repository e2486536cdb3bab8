// Unit names, conversions of pressure, the text forms of measurements and the parsers of unit
// words.
#pragma once

#include "core/string_ids.h"
#include "weatherdata/measurement.h"

// The pressure in the asked unit; kInvalidPressure when invalid. mbar and hPa are one value.
double ConvertPressure(const CMeasurement& pressure, int toUnit);

// The unit's name from the language library, else the built-in English name; an unknown unit
// gives an empty text. Each returns buffer.
wchar_t* GetDistanceUnitName(int unit, wchar_t* buffer, int capacity);
wchar_t* GetSpeedUnitName(int unit, wchar_t* buffer, int capacity);
// A buffer below 6 characters is left untouched.
wchar_t* GetPressureUnitName(int unit, wchar_t* buffer, int capacity);
// U+00BA when degreeSign and the unit is Celsius, Fahrenheit or Reaumur; then, with letter,
// "C", "F", "K", "R" (Reaumur) or "R" (Rankine).
wchar_t* GetTemperatureUnitSuffix(int unit, bool degreeSign, bool letter, wchar_t* buffer, int capacity);

// The formats below give "??" for an invalid measurement and return buffer.

// "%d%s": the rounded value and the suffix (withSuffix asks for the unit letter, degreeSign
// for the degree sign; neither gives the number alone).
wchar_t* FormatTemperature(const CMeasurement& temperature, int unit, bool withSuffix, bool degreeSign,
                           wchar_t* buffer, int capacity);
// Below 1 mph (rounded) the calm text; otherwise "%s %d" for Beaufort with the name, else
// "%d%s" of the value in the unit (+0.5, truncated) and the name (or nothing).
wchar_t* FormatSpeed(const CMeasurement& speed, int unit, bool withUnitName, wchar_t* buffer, int capacity);
// Trend 0..3 (GetPressureTrendSymbol, with its leading blank). Without decimals "%d%s%s";
// with decimals "%2.2lf%s%s" below 100, "%3.1lf%s%s" below 1000, else "%d%s%s".
wchar_t* FormatPressure(const CMeasurement& pressure, int unit, bool withDecimals, int trend,
                        bool withUnitName, wchar_t* buffer, int capacity);
// 0: ""; 1 (rising) U+039B, 3 (falling) "V", each after a blank when asked; other values "-".
wchar_t* GetPressureTrendSymbol(int trend, bool leadingBlank, wchar_t* buffer, int capacity);

// A high/low pair in TempMaxMinLayout: 0..5 put the second temperature first, 6..11 the first;
// the separator by layout modulo 6 ("-", "/", "\", "|", ":", " "); other layouts act as 0.
// Each temperature is formatted without suffix, an invalid one as an empty text.
wchar_t* FormatTemperaturePair(const CMeasurement& first, const CMeasurement& second, int layout, int unit,
                               wchar_t* buffer, int capacity);
// The same in the user's layout (g_options.TempMaxMinLayout) and unit (TemperatureUnits).
wchar_t* FormatTemperaturePair(const CMeasurement& first, const CMeasurement& second, wchar_t* buffer,
                               int capacity);

// Unit words (any case). Distance: the first of "k", "f", "me", "mi", "mm", "i", "n", "m" the
// word contains decides; none: km.
int ParseDistanceUnit(const wchar_t* word);
// "mb" 0, "mm" 2, "in" 1, "h" 4, "p" 3; empty 0; anything else 0 with a log line.
int ConvertPressureUnitString(const wchar_t* word);
// Kilometre words first ("kph", "k/h", "km" 1), then "mph", "mil", "m/h" 0, "knot" 2, "b" 4,
// "me", "ms", "m/s", "mps" 3; anything else 0 with a log line.
int ConvertSpeedUnitString(const wchar_t* word);
