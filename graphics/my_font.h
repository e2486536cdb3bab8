// A GDI font made from a size code or a point size at the screen's resolution and selected
// into a DC, with the font it replaced kept for Release.
//
// Size codes (negative sizes) and their pixel heights at 96 dpi: -5 6, -6 7, -7 8, -9 10,
// -10 11, -12 13, any other 9. Owned by value by its user, used on one thread.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/types.h"

// The unscaled line height of a size: size + 2 for points, the code's own value for a code.
int FontSizeToLineHeight(float size);

class TMyFont {
 public:
  TMyFont() = default;
  TMyFont(HDC hdc, float size, int weight = FW_NORMAL, const wchar_t* face = nullptr, int angle = 0,
          bool italic = false, bool underline = false);
  ~TMyFont() { Release(); }
  TMyFont(const TMyFont&) = delete;
  TMyFont& operator=(const TMyFont&) = delete;

  // Weight 400, the default face, angle 0, neither italic nor underlined.
  bool Init(HDC hdc, float size);
  // Makes the font (a failure is logged and leaves no font) and selects it. Returns true.
  bool Create(float size, int weight, const wchar_t* face, int angle, bool italic, bool underline);
  // Selects the previous font back and deletes this one.
  void Release();

  HFONT previousFont = nullptr;
  HFONT font = nullptr;
  HDC hdc = nullptr;
  // Pixels at the screen's vertical resolution.
  int lineHeight = 10;
  // As passed to the last CreateFontIndirectW.
  LOGFONTW logFont{};
};
