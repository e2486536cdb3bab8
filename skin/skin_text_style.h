// The text style of skin objects, the colour forms of the skin language and the style line.
#pragma once

#include <string_view>

#include "core/shared_string.h"
#include "platform/types.h"

class CSkinTextStyle {
 public:
  CSkinTextStyle() = default;
  // Back to the defaults below (the face is released).
  void Reset();

  float size = 7.5f;   // points, after the conversion of ParseTextStyle
  CSharedString face;  // empty: the default face of TMyFont
  int weight = 400;    // 400 normal, 700 bold
  BYTE upperCase = 0;
  BYTE lowerCase = 0;
  BYTE shadow = 0;
  BYTE glow = 0;
  int glowExpand = 1;  // pixels
  COLORREF colour = 0;
  // The colour was given as TODAY: DrawStyledText uses 0xFFC0C0 for a record of today and
  // 0x808080 otherwise.
  BYTE today = 0;
  COLORREF glowColour = static_cast<COLORREF>(-1);  // -1: none
  int angle = 0;                                    // degrees
  BYTE italic = 0;
  BYTE underline = 0;
};

// "r-g-b" (all three numbers; red masked to 8 bits, green and blue shifted unmasked), "TODAY..."
// (0x808080, today 1), "HIGHLIGHTTEXT..." or "HIGHLIGHTEXT..." (0xFFC0C0), "HIGHLIGHT..."
// (0xC0C0C0). Anything else is false and leaves the outputs alone. today may be null.
bool ParseSkinColour(std::wstring_view text, COLORREF* colour, BYTE* today);

// "face, size, words, colour, angle". The style is reset first. The size is multiplied by 0.55
// when g_dpiX is 120 to 140, else by 0.64; below 1.0 it becomes 8.0. The words (split at
// blanks, later words win) are NORMAL, BOLD, UPPER, LOWER, ITALIC, UNDERLINE, SHADOW, GLOW-colour
// and GLOWEXPAND-n. The colour may also be written "r,g,b" (then the two fields after it are
// taken too). True when the face, size, words and colour all counted.
bool ParseTextStyle(const wchar_t* line, CSkinTextStyle* style);
