// The label layout's batch of pair forces. This file is built so that the compiler runs a block
// of pairs side by side (views/CMakeLists.txt): vector square roots and divisions round exactly
// as the single ones at every vector width, and nothing is reordered or fused, so the bits are
// those of single pairs. The batch is built twice, for 256-bit vectors where the processor has
// them and for the baseline, and the form is chosen once at run time.
#include "views/metar_label_forces.h"

#include <cmath>
#include <cstring>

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

#endif

// Label b's overlap with a box of ownWidth x ownHeight around (ax, ay), as SeparateLabels has it.
__attribute__((always_inline)) inline bool Overlaps(double ax, double ay, int ownWidth, int ownHeight,
                                                    double bx, double by, int bWidth, int bHeight) {
  const double overlapX = (ownWidth + bWidth) * 0.5 + 1.0 - std::fabs(bx - ax);
  const double overlapY = (ownHeight + bHeight) * 0.5 + 1.0 - std::fabs(by - ay);
  return !((overlapX <= 0.0) | (overlapY <= 0.0));
}

// Four candidates at a time, with the same operations on every lane; the first hit is then found
// one by one.
__attribute__((always_inline)) inline int FirstOverlapOf(const double* x, const double* y, const int* width,
                                                         const int* height, int count, int a, int from) {
  using Doubles = double __attribute__((vector_size(32)));
  using Ints = int __attribute__((vector_size(16)));
  using Masks = long long __attribute__((vector_size(32)));
  const double ax = x[a];
  const double ay = y[a];
  const int ownWidth = width[a];
  const int ownHeight = height[a];
  const Doubles zero = {0.0, 0.0, 0.0, 0.0};
  const Masks magnitude = {0x7FFFFFFFFFFFFFFFll, 0x7FFFFFFFFFFFFFFFll, 0x7FFFFFFFFFFFFFFFll,
                           0x7FFFFFFFFFFFFFFFll};
  int b = from;
  for (; b + 4 <= count; b += 4) {
    Doubles bx;
    Doubles by;
    Ints bw;
    Ints bh;
    std::memcpy(&bx, x + b, sizeof bx);
    std::memcpy(&by, y + b, sizeof by);
    std::memcpy(&bw, width + b, sizeof bw);
    std::memcpy(&bh, height + b, sizeof bh);
    const Doubles sumX = __builtin_convertvector(bw + ownWidth, Doubles);
    const Doubles sumY = __builtin_convertvector(bh + ownHeight, Doubles);
    const Doubles distanceX = reinterpret_cast<Doubles>(reinterpret_cast<Masks>(bx - ax) & magnitude);
    const Doubles distanceY = reinterpret_cast<Doubles>(reinterpret_cast<Masks>(by - ay) & magnitude);
    const Doubles overlapX = sumX * 0.5 + 1.0 - distanceX;
    const Doubles overlapY = sumY * 0.5 + 1.0 - distanceY;
    const Masks hit = ~((overlapX <= zero) | (overlapY <= zero));
    if ((hit[0] | hit[1] | hit[2] | hit[3]) != 0) break;
  }
  for (; b < count; ++b) {
    if (Overlaps(ax, ay, ownWidth, ownHeight, x[b], y[b], width[b], height[b])) return b;
  }
  return count;
}

int FirstOverlapBaseline(const double* x, const double* y, const int* width, const int* height, int count,
                         int a, int from) {
  return FirstOverlapOf(x, y, width, height, count, a, from);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) int FirstOverlapWide(const double* x, const double* y, const int* width,
                                                     const int* height, int count, int a, int from) {
  return FirstOverlapOf(x, y, width, height, count, a, from);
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

int MetarFirstOverlap(const double* x, const double* y, const int* width, const int* height, int count, int a,
                      int from) {
#if defined(__x86_64__) || defined(__i386__)
  if (WideVectorsChosen()) return FirstOverlapWide(x, y, width, height, count, a, from);
#endif
  return FirstOverlapBaseline(x, y, width, height, count, a, from);
}
