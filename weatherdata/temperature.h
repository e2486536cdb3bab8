// A temperature measurement with its conversions.
#pragma once

#include "weatherdata/measurement.h"

class CTemperature : public CMeasurement {
 public:
  CTemperature() = default;
  CTemperature(double v, int u) : CMeasurement(v, u) {}
  CTemperature(const CMeasurement& m) : CMeasurement(m) {}  // NOLINT: views a measurement as one

  // The value in the asked unit; kInvalidTemperature when invalid.
  double Get(int toUnit) const;
  // Positive values round half up, zero and negative ones truncate toward zero (-2.7 -> -2).
  int GetRounded(int toUnit) const;
};
