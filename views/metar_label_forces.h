// The pair forces of the METAR label layout, one pair at a time or one label against many force
// sources at once.
//
// Every force is computed by MetarPairForceOf, so a batch gives the same bits as single pairs:
// every operation is done in the same order in single precision, and the conditions only choose
// between results that are all computed (the batch loop then has no branch and the compiler can
// run several pairs side by side; metar_label_forces.cpp is built for that).
#pragma once

#include <cmath>
#include <vector>

#include "platform/types.h"

struct MetarForce {
  float x;
  float y;
};

namespace metar_forces_detail {

// MetarPairForceOf with overlap and spring known at compile time to be off (kApart), or not.
template <bool kApart>
inline MetarForce PairForce(int dx, int dy, int area, bool spring) {
  constexpr float kForceLimit = 10.0f;
  const float x = static_cast<float>(dx);
  const float y = static_cast<float>(dy);
  const float d = std::sqrt(x * x + y * y);
  // The direction's sine and cosine, dx / d and dy / d (atan2(0, 0) is 0 for coinciding points).
  const bool apart = d > 0.0f;
  const float divisor = apart ? d : 1.0f;
  const float sinAll = x / divisor;
  const float cosAll = y / divisor;
  const float sinTheta = apart ? sinAll : 0.0f;
  const float cosTheta = apart ? cosAll : 1.0f;
  // 1000 / d^2 away from point 2; closer than a pixel, one pixel upwards.
  const bool far = d > 1.0f;
  const float squared = far ? d * d : 1.0f;
  const float repelX = -1000.0f * sinTheta / squared;
  const float repelY = -1000.0f * cosTheta / squared;
  const float rx = far ? repelX : 0.0f;
  const float ry = far ? repelY : -1.0f;
  float sx = 0.0f;
  float sy = 0.0f;
  float ox = 0.0f;
  float oy = 0.0f;
  if constexpr (!kApart) {
    sx = spring ? 0.1f * d * sinTheta : 0.0f;
    sy = spring ? 0.1f * d * cosTheta : 0.0f;
    const float push = static_cast<float>(area) * 0.001f;
    const float overlapX = -push * d * sinTheta / 6.0f;
    const float overlapY = -push * d * cosTheta / 6.0f;
    ox = area > 0 ? overlapX : 0.0f;
    oy = area > 0 ? overlapY : 0.0f;
  }
  // Zeros are added as zeros, not left out: 0 + -0 is +0.
  const float fx = (ox + sx) + rx;
  const float fy = (oy + sy) + ry;
  return MetarForce{fx < -kForceLimit ? -kForceLimit : (fx > kForceLimit ? kForceLimit : fx),
                    fy < -kForceLimit ? -kForceLimit : (fy > kForceLimit ? kForceLimit : fy)};
}

}  // namespace metar_forces_detail

// The force on point 1 from point 2 at (dx, dy) from it, their rectangles overlapping by area
// pixels (0: apart); with spring, point 1 is also pulled towards point 2. Each axis is clamped
// to -10..10.
inline MetarForce MetarPairForceOf(int dx, int dy, int area, bool spring) {
  return metar_forces_detail::PairForce<false>(dx, dy, area, spring);
}

// The same for rectangles apart and no spring, without computing what would be zero.
inline MetarForce MetarPairForceApart(int dx, int dy) {
  return metar_forces_detail::PairForce<true>(dx, dy, 0, false);
}

// Width x height of the overlap of two rectangles; 0 when they do not overlap (an all-zero
// rectangle overlaps nothing).
inline int MetarOverlapArea(const RECT& a, const RECT& b) {
  const LONG width = (a.right < b.right ? a.right : b.right) - (a.left > b.left ? a.left : b.left);
  const LONG height = (a.bottom < b.bottom ? a.bottom : b.bottom) - (a.top > b.top ? a.top : b.top);
  return (width > 0) & (height > 0) ? width * height : 0;
}

// Force sources (label centres or stations, each with its rectangle) stored column by column
// and padded to whole blocks, so that ForcesOn can work on a block of them at a time.
class MetarForceSources {
 public:
  static constexpr int kBlock = 8;

  // Whether ForcesOn uses 256-bit vectors (where the processor has them; the default) or the
  // baseline ones; the results are the same. Answers the form now in use.
  static bool UseWideVectors(bool wanted);

  MetarForceSources() = default;
  explicit MetarForceSources(int count);
  // Count sources, all at zero.
  void Resize(int count);
  int Count() const { return count_; }
  void Set(int j, POINT point, const RECT& rect);
  POINT Point(int j) const { return POINT{x_[j], y_[j]}; }
  RECT Rect(int j) const { return RECT{left_[j], top_[j], right_[j], bottom_[j]}; }
  // fx[j], fy[j] = the force of source j (spring off) on a label at point with rectangle, for
  // every j below the padded count (the padding's values mean nothing).
  void ForcesOn(POINT point, const RECT& rect, float* fx, float* fy) const;
  int PaddedCount() const { return static_cast<int>(x_.size()); }

 private:
  int count_ = 0;
  std::vector<LONG> x_, y_, left_, top_, right_, bottom_;
};

// The first label b in from..count-1 (count if none) whose box overlaps label a's: boxes of
// width[k] x height[k] around (x[k], y[k]) overlap when, on both axes, half their summed sizes
// plus 1 px exceed their centres' distance. Computed as the separation computes it, so the
// answer is that of testing one pair after the other.
int MetarFirstOverlap(const double* x, const double* y, const int* width, const int* height, int count, int a,
                      int from);
