// The temperature range, the temperature bars and the value lines of the forecast graphs. The
// background is in graph_background.cpp, the icons in graph_icons.cpp.
#include "graphics/forecast_graph.h"

#include <cmath>
#include <vector>

#include "core/date_time.h"
#include "graphics/graph_axis.h"
#include "weatherdata/derived_weather.h"
#include "weatherdata/temperature.h"
#include "weatherdata/units.h"
#include "weatherdata/weather_forecast.h"

namespace {

constexpr int kPercentScale = 120;
constexpr int kPressureLow = 950;
constexpr int kPressureScale = 120;  // 950..1070 mbar

// A value of a record for a line, or false when it has none.
using ValueOf = bool (*)(const CWeatherRecord& record, double* value);

// Like the other ValueOf functions, it writes the value only when it returns true.
bool RoundedTemperature(const CWeatherRecord& record, double* value) {
  if (!record.temperature.IsValid()) return false;
  *value = CTemperature(record.temperature).GetRounded(kCelsius);
  return true;
}

// A negative probability means that the record has none; 0 is a value and is drawn.
bool RainProbability(const CWeatherRecord& record, double* value) {
  if (record.rainProbability < 0) return false;
  *value = record.rainProbability;
  return true;
}

bool Humidity(const CWeatherRecord& record, double* value) {
  const int humidity = record.GetHumidity();
  if (humidity < 0) return false;
  *value = humidity;
  return true;
}

bool RoundedPressure(const CWeatherRecord& record, double* value) {
  if (!record.pressure.IsValid()) return false;
  const double mbar = ConvertPressure(record.pressure, kMillibar);
  if (!std::isfinite(mbar)) return false;
  *value = std::trunc(mbar + 0.5);
  // Adding 0.5 before truncating rounds to whole millibars: 1013.5 becomes 1014 and 1012.4 becomes
  // 1012.
  return true;
}

// A line through the records' values, x relative to the start, on low..low + range.
void DrawValueLine(CWeatherForecast* location, HDC hdc, const RECT& rect, const SYSTEMTIME& start,
                   const SYSTEMTIME& end, ValueOf valueOf, double low, int range, COLORREF colour) {
  const CGraphAxis axis(rect, start, end);
  if (!axis.IsUsable()) return;
  std::vector<POINT> points;
  for (CWeatherRecord* record : GraphRecords(location, start, end)) {
    const int x = axis.X(record->time, start);
    // GraphRecords starts at the first record of the start's date, so some can lie before the
    // start. They are left out, not clipped, and the line begins at the first point inside the
    // rectangle.
    if (x < rect.left) continue;
    // Stopping here relies on the records being in time order.
    if (x > rect.right) break;
    double value = 0.0;
    // A record without a value adds no point, so the line runs straight from the neighbour before
    // it to the one after.
    if (!valueOf(*record, &value) || !std::isfinite(value)) continue;
    points.push_back(POINT{x, GraphY(rect, value, low, range)});
  }
  DrawGraphLine(hdc, colour, points);
}

// The two tests are independent, so that the first value replaces both start values.
void Widen(int value, int* highest, int* lowest) {
  if (value > *highest) *highest = value;
  if (value < *lowest) *lowest = value;
}

}  // namespace

// Walks the list with its own cursor: FindFirstForDate sets it and NextFrom moves it on. Either
// output pointer may be null.
void GetGraphTemperatureRange(CWeatherForecast* location, const SYSTEMTIME& start, const SYSTEMTIME* end,
                              int* outHighest, int* outLowest) {
  int highest = -99999;
  int lowest = 99999;
  if (location != nullptr) {
    CWeatherRecordList& list = location->forecast;
    for (CWeatherRecord* r = list.FindFirstForDate(&start); r != nullptr; r = list.NextFrom(nullptr)) {
      // A record exactly at the end is already left out here, while GraphRecords still takes it.
      if (end != nullptr && HoursBetween(&r->time, end) >= 0.0f) break;
      if (r->temperature.IsValid()) {
        Widen(CTemperature(r->temperature).GetRounded(kCelsius), &highest, &lowest);
        // A valid temperature settles the record; its high and low count only when it has none.
        continue;
      }
      if (r->high.IsValid()) Widen(CTemperature(r->high).GetRounded(kCelsius), &highest, &lowest);
      if (r->low.IsValid()) Widen(CTemperature(r->low).GetRounded(kCelsius), &highest, &lowest);
    }
  }
  if (outHighest != nullptr) *outHighest = highest;
  if (outLowest != nullptr) *outLowest = lowest;
}

