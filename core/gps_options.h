// GPS position and flags, written by outside programs.
#pragma once

#include "core/shared_string.h"
#include "platform/types.h"

#define NB_GPS_USE_FOR_NEARNESS 0x2u
#define NB_GPS_MENU_TOGGLE 0x100u

class CGPSOptions {
 public:
  void Load();
  // Within 200 km of the GPS position, and only when bit 0x2 is set.
  bool IsNearPosition(double latitude, double longitude) const;

  DWORD GPSOptions = 0;
  CSharedString GPSCommsPort;
  double GPSLongitude = 0.0;  // positive west
  double GPSLatitude = 0.0;
  double GPSElevation = -1000.0;
  SYSTEMTIME GPSTimeStamp{};
};

extern CGPSOptions g_gpsOptions;

// Great-circle distance in km used by IsNearPosition (longitudes positive west); the
// weather computations install theirs at start-up.
using GpsDistanceFn = double (*)(double lat1, double lon1, double lat2, double lon2);
void SetGpsDistanceFunction(GpsDistanceFn fn);
