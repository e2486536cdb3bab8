// The outcome of the METAR map's last label layout together with everything it was computed
// from. The layout is a fixed sequence of steps, so the same inputs give the same centres to the
// last bit: a rebuild of the map whose labels, stations and borders are all as before (the data
// reloaded unchanged, an option that does not touch the labels) takes the kept outcome instead of
// running the steps again. Used under the view's lock.
#pragma once

#include <cstdint>
#include <vector>

class MetarLayoutMemo {
 public:
  // The layout's inputs, bit for bit.
  using Inputs = std::vector<std::uint64_t>;
  static void Add(Inputs* inputs, double value);
  static void Add(Inputs* inputs, long long value) { inputs->push_back(static_cast<std::uint64_t>(value)); }

  // The centres and counters of a layout of the same inputs; false when none is kept.
  bool Recall(const Inputs& inputs, double* centreX, double* centreY, int count, int* steps,
              int* still) const;
  void Keep(Inputs inputs, const double* centreX, const double* centreY, int count, int steps, int still);
  void Clear();
  bool Holds() const { return held_; }

 private:
  bool held_ = false;
  Inputs inputs_;
  std::vector<double> centreX_;
  std::vector<double> centreY_;
  int steps_ = 0;
  int still_ = 0;
};
