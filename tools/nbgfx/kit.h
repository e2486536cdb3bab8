// The drawing kit of the generated pictures: one palette, one line weight, shared shapes.
// Pictures are drawn in design units, one unit a pixel of the normal-resolution library; the
// high-resolution library draws the same paths at about twice the scale.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>

#include "tools/nbgfx/raster.h"

namespace nbgfx {

// Palette, 0xRRGGBB.
namespace colour {
constexpr std::uint32_t kInk = 0x2C3E50;       // outlines and glyphs
constexpr std::uint32_t kInkSoft = 0x5D6D7E;   // secondary glyphs
constexpr std::uint32_t kSky = 0x2F80D1;       // the main blue
constexpr std::uint32_t kSkyLight = 0x8CC3F2;  // highlights of blue shapes
constexpr std::uint32_t kSkyDeep = 0x1C5A99;   // rims of blue shapes
constexpr std::uint32_t kSun = 0xF5A623;       // sun and warnings
constexpr std::uint32_t kSunLight = 0xFFD66B;
constexpr std::uint32_t kSunDeep = 0xC77C0E;
constexpr std::uint32_t kGood = 0x2E9E5B;  // up to date
constexpr std::uint32_t kGoodLight = 0x6FCF97;
constexpr std::uint32_t kAlert = 0xD64541;  // alerts, strong wind, north
constexpr std::uint32_t kAlertLight = 0xF07C73;
constexpr std::uint32_t kAlertDeep = 0x9E2B28;
constexpr std::uint32_t kPaper = 0xFFFFFF;
constexpr std::uint32_t kMist = 0xECF1F6;      // light panels
constexpr std::uint32_t kMistDeep = 0xC9D3DD;  // separators on light panels
constexpr std::uint32_t kNight = 0x1F2C4D;     // the dark band of the sun cell
}  // namespace colour

// The one outline weight, in design units.
constexpr double kLine = 1.25;

// A picture of width x height pixels drawn by `paint` on a canvas of designWidth x
// designHeight units.
using Painter = std::function<void(cairo_t*)>;
Raster Paint(int width, int height, double designWidth, double designHeight, const Painter& paint);

// A new Cairo image surface (premultiplied) holding the raster; the caller destroys it.
cairo_surface_t* ToSurface(const Raster& raster);

void SetColour(cairo_t* cr, std::uint32_t rgb, double alpha = 1.0);
// A vertical gradient from `top` to `bottom` between y0 and y1 as the source.
void SetVerticalGradient(cairo_t* cr, double y0, double y1, std::uint32_t top, std::uint32_t bottom,
                         double alpha = 1.0);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A round badge: gradient from light to base, a darker rim.
void Badge(cairo_t* cr, double cx, double cy, double r, std::uint32_t light, std::uint32_t base,
           std::uint32_t rim);
// Strokes the current path twice: a white halo `halo` units wider, then the line itself;
// keeps the path.
void StrokeWithHalo(cairo_t* cr, std::uint32_t rgb, double width, double halo);
// A filled triangle pointing in direction (dx, dy) with its tip at (x, y).
void Arrowhead(cairo_t* cr, double x, double y, double dx, double dy, double length, double halfWidth);

}  // namespace nbgfx
