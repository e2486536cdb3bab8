// The geometry the forecast graphs share: x of a time on the axis from a reference over the
// span, y of a value on a scale whose top sixth stays free, the line pen, and the walk over the
// records in the time window.
#pragma once

#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/types.h"

class CWeatherForecast;
class CWeatherRecord;

class CGraphAxis {
 public:
  // span = HoursBetween(end, start). Not usable (nothing is drawn) for a span that is not above 0.
  CGraphAxis(const RECT& rect, const SYSTEMTIME& start, const SYSTEMTIME& end);

  bool IsUsable() const { return m_span > 0.0f; }
  float Span() const { return m_span; }
  // left + trunc((1 / span) x width x hours), in single precision; hours from the reference.
  int XOfHours(float hours) const;
  int X(const SYSTEMTIME& time, const SYSTEMTIME& reference) const;

  const RECT rect;
  const SYSTEMTIME start;
  const SYSTEMTIME end;

 private:
  float m_span;
};

// bottom - (value - low) x height / range, truncated toward zero; range below 1 counts as 1.
int GraphY(const RECT& rect, double value, double low, int range);
// trunc(1.2 x (high - low)), at least 1.
int GraphRange(int high, int low);

// A solid pen of 2 px (vertical scaling; 2 without a base resolution) in the colour.
HPEN CreateGraphLinePen(COLORREF colour);
// Joins the points with the pen; nothing for fewer than two.
void DrawGraphLine(HDC hdc, COLORREF colour, const std::vector<POINT>& points);

// The records the graphs take, in list order: from the first of `first`'s date
// (FindFirstForDate) on, up to the first whose time lies after the end.
std::vector<CWeatherRecord*> GraphRecords(CWeatherForecast* location, const SYSTEMTIME& first,
                                          const SYSTEMTIME& end);
