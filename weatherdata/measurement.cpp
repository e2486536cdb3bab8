/*
 * Checks doubles and number text for finiteness before they are stored, and narrows doubles to int
 * within the int limits.
 */
#include "weatherdata/measurement.h"

#include <cmath>

#include "platform/sys/numbers.h"

int TruncateToInt(double v) {
  // NaN also fails v > 0, so isnan must pick it out before the negative limit is returned.
  if (!std::isfinite(v)) return v > 0 ? 2147483647 : std::isnan(v) ? 0 : -2147483647 - 1;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

void CMeasurement::Set(double v, int u) {
  unit = u;
  if (std::isfinite(v)) {
    value = v;
    valid = 1;
  } else {
    value = 0.0;
    valid = 0;
  }
}

bool CMeasurement::Parse(const wchar_t* text) {
  if (text == nullptr) return false;
  const wchar_t* end = text;
  double v = plat::ParseDouble(text, &end);
  if (end == text || !std::isfinite(v)) return false;
  value = v;
  valid = 1;
  unit = 0;
  return true;
}
