/*
 * Converts speeds between four linear units by a factor table and to or from Beaufort by way of
 * knots. Units outside these leave the number unchanged.
 */
#include "weatherdata/speed.h"

#include <cmath>

namespace {

// kFactor[from][to] for the four linear units (mph, km/h, knots, m/s).
constexpr double kFactor[4][4] = {
    {1.0, 1.609344, 0.868976241971904, 0.44704},
    {0.621371192237334, 1.0, 0.5399568035, 0.2777777777777778},
    {1.1507794479291786, 1.851999999848136, 1.0, 0.51444444440226},
    {2.2369362920544025, 3.6, 1.9438444926, 1.0},
};

// Guards the indexes into kFactor, whose rows and columns must follow the unit numbering.
bool IsLinear(int u) { return u >= kMph && u <= kMetresPerSecond; }

}  // namespace

double BeaufortToKnots(int force) {
  static constexpr double kKnots[13] = {0, 3, 6, 10, 16, 21, 27, 33, 40, 47, 55, 63, 80};
  if (force < 1 || force > 12) return 0;
  return kKnots[force];
}

int KnotsToBeaufort(double knots) {
  if (!std::isfinite(knots)) return 0;
  const double rounded = knots + 0.5;
  if (rounded < 1) return 0;
  // The cap keeps the cast within a 32-bit long.
  const long k = rounded >= 1e9 ? 1000000000L : static_cast<long>(rounded);
  // Exclusive upper bounds of forces 1 to 9 in rounded knots: 20.6 rounds to 21, is below 22 and
  // gives force 5.
  static constexpr long kBound[9] = {4, 7, 11, 17, 22, 28, 34, 41, 48};
  for (int i = 0; i < 9; ++i) {
    if (k < kBound[i]) return i + 1;
  }
  if (k <= 55) return 10;
  if (k < 64) return 11;
  return 12;
}

double CSpeed::Get(int toUnit) const {
  if (!valid) return kInvalidSpeed;
  if (toUnit == unit) return value;
  double v = value;
  int from = unit;
  if (from == kBeaufort) {
    // Forces are whole steps; a fractional force counts as the step below it.
    v = BeaufortToKnots(v >= 0 && v < 100 ? static_cast<int>(v) : 0);
    // From here the value counts as knots: force 5 becomes 21 knots, then about 38.9 km/h.
    from = kKnots;
    if (toUnit == kKnots) return v;
  }
  if (!IsLinear(from)) return v;
  if (toUnit == kBeaufort) {
    return KnotsToBeaufort(from == kKnots ? v : v * kFactor[from][kKnots]);
  }
  if (!IsLinear(toUnit)) return v;
  return v * kFactor[from][toUnit];
}
