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

// A font kept from one paint to the next for one user (a skin object's style): TMyFont takes it
// from here and makes it again only when the description it would make differs (another style,
// screen resolution or quality). Deleted with the keeper. Used on one thread.
class CKeptFont {
 public:
  CKeptFont() = default;
  ~CKeptFont() { Clear(); }
  CKeptFont(const CKeptFont&) = delete;
  CKeptFont& operator=(const CKeptFont&) = delete;

  // The font of the description, made when it is not the kept one (null when that fails).
  HFONT Get(const LOGFONTW& logFont);
  void Clear();
  HFONT Font() const { return m_font; }

 private:
  HFONT m_font = nullptr;
  LOGFONTW m_logFont{};
};

class TMyFont {
 public:
  TMyFont() = default;
  // With kept, the font comes from it and stays there when this is released.
  TMyFont(HDC hdc, float size, int weight = FW_NORMAL, const wchar_t* face = nullptr, int angle = 0,
          bool italic = false, bool underline = false, CKeptFont* kept = nullptr);
  ~TMyFont() { Release(); }
  TMyFont(const TMyFont&) = delete;
  TMyFont& operator=(const TMyFont&) = delete;

  // Weight 400, the default face, angle 0, neither italic nor underlined.
  bool Init(HDC hdc, float size);
  // Makes the font (a failure is logged and leaves no font) and selects it. Returns true.
  bool Create(float size, int weight, const wchar_t* face, int angle, bool italic, bool underline);
  // Selects the previous font back and deletes this one (unless it is a kept font).
  void Release();

  HFONT previousFont = nullptr;
  HFONT font = nullptr;
  HDC hdc = nullptr;
  // Pixels at the screen's vertical resolution.
  int lineHeight = 10;
  // As passed to the last CreateFontIndirectW.
  LOGFONTW logFont{};

 private:
  CKeptFont* m_kept = nullptr;
};
