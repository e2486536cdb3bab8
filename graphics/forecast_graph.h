// Forecast graphs along a time axis from start to end (UTC): background with night and day
// shading, hour ticks, day names and a dotted grid; temperature bars and line, rain chance,
// humidity and pressure lines; weather icons. The callers (skin Graph object, all-locations
// forecasts view) choose which to draw, in which order, with which colours and limits.
//
// Each function reads the location's forecast list (moving its cursor): the caller holds
// g_csLocations, as every view does while it draws. A zero or negative time span draws nothing;
// a temperature range below 1 counts as 1; values that are not finite are skipped.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/types.h"

class CSelectedIconAttributes;
class CWeatherForecast;

// Colours of the shading.
constexpr COLORREF kGraphNightColour = 0x999999;
constexpr COLORREF kGraphDayColour = 0xFFCCCC;

// The highest and lowest temperature (degrees Celsius, rounded) of the records from the first of
// the start's date, up to the first record not before end (null: all). Start values -99999 and
// 99999 stay when no record has a valid temperature, high or low.
void GetGraphTemperatureRange(CWeatherForecast* location, const SYSTEMTIME& start, const SYSTEMTIME* end,
                              int* outHighest, int* outLowest);

void DrawGraphBackground(CWeatherForecast* location, HDC hdc, const RECT& rect, const SYSTEMTIME& start,
                         const SYSTEMTIME& end);
// Day forecasts as bars from the high to the low, coloured by TemperatureToColour.
void DrawGraphTemperatureBars(CWeatherForecast* location, HDC hdc, const RECT& rect, const SYSTEMTIME& start,
                              const SYSTEMTIME& end, int highest, int lowest);
void DrawGraphTemperatureLine(CWeatherForecast* location, HDC hdc, const RECT& rect, const SYSTEMTIME& start,
                              const SYSTEMTIME& end, int highest, int lowest, COLORREF colour);
// Rain probability and humidity on 0..120 percent, pressure on 950..1070 mbar; high and low are
// not used (the scales are fixed).
void DrawGraphPercentLine(CWeatherForecast* location, HDC hdc, const RECT& rect, const SYSTEMTIME& start,
                          const SYSTEMTIME& end, int high, int low, COLORREF colour);
void DrawGraphHumidityLine(CWeatherForecast* location, HDC hdc, const RECT& rect, const SYSTEMTIME& start,
                           const SYSTEMTIME& end, int high, int low, COLORREF colour);
void DrawGraphPressureLine(CWeatherForecast* location, HDC hdc, const RECT& rect, const SYSTEMTIME& start,
                           const SYSTEMTIME& end, int high, int low, COLORREF colour);
// Weather icons of the set along the top of the rectangle: day forecasts at sunrise, timed
// records (with includeTimed) at their time; a repeat of the previous icon is not drawn.
void DrawGraphIcons(CWeatherForecast* location, HDC hdc, const RECT& rect, const SYSTEMTIME& start,
                    const SYSTEMTIME& end, bool includeTimed, CSelectedIconAttributes* set);
