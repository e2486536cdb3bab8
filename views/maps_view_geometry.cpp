/*
 * Computes map placement and thumbnail positions from plain numbers and a location's enabled
 * flags. PlaceMap sizes the map first and then clamps the pan against that size, so the order
 * matters. The rank functions translate between a map's index and its place among the enabled
 * maps, and FirstVisibleThumbnail takes such a rank, not an index.
 */
#include "views/maps_view_geometry.h"

#include <algorithm>
#include <cmath>

#include "core/nimbrel_options.h"
#include "weatherdata/weather_forecast.h"

namespace {

// Sides beyond this are no picture a view could show (and products stay inside int).
constexpr double kMaxSide = 1 << 20;

// The negated comparisons also catch NaN, which gives 0; large values are clamped first because
// casting them to int would be undefined.
int Truncate(double value) {
  if (!(value > -kMaxSide)) return value != value ? 0 : static_cast<int>(-kMaxSide);
  if (!(value < kMaxSide)) return static_cast<int>(kMaxSide);
  return static_cast<int>(value);
}

// Pulls the offset so that [offset, offset + extent) keeps the middle of the view.
int KeepMiddle(int offset, int extent, int view) {
  // A map of extent 40 at -50 in a view of 100 moves to 10, so its right edge touches the middle.
  const long long half = view / 2;
  long long moved = offset;
  if (moved + extent < half) moved = half - extent;
  if (moved > half) moved = half;
  return static_cast<int>(moved);
}

}  // namespace

int MapsPxX(int n) { return g_dpiBase > 0 ? std::max(1, ScaleX(n)) : n; }
int MapsPxY(int n) { return g_dpiBase > 0 ? std::max(1, ScaleY(n)) : n; }

MapPlacement PlaceMap(int frameWidth, double aspect, double zoom, int x, int y, int viewWidth,
                      int viewHeight) {
  const double a = std::isfinite(aspect) && aspect > 0.0 ? aspect : 1.0;
  MapPlacement p{};
  p.width = Truncate(frameWidth * zoom);
  p.height = Truncate(p.width * a);
  // Frame width 800, aspect 1, zoom 1 and view height 600 give 800 x 800 first, then 600 x 600.
  if (p.height > viewHeight) {
    p.height = Truncate(viewHeight * zoom);
    p.width = Truncate(p.height / a);
  }
  p.x = KeepMiddle(x, p.width, viewWidth);
  p.y = KeepMiddle(y, p.height, viewHeight);
  return p;
}

int EnabledMapRank(const CWeatherForecast* location, int map) {
  if (location == nullptr || !location->IsMapEnabled(map)) return -1;
  int rank = 0;
  for (int i = 0; i < map; ++i) rank += location->IsMapEnabled(i);
  return rank;
}

int EnabledMapAtRank(const CWeatherForecast* location, int rank) {
  if (location == nullptr || rank < 0) return -1;
  for (int i = 0; i < location->NumberOfMaps; ++i) {
    if (!location->IsMapEnabled(i)) continue;
    if (rank-- == 0) return i;
  }
  return -1;
}

int NeighbourEnabledMap(const CWeatherForecast* location, int map, int direction) {
  if (location == nullptr) return -1;
  for (int i = map + direction; i >= 0 && i < location->NumberOfMaps; i += direction)
    if (location->IsMapEnabled(i)) return i;
  return -1;
}

int FirstVisibleThumbnail(int stripWidth, int room, int cell, int selectedRank, int enabledCount) {
  if (stripWidth <= room || cell <= 0) return 0;
  const long long offset = static_cast<long long>(cell) * selectedRank;
  if (offset <= room / 2 || selectedRank <= 0) return 0;
  // With cell 60, room 200 and rank 5, (300 - 100) / 60 = 3.33 gives 3, or 2 for the last map.
  int first = static_cast<int>(std::floor(static_cast<double>(offset - room / 2) / cell + 0.5));
  if (selectedRank == enabledCount - 1) --first;
  return std::max(first, 0);
}
