// GDI objects behind the handles. Private to platform/gdi.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_internal.h"

namespace plat::gdi {

// Every GDI call holds this lock: objects may be used from any thread, one call at a time.
std::recursive_mutex& Lock();

enum class Kind { Pen, Brush, Font, Bitmap, Region, Dc };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  Kind kind;
  bool stock = false;
  std::uintptr_t handle = 0;
};

struct Pen : Object {
  Pen() : Object(Kind::Pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  int style = BS_SOLID;
  COLORREF color = 0;
};

struct FontCache;  // resolved face, built by the text module

struct Font : Object {
  Font();
  ~Font() override;
  LOGFONTW lf{};
  std::unique_ptr<FontCache> cache;
};

struct Dc;

struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  int width = 0;
  int height = 0;
  int bpp = 32;      // 24 or 32
  int rowBytes = 0;  // bytes of one stored row
  bool topDown = true;
  bool isDib = false;
  std::vector<std::uint8_t> storage;
  std::uint8_t* data = nullptr;  // first stored row (storage, or pixels owned elsewhere)
  Dc* owner = nullptr;           // DC that has it selected (stock bitmaps: none)

  // Row y counted from the top.
  std::uint8_t* Row(int y) const {
    return topDown ? data + static_cast<std::ptrdiff_t>(y) * rowBytes
                   : data + static_cast<std::ptrdiff_t>(height - 1 - y) * rowBytes;
  }
  Surface AsSurface() const;
};

struct RegionDeleter {
  void operator()(cairo_region_t* r) const { cairo_region_destroy(r); }
};
using RegionPtr = std::unique_ptr<cairo_region_t, RegionDeleter>;
RegionPtr CopyRegion(const cairo_region_t* r);

struct Region : Object {
  Region() : Object(Kind::Region) {}
  RegionPtr rgn;
};

struct DcState {
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<Font> font;
  std::shared_ptr<Bitmap> bitmap;
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  int stretchMode = BLACKONWHITE;
  UINT textAlign = TA_TOP | TA_LEFT;
  POINT viewportOrg{0, 0};
  POINT windowOrg{0, 0};
  POINT brushOrg{0, 0};
  POINT position{0, 0};
  RegionPtr clip;  // device coordinates; null: no clip

  DcState() = default;
  DcState(const DcState& o);
  DcState& operator=(const DcState& o);
};

struct Dc : Object {
  Dc() : Object(Kind::Dc) {}
  ~Dc() override;
  DcState st;
  std::vector<DcState> saved;
  bool memory = true;
  std::shared_ptr<Bitmap> external;  // pixels owned by someone else (CreateDcOnPixels)
  // Window area on a shared surface (SetDcWindowArea): where its (0, 0) lies, and the part of
  // the surface it may paint (surface coordinates; null: all). Not saved by SaveDC.
  POINT area{0, 0};
  RegionPtr visible;

  // Logical to clip coordinates (those of SelectClipRgn, relative to the window area).
  POINT ClipOrigin() const { return {st.viewportOrg.x - st.windowOrg.x, st.viewportOrg.y - st.windowOrg.y}; }
  // Logical to surface coordinates.
  POINT Origin() const {
    POINT o = ClipOrigin();
    return {o.x + area.x, o.y + area.y};
  }
  // The clip in surface coordinates, bounded by the bitmap and the visible area.
  RegionPtr EffectiveClip() const;
};

// Handle table.
std::uintptr_t Register(std::shared_ptr<Object> object);
std::shared_ptr<Object> Find(const void* handle);
void Unregister(std::uintptr_t handle);

template <typename T>
std::shared_ptr<T> FindAs(const void* handle, Kind kind) {
  auto o = Find(handle);
  if (!o || o->kind != kind) return nullptr;
  return std::static_pointer_cast<T>(o);
}
inline std::shared_ptr<Dc> FindDc(HDC hdc) { return FindAs<Dc>(hdc, Kind::Dc); }
inline std::shared_ptr<Bitmap> FindBitmap(const void* h) { return FindAs<Bitmap>(h, Kind::Bitmap); }

// Registers a new object; its handle, or null for no object.
template <typename T>
HGDIOBJ Publish(std::shared_ptr<T> o) {
  if (!o) return nullptr;
  return reinterpret_cast<HGDIOBJ>(Register(std::move(o)));
}
HGDIOBJ HandleOf(const std::shared_ptr<Object>& o);

std::shared_ptr<Object> StockObject(int index);
std::shared_ptr<Bitmap> StockBitmap();
// A new DC's state: the stock pen, brush, font and 1 x 1 bitmap.
void InitState(DcState& st);

// Tests make the next DC or bitmap creations fail (FailNextCreations); true for such a one.
bool TakeCreationFailure(Kind kind);

// Longest side of a bitmap in pixels.
constexpr int kMaxSide = 32768;

// Pixel value of a colour in a 32-bit surface (B, G, R, 0xFF).
inline std::uint32_t ToPixel(COLORREF c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline COLORREF ToColorRef(std::uint32_t p) {
  return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

// Drawable area of a DC: its bitmap, and the clip (device coordinates) intersected with the
// bitmap's bounds as a list of rectangles.
struct Target {
  Bitmap* bitmap = nullptr;
  std::vector<RECT> clip;
  POINT origin{0, 0};
  bool Valid() const { return bitmap != nullptr; }
};
Target TargetOf(Dc& dc);
// Clip rectangles of `t` cut to `r` (device); empty when nothing is drawable.
std::vector<RECT> ClipTo(const Target& t, const RECT& r);

// Pixel access on either format.
inline std::uint32_t ReadPixel(const Bitmap& b, int x, int y) {
  const std::uint8_t* p = b.Row(y);
  if (b.bpp == 32) {
    std::uint32_t v;
    __builtin_memcpy(&v, p + x * 4, 4);
    return v;
  }
  p += x * 3;
  return 0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}
inline void WritePixel(const Bitmap& b, int x, int y, std::uint32_t v) {
  std::uint8_t* p = b.Row(y);
  if (b.bpp == 32) {
    __builtin_memcpy(p + x * 4, &v, 4);
    return;
  }
  p += x * 3;
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
  p[2] = std::uint8_t(v >> 16);
}

// Fills device rectangle r (already clipped to the bitmap) with a pixel value.
void FillPixels(const Bitmap& b, const RECT& r, std::uint32_t v);
// Sets the X byte of 32-bit pixels in r to 0xFF (after Cairo drawing).
void OpaquePixels(const Bitmap& b, const RECT& r);

// Keeps a coordinate far from overflow: nothing that far out is ever drawn.
inline LONG Tame(std::int64_t v) {
  constexpr std::int64_t kFar = std::int64_t(1) << 30;
  return static_cast<LONG>(v < -kFar ? -kFar : v > kFar ? kFar : v);
}

bool IntersectRects(RECT* out, const RECT& a, const RECT& b);
bool RectEmpty(const RECT& r);

// Device rectangle from logical coordinates, normalised.
RECT ToDevice(const Dc& dc, int left, int top, int right, int bottom);

int ScreenWidth();
int ScreenHeight();

}  // namespace plat::gdi
