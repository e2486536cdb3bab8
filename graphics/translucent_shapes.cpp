/*
 * Blends a solid colour over what a DC already shows. Both functions capture the target rectangle
 * into a 24-bit CDib24, mix the colour into its pixels and copy the result back. The ellipse is
 * first drawn by GDI on a work DC, and its pixels then decide which captured ones change.
 */
#include "graphics/translucent_shapes.h"

#include <algorithm>

#include "graphics/dib24.h"
#include "graphics/my_hdc.h"
#include "platform/imaging/imaging.h"

namespace {

// Values outside the range are pulled in: 300 becomes 255, -5 becomes 0.
unsigned ClampAlpha(int alpha) { return static_cast<unsigned>(std::clamp(alpha, 0, 255)); }

BYTE Blend(unsigned source, unsigned destination, unsigned alpha) {
  return static_cast<BYTE>(plat::BlendChannel(source, destination, alpha));
}

}  // namespace

bool FillRectTranslucent(HDC hdc, int x, int y, int width, int height, COLORREF colour, int alpha) {
  if (width < 1 || height < 1) return false;
  CDib24 dib;
  if (!dib.CaptureFrom(hdc, RECT{x, y, x + width, y + height}) || dib.bits == nullptr) return false;
  const unsigned a = ClampAlpha(alpha);
  // A COLORREF holds red in its low byte, while the pixels below are stored blue first: 0xFF8000
  // gives r 0, g 128, b 255.
  const unsigned r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  for (int row = 0; row < height; ++row) {
    // Fetched anew for each row because DIB rows are padded to 4 bytes: three pixels take 9 bytes
    // of a 12-byte row.
    BYTE* p = dib.Pixel(0, row);
    for (int col = 0; col < width; ++col, p += 3) {
      p[0] = Blend(b, p[0], a);
      p[1] = Blend(g, p[1], a);
      p[2] = Blend(r, p[2], a);
    }
  }
  dib.BltTo(hdc, x, y);
  return true;
}

bool DrawTranslucentEllipse(HDC hdc, int x, int y, int width, int height, COLORREF colour, int alpha) {
  if (width < 1 || height < 1) return false;
  if ((GetDeviceCaps(hdc, RASTERCAPS) & RC_BITBLT) == 0) return false;
  CDib24 dib;
  dib.CaptureFrom(hdc, RECT{x, y, x + width, y + height});
  // The last argument must differ from the ellipse's colour, as the loop below tells shape from
  // surroundings by colour alone.
  TMyHdc shape(hdc, width, height, true, colour == 0xFFFFFF ? 0x000000 : 0xFFFFFF);
  if (!shape.IsValid()) return false;
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ oldPen = SelectObject(shape.hdc, pen);
  HGDIOBJ oldBrush = SelectObject(shape.hdc, brush);
  SetBkMode(shape.hdc, TRANSPARENT);
  Ellipse(shape.hdc, 0, 0, width, height);
  // The old objects go back first, since a pen or brush must not be deleted while selected into a
  // DC.
  SelectObject(shape.hdc, oldPen);
  SelectObject(shape.hdc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);

  CDib24 drawn;
  if (dib.bits != nullptr && drawn.CaptureFrom(shape.hdc, RECT{0, 0, width, height})) {
    const BYTE* key = drawn.Pixel(0, 0);
    const BYTE keyBlue = key[0], keyGreen = key[1], keyRed = key[2];
    const unsigned a = ClampAlpha(alpha);
    for (int row = 0; row < height; ++row) {
      BYTE* p = dib.Pixel(0, row);
      const BYTE* s = drawn.Pixel(0, row);
      for (int col = 0; col < width; ++col, p += 3, s += 3) {
        // Pixels equal to the corner pixel count as outside the ellipse and keep the captured
        // background.
        if (s[0] == keyBlue && s[1] == keyGreen && s[2] == keyRed) continue;
        p[0] = Blend(s[0], p[0], a);
        p[1] = Blend(s[1], p[1], a);
        p[2] = Blend(s[2], p[2], a);
      }
    }
  }
  shape.Release();
  dib.BltTo(hdc, x, y);
  return true;
}
