/*
 * Computes weather values that follow from measured ones, converting each input to the unit its
 * formula expects. Dew point and humidity are worked out in opposite directions but with different
 * formulas, so a round trip is only approximate. Bad input is mostly answered with an invalid
 * measurement or kInvalidHumidity, which callers must check. The unit of a feels-like result
 * depends on the branch taken, so it has to be read through the measurement.
 */
#include "weatherdata/derived_weather.h"

#include <algorithm>
#include <cmath>

#include "weatherdata/speed.h"
#include "weatherdata/temperature.h"
#include "weatherdata/weather_record.h"

namespace {

CMeasurement InvalidTemperature() {
  CMeasurement m;
  m.SetInvalid(kInvalidTemperature, kCelsius);
  return m;
}

COLORREF Rgb(int r, int g, int b) {
  return static_cast<COLORREF>(r & 0xFF) | (static_cast<COLORREF>(g & 0xFF) << 8) |
         (static_cast<COLORREF>(b & 0xFF) << 16);
}

// Vapour pressure in hPa, from the Clausius-Clapeyron relation: at 273.15 K the exponent is 0 and
// the result 6.11. Kelvin must be above 0.
double SaturationPressure(double kelvin) {
  return 6.11 * std::exp(5417.118093174431 * (1 / 273.15 - 1 / kelvin));
}

}  // namespace

// The humidity is a fraction above 0, not a percentage; at 1.0 its logarithm adds nothing.
double MagnusGamma(double celsius, double relativeHumidityFraction) {
  return 17.27 * celsius / (237.7 + celsius) + std::log(relativeHumidityFraction);
}

CMeasurement CalculateDewPoint(const CMeasurement& temperature, double relativeHumidityPercent) {
  if (!temperature.valid) return InvalidTemperature();
  // ln of a humidity that is unknown (-9999) or not positive has no value.
  if (!std::isfinite(relativeHumidityPercent) || relativeHumidityPercent <= 0) return InvalidTemperature();
  const double t = CTemperature(temperature).Get(kCelsius);
  const double g = MagnusGamma(t, relativeHumidityPercent * 0.01);
  // Solves the Magnus formula for the temperature at which the air is saturated: 20 C at 50 %
  // gives g of about 0.647 and a dew point of about 9.3 C.
  const double td = 237.7 * g / (17.27 - g);
  if (!std::isfinite(td)) return InvalidTemperature();
  // A humidity above 100 % would put the dew point over the temperature.
  return CMeasurement(std::min(td, t), kCelsius);
}

double CalculateHumidity(const CMeasurement& temperature, const CMeasurement& dewPoint) {
  if (!temperature.valid || !dewPoint.valid) return kInvalidHumidity;
  const double t = CTemperature(temperature).Get(kKelvin);
  const double td = CTemperature(dewPoint).Get(kKelvin);
  // Written as negated comparisons so that NaN is turned away too.
  if (!(t > 0) || !(td > 0)) return kInvalidHumidity;
  // The factor 6.11 cancels out; 20 C with a dew point of 10 C gives about 52 %.
  const double rh = SaturationPressure(td) / SaturationPressure(t) * 100;
  if (!std::isfinite(rh)) return kInvalidHumidity;
  return std::min(rh, 100.0);
}

CMeasurement CalculateFeelsLike(const CMeasurement& temperature, const CMeasurement& wind,
                                double relativeHumidityPercent) {
  if (!temperature.valid) {
    CMeasurement m;
    m.SetInvalid(kInvalidTemperature, 0);
    return m;
  }
  const double t = CTemperature(temperature).Get(kFahrenheit);
  const double v = CSpeed(wind).Get(kMph);
  // Wind chill, for example 30 F at 10 mph gives about 21 F.
  if (t < 50 && v > 3) {
    const double p = std::pow(v, 0.16);
    return CMeasurement(35.74 + 0.6215 * t - 35.75 * p + 0.4275 * t * p, kFahrenheit);
  }
  const double r = relativeHumidityPercent;
  // Heat index: 90 F at 70 % gives about 106 F. An unknown humidity of -9999 fails the test,
  // leaving the plain temperature.
  if (t >= 80 && r >= 40) {
    const double hi = -42.379 + 2.04901523 * t + 10.14333127 * r - 0.22475541 * t * r - 0.00683783 * t * t -
                      0.05481717 * r * r + 0.00122874 * t * t * r + 0.00085282 * t * r * r -
                      0.00000199 * t * t * r * r;
    return CMeasurement(hi, kFahrenheit);
  }
  return CMeasurement(CTemperature(temperature).Get(kCelsius), kCelsius);
}

CMeasurement AdjustTemperatureForElevation(const CMeasurement& temperature, double locationElevation,
                                           int stationElevation, double relativeHumidityPercent) {
  if (!temperature.valid || !(locationElevation > -990) || !(stationElevation > -990) ||
      locationElevation == stationElevation) {
    return temperature;
  }
  const double lapse = relativeHumidityPercent >= 99 ? 0.005 : 0.00978;
  const double t = CTemperature(temperature).Get(kCelsius);
  // Lower places come out warmer: 10 C at a station at 800 m becomes 14.89 C at 300 m.
  return CMeasurement(t + (stationElevation - locationElevation) * lapse, kCelsius);
}

COLORREF TemperatureToColour(const CMeasurement& temperature) {
  const int t = CTemperature(temperature).GetRounded(kCelsius);
  if (t > 40) return Rgb(255, 0, 0);
  if (t < -20) return Rgb(0, 0, 255);
  // The tests above keep both ramps within 0 to 255. Blue fades from c = 0 at -20 to 245 at 15;
  // red starts at 245 for 16 and deepens, with 28 giving 255 - 132 = 123.
  if (t <= 15) {
    const int c = (t + 20) * 7;
    return Rgb(c, c, 255);
  }
  const int c = 255 - static_cast<int>((t - 15) * 10.2);
  return Rgb(255, c, c);
}

CMeasurement GetFeelsLike(const CWeatherRecord& record) {
  return CalculateFeelsLike(record.temperature, record.wind, record.GetHumidity());
}
