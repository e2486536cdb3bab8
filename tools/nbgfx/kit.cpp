/*
 * Runs drawing code on a Cairo image surface and carries pixels between Cairo's format and the
 * raster's, and supplies the shapes and colour sources shared by the pictures. Paint scales the
 * context, calls the painter and divides alpha out of the result; ToSurface multiplies it back in
 * when a raster goes to Cairo again. The helpers act on the context's current path, source and
 * line width, so what they leave behind matters: some append to the path, some keep it and some
 * use it up.
 */
#include "tools/nbgfx/kit.h"

#include <algorithm>
#include <cmath>

namespace nbgfx {

Raster Paint(int width, int height, double designWidth, double designHeight, const Painter& paint) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
  // The scale is set before the painter runs, so line widths grow along with the shapes: 32 pixels
  // over 16 units turn a line of 1.25 units into 2.5 pixels.
  cairo_scale(cr, width / designWidth, height / designHeight);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  paint(cr);
  cairo_destroy(cr);
  // Pending drawing has to reach memory before the pixels are read directly.
  cairo_surface_flush(surface);

  Raster out;
  out.width = width;
  out.height = height;
  out.argb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t a = p >> 24;
      // Cairo stores colour multiplied by alpha, and this divides it out with rounding: at alpha
      // 128 a stored 64 gives (16320 + 64) / 128 = 128. Alpha 0 leaves no colour to recover, so it
      // yields 0 instead of dividing by zero.
      auto un = [a](std::uint32_t v) { return a == 0 ? 0u : std::min(255u, (v * 255 + a / 2) / a); };
      out.argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          a << 24 | un((p >> 16) & 0xFF) << 16 | un((p >> 8) & 0xFF) << 8 | un(p & 0xFF);
    }
  }
  cairo_surface_destroy(surface);
  return out;
}

cairo_surface_t* ToSurface(const Raster& raster) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, raster.width, raster.height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < raster.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < raster.width; ++x) {
      const std::uint32_t c = raster.At(x, y), a = c >> 24;
      // The reverse of the division in Paint: 128 at alpha 128 gives (16384 + 127) / 255 = 64.
      auto pre = [a](std::uint32_t v) { return (v * a + 127) / 255; };
      row[x] = a << 24 | pre((c >> 16) & 0xFF) << 16 | pre((c >> 8) & 0xFF) << 8 | pre(c & 0xFF);
    }
  }
  // Cairo must be told that the pixels changed outside its own drawing calls.
  cairo_surface_mark_dirty(surface);
  return surface;
}

void SetColour(cairo_t* cr, std::uint32_t rgb, double alpha) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                        alpha);
}

void SetVerticalGradient(cairo_t* cr, double y0, double y1, std::uint32_t top, std::uint32_t bottom,
                         double alpha) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  auto stop = [&](double at, std::uint32_t rgb) {
    cairo_pattern_add_color_stop_rgba(p, at, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                                      (rgb & 0xFF) / 255.0, alpha);
  };
  stop(0, top);
  stop(1, bottom);
  cairo_set_source(cr, p);
  // The context holds its own reference to the pattern, so this one can go at once.
  cairo_pattern_destroy(p);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Starts a separate sub-path; otherwise Cairo would draw a line from the current point to the
  // first arc. Callers can thus gather several shapes for one fill.
  cairo_new_sub_path(cr);
  // The corners run clockwise from the top right, and Cairo joins one arc to the next with the
  // straight edge between them.
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void Badge(cairo_t* cr, double cx, double cy, double r, std::uint32_t light, std::uint32_t base,
           std::uint32_t rim) {
  cairo_new_path(cr);
  // The radius is drawn in by half a line so that the rim stays within r: at r 7.2 the circle is
  // 6.575 and its 1.0 wide rim ends at 7.075.
  cairo_arc(cr, cx, cy, r - kLine / 2, 0, 2 * M_PI);
  SetVerticalGradient(cr, cy - r, cy + r, light, base);
  cairo_fill_preserve(cr);
  SetColour(cr, rim);
  cairo_set_line_width(cr, kLine * 0.8);
  cairo_stroke(cr);
}

void StrokeWithHalo(cairo_t* cr, std::uint32_t rgb, double width, double halo) {
  cairo_set_line_width(cr, width + halo);
  SetColour(cr, colour::kPaper, 0.85);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, width);
  SetColour(cr, rgb);
  cairo_stroke_preserve(cr);
}

void Arrowhead(cairo_t* cr, double x, double y, double dx, double dy, double length, double halfWidth) {
  // The direction may have any length but not zero, as it is divided by that length.
  const double n = std::hypot(dx, dy);
  dx /= n;
  dy /= n;
  const double bx = x - dx * length, by = y - dy * length;
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  // (-dy, dx) is the direction turned a quarter, so the two rear corners lie halfWidth to either
  // side of the base point.
  cairo_line_to(cr, bx - dy * halfWidth, by + dx * halfWidth);
  cairo_line_to(cr, bx + dy * halfWidth, by - dx * halfWidth);
  cairo_close_path(cr);
  cairo_fill(cr);
}

}  // namespace nbgfx
