/*
 * Supplies the table that ties each graphics id to its painter and to its pixel sizes at the two
 * resolutions, and gives the width of the world maps. The table is put together in two steps: the
 * entries are listed with the default colour key, then a pass over the finished list gives the
 * view icons a green one. Callers share a single read-only copy.
 */
#include "tools/nbgfx/catalogue.h"

#include "graphics/resource_ids.h"
#include "tools/nbgfx/pictures.h"

namespace nbgfx {

namespace {

constexpr std::uint32_t kGreenKey = 0x00FF00;

// Uses one edge length for both width and height at each resolution. Key and matte are not given,
// so they keep the defaults from PictureSpec.
PictureSpec Square(int id, int qvga, int vga, Painter paint) {
  return {id, qvga, qvga, vga, vga, std::move(paint)};
}

}  // namespace

const std::vector<PictureSpec>& PictureCatalogue() {
  // Built once, on the first call, and kept until the program ends, so callers may hold on to the
  // returned reference.
  static const std::vector<PictureSpec> catalogue = [] {
    std::vector<PictureSpec> c = {
        Square(IDR_PRESSURE_CELL, 16, 32, PaintPressureCell),
        Square(IDR_VISIBILITY_CELL, 16, 32, PaintVisibilityCell),
        Square(IDR_HUMIDITY_CELL, 16, 32, PaintHumidityCell),
        Square(IDR_TEMPERATURE_CELL, 16, 32, PaintTemperatureCell),
        Square(IDB_TEST, 16, 32, PaintTestBitmap),
        Square(IDR_RELOAD_BUTTON, 16, 32, PaintReloadButton),
        {IDB_ANIMATION_STOPPED, 100, 20, 200, 40, [](cairo_t* cr) { PaintAnimationStrip(cr, false); }},
        {IDB_ANIMATION_RUNNING, 100, 20, 200, 40, [](cairo_t* cr) { PaintAnimationStrip(cr, true); }},
        Square(IDR_EARTHQUAKE_PANEL, 16, 32, PaintEarthquakePanelIcon),
        // Odd sizes: the turn is about pixel (width / 2, width / 2), the picture's middle.
        Square(IDR_WIND_ARROW_LIGHT, 31, 61, [](cairo_t* cr) { PaintWindArrow(cr, 0); }),
        Square(IDR_WIND_ARROW_MODERATE, 31, 61, [](cairo_t* cr) { PaintWindArrow(cr, 1); }),
        Square(IDR_WIND_ARROW_STRONG, 31, 61, [](cairo_t* cr) { PaintWindArrow(cr, 2); }),
        Square(IDR_COMPASS_ROSE, 31, 61, PaintCompassRose),
        // The tab strip's icon box is 17 x 20 pixels, 26 x 34 on a high-resolution screen.
        Square(IDR_VIEW_EARTHQUAKES, 16, 26, PaintEarthquakesView),
        Square(IDR_VIEW_CUSTOM, 16, 26, PaintCustomView),
        Square(IDR_VIEW_METAR, 16, 26, PaintMetarView),
        Square(IDR_VIEW_FORECAST, 16, 26, PaintForecastView),
        Square(IDR_VIEW_FORECASTS, 16, 26, PaintForecastsView),
        Square(IDR_VIEW_MAPS, 16, 26, PaintMapsView),
        Square(IDR_VIEW_MAPS_OVERVIEW, 16, 26, PaintMapsOverviewView),
        Square(IDR_HOME_MARKER, 16, 32, PaintHomeMarker),
        Square(IDR_LOADING, 48, 96, PaintLoading),
        Square(IDR_LOCATION_BUTTON, 16, 32, PaintLocationButton),
        Square(IDR_STATUS_UP_TO_DATE, 16, 32, PaintStatusUpToDate),
        Square(IDR_STATUS_OUTDATED, 16, 32, PaintStatusOutdated),
        Square(IDR_STATUS_UPDATING, 16, 32, PaintStatusUpdating),
        Square(IDR_ALERT_MARKER, 12, 24, PaintAlertMarker),
        {IDR_SUN_CELL, 160, 41, 320, 82, PaintSunCell},
    };
    for (PictureSpec& spec : c) {
      // The range test relies on the numeric order of the ids: whatever lies between the
      // earthquakes view and the maps overview gets the green key, including an id added there
      // later.
      if (spec.id >= IDR_VIEW_EARTHQUAKES && spec.id <= IDR_VIEW_MAPS_OVERVIEW) spec.key = kGreenKey;
    }
    return c;
  }();
  return catalogue;
}

int WorldMapWidth(Resolution resolution) { return resolution == Resolution::Vga ? 1024 : 512; }

}  // namespace nbgfx
