// The demo source's weather model: smooth, seeded fields over position and time, so that nearby
// stations agree, the radar pictures match the reported rain and the weather drifts with time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace nbupdater::demo {

// Seconds since 1970-01-01 UTC, and back.
std::int64_t ToEpoch(const SYSTEMTIME& t);
SYSTEMTIME FromEpoch(std::int64_t seconds);

// A number in [0, 1) from the seed and up to four integers.
double Hash01(std::uint32_t seed, std::int64_t a, std::int64_t b = 0, std::int64_t c = 0, std::int64_t d = 0);

class CWeatherModel {
 public:
  explicit CWeatherModel(std::uint32_t seed) : seed_(seed) {}

  // Cloud and rain field in [0, 1] at a position (longitude positive east) and time; it drifts
  // eastward and changes over a few hours.
  double Cloud(double latitude, double longitudeEast, std::int64_t epoch) const;
  // Rain intensity 0..1 derived from Cloud (0 below the rain threshold).
  static double RainFromCloud(double cloud);

  struct Sample {
    double temperature;  // C
    double humidity;     // %
    double dewPoint;     // C
    double cloud;        // 0..1
    double rain;         // intensity 0..1
    double windKmh;
    double gustKmh;     // 0 when no gusts
    int windDirection;  // 0..15, 16 calm
    double pressurePa;
    double visibilityKm;
    int condition;  // condition code of the language table
  };
  Sample At(double latitude, double longitudeWest, double elevation, std::int64_t epoch) const;

  // Monthly mean daily high and low (C) of a place.
  double ClimateMean(double latitude, double elevation, int dayOfYear) const;
  double SeasonalAmplitude(double latitude) const;

  std::uint32_t Seed() const { return seed_; }

 private:
  double Noise3(double x, double y, double z, int salt) const;
  std::uint32_t seed_;
};

// Day of year 1..366 of a UTC time.
int DayOfYearOf(const SYSTEMTIME& t);
// English words for a condition code (for forecast texts).
const wchar_t* ConditionWords(int code);
// The weather icon number of a condition code (the icon sets number pictures their own way:
// 30 partly cloudy, 32 sunny, 26 cloudy ...), in its day form.
int IconForCondition(int code);
// Compass point 0..15 of a wind direction as text ("N", "NNE", ...).
const wchar_t* CompassText(int direction);

}  // namespace nbupdater::demo
