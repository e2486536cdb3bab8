// The label layout's batch of pair forces. This file is built so that the compiler runs a block
// of pairs side by side (views/CMakeLists.txt): vector square roots and divisions round exactly
// as the single ones, and nothing is reordered or fused, so the bits are those of single pairs.
#include "views/metar_label_forces.h"

MetarForceSources::MetarForceSources(int count) : count_(count > 0 ? count : 0) {
  const size_t padded = static_cast<size_t>((count_ + kBlock - 1) / kBlock * kBlock);
  for (std::vector<LONG>* column : {&x_, &y_, &left_, &top_, &right_, &bottom_}) column->assign(padded, 0);
}

void MetarForceSources::Set(int j, POINT point, const RECT& rect) {
  x_[j] = point.x;
  y_[j] = point.y;
  left_[j] = rect.left;
  top_[j] = rect.top;
  right_[j] = rect.right;
  bottom_[j] = rect.bottom;
}

void MetarForceSources::ForcesOn(POINT point, const RECT& rect, float* fx, float* fy) const {
  const LONG* x = x_.data();
  const LONG* y = y_.data();
  const LONG* left = left_.data();
  const LONG* top = top_.data();
  const LONG* right = right_.data();
  const LONG* bottom = bottom_.data();
  const int padded = PaddedCount();
  for (int block = 0; block < padded; block += kBlock) {
    for (int j = block; j < block + kBlock; ++j) {
      const RECT source{left[j], top[j], right[j], bottom[j]};
      const MetarForce force =
          MetarPairForceOf(x[j] - point.x, y[j] - point.y, MetarOverlapArea(rect, source), false);
      fx[j] = force.x;
      fy[j] = force.y;
    }
  }
}
