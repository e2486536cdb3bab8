// The label layout's batch of pair forces. This file is built so that the compiler runs a block
// of pairs side by side (views/CMakeLists.txt): vector square roots and divisions round exactly
// as the single ones at every vector width, and nothing is reordered or fused, so the bits are
// those of single pairs. The batch is built twice, for 256-bit vectors where the processor has
// them and for the baseline, and the form is chosen once at run time.
#include "views/metar_label_forces.h"

namespace {

struct Columns {
  const LONG* x;
  const LONG* y;
  const LONG* left;
  const LONG* top;
  const LONG* right;
  const LONG* bottom;
};

__attribute__((always_inline)) inline void ForcesOfBlocks(const Columns& c, int padded, POINT point,
                                                          const RECT& rect, float* fx, float* fy) {
  constexpr int kBlock = MetarForceSources::kBlock;
  for (int block = 0; block < padded; block += kBlock) {
    // Most sources lie apart from the label: such a block skips the overlap's arithmetic.
    int area[kBlock];
    int anyArea = 0;
    for (int k = 0; k < kBlock; ++k) {
      const int j = block + k;
      area[k] = MetarOverlapArea(rect, RECT{c.left[j], c.top[j], c.right[j], c.bottom[j]});
      anyArea |= area[k];
    }
    if (anyArea != 0) {
      for (int k = 0; k < kBlock; ++k) {
        const int j = block + k;
        const MetarForce force = MetarPairForceOf(c.x[j] - point.x, c.y[j] - point.y, area[k], false);
        fx[j] = force.x;
        fy[j] = force.y;
      }
    } else {
      for (int k = 0; k < kBlock; ++k) {
        const int j = block + k;
        const MetarForce force = MetarPairForceApart(c.x[j] - point.x, c.y[j] - point.y);
        fx[j] = force.x;
        fy[j] = force.y;
      }
    }
  }
}

void ForcesOfBaseline(const Columns& c, int padded, POINT point, const RECT& rect, float* fx, float* fy) {
  ForcesOfBlocks(c, padded, point, rect, fx, fy);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void ForcesOfWide(const Columns& c, int padded, POINT point, const RECT& rect,
                                                  float* fx, float* fy) {
  ForcesOfBlocks(c, padded, point, rect, fx, fy);
}

bool ProcessorHasWideVectors() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#else
bool ProcessorHasWideVectors() { return false; }
#endif

bool& WideVectorsChosen() {
  static bool chosen = ProcessorHasWideVectors();
  return chosen;
}

}  // namespace

bool MetarForceSources::UseWideVectors(bool wanted) {
  WideVectorsChosen() = wanted && ProcessorHasWideVectors();
  return WideVectorsChosen();
}

MetarForceSources::MetarForceSources(int count) { Resize(count); }

void MetarForceSources::Resize(int count) {
  count_ = count > 0 ? count : 0;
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
  const Columns columns{x_.data(), y_.data(), left_.data(), top_.data(), right_.data(), bottom_.data()};
#if defined(__x86_64__) || defined(__i386__)
  if (WideVectorsChosen()) {
    ForcesOfWide(columns, PaddedCount(), point, rect, fx, fy);
    return;
  }
#endif
  ForcesOfBaseline(columns, PaddedCount(), point, rect, fx, fy);
}
