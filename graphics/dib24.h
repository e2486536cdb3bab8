// A 24-bit top-down DIB section (blue, green, red bytes; rows padded to a multiple of 4 pixels)
// used as the blending surface: one capture from a DC, pixel work in memory, one blit back.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/types.h"

class CDib24 {
 public:
  CDib24() = default;
  ~CDib24();
  CDib24(const CDib24&) = delete;
  CDib24& operator=(const CDib24&) = delete;

  // Row length = width rounded up to a multiple of 4; created on the screen's DC.
  bool Create(int width, int height);
  // A DIB of the rectangle's size holding a copy of that part of the DC (bits stays null on
  // failure).
  bool CaptureFrom(HDC hdc, const RECT& rect);
  // Copies width x height pixels to (x, y) of the DC.
  BOOL BltTo(HDC hdc, int x, int y) const;

  // Pixel (x, y): bits + (y x rowLength + x) x 3.
  BYTE* Pixel(int x, int y) const { return bits + (static_cast<long>(y) * rowLength + x) * 3; }

  BYTE* bits = nullptr;
  HBITMAP bitmap = nullptr;
  int rowLength = 0;
  int height = 0;
  int width = 0;
};