void DrawGraphTemperatureBars(CWeatherForecast* location, HDC hdc, const RECT& rect, const SYSTEMTIME& start,
                              const SYSTEMTIME& end, int highest, int lowest) {
  const CGraphAxis axis(rect, start, end);
  if (!axis.IsUsable() || location == nullptr) return;
  SYSTEMTIME reference = start;
  // Day forecasts are placed by the location's own time, so the start is converted before hours
  // are measured from it.
  location->ToLocationTime(&reference);
  const int range = GraphRange(highest, lowest);
  for (CWeatherRecord* record : GraphRecords(location, start, end)) {
    // Only day forecasts with both limits get a bar; timed records belong to the line.
    if (record->hasTime || !record->high.IsValid() || !record->low.IsValid()) continue;
    const float hours = HoursBetween(&record->time, &reference);
    int x1 = axis.XOfHours(hours);
    // A bar covers 24 hours from the record's time. With 32 hours on 320 pixels, a record 6 hours
    // before the start runs from -60 to 180 pixels from the left edge, and the clamping below cuts
    // it to 0 to 180.
    int x2 = axis.XOfHours(hours + 24.0f);
    if (x1 < rect.left) x1 = rect.left;
    if (x1 > rect.right) break;
    if (x2 < rect.left) x2 = rect.left;
    if (x2 > rect.right) x2 = rect.right;
    // The bar's ends use the unrounded temperatures, unlike the temperature line.
    const double high = CTemperature(record->high).Get(kCelsius);
    const double low = CTemperature(record->low).Get(kCelsius);
    const COLORREF top = TemperatureToColour(record->high);
    const COLORREF bottom = TemperatureToColour(record->low);
    // GradientFill takes 16-bit channels, so each 8-bit value moves to the high byte: 0xCC becomes
    // 0xCC00. The first vertex is the top left corner at the high, the second the bottom right
    // corner at the low.
    TRIVERTEX vertices[2] = {
        {x1, GraphY(rect, high, lowest, range), static_cast<COLOR16>(GetRValue(top) << 8),
         static_cast<COLOR16>(GetGValue(top) << 8), static_cast<COLOR16>(GetBValue(top) << 8), 0},
        {x2, GraphY(rect, low, lowest, range), static_cast<COLOR16>(GetRValue(bottom) << 8),
         static_cast<COLOR16>(GetGValue(bottom) << 8), static_cast<COLOR16>(GetBValue(bottom) << 8), 0},
    };
    // The mesh holds indices into vertices, and the vertical mode blends from the high's colour at
    // the top to the low's at the bottom.
    GRADIENT_RECT mesh{0, 1};
    GradientFill(hdc, vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
  }
}

void DrawGraphTemperatureLine(CWeatherForecast* location, HDC hdc, const RECT& rect, const SYSTEMTIME& start,
                              const SYSTEMTIME& end, int highest, int lowest, COLORREF colour) {
  // The lowest temperature lies on the bottom edge. For 10 to 20 degrees GraphRange gives 12, so
  // in a rectangle 120 pixels high 20 degrees is drawn 10 x 120 / 12 = 100 pixels above the
  // bottom.
  DrawValueLine(location, hdc, rect, start, end, &RoundedTemperature, lowest, GraphRange(highest, lowest),
                colour);
}

void DrawGraphPercentLine(CWeatherForecast* location, HDC hdc, const RECT& rect, const SYSTEMTIME& start,
                          const SYSTEMTIME& end, int, int, COLORREF colour) {
  // On the scale of 120, a chance of 100 percent reaches five sixths of the height, 50 of 60
  // pixels.
  DrawValueLine(location, hdc, rect, start, end, &RainProbability, 0, kPercentScale, colour);
}

void DrawGraphHumidityLine(CWeatherForecast* location, HDC hdc, const RECT& rect, const SYSTEMTIME& start,
                           const SYSTEMTIME& end, int, int, COLORREF colour) {
  DrawValueLine(location, hdc, rect, start, end, &Humidity, 0, kPercentScale, colour);
}

void DrawGraphPressureLine(CWeatherForecast* location, HDC hdc, const RECT& rect, const SYSTEMTIME& start,
                           const SYSTEMTIME& end, int, int, COLORREF colour) {
  // The scale starts at 950, so 1010 mbar lies 60 / 120 of the way up, at half height.
  DrawValueLine(location, hdc, rect, start, end, &RoundedPressure, kPressureLow, kPressureScale, colour);
}
