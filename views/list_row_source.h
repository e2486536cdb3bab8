// Where a list row's data came from: a location object, its index in the location list and its
// load count when the row was built. The data worker may reload a location (its records move) or
// rebuild the list (the objects go) between two paints; a row checks its source, under
// g_csLocations, before it reads anything through the pointers it keeps.
#pragma once

#include <cstdint>

class CWeatherForecast;

struct ListRowSource {
  CWeatherForecast* location = nullptr;
  int index = -1;
  std::uint64_t loadCount = 0;

  // The location as it is now; caller holds g_csLocations. A null location gives an empty source.
  static ListRowSource Of(CWeatherForecast* location);
  // Caller holds g_csLocations: the same object is still at its index in the list and its
  // records are the ones the row was built from. The pointer is compared before it is read.
  bool IsCurrent() const;
};
