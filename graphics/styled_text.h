// Text drawn with the effects of a skin text style: case change, shadow, glow, today colours.
#pragma once

#include "graphics/skin_text_style.h"
#include "platform/gdi/gdi.h"
#include "platform/types.h"

// Colours of a TODAY style for a record of today and for any other day.
constexpr COLORREF kTodayTextColour = 0xFFC0C0;
constexpr COLORREF kNotTodayTextColour = 0x808080;

// Every draw is one DrawTextW of the whole text with `format`; the DC's text colour is restored.
void DrawStyledText(HDC hdc, const RECT& rect, const wchar_t* text, const CSkinTextStyle& style, UINT format,
                    bool isToday);
