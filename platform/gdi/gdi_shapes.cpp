// Lines and shapes. One-pixel lines are stepped by hand (end point left out, as the platform
// does); wide lines, ellipses, rounded rectangles and polygon fills go through Cairo without
// antialiasing, so every pixel is exactly the pen or the brush colour (SmoothPolyline excepted).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/gdi_canvas.h"

namespace plat::gdi {

// Leaves the context unset when the target is invalid, the clip is empty or Cairo fails, so
// callers test Ok() before using Cr(). A usable canvas draws either straight into the bitmap's
// memory or into a private copy that the destructor writes back.
Canvas::Canvas(const Target& target, const RECT& bounds) : target_(target) {
  if (!target.Valid()) return;
  rects_ = ClipTo(target, bounds);
  if (rects_.empty()) return;
  // The box is the union of the clip rectangles: {0,0,10,10} and {20,5,30,15} give {0,0,30,15}. It
  // may hold pixels outside the clip, which is why the write-back walks the rectangles and not the
  // box.
  box_ = rects_[0];
  for (const RECT& r : rects_) {
    box_.left = std::min(box_.left, r.left);
    box_.top = std::min(box_.top, r.top);
    box_.right = std::max(box_.right, r.right);
    box_.bottom = std::max(box_.bottom, r.bottom);
  }
  const Bitmap& b = *target.bitmap;
  // Cairo's RGB24 format needs 32-bit pixels with the first row on top. A bitmap of another depth
  // or row order is drawn through the shadow copy.
  shadow_ = b.bpp != 32 || !b.topDown;
  if (!shadow_) {
    surface_ = cairo_image_surface_create_for_data(b.data, CAIRO_FORMAT_RGB24, b.width, b.height, b.rowBytes);
  } else {
    int w = box_.right - box_.left, h = box_.bottom - box_.top;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS) {
      unsigned char* data = cairo_image_surface_get_data(surface_);
      int stride = cairo_image_surface_get_stride(surface_);
      // The copy must start with the bitmap's present pixels, because the write-back stores whole
      // clip rectangles. Without this, pixels that no shape touched would turn black.
      for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        for (int x = 0; x < w; ++x) row[x] = ReadPixel(b, box_.left + x, box_.top + y);
      }
      cairo_surface_mark_dirty(surface_);
    }
  }
  // Cairo reports failure through an error surface, not a null pointer. Dropping it and clearing
  // the field lets the destructor return early.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    return;
  }
  cr_ = cairo_create(surface_);
  // With the origin moved, shapes use device coordinates in both modes: with box_.left at 100,
  // device column 105 lands in column 5 of the copy. It has to come before the clip rectangles,
  // which are given in device coordinates too.
  if (shadow_) cairo_translate(cr_, -box_.left, -box_.top);
  for (const RECT& r : rects_) cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_clip(cr_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
}

// Drawing on a shadow copy reaches the bitmap only here. A canvas must therefore be gone before
// the same pixels are read or written by other means, or its write-back would cover the newer
// pixels with older ones.
Canvas::~Canvas() {
  if (cr_) cairo_destroy(cr_);
  if (!surface_) return;
  cairo_surface_flush(surface_);
  const Bitmap& b = *target_.bitmap;
  if (shadow_) {
    unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    for (const RECT& r : rects_) {
      for (int y = r.top; y < r.bottom; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y - box_.top) * stride);
        // The high byte of an RGB24 pixel is undefined in Cairo, so it is set to 0xFF before the
        // pixel goes back.
        for (int x = r.left; x < r.right; ++x) WritePixel(b, x, y, row[x - box_.left] | 0xFF000000u);
      }
    }
  } else {
    // No copying is needed in direct mode, since Cairo drew into the bitmap's own memory, but the
    // unused high bytes of the pixels may hold anything after that.
    for (const RECT& r : rects_) OpaquePixels(b, r);
  }
  cairo_surface_destroy(surface_);
}

