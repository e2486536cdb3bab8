/*
 * Converts a temperature between Celsius, Fahrenheit, Kelvin, Reaumur and Rankine and rounds it to
 * a whole number. Get chooses by the stored unit first and the asked unit second: Celsius and
 * Kelvin values go through FromCelsius, the other units have a formula for each target. GetRounded
 * works on the result of Get.
 */
#include "weatherdata/temperature.h"

namespace {

constexpr double kFToC = 0.5555555555555556;
constexpr double kFToReaumur = 0.4444444444444445;

double FromCelsius(double c, int toUnit) {
  switch (toUnit) {
    case kFahrenheit:
      return c * 1.8 + 32;
    case kKelvin:
      return c + 273.15;
    case kReaumur:
      return c * 0.8;
    case kRankine:
      return c * 1.8 + 491.67;
    default:
      return c;
  }
}

}  // namespace

double CTemperature::Get(int toUnit) const {
  if (!valid) return kInvalidTemperature;
  if (toUnit == unit) return value;
  const double v = value;
  switch (unit) {
    case kCelsius:
      return FromCelsius(v, toUnit);
    case kFahrenheit:
      switch (toUnit) {
        case kCelsius:
          return (v - 32) * kFToC;
        case kReaumur:
          return (v - 32) * kFToReaumur;
        case kRankine:
          return v + 459.67;
        case kKelvin:
          return (v - 32) * kFToC + 273.15;
        default:
          return v;
      }
    case kKelvin:
      // Kelvin is brought to Celsius first: 300 K becomes 26.85, which gives 80.33 in Fahrenheit.
      return FromCelsius(v - 273.15, toUnit);
    case kReaumur:
      switch (toUnit) {
        case kCelsius:
          return v * 1.25;
        case kFahrenheit:
          return v * 1.25 * 1.8 + 32;
        case kKelvin:
          return v * 1.25 + 273.15;
        case kRankine:
          return v * 1.25 * 1.8 + 491.67;
        default:
          return v;
      }
    case kRankine:
      switch (toUnit) {
        case kFahrenheit:
          return v - 459.67;
        case kCelsius:
          // Rankine to Fahrenheit to Celsius: 671.67 - 459.67 = 212, less 32 is 180, times 5/9 is
          // 100.
          return (v - 459.67 - 32) * kFToC;
        case kKelvin:
          return (v - 459.67 - 32) * kFToC + 273.15;
        case kReaumur:
          return (v - 459.67 - 32) * kFToReaumur;
        default:
          return v;
      }
    default:
      return v;
  }
}

// An invalid measurement sends kInvalidTemperature through the same rounding, so callers check
// valid first, as FormatTemperature does.
int CTemperature::GetRounded(int toUnit) const {
  const double v = Get(toUnit);
  return TruncateToInt(v > 0 ? v + 0.5 : v);
}
