// The METAR details header: the value cells, the condition icon, the wind with its compass and
// the panel of reported cloud layers. Pixel values are at 96 dpi; the header's height of 79 px
// (the bottom of its cells) is scaled by the horizontal resolution, other y values by the
// vertical one.
#include <algorithm>

#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/units_options.h"
#include "core/view_settings.h"
#include "graphics/icon_set_options.h"
#include "graphics/my_font.h"
#include "graphics/resource_ids.h"
#include "graphics/selected_icon_attributes.h"
#include "graphics/wind_compass.h"
#include "platform/gdi/scoped_gdi.h"
#include "platform/sys/wformat.h"
#include "views/metar_details_view.h"
#include "views/view_helpers.h"
#include "weatherdata/distance.h"
#include "weatherdata/metar_codes.h"
#include "weatherdata/units.h"
#include "weatherdata/weather_forecast.h"

namespace {

constexpr int kHeaderPx = 79;
constexpr int kBandPx = 19;
constexpr int kValueCellRightPx = 53;
constexpr int kLeftBlockRightPx = 143;
constexpr int kCompassOffsetPx = 22;
constexpr int kMaxLayerScans = 10;
constexpr int kTextChars = 1024;
// A COLORREF keeps blue in its high byte, so 0xF4FEF1 means red F1, green FE and blue F4.
constexpr COLORREF kCellFill = 0xF4FEF1;
constexpr COLORREF kEvenColumn = 0xF7ECDE;
constexpr COLORREF kOddColumn = 0xF0D7B5;
// Right-aligned: the text may use the room over the picture when it is long.
constexpr UINT kValueFormat = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
constexpr double kBarScale = 0.000025;  // 40000 ft reach the top of the scale

int Bottom() { return ScaleX(kHeaderPx); }

// A cell (left, top, right) in px with the header's bottom or the band's.
RECT Cell(int left, int top, int right, int bottom) {
  // A negative top becomes -1 without scaling, so the cell's upper edge lies just outside the
  // picture at any resolution.
  return RECT{ScaleX(left), top < 0 ? -1 : ScaleY(top), ScaleX(right), bottom};
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  plat::ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(colour));
  FillRect(dc, &rect, brush.Get());
}

void Outline(HDC dc, const RECT& rect) {
  // The first corner is repeated as the fifth point because Polyline does not close a figure. It
  // draws with the pen selected in dc and fills nothing.
  const POINT corners[] = {{rect.left, rect.top},
                           {rect.right, rect.top},
                           {rect.right, rect.bottom},
                           {rect.left, rect.bottom},
                           {rect.left, rect.top}};
  Polyline(dc, corners, 5);
}

void DrawLine(HDC dc, int x1, int y1, int x2, int y2) {
  const POINT points[2] = {{x1, y1}, {x2, y2}};
  Polyline(dc, points, 2);
}

// The cell is taken by value because DrawBitmapItem gets its address; the caller's rectangle
// cannot change. The fill comes first, as it would cover the picture and text.
void ValueCell(HDC dc, RECT cell, int imageId, const wchar_t* text, bool greyed) {
  Fill(dc, cell, kCellFill);
  DrawBitmapItem(dc, &cell, imageId, text, greyed, kValueFormat, GetSysColor(COLOR_GRAYTEXT));
}

// The height of a cloud layer in the unit the elevation choice gives (feet or metres, or the
// choice's own unit code).
std::wstring LayerHeightText(int feet) {
  const int choice = g_unitsOptions.ElevationUnits;
  int unit = choice;
  if (choice == 0 || choice == 2 || choice == 4 || choice == 5) unit = kFeet;
  if (choice == 1 || choice == 3 || choice == 6) unit = kMetres;
  wchar_t text[kTextChars] = {};
  CDistance(feet, kFeet, kDistanceCapMiles).Format(unit, false, true, text, kTextChars);
  return text;
}

void CentredText(HDC dc, const wchar_t* text, RECT rect, UINT format) {
  DrawTextW(dc, text, -1, &rect, format | DT_CENTER | DT_SINGLELINE);
}

}  // namespace

