/*
 * Turns times and values into pixel positions, collects the records of a time window and joins
 * points with a pen. A graph builds a CGraphAxis, checks IsUsable, walks the result of
 * GraphRecords and passes positions from the axis and GraphY to its drawing calls. Conversions to
 * int go through SafeTruncate, so extreme values end at the int limits.
 */
#include "graphics/graph_axis.h"

#include <cmath>
#include <cstdint>

#include "core/date_time.h"
#include "core/nimbrel_options.h"
#include "platform/gdi/scoped_gdi.h"
#include "weatherdata/weather_forecast.h"

namespace {

// Float to int without undefined results: beyond the int range the limits, NaN 0.
int SafeTruncate(double v) {
  // NaN must be caught first: it fails both range tests below and would reach the cast.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

}  // namespace

CGraphAxis::CGraphAxis(const RECT& r, const SYSTEMTIME& s, const SYSTEMTIME& e)
    : rect(r), start(s), end(e), m_span(HoursBetween(&e, &s)) {
  // An infinite span would pass IsUsable, so it becomes 0, which does not.
  if (!std::isfinite(m_span)) m_span = 0.0f;
}

int CGraphAxis::XOfHours(float hours) const {
  const float width = static_cast<float>(rect.right - rect.left);
  // Divides by the span, so IsUsable must hold. With left 10, width 320 and span 32, 8 hours give
  // 10 + 80 = 90; negative hours land left of the rectangle.
  return SafeTruncate(static_cast<double>(rect.left) + SafeTruncate((1.0f / m_span) * width * hours));
}

int CGraphAxis::X(const SYSTEMTIME& time, const SYSTEMTIME& reference) const {
  return XOfHours(HoursBetween(&time, &reference));
}

int GraphY(const RECT& rect, double value, double low, int range) {
  const double height = rect.bottom - rect.top;
  return SafeTruncate(rect.bottom - SafeTruncate((value - low) * height / (range < 1 ? 1 : range)));
}

int GraphRange(int high, int low) {
  // Subtracting as double cannot overflow. The start values -99999 and 99999 of an empty
  // temperature range give a negative result, which becomes 1.
  const int range = SafeTruncate(1.2 * (static_cast<double>(high) - low));
  return range < 1 ? 1 : range;
}

HPEN CreateGraphLinePen(COLORREF colour) {
  const int width = g_dpiBase < 1 ? 2 : ScaleY(2);
  return CreatePen(PS_SOLID, width, colour);
}

void DrawGraphLine(HDC hdc, COLORREF colour, const std::vector<POINT>& points) {
  if (points.size() < 2) return;
  plat::ScopedGdiObject<HPEN> pen(CreateGraphLinePen(colour));
  // Declared after the pen, so it is destroyed before the pen is.
  plat::SelectedObject selected(hdc, pen.Get());
  Polyline(hdc, points.data(), static_cast<int>(points.size()));
}

std::vector<CWeatherRecord*> GraphRecords(CWeatherForecast* location, const SYSTEMTIME& first,
                                          const SYSTEMTIME& end) {
  std::vector<CWeatherRecord*> records;
  if (location == nullptr) return records;
  CWeatherRecordList& list = location->forecast;
  for (CWeatherRecord* r = list.FindFirstForDate(&first); r != nullptr; r = list.NextFrom(nullptr)) {
    // A record exactly at the end is kept. The returned pointers still refer to the list's
    // records, so they are good only while the list keeps them.
    if (HoursBetween(&end, &r->time) < 0.0f) break;
    records.push_back(r);
  }
  return records;
}
