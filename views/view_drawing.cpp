/*
 * Draws a horizontal separator line as a thin filled rectangle.
 */
#include "views/view_drawing.h"

#include "core/nimbrel_options.h"

void DrawSeparatorLine(HDC dc, int y, int left, int right, COLORREF colour) {
  const int thickness = ScaleY(1);
  // FillRect leaves out the bottom row: with y 40 and thickness 2 it fills rows 38 and 39.
  const RECT line{left, y - thickness, right, y};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &line, brush);
  DeleteObject(brush);
}
