// A METAR station of a location, parsed from the updater's station line.
#pragma once

#include "core/shared_string.h"
#include "platform/types.h"

constexpr float kStationElevationUnknown = -1000.0f;
constexpr float kStationDistanceUnknown = 999999.0f;

class CICAOStation {
 public:
  CICAOStation();
  ~CICAOStation();
  CICAOStation(const CICAOStation& other);
  CICAOStation& operator=(const CICAOStation& other);

  void Reset();
  // "CCCC|lon|lat|elev|name" or "CCCC:AAAAA|lon|lat|elev|name" (longitude positive west).
  // False (unchanged) for a null line or one shorter than 10 characters; false (reset) for a
  // code that begins with a blank or '|' or has '|' in its characters 2 to 4, or for a number
  // that is not finite. Fewer fields than a name: true without a name.
  bool Parse(const wchar_t* line);

  wchar_t code[5];
  wchar_t alternativeId[6];
  float longitude;
  float latitude;
  float elevation;
  float distance;  // km from the location's reference position
  float bearing;   // degrees
  CSharedString name;
};
