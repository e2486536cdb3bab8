// The layout cursor shared by a skin layout and every layout painted inside it.
#pragma once

#include "platform/types.h"

class CWeatherForecast;

struct CSkinCursor {
  int x = -9999;  // where the next block starts
  int y = -9999;
  BYTE skipFirstForecast = 0;                // a skip-first-forecast object was met
  CWeatherForecast* viewLocation = nullptr;  // the view's own location
};
