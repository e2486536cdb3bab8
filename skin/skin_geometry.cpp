/*
 * Pure arithmetic for placing and scaling skin objects, plus one GDI outline; no state is kept
 * between calls. The two coordinate functions bring wide or computed values into the int range
 * that the other position arithmetic relies on.
 */
#include "skin/skin_geometry.h"

#include <algorithm>
#include <cmath>

float NormalizeToRange(float value, float a, float b, bool wrap) {
  // This comes before the finite test, so equal ends return even a value that is not finite; it
  // also rules out a zero span below.
  if (a == b) return value;
  if (!std::isfinite(value) || !std::isfinite(a) || !std::isfinite(b)) return 0.0f;
  // The work is done in double because the difference of two large floats could overflow a float.
  const double low = std::min(a, b);
  const double high = std::max(a, b);
  const double span = high - low;
  double v = value;
  // For the range 0 to 360, 370 loses one span and gives 10 / 360, while 720 becomes 360 and gives
  // 1. Without wrap nothing is clamped, so 370 gives about 1.03.
  if (wrap) {
    // Whole spans at once: a loop of single subtractions never ends once a huge value absorbs
    // them. The results are those of the loop: (low, high] from above, [low, high) from below.
    if (v > high)
      v -= std::ceil((v - high) / span) * span;
    else if (v < low)
      v += std::ceil((low - v) / span) * span;
    v = std::clamp(v, low, high);  // rounding of a huge value can land a hair outside
  }
  return static_cast<float>((v - low) / span);
}

void AlignSquareInBox(int x, int y, int width, int height, int size, UINT flags, RECT* out) {
  if (!out) return;
  out->top = y;
  out->bottom = y + size;
  if (width > 1) {
    // When both flags are set, right wins over centre; below, bottom wins over middle in the same
    // way.
    if (flags & 2) {
      out->left = x + width - size;
      out->right = x + width;
    } else if (flags & 1) {
      out->left = x + width / 2 - size / 2;
      out->right = out->left + size;
    } else {
      out->left = x;
      out->right = x + size;
    }
  }
  if (height < 2) {
    out->right = out->left + size;
    return;
  }
  if (flags & 8) {
    out->top = y + height - size;
    out->bottom = y + height;
  } else if (flags & 4) {
    out->top = y + height / 2 - size / 2;
    out->bottom = out->top + size;
  }
}

void DrawRectOutline(HDC dc, const RECT& rect, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ previous = SelectObject(dc, pen);
  const POINT points[5] = {{rect.left, rect.top},
                           {rect.right, rect.top},
                           {rect.right, rect.bottom},
                           {rect.left, rect.bottom},
                           {rect.left, rect.top}};
  Polyline(dc, points, 5);
  // The pen has to be out of the device context before it is deleted, because GDI does not delete
  // a selected object.
  SelectObject(dc, previous);
  DeleteObject(pen);
}

int ClampSkinCoordinate(long long value) {
  if (value > kSkinMaxCoordinate) return kSkinMaxCoordinate;
  if (value < -kSkinMaxCoordinate) return -kSkinMaxCoordinate;
  return static_cast<int>(value);
}

int TruncateSkinCoordinate(double value) {
  // Only a NaN differs from itself. It would pass both comparisons below, and converting it to int
  // is undefined.
  if (!(value == value)) return 0;
  if (value > kSkinMaxCoordinate) return kSkinMaxCoordinate;
  if (value < -kSkinMaxCoordinate) return -kSkinMaxCoordinate;
  return static_cast<int>(value);
}
