// CNBConsoleViewForecasts::DrawRow: a location's row in the mode's columns, or the chart row of
// coloured bars. Called by the list machinery with g_csLocations and the view's lock held, on
// the row's picture (background, text colour and a size -9 font already there).
#include <algorithm>
#include <cwchar>
#include <vector>

#include "core/date_time.h"
#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/string_ids.h"
#include "core/units_options.h"
#include "graphics/forecast_graph.h"
#include "graphics/icon_set_options.h"
#include "graphics/my_font.h"
#include "graphics/resource_ids.h"
#include "graphics/resource_library.h"
#include "graphics/selected_icon_attributes.h"
#include "graphics/wind_compass.h"
#include "platform/gdi/scoped_gdi.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wcrt.h"
#include "platform/sys/wformat.h"
#include "views/forecast_cells.h"
#include "views/nb_console_view_forecasts.h"
#include "views/view_helpers.h"
#include "views/wait_cursor.h"
#include "weatherdata/derived_weather.h"
#include "weatherdata/temperature.h"
#include "weatherdata/units.h"
#include "weatherdata/weather_forecast.h"

namespace {

// DT_VCENTER and DT_BOTTOM take effect just together with DT_SINGLELINE, so that flag has to stay
// in a set that uses them.
constexpr UINT kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr UINT kCentredTop = DT_CENTER | DT_TOP | DT_SINGLELINE;
constexpr UINT kCentredBottom = DT_CENTER | DT_BOTTOM | DT_SINGLELINE;
constexpr UINT kRightCentred = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
constexpr int kTimeChars = 64;
constexpr int kGraphDays = 11;

// The list's column edges.
struct ColumnEdges {
  // Left edges count from the row's own left, so the rectangles below add row.left.
  int left[kForecastsColumns] = {};
  int width[kForecastsColumns] = {};

  // Asks the list for its widths at construction, so an object fits one paint and goes stale once
  // a column is resized. Lefts are running sums: widths 80, 50 and 50 give lefts 0, 80 and 130.
  explicit ColumnEdges(HWND list) {
    int x = 0;
    for (int i = 0; i < kForecastsColumns; ++i) {
      left[i] = x;
      width[i] = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
      x += width[i];
    }
  }
  // Column 1 at its full width; each further cell 4 right of the previous column's end.
  RECT Cell(int column, const RECT& row) const {
    // With a left of 130, a width of 50 and a scaled gap of 4, column 2 of a row at 0 runs from
    // 134 to 180: the gap is taken from the cell's width and the right edge stays.
    const int start = row.left + left[column] + (column == 1 ? 0 : ScaleX(4));
    return RECT{start, row.top, row.left + left[column] + width[column], row.bottom};
  }
  // A day column at its full width.
  RECT Day(int column, const RECT& row) const {
    return RECT{row.left + left[column], row.top, row.left + left[column] + width[column], row.bottom};
  }
};

// UTC, not the machine's local time: LocationToday converts it, while the daytime and graph calls
// take it as it is.
SYSTEMTIME UtcNow() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return now;
}

// The location's date now (time of day cleared).
SYSTEMTIME LocationToday(const CWeatherForecast& location) {
  // The conversion comes before the clearing: at 23:30 UTC a place two hours ahead is already in
  // the next day, which a time cleared first would miss.
  SYSTEMTIME today = UtcNow();
  location.ToLocationTime(&today);
  today.wHour = today.wMinute = today.wSecond = today.wMilliseconds = 0;
  return today;
}

// Stops at the first source that reports something, so the expiry check does not run while there
// is a current message.
bool HasAlert(CWeatherForecast& location) {
  if (!location.GetAlertCurrentMsg(-1).IsEmpty()) return true;
  if (location.CheckAlertForecastMsgExpiry()) return true;
  return !location.GetAlertMsg(-1).IsEmpty();
}

