#include "views/earthquake_map_geometry.h"

#include <algorithm>
#include <cmath>

#include "core/nimbrel_options.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kCrossArmPx = 30;
constexpr int kCrossMarginPx = 10;

// Truncated toward zero into lo..hi; not a number gives lo.
int ClampToInt(double v, int lo, int hi) {
  if (!(v >= lo)) return lo;
  if (v > hi) return hi;
  return static_cast<int>(v);
}

}  // namespace

POINT ProjectLatLon(const CEarthquakeMapCalibration& c, double longitudeWest, double latitude,
                    const RECT& rect) {
  const double width = rect.right - rect.left;
  const double height = rect.bottom - rect.top;
  double x = 0;
  double y = 0;
  if (c.Projection == kProjectionLinear) {
    x = (180.0 - longitudeWest + c.XOffset) * width * c.XScaler / 360.0;
    y = (90.0 - latitude - c.YOffset) * height * c.YScaler / 180.0;
  } else {
    x = (180.0 - longitudeWest - c.XOffset) / 360.0 * width * c.XScaler;
    if (latitude >= 90.0) {
      y = 0;
    } else if (latitude <= -90.0) {
      y = height;
    } else {
      y = (c.YOffset + std::log(std::tan(latitude * kPi / 360.0 + kPi / 4.0))) * height * c.YScaler;
    }
  }
  // A world map spans 360 degrees across width x XScaler pixels: a longitude left of the
  // picture's left edge lies at its right end (the Pacific of a map cut at 169 W).
  const double period = std::fabs(width * c.XScaler);
  if (period > 0 && std::isfinite(x)) x -= std::floor(x / period) * period;
  // The offsets are truncated on their own, as the picture's pixels count from the edge.
  const double px = std::trunc(x);
  const double py = std::trunc(y);
  return POINT{ClampToInt(rect.left + px, rect.left, rect.right),
               ClampToInt(rect.top + py, rect.top, rect.bottom)};
}

int QuakeRadius(double magnitude, bool zoom, int maxRadius) {
  const double r = std::exp(magnitude - 4.0);
  const int cap = std::max(1, maxRadius);
  int radius = r >= 1.0 ? ClampToInt(r, 1, cap) : 1;
  radius = std::min(cap, ScaleX(radius));
  if (zoom) radius = std::min(cap, radius * 2);
  return radius;
}

int SelectionCrossArm(int radius) {
  if (radius < ScaleX(kCrossArmPx) - ScaleX(kCrossMarginPx)) return ScaleX(kCrossArmPx);
  return radius + ScaleX(kCrossMarginPx);
}