// Collects sky groups in report order, at most one for each column. The shared position carries
// the search forward from one group to the next. A null report or a column count of 0 gives an
// empty list, which DrawCloudPanel shows as "-" in each column.
std::vector<MetarGroup> MetarCloudLayers(const wchar_t* report, int columns) {
  std::vector<MetarGroup> layers;
  int position = 0;
  MetarGroup group;
  for (int scan = 0; report != nullptr && scan < kMaxLayerScans && static_cast<int>(layers.size()) < columns;
       ++scan) {
    if (!NextSkyGroup(report, &position, false, &group)) break;
    layers.push_back(group);
  }
  return layers;
}

// A weather group wins over a sky group. The position goes back to 0 for the second search, since
// the first one may have moved it. A sky group of height 10 is found but refused, while 11 is
// accepted, so group means nothing to the caller after false.
bool MetarConditionGroup(const CWeatherRecord& record, MetarGroup* group) {
  const wchar_t* report = record.GetMetarText();
  if (report == nullptr) return false;
  int position = 0;
  if (NextWeatherGroup(report, &position, record.IsStrongWind(), group)) return true;
  position = 0;
  return NextSkyGroup(report, &position, record.IsStrongWind(), group) && group->height >= 11;
}

void CNBConsoleViewMetarDetails::DrawConditionCell(HDC dc, const RECT& cell, const CWeatherRecord& record,
                                                   bool day) {
  // The frame is drawn before the search, so a report without a usable group still leaves a
  // framed, empty cell.
  DrawFrameRect(dc, cell, GetSysColor(COLOR_GRAYTEXT));
  MetarGroup group;
  if (!MetarConditionGroup(record, &group)) return;
  ::GetIconSet(g_viewSettings.BXSelectedIcons)
      ->DisplayIcon(dc, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2, group.icon, day, true,
                    nullptr, false, -1, nullptr);
}

void CNBConsoleViewMetarDetails::DrawWindCell(HDC dc, const RECT& cell, const CWeatherRecord& record) {
  DrawFrameRect(dc, cell, GetSysColor(COLOR_GRAYTEXT));
  if (!record.wind.IsValid()) return;
  const int middle = (cell.top + cell.bottom) / 2;
  const POINT centre{cell.left + ScaleX(kCompassOffsetPx), middle};
  // The value returned by the compass is added to its centre's x below to get the left edge of the
  // wind text, which keeps the two apart.
  const int compass = DrawWindCompass(dc, ::GetIconSet(g_viewSettings.BXSelectedIcons), centre, true,
                                      record.wind, record.windDirection);
  wchar_t text[kTextChars] = {};
  record.FormatWind(text, kTextChars, true);
  RECT measured{0, 0, 1000, 1000};
  // DT_CALCRECT only measures. The block has to be centred by hand because DT_VCENTER works for
  // single-line text only, and this text may have several lines.
  const bool measuredOk = DrawTextW(dc, text, -1, &measured, DT_CALCRECT | DT_WORDBREAK) != 0;
  RECT box{compass + cell.left + ScaleX(kCompassOffsetPx), 0, cell.right, cell.bottom};
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // A text 30 high around middle 59 starts at 44. If measuring failed, the start is 1.3 line
  // heights above the middle: 16 pixels for a line height of 13.
  box.top = measuredOk ? middle - (measured.bottom - measured.top) / 2
                       : middle - static_cast<int>(1.3 * metrics.tmHeight);
  DrawTextW(dc, text, -1, &box, DT_CENTER | DT_WORDBREAK);
}

