// The places the demo source knows: six default locations with their real nearby airports, more
// cities for "add a location near here", and made-up places for anywhere else.
#pragma once

#include <vector>

#include "tools/nbupdater/sources/data_source.h"

namespace nbupdater::demo {

std::vector<PlaceInfo> DefaultPlaceTable();
// Nearest known city within 300 km, else a made-up place at the position.
PlaceInfo PlaceNearPosition(std::uint32_t seed, double latitude, double longitudeWest);
// The radar and regional maps of a place (and the world map for the home location); on a
// high-resolution device the radar and regional pictures have twice the pixels each way.
void AddPlaceMaps(PlaceInfo* place, bool withWorldMap);
// The screen the demo writes for: NIMBREL_DEVICE names a profile of 140 dpi or more.
bool DemoDeviceIsHighResolution();

}  // namespace nbupdater::demo
