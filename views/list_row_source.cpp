/*
 * Snapshots a location's identity and load count, then compares them with the live list; a
 * mismatch in either makes the row stale.
 */
#include "views/list_row_source.h"

#include "weatherdata/location_list.h"

ListRowSource ListRowSource::Of(CWeatherForecast* location) {
  if (location == nullptr) return ListRowSource{};
  return ListRowSource{location, location->listIndex, location->GetLoadCount()};
}

bool ListRowSource::IsCurrent() const {
  if (location == nullptr || g_Cities == nullptr || index < 0 || index >= g_NumCities) return false;
  return g_Cities[index] == location && location->GetLoadCount() == loadCount;
}
