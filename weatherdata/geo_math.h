// Great-circle distance and bearing between positions, and wind direction codes. Latitudes are
// positive to the north, longitudes positive to the west.
#pragma once

constexpr double kEarthRadiusKm = 6371.0;

// Haversine distance in km and the initial bearing from point 1 to point 2 in degrees, 0..360
// clockwise from north. Either output may be null.
void GetDistanceAndBearing(double latitude1, double longitude1, double latitude2, double longitude2,
                           float* distanceKm, float* bearingDegrees);

// Wind direction codes: 0 N .. 15 NNW clockwise in 22.5 degree steps, 16 calm, 17 variable,
// -1 unknown.
#define NB_WIND_CALM 16
#define NB_WIND_VARIABLE 17
#define NB_WIND_UNKNOWN (-1)

// Case-sensitive search: "CALM", "VAR", the three-letter points (with their letter
// permutations), the two-letter ones, then the single letters; -1 when none is found.
int ParseWindDirection(const wchar_t* text);
// The code x 22.5 rounded half up; -1 for any other code than 0..15.
int WindDirectionToDegrees(int code);