// Works in three passes: column backgrounds and frames, then one layer per column, then "-" in the
// columns left over. The backgrounds must come first because the bars, icons and texts are drawn
// over them.
void CNBConsoleViewMetarDetails::DrawCloudPanel(HDC dc, const RECT& panel, const CWeatherRecord& record,
                                                bool day) {
  const int bottom = Bottom();
  const int band = ScaleY(kBandPx);
  const int columns = CloudPanelColumns(panel.right - panel.left);
  // Kept as a double so that rounding does not build up: a column's right edge is computed exactly
  // like its neighbour's left edge. A panel 200 wide has three columns at 96 dpi, 201 / 3 = 67,
  // with edges at 0, 67, 134 and 201.
  const double width = (panel.right - panel.left + 1) / static_cast<double>(columns);
  // Four entries are enough only because CloudPanelColumns never answers more than 4; raising that
  // limit means enlarging this array.
  RECT column[4]{};
  for (int c = 0; c < columns; ++c) {
    column[c] = RECT{panel.left + static_cast<int>(c * width), -1,
                     panel.left + static_cast<int>((c + 1) * width), bottom};
    // A column that ends within 10 px of the panel's right edge is stretched just past it, so that
    // no unfilled strip remains.
    if (column[c].right + ScaleX(10) > panel.right) column[c].right = panel.right + ScaleX(1);
    Fill(dc, column[c], c % 2 == 0 ? kEvenColumn : kOddColumn);
    DrawFrameRect(dc, column[c], GetSysColor(COLOR_GRAYTEXT));
    DrawFrameRect(dc, RECT{column[c].left, -1, column[c].right, band}, GetSysColor(COLOR_GRAYTEXT));
  }
  CSelectedIconAttributes* icons = ::GetIconSet(g_viewSettings.BXSelectedIcons);
  const std::vector<MetarGroup> layers = MetarCloudLayers(record.GetMetarText(), columns);
  const int used = static_cast<int>(layers.size());
  for (int layer = 0; layer < used; ++layer) {
    const MetarGroup& group = layers[static_cast<size_t>(layer)];
    const RECT& c = column[layer];
    const std::wstring height = LayerHeightText(group.height);
    // The bar rises with the height; 40000 ft reach the top of the scale.
    const int x = c.left + ScaleX(6);
    // With bottom 79, band 19 and a margin of 10, the scale has 50 pixels. A layer at 10000 ft
    // takes 12 of them, so top is 79 - 12 - 10 = 57. A layer at 0 ft still gets a bar as long as
    // the margin.
    const int top =
        bottom - TruncateToInt((bottom - ScaleY(10) - band) * group.height * kBarScale) - ScaleY(10);
    {
      // The pen is declared before its selection, so the selection is undone first at the end of
      // the block; GDI must not delete a pen that is still selected.
      plat::ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, g_isHighDpi ? 5 : 4, GetSysColor(COLOR_HIGHLIGHT)));
      plat::SelectedObject withPen(dc, pen.Get());
      DrawLine(dc, x, bottom, x, top);
    }
    {
      plat::ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_HIGHLIGHT)));
      plat::SelectedObject withPen(dc, pen.Get());
      // The arrow head is thickened by repeating its one-pixel strokes with small shifts. The
      // count below must match the table in use: 4 on a high-resolution screen, otherwise 2.
      static constexpr POINT kHighShifts[] = {{0, 0}, {0, 1}, {-1, 0}, {1, 0}};
      static constexpr POINT kLowShifts[] = {{0, 0}, {-1, 0}};
      const int arm = ScaleX(4);
      const int drop = ScaleY(4);
      const int shifts = g_isHighDpi ? 4 : 2;
      for (int s = 0; s < shifts; ++s) {
        const POINT d = g_isHighDpi ? kHighShifts[s] : kLowShifts[s];
        DrawLine(dc, x - arm + d.x, top + drop + d.y, x + d.x, top + d.y);
        DrawLine(dc, x + arm + d.x, top + drop + d.y, x + d.x, top + d.y);
      }
    }
    // Widening by the same amount on both sides keeps the code centred on the column while giving
    // a long one more room. The height text below is instead moved right as a whole, away from the
    // bar.
    CentredText(dc, group.code, RECT{c.left - ScaleX(4), -1, c.right + ScaleX(4), band}, DT_VCENTER);
    CentredText(dc, height.c_str(), RECT{c.left + ScaleX(4), band, c.right + ScaleX(4), bottom - ScaleY(5)},
                DT_BOTTOM);
    icons->DisplayIcon(dc, c.left + ScaleX(4) + (c.right - c.left) / 2,
                       band + (bottom - ScaleY(12) - band) / 2, group.icon, day, true, nullptr, false, -1,
                       nullptr);
  }
  for (int c = used; c < columns; ++c)
    CentredText(dc, L"-", RECT{column[c].left, -1, column[c].right, band}, DT_VCENTER);
}