void DrawTemperatureBands(HDC dc, const CMeasurement& first, const CMeasurement& second, const RECT& upper,
                          const RECT& lower) {
  // One buffer serves both lines, which works because the first text is drawn before the second is
  // formatted.
  wchar_t text[kCellTextChars];
  DrawCellText(dc, FormatUserTemperature(first, text, kCellTextChars), upper, kCentred);
  DrawCellText(dc, FormatUserTemperature(second, text, kCellTextChars), lower, kCentred);
}

// Mode 2's cells after the weather and the temperature: wind, humidity and dew point, pressure,
// visibility.
void DrawCurrentDetails(HDC dc, CSelectedIconAttributes* set, const CWeatherRecord& record,
                        const ColumnEdges& columns, const RECT& rect, int middle, int lineHeight) {
  // The wind cell gets the row's full height; the cells after it put two lines of text in the
  // bands above and below the middle.
  DrawWindCell(dc, set, record, columns.Cell(3, rect), rect.top, rect.bottom - rect.top, middle, lineHeight);
  wchar_t text[kCellTextChars];
  const RECT humidity = columns.Cell(4, rect);
  DrawCellText(dc, FormatPercent(record.GetHumidity(), text, kCellTextChars),
               UpperBand(humidity.left, humidity.right, middle, lineHeight), kCentred);
  const CMeasurement dewPoint = record.GetDewPoint();
  // A dew point that rounds below -99 counts as missing, like an invalid one: -99 is still shown,
  // -100 is not. Validity is tested first, so an invalid value is not rounded.
  if (!dewPoint.IsValid() || CTemperature(dewPoint).GetRounded(0) < -99) {
    plat::CopyBounded(text, kCellTextChars, kMissingValue);
  } else {
    FormatUserTemperature(dewPoint, text, kCellTextChars);
  }
  DrawCellText(dc, text, LowerBand(humidity.left, humidity.right, middle, lineHeight), kCentred);

  const RECT pressure = columns.Cell(5, rect);
  // Both branches leave the lower line in text for the shared draw below: the unit's name with a
  // value, the missing mark without one. The value has to be drawn before text is reused for the
  // unit.
  if (record.pressure.IsValid()) {
    FormatPressure(record.pressure, g_unitsOptions.PressureUnits, true, record.GetPressureTendency(), false,
                   text, kCellTextChars);
    DrawCellText(dc, text, UpperBand(pressure.left, pressure.right, middle, lineHeight), kCentred);
    GetPressureUnitName(g_unitsOptions.PressureUnits, text, kCellTextChars);
  } else {
    DrawCellText(dc, kMissingValue, UpperBand(pressure.left, pressure.right, middle, lineHeight), kCentred);
    plat::CopyBounded(text, kCellTextChars, kMissingValue);
  }
  DrawCellText(dc, text, LowerBand(pressure.left, pressure.right, middle, lineHeight), kCentred);

  const RECT visibility = columns.Cell(6, rect);
  if (record.visibility.IsValid()) {
    record.visibility.FormatVisibility(g_unitsOptions.DistanceUnits, false, text, kCellTextChars);
  } else {
    plat::CopyBounded(text, kCellTextChars, kMissingValue);
  }
  DrawCellText(dc, text, UpperBand(visibility.left, visibility.right, middle, lineHeight), kCentred);
  // Unlike the pressure cell, this one shows the unit even when the value is missing.
  GetDistanceUnitName(g_unitsOptions.DistanceUnits, text, kCellTextChars);
  DrawCellText(dc, text, LowerBand(visibility.left, visibility.right, middle, lineHeight), kCentred);
}

