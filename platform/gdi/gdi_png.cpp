// Bitmaps saved as PNG (screenshots of the headless screen, test output).
#include <cairo.h>

#include "platform/gdi/gdi_object.h"

namespace plat {
namespace {

// Copies the bitmap into a temporary Cairo surface pixel by pixel through gdi::ReadPixel, so the
// bitmap's depth and row order play no part here. Both callers hold gdi::Lock() until the PNG is
// written.
bool Save(const gdi::Bitmap& b, const std::filesystem::path& path) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, b.width, b.height);
  // Cairo reports failure through an error surface, not a null pointer, and that surface still has
  // to be destroyed.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return false;
  }
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < b.height; ++y) {
    // The stride is in bytes and may exceed width * 4, so rows are located by it.
    auto* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
    for (int x = 0; x < b.width; ++x) row[x] = gdi::ReadPixel(b, x, y) | 0xFF000000u;
  }
  cairo_surface_mark_dirty(s);
  bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

}  // namespace

bool SaveBitmapPng(HBITMAP bitmap, const std::filesystem::path& path) {
  std::lock_guard lock(gdi::Lock());
  auto b = gdi::FindBitmap(bitmap);
  return b && b->data && Save(*b, path);
}

bool SaveBitmapPng(HDC hdc, const std::filesystem::path& path) {
  std::lock_guard lock(gdi::Lock());
  auto dc = gdi::FindDc(hdc);
  return dc && dc->st.bitmap && dc->st.bitmap->data && Save(*dc->st.bitmap, path);
}

}  // namespace plat
