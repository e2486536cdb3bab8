// The wind compass: an optional compass rose and an arrow for the wind's speed, turned to its
// direction (icon-set files first, the graphics library's images otherwise).
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/types.h"

class CMeasurement;
class CSelectedIconAttributes;

// Arrow thresholds in mph: single-precision constants widened to double.
constexpr double kWindArrowModerateMph = static_cast<double>(12.7f);
constexpr double kWindArrowStrongMph = static_cast<double>(32.7f);

// The arrow of a speed in mph: 1 below 12.7, 3 from 32.7, else 2.
int WindArrowForSpeed(double mph);
// Rotation steps (6 degrees each) of a direction 0..15; the wind-vector form turns 180 degrees.
int WindArrowSteps(int direction, bool windVector);
// 15 pixels, scaled by the horizontal resolution on a high-resolution screen.
int WindCompassRadius();

// Draws the compass rose (with drawCompass) and the arrow of the speed and direction centred on
// the point; set (may be null) is where the arrow pictures are looked for first. Returns the
// compass radius, also when nothing is drawn.
int DrawWindCompass(HDC hdc, CSelectedIconAttributes* set, POINT centre, bool drawCompass,
                    const CMeasurement& windSpeed, int windDirection);