// One day cell of modes 3, 4, 5, 7 and 8.
void DrawDayCell(HDC dc, int mode, CWeatherForecast& location, const CWeatherRecord& record,
                 CSelectedIconAttributes* set, const RECT& cell) {
  const int middle = (cell.top + cell.bottom) / 2;
  // A cell from 0 to 40 with a scaled margin of 4 gives an upper half of 4 to 20 and a lower one
  // of 20 to 36.
  const RECT upper{cell.left, cell.top + ScaleY(4), cell.right, middle};
  const RECT lower{cell.left, middle, cell.right, cell.bottom - ScaleY(4)};
  wchar_t text[kCellTextChars];
  switch (mode) {
    case kForecastsHighLow: {
      TMyFont bold(dc, -9.0f, FW_BOLD);
      DrawTemperatureBands(dc, record.high, record.low, upper, lower);
      return;
    }
    case kForecastsRain:
    case kForecastsHumidity: {
      // Two buffers besides text, because the combined string needs the high and the low at the
      // same time.
      wchar_t high[kCellTextChars];
      wchar_t low[kCellTextChars];
      FormatUserTemperature(record.high, high, kCellTextChars);
      FormatUserTemperature(record.low, low, kCellTextChars);
      plat::Format(text, kCellTextChars, L"%s/%s", high, low);
      DrawCellText(dc, text, upper, kCentred);
      // The two modes differ just in this number. A negative one means there is no value and
      // leaves the lower half empty, while 0 is drawn.
      const int percent = mode == kForecastsRain ? record.rainProbability : record.GetHumidity();
      if (percent >= 0) {
        // Made after the temperatures are drawn, so that they keep the row's normal weight.
        TMyFont bold(dc, -9.0f, FW_BOLD);
        DrawCellText(dc, FormatPercent(percent, text, kCellTextChars), lower, kCentred);
      }
      return;
    }
    case kForecastsWind: {
      const POINT centre{(cell.left + cell.right) / 2, middle};
      DrawWindCompass(dc, set, centre, true, record.wind, record.windDirection);
      return;
    }
    default: {
      if (!location.HasPosition()) return;
      // Leaves its results in the location's own fields, read just below. The next day's cell
      // overwrites them, so drawing them cannot be put off.
      location.CalcSunTimes(record.time);
      const auto timeText = [&](const SYSTEMTIME& t) {
        // A year of 0 stands for no time and gives the missing mark. Otherwise the result points
        // into text, so each string has to be drawn before the next call.
        if (t.wYear == 0) return static_cast<const wchar_t*>(kMissingValue);
        FormatDateTime(&t, text, kCellTextChars, 0);
        return static_cast<const wchar_t*>(text);
      };
      // Three lines share the cell through overlapping rectangles, each centred vertically. With a
      // cell from 0 to 40 and a scaled 3, the centres lie at about 8, 20 and 31; noon gets the
      // middle because its rectangle spans the whole height.
      const RECT top{cell.left, cell.top - ScaleY(3), cell.right, middle};
      const RECT whole{cell.left, cell.top - ScaleY(3), cell.right, cell.bottom + ScaleY(3)};
      const RECT bottom{cell.left, middle, cell.right, cell.bottom + ScaleY(3)};
      DrawCellText(dc, timeText(location.sunrise), top, kRightCentred);
      DrawCellText(dc, timeText(location.solarNoon), whole, kRightCentred);
      DrawCellText(dc, timeText(location.sunset), bottom, kRightCentred);
      return;
    }
  }
}

}  // namespace

// The item's lParam picks the painter: a location pointer leads to DrawLocationRow, zero to the
// chart, or to a blank row in a mode without one. An item that cannot be read is left as bare
// background.
void CNBConsoleViewForecasts::DrawRow(HDC dc, int item, bool focused, const RECT& rect) {
  LVITEMW entry{};
  entry.mask = LVIF_PARAM;
  entry.iItem = item;
  if (child == nullptr || !SendMessageW(child, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry))) return;
  if (entry.lParam == 0) {
    if (HasChartRow()) DrawChartRow(dc, rect);
    return;
  }
  CWaitCursor cursor;
  cursor.Show();
  DrawLocationRow(dc, item, focused, rect);
  cursor.Restore();
}

