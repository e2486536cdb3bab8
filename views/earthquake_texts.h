// The texts the earthquake map's panel and the earthquake list show for a quake, and the
// location nearest to it. Language strings come from the language library (English fallbacks).
#pragma once

#include "core/shared_string.h"

class CEarthquake;
class CWeatherForecast;

// "%2.1f°%s": the absolute value and N (0 or more) or S.
CSharedString FormatQuakeLatitude(double latitude);
// "%2.1f°%s": the absolute value and W (0 or more, longitudes are positive west) or E.
CSharedString FormatQuakeLongitude(double longitudeWest);
// Kilometres in the user's distance unit, whole, with the unit name.
CSharedString FormatQuakeDistance(double kilometres);
// "%2.1f".
CSharedString FormatQuakeMagnitude(double magnitude);
// "<Mag> 5.3", or "** <Mag> 6.5 **" from 6.5 on.
CSharedString FormatQuakeMagnitudeLine(double magnitude);
// "<Lat> 35.5°N  <Lon> 139.2°E  <Depth> 10 km".
CSharedString FormatQuakePositionLine(const CEarthquake& quake);

// The auto-updating location with a position nearest to the quake (great circle). With the home
// location (homeIndex) counted as auto-updating. index -1 and km 999999 when there is none.
struct NearestLocation {
  int index = -1;
  float km = 999999.0f;
};
NearestLocation FindNearestLocation(const CEarthquake& quake, CWeatherForecast* const* locations, int count,
                                    int homeIndex);

// The panel's last line: the quake's own nearest place when it names one and lies nearer than
// every location ("25 km from Tokyo, Japan"), else the nearest location when it is below
// 1000 km away ("120 km from Sendai"), else empty. placeLine tells which of the two it is.
CSharedString FormatQuakeNearestLine(const CEarthquake& quake, const NearestLocation& nearest,
                                     CWeatherForecast* const* locations, int count, bool* placeLine);
