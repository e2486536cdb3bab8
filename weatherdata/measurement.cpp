#include "weatherdata/measurement.h"

#include <cmath>

#include "platform/sys/numbers.h"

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
