// CNBConsoleViewForecast::DrawRow: one forecast period's row, cell by cell in the mode's column
// order. Called by the list machinery with g_csLocations and the view's lock held, on the row's
// picture (background, text colour and a size -9 font already there).
#include <algorithm>
#include <cmath>
#include <cwchar>

#include "core/date_time.h"
#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/string_ids.h"
#include "core/units_options.h"
#include "core/view_settings.h"
#include "graphics/icon_set_options.h"
#include "graphics/my_font.h"
#include "graphics/resource_ids.h"
#include "graphics/resource_library.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/sys/locale.h"
#include "platform/sys/wformat.h"
#include "views/forecast_cells.h"
#include "views/nb_console_view_forecast.h"
#include "weatherdata/derived_weather.h"
#include "weatherdata/moon_phase.h"
#include "weatherdata/sun_times.h"
#include "weatherdata/units.h"
#include "weatherdata/weather_forecast.h"

namespace {

constexpr int kDateChars = 64;
constexpr COLORREF kSunriseColour = 0x006699;
constexpr int kMinutesPerDay = 24 * 60;

int HighX(int n) { return g_isHighDpi ? ScaleX(n) : n; }
int HighY(int n) { return g_isHighDpi ? ScaleY(n) : n; }

// A time of day of so many minutes (at most 23:59).
SYSTEMTIME TimeOfDayOfMinutes(int minutes) {
  // A SYSTEMTIME has no hour 24, so a full day of 1440 minutes becomes 23:59. In between, 615
  // minutes gives 10:15.
  minutes = std::clamp(minutes, 0, kMinutesPerDay - 1);
  SYSTEMTIME t{};
  t.wHour = static_cast<WORD>(minutes / 60);
  t.wMinute = static_cast<WORD>(minutes % 60);
  return t;
}

// FormatDateTime kind 0 of a time; false (nothing written) for year 0.
bool FormatSunTime(const SYSTEMTIME& time, wchar_t* out, int capacity) {
  // Year 0 marks an event without a time. The buffer is then left unset, so callers must not draw
  // it after a false result.
  if (time.wYear == 0) return false;
  FormatDateTime(&time, out, capacity, 0);
  return true;
}

// What one row paints with: its rectangle, the middle, the font's line height and the icons.
struct RowFrame {
  RECT row;
  int middle;
  int lineHeight;
  // May be null when no icon set is available; the painting code here checks it before use.
  CSelectedIconAttributes* set;
  int iconSize;
  // Offsets from the row's left edge, not from the DC's origin; Cell adds row.left.
  int left[kForecastColumns];
  int width[kForecastColumns];