namespace {

// Right and bottom edges are excluded: {0,0,10,10} holds column 9 but not 10. An empty clip holds
// nothing.
bool InClip(const std::vector<RECT>& clip, int x, int y) {
  for (const RECT& r : clip)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

// Dash state carried along a polyline: lengths of the on and off runs of a styled pen.
struct Dash {
  // A zero `on` means a solid line, and then `off` is not looked at.
  int on = 0, off = 0;
  // Pixels stepped so far. It runs on from one segment to the next, so the pattern does not start
  // afresh at a corner.
  int pos = 0;
  // For PS_DASH positions 0 to 17 are drawn, 18 to 23 are the gap, and 24 starts the next dash.
  // Testing `on` first also keeps the modulo from dividing by zero.
  bool Drawn() const { return on == 0 || pos % (on + off) < on; }
  void Step() {
    if (on) ++pos;
  }
};

// Fixed pixel lengths for one-pixel pens; styles other than dash and dot come out solid. Wide pens
// get their pattern in StrokePolyline, scaled by the width.
Dash DashOf(const Pen& p) {
  Dash d;
  if (p.style == PS_DASH) {
    d.on = 18;
    d.off = 6;
  } else if (p.style == PS_DOT) {
    d.on = 3;
    d.off = 3;
  }
  return d;
}

// One-pixel line from a to b in device coordinates, b itself left out.
// Cuts a line far longer than any surface to the part near the bitmap (parametric clip), so
// that stepping stays bounded. Lines of ordinary length are left exact.
bool ShortenLine(const Bitmap& bm, POINT* a, POINT* b) {
  // The box is two pixels larger than the bitmap on each side, so the rounded cut points fall
  // outside the visible area.
  const double lo[2] = {-2.0, -2.0}, hi[2] = {bm.width + 2.0, bm.height + 2.0};
  double p0[2] = {double(a->x), double(a->y)}, d[2] = {double(b->x) - a->x, double(b->y) - a->y};
  double t0 = 0, t1 = 1;
  // Each axis narrows the range t0..t1 of the line that lies in the box. On a bitmap 100 wide, a
  // level line from x = -100000 to 100000 gets t from 0.49999 to 0.50051, which is x = -2 to 102.
  for (int k = 0; k < 2; ++k) {
    // A line parallel to this axis cannot be divided by its zero extent: it is either outside the
    // box for its whole length or not limited by this axis.
    if (d[k] == 0) {
      if (p0[k] < lo[k] || p0[k] > hi[k]) return false;
      continue;
    }
    double ta = (lo[k] - p0[k]) / d[k], tb = (hi[k] - p0[k]) / d[k];
    // A line running towards smaller coordinates meets the high edge first, so the two parameters
    // are put in order.
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  // The line leaves the box on one axis before it enters on the other, so it misses the box.
  if (t0 > t1) return false;
  POINT na{LONG(std::lround(p0[0] + t0 * d[0])), LONG(std::lround(p0[1] + t0 * d[1]))};
  POINT nb{LONG(std::lround(p0[0] + t1 * d[0])), LONG(std::lround(p0[1] + t1 * d[1]))};
  *a = na;
  *b = nb;
  return true;
}

// Integer stepping along the longer axis. Leaving out the end point means that joined segments
// draw a shared corner once and count it once in `dash`, which the caller keeps across the
// segments.
void ThinLine(const Target& t, POINT a, POINT b, std::uint32_t color, std::uint32_t gap, bool drawGaps,
              Dash& dash) {
  // The differences are taken in 64 bits because coordinates of opposite sign far from zero would
  // overflow 32.
  if (std::max(std::abs(std::int64_t(b.x) - a.x), std::abs(std::int64_t(b.y) - a.y)) > (1 << 16) &&
      !ShortenLine(*t.bitmap, &a, &b))
    return;
  int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int x = a.x, y = a.y;
  int steps = std::max(dx, dy);
  // The error term decides when the shorter axis moves. From (0,0) to (4,2) it starts at 2 and the
  // loop draws (0,0), (1,0), (2,1) and (3,1).
  int err = (dx > dy ? dx : -dy) / 2;
  for (int i = 0; i < steps; ++i) {
    bool on = dash.Drawn();
    if ((on || drawGaps) && InClip(t.clip, x, y)) WritePixel(*t.bitmap, x, y, on ? color : gap);
    dash.Step();
    // Both tests must see the error as it was before this step; the first one changes err.
    int e = err;
    if (e > -dx) {
      err -= dy;
      x += sx;
    }
    if (e < dy) {
      err += dx;
      y += sy;
    }
  }
}

// Needs at least one point. Each point covers a whole pixel, hence the + 1: (2,3) and (5,3) with a
// grow of 1 give {1,2,7,5}.
RECT BoundsOf(const POINT* pts, int n, int grow) {
  RECT r{pts[0].x, pts[0].y, pts[0].x + 1, pts[0].y + 1};
  for (int i = 1; i < n; ++i) {
    r.left = std::min(r.left, pts[i].x);
    r.top = std::min(r.top, pts[i].y);
    r.right = std::max(r.right, pts[i].x + 1);
    r.bottom = std::max(r.bottom, pts[i].y + 1);
  }
  return RECT{r.left - grow, r.top - grow, r.right + grow, r.bottom + grow};
}

// Polyline in device coordinates with the DC's pen; `smooth` antialiases the edges.
void StrokePolyline(Dc& dc, const Target& t, const POINT* pts, int n, bool smooth = false) {
  const Pen& pen = *dc.st.pen;
  if (pen.style == PS_NULL || n < 2 || !t.Valid()) return;
  if (pen.width <= 1 && !smooth) {
    // One dash state serves the whole polyline, and gaps are painted in the background colour only
    // when the DC's mode is OPAQUE.
    Dash dash = DashOf(pen);
    bool gaps = dash.on && dc.st.bkMode == OPAQUE;
    for (int i = 0; i + 1 < n; ++i)
      ThinLine(t, pts[i], pts[i + 1], ToPixel(pen.color), ToPixel(dc.st.bkColor), gaps, dash);
    return;
  }
  Canvas c(t, BoundsOf(pts, n, pen.width + 1));
  if (!c.Ok()) return;
  cairo_t* cr = c.Cr();
  if (smooth) cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_line_width(cr, std::max(pen.width, 1));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  if (pen.style == PS_DASH || pen.style == PS_DOT) {
    // A wide pen's pattern grows with it: at width 4 a dash is 12 on and 4 off, a dot 4 on and 4
    // off. Round caps would add half the width at both ends of a dash and close the gaps, so the
    // caps become butt.
    double unit = pen.width;
    double dashes[2] = {pen.style == PS_DASH ? 3 * unit : unit, unit};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  }
  // Smooth lines of an even width run on pixel edges, so that level stretches stay crisp.
  const double at = smooth && pen.width % 2 == 0 ? 0.0 : 0.5;
  // The half-pixel shift puts the path through pixel centres: a level line of width 3 at y = 10 is
  // centred on 10.5 and covers rows 9 to 11 exactly.
  cairo_move_to(cr, pts[0].x + at, pts[0].y + at);
  for (int i = 1; i < n; ++i) cairo_line_to(cr, pts[i].x + at, pts[i].y + at);
  SetSourceColor(cr, pen.color);
  cairo_stroke(cr);
}

// The origin is added in 64 bits, so a coordinate near the integer limit does not wrap before Tame
// gets it.
std::vector<POINT> ToDevicePoints(const Dc& dc, const POINT* pts, int n) {
  POINT o = dc.Origin();
  std::vector<POINT> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    out[std::size_t(i)] = POINT{Tame(std::int64_t(pts[i].x) + o.x), Tame(std::int64_t(pts[i].y) + o.y)};
  return out;
}

bool HasBrush(const Dc& dc) { return dc.st.brush && dc.st.brush->style != BS_NULL; }
bool HasPen(const Dc& dc) { return dc.st.pen && dc.st.pen->style != PS_NULL; }

// Path of a rounded rectangle (or an ellipse when the radii reach half the size).
void RoundedPath(cairo_t* cr, double x0, double y0, double x1, double y1, double rx, double ry) {
  // Radii are held to half the size: radii of 30 in a box 100 by 20 become 30 and 10, giving round
  // ends left and right.
  rx = std::min(rx, (x1 - x0) / 2);
  ry = std::min(ry, (y1 - y0) / 2);
  // RoundShape takes half the pen width off the radii, which can bring them to zero or below. Such
  // corners are square, and scaling by zero would put the Cairo context in an error state.
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    return;
  }
  // A unit arc under a scaled matrix gives a quarter of an ellipse. The matrix is restored before
  // stroking, or the pen would be stretched along with it.
  auto corner = [&](double cx, double cy, double a0, double a1) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, a0, a1);
    cairo_restore(cr);
  };
  // Starts without a current point, so that no stray line runs to the first corner. The corners
  // then go clockwise from the top right, and cairo_arc itself joins each one to the last with the
  // straight edge.
  cairo_new_sub_path(cr);
  corner(x1 - rx, y0 + ry, -M_PI / 2, 0);
  corner(x1 - rx, y1 - ry, 0, M_PI / 2);
  corner(x0 + rx, y1 - ry, M_PI / 2, M_PI);
  corner(x0 + rx, y0 + ry, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Filled and outlined round shape inside device rectangle r (right and bottom excluded).
void RoundShape(Dc& dc, const RECT& r, double rx, double ry) {
  Target t = TargetOf(dc);
  if (!t.Valid() || RectEmpty(r)) return;
  int w = HasPen(dc) ? dc.st.pen->width : 0;
  Canvas c(t, RECT{r.left - w, r.top - w, r.right + w, r.bottom + w});
  if (!c.Ok()) return;
  cairo_t* cr = c.Cr();
  if (HasBrush(dc)) {
    RoundedPath(cr, r.left, r.top, r.right, r.bottom, rx, ry);
    SetSourceColor(cr, dc.st.brush->color);
    cairo_fill(cr);
  }
  if (w > 0) {
    // The outline's path is inset by half the pen, so the stroke stays inside r: with left = 10
    // and a width of 4 the path runs at 12 and covers 10 to 14. It comes after the fill and covers
    // its rim.
    double h = w / 2.0;
    RoundedPath(cr, r.left + h, r.top + h, r.right - h, r.bottom - h, rx - h, ry - h);
    cairo_set_line_width(cr, w);
    SetSourceColor(cr, dc.st.pen->color);
    cairo_stroke(cr);
  }
}

}  // namespace
}  // namespace plat::gdi

