// Where the earthquake map puts things: a position on a world map picture by the map's
// calibration, the radius of a quake's circle and the arms of the selection cross. Pure functions
// of their arguments (the cross reads the screen's resolution).
#pragma once

#include "core/view_settings.h"
#include "platform/types.h"

// Calibration Projection value of the linear maps; any other value is Mercator.
constexpr int kProjectionLinear = 1;

// The pixel of longitude (positive west) and latitude on a picture filling rect, clamped to
// left..right and top..bottom. Longitudes wrap round the 360 degrees a world map spans. Computed
// in double and clamped before it becomes an int, so no input (not a number, the poles, far
// outside) can make it undefined.
POINT ProjectLatLon(const CEarthquakeMapCalibration& calibration, double longitudeWest, double latitude,
                    const RECT& rect);

// e^(magnitude - 4) truncated, at least 1 (pixels at 96 dpi, scaled by the horizontal
// resolution), doubled in zoom mode, never above maxRadius.
int QuakeRadius(double magnitude, bool zoom, int maxRadius);

// Each arm of the cross from the centre: 30 px below a radius of 20 px, else radius + 10 px
// (horizontal scaling).
int SelectionCrossArm(int radius);
