// The graph background: night and day shading from the location's sun times, the day names under
// each whole daylight span, hour ticks along the bottom and a dotted grid.
#include <algorithm>

#include "core/date_time.h"
#include "core/nimbrel_options.h"
#include "graphics/forecast_graph.h"
#include "graphics/graph_axis.h"
#include "graphics/my_font.h"
#include "platform/gdi/scoped_gdi.h"
#include "weatherdata/sun_times.h"
#include "weatherdata/weather_forecast.h"

namespace {

constexpr float kDayHours = 24.0f;
// Beyond this many rounds the shading stops whatever the times say.
constexpr int kMaxShadingDays = 400;

bool HasTime(const SYSTEMTIME& t) { return t.wYear > 1999; }

// Hours from the start to the sunrise (morning) or sunset of the start's date moved by dayOffset
// days, taken back by as many days. False when that date has no such event.
bool SunEventHours(const CWeatherForecast* location, const SYSTEMTIME& start, int dayOffset, bool morning,
                   float* hours) {
  SYSTEMTIME date = start;
  if (dayOffset != 0) AddToSystemTime(&date, 0, 0, dayOffset, 0, 0);
  const SYSTEMTIME event =
      GetSunEventTime(location->Latitude, location->Longitude, date, morning, kSunriseSunset);
  if (!HasTime(event)) return false;
  *hours = HoursBetween(&event, &start) - static_cast<float>(dayOffset) * kDayHours;
  return true;
}

void FillSpan(HDC hdc, const RECT& rect, int x1, int x2, COLORREF colour) {
  const RECT span{std::max<LONG>(x1, rect.left), rect.top, std::min<LONG>(x2, rect.right), rect.bottom};
  if (span.right <= span.left) return;
  plat::ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(colour));
  FillRect(hdc, &span, brush.Get());
}

// Nights from sunset to sunrise and days from sunrise to the next sunset, in hours from the start.
void ShadeNightsAndDays(HDC hdc, const CGraphAxis& axis, float sunsetHours, float sunriseHours) {
  const RECT& rect = axis.rect;
  float s = sunsetHours - kDayHours;
  float r = sunriseHours;
  if (s > 0.0f) {
    s -= kDayHours;
    r -= kDayHours;
  }
  for (int round = 0; round < kMaxShadingDays; ++round, s += kDayHours, r += kDayHours) {
    if (axis.XOfHours(r) > rect.left) {
      if (axis.XOfHours(s) > rect.right) return;
      FillSpan(hdc, rect, axis.XOfHours(s), axis.XOfHours(r), kGraphNightColour);
    }
    if (axis.XOfHours(s + kDayHours) > rect.left) {
      if (axis.XOfHours(r) > rect.right) return;
      FillSpan(hdc, rect, axis.XOfHours(r), axis.XOfHours(s + kDayHours), kGraphDayColour);
    }
  }
}

void DrawDayLabels(HDC hdc, const CGraphAxis& axis, float sunriseHours, float sunsetHours, int lineHeight) {
  const RECT& rect = axis.rect;
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  for (int n = 0; n < kMaxShadingDays; ++n) {
    const int rise = axis.XOfHours(sunriseHours + n * kDayHours);
    const int set = axis.XOfHours(sunsetHours + n * kDayHours);
    if (rise > rect.right) break;
    if (rise < rect.left || set > rect.right) continue;
    SYSTEMTIME date = axis.start;
    AddToSystemTime(&date, 0, 0, n, 0, 0);
    wchar_t name[32] = L"";
    if (!GetDayName(DayOfWeek(date.wYear, date.wMonth, date.wDay), name, 32, true)) continue;
    RECT box{rise - ScaleX(40), rect.bottom - ScaleY(2) - lineHeight, set + ScaleX(40),
             rect.bottom - ScaleY(2)};
    DrawTextW(hdc, name, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SetBkMode(hdc, oldMode);
}

int TickLength(int hour) {
  if (hour % 12 == 0) return ScaleY(4);
  if (hour % 6 == 0) return ScaleY(3);
  return ScaleY(2);
}

void DrawHourTicks(CWeatherForecast* location, HDC hdc, const CGraphAxis& axis) {
  const RECT& rect = axis.rect;
  const int step = axis.Span() <= kDayHours ? 3 : 6;
  SYSTEMTIME reference = axis.start;
  location->ToLocationTime(&reference);
  SYSTEMTIME midnight = reference;
  midnight.wHour = midnight.wMinute = midnight.wSecond = midnight.wMilliseconds = 0;
  const float firstHours = HoursBetween(&midnight, &reference);
  plat::ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, ScaleX(1), 0x000000));
  plat::SelectedObject selected(hdc, pen.Get());
  const int ticks = static_cast<int>(axis.Span() / static_cast<float>(step)) + 24 / step + 2;
  for (int k = 0; k <= ticks; ++k) {
    const int x = axis.XOfHours(firstHours + static_cast<float>(k * step));
    if (x < rect.left) continue;
    if (x > rect.right) break;
    const POINT tick[2] = {{x, rect.bottom - 1}, {x, rect.bottom - 1 - TickLength(k * step)}};
    Polyline(hdc, tick, 2);
  }
}

void DrawDottedGrid(HDC hdc, const RECT& rect, int lineHeight) {
  for (int y = rect.top + ScaleY(1); y < rect.bottom - lineHeight; y += std::max(1, ScaleY(4))) {
    for (int x = rect.left; x < rect.right; x += std::max(1, ScaleX(6))) {
      const POINT dash[2] = {{x, y}, {x + ScaleX(3), y}};
      Polyline(hdc, dash, 2);
    }
  }
}

}  // namespace

void DrawGraphBackground(CWeatherForecast* location, HDC hdc, const RECT& rect, const SYSTEMTIME& start,
                         const SYSTEMTIME& end) {
  const CGraphAxis axis(rect, start, end);
  if (!axis.IsUsable() || location == nullptr) return;
  TMyFont font(hdc, -8, FW_NORMAL);
  float riseHours = 6.0f;
  float setHours = 18.0f;
  bool hasRise = SunEventHours(location, start, 0, true, &riseHours);
  bool hasSet = SunEventHours(location, start, 0, false, &setHours);
  // Near the polar circles one event of the date can fall past midnight: the neighbour date's,
  // moved by a day, stands in for it (a time from year 0 would shade nonsense).
  if (hasRise != hasSet) {
    const bool morning = !hasRise;
    float* hours = morning ? &riseHours : &setHours;
    const bool found = SunEventHours(location, start, -1, morning, hours) ||
                       SunEventHours(location, start, 1, morning, hours);
    hasRise = hasSet = found;
  }
  if (hasRise && hasSet) {
    ShadeNightsAndDays(hdc, axis, setHours, riseHours);
  } else {
    FillSpan(hdc, rect, rect.left, rect.right,
             IsPolarSummer(location->Latitude, start) ? kGraphDayColour : kGraphNightColour);
    riseHours = 6.0f;
    setHours = 18.0f;
  }
  DrawDayLabels(hdc, axis, riseHours, setHours, font.lineHeight);
  DrawHourTicks(location, hdc, axis);
  DrawDottedGrid(hdc, rect, font.lineHeight);
}
