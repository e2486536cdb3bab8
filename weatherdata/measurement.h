// A measured value: a number, a valid flag and the code of the unit it is stored in.
#pragma once

#include "platform/types.h"

// Unit codes, one set per quantity.
enum TemperatureUnit { kCelsius = 0, kFahrenheit = 1, kKelvin = 2, kReaumur = 3, kRankine = 4 };
enum SpeedUnit { kMph = 0, kKmh = 1, kKnots = 2, kMetresPerSecond = 3, kBeaufort = 4 };
enum PressureUnit { kMillibar = 0, kInchesHg = 1, kMillimetresHg = 2, kPascal = 3, kHectopascal = 4 };
enum DistanceUnit {
  kMiles = 0,
  kKilometres = 1,
  kNauticalMiles = 2,
  kMetres = 3,
  kFeet = 4,
  kInches = 5,
  kMillimetres = 6
};

// What an invalid measurement reads as in each quantity.
constexpr double kInvalidTemperature = -9999.99;
constexpr double kInvalidSpeed = -9999.9;
constexpr double kInvalidDistance = -9999.9;
constexpr double kInvalidPressure = 0.0;

// Truncation toward zero that no value can make undefined: values beyond the int range give
// its limits, a value that is not a number gives 0.
int TruncateToInt(double v);

// The text of an invalid measurement.
#define NB_INVALID_MEASUREMENT_TEXT L"??"

class CMeasurement {
 public:
  CMeasurement() = default;
  // Valid unless the number is not finite.
  CMeasurement(double v, int u) { Set(v, u); }

  // A number that is not finite makes the measurement invalid (its value is then 0).
  void Set(double v, int u);
  void SetInvalid(double v, int u) {
    value = v;
    valid = 0;
    unit = u;
  }
  bool IsValid() const { return valid != 0; }

  // "%lf": exactly one finite number gives value, valid and unit 0; anything else is refused
  // and leaves the measurement as it was.
  bool Parse(const wchar_t* text);

  double value = 0.0;
  BYTE valid = 0;
  int unit = 0;
};
