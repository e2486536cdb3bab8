// A Cairo context on the part of a DC's bitmap that one drawing call may touch. Private.
#pragma once

#include <cairo.h>

#include "platform/gdi/gdi_object.h"

namespace plat::gdi {

class Canvas {
 public:
  // `bounds`: device rectangle that the drawing stays within (it is clipped to the DC's clip).
  Canvas(const Target& target, const RECT& bounds);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool Ok() const { return cr_ != nullptr; }
  // Device coordinates; antialiasing off, clip set.
  cairo_t* Cr() const { return cr_; }

 private:
  const Target& target_;
  std::vector<RECT> rects_;
  RECT box_{};
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  bool shadow_ = false;  // drawing into a copy (24-bit or bottom-up bitmaps)
};

inline void SetSourceColor(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

}  // namespace plat::gdi
