// The cells of a METAR station table row.
#include <algorithm>

#include "core/date_time.h"
#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/units_options.h"
#include "core/view_settings.h"
#include "graphics/icon_numbers.h"
#include "graphics/icon_set_options.h"
#include "graphics/selected_icon_attributes.h"
#include "graphics/wind_compass.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wformat.h"
#include "platform/win/controls.h"
#include "views/forecast_cells.h"
#include "views/metar_list_view.h"
#include "weatherdata/derived_weather.h"
#include "weatherdata/distance.h"
#include "weatherdata/metar_codes.h"
#include "weatherdata/speed.h"
#include "weatherdata/temperature.h"
#include "weatherdata/units.h"
#include "weatherdata/weather_forecast.h"

namespace {

constexpr int kTextChars = 1024;
constexpr int kConditionTextBase = 32000;

// The first group a column shows: a weather group, else (column 2 only) a sky group.
bool FirstGroup(const wchar_t* report, bool weather, bool alternative, MetarGroup* group) {
  if (report == nullptr) return false;
  int position = 0;
  if (weather && NextWeatherGroup(report, &position, alternative, group)) return true;
  // The weather search may have moved position, so the sky search starts from the beginning of the
  // report again.
  position = 0;
  return NextSkyGroup(report, &position, alternative, group);
}

std::wstring ConditionOf(int textId, int conditionCode, bool day) {
  wchar_t text[kTextChars] = {};
  // A group's text id carries its condition code above the base: 32012 gives 12. An id of 0 falls
  // back to the record's own code. Either way the day or night form is chosen afterwards, from the
  // code.
  const int code = textId > 0 ? textId - kConditionTextBase : conditionCode;
  LoadStringRes(static_cast<UINT>(kConditionTextBase + GetDayNightConditionCode(code, day)), text,
                kTextChars);
  return text;
}

// Draws text in rect, vertically centred by its measured height (from the top when taller).
void DrawMeasured(HDC dc, const std::wstring& text, RECT rect, UINT format) {
  // The measuring call overwrites its rectangle, so it gets a copy of the cell's size and rect
  // keeps the real position for drawing.
  RECT measured{0, 0, rect.right - rect.left, rect.bottom - rect.top};
  DrawTextW(dc, text.c_str(), -1, &measured, format | DT_CALCRECT);
  const int height = measured.bottom - measured.top;
  const int rowHeight = rect.bottom - rect.top;
  // A text 20 px high in a 32 px row moves down by 16 - 10 = 6 px. A taller one keeps the row's
  // top, so its first line stays visible.
  if (height <= rowHeight) rect.top = rect.top + rowHeight / 2 - height / 2;
  DrawTextW(dc, text.c_str(), -1, &rect, format);
}

// A text too long for its cell ends in an ellipsis rather than being cut off.
void DrawOneLine(HDC dc, const std::wstring& text, RECT rect, UINT align) {
  DrawTextW(dc, text.c_str(), -1, &rect, align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

// Wraps a raw number as a distance and marks it invalid when the caller found its "unknown" value,
// so that value is not formatted as a real measurement.
CDistance KnownDistance(double value, int unit, bool known, double cap = 0.0) {
  CDistance d(value, unit, cap);
  if (!known) d.SetInvalid(kInvalidDistance, unit);
  return d;
}

}  // namespace

std::wstring MetarListStationText(const CICAOStation& station) {
  // Without a name the code stands alone; otherwise the code and the name take one line each,
  // which DrawRow may shorten to the name.
  if (station.name.IsEmpty()) return station.code;
  return plat::FormatString(L"%s\n%s", station.code, station.name.GetBuffer());
}

std::wstring MetarListTimeText(const CWeatherRecord& record) {
  // Year 0 marks a record without a time, and its cell stays empty.
  if (record.time.wYear == 0) return std::wstring();
  // Both times are converted on copies, so the dates are compared as local days: in a zone two
  // hours ahead, 23:00 UTC already belongs to the next day. The formatting calls below still
  // receive the record's own UTC time.
  SYSTEMTIME local = record.time;
  UtcToLocal(&local);
  SYSTEMTIME today{};
  GetSystemTime(&today);
  UtcToLocal(&today);
  wchar_t first[kTextChars] = {};
  // A record from today needs one line; an older one gets two, built from two formats.
  if (IsSameDate(&local, &today)) return FormatUtcDateTime(&record.time, first, kTextChars, 11);
  wchar_t second[kTextChars] = {};
  FormatUtcDateTime(&record.time, first, kTextChars, 0);
  FormatUtcDateTime(&record.time, second, kTextChars, 6);
  return plat::FormatString(L"%s\n%s", first, second);
}

// Supplies the text of the columns that DrawRow does not draw itself. The case numbers are
// positions in the list's column table, so moving a column there means changing them here as well.
// A column without a case gives an empty text.
std::wstring MetarListValueText(int column, const CICAOStation& station, const CWeatherRecord& record,
                                double locationElevation) {
  wchar_t text[kTextChars] = {};
  const int temperatureUnit = g_unitsOptions.TemperatureUnits;
  switch (column) {
    case 5:
      return FormatTemperature(record.temperature, temperatureUnit, true, true, text, kTextChars);
    case 6:
      return FormatTemperature(GetFeelsLike(record), temperatureUnit, true, true, text, kTextChars);
    case 7:
      return FormatTemperature(
          AdjustTemperatureForElevation(record.temperature, TruncateToInt(locationElevation),
                                        TruncateToInt(station.elevation), record.GetHumidity()),
          temperatureUnit, true, true, text, kTextChars);
    case 8:
      return FormatPressure(record.pressure, g_unitsOptions.PressureUnits, true, record.GetPressureTendency(),
                            true, text, kTextChars);
    case 9:
      return record.visibility.Format(g_unitsOptions.DistanceUnits, false, true, text, kTextChars);
    case 10:
      return FormatPercent(record.GetHumidity(), text, kTextChars);
    case 11: {
      const CMeasurement dewPoint = record.GetDewPoint();
      // A missing dew point, or one that rounds to below -99 degrees Celsius, is shown as a dash;
      // -99 itself is still formatted.
      if (!dewPoint.IsValid() || CTemperature(dewPoint).GetRounded(kCelsius) < -99) return L"-";
      return FormatTemperature(dewPoint, temperatureUnit, true, true, text, kTextChars);
    }
    case 12:
      return plat::FormatString(L"%3.3f\u00B0", static_cast<double>(station.latitude));
    case 13:
      return plat::FormatString(L"%3.3f\u00B0", static_cast<double>(station.longitude));
    case 14:
      // An unknown distance is a large marker, so values at or above it are invalid. Elevation
      // below works the other way round: values at or below its marker are invalid.
      return KnownDistance(station.distance, kKilometres, station.distance < kStationDistanceUnknown)
          .Format(g_unitsOptions.DistanceUnits, false, true, text, kTextChars);
    case 15:
      return KnownDistance(station.elevation, kMetres, station.elevation > kStationElevationUnknown,
                           kDistanceCapMiles)
          .Format(g_unitsOptions.ElevationUnits, false, true, text, kTextChars);
    default:
      return std::wstring();
  }
}

// Draws one station's cells from left to right, asking the list for the current column widths so
// that a resized column is followed. It reads the station and its record through pointers into the
// location, and PaintRow holds the location's data lock around the call.
void CNBConsoleViewMetarList::DrawRow(HDC dc, int s, int left, int top, int right, int bottom, bool day) {
  HWND list = child;
  if (list == nullptr || locationData == nullptr) return;
  const CICAOStation* station = locationData->GetStation(s);
  const CWeatherRecord* record = locationData->GetStationRecord(s);
  if (station == nullptr || record == nullptr) return;
  const int height = bottom - top;
  CSelectedIconAttributes* icons = ::GetIconSet(g_viewSettings.BXSelectedIcons);
  const int icon = icons->GetSize();
  int x = left;
  for (int c = 0; c < kMetarListColumns; ++c) {
    const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    const bool pictured = c == 2 || c == 3;
    // A plain cell gives up two scaled pixels at its right, which the next line adds back: at 100
    // % scaling, x 100 and width 50 give a cell from 100 to 148 and a next x of 150.
    RECT cell{pictured ? x + ScaleX(2) : x, top, pictured ? x + width : x + width - ScaleX(2), bottom};
    x = cell.right + ScaleX(2);
    // Cells scrolled out to the left are skipped, but x has already moved past them, so the
    // following cells keep their places.
    if (cell.right > 0) {
      switch (c) {
        case 0: {
          std::wstring text = MetarListStationText(*station);
          RECT box{cell.left + ScaleX(2), top, cell.right, bottom};
          RECT measured{0, 0, box.right - box.left, height};
          // The wrapped code and name are measured first. If they are taller than the row, the
          // code is dropped and the name gets the whole cell.
          DrawTextW(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_WORDBREAK);
          if (measured.bottom - measured.top > height && !station->name.IsEmpty())
            text = station->name.GetBuffer();
          DrawMeasured(dc, text, box, DT_WORDBREAK | DT_LEFT);
          break;
        }
        case 1:
          DrawMeasured(dc, MetarListTimeText(*record), cell, DT_CENTER | DT_WORDBREAK);
          break;
        case 2:
        case 3: {
          MetarGroup group;
          // Column 2 looks for a weather group and then a sky group, while column 3 looks for sky
          // alone. Strong wind selects the alternative form in column 2 only.
          const bool found =
              FirstGroup(record->GetMetarText(), c == 2, c == 2 && record->IsStrongWind(), &group);
          // The group is read only when one was found. Without one, or when it has no icon (a
          // negative number), the record's general icon is used.
          const int code = found && group.icon >= 0 ? group.icon : record->iconCode;
          const RECT text{cell.left + icon + ScaleX(4), top, cell.right, bottom};
          // Once the text would start beyond the right edge the row is finished, before this
          // cell's icon is drawn.
          if (text.left > right) return;
          icons->DisplayIcon(dc, cell.left + height / 2, top + height / 2, code, day, true, nullptr, false,
                             -1, nullptr);
          const std::wstring condition = ConditionOf(found ? group.textId : 0, record->conditionCode, day);
          // The height line needs a sky group with its own text. The general condition has no
          // height and goes on a single line.
          if (c == 3 && found && group.textId > 0) {
            wchar_t feet[kTextChars] = {};
            CDistance(group.height, kFeet, kDistanceCapMiles)
                .FormatHeight(g_unitsOptions.ElevationUnits, feet, kTextChars);
            DrawMeasured(dc, plat::FormatString(L"%s\n%s", condition.c_str(), feet), text,
                         DT_WORDBREAK | DT_LEFT);
          } else {
            DrawOneLine(dc, condition, text, DT_LEFT);
          }
          break;
        }
        case 4: {
          DrawWindCompass(dc, icons, POINT{cell.left + icon / 2, top + height / 2}, true, record->wind,
                          record->windDirection);
          wchar_t speed[kTextChars] = {};
          FormatSpeed(record->wind, g_unitsOptions.SpeedUnits, true, speed, kTextChars);
          std::wstring text = speed;
          // Adding 0.5 before truncating rounds to whole mph: 0.4 becomes 0 and shows the speed
          // alone, 0.5 becomes 1 and puts the direction in front.
          if (TruncateToInt(CSpeed(record->wind).Get(kMph) + 0.5) > 0) {
            wchar_t direction[kTextChars] = {};
            record->GetWindDirectionText(direction, kTextChars);
            text = plat::FormatString(L"%s %s", direction, speed);
          }
          const RECT box{cell.left + icon + ScaleX(2), top + ScaleY(2), cell.right, bottom - ScaleY(2)};
          RECT line{0, 0, box.right - box.left, box.bottom - box.top};
          DrawTextW(dc, text.c_str(), -1, &line, DT_CALCRECT | DT_SINGLELINE);
          const bool noDirection = record->windDirection < 0 || record->windDirection > 15;
          // The text wraps only if the row has room for it (the icon is the taller part), the
          // direction is one of the codes 0 to 15 and the line fills the box. Otherwise it stays
          // on one line and may end in an ellipsis.
          if (!textTallerThanIcon && !noDirection && line.right - line.left >= box.right - box.left) {
            DrawMeasured(dc, text, box, DT_WORDBREAK | DT_LEFT);
          } else {
            DrawOneLine(dc, text, box, DT_LEFT);
          }
          break;
        }
        default:
          DrawOneLine(dc, MetarListValueText(c, *station, *record, locationData->Elevation), cell, DT_CENTER);
          break;
      }
    }
    // Columns further right could not be seen, so the loop ends here.
    if (x > right) return;
  }
}
