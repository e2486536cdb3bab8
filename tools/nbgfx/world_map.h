// The stock world maps: equirectangular pictures re-projected onto the Mercator grid that a
// world map calibration describes, so that the calibration puts every latitude and longitude on
// its spot.
#pragma once

#include <cstdint>

#include "core/view_settings.h"
#include "tools/nbgfx/raster.h"

namespace nbgfx {

// The height at which a Mercator picture of `width` with this calibration keeps its shapes
// (one degree of longitude as long as one degree of latitude at the equator).
int ConformalHeight(const CEarthquakeMapCalibration& calibration, int width);

// Latitude (degrees) and longitude (degrees east) at the centre of pixel (x, y) of a picture
// of width x height under the calibration.
void PixelToLatLon(const CEarthquakeMapCalibration& calibration, int width, int height, double x, double y,
                   double* latitude, double* longitudeEast);

// Samples an equirectangular picture (left edge 180 degrees west, top edge 90 north) at a
// latitude and east longitude: bilinear, longitude wrapping round.
std::uint32_t SampleEquirectangular(const Raster& source, double latitude, double longitudeEast);

// The nearest pixel of an equirectangular picture.
std::uint32_t NearestEquirectangular(const Raster& source, double latitude, double longitudeEast);

// The day map: the picture re-projected, each pixel the mean of 8 x 8 samples (of the land
// samples alone where there are enough of them, so that islands stay).
Raster RenderDayMap(const Raster& earth, const CEarthquakeMapCalibration& calibration, int width);
// The night map: the city lights over a darkened, blue-tinted day map, so that coasts stay
// visible between the lights.
Raster RenderNightMap(const Raster& earth, const Raster& lights, const CEarthquakeMapCalibration& calibration,
                      int width);

}  // namespace nbgfx
