/*
 * Formats weather values in the user's units and draws them into forecast cells. The formatters
 * write into the caller's buffer and return a text pointer, putting a common marker there for
 * missing values. The cell drawers build on them: they place an icon or compass at the left and
 * put text beside it, either measured and centred on the cell's middle line or split into one band
 * above that line and one below.
 */
#include "views/forecast_cells.h"

#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/units_options.h"
#include "graphics/icon_numbers.h"
#include "graphics/selected_icon_attributes.h"
#include "graphics/wind_compass.h"
#include "platform/sys/wcrt.h"
#include "platform/sys/wformat.h"
#include "weatherdata/units.h"
#include "weatherdata/weather_record.h"

namespace {

constexpr int kConditionTextBase = 32000;
// Only a generous height for measuring; DT_CALCRECT replaces it with the height the text needs.
constexpr int kMeasureHeightPx = 1000;
constexpr int kCompassOffsetPx = 15;
constexpr int kWindTextOffsetPx = 30;

// Returns the buffer so that a formatter can end with this call.
wchar_t* Missing(wchar_t* buffer, int capacity) {
  plat::CopyBounded(buffer, static_cast<size_t>(capacity), kMissingValue);
  return buffer;
}

}  // namespace

// One and a half lines ending at middle: middle 100 with line height 20 gives 70 to 100, and
// LowerBand gives 100 to 130. Multiplying before dividing keeps the half line in whole numbers.
RECT UpperBand(int left, int right, int middle, int lineHeight) {
  return RECT{left, middle - lineHeight * 3 / 2, right, middle};
}

RECT LowerBand(int left, int right, int middle, int lineHeight) {
  return RECT{left, middle, right, middle + lineHeight * 3 / 2};
}

// rect is taken by value because DrawTextW wants a rectangle it may change.
void DrawCellText(HDC dc, const wchar_t* text, RECT rect, UINT format) {
  if (text == nullptr || *text == L'\0') return;
  DrawTextW(dc, text, -1, &rect, format);
}

// DT_VCENTER works for single lines only, so wrapped text is measured first and then placed. Text
// 40 high in a rectangle from 0 to 100 is drawn from 30 to 70; text taller than the rectangle
// sticks out above and below.
void DrawWrappedCentred(HDC dc, const wchar_t* text, const RECT& rect) {
  if (text == nullptr || *text == L'\0') return;
  RECT measured{rect.left, 0, rect.right, ScaleY(kMeasureHeightPx)};
  DrawTextW(dc, text, -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
  const int height = measured.bottom - measured.top;
  RECT box{rect.left, rect.top + (rect.bottom - rect.top - height) / 2, rect.right, 0};
  box.bottom = box.top + height;
  DrawTextW(dc, text, -1, &box, DT_CENTER | DT_WORDBREAK);
}

wchar_t* FormatUserTemperature(const CMeasurement& temperature, wchar_t* buffer, int capacity) {
  if (!temperature.IsValid()) return Missing(buffer, capacity);
  return FormatTemperature(temperature, g_unitsOptions.TemperatureUnits, true, true, buffer, capacity);
}

wchar_t* FormatUserTemperaturePair(const CMeasurement& high, const CMeasurement& low, wchar_t* buffer,
                                   int capacity) {
  // One valid value is enough to go on; the marker replaces the pair only when both are missing.
  if (!high.IsValid() && !low.IsValid()) return Missing(buffer, capacity);
  return FormatTemperaturePair(high, low, buffer, capacity);
}

wchar_t* FormatPercent(int value, wchar_t* buffer, int capacity) {
  if (value < 0) return Missing(buffer, capacity);
  plat::Format(buffer, static_cast<size_t>(capacity), L"%d%%", value);
  return buffer;
}

wchar_t* FormatUserSpeed(const CMeasurement& speed, wchar_t* buffer, int capacity) {
  if (!speed.IsValid()) return Missing(buffer, capacity);
  return FormatSpeed(speed, g_unitsOptions.SpeedUnits, true, buffer, capacity);
}

// A text that can't be loaded leaves the buffer empty, which DrawWeatherCell takes as nothing to
// draw.
wchar_t* ConditionText(int conditionCode, bool day, wchar_t* buffer, int capacity) {
  const int id = kConditionTextBase + GetDayNightConditionCode(conditionCode, day);
  if (!LoadStringRes(static_cast<UINT>(id), buffer, capacity)) buffer[0] = L'\0';
  return buffer;
}

// The icon is centred on middle in the cell's first iconSize pixels, and the text gets the rest. A
// null set skips the icon but still keeps its space free.
void DrawWeatherCell(HDC dc, CSelectedIconAttributes* set, const CWeatherRecord& record, bool day,
                     const RECT& cell, int middle, int iconSize, bool windOverlay, int rightInset) {
  if (set != nullptr) {
    set->DisplayIcon(dc, cell.left + iconSize / 2, middle, record.iconCode, day, true, nullptr, windOverlay,
                     record.windDirection, &record.wind);
  }
  wchar_t text[kCellTextChars];
  ConditionText(record.conditionCode, day, text, kCellTextChars);
  if (text[0] == L'\0') return;
  const int space = cell.right - cell.left - iconSize;
  // At least 1 wide, so the measuring rectangle stays valid when the icon fills the cell.
  RECT measured{0, 0, space > 0 ? space : 1, ScaleY(kMeasureHeightPx)};
  DrawTextW(dc, text, -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
  const int width = measured.right - measured.left;
  const int height = measured.bottom - measured.top;
  RECT box{cell.left + iconSize, middle - height / 2, 0, 0};
  // Measuring widens the rectangle for a word that doesn't fit, so such text is aligned to the
  // right and may overlap the icon. In a cell from 0 to 100 with icon 40 and inset 5, a word 70
  // wide runs from 25 to 95.
  if (width > space) box.left = cell.right - rightInset - width;
  box.right = box.left + width;
  box.bottom = box.top + height;
  DrawTextW(dc, text, -1, &box, DT_CENTER | DT_WORDBREAK);
}

// The compass stands at the left, with the direction text above the middle line and the speed
// below it.
void DrawWindCell(HDC dc, CSelectedIconAttributes* set, const CWeatherRecord& record, const RECT& cell,
                  int top, int rowHeight, int middle, int lineHeight) {
  const POINT centre{cell.left + ScaleX(kCompassOffsetPx), top + ScaleY(1) + rowHeight / 2};
  DrawWindCompass(dc, set, centre, true, record.wind, record.windDirection);
  const int left = cell.left + ScaleX(kWindTextOffsetPx);
  wchar_t text[kCellTextChars];
  if (record.wind.IsValid()) {
    record.GetWindDirectionText(text, kCellTextChars);
    // A valid wind can still have no direction text; the marker then fills the upper band while
    // the speed is shown as usual.
    if (text[0] == L'\0') Missing(text, kCellTextChars);
  } else {
    Missing(text, kCellTextChars);
  }
  DrawCellText(dc, text, UpperBand(left, cell.right, middle, lineHeight),
               DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // Reuses the buffer, as the direction is already drawn, and writes the marker itself for an
  // invalid wind.
  FormatUserSpeed(record.wind, text, kCellTextChars);
  DrawCellText(dc, text, LowerBand(left, cell.right, middle, lineHeight),
               DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
}