  // A cell after column 0: 4 right of the previous column's end, its column's width less 4.
  RECT Cell(int column) const {
    // With a column at 100 that is 80 wide, and no scaling, the cell runs from 104 to 180, where
    // the next column starts.
    const int start = row.left + left[column];
    return RECT{start + ScaleX(4), row.top, start + width[column], row.bottom};
  }
  RECT Upper(const RECT& cell) const { return UpperBand(cell.left, cell.right, middle, lineHeight); }
  RECT Lower(const RECT& cell) const { return LowerBand(cell.left, cell.right, middle, lineHeight); }
};

constexpr UINT kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr UINT kCentredTop = DT_CENTER | DT_TOP | DT_SINGLELINE;
constexpr UINT kCentredBottom = DT_CENTER | DT_BOTTOM | DT_SINGLELINE;

// Takes the temperature separately from the record, so a day's high and low can each be combined
// with the same wind and humidity.
CMeasurement FeelsLike(const CMeasurement& temperature, const CWeatherRecord& record) {
  return CalculateFeelsLike(temperature, record.wind, record.GetHumidity());
}

// Text 1 and text 2 of the temperature cell: the temperature (a day's high and low pair) and the
// feels-like temperature in the same form.
void TemperatureTexts(const CWeatherRecord& record, wchar_t* first, wchar_t* second) {
  // A record without a time covers a whole day and has a high and a low; a timed record has one
  // temperature.
  if (!record.hasTime) {
    FormatUserTemperaturePair(record.high, record.low, first, kCellTextChars);
    FormatUserTemperaturePair(FeelsLike(record.high, record), FeelsLike(record.low, record), second,
                              kCellTextChars);
    return;
  }
  FormatUserTemperature(record.temperature, first, kCellTextChars);
  FormatUserTemperature(FeelsLike(record.temperature, record), second, kCellTextChars);
}

// The record's date as the row shows it: in location time when it has a time.
SYSTEMTIME ShownDate(const CWeatherForecast* location, const CWeatherRecord& record) {
  // Works on a copy, so the record keeps its own time. A day record is not converted, because
  // shifting a bare date by the zone offset could land on the neighbouring day.
  SYSTEMTIME time = record.time;
  if (location != nullptr && record.hasTime) location->ToLocationTime(&time);
  return time;
}

RECT DateCell(const RECT& row, int dateWidth) {
  return RECT{row.left, row.top, row.left + dateWidth - ScaleX(2), row.bottom};
}

// The abbreviated day name at the top of the date cell, in the DC's (bold) font.
void DrawDayName(HDC dc, const SYSTEMTIME& time, const RECT& cell) {
  wchar_t text[kDateChars];
  // If no name is available the buffer holds nothing fit to draw, so the top of the cell stays
  // empty.
  if (GetDayName(DayOfWeek(time.wYear, time.wMonth, time.wDay), text, kDateChars, true)) {
    DrawCellText(dc, text, cell, kCentredTop);
  }
}

// The day of the month in the middle and, at the bottom, a timed record's time or the month.
void DrawDayAndMonth(HDC dc, const SYSTEMTIME& time, bool timed, const RECT& cell) {
  wchar_t text[kDateChars];
  const LCID locale = GetDateLocale();
  // GetDateFormatW returns 0 on failure, and the text is then skipped.
  if (GetDateFormatW(locale, 0, &time, L"d", text, kDateChars) > 0) DrawCellText(dc, text, cell, kCentred);
  if (timed) {
    FormatDateTime(&time, text, kDateChars, 0);
    DrawCellText(dc, text, cell, kCentredBottom);
  } else if (GetDateFormatW(locale, 0, &time, L"MMM", text, kDateChars) > 0) {
    DrawCellText(dc, text, cell, kCentredBottom);
  }
}

// Mode 0's temperature cell over the whole row height.
void DrawSummaryTemperatures(HDC dc, const CWeatherRecord& record, const RECT& cell) {
  wchar_t first[kCellTextChars];
  wchar_t second[kCellTextChars];
  TemperatureTexts(record, first, second);
  DrawCellText(dc, first, cell, kCentredTop);
  // When the feels-like text already occurs in the temperature text, for instance because both
  // read the same, it is not drawn a second time.
  if (std::wcsstr(first, second) == nullptr) DrawCellText(dc, second, cell, kCentred);
  // A negative probability means there is none to show, while 0 is drawn as a real value. A value
  // of 40 gives "40%" followed by the rain title.
  if (record.rainProbability >= 0) {
    CSharedString rain;
    LoadStringResToString(IDS_COL_RAIN, rain);
    wchar_t text[kCellTextChars];
    plat::Format(text, kCellTextChars, L"%d%% %s", record.rainProbability, rain.GetBuffer());
    DrawCellText(dc, text, cell, kCentredBottom);
  }
}

// Mode 1's temperatures: the pair above the feels-like, or the pair alone when they read alike.
void DrawDetailTemperatures(HDC dc, const CWeatherRecord& record, const RowFrame& frame, const RECT& cell) {
  wchar_t first[kCellTextChars];
  wchar_t second[kCellTextChars];
  TemperatureTexts(record, first, second);
  // A single centred line replaces the two bands if the feels-like text would add nothing.
  if (std::wcsstr(first, second) != nullptr) {
    DrawCellText(dc, first, cell, kCentred);
    return;
  }
  DrawCellText(dc, first, frame.Upper(cell), kCentred);
  DrawCellText(dc, second, frame.Lower(cell), kCentred);
}

void DrawPercentCell(HDC dc, int value, const RECT& cell) {
  wchar_t text[kCellTextChars];
  DrawCellText(dc, FormatPercent(value, text, kCellTextChars), cell, kCentred);
}

void DrawPressureCell(HDC dc, const CWeatherRecord& record, const RowFrame& frame, const RECT& cell) {
  if (!record.pressure.IsValid()) {
    DrawCellText(dc, kMissingValue, cell, kCentred);
    return;
  }
  wchar_t text[kCellTextChars];
  FormatPressure(record.pressure, g_unitsOptions.PressureUnits, true, record.GetPressureTendency(), false,
                 text, kCellTextChars);
  DrawCellText(dc, text, frame.Upper(cell), kCentred);
  // The buffer is reused for the unit name, which works because the value has already been drawn.
  GetPressureUnitName(g_unitsOptions.PressureUnits, text, kCellTextChars);
  DrawCellText(dc, text, frame.Lower(cell), kCentred);
}

// A timed record's value centred, a day record's pair split over the two bands.
void DrawSplitCell(HDC dc, const CWeatherRecord& record, const CMeasurement& timed, const CMeasurement& high,
                   const CMeasurement& low, const RowFrame& frame, const RECT& cell) {
  wchar_t text[kCellTextChars];
  // The unused arguments still have to be passed: a timed record ignores high and low, a day
  // record ignores the timed value.
  if (record.hasTime) {
    DrawCellText(dc, FormatUserTemperature(timed, text, kCellTextChars), cell, kCentred);
    return;
  }
  DrawCellText(dc, FormatUserTemperature(high, text, kCellTextChars), frame.Upper(cell), kCentred);
  DrawCellText(dc, FormatUserTemperature(low, text, kCellTextChars), frame.Lower(cell), kCentred);
}

// One text of the sun panel in a 60 px box from (x, y) down to the row's bottom.
void DrawSunText(HDC dc, const wchar_t* text, int x, int y, int bottom, UINT align) {
  // The box starts at x whatever the alignment, so right-aligned text ends 60 units further on: a
  // text placed at 75 ends at 135.
  const RECT box{x, y, x + HighX(60), bottom};
  DrawCellText(dc, text, box, align | DT_TOP | DT_SINGLELINE);
}

// Civil twilight of the date at the location, in location time.
SYSTEMTIME Twilight(const CWeatherForecast& location, const SYSTEMTIME& date, bool morning) {
  SYSTEMTIME t = GetSunEventTime(location.Latitude, location.Longitude, date, morning, 1);
  // The event time is shifted from UTC by the zone in hours, so 5.5 becomes 330 minutes. Year 0 is
  // left alone, since it must still read as no event in FormatSunTime.
  if (t.wYear != 0) AddToSystemTime(&t, 0, 0, 0, 0, static_cast<int>(location.Timezone * 60.0f));
  return t;
}

// Reads sunrise, sunset and solar noon from the location, so CalcSunTimes must have run for this
// record's date first; DrawRow does that for each row.
void DrawSunCell(HDC dc, const CWeatherForecast& location, const CWeatherRecord& record,
                 const RowFrame& frame, const RECT& cell) {
  const int x = cell.left;
  const int offset = g_isHighDpi ? ScaleY(18) - 1 : 18;
  // Centres the panel on the row's middle but keeps it from starting above the row: with the
  // middle at 30 and an offset of 18 it starts at 12.
  const int y = std::max(static_cast<int>(frame.row.top), frame.middle - offset);
  DrawResourceImage(dc, x, y, IDR_SUN_CELL, true);
  // Sun times mean nothing without coordinates, so an unknown position is treated like events that
  // do not occur.
  const bool known = location.HasPosition();
  const int bottom = frame.row.bottom;
  wchar_t text[kDateChars];
  // The colour changes three times below; the previous one is kept and put back at the end for the
  // cells painted afterwards.
  const COLORREF previous = SetTextColor(dc, kSunriseColour);
  if (known && FormatSunTime(location.sunrise, text, kDateChars)) {
    DrawSunText(dc, text, x + HighX(20), y + HighY(2), bottom, DT_LEFT);
  } else {
    // A missing sunrise shows the placeholder, but a missing sunset or twilight stays blank, so
    // the panel does not fill up with placeholders.
    DrawSunText(dc, kMissingValue, x + HighX(20), y + HighY(2), bottom, DT_LEFT);
  }
  if (known && FormatSunTime(location.sunset, text, kDateChars)) {
    DrawSunText(dc, text, x + HighX(75), y + HighY(2), bottom, DT_RIGHT);
  }
  SetTextColor(dc, RGB(255, 255, 255));
  if (known && FormatSunTime(Twilight(location, record.time, true), text, kDateChars)) {
    DrawSunText(dc, text, x + HighX(20), y + HighY(25), bottom, DT_LEFT);
  }
  if (known && FormatSunTime(Twilight(location, record.time, false), text, kDateChars)) {
    DrawSunText(dc, text, x + HighX(75), y + HighY(25), bottom, DT_RIGHT);
  }
  SetTextColor(dc, RGB(0, 0, 0));
  if (known && FormatSunTime(location.solarNoon, text, kDateChars)) {
    DrawSunText(dc, text, x + HighX(50), y + HighY(18), bottom, DT_CENTER);
  } else {
    DrawSunText(dc, kMissingValue, x + HighX(50), y + HighY(18), bottom, DT_CENTER);
  }
  SetTextColor(dc, previous);
}

void DrawMoonCell(HDC dc, const CWeatherRecord& record, bool dayNow, const RowFrame& frame,
                  const RECT& cell) {
  const int rowHeight = frame.row.bottom - frame.row.top;
  if (frame.set != nullptr) {
    // The icon is centred in a square as wide as the row is high; the phase text starts where that
    // square ends.
    frame.set->DisplayIcon(dc, cell.left + rowHeight / 2, frame.middle, 0, dayNow, false, &record.time, false,
                           -1, nullptr);
  }
  CSharedString phase;
  LoadStringResToString(static_cast<UINT>(GetMoonPhaseTextId(record.time)), phase);
  DrawWrappedCentred(dc, phase, RECT{cell.left + rowHeight, frame.row.top, cell.right, frame.row.bottom});
}

// Day and night length at the location for the record's date (sun times already computed).
void DrawDayLengths(HDC dc, const CWeatherForecast& location, const CWeatherRecord& record,
                    const RECT& dayCell, const RECT& nightCell) {
  SYSTEMTIME sunset = location.sunset;
  SYSTEMTIME sunrise = location.sunrise;
  // A positive result is the time from sunrise to sunset. Anything else is taken as a date on
  // which the sun does not rise and set.
  const float minutes = MinutesBetween(&sunset, &sunrise);
  const bool polarSummer = IsPolarSummer(location.Latitude, record.time);
  int day = 0;
  int night = 0;
  if (minutes > 0.0f) {
    // Adding 0.5 rounds to whole minutes: 615.4 gives a day of 615 and a night of 825, that is
    // 10:15 and 13:45.
    day = static_cast<int>(minutes + 0.5f);
    night = static_cast<int>(static_cast<float>(kMinutesPerDay) - minutes + 0.5f);
  } else {
    // With no sunrise and sunset the season decides: polar summer gives a day of 23:59 and a night
    // of 0, and otherwise the reverse.
    day = polarSummer ? kMinutesPerDay - 1 : 0;
    night = polarSummer ? 0 : kMinutesPerDay - 1;
  }
  wchar_t text[kDateChars];
  SYSTEMTIME length = TimeOfDayOfMinutes(day);
  DrawCellText(dc, FormatDateTime(&length, text, kDateChars, 16), dayCell, kCentred);
  length = TimeOfDayOfMinutes(night);
  DrawCellText(dc, FormatDateTime(&length, text, kDateChars, 16), nightCell, kCentred);
}

}  // namespace

