// Geometry helpers of the skin objects: ranges for rotations and gauges, squares placed in a
// box, rectangle outlines.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/types.h"

// (value - low) / (high - low) for the range of a and b (either order); a equal to b returns
// the value unchanged. With wrap the value is first brought into the range by whole spans. A
// value or range end that is not finite gives 0.
float NormalizeToRange(float value, float a, float b, bool wrap);

// Object positions, sizes and steps, and the painter's cursor, stay within this many pixels of
// 0, so that adding a few of them never overflows whatever a skin writes.
constexpr int kSkinMaxCoordinate = 1 << 24;
int ClampSkinCoordinate(long long value);
// The same for a computed value, truncated; not a number gives 0.
int TruncateSkinCoordinate(double value);

// Places a square of `size` in the box (x, y, width, height) by the flags 1 (centre), 2 (right),
// 4 (middle) and 8 (bottom). A width of 1 or less leaves the horizontal edges of *out as the
// caller set them; a height below 2 keeps the square at the top and makes the right edge
// left + size.
void AlignSquareInBox(int x, int y, int width, int height, int size, UINT flags, RECT* out);

// The closed outline (left, top) (right, top) (right, bottom) (left, bottom) in a solid pen of
// width 1.
void DrawRectOutline(HDC dc, const RECT& rect, COLORREF colour);
