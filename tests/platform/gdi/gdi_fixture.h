// Small helpers shared by the drawing tests: a memory DC on a fresh bitmap, pixel reads.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_internal.h"

namespace nbtest {

// A memory DC holding a bitmap of the given size and depth (0: compatible bitmap; 24, 32: DIB
// sections, negative for bottom-up), filled with `fill`.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255), int bpp = 0)
      : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(nullptr);
    if (bpp == 0) {
      bitmap_ = CreateCompatibleBitmap(dc_, width, height);
    } else {
      BITMAPINFO bi{};
      bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      bi.bmiHeader.biWidth = width;
      bi.bmiHeader.biHeight = bpp > 0 ? -height : height;
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = static_cast<WORD>(bpp > 0 ? bpp : -bpp);
      bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
    }
    old_ = SelectObject(dc_, bitmap_);
    Fill(fill);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  void* bits() const { return bits_; }
  int width() const { return width_; }
  int height() const { return height_; }

  void Fill(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, width_, height_};
    FillRect(dc_, &r, b);
    DeleteObject(b);
  }
  // The stored pixel, whatever the DC's clip or origin.
  COLORREF At(int x, int y) const {
    plat::gdi::Surface s;
    if (!plat::gdi::SurfaceOf(dc_, &s) || x < 0 || y < 0 || x >= s.width || y >= s.height) return CLR_INVALID;
    const std::uint8_t* p =
        s.pixels + std::ptrdiff_t(y) * s.stride + x * (s.format == plat::gdi::PixelFormat::Bgrx32 ? 4 : 3);
    return RGB(p[2], p[1], p[0]);
  }
  // Number of pixels of colour c in the rectangle.
  int Count(COLORREF c, RECT r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) == c;
    return n;
  }
  int Count(COLORREF c) const { return Count(c, RECT{0, 0, width_, height_}); }
  // Bounding box of the pixels that differ from `background` (empty when none).
  RECT InkBox(COLORREF background) const {
    RECT box{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (At(x, y) != background) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    if (box.left >= box.right) return RECT{0, 0, 0, 0};
    return box;
  }
  // One row as a string of characters, one per pixel, from a colour legend.
  std::string Row(int y, const std::vector<std::pair<COLORREF, char>>& legend) const {
    std::string s;
    for (int x = 0; x < width_; ++x) {
      char ch = '?';
      for (auto& [c, k] : legend)
        if (At(x, y) == c) ch = k;
      s += ch;
    }
    return s;
  }

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

// Selects an object for the scope and deletes it afterwards.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object) { old_ = SelectObject(dc, object); }
  ~Selected() {
    SelectObject(dc_, old_);
    DeleteObject(object_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ old_;
};

inline HFONT MakeFont(LONG height, LONG weight = FW_NORMAL, const wchar_t* face = L"Tahoma",
                      LONG escapement = 0, BYTE quality = ANTIALIASED_QUALITY) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfEscapement = escapement;
  lf.lfOrientation = escapement;
  lf.lfQuality = quality;
  lf.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectW(&lf);
}

}  // namespace nbtest

// The suite's older namespace name, kept while tests written against it land.
namespace gditest = nbtest;

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& o, const RECT& r) {
  return o << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
