// A speed measurement with its conversions, Beaufort force included.
#pragma once

#include "weatherdata/measurement.h"

class CSpeed : public CMeasurement {
 public:
  CSpeed() = default;
  CSpeed(double v, int u) : CMeasurement(v, u) {}
  CSpeed(const CMeasurement& m) : CMeasurement(m) {}  // NOLINT: views a measurement as one

  // The value in the asked unit; kInvalidSpeed when invalid. A Beaufort value converts
  // through knots (BeaufortToKnots); the result in Beaufort is a whole force 0..12.
  double Get(int toUnit) const;
};

// Knots of force 1..12; any other force 0.
double BeaufortToKnots(int force);
// Force 0..12 of a speed in knots.
int KnotsToBeaufort(double knots);
