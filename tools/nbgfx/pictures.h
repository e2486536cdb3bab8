// The painters of the graphics library's pictures, each on its own design canvas.
#pragma once

#include <cairo.h>

namespace nbgfx {

// 16 x 16: the METAR header cells.
void PaintPressureCell(cairo_t* cr);
void PaintVisibilityCell(cairo_t* cr);
void PaintHumidityCell(cairo_t* cr);
void PaintTemperatureCell(cairo_t* cr);
// 16 x 16: the library's test bitmap.
void PaintTestBitmap(cairo_t* cr);
// 16 x 16: skin buttons.
void PaintReloadButton(cairo_t* cr);
void PaintLocationButton(cairo_t* cr);
// 100 x 20: the maps view's animation control strip, five zones of 20.
void PaintAnimationStrip(cairo_t* cr, bool running);
// 16 x 16.
void PaintEarthquakePanelIcon(cairo_t* cr);
// 31 x 31, pointing north: light, moderate and strong wind (strength 0, 1, 2).
void PaintWindArrow(cairo_t* cr, int strength);
void PaintCompassRose(cairo_t* cr);
// 16 x 16: the view icons.
void PaintEarthquakesView(cairo_t* cr);
void PaintCustomView(cairo_t* cr);
void PaintMetarView(cairo_t* cr);
void PaintForecastView(cairo_t* cr);
void PaintForecastsView(cairo_t* cr);
void PaintMapsView(cairo_t* cr);
void PaintMapsOverviewView(cairo_t* cr);
// 16 x 16.
void PaintHomeMarker(cairo_t* cr);
// 48 x 48.
void PaintLoading(cairo_t* cr);
// 16 x 16: update status.
void PaintStatusUpToDate(cairo_t* cr);
void PaintStatusOutdated(cairo_t* cr);
void PaintStatusUpdating(cairo_t* cr);
// 12 x 12.
void PaintAlertMarker(cairo_t* cr);
// 160 x 41: light band for sunrise and sunset, dark band for dawn and dusk.
void PaintSunCell(cairo_t* cr);

}  // namespace nbgfx