// Lays out the columns from the list's present widths, paints the date cell and then the cells of
// the current mode. The fonts and sun times are set up in between, so the order of the steps
// matters.
void CNBConsoleViewForecast::DrawRow(HDC dc, const CWeatherRecord* record, const RECT& rect, bool dayNow) {
  if (child == nullptr || record == nullptr) return;
  // Serves the day name alone; the smaller font made further down takes over for the rest of the
  // row.
  TMyFont bold(dc, -9.0f, FW_BOLD);
  if (!record->IsValid()) return;
  RowFrame frame{};
  frame.row = rect;
  frame.middle = (rect.top + rect.bottom) / 2;
  frame.lineHeight = font.font != nullptr ? font.lineHeight : ScaleY(8);
  // The leading :: is needed because the view's own GetIconSet hides the free function that
  // returns the icon set.
  frame.set = ::GetIconSet(GetListIconSet());
  frame.iconSize = frame.set != nullptr ? frame.set->GetSize() : 0;
  if (mode == kForecastSummary || mode == kForecastDetails)
    frame.iconSize = std::max(frame.iconSize, ScaleX(30));
  int x = 0;
  for (int i = 0; i < kForecastColumns; ++i) {
    frame.left[i] = x;
    // Widths come from the list itself, so the cells follow its real columns. Widths of 35, 80 and
    // 60 give left edges at 0, 35 and 115.
    frame.width[i] = static_cast<int>(SendMessageW(child, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
    x += frame.width[i];
  }

  const SYSTEMTIME shown = ShownDate(location, *record);
  const RECT dateCell = DateCell(rect, frame.width[0]);
  // Year 0 means there is no usable date, so the date cell stays empty while the rest of the row
  // is painted.
  if (shown.wYear != 0) DrawDayName(dc, shown, dateCell);
  TMyFont small(dc, -8.0f, FW_NORMAL);
  if (shown.wYear != 0) DrawDayAndMonth(dc, shown, record->hasTime, dateCell);
  // Stores the sun times of this row's date in the shared location, overwriting those of the row
  // painted before. It must come before DrawSunCell and DrawDayLengths, which read them.
  if (location != nullptr) location->CalcSunTimes(record->time);
  // A day record has no hour to test, so it gets the daytime icon and wording.
  const bool day = record->hasTime && location != nullptr ? location->IsDaytime(&record->time) : true;
  const int rowHeight = rect.bottom - rect.top;

  switch (mode) {
    case kForecastSummary:
      DrawWeatherCell(dc, frame.set, *record, day, frame.Cell(1), frame.middle, frame.iconSize, true, 0);
      DrawSummaryTemperatures(dc, *record, frame.Cell(2));
      break;
    case kForecastDetails: {
      // Rain and humidity sit side by side in both layouts: columns 1 and 2 in the plain one, 4
      // and 5 after the three extra cells. SetupColumns uses the same numbers.
      int column = 1;
      if (extendedDetails) {
        DrawWeatherCell(dc, frame.set, *record, day, frame.Cell(1), frame.middle, frame.iconSize, false, 0);
        DrawWindCell(dc, frame.set, *record, frame.Cell(2), rect.top, rowHeight, frame.middle,
                     frame.lineHeight);
        DrawDetailTemperatures(dc, *record, frame, frame.Cell(3));
        column = 4;
      }
      DrawPercentCell(dc, record->rainProbability, frame.Cell(column));
      DrawPercentCell(dc, record->GetHumidity(), frame.Cell(column + 1));
      if (!extendedDetails) {
        DrawWindCell(dc, frame.set, *record, frame.Cell(3), rect.top, rowHeight, frame.middle,
                     frame.lineHeight);
        // The pressure column exists only if some listed record has a pressure; a row without one
        // then shows the placeholder.
        if (hasPressure) DrawPressureCell(dc, *record, frame, frame.Cell(4));
      } else if (hasPressure) {
        DrawPressureCell(dc, *record, frame, frame.Cell(6));
      }
      break;
    }
    case kForecastSunMoon:
      if (location != nullptr) {
        DrawSunCell(dc, *location, *record, frame, frame.Cell(1));
        DrawDayLengths(dc, *location, *record, frame.Cell(3), frame.Cell(4));
      }
      // The moon needs just the record's date and dayNow, so it is painted even without a
      // location.
      DrawMoonCell(dc, *record, dayNow, frame, frame.Cell(2));
      break;
    default: {
      const RECT weather = frame.Cell(1);
      if (frame.set != nullptr) {
        frame.set->DisplayIcon(dc, weather.left + rowHeight / 2, frame.middle, record->iconCode, day, true,
                               nullptr, false, -1, nullptr);
      }
      wchar_t text[kCellTextChars];
      ConditionText(record->conditionCode, day, text, kCellTextChars);
      // The text starts right of the icon, level with its top, and wraps. Without an icon set
      // iconSize is 0, so the text begins at the cell's left edge and the row's middle.
      DrawCellText(
          dc, text,
          RECT{weather.left + frame.iconSize, frame.middle - frame.iconSize / 2, weather.right, rect.bottom},
          DT_CENTER | DT_WORDBREAK);
      DrawWindCell(dc, frame.set, *record, frame.Cell(2), rect.top, rowHeight, frame.middle,
                   frame.lineHeight);
      DrawSplitCell(dc, *record, record->temperature, record->high, record->low, frame, frame.Cell(3));
      // The feels-like column repeats the form of the temperature column, so a day record's high
      // and low stay on the same bands in both.
      DrawSplitCell(dc, *record, FeelsLike(record->temperature, *record), FeelsLike(record->high, *record),
                    FeelsLike(record->low, *record), frame, frame.Cell(4));
      DrawPercentCell(dc, record->GetHumidity(), frame.Cell(5));
      break;
    }
  }
}
