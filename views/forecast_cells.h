// Cells that the forecast view and the forecasts view draw alike: the two text bands of a row,
// texts placed in them, the weather cell (icon and condition text), the wind cell (compass,
// direction and speed) and the value texts with "-" for a missing value. UI thread, on the row
// picture the list machinery hands the views; every position is in that picture's pixels.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/types.h"

class CMeasurement;
class CSelectedIconAttributes;
class CWeatherRecord;

// Longest cell text.
constexpr int kCellTextChars = 128;
// The text of a missing value.
inline constexpr wchar_t kMissingValue[] = L"-";

// The bands of a cell around the row's middle: upper [middle - 1.5 fh, middle], lower
// [middle, middle + 1.5 fh], fh the line height of the view's font.
RECT UpperBand(int left, int right, int middle, int lineHeight);
RECT LowerBand(int left, int right, int middle, int lineHeight);

// DrawTextW of a copy of the rectangle.
void DrawCellText(HDC dc, const wchar_t* text, RECT rect, UINT format);
// Word-wrapped and centred, the block centred vertically in the rectangle.
void DrawWrappedCentred(HDC dc, const wchar_t* text, const RECT& rect);

// The temperature in the user's unit with its suffix, or "-".
wchar_t* FormatUserTemperature(const CMeasurement& temperature, wchar_t* buffer, int capacity);
// A high/low pair in the user's layout and unit (each side may be empty), "-" when both are missing.
wchar_t* FormatUserTemperaturePair(const CMeasurement& high, const CMeasurement& low, wchar_t* buffer,
                                   int capacity);
// "%d%%" of a percentage of 0 or more, else "-".
wchar_t* FormatPercent(int value, wchar_t* buffer, int capacity);
// The wind speed in the user's unit with its name, or "-" without a valid wind.
wchar_t* FormatUserSpeed(const CMeasurement& speed, wchar_t* buffer, int capacity);
// The condition text of a code by day or night (string 32000 + GetDayNightConditionCode).
wchar_t* ConditionText(int conditionCode, bool day, wchar_t* buffer, int capacity);

// The weather cell: the record's icon (with the wind over it when asked) centred at
// (cell left + iconSize / 2, middle), and its condition text measured against the cell's width
// less the icon: right of the icon, or, when wider, ending rightInset before the cell's right
// edge; vertically centred, word-wrapped and centred.
void DrawWeatherCell(HDC dc, CSelectedIconAttributes* set, const CWeatherRecord& record, bool day,
                     const RECT& cell, int middle, int iconSize, bool windOverlay, int rightInset);
// The wind cell: the compass with the arrow centred at (cell left + 15, top + 1 + rowHeight / 2),
// then from cell left + 30 the direction name (or "-") centred in the upper band and the speed at
// the bottom of the lower band.
void DrawWindCell(HDC dc, CSelectedIconAttributes* set, const CWeatherRecord& record, const RECT& cell,
                  int top, int rowHeight, int middle, int lineHeight);