// Paints the whole header into dc from the current station's record. GenerateCache calls it with
// the location, view and data locks held and with a valid headerBitmap, whose width sets the right
// end of the cloud panel.
void CNBConsoleViewMetarDetails::DrawHeader(HDC dc, bool day) {
  const CWeatherRecord* record = locationData->GetStationRecord(stationIndex);
  if (record == nullptr) return;
  const bool greyed = !record->valid;
  const int bottom = Bottom();
  const int band = ScaleY(kBandPx);
  const int width = headerBitmap.width;
  TMyFont font(dc, -9.0f);
  SetBkMode(dc, TRANSPARENT);
  const COLORREF previousText = SetTextColor(dc, greyed ? 0x808080 : 0);
  // This pen serves the two outlines at the end; DrawCloudPanel selects its own pens inside blocks
  // that end before then.
  plat::ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, ScaleX(2), RGB(0, 0, 0)));
  plat::SelectedObject withPen(dc, pen.Get());
  Fill(dc, RECT{0, 0, width, headerBitmap.height}, kCellFill);

  // One buffer serves several cells in turn. That works because ValueCell draws its text before
  // the next value is formatted over it.
  wchar_t text[kTextChars] = {};
  ValueCell(
      dc, Cell(-1, -1, kValueCellRightPx, band), IDR_TEMPERATURE_CELL,
      FormatTemperature(record->temperature, g_unitsOptions.TemperatureUnits, true, true, text, kTextChars),
      greyed);
  const int humidity = record->GetHumidity();
  std::wstring humidityText = humidity >= 0 ? plat::FormatString(L"%d%%", humidity) : L"-";
  ValueCell(dc, Cell(kValueCellRightPx, -1, 98, band), IDR_HUMIDITY_CELL, humidityText.c_str(), greyed);
  const CMeasurement dewPoint = record->GetDewPoint();
  // A dew point needs a known humidity and must round above -100: -100 gives -99.5, truncated to
  // -99, and is shown, while -101 gives -100.5, truncated to -100, and becomes "-".
  const bool dewKnown = humidity >= 0 && dewPoint.IsValid() && TruncateToInt(dewPoint.value + 0.5) > -100;
  ValueCell(dc, Cell(98, -1, kLeftBlockRightPx, band), IDR_HUMIDITY_CELL,
            dewKnown
                ? FormatTemperature(dewPoint, g_unitsOptions.TemperatureUnits, true, true, text, kTextChars)
                : L"-",
            greyed);
  ValueCell(dc, RECT{-1, band, ScaleX(kValueCellRightPx), ScaleY(39)}, IDR_VISIBILITY_CELL,
            record->visibility.FormatVisibility(g_unitsOptions.DistanceUnits, true, text, kTextChars),
            greyed);
  ValueCell(dc, RECT{ScaleX(kValueCellRightPx), band, ScaleX(kLeftBlockRightPx), ScaleY(39)},
            IDR_PRESSURE_CELL,
            FormatPressure(record->pressure, g_unitsOptions.PressureUnits, true,
                           record->GetPressureTendency(), true, text, kTextChars),
            greyed);
  const RECT condition{-1, ScaleY(39), ScaleX(kValueCellRightPx), bottom};
  Fill(dc, condition, kCellFill);
  DrawConditionCell(dc, condition, *record, day);
  const RECT wind{ScaleX(kValueCellRightPx), ScaleY(39), ScaleX(kLeftBlockRightPx), bottom};
  Fill(dc, wind, kCellFill);
  DrawWindCell(dc, wind, *record);
  const RECT panel{ScaleX(kLeftBlockRightPx), -1, width, bottom};
  Fill(dc, panel, kCellFill);
  DrawCloudPanel(dc, panel, *record, day);
  // The outlines come after the cells because the fills would cover them. Edges at -1 and width +
  // 1 fall outside the picture, so just the inner lines are seen.
  Outline(dc, RECT{-1, -1, ScaleX(kLeftBlockRightPx), bottom});
  Outline(dc, RECT{ScaleX(kLeftBlockRightPx), -1, width + 1, bottom});
  // GenerateCache compares this with the current daylight and drops the picture when they differ,
  // since the icons depend on it.
  headerIsDay = day;
  SetTextColor(dc, previousText);
}
