// The colour forms of the skin language and the style line (the style itself is drawing's:
// graphics/skin_text_style.h).
#pragma once

#include <string_view>

#include "graphics/skin_text_style.h"
#include "platform/types.h"

// "r-g-b" (all three numbers; red masked to 8 bits, green and blue shifted unmasked), "TODAY..."
// (0x808080, today 1), "HIGHLIGHTTEXT..." or "HIGHLIGHTEXT..." (0xFFC0C0), "HIGHLIGHT..."
// (0xC0C0C0). Anything else is false and leaves the outputs alone. today may be null.
bool ParseSkinColour(std::wstring_view text, COLORREF* colour, bool* today);

// "face, size, words, colour, angle". The style is set to its defaults first. The size is multiplied by 0.55
// when g_dpiX is 120 to 140, else by 0.64; below 1.0 it becomes 8.0. The words (split at
// blanks, later words win) are NORMAL, BOLD, UPPER, LOWER, ITALIC, UNDERLINE, SHADOW, GLOW-colour
// and GLOWEXPAND-n. The colour may also be written "r,g,b" (then the two fields after it are
// taken too). True when the face, size, words and colour all counted.
bool ParseTextStyle(const wchar_t* line, CSkinTextStyle* style);
