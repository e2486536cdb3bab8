/*
 * Holds one layout result and hands it back when the new inputs equal the kept ones as raw bit
 * patterns and the number of centres agrees.
 */
#include "views/metar_layout_memo.h"

#include <algorithm>
#include <cstring>

void MetarLayoutMemo::Add(Inputs* inputs, double value) {
  std::uint64_t bits = 0;
  // Compared as bits, 0.0 and -0.0 differ, while a NaN matches a NaN of the same pattern.
  std::memcpy(&bits, &value, sizeof bits);
  inputs->push_back(bits);
}

bool MetarLayoutMemo::Recall(const Inputs& inputs, double* centreX, double* centreY, int count, int* steps,
                             int* still) const {
  if (!held_ || count < 0 || static_cast<size_t>(count) != centreX_.size() || inputs != inputs_) return false;
  std::copy(centreX_.begin(), centreX_.end(), centreX);
  std::copy(centreY_.begin(), centreY_.end(), centreY);
  *steps = steps_;
  *still = still_;
  return true;
}

void MetarLayoutMemo::Keep(Inputs inputs, const double* centreX, const double* centreY, int count, int steps,
                           int still) {
  // The previous result is dropped even when a negative count then ends the call.
  Clear();
  if (count < 0) return;
  inputs_ = std::move(inputs);
  centreX_.assign(centreX, centreX + count);
  centreY_.assign(centreY, centreY + count);
  steps_ = steps;
  still_ = still;
  held_ = true;
}

void MetarLayoutMemo::Clear() {
  held_ = false;
  inputs_.clear();
  centreX_.clear();
  centreY_.clear();
}
