// The weather icons along the top of a graph: a day forecast's icon at its sunrise, a timed
// record's at its time, each icon only once while it repeats.
#include "core/auto_lock.h"
#include "core/date_time.h"
#include "graphics/forecast_graph.h"
#include "graphics/graph_axis.h"
#include "graphics/my_font.h"
#include "graphics/selected_icon_attributes.h"
#include "weatherdata/weather_forecast.h"

namespace {

// The location's own sun times, put back after the graph has computed those of other dates.
class SunTimesKept {
 public:
  explicit SunTimesKept(CWeatherForecast* location) : m_location(location) {
    // The lock covers only the copying, here and in the destructor; it is not held while the graph
    // draws.
    CAutoLock lock(location->dataLock);
    m_sunrise = location->sunrise;
    m_sunset = location->sunset;
    m_solarNoon = location->solarNoon;
  }
  ~SunTimesKept() {
    CAutoLock lock(m_location->dataLock);
    m_location->sunrise = m_sunrise;
    m_location->sunset = m_sunset;
    m_location->solarNoon = m_solarNoon;
  }
  SunTimesKept(const SunTimesKept&) = delete;
  SunTimesKept& operator=(const SunTimesKept&) = delete;

 private:
  CWeatherForecast* m_location;
  SYSTEMTIME m_sunrise;
  SYSTEMTIME m_sunset;
  SYSTEMTIME m_solarNoon;
};

// The start values match no record, since a day of the month is never -1, so the first icon is
// always new.
struct DrawnIcon {
  int code = -99999;
  bool day = false;
  int dayOfMonth = -1;
  bool operator==(const DrawnIcon&) const = default;
};

}  // namespace

void DrawGraphIcons(CWeatherForecast* location, HDC hdc, const RECT& rect, const SYSTEMTIME& start,
                    const SYSTEMTIME& end, bool includeTimed, CSelectedIconAttributes* set) {
  const CGraphAxis axis(rect, start, end);
  if (!axis.IsUsable() || location == nullptr || set == nullptr) return;
  SYSTEMTIME reference = start;
  location->ToLocationTime(&reference);
  TMyFont font(hdc, -8, FW_NORMAL);
  // Must come before the loop, where CalcSunTimes replaces the location's sun times; its
  // destructor puts them back on leaving the function.
  const SunTimesKept kept(location);
  const int size = set->GetSize();
  DrawnIcon previous;
  // The walk begins at the location's own date, which can differ from the UTC date of the start.
  for (CWeatherRecord* record : GraphRecords(location, reference, end)) {
    if (record->hasTime && !includeTimed) continue;
    int x = axis.X(record->time, start);
    bool day = true;
    if (!record->hasTime) {
      location->CalcSunTimes(record->time);
      // A year up to 1999 marks a date without a sunrise; solar noon then gives the position.
      const SYSTEMTIME& at = location->sunrise.wYear > 1999 ? location->sunrise : location->solarNoon;
      x = axis.X(at, reference);
      // A day whose sunrise is before the start still gets its icon, at the left edge, while a
      // timed record there is skipped.
      if (x < rect.left) x = rect.left;
    } else {
      if (x < rect.left) continue;
      day = location->IsDaytime(&record->time);
    }
    // The day of the month is part of the comparison: the same icon twice on the 14th is drawn
    // once, but again on the 15th.
    const DrawnIcon icon{record->iconCode, day, record->time.wDay};
    if (icon == previous) continue;
    // An icon that would cross the right edge ends the row.
    if (x + size > rect.right) break;
    set->DisplayIcon(hdc, x + size / 2, rect.top + size / 2, record->iconCode, day, true, nullptr, true,
                     record->windDirection, &record->wind);
    previous = icon;
  }
}
