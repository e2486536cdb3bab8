/*
 * Draws text in two passes; measuring omits DT_WORDBREAK, so lines that wrap only while drawing
 * fall below the box and are clipped.
 */
#include "graphics/text_top_centred.h"

bool DrawTextTopCentred(HDC hdc, const wchar_t* text, const RECT& rect) {
  RECT measured{0, 0, 0, 0};
  DrawTextW(hdc, text, -1, &measured, DT_CALCRECT);
  RECT box{rect.left, rect.top, rect.right, rect.top + (measured.bottom - measured.top)};
  DrawTextW(hdc, text, -1, &box, DT_CENTER | DT_WORDBREAK);
  return true;
}
