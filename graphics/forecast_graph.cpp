#include "graphics/forecast_graph.h"

void GetGraphTemperatureRange(CWeatherForecast*, const SYSTEMTIME&, const SYSTEMTIME*, int* outHighest,
                              int* outLowest) {
  *outHighest = -99999;
  *outLowest = 99999;
}
void DrawGraphBackground(CWeatherForecast*, HDC, const RECT&, const SYSTEMTIME&, const SYSTEMTIME&) {}
void DrawGraphTemperatureBars(CWeatherForecast*, HDC, const RECT&, const SYSTEMTIME&, const SYSTEMTIME&, int,
                              int) {}
void DrawGraphTemperatureLine(CWeatherForecast*, HDC, const RECT&, const SYSTEMTIME&, const SYSTEMTIME&, int,
                              int, COLORREF) {}
void DrawGraphPercentLine(CWeatherForecast*, HDC, const RECT&, const SYSTEMTIME&, const SYSTEMTIME&, int, int,
                          COLORREF) {}
void DrawGraphHumidityLine(CWeatherForecast*, HDC, const RECT&, const SYSTEMTIME&, const SYSTEMTIME&, int,
                           int, COLORREF) {}
void DrawGraphPressureLine(CWeatherForecast*, HDC, const RECT&, const SYSTEMTIME&, const SYSTEMTIME&, int,
                           int, COLORREF) {}
void DrawGraphIcons(CWeatherForecast*, HDC, const RECT&, const SYSTEMTIME&, const SYSTEMTIME&, bool,
                    CSelectedIconAttributes*) {}
