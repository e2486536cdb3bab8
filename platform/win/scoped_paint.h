// One paint of a window: BeginPaint when made, EndPaint at the end of the scope; see
// platform/sys/scoped.h for how the scoped helpers are used.
//
//   case WM_PAINT: {
//     plat::ScopedPaint paint(hwnd);
//     FillRect(paint.Dc(), &paint.Info().rcPaint, brush);
//     return 0;
//   }
#pragma once

#include "platform/win/winuser.h"

namespace plat {

class ScopedPaint {
 public:
  explicit ScopedPaint(HWND hwnd) : hwnd_(hwnd), hdc_(BeginPaint(hwnd, &info_)) {}
  ~ScopedPaint() {
    if (hdc_ != nullptr) EndPaint(hwnd_, &info_);
  }
  ScopedPaint(const ScopedPaint&) = delete;
  ScopedPaint& operator=(const ScopedPaint&) = delete;

  // The DC to paint with; null when the window could not be painted.
  HDC Dc() const { return hdc_; }
  const PAINTSTRUCT& Info() const { return info_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT info_{};
  HDC hdc_;
};

}  // namespace plat
