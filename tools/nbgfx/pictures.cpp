/*
 * Draws the pictures as vector shapes in layers, with later shapes covering earlier ones. A
 * painter gets a context already scaled to its design canvas and paints straight onto it. Path,
 * source and line width persist between calls: a plain fill or stroke uses up the path, the
 * preserve forms keep it, and a colour or width holds until it is set again. Small helpers append
 * outlines for the caller to fill or stroke, while larger ones paint complete parts. Clips and
 * changes of scale sit between cairo_save and cairo_restore, so they do not reach later layers.
 */
#include "tools/nbgfx/pictures.h"

#include <cmath>

#include "tools/nbgfx/kit.h"

namespace nbgfx {

using namespace colour;

namespace {

constexpr double kTau = 2 * M_PI;

// Adds a closed-looking ring to the path without painting it. The new sub-path keeps Cairo from
// drawing a line to it from the current point, so several circles can share one fill or stroke.
void Circle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, kTau);
}

void Line(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
}

// Paints the current path and uses it up. The fill comes first because the stroke is centred on
// the edge, and its inner half would otherwise be covered.
void FillStroke(cairo_t* cr, std::uint32_t fill, std::uint32_t stroke, double width = kLine) {
  SetColour(cr, fill);
  cairo_fill_preserve(cr);
  SetColour(cr, stroke);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// A small sun: disc and eight rays.
void Sun(cairo_t* cr, double cx, double cy, double r, double rays) {
  cairo_set_line_width(cr, kLine);
  SetColour(cr, kSun);
  for (int i = 0; i < 8; ++i) {
    // Rays stand 45 degrees apart. They start 1.2 units off the disc and end `rays` units off it,
    // so `rays` has to be more than 1.2 for them to point outwards: r 2.7 and rays 2.4 give lines
    // from 3.9 to 5.1.
    const double a = i * kTau / 8;
    Line(cr, cx + std::cos(a) * (r + 1.2), cy + std::sin(a) * (r + 1.2), cx + std::cos(a) * (r + rays),
         cy + std::sin(a) * (r + rays));
  }
  cairo_stroke(cr);
  cairo_new_path(cr);
  Circle(cr, cx, cy, r);
  SetVerticalGradient(cr, cy - r, cy + r, kSunLight, kSun);
  cairo_fill_preserve(cr);
  SetColour(cr, kSunDeep);
  cairo_set_line_width(cr, kLine * 0.6);
  cairo_stroke(cr);
}

// A cloud of three lobes on a flat base, its box (x, y, w, h).
void Cloud(cairo_t* cr, double x, double y, double w, double h) {
  const double base = y + h;
  // The radii follow the height while the lobes' places follow the width, so the overlap of the
  // lobes depends on the ratio of w to h. A height of 7.6 gives radii of about 2.7, 3.8 and 2.3.
  const double r1 = h * 0.36, r2 = h * 0.5, r3 = h * 0.3;
  cairo_new_path(cr);
  cairo_move_to(cr, x + r1, base);
  // The left lobe goes from the base round its left side to its top. Cairo then joins it to the
  // next arc with a straight line.
  cairo_arc(cr, x + r1, base - r1, r1, M_PI / 2, 3 * M_PI / 2);
  // The tallest lobe, whose top touches y; it covers 189 to 351 degrees, a little less than its
  // upper half.
  cairo_arc(cr, x + w * 0.48, y + r2, r2, M_PI * 1.05, M_PI * 1.95);
  // The right lobe comes down to the base again, and closing the path draws the flat underside.
  cairo_arc(cr, x + w - r3, base - r3, r3, -M_PI / 2, M_PI / 2);
  cairo_close_path(cr);
  SetVerticalGradient(cr, y, base, kPaper, kMist);
  cairo_fill_preserve(cr);
  SetColour(cr, kInkSoft);
  cairo_set_line_width(cr, kLine);
  cairo_stroke(cr);
}

// A circular arrow about (cx, cy): an arc from `from` to `to` (radians, clockwise) and a head.
void CircularArrow(cairo_t* cr, double cx, double cy, double r, double from, double to, double width,
                   std::uint32_t rgb) {
  cairo_new_path(cr);
  cairo_set_line_width(cr, width);
  SetColour(cr, rgb);
  // The line stops 0.35 radians before the tip so that its round end is hidden under the head. At
  // radius 4.2 that is about 1.5 units, while a width of 1.5 makes the head 3.3 long.
  cairo_arc(cr, cx, cy, r, from, to - 0.35);
  cairo_stroke(cr);
  const double tx = cx + std::cos(to) * r, ty = cy + std::sin(to) * r;
  // (-sin, cos) is the tangent in the direction of growing angles, which is clockwise because y
  // points down. The head is filled with the colour still set from the arc.
  Arrowhead(cr, tx, ty, -std::sin(to), std::cos(to), width * 2.2, width * 1.5);
}

// A white disc with a soft rim: the face of a skin button.
void ButtonFace(cairo_t* cr) {
  // The fixed centre and radius assume a 16 x 16 canvas. The face is painted before the glyph and
  // leaves the path empty for it.
  cairo_new_path(cr);
  Circle(cr, 8, 8, 7.2);
  SetVerticalGradient(cr, 0.8, 15.2, kPaper, kMist);
  cairo_fill_preserve(cr);
  SetColour(cr, kMistDeep);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

// Strokes a tick in paper white, so it needs a darker ground already painted. The corners are
// fractions of s: a size of 9 centred at x 8 runs from 4.22 to 11.78.
void Check(cairo_t* cr, double cx, double cy, double s, double width) {
  cairo_new_path(cr);
  cairo_move_to(cr, cx - 0.42 * s, cy + 0.02 * s);
  cairo_line_to(cr, cx - 0.12 * s, cy + 0.32 * s);
  cairo_line_to(cr, cx + 0.42 * s, cy - 0.3 * s);
  SetColour(cr, kPaper);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// Play, stop and step glyphs of the control strip, centred at (cx, cy).
void Triangle(cairo_t* cr, double cx, double cy, double h, int direction) {
  // The direction must be 1 for right or -1 for left, as it mirrors tip and base about cx. With h
  // 8 the width is 6.8, so a triangle at 50 spans 46.6 to 53.4. The outline is only added to the
  // path.
  const double w = h * 0.85;
  cairo_move_to(cr, cx + direction * w / 2, cy);
  cairo_line_to(cr, cx - direction * w / 2, cy - h / 2);
  cairo_line_to(cr, cx - direction * w / 2, cy + h / 2);
  cairo_close_path(cr);
}

// The x is the middle of the bar, which is 1.6 wide; like Triangle it leaves the filling to the
// caller.
void Bar(cairo_t* cr, double x, double cy, double h) { RoundedRect(cr, x - 0.8, cy - h / 2, 1.6, h, 0.5); }

}  // namespace

void PaintPressureCell(cairo_t* cr) {
  cairo_new_path(cr);
  Circle(cr, 8, 8.5, 6.6);
  FillStroke(cr, kPaper, kInk);
  SetColour(cr, kInkSoft);
  cairo_set_line_width(cr, 1.0);
  for (int i = 0; i <= 4; ++i) {
    // Angles grow clockwise from the right. The five ticks go from 135 to 405 degrees in steps of
    // 67.5, which leaves the gap of the dial at the bottom.
    const double a = M_PI * 0.75 + i * M_PI * 0.375;
    Line(cr, 8 + std::cos(a) * 4.3, 8.5 + std::sin(a) * 4.3, 8 + std::cos(a) * 5.5, 8.5 + std::sin(a) * 5.5);
  }
  cairo_stroke(cr);
  // Minus 45 degrees points to the upper right.
  const double needle = -M_PI / 4;
  SetColour(cr, kAlert);
  cairo_set_line_width(cr, 1.4);
  Line(cr, 8, 8.5, 8 + std::cos(needle) * 4.6, 8.5 + std::sin(needle) * 4.6);
  cairo_stroke(cr);
  // The hub is painted last to cover the inner end of the needle.
  Circle(cr, 8, 8.5, 1.3);
  SetColour(cr, kInk);
  cairo_fill(cr);
}

void PaintVisibilityCell(cairo_t* cr) {
  cairo_new_path(cr);
  cairo_move_to(cr, 1.2, 8);
  // Two mirrored curves, the upper and the lower lid, meet in the corners at x 1.2 and 14.8.
  cairo_curve_to(cr, 4.2, 3.2, 11.8, 3.2, 14.8, 8);
  cairo_curve_to(cr, 11.8, 12.8, 4.2, 12.8, 1.2, 8);
  cairo_close_path(cr);
  FillStroke(cr, kPaper, kInk);
  Circle(cr, 8, 8, 3.0);
  SetVerticalGradient(cr, 5, 11, kSkyLight, kSky);
  cairo_fill(cr);
  Circle(cr, 8, 8, 1.3);
  SetColour(cr, kInk);
  cairo_fill(cr);
  // The glint comes after the pupil because it lies across the pupil's edge, partly on the iris.
  Circle(cr, 9.1, 6.9, 0.7);
  SetColour(cr, kPaper);
  cairo_fill(cr);
}

void PaintHumidityCell(cairo_t* cr) {
  cairo_new_path(cr);
  cairo_move_to(cr, 8, 1.3);
  cairo_curve_to(cr, 9.6, 4.4, 12.9, 7.2, 12.9, 10.2);
  // The arc has to meet both side curves: 8 plus and minus 4.9 gives 12.9 and 3.1, the x where one
  // curve ends and the other begins. Its lowest point, 15.1, is also the end of the gradient.
  cairo_arc(cr, 8, 10.2, 4.9, 0, M_PI);
  cairo_curve_to(cr, 3.1, 7.2, 6.4, 4.4, 8, 1.3);
  cairo_close_path(cr);
  SetVerticalGradient(cr, 1.3, 15.1, kSkyLight, kSky);
  cairo_fill_preserve(cr);
  SetColour(cr, kSkyDeep);
  cairo_set_line_width(cr, kLine * 0.8);
  cairo_stroke(cr);
  cairo_new_path(cr);
  // A short arc inside the lower left of the drop serves as a reflection.
  cairo_arc(cr, 8, 10.2, 3.0, M_PI * 0.62, M_PI * 0.98);
  SetColour(cr, kPaper, 0.9);
  cairo_set_line_width(cr, 1.1);
  cairo_stroke(cr);
}

void PaintTemperatureCell(cairo_t* cr) {
  cairo_new_path(cr);
  RoundedRect(cr, 5.9, 1.2, 4.2, 10.5, 2.1);
  Circle(cr, 8, 12.1, 3.2);
  SetColour(cr, kPaper);
  cairo_fill(cr);
  RoundedRect(cr, 5.9, 1.2, 4.2, 10.5, 2.1);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, kLine);
  cairo_stroke(cr);
  // The bulb is painted white again after the tube's outline, which removes the part of that
  // outline running through the bulb.
  Circle(cr, 8, 12.1, 3.2);
  SetColour(cr, kPaper);
  cairo_fill_preserve(cr);
  SetColour(cr, kInk);
  // This stroke still has the line width set for the tube.
  cairo_stroke(cr);
  // Mercury: the bulb and a column two thirds up.
  Circle(cr, 8, 12.1, 2.0);
  // The column reaches from 5.0 to 12.5, past the bulb's centre at 12.1, so both read as one body.
  // Both outlines run the same way round, so their overlap stays filled under Cairo's default
  // winding rule.
  RoundedRect(cr, 7.15, 5.0, 1.7, 7.5, 0.85);
  SetColour(cr, kAlert);
  cairo_fill(cr);
  SetColour(cr, kInkSoft);
  cairo_set_line_width(cr, 0.9);
  for (double y : {3.4, 5.6, 7.8}) Line(cr, 11.2, y, 12.8, y);
  cairo_stroke(cr);
}

void PaintTestBitmap(cairo_t* cr) {
  RoundedRect(cr, 1.5, 1.5, 13, 13, 3);
  SetVerticalGradient(cr, 1.5, 14.5, kSkyLight, kSky);
  cairo_fill(cr);
  Check(cr, 8, 8, 9, 1.8);
}

void PaintReloadButton(cairo_t* cr) {
  ButtonFace(cr);
  // The arrow covers -63 to 243 degrees and so leaves an opening of 54 degrees centred on the top.
  CircularArrow(cr, 8, 8, 4.2, -M_PI * 0.35, M_PI * 1.35, 1.5, kSky);
}

void PaintLocationButton(cairo_t* cr) {
  ButtonFace(cr);
  // A map pin.
  cairo_new_path(cr);
  cairo_move_to(cr, 8, 13.4);
  cairo_curve_to(cr, 6.2, 10.8, 4.3, 9.0, 4.3, 6.6);
  // Going from pi to 0, Cairo raises the end angle by a full turn, so the arc passes over the top.
  // Its ends at 8 plus and minus 3.7 meet the side curves at 4.3 and 11.7.
  cairo_arc(cr, 8, 6.6, 3.7, M_PI, 0);
  cairo_curve_to(cr, 11.7, 9.0, 9.8, 10.8, 8, 13.4);
  cairo_close_path(cr);
  SetVerticalGradient(cr, 2.9, 13.4, kAlertLight, kAlert);
  cairo_fill_preserve(cr);
  SetColour(cr, kAlertDeep);
  cairo_set_line_width(cr, 0.9);
  cairo_stroke(cr);
  Circle(cr, 8, 6.6, 1.5);
  SetColour(cr, kPaper);
  cairo_fill(cr);
}

void PaintAnimationStrip(cairo_t* cr, bool running) {
  // The first column is plain: the view stretches it behind the banner's time text.
  SetVerticalGradient(cr, 0, 20, 0xF7F9FB, 0xDDE4EB);
  cairo_paint(cr);
  SetColour(cr, kMistDeep);
  cairo_set_line_width(cr, 1.0);
  // The half unit puts the line on whole pixels at normal resolution: the first separator covers x
  // 20 to 21.
  for (int zone = 1; zone < 5; ++zone) Line(cr, zone * 20 + 0.5, 4, zone * 20 + 0.5, 16);
  cairo_stroke(cr);

  Badge(cr, 10, 10, 7.4, kSkyLight, kSky, kSkyDeep);
  SetColour(cr, kPaper);
  // Two bars while running, a triangle otherwise. Either choice just builds the path, and the fill
  // after it paints whichever was added. The rest of the strip is the same in both states.
  if (running) {
    Bar(cr, 8.2, 10, 6.4);
    Bar(cr, 11.8, 10, 6.4);
  } else {
    Triangle(cr, 10.7, 10, 7.2, 1);
  }
  cairo_fill(cr);

  // The glyphs of the other four zones gather in one path and are filled together. The last two
  // zones mirror each other about x 80: the bars at 64.2 and 95.8, the triangles at 68.4 and 91.6,
  // and at 74.2 and 85.8.
  SetColour(cr, kInk);
  Triangle(cr, 30, 10, 8, -1);  // one frame back
  Triangle(cr, 50, 10, 8, 1);   // one frame forward
  Bar(cr, 64.2, 10, 8);         // oldest
  Triangle(cr, 68.4, 10, 8, -1);
  Triangle(cr, 74.2, 10, 8, -1);
  Triangle(cr, 85.8, 10, 8, 1);  // newest
  Triangle(cr, 91.6, 10, 8, 1);
  Bar(cr, 95.8, 10, 8);
  cairo_fill(cr);
}

void PaintEarthquakePanelIcon(cairo_t* cr) {
  cairo_set_line_width(cr, 1.2);
  Circle(cr, 8, 8, 6.6);
  // The rings grow stronger towards the centre: alpha 0.35 outside, 0.65 inside, then the solid
  // disc.
  SetColour(cr, kAlert, 0.35);
  cairo_stroke(cr);
  Circle(cr, 8, 8, 4.3);
  SetColour(cr, kAlert, 0.65);
  cairo_stroke(cr);
  Circle(cr, 8, 8, 2.2);
  SetVerticalGradient(cr, 5.8, 10.2, kAlertLight, kAlert);
  cairo_fill_preserve(cr);
  SetColour(cr, kAlertDeep);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

void PaintWindArrow(cairo_t* cr, int strength) {
  // The strength indexes these four tables without a check, so it must be 0, 1 or 2. A new
  // strength needs an entry in each of them.
  static constexpr double kShaft[] = {1.6, 2.4, 3.2};
  static constexpr double kHead[] = {4.2, 5.4, 6.6};
  static constexpr std::uint32_t kFill[] = {kSky, kSun, kAlert};
  static constexpr std::uint32_t kRim[] = {kSkyDeep, kSunDeep, kAlertDeep};
  // Tip and tail stay put for every strength. With the flare the arrow runs from 3 to 28, centred
  // on 15.5, the middle of the 31 unit canvas.
  const double cx = 15.5, tip = 3.0, tail = 27.5;
  const double head = kHead[strength], shaft = kShaft[strength];
  // A wider head is also longer: its rear corners lie at 10.14 for light wind and at 14.22 for
  // strong wind.
  const double headBase = tip + head * 1.7;
  cairo_new_path(cr);
  cairo_move_to(cr, cx, tip);
  cairo_line_to(cr, cx + head, headBase);
  // The shaft meets the head 0.8 above the rear corners, which sweeps the barbs back.
  cairo_line_to(cr, cx + shaft / 2, headBase - 0.8);
  cairo_line_to(cr, cx + shaft / 2, tail - 1.5);
  cairo_line_to(cr, cx + shaft / 2 + 1.8, tail + 0.5);  // the flared tail
  cairo_line_to(cr, cx - shaft / 2 - 1.8, tail + 0.5);
  cairo_line_to(cr, cx - shaft / 2, tail - 1.5);
  cairo_line_to(cr, cx - shaft / 2, headBase - 0.8);
  cairo_line_to(cr, cx - head, headBase);
  cairo_close_path(cr);
  // The white halo goes under the arrow. It reaches 1.2 units outside the edge and the rim covers
  // 0.45 of that, so 0.75 stays visible. The path is kept through halo and fill and used up by the
  // last stroke.
  SetColour(cr, kPaper, 0.85);
  cairo_set_line_width(cr, 2.4);
  cairo_stroke_preserve(cr);
  SetVerticalGradient(cr, tip, tail, kFill[strength], kRim[strength]);
  cairo_fill_preserve(cr);
  SetColour(cr, kRim[strength]);
  cairo_set_line_width(cr, 0.9);
  cairo_stroke(cr);
}

void PaintCompassRose(cairo_t* cr) {
  const double c = 15.5;
  Circle(cr, c, c, 14.2);
  SetColour(cr, kPaper, 0.72);
  cairo_fill_preserve(cr);
  SetColour(cr, kInkSoft, 0.8);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  for (int i = 0; i < 16; ++i) {
    // Sixteen directions, counted clockwise from north at the top.
    const double a = i * kTau / 16 - M_PI / 2;
    // The ticks share their outer end at 13.6, so a smaller inner radius means a longer tick: 3.4
    // for the four main directions, 2.0 for the four between them and 1.0 for the rest.
    const double inner = i % 4 == 0 ? 10.2 : (i % 2 == 0 ? 11.6 : 12.6);
    Line(cr, c + std::cos(a) * inner, c + std::sin(a) * inner, c + std::cos(a) * 13.6,
         c + std::sin(a) * 13.6);
  }
  SetColour(cr, kInkSoft);
  cairo_set_line_width(cr, 0.9);
  cairo_stroke(cr);
  // North marker.
  cairo_move_to(cr, c, 0.9);
  cairo_line_to(cr, c + 2.6, 5.6);
  cairo_line_to(cr, c - 2.6, 5.6);
  cairo_close_path(cr);
  // The triangle spans y 0.9 to 5.6 and is painted after the ticks, so it lies over the north
  // tick, which runs from 1.9 to 5.3.
  SetColour(cr, kAlert);
  cairo_fill(cr);
}

void PaintEarthquakesView(cairo_t* cr) {
  Circle(cr, 7.2, 8.8, 6.2);
  SetVerticalGradient(cr, 2.6, 15, kSkyLight, kSky);
  cairo_fill_preserve(cr);
  SetColour(cr, kSkyDeep);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  // Meridian and parallels.
  cairo_save(cr);
  // The rim is 1.0 wide on a radius of 6.2, so its inner edge is at 5.7. Clipping there keeps the
  // grid lines off the rim.
  Circle(cr, 7.2, 8.8, 5.7);
  cairo_clip(cr);
  SetColour(cr, kPaper, 0.7);
  cairo_set_line_width(cr, 0.8);
  // The squeezed scale turns the circle into an ellipse about 2.8 units wide each way. It is
  // undone before the stroke so that the line has an even width; the path itself survives
  // cairo_restore.
  cairo_save(cr);
  cairo_translate(cr, 7.2, 8.8);
  cairo_scale(cr, 0.45, 1);
  Circle(cr, 0, 0, 6.2);
  cairo_restore(cr);
  cairo_stroke(cr);
  Line(cr, 1, 8.8, 13.4, 8.8);
  cairo_stroke(cr);
  // Lifts the clip, which would otherwise cut off the burst where it leaves the globe.
  cairo_restore(cr);
  // The quake: a red burst at the top right.
  Circle(cr, 12.3, 3.9, 3.0);
  // A white disc wider than the red one sets the burst apart from the blue globe.
  SetColour(cr, kPaper);
  cairo_fill(cr);
  Circle(cr, 12.3, 3.9, 2.1);
  SetColour(cr, kAlert);
  cairo_fill(cr);
  Circle(cr, 12.3, 3.9, 3.4);
  SetColour(cr, kAlert, 0.5);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

void PaintCustomView(cairo_t* cr) {
  RoundedRect(cr, 1.3, 2.3, 13.4, 11.4, 2);
  FillStroke(cr, kPaper, kInk);
  RoundedRect(cr, 3.2, 4.3, 4.2, 4.2, 0.8);
  SetColour(cr, kSun);
  cairo_fill(cr);
  // The two short bars share one path and one fill.
  RoundedRect(cr, 8.6, 4.3, 4.2, 1.4, 0.6);
  RoundedRect(cr, 8.6, 7.1, 4.2, 1.4, 0.6);
  SetColour(cr, kSky);
  cairo_fill(cr);
  RoundedRect(cr, 3.2, 9.8, 9.6, 1.6, 0.6);
  SetColour(cr, kInkSoft, 0.6);
  cairo_fill(cr);
}

void PaintMetarView(cairo_t* cr) {
  // A windsock on its mast.
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 1.3);
  // The mast is painted first, and the sock starts at its right edge.
  Line(cr, 2.6, 2.2, 2.6, 14.6);
  cairo_stroke(cr);
  Line(cr, 1.2, 14.6, 5.2, 14.6);
  cairo_stroke(cr);
  cairo_move_to(cr, 3.2, 2.6);
  cairo_line_to(cr, 14.4, 4.6);
  cairo_line_to(cr, 14.4, 7.4);
  cairo_line_to(cr, 3.2, 8.8);
  cairo_close_path(cr);
  SetColour(cr, kPaper);
  cairo_fill_preserve(cr);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  SetColour(cr, kSun);
  for (double x : {3.2, 8.8}) {
    cairo_rectangle(cr, x, 0, 2.8, 16);
  }
  cairo_fill(cr);
  cairo_restore(cr);
  // The outline is traced again since the fill used up the path. It is stroked after the clip is
  // lifted, or the outer half of the line would be lost.
  cairo_move_to(cr, 3.2, 2.6);
  cairo_line_to(cr, 14.4, 4.6);
  cairo_line_to(cr, 14.4, 7.4);
  cairo_line_to(cr, 3.2, 8.8);
  cairo_close_path(cr);
  SetColour(cr, kSunDeep);
  cairo_set_line_width(cr, 0.9);
  cairo_stroke(cr);
}

void PaintForecastView(cairo_t* cr) {
  // The sun goes first because the cloud covers its lower left part: the disc reaches down to 8.3
  // and the cloud's box starts at 6.4.
  Sun(cr, 10.2, 5.6, 2.7, 2.4);
  Cloud(cr, 1.2, 6.4, 11.4, 7.6);
}

void PaintForecastsView(cairo_t* cr) {
  for (int row = 0; row < 3; ++row) {
    // The rows are centred on 3.2, 8.0 and 12.8, and dot and bar are both placed from that centre.
    const double y = 3.2 + row * 4.8;
    Circle(cr, 3.2, y, 1.7);
    SetColour(cr, row == 1 ? kSky : kSun);
    cairo_fill(cr);
    RoundedRect(cr, 6.2, y - 0.85, 8.4, 1.7, 0.85);
    SetColour(cr, kInk);
    cairo_fill(cr);
  }
}

void PaintMapsView(cairo_t* cr) {
  // A map folded in three: land, a river and a marker.
  auto outline = [cr] {
    cairo_new_path(cr);
    cairo_move_to(cr, 1.2, 3.4);
    cairo_line_to(cr, 5.6, 1.8);
    cairo_line_to(cr, 10.4, 3.4);
    cairo_line_to(cr, 14.8, 1.8);
    cairo_line_to(cr, 14.8, 12.6);
    cairo_line_to(cr, 10.4, 14.2);
    cairo_line_to(cr, 5.6, 12.6);
    cairo_line_to(cr, 1.2, 14.2);
    cairo_close_path(cr);
  };
  // The outline is traced three times because fill, clip and stroke each use up the path.
  outline();
  SetVerticalGradient(cr, 1.8, 14.2, 0xCFEBD5, 0x9ED3AC);
  cairo_fill(cr);
  cairo_save(cr);
  outline();
  cairo_clip(cr);
  // The middle panel lies in the fold's shadow.
  cairo_move_to(cr, 5.6, 1.8);
  cairo_line_to(cr, 10.4, 3.4);
  cairo_line_to(cr, 10.4, 14.2);
  cairo_line_to(cr, 5.6, 12.6);
  cairo_close_path(cr);
  SetColour(cr, kInk, 0.12);
  cairo_fill(cr);
  // The river starts and ends beyond the sheet, at x 0 and 16, and the clip trims it to the map's
  // edges.
  cairo_move_to(cr, 0, 10.5);
  cairo_curve_to(cr, 4, 7.5, 7, 12.5, 16, 7.0);
  SetColour(cr, kSky);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  cairo_restore(cr);
  // The border follows once the clip is gone, so its full width shows and it covers the cut ends
  // of the river.
  outline();
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  // The marker.
  Circle(cr, 11.4, 6.4, 2.1);
  SetColour(cr, kAlert);
  cairo_fill_preserve(cr);
  SetColour(cr, kPaper);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

void PaintMapsOverviewView(cairo_t* cr) {
  for (int i = 0; i < 4; ++i) {
    // The remainder gives the column and the quotient the row. Tiles start at 1.4 and 8.4, and
    // with a size of 6.2 that leaves a gap of 0.8.
    const double x = 1.4 + (i % 2) * 7, y = 1.4 + (i / 2) * 7;
    RoundedRect(cr, x, y, 6.2, 6.2, 1.2);
    // Tiles 0 and 3 lie on one diagonal and are green; 1 and 2 are blue. The gradient follows the
    // tile's own y, so both rows look alike.
    SetVerticalGradient(cr, y, y + 6.2, i == 0 || i == 3 ? 0xDFF0E3 : kSkyLight,
                        i == 0 || i == 3 ? 0xA8D5B5 : kSky);
    cairo_fill_preserve(cr);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
  }
}

void PaintHomeMarker(cairo_t* cr) {
  // Roof and walls are first stroked together as a wide white halo, which keeps the house readable
  // on a dark ground. At 3.45 wide it shows 1.1 units beside the walls and about 0.8 beside the
  // roof line.
  cairo_move_to(cr, 1.6, 8.2);
  cairo_line_to(cr, 8, 2.0);
  cairo_line_to(cr, 14.4, 8.2);
  cairo_move_to(cr, 3.6, 7.0);
  cairo_line_to(cr, 3.6, 14.2);
  cairo_line_to(cr, 12.4, 14.2);
  cairo_line_to(cr, 12.4, 7.0);
  SetColour(cr, kPaper, 0.9);
  cairo_set_line_width(cr, kLine + 2.2);
  cairo_stroke(cr);
  // Walls, then the roof over them.
  cairo_move_to(cr, 3.6, 7.0);
  cairo_line_to(cr, 8, 2.9);
  cairo_line_to(cr, 12.4, 7.0);
  cairo_line_to(cr, 12.4, 14.2);
  cairo_line_to(cr, 3.6, 14.2);
  cairo_close_path(cr);
  SetColour(cr, kPaper);
  cairo_fill(cr);
  // The door ends at 14.2, the height of the floor line, which is stroked afterwards over its
  // lower edge.
  RoundedRect(cr, 6.8, 9.6, 2.4, 4.6, 0.5);
  SetColour(cr, kSun);
  cairo_fill(cr);
  cairo_move_to(cr, 3.6, 7.4);
  cairo_line_to(cr, 3.6, 14.2);
  cairo_line_to(cr, 12.4, 14.2);
  cairo_line_to(cr, 12.4, 7.4);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, kLine);
  cairo_stroke(cr);
  // The roof comes last so that it covers the upper ends of the walls.
  cairo_move_to(cr, 1.6, 8.2);
  cairo_line_to(cr, 8, 2.0);
  cairo_line_to(cr, 14.4, 8.2);
  SetColour(cr, kSky);
  cairo_set_line_width(cr, 1.8);
  cairo_stroke(cr);
}

void PaintLoading(cairo_t* cr) {
  // The sun is painted before the cloud, which hides its lower part.
  Sun(cr, 30, 17, 9, 5.5);
  Cloud(cr, 4, 18, 34, 22);
  // Three dots: something is on its way.
  for (int i = 0; i < 3; ++i) {
    Circle(cr, 15 + i * 6, 34.5, 1.6);
    // The dots grow stronger from left to right, with alpha 0.45, 0.70 and 0.95.
    SetColour(cr, kSky, 0.45 + 0.25 * i);
    cairo_fill(cr);
  }
}

void PaintStatusUpToDate(cairo_t* cr) {
  Badge(cr, 8, 8, 7.2, kGoodLight, kGood, 0x1F7043);
  Check(cr, 8, 8.2, 8, 1.7);
}

void PaintStatusOutdated(cairo_t* cr) {
  Badge(cr, 8, 8, 7.2, kSunLight, kSun, kSunDeep);
  // Clock hands: the data is old.
  cairo_new_path(cr);
  // Both hands form one open path through the centre, so they meet in a round join. They show
  // about four o'clock.
  cairo_move_to(cr, 8, 3.9);
  cairo_line_to(cr, 8, 8.3);
  cairo_line_to(cr, 11.0, 10.0);
  SetColour(cr, kPaper);
  cairo_set_line_width(cr, 1.7);
  cairo_stroke(cr);
}

void PaintStatusUpdating(cairo_t* cr) {
  Badge(cr, 8, 8, 7.2, kSkyLight, kSky, kSkyDeep);
  // Two arrows half a turn apart. From the tip of one to the start of the other is 0.2 pi, or 36
  // degrees, which keeps them separate.
  CircularArrow(cr, 8, 8, 3.9, M_PI * 0.15, M_PI * 0.95, 1.4, kPaper);
  CircularArrow(cr, 8, 8, 3.9, M_PI * 1.15, M_PI * 1.95, 1.4, kPaper);
}

void PaintAlertMarker(cairo_t* cr) {
  cairo_move_to(cr, 6, 1.3);
  cairo_line_to(cr, 10.7, 10.2);
  cairo_line_to(cr, 1.3, 10.2);
  cairo_close_path(cr);
  SetColour(cr, kPaper);
  // The white edge is stroked before the fill. The red then covers its inner half, leaving 0.8
  // units outside the triangle.
  cairo_set_line_width(cr, 1.6);
  cairo_stroke_preserve(cr);
  SetVerticalGradient(cr, 1.3, 10.2, kAlertLight, kAlert);
  cairo_fill(cr);
  SetColour(cr, kPaper);
  cairo_set_line_width(cr, 1.5);
  Line(cr, 6, 4.4, 6, 6.8);
  cairo_stroke(cr);
  // The dot of the exclamation mark is filled with the white still set from its stroke.
  Circle(cr, 6, 8.6, 0.8);
  cairo_fill(cr);
}

void PaintSunCell(cairo_t* cr) {
  // Day band above the horizon, night band below; rounded as one card.
  cairo_save(cr);
  // The clip gives both bands the rounded corners of the card, so they can be plain rectangles
  // that overrun it. They meet at 20.5, half the height of 41.
  RoundedRect(cr, 0.5, 0.5, 159, 40, 4);
  cairo_clip(cr);
  cairo_rectangle(cr, 0, 0, 160, 20.5);
  SetVerticalGradient(cr, 0, 20.5, 0xFFF8E1, 0xFFE3A3);
  cairo_fill(cr);
  cairo_rectangle(cr, 0, 20.5, 160, 21);
  SetVerticalGradient(cr, 20.5, 41, 0x2E4272, kNight);
  cairo_fill(cr);
  // The sun's path over the day, from the sunrise glyph to the sunset glyph.
  cairo_move_to(cr, 9, 20.5);
  cairo_curve_to(cr, 45, 2, 115, 2, 151, 20.5);
  SetColour(cr, kSunDeep, 0.35);
  cairo_set_line_width(cr, 1.0);
  static constexpr double kDash[] = {2.0, 2.0};
  cairo_set_dash(cr, kDash, 2, 0);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_restore(cr);

  // Sunrise (left) and sunset (right): half a sun on the horizon.
  for (double cx : {9.0, 151.0}) {
    // The clip ends at the horizon and leaves the upper half of the sun. A clip can only shrink,
    // so each side needs its own save and restore. The rays reach 7.2 units from the centre,
    // within the 9 allowed.
    cairo_save(cr);
    cairo_rectangle(cr, cx - 9, 0, 18, 20.5);
    cairo_clip(cr);
    Sun(cr, cx, 20.5, 4.2, 3.0);
    cairo_restore(cr);
  }
  // Dawn and dusk: a thin crescent in the night band.
  for (double cx : {9.0, 151.0}) {
    Circle(cr, cx, 31, 4.4);
    SetColour(cr, 0xCFD8F0);
    cairo_fill(cr);
    Circle(cr, cx + 1.9, 29.9, 3.9);
    // The crescent is what remains of the pale disc under a second, shifted one. That disc repeats
    // the night band's gradient over the same y range, so it blends into the ground; a change to
    // the band's colours has to be made here too.
    SetVerticalGradient(cr, 20.5, 41, 0x2E4272, kNight);
    cairo_fill(cr);
  }
  // A light capsule behind the noon time, which is drawn in black across the horizon, centred.
  RoundedRect(cr, 56, 16.5, 48, 14, 7);
  // The capsule spans x 56 to 104 and so is centred on 80, the middle of the card. Its radius of 7
  // is half its height, which makes the ends full half circles.
  SetColour(cr, 0xFFF8E1);
  cairo_fill_preserve(cr);
  SetColour(cr, kSunDeep, 0.5);
  cairo_set_line_width(cr, 0.9);
  cairo_stroke(cr);
  cairo_new_path(cr);
  // The border follows the same rounded rectangle as the clip, but is stroked after the clip is
  // lifted, so neither half of the line is cut off.
  RoundedRect(cr, 0.5, 0.5, 159, 40, 4);
  SetColour(cr, kInk, 0.35);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

}  // namespace nbgfx
