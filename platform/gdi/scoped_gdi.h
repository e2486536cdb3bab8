// GDI objects and device contexts given back when they go out of scope, and an object selected
// into a DC for a scope; see platform/sys/scoped.h for how the scoped helpers are used.
//
//   plat::ScopedDC dc(CreateCompatibleDC(nullptr));
//   plat::ScopedGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen, w, h));
//   plat::ScopedGdiObject<HFONT> font(CreateFontIndirectW(&lf));
//   {
//     plat::SelectedObject withBitmap(dc.Get(), bitmap.Get());
//     plat::SelectedObject withFont(dc.Get(), font.Get());
//     DrawTextW(dc.Get(), text, -1, &r, DT_SINGLELINE);
//   }                                          // the previous font, then the previous bitmap, back
//
// Declare the objects before the selections: scopes end in reverse order, so the DC lets go of an
// object before it is deleted (DeleteObject refuses a bitmap that is still selected).
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/sys/scoped.h"

namespace plat {

// A pen, brush, font, bitmap or region: DeleteObject.
template <typename T>
struct GdiObjectTraits {
  using Handle = T;
  static Handle Empty() { return nullptr; }
  static bool Valid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { DeleteObject(h); }
};
template <typename T>
using ScopedGdiObject = Scoped<GdiObjectTraits<T>>;

// A DC of CreateCompatibleDC: DeleteDC.
struct DcTraits {
  using Handle = HDC;
  static Handle Empty() { return nullptr; }
  static bool Valid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { DeleteDC(h); }
};
using ScopedDC = Scoped<DcTraits>;

// Selects an object into a DC; the object it replaced goes back at the end of the scope.
// Selecting nothing (a null object, or a refused selection) leaves the DC as it was.
class SelectedObject {
 public:
  SelectedObject(HDC hdc, HGDIOBJ object)
      : hdc_(hdc), previous_(object ? SelectObject(hdc, object) : nullptr) {}
  ~SelectedObject() {
    if (previous_ != nullptr) SelectObject(hdc_, previous_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

  // The object that was selected before; null when the selection did not happen.
  HGDIOBJ Previous() const { return previous_; }

 private:
  HDC hdc_;
  HGDIOBJ previous_;
};

}  // namespace plat
