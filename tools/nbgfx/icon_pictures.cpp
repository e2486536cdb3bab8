#include "tools/nbgfx/icon_pictures.h"

#include <cmath>
#include <cstdint>

#include "tools/nbgfx/kit.h"

namespace nbgfx {

using namespace colour;

namespace {

constexpr double kTau = 2 * M_PI;
constexpr double kSynodicMonth = 29.53058868;
// The middle age (days) of each phase picture's age range.
constexpr double kPhaseAges[12] = {0.0, 3.0, 6.0, 8.5, 10.5, 12.5, 14.75, 17.0, 20.0, 22.5, 24.5, 26.5};

constexpr std::uint32_t kMoonLight = 0xFFF6D8;
constexpr std::uint32_t kMoonLit = 0xEADCA6;
constexpr std::uint32_t kMoonDark = 0x3B4A6B;

// A simple pseudo-random sequence, so that the stars come out the same on every build.
struct Lcg {
  std::uint32_t state;
  double Next() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
  }
};

}  // namespace

void PaintMoonPhase(cairo_t* cr, int phase) {
  const double cx = 16, cy = 16, r = 12.5;
  // The whole disc, faint: the dark part of the moon.
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, kTau);
  SetColour(cr, kMoonDark, 0.55);
  cairo_fill_preserve(cr);
  SetColour(cr, kInkSoft, 0.7);
  cairo_set_line_width(cr, kLine * 0.8);
  cairo_stroke(cr);
  // The lit part: the limb on the lit side, then the terminator back (an ellipse of half-width
  // r cos(angle)).
  const double angle = kPhaseAges[phase < 0 || phase > 11 ? 0 : phase] / kSynodicMonth * kTau;
  const double e = std::cos(angle);
  const bool waxing = angle <= M_PI;
  if (e > 0.985) return;  // new moon: nothing lit
  cairo_new_path(cr);
  if (waxing)
    cairo_arc(cr, cx, cy, r, -M_PI / 2, M_PI / 2);
  else
    cairo_arc(cr, cx, cy, r, M_PI / 2, 3 * M_PI / 2);
  constexpr int kSteps = 48;
  for (int i = 0; i <= kSteps; ++i) {
    const double s = M_PI / 2 - M_PI * i / kSteps;  // bottom to top
    const double x = waxing ? cx + e * r * std::cos(s) : cx - e * r * std::cos(s);
    const double y = waxing ? cy + r * std::sin(s) : cy - r * std::sin(s);
    cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  SetVerticalGradient(cr, cy - r, cy + r, kMoonLight, kMoonLit);
  cairo_fill(cr);
  // A rim over both parts.
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, kTau);
  SetColour(cr, kInkSoft, 0.55);
  cairo_set_line_width(cr, kLine * 0.7);
  cairo_stroke(cr);
}

void PaintWindStreaks(cairo_t* cr) {
  // Three gusts sweeping left to right under the clouds.
  struct Streak {
    double y, x0, x1, curl;
  } streaks[] = {{21.5, 3, 22, 3.0}, {25.5, 6, 27, 2.6}, {29.0, 2, 17, 2.2}};
  for (const Streak& s : streaks) {
    cairo_new_path(cr);
    cairo_move_to(cr, s.x0, s.y);
    cairo_line_to(cr, s.x1, s.y);
    cairo_arc(cr, s.x1, s.y - s.curl, s.curl, M_PI / 2, -M_PI * 0.6);
    StrokeWithHalo(cr, kSkyDeep, kLine * 1.1, 1.8);
    cairo_new_path(cr);
  }
}

void PaintThermometer(cairo_t* cr, bool hot) {
  const double x = 25, top = 13, bottom = 27, tube = 2.0, bulb = 3.4;
  const std::uint32_t fill = hot ? kAlert : kSky;
  RoundedRect(cr, x - tube, top, 2 * tube, bottom - top, tube);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, bottom, bulb, 0, kTau);
  SetColour(cr, kPaper, 0.95);
  cairo_fill_preserve(cr);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, kLine * 0.8);
  cairo_stroke(cr);
  // The column: high for hot, low for cold.
  const double level = hot ? top + 2.0 : bottom - 5.0;
  RoundedRect(cr, x - tube * 0.45, level, tube * 0.9, bottom - level, tube * 0.45);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, bottom, bulb - 1.1, 0, kTau);
  SetColour(cr, fill);
  cairo_fill(cr);
}

void PaintSkyDay(cairo_t* cr) {
  // Light at the bottom, deeper at the top: the stations' icons and labels read on all of it.
  SetVerticalGradient(cr, 0, 300, 0x86C5EC, 0xD8EEF8);
  cairo_paint(cr);
}

void PaintSkyNight(cairo_t* cr) {
  SetVerticalGradient(cr, 0, 300, 0x0B1A38, 0x1F3A66);
  cairo_paint(cr);
  // Faint, small stars: too small and too few to read as places.
  Lcg random{20240610u};
  for (int i = 0; i < 70; ++i) {
    const double x = random.Next() * 240, y = random.Next() * 300, r = 0.35 + random.Next() * 0.45;
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, kTau);
    SetColour(cr, 0xE8EEFF, 0.35 + random.Next() * 0.35);
    cairo_fill(cr);
  }
}

}  // namespace nbgfx
