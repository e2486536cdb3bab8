// Skin values: resolution scaling, the x and y forms of position lines, whole position lines
// and the alignment letters.
//
// Skin values are written at 96 dpi and scaled up on a high-resolution screen; a skin that
// declares ";HIDPI" is written in high-resolution pixels and scaled down on other screens.
#pragma once

#include <string_view>

#include "platform/gdi/gdi.h"
#include "platform/types.h"

// High-resolution screen without ;HIDPI: sign x ((|value| x dpi + base / 2) / base), unchanged
// when the base is below 1; ;HIDPI on another screen: sign x ((|value| x 96 + dpi / 2) / dpi);
// otherwise unchanged. dpi is g_dpiX (g_dpiY for ScaleSkinY). The result saturates at the int
// range.
int ScaleSkinX(int value, bool highRes, bool hidpi);
int ScaleSkinY(int value, bool highRes, bool hidpi);

// One x or y field of a position line (its leading blanks already removed): "50%", "50%+10",
// "50%-10", a number, "W" or "H" alone, "W-10" or "H-10". The size that percentages, W and H
// refer to is the reference size when it is 1 or more, else the parent rectangle's. False when
// the field has none of these forms; *out is then unchanged.
bool ParseSkinX(std::wstring_view field, int* out, const RECT& parent, bool highRes, bool hidpi, int refWidth,
                int refHeight);
bool ParseSkinY(std::wstring_view field, int* out, const RECT& parent, bool highRes, bool hidpi, int refWidth,
                int refHeight);

// "x, y, width, height, alignment": each output may be null; missing trailing fields leave
// their outputs unchanged. No line: true. A line ending in ".TGA", ".PNG" or ".BMP" (any case)
// is an image name, not a position: false. A field that does not parse ends with false (the
// fields before it are stored).
bool ParseSkinPosition(const wchar_t* line, const RECT& parent, bool highRes, bool hidpi, int refWidth,
                       int refHeight, int* x, int* y, int* width, int* height, UINT* format);

// Alignment letters to DrawText flags, starting from DT_NOPREFIX: L, C, R, T, V, B, W and E
// (word ellipsis), any case; other characters are ignored.
UINT ParseTextAlignment(std::wstring_view letters);
