/*
 * Resizes a pixel block in two passes, first along the rows, then down the columns. Each axis gets
 * its list of weighted source positions once, before the pixels are touched. Between the passes
 * the pixels lie in a float buffer with colours multiplied by alpha; the second pass divides by
 * the summed alpha and rounds to bytes.
 */
#include "platform/imaging/pixel_ops.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace plat::imaging_detail {

namespace {

struct Tap {
  int index;
  float weight;
};

// For each destination position, the source positions it draws from and their weights (summing
// to 1). Shrinking averages the covered span; growing interpolates between the two nearest.
bool MakeTaps(int sn, int dn, std::vector<std::vector<Tap>>* taps) {
  try {
    taps->assign(static_cast<std::size_t>(dn), {});
    const double scale = static_cast<double>(sn) / dn;
    for (int i = 0; i < dn; ++i) {
      auto& list = (*taps)[static_cast<std::size_t>(i)];
      // Equal sizes come here too, with one tap of weight 1. From 3 to 2 the scale is 1.5:
      // position 0 covers 0 to 1.5 and takes source 0 at 2/3 and source 1 at 1/3.
      if (dn <= sn) {
        const double a = i * scale, b = (i + 1) * scale;
        for (int s = static_cast<int>(a); s < sn && s < b; ++s) {
          const double w = std::min<double>(b, s + 1) - std::max<double>(a, s);
          // Rounding can push b just past a whole number; the sliver this leaves is not worth a
          // tap.
          if (w > 1e-9) list.push_back({s, static_cast<float>(w / scale)});
        }
      } else {
        // Matches pixel centres. From 2 to 4, i = 1 gives x = 0.25, so weights 0.75 and 0.25; i =
        // 0 gives -0.25, clamped to 0.
        double x = (i + 0.5) * scale - 0.5;
        x = std::clamp(x, 0.0, static_cast<double>(sn - 1));
        const int x0 = static_cast<int>(x);
        const int x1 = std::min(x0 + 1, sn - 1);
        const float f = static_cast<float>(x - x0);
        list.push_back({x0, 1.0f - f});
        if (f > 0 && x1 != x0) list.push_back({x1, f});
      }
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// std::clamp(std::lround(v), 0, 255) without the library call, to the same value: halves away
// from zero, NaN to 0. The fraction v - floor(v) is exact in float.
inline std::uint32_t RoundToByte(float v) {
  // Negated so that NaN leaves here too: casting it to an integer below would be undefined.
  if (!(v >= 0.5f)) return 0;
  if (v >= 254.5f) return 255;
  const auto whole = static_cast<std::uint32_t>(v);
  return whole + (v - static_cast<float>(whole) >= 0.5f ? 1u : 0u);
}

}  // namespace

bool ResamplePixels(const std::uint32_t* src, int sw, int sh, int dw, int dh,
                    std::vector<std::uint32_t>* out) {
  if (src == nullptr || sw < 1 || sh < 1 || dw < 1 || dh < 1) return false;
  std::vector<std::vector<Tap>> xTaps, yTaps;
  if (!MakeTaps(sw, dw, &xTaps) || !MakeTaps(sh, dh, &yTaps)) return false;
  // Premultiplied channels after the horizontal pass: dw x sh x 4.
  std::vector<float> mid;
  try {
    mid.assign(static_cast<std::size_t>(dw) * sh * 4, 0.0f);
    // src must not point into *out, which is overwritten here before the first pixel is read.
    out->assign(static_cast<std::size_t>(dw) * dh, 0u);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int y = 0; y < sh; ++y) {
    const std::uint32_t* row = src + static_cast<std::size_t>(y) * sw;
    float* m = mid.data() + static_cast<std::size_t>(y) * dw * 4;
    for (int x = 0; x < dw; ++x) {
      float a = 0, r = 0, g = 0, b = 0;
      for (const Tap& t : xTaps[static_cast<std::size_t>(x)]) {
        const std::uint32_t p = row[t.index];
        const float pa = static_cast<float>(p >> 24) * t.weight;
        a += pa;
        // Opaque red and transparent green at half weight each give a = 127.5 and r = 255 * 127.5,
        // so the division by a later restores red 255 with no green.
        r += static_cast<float>((p >> 16) & 0xFF) * pa;
        g += static_cast<float>((p >> 8) & 0xFF) * pa;
        b += static_cast<float>(p & 0xFF) * pa;
      }
      m[x * 4 + 0] = a;
      m[x * 4 + 1] = r;
      m[x * 4 + 2] = g;
      m[x * 4 + 3] = b;
    }
  }
  for (int y = 0; y < dh; ++y) {
    std::uint32_t* dest = out->data() + static_cast<std::size_t>(y) * dw;
    for (int x = 0; x < dw; ++x) {
      float a = 0, r = 0, g = 0, b = 0;
      for (const Tap& t : yTaps[static_cast<std::size_t>(y)]) {
        const float* m = mid.data() + (static_cast<std::size_t>(t.index) * dw + x) * 4;
        a += m[0] * t.weight;
        r += m[1] * t.weight;
        g += m[2] * t.weight;
        b += m[3] * t.weight;
      }
      // No alpha means nothing to divide by; the pixel becomes 0 and its colour is lost.
      if (a <= 0.0f) {
        dest[x] = 0;
        continue;
      }
      auto channel = [&](float v) { return RoundToByte(v / a); };
      const auto alpha = RoundToByte(a);
      dest[x] = (alpha << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
    }
  }
  return true;
}

}  // namespace plat::imaging_detail
