// Access to the pixels behind GDI objects for other platform modules (image drawing, screen
// presentation, headless screenshots). Not for code above platform/.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi.h"

namespace plat::gdi {

enum class PixelFormat {
  Bgrx32,  // 4 bytes a pixel: B, G, R, X (X is alpha only for AlphaBlend sources)
  Bgr24,   // 3 bytes a pixel: B, G, R; rows padded to 4 bytes
};

// The pixels of a bitmap, first byte of the top row at `pixels`, rows `stride` bytes apart
// (bottom-up DIB sections are presented top-down with their first row at the end and a
// negative stride, so row y is always pixels + y * stride).
struct Surface {
  std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  PixelFormat format = PixelFormat::Bgrx32;
};

// The bitmap selected into the DC. False for a DC without one or a bad handle.
// Coordinates are device pixels: apply DcOrigin and DcClip yourself when drawing.
bool SurfaceOf(HDC hdc, Surface* out);
bool SurfaceOfBitmap(HBITMAP bitmap, Surface* out);

// Call after writing pixels through a Surface, before the next GDI call on that target.
void MarkDirty(HDC hdc);
void MarkBitmapDirty(HBITMAP bitmap);

// Logical-to-device offset of the DC (viewport origin minus window origin).
POINT DcOrigin(HDC hdc);
// Clip box of the DC in device pixels intersected with the surface; false when nothing is
// drawable. Rectangles of a complex clip: use DcClipContains for the exact test.
bool DcClipBox(HDC hdc, RECT* out);
bool DcClipContains(HDC hdc, int deviceX, int deviceY);

// A new 32-bit bitmap from 0xAARRGGBB pixels (straight alpha), stored premultiplied as
// AlphaBlend with AC_SRC_ALPHA expects. strideBytes 0 means width * 4.
HBITMAP CreateBitmapFromPixels(int width, int height, const std::uint32_t* argb, int strideBytes = 0);

// A DC drawing into pixels owned by someone else (the screen buffer of the windowing layer).
// The buffer must outlive the DC; DeleteDC does not free it. Reports OBJ_DC.
HDC CreateDcOnPixels(std::uint8_t* pixels, int width, int height, int stride);

// Makes a DC paint one window of a shared surface: logical (0, 0) and the clip regions the
// window selects are relative to `origin`, and nothing is drawn outside `visible` (surface
// coordinates; null: the whole surface). SaveDC/RestoreDC and SelectClipRgn leave this alone.
void SetDcWindowArea(HDC hdc, POINT origin, HRGN visible);

// Test seam for the low-memory paths of the drawing code: the next `dcs` calls of
// CreateCompatibleDC and the next `bitmaps` calls of CreateCompatibleBitmap fail with
// ERROR_NOT_ENOUGH_MEMORY. 0, 0 clears it.
void FailNextCreations(int dcs, int bitmaps);

}  // namespace plat::gdi
