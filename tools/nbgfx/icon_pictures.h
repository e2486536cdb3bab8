// The painters of the icon sets' own pictures: moon phases, the overlays that sharpen the meaning
// of a borrowed weather icon (wind streaks, a thermometer), and the sky backgrounds of the METAR
// map. The other named pictures of a set (wind arrows, compass, home, status, tabs) reuse the
// graphics library's painters.
#pragma once

#include <cairo.h>

namespace nbgfx {

// 32 x 32: the moon of phase 0..11 (0 new, 3 first quarter, 6 full, 9 last quarter), the lit side
// on the right while it waxes.
void PaintMoonPhase(cairo_t* cr, int phase);
// 32 x 32 overlays, drawn over a weather icon of the same size.
void PaintWindStreaks(cairo_t* cr);
void PaintThermometer(cairo_t* cr, bool hot);
// 240 x 300: feature-free skies (no land, no horizon) for a map whose calibration the view makes
// up around its stations; they stretch to any size.
void PaintSkyDay(cairo_t* cr);
void PaintSkyNight(cairo_t* cr);

}  // namespace nbgfx