// Draws the name and time, then what the mode shows: the summary, current and graph modes finish
// in the switch, the others go on to the day columns. Relies on DrawRow having found a non-zero
// lParam, which is dereferenced here.
void CNBConsoleViewForecasts::DrawLocationRow(HDC dc, int item, bool focused, const RECT& rect) {
  LVITEMW entry{};
  entry.mask = LVIF_PARAM;
  entry.iItem = item;
  SendMessageW(child, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry));
  CWeatherForecast& location = *reinterpret_cast<CWeatherForecast*>(entry.lParam);
  const ColumnEdges columns(child);
  const int middle = (rect.top + rect.bottom) / 2;
  // Without a list font there is no line height to use, so a scaled 8 stands in.
  const int lineHeight = font.font != nullptr ? font.lineHeight : ScaleY(8);

  // Column 0: the name above the location's time.
  int nameTop = rect.top + ScaleY(4);
  int timeBottom = rect.bottom - ScaleY(4);
  // Sun mode grows by the same scaled 3 as its day cells in DrawDayCell, so the name column and
  // the sun times spread over the same height.
  if (mode == kForecastsToday) {
    nameTop = rect.top;
    timeBottom = rect.bottom;
  } else if (mode == kForecastsSun) {
    nameTop = rect.top - ScaleY(3);
    timeBottom = rect.bottom + ScaleY(3);
  }
  const int nameRight = rect.left + columns.width[0];
  SYSTEMTIME now = UtcNow();
  if (location.HasPosition()) {
    location.CalcSunTimes(LocationToday(location));
    location.CheckDayNightChange();
  }
  // Stays empty in the two current modes, so their rows show no clock time.
  wchar_t time[kTimeChars] = {};
  if (mode != kForecastsCurrent && mode != kForecastsCurrentDetails) {
    FormatLocationTimeNow(location, time, kTimeChars);
  }
  COLORREF previous = GetTextColor(dc);
  // A focused row keeps the highlight text colour. Otherwise the name takes the colour of the
  // location's bars: item 1 uses kChartColours[0], the entry DrawChartRow uses for its first
  // location. Rows after kChartLocations have no bars and get plain window text.
  if (HasChartRow() && !focused) {
    const int place = item;  // row 1 is the first location
    SetTextColor(dc, place >= 1 && place <= kChartLocations ? kChartColours[place - 1]
                                                            : GetSysColor(COLOR_WINDOWTEXT));
  }
  DrawWrappedCentred(dc, location.CityName, RECT{rect.left, nameTop, nameRight, middle});
  DrawCellText(dc, time, RECT{rect.left, middle, nameRight, timeBottom}, kCentred);
  SetTextColor(dc, previous);
  // A focused row arrives with the highlight text colour, which the graph modes drop for what
  // follows. It is not put back here, as PaintRowPicture resets the colour after the row.
  if (mode == kForecastsIconGraph || mode == kForecastsTemperatureGraph) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  }

  CSelectedIconAttributes* set = ::GetIconSet(GetListIconSet());
  // A missing or small icon set still reserves a scaled 30: at a scale of 1, size 24 gives 30 and
  // size 48 stays 48.
  const int iconSize = std::max(set != nullptr ? set->GetSize() : 0, ScaleX(30));
  wchar_t text[kCellTextChars];
  switch (mode) {
    case kForecastsToday: {
      // A source of 0, or no record for the first date, leaves the row with just its name and
      // time.
      if (location.ForecastSource == 0) break;
      const CWeatherRecord* record = location.forecast.FindFirstForDate(&firstDate);
      if (record == nullptr) break;
      const RECT weather = columns.Cell(1, rect);
      DrawWeatherCell(dc, set, *record, true, weather, middle, iconSize, true, ScaleX(4));
      // Drawn after the weather cell, so that the icon does not cover the marker.
      if (HasAlert(location))
        DrawResourceImage(dc, weather.left + iconSize / 2, middle, IDR_ALERT_MARKER, true);
      const RECT cell = columns.Cell(2, rect);
      // Three lines in one cell: the high at the top, the low centred on the whole cell, the rain
      // chance at the bottom. A negative chance drops the third line without moving the others.
      DrawCellText(dc, FormatUserTemperature(record->high, text, kCellTextChars),
                   RECT{cell.left, cell.top, cell.right, middle}, kCentredTop);
      DrawCellText(dc, FormatUserTemperature(record->low, text, kCellTextChars), cell, kCentred);
      if (record->rainProbability >= 0) {
        CSharedString rain;
        LoadStringResToString(IDS_COL_RAIN, rain);
        plat::Format(text, kCellTextChars, L"%d%% %s", record->rainProbability, rain.GetBuffer());
        DrawCellText(dc, text, cell, kCentredBottom);
      }
      break;
    }
    case kForecastsCurrent:
    case kForecastsCurrentDetails: {
      if (location.CurrentConditionsSource == 0) break;
      const CWeatherRecord* record = location.GetActiveCurrentRecord();
      if (record == nullptr || !record->valid) break;
      const bool day = location.IsDaytime(&now);
      const bool details = mode == kForecastsCurrentDetails;
      DrawWeatherCell(dc, set, *record, day, columns.Cell(1, rect), middle, iconSize, !details, ScaleX(4));
      const RECT cell = columns.Cell(2, rect);
      if (details) {
        // Details mode uses the same bands as the columns after it, so both lines run level across
        // the row; the plain mode spreads its two values over the row's halves.
        DrawTemperatureBands(dc, record->temperature, GetFeelsLike(*record),
                             UpperBand(cell.left, cell.right, middle, lineHeight),
                             LowerBand(cell.left, cell.right, middle, lineHeight));
        DrawCurrentDetails(dc, set, *record, columns, rect, middle, lineHeight);
      } else {
        DrawTemperatureBands(dc, record->temperature, GetFeelsLike(*record),
                             RECT{cell.left, rect.top + ScaleY(4), cell.right, middle},
                             RECT{cell.left, middle, cell.right, rect.bottom - ScaleY(4)});
      }
      break;
    }
    case kForecastsIconGraph:
    case kForecastsTemperatureGraph: {
      // The graph ignores the day column edges and takes the whole width right of the name.
      const RECT area{rect.left + columns.width[0], rect.top, rect.right, rect.bottom};
      SYSTEMTIME end = now;
      AddToSystemTime(&end, 0, 0, kGraphDays, 0, 0);
      int highest = 0;
      int lowest = 0;
      GetGraphTemperatureRange(&location, now, &end, &highest, &lowest);
      DrawFrameRect(dc, area, 0);
      DrawGraphBackground(&location, dc, area, now, end);
      if (mode == kForecastsIconGraph) {
        const RECT strip{area.left, area.top, area.right, area.top + (set != nullptr ? set->GetSize() : 0)};
        DrawGraphIcons(&location, dc, strip, now, end, false, set);
      } else {
        // Bars and line get the same rectangle, period and range, so that they agree in scale; the
        // line comes second to lie on top.
        const RECT bars{area.left, area.top, area.right, area.bottom - ScaleY(10)};
        DrawGraphTemperatureBars(&location, dc, bars, now, end, highest, lowest);
        DrawGraphTemperatureLine(&location, dc, bars, now, end, highest, lowest, RGB(0, 0, 0));
      }
      break;
    }
    default:
      break;
  }
  // Depends on the order of the mode numbers: a new mode numbered below kForecastsHighLow never
  // reaches the day columns.
  if (mode < kForecastsHighLow || mode == kForecastsIconGraph || mode == kForecastsTemperatureGraph) return;

  // The day columns: the first record of the first date, then one column per day record.
  CWeatherRecord* record = location.forecast.FindFirstForDate(&firstDate);
  if (record == nullptr) return;
  const SYSTEMTIME today = LocationToday(location);
  // A first record two days after firstDate starts in column 3 and leaves the columns before it
  // empty; an earlier one starts in column 1 and is not shown.
  int column = 1 + std::max(0, DaysBetween(&record->time, &firstDate));
  for (; record != nullptr && record->valid && column <= kForecastsDayColumns; ++column) {
    // A day before firstDate or before the location's today takes up its column but stays blank,
    // so later days do not shift left.
    const bool shown = DaysBetween(&record->time, &firstDate) >= 0 && DaysBetween(&record->time, &today) >= 0;
    if (shown) DrawDayCell(dc, mode, location, *record, set, columns.Day(column, rect));
    // Goes on from the record the previous search stopped at, so the loop body must not search
    // this forecast again.
    record = location.forecast.NextDay(1, nullptr);
  }
}

