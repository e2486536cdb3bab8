// A distance measurement with a cap (in miles) above which it prints as "greater than".
#pragma once

#include "weatherdata/measurement.h"

// The cap records use for visibility and rainfall.
constexpr double kDistanceCapMiles = 7.0;

class CDistance : public CMeasurement {
 public:
  CDistance() = default;
  CDistance(double v, int u, double capMiles = 0.0) : CMeasurement(v, u), cap(capMiles) {}
  explicit CDistance(const CMeasurement& m, double capMiles = 0.0) : CMeasurement(m), cap(capMiles) {}

  // The value in the asked unit (through kilometres); kInvalidDistance when invalid. A unit
  // code outside 0..6 counts as kilometres.
  double GetAs(int toUnit) const;

  // When the cap is above 0 and the value in miles (+0.2, truncated) exceeds it: ">%d%s" or
  // ">%d" of the cap in the unit; otherwise "%2.1lf %s" / "%2.1lf" with one decimal, else
  // "%d %s" / "%d" of the value + 0.2 truncated. "??" when invalid. Returns buffer.
  wchar_t* Format(int toUnit, bool oneDecimal, bool withUnitName, wchar_t* buffer, int capacity) const;
  // Whole number with the unit name in the unit the preference picks: metric (1, 3, 6) in m,
  // km above 11000 m, mm between 0 and 1 m; imperial (0, 2, 4, 5) in ft, miles above 40000 ft,
  // inches between 0 and 1 ft; any other preference in that unit code.
  wchar_t* FormatHeight(int preference, wchar_t* buffer, int capacity) const;
  // Miles for 0, 2, 4, 5; km for 1, 3, 6; any other code in that unit; one decimal and the cap.
  wchar_t* FormatVisibility(int preference, bool withUnitName, wchar_t* buffer, int capacity) const;

  double cap = 0.0;
};
