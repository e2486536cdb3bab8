// The demo source's weather model: smooth, seeded fields over position and time, so that nearby
// stations agree, the radar pictures match the reported rain and the weather drifts with time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
  friend class CCloudFrame;
  double Noise3(double x, double y, double z, int salt) const;
  std::uint32_t seed_;
};

// The cloud field of one moment over one area, for drawing it: the noise lattice values the area
// needs are taken once, and what depends on the latitude alone once per row. Gives exactly the
// numbers of CWeatherModel::Cloud at that moment, anywhere (a point outside the area costs the
// model's own hashing).
class CCloudFrame {
 public:
  // The area in degrees, longitudes positive east.
  CCloudFrame(const CWeatherModel& model, std::int64_t epoch, double south, double north, double west,
              double east);

  // Lattice coordinate and smoothed fraction of one axis.
  struct Axis {
    std::int64_t cell;
    double t;
  };
  // What the field at one latitude shares.
  struct Row {
    const CCloudFrame* frame;
    Axis y1, y2;   // the two octaves
    double drier;  // the subtropical highs
    // column: the picture's column, whose longitude is the same on every row (the longitude
    // decides; the column only finds what was worked out for it before).
    double Cloud(int column, double longitudeEast) const;
  };
  Row RowAt(double latitude) const;

 private:
  // One octave: the lattice values of its z cell and the next, for x and y cells in the area.
  struct Octave {
    int salt;
    Axis z;
    std::int64_t x0 = 0, y0 = 0;
    int nx = 0, ny = 0;
    std::vector<double> corners;  // (x, y, dz)
    double Noise(const CWeatherModel& model, const Axis& x, const Axis& y) const;
  };
  void Fill(Octave& octave, double scaleXY, double south, double north, double west, double east);
  struct Column {
    double longitudeEast;
    Axis x1, x2;
    bool known = false;
  };
  const Column& ColumnAt(int column, double longitudeEast) const;

  const CWeatherModel& model_;
  double hours_;
  double drift_;  // how far the field has moved east
  Octave first_, second_;
  // Filled as a picture is drawn: a frame belongs to one thread.
  mutable std::vector<Column> columns_;
};

// Day of year 1..366 of a UTC time.
int DayOfYearOf(const SYSTEMTIME& t);
// English words for a condition code (for forecast texts).
const wchar_t* ConditionWords(int code);
// Compass point 0..15 of a wind direction as text ("N", "NNE", ...).
const wchar_t* CompassText(int direction);

}  // namespace nbupdater::demo
