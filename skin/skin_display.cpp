/*
 * Paints nothing: dc, cursor and touch regions stay as they were.
 */
#include "skin/skin_display.h"

void DisplayCustomView(CSkinLayout*, HDC, RECT, RECT*, bool, bool, bool, SYSTEMTIME*, CWeatherForecast*,
                       CWeatherRecord*, CSkinCursor*, CTouchRegionList*, bool, bool, bool) {}