// Picks the locations, finds the value range they share, then draws each location's bars, set side
// by side within a day's column.
void CNBConsoleViewForecasts::DrawChartRow(HDC dc, const RECT& rect) {
  std::vector<CWeatherForecast*> charted;
  // Entry 0 is skipped, since row 1 holds the first location. The cap also bounds the index into
  // kChartColours below.
  for (size_t i = 1; i < rowSources_.size() && charted.size() < kChartLocations; ++i) {
    charted.push_back(rowSources_[i].location);
  }
  const int locationRows = static_cast<int>(rowSources_.size()) - 1;
  // Crossed start values: as long as no high or no low has been found, highest stays below lowest
  // and the method returns before scaling.
  int highest = -1000;
  int lowest = 1000;
  if (mode == kForecastsHighLow) {
    for (CWeatherForecast* location : charted) {
      for (CWeatherRecord* r = location->forecast.FindFirstForDate(&firstDate); r != nullptr;
           r = location->forecast.NextDay(1, nullptr)) {
        if (r->high.IsValid()) highest = std::max(highest, CTemperature(r->high).GetRounded(0));
        if (r->low.IsValid()) lowest = std::min(lowest, CTemperature(r->low).GetRounded(0));
      }
    }
    // Equal values would make the scale divide by zero, so a range of 12 to 12 becomes 12 to 13.
    if (highest == lowest) highest = lowest + 1;
    if (highest < lowest) return;  // nothing to chart
  } else {
    highest = 100;
    lowest = 0;
  }
  const double scale = static_cast<double>(rect.bottom - rect.top) / (highest - lowest);
  const int base = rect.bottom + 1;
  // One to three locations share a scaled 48 per day (1 x 48, 2 x 24, 3 x 16); from four on a bar
  // is 12 wide.
  const int barWidth = locationRows <= 1   ? ScaleX(48)
                       : locationRows == 2 ? ScaleX(24)
                       : locationRows == 3 ? ScaleX(16)
                                           : ScaleX(12);
  const ColumnEdges columns(child);
  // Larger values lie higher, at a smaller y. For a row from 0 to 60 and a range of 0 to 30, scale
  // is 2 and base 61: 30 lands at 1, 15 at 31 and 0 at 61.
  const auto y = [&](double value) { return base - static_cast<int>((value - lowest) * scale); };
  for (size_t k = 0; k < charted.size(); ++k) {
    CWeatherForecast* location = charted[k];
    // Taken per location, since two places can have different dates at the same moment.
    const SYSTEMTIME today = LocationToday(*location);
    plat::ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(kChartColours[k]));
    int j = 0;
    for (CWeatherRecord* r = location->forecast.FindFirstForDate(&firstDate);
         r != nullptr && j < kForecastsDayColumns; r = location->forecast.NextDay(1, nullptr), ++j) {
      // The continue still runs the loop's step, so j advances and the days after a skipped one
      // keep their columns.
      if (DaysBetween(&r->time, &today) < 0 || !r->IsValid()) continue;
      // Column 0 holds the names, hence j + 1. With bars of 24 the second location starts 24 right
      // of the column's edge; the right edge, one short, leaves a pixel free between neighbours.
      const int x = rect.left + columns.left[j + 1] + static_cast<int>(k) * barWidth;
      RECT bar{x, 0, x + barWidth - 1, 0};
      if (mode == kForecastsHighLow) {
        // The bar spans from the low up to the high, so a day with one of them missing gets none.
        if (!r->high.IsValid() || !r->low.IsValid()) continue;
        bar.top = y(CTemperature(r->high).Get(0));
        bar.bottom = y(CTemperature(r->low).Get(0));
      } else {
        const int percent = mode == kForecastsRain ? r->rainProbability : r->GetHumidity();
        // A negative percentage means no value. 0 gives a bar without height, as its top and
        // bottom both land on base.
        if (percent < 0) continue;
        bar.top = y(percent);
        bar.bottom = base;
      }
      FillRect(dc, &bar, brush.Get());
    }
  }
}