using namespace plat::gdi;

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->st.position;
  // The position is kept in logical coordinates; LineTo adds the origin when it draws.
  dc->st.position = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  POINT pts[2] = {dc->st.position, POINT{x, y}};
  auto dev = ToDevicePoints(*dc, pts, 2);
  StrokePolyline(*dc, TargetOf(*dc), dev.data(), 2);
  // The position moves even if nothing was drawn, as with a null pen or an invalid target.
  dc->st.position = POINT{x, y};
  return TRUE;
}

namespace {

BOOL StrokePoints(HDC hdc, const POINT* points, int count, bool smooth) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc || !points || count < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto dev = ToDevicePoints(*dc, points, count);
  StrokePolyline(*dc, TargetOf(*dc), dev.data(), count, smooth);
  return TRUE;
}

}  // namespace

BOOL Polyline(HDC hdc, const POINT* points, int count) { return StrokePoints(hdc, points, count, false); }

BOOL plat::SmoothPolyline(HDC hdc, const POINT* points, int count) {
  return StrokePoints(hdc, points, count, true);
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc || !points || count < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto dev = ToDevicePoints(*dc, points, count);
  Target t = TargetOf(*dc);
  // Two points enclose no area, so they get just the outline, drawn there and back.
  if (HasBrush(*dc) && count >= 3) {
    // The block ends the canvas before the outline is drawn. A thin outline is written directly to
    // the bitmap, and a later write-back of the shadow would wipe parts of it.
    Canvas c(t, BoundsOf(dev.data(), count, 1));
    if (c.Ok()) {
      cairo_t* cr = c.Cr();
      // With the even-odd rule the areas that the outline winds round twice stay empty, such as
      // the middle of a five-pointed star drawn in one stroke.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_move_to(cr, dev[0].x, dev[0].y);
      for (int i = 1; i < count; ++i) cairo_line_to(cr, dev[std::size_t(i)].x, dev[std::size_t(i)].y);
      cairo_close_path(cr);
      SetSourceColor(cr, dc->st.brush->color);
      cairo_fill(cr);
    }
  }
  // Repeating the first vertex closes the outline, which is why the count goes up by one.
  dev.push_back(dev[0]);
  StrokePolyline(*dc, t, dev.data(), count + 1);
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  RECT r = ToDevice(*dc, left, top, right, bottom);
  Target t = TargetOf(*dc);
  if (!t.Valid() || r.right - r.left < 1 || r.bottom - r.top < 1) return TRUE;
  if (!HasPen(*dc)) {
    // Without a pen the platform fills one pixel less on the right and at the bottom.
    if (HasBrush(*dc)) {
      for (const RECT& c : ClipTo(t, RECT{r.left, r.top, r.right - 1, r.bottom - 1}))
        FillPixels(*t.bitmap, c, ToPixel(dc->st.brush->color));
    }
    return TRUE;
  }
  const Pen& pen = *dc->st.pen;
  if (HasBrush(*dc)) {
    // The fill leaves a rim of one pixel for the outline. The bands of a wide pen are painted
    // later and cover whatever part of the fill they overlap.
    for (const RECT& c : ClipTo(t, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}))
      FillPixels(*t.bitmap, c, ToPixel(dc->st.brush->color));
  }
  // The last corners are at right - 1 and bottom - 1 because the rectangle excludes its far edges.
  // As each line leaves out its end point, every corner is drawn once.
  POINT pts[5] = {{r.left, r.top},
                  {r.right - 1, r.top},
                  {r.right - 1, r.bottom - 1},
                  {r.left, r.bottom - 1},
                  {r.left, r.top}};
  if (pen.width <= 1) {
    // Stepping a rectangle of a single pixel takes no steps and would draw nothing, so flat shapes
    // are filled as a whole.
    if (r.right - r.left == 1 || r.bottom - r.top == 1) {  // degenerate: a line of pixels
      for (const RECT& c : ClipTo(t, r)) FillPixels(*t.bitmap, c, ToPixel(pen.color));
      return TRUE;
    }
    StrokePolyline(*dc, t, pts, 5);
    return TRUE;
  }
  // Wide pen: bands of the pen's width centred on the outline.
  int a = pen.width / 2, w = pen.width;
  std::uint32_t v = ToPixel(pen.color);
  // With r = {10,10,20,20} and a width of 3, a is 1 and outer is {9,9,21,21}. The left band covers
  // 9 to 11, centred on column 10, and the right band 18 to 20, centred on 19.
  RECT outer{r.left - a, r.top - a, r.right - 1 - a + w, r.bottom - 1 - a + w};
  RECT bands[4] = {{outer.left, outer.top, outer.right, outer.top + w},
                   {outer.left, outer.bottom - w, outer.right, outer.bottom},
                   {outer.left, outer.top, outer.left + w, outer.bottom},
                   {outer.right - w, outer.top, outer.right, outer.bottom}};
  for (const RECT& b : bands)
    for (const RECT& c : ClipTo(t, b)) FillPixels(*t.bitmap, c, v);
  return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  // The platform passes the full width and height of the corner ellipse, so they are halved into
  // radii; the sign is ignored.
  RoundShape(*dc, ToDevice(*dc, left, top, right, bottom), std::abs(ellipseWidth) / 2.0,
             std::abs(ellipseHeight) / 2.0);
  return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  RECT r = ToDevice(*dc, left, top, right, bottom);
  // Radii of half the size make the four quarter arcs meet, leaving no straight edges between
  // them.
  RoundShape(*dc, r, (r.right - r.left) / 2.0, (r.bottom - r.top) / 2.0);
  return TRUE;
}
