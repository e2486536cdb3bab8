/*
 * Builds the display texts for a quake and finds the user's location closest to it. The small
 * formatters are combined into the position and nearest lines, with labels from the language
 * library or the English fallback. FindNearestLocation returns an index into the caller's array,
 * so FormatQuakeNearestLine must be given that same array, unchanged, along with the result.
 */
#include "views/earthquake_texts.h"

#include <cmath>

#include "core/language.h"
#include "core/string_ids.h"
#include "core/units_options.h"
#include "weatherdata/distance.h"
#include "weatherdata/earthquake.h"
#include "weatherdata/geo_math.h"
#include "weatherdata/weather_forecast.h"

namespace {

constexpr int kTextChars = 256;
// Must equal the default km of NearestLocation: the search uses a strict comparison, so a distance
// left at this value never wins.
constexpr float kNoLocationKm = 999999.0f;
constexpr float kNearbyKm = 1000.0f;
constexpr double kStrongMagnitude = 6.5;

CSharedString Text(UINT id, const wchar_t* fallback) {
  CSharedString text;
  if (!LoadStringResToString(id, text)) text = fallback;
  return text;
}

// The sign only picks the side letter and the number is printed without it: longitude -139.2 gives
// "139.2°E". Zero takes the positive letter.
CSharedString Coordinate(double value, UINT positiveId, const wchar_t* positive, UINT negativeId,
                         const wchar_t* negative) {
  CSharedString text;
  const CSharedString side = value >= 0 ? Text(positiveId, positive) : Text(negativeId, negative);
  text.Format(L"%2.1f\u00B0%s", std::fabs(value), side.GetBuffer());
  return text;
}

// The null test comes first, so empty slots in the location array are skipped without being read.
bool CountsAsAutoUpdating(const CWeatherForecast* location, int index, int homeIndex) {
  return location != nullptr && (location->AutoUpdate || index == homeIndex) && location->HasPosition();
}

}  // namespace

CSharedString FormatQuakeLatitude(double latitude) {
  return Coordinate(latitude, IDS_COMPASS_N, L"N", IDS_COMPASS_S, L"S");
}

CSharedString FormatQuakeLongitude(double longitudeWest) {
  return Coordinate(longitudeWest, IDS_COMPASS_W, L"W", IDS_COMPASS_E, L"E");
}

CSharedString FormatQuakeDistance(double kilometres) {
  wchar_t buffer[kTextChars];
  CDistance(kilometres, kKilometres).Format(g_unitsOptions.DistanceUnits, false, true, buffer, kTextChars);
  return CSharedString(buffer);
}

CSharedString FormatQuakeMagnitude(double magnitude) {
  CSharedString text;
  text.Format(L"%2.1f", magnitude);
  return text;
}

CSharedString FormatQuakeMagnitudeLine(double magnitude) {
  const CSharedString label = Text(IDS_EQ_MAGNITUDE, L"Mag ");
  CSharedString text;
  // The unrounded magnitude decides: 6.46 prints as 6.5 but gets no stars.
  text.Format(magnitude >= kStrongMagnitude ? L"** %s %2.1f **" : L"%s %2.1f", label.GetBuffer(), magnitude);
  return text;
}

CSharedString FormatQuakePositionLine(const CEarthquake& quake) {
  CSharedString text;
  // The temporary strings live until the whole Format statement ends, so the pointers taken from
  // them hold during the call.
  text.Format(L"%s %s  %s %s  %s %s", Text(IDS_LATITUDE, L"Lat").GetBuffer(),
              FormatQuakeLatitude(quake.latitude).GetBuffer(), Text(IDS_LONGITUDE, L"Lon").GetBuffer(),
              FormatQuakeLongitude(quake.longitude).GetBuffer(), Text(IDS_EQ_DEPTH, L"Depth").GetBuffer(),
              FormatQuakeDistance(quake.depth).GetBuffer());
  return text;
}

NearestLocation FindNearestLocation(const CEarthquake& quake, CWeatherForecast* const* locations, int count,
                                    int homeIndex) {
  NearestLocation nearest;
  // A null array skips the loop and gives the default result, index -1.
  for (int i = 0; locations != nullptr && i < count; ++i) {
    const CWeatherForecast* location = locations[i];
    if (!CountsAsAutoUpdating(location, i, homeIndex)) continue;
    float km = kNoLocationKm;
    GetDistanceAndBearing(quake.latitude, quake.longitude, location->Latitude, location->Longitude, &km,
                          nullptr);
    // Of two locations equally far away the earlier one is kept.
    if (km < nearest.km) {
      nearest.km = km;
      nearest.index = i;
    }
  }
  return nearest;
}

// With the quake's own place at 25 km and the nearest location at 120 km, the place is named; at
// 150 km against 120 km, the location is. No place and a location 1200 km away give an empty text.
CSharedString FormatQuakeNearestLine(const CEarthquake& quake, const NearestLocation& nearest,
                                     CWeatherForecast* const* locations, int count, bool* placeLine) {
  *placeLine = false;
  const CSharedString from = Text(IDS_DISTANCE_FROM, L"from");
  CSharedString text;
  // Without any qualifying location nearest.km is 999999, so the quake's own place wins at any
  // smaller distance, with no 1000 km limit.
  if (!quake.nearestPlaceCode.IsEmpty() && quake.distance < nearest.km) {
    *placeLine = true;
    text.Format(L"%s %s %s, %s", FormatQuakeDistance(quake.distance).GetBuffer(), from.GetBuffer(),
                quake.nearestPlace.GetBuffer(), quake.nearestPlaceRegion.GetBuffer());
  } else if (nearest.km < kNearbyKm && nearest.index >= 0 && nearest.index < count && locations != nullptr &&
             locations[nearest.index] != nullptr) {
    text.Format(L"%s %s %s", FormatQuakeDistance(nearest.km).GetBuffer(), from.GetBuffer(),
                locations[nearest.index]->CityName.GetBuffer());
  }
  return text;
}
