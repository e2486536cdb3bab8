/*
 * Computes distance and bearing between two positions and converts wind directions from text to
 * codes and from codes to degrees. The functions share no state. Longitudes count positive to the
 * west, which affects the sign in the bearing but not the distance.
 */
#include "weatherdata/geo_math.h"

#include <cmath>
#include <cwchar>

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;

}  // namespace

void GetDistanceAndBearing(double latitude1, double longitude1, double latitude2, double longitude2,
                           float* distanceKm, float* bearingDegrees) {
  const double phi1 = latitude1 * kRadiansPerDegree;
  const double phi2 = latitude2 * kRadiansPerDegree;
  const double dPhi = phi2 - phi1;
  const double dLambda = (longitude2 - longitude1) * kRadiansPerDegree;
  const double s1 = std::sin(dPhi / 2);
  const double s2 = std::sin(dLambda / 2);
  double a = s1 * s1 + std::cos(phi1) * std::cos(phi2) * s2 * s2;
  // Without the limit, rounding could make 1 - a negative and its square root NaN.
  if (a > 1) a = 1;  // rounding at antipodes
  if (distanceKm != nullptr) {
    *distanceKm = static_cast<float>(2 * std::atan2(std::sqrt(a), std::sqrt(1 - a)) * kEarthRadiusKm);
  }
  if (bearingDegrees != nullptr) {
    // Longitudes grow westward, so -sin turns the eastward difference into a clockwise bearing.
    double b =
        std::atan2(-std::cos(phi2) * std::sin(dLambda),
                   std::sin(phi2) * std::cos(phi1) - std::cos(phi2) * std::sin(phi1) * std::cos(dLambda)) /
        kRadiansPerDegree;
    // atan2 gives -180 to 180. From latitude 0, longitude 0 to latitude 0, longitude 90 (west) it
    // gives -90, which becomes 270.
    if (b < 0) b += 360;
    *bearingDegrees = static_cast<float>(b);
  }
}

int ParseWindDirection(const wchar_t* text) {
  if (text == nullptr) return NB_WIND_UNKNOWN;
  static constexpr struct {
    const wchar_t* word;
    int code;
  } kRules[] = {
      {L"CALM", 16}, {L"VAR", 17}, {L"NNE", 1},  {L"NEN", 1},  {L"ENN", 1},  {L"NNW", 15}, {L"NWN", 15},
      {L"WNN", 15},  {L"NEE", 3},  {L"ENE", 3},  {L"EEN", 3},  {L"SEE", 5},  {L"ESE", 5},  {L"EES", 5},
      {L"SSE", 7},   {L"SES", 7},  {L"ESS", 7},  {L"SSW", 9},  {L"SWS", 9},  {L"WSS", 9},  {L"WWS", 11},
      {L"WSW", 11},  {L"SWW", 11}, {L"WWN", 13}, {L"WNW", 13}, {L"NWW", 13}, {L"NE", 2},   {L"EN", 2},
      {L"SE", 6},    {L"ES", 6},   {L"SW", 10},  {L"WS", 10},  {L"NW", 14},  {L"WN", 14},  {L"N", 0},
      {L"E", 4},     {L"S", 8},    {L"W", 12},
  };
  // The order of the rules matters because a word may appear anywhere in the text. "SSW" also
  // contains "SW" and "S", so it must meet its own rule first to give 9; "VARIABLE" must meet
  // "VAR" before "E".
  for (const auto& rule : kRules) {
    if (std::wcsstr(text, rule.word) != nullptr) return rule.code;
  }
  return NB_WIND_UNKNOWN;
}

int WindDirectionToDegrees(int code) {
  if (code < 0 || code > 15) return -1;
  // Code 1 is 22.5 and gives 23; code 15 is 337.5 and gives 338.
  return static_cast<int>(code * 22.5 + 0.5);
}
