// Handle table, stock objects, bitmaps, pens, brushes and fonts, and the object calls.
#include "platform/gdi/gdi_object.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace plat::gdi {

namespace {

// Keeps the table that maps handles to pens, brushes, fonts, bitmaps, regions and DCs, and
// implements the calls that create, select, query and delete them. A creating call checks its
// arguments, builds a shared object and publishes it, which gives the object its handle; later
// calls turn the handle back into a shared pointer. The table holds one reference and a DC holds
// others for what is selected into it, so an object can outlive its handle. Stock objects are
// built together on first use and are never removed by DeleteObject. The table has no lock of its
// own, so callers must hold Lock().
struct Table {
  std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> objects;
  std::uintptr_t next = 0x10000;
};

Table& TheTable() {
  static Table* t = new Table();  // lives to the end: stock objects outlive static destructors
  return *t;
}

// Atomic because FailNextCreations sets them without taking Lock().
std::atomic<int> g_failDcs{0};
std::atomic<int> g_failBitmaps{0};

// Takes one from a failure counter while it is above 0.
bool TakeFailure(std::atomic<int>& counter) {
  // A failed exchange reloads n, so the loop retries with the current count. On success n still
  // holds the value before the decrement: a counter at 1 drops to 0 and gives true, and the next
  // call sees 0 and gives false.
  int n = counter.load();
  while (n > 0 && !counter.compare_exchange_weak(n, n - 1)) {
  }
  return n > 0;
}

// Bitmaps bigger than this are refused (bytes): far beyond any screen, well within memory.
constexpr std::int64_t kMaxBitmapBytes = std::int64_t(1) << 30;

}  // namespace

// Recursive because a call that holds it can enter another GDI call, as SelectObject does with
// SelectClipRgn. Allocated and never freed, so it still works while static destructors run.
std::recursive_mutex& Lock() {
  static std::recursive_mutex* m = new std::recursive_mutex();
  return *m;
}

// Numbers start at 0x10000 and rise by 4, and a removed one is not put back for reuse, so a stale
// handle finds nothing instead of a newer object. The object must not be null; Publish checks that
// before calling.
std::uintptr_t Register(std::shared_ptr<Object> object) {
  Table& t = TheTable();
  std::uintptr_t h = t.next;
  t.next += 4;
  object->handle = h;
  t.objects.emplace(h, std::move(object));
  return h;
}

// The result is a shared reference, so the object stays alive for the caller even if its handle is
// unregistered meanwhile. A null or unknown handle gives null.
std::shared_ptr<Object> Find(const void* handle) {
  if (!handle) return nullptr;
  Table& t = TheTable();
  auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

void Unregister(std::uintptr_t handle) { TheTable().objects.erase(handle); }

// The surface points straight into the bitmap's bytes. For a bottom-up bitmap of 2 rows of 12
// bytes, pixels is data + 12 and stride is -12, so row 1 lands on data, the last row of the
// picture.
Surface Bitmap::AsSurface() const {
  Surface s;
  s.width = width;
  s.height = height;
  s.format = bpp == 32 ? PixelFormat::Bgrx32 : PixelFormat::Bgr24;
  s.pixels = height > 0 ? Row(0) : data;
  s.stride = topDown ? rowBytes : -rowBytes;
  return s;
}

namespace {

// Four pixels a step: the build's optimisation level does not vectorise these loops itself, and
// painting fills and blends whole screens of them.
using Pixels4 = std::uint32_t __attribute__((vector_size(16)));

// Writes through memcpy because a row need not be aligned for the vector type. A count of 10 takes
// two steps of four pixels and then two single ones; a count of 0 or less writes nothing.
void FillRow(std::uint8_t* row, int count, std::uint32_t v) {
  const Pixels4 four = {v, v, v, v};
  int x = 0;
  for (; x + 4 <= count; x += 4) std::memcpy(row + x * 4, &four, sizeof four);
  for (; x < count; ++x) std::memcpy(row + x * 4, &v, 4);
}

// Nearly every pixel is opaque already: reading costs less than writing them all back.
void OpaqueRow(std::uint8_t* row, int count) {
  const Pixels4 alpha = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
  int x = 0;
  // Works in blocks of 16 pixels, then steps of 4, then single pixels: 38 pixels are two blocks,
  // one step and two singles.
  for (; x + 16 <= count; x += 16) {
    Pixels4 four[4];
    std::memcpy(four, row + x * 4, sizeof four);
    // An alpha byte stays 0xFF in the AND only if it is 0xFF in all four pixels of that column, so
    // one comparison clears the whole block and the write is skipped.
    const Pixels4 all = four[0] & four[1] & four[2] & four[3] & alpha;
    if (all[0] == alpha[0] && all[1] == alpha[1] && all[2] == alpha[2] && all[3] == alpha[3]) continue;
    for (Pixels4& f : four) f |= alpha;
    std::memcpy(row + x * 4, four, sizeof four);
  }
  for (; x + 4 <= count; x += 4) {
    Pixels4 four;
    std::memcpy(&four, row + x * 4, sizeof four);
    four |= alpha;
    std::memcpy(row + x * 4, &four, sizeof four);
  }
  for (; x < count; ++x) row[x * 4 + 3] = 0xFF;
}

}  // namespace

// Does no clipping itself: a rectangle reaching outside the bitmap would write outside its
// storage. On 24-bit bitmaps the top byte of v is dropped.
void FillPixels(const Bitmap& b, const RECT& r, std::uint32_t v) {
  const int left = r.left, width = r.right - r.left;
  for (int y = r.top; y < r.bottom; ++y) {
    std::uint8_t* row = b.Row(y);
    if (b.bpp == 32) {
      FillRow(row + left * 4, width, v);
    } else {
      std::uint8_t* p = row + left * 3;
      for (int x = 0; x < width; ++x, p += 3) {
        p[0] = std::uint8_t(v);
        p[1] = std::uint8_t(v >> 8);
        p[2] = std::uint8_t(v >> 16);
      }
    }
  }
}

void OpaquePixels(const Bitmap& b, const RECT& r) {
  // 24-bit pixels have no X byte to set.
  if (b.bpp != 32) return;
  const int left = r.left, width = r.right - r.left;
  for (int y = r.top; y < r.bottom; ++y) OpaqueRow(b.Row(y) + left * 4, width);
}

namespace {

// The common constructor for bitmaps that own their pixels. It returns null for a bad size, an
// unsupported depth or failed allocation and sets no error code, so each caller picks its own. The
// result has no handle until it is published.
std::shared_ptr<Bitmap> NewBitmap(int width, int height, int bpp, bool topDown, bool isDib) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  if (bpp != 24 && bpp != 32) return nullptr;
  // Rounds each row up to 4 bytes: 5 pixels at 24 bits are 120 bits, which gives 16 bytes. Done in
  // 64 bits so that the size check below cannot overflow.
  std::int64_t rowBytes = ((std::int64_t(width) * bpp + 31) / 32) * 4;
  // The side limit alone is not enough: 32768 x 32768 at 32 bits would be 4 GiB. 16384 x 16384 at
  // 32 bits is exactly the limit and still passes.
  if (rowBytes * height > kMaxBitmapBytes) return nullptr;
  auto b = std::make_shared<Bitmap>();
  b->width = width;
  b->height = height;
  b->bpp = bpp;
  b->rowBytes = static_cast<int>(rowBytes);
  b->topDown = topDown;
  b->isDib = isDib;
  // Running out of memory becomes a null result, so no exception leaves the GDI calls. Fresh
  // pixels are all zero, including the X byte.
  try {
    b->storage.assign(static_cast<std::size_t>(rowBytes * height), 0);
  } catch (...) {
    return nullptr;
  }
  b->data = b->storage.data();
  return b;
}

// An index without a case gives null; StockSet leaves that slot empty and GetStockObject then
// returns a null handle.
std::shared_ptr<Object> MakeStock(int index) {
  auto pen = [](int style, COLORREF c) {
    auto p = std::make_shared<Pen>();
    p->style = style;
    p->color = c;
    return p;
  };
  auto brush = [](int style, COLORREF c) {
    auto b = std::make_shared<Brush>();
    b->style = style;
    b->color = c;
    return b;
  };
  switch (index) {
    case WHITE_BRUSH:
      return brush(BS_SOLID, 0xFFFFFF);
    case LTGRAY_BRUSH:
      return brush(BS_SOLID, 0xC0C0C0);
    case GRAY_BRUSH:
      return brush(BS_SOLID, 0x808080);
    case DKGRAY_BRUSH:
      return brush(BS_SOLID, 0x404040);
    case BLACK_BRUSH:
      return brush(BS_SOLID, 0);
    case NULL_BRUSH:
      return brush(BS_NULL, 0);
    case WHITE_PEN:
      return pen(PS_SOLID, 0xFFFFFF);
    case BLACK_PEN:
      return pen(PS_SOLID, 0);
    case NULL_PEN:
      return pen(PS_NULL, 0);
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: {
      auto f = std::make_shared<Font>();
      f->lf.lfHeight = 0;  // default size at the DC's resolution
      f->lf.lfWeight = FW_NORMAL;
      f->lf.lfCharSet = DEFAULT_CHARSET;
      std::wcscpy(f->lf.lfFaceName, L"Tahoma");
      return f;
    }
    default:
      return nullptr;
  }
}

// Builds and registers the stock objects in one go. The stock flag makes DeleteObject leave them
// alone, and lets SelectObject put the shared 1 x 1 bitmap into many DCs without recording an
// owner.
struct StockSet {
  std::shared_ptr<Object> objects[DEFAULT_GUI_FONT + 1];
  std::shared_ptr<Bitmap> bitmap;
  StockSet() {
    for (int i = 0; i <= DEFAULT_GUI_FONT; ++i) {
      objects[i] = MakeStock(i);
      if (objects[i]) {
        objects[i]->stock = true;
        Register(objects[i]);
      }
    }
    bitmap = NewBitmap(1, 1, 32, true, false);
    FillPixels(*bitmap, RECT{0, 0, 1, 1}, 0xFFFFFFFFu);
    bitmap->stock = true;
    Register(bitmap);
  }
};

// The first call registers handles, so it needs Lock() held like other table access.
StockSet& Stock() {
  static StockSet* s = new StockSet();
  return *s;
}

}  // namespace

HGDIOBJ HandleOf(const std::shared_ptr<Object>& o) {
  return o ? reinterpret_cast<HGDIOBJ>(o->handle) : nullptr;
}

// The casts are unchecked and rely on MakeStock giving a pen, brush and font for these three
// indexes. The state shares the stock objects and does not copy them.
void InitState(DcState& st) {
  StockSet& s = Stock();
  st.pen = std::static_pointer_cast<Pen>(s.objects[BLACK_PEN]);
  st.brush = std::static_pointer_cast<Brush>(s.objects[WHITE_BRUSH]);
  st.font = std::static_pointer_cast<Font>(s.objects[SYSTEM_FONT]);
  st.bitmap = s.bitmap;
}

// Any kind other than Dc draws on the bitmap counter.
bool TakeCreationFailure(Kind kind) { return TakeFailure(kind == Kind::Dc ? g_failDcs : g_failBitmaps); }

std::shared_ptr<Object> StockObject(int index) {
  if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
  return Stock().objects[index];
}

std::shared_ptr<Bitmap> StockBitmap() { return Stock().bitmap; }

// ---- internal interface for other platform modules -------------------------------------------

bool SurfaceOfBitmap(HBITMAP bitmap, Surface* out) {
  // The lock covers only the lookup. The pointer in the surface is valid only while the bitmap
  // exists, so the caller must keep it from being deleted while using it.
  std::lock_guard lock(Lock());
  auto b = FindBitmap(bitmap);
  if (!b || !out) return false;
  *out = b->AsSurface();
  return true;
}

// Nothing to do: a Surface gives direct access to the bitmap's stored bytes.
void MarkBitmapDirty(HBITMAP) {}

void FailNextCreations(int dcs, int bitmaps) {
  g_failDcs = std::max(dcs, 0);
  g_failBitmaps = std::max(bitmaps, 0);
}

HBITMAP CreateBitmapFromPixels(int width, int height, const std::uint32_t* argb, int strideBytes) {
  if (!argb) return nullptr;
  std::lock_guard lock(Lock());
  auto b = NewBitmap(width, height, 32, true, false);
  if (!b) return nullptr;
  // Checked after NewBitmap, which has bounded the width, so width * 4 fits an int. A stride
  // shorter than a row is refused because rows would overlap; the unpublished bitmap frees itself.
  if (strideBytes == 0) strideBytes = width * 4;
  if (strideBytes < width * 4) return nullptr;
  for (int y = 0; y < height; ++y) {
    const auto* src = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(argb) +
                                                             std::ptrdiff_t(y) * strideBytes);
    auto* dst = reinterpret_cast<std::uint32_t*>(b->Row(y));
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = src[x];
      std::uint32_t a = p >> 24;
      if (a == 255) {
        dst[x] = p;
      } else {
        // Scales by alpha and rounds to nearest: c = 200 with a = 128 gives (25600 + 127) / 255 =
        // 100, so 0x80C80000 is stored as 0x80640000. Alpha 0 gives 0 for the whole pixel.
        auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        dst[x] = (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
      }
    }
  }
  return reinterpret_cast<HBITMAP>(Publish(b));
}

}  // namespace plat::gdi

using namespace plat::gdi;

// ---- objects -----------------------------------------------------------------------------------

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  std::lock_guard lock(Lock());
  // Comes before the argument checks, so a requested test failure is used up even by a call with a
  // bad DC.
  if (TakeCreationFailure(Kind::Bitmap)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The DC is only checked, and null is accepted; the bitmap is 32-bit whatever the DC holds.
  if (hdc && !FindDc(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (width == 0 || height == 0) {  // the platform gives a 1 x 1 bitmap for an empty size
    width = 1;
    height = 1;
  }
  auto b = NewBitmap(width, height, 32, true, false);
  if (!b) {
    // NewBitmap does not say why it failed: a negative side is reported as a bad parameter, a size
    // over the limits as lack of memory.
    SetLastError(width < 0 || height < 0 ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return reinterpret_cast<HBITMAP>(Publish(b));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  std::lock_guard lock(Lock());
  // Cleared first, so that the caller holds a null pointer after any failure.
  if (bits) *bits = nullptr;
  if (!info || section || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  bool ok = h.biSize >= 40 && h.biPlanes == 1 && (h.biBitCount == 24 || h.biBitCount == 32);
  if (ok && h.biCompression == BI_BITFIELDS) {
    // With BI_BITFIELDS the three colour masks stand where the colour table would begin. Only the
    // masks matching the B, G, R, X byte order are accepted, since the drawing code knows no other
    // 32-bit layout.
    const auto* masks = reinterpret_cast<const DWORD*>(info->bmiColors);
    ok = h.biBitCount == 32 && masks[0] == 0xFF0000u && masks[1] == 0xFF00u && masks[2] == 0xFFu;
  } else if (ok) {
    ok = h.biCompression == BI_RGB;
  }
  // INT_MIN is refused because negating it below would overflow.
  if (!ok || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT_MIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A negative height means the top row is stored first: -100 is a top-down bitmap of 100 rows.
  bool topDown = h.biHeight < 0;
  int height = topDown ? -h.biHeight : h.biHeight;
  auto b = NewBitmap(h.biWidth, height, h.biBitCount, topDown, true);
  if (!b) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Points at the first stored row, which is the bottom row of the picture for a positive
  // biHeight. The memory belongs to the bitmap and goes with it.
  if (bits) *bits = b->data;
  return reinterpret_cast<HBITMAP>(Publish(b));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  std::lock_guard lock(Lock());
  if (planes != 1 || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  // The result is 32-bit even for 24-bit input, which the loop below widens. With null bits the
  // pixels stay zero.
  auto b = NewBitmap(width, height, 32, true, false);
  if (!b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (bits) {
    // Source rows are padded to 2 bytes, as the platform's device-dependent bitmaps are.
    int srcRow = ((width * static_cast<int>(bitsPerPixel) + 15) / 16) * 2;
    const auto* src = static_cast<const std::uint8_t*>(bits);
    for (int y = 0; y < height; ++y, src += srcRow) {
      auto* dst = reinterpret_cast<std::uint32_t*>(b->Row(y));
      for (int x = 0; x < width; ++x) {
        if (bitsPerPixel == 32) {
          // Copies the X byte as the caller gave it, while 24-bit pixels below get 0xFF.
          std::memcpy(&dst[x], src + x * 4, 4);
        } else {
          const std::uint8_t* p = src + x * 3;
          dst[x] = 0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
        }
      }
    }
  }
  return reinterpret_cast<HBITMAP>(Publish(b));
}

HPEN CreatePen(int style, int width, COLORREF color) {
  std::lock_guard lock(Lock());
  if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_shared<Pen>();
  p->style = style;
  // Width 0 or less becomes one pixel.
  p->width = std::max(width, 1);
  p->color = color & 0xFFFFFF;
  return reinterpret_cast<HPEN>(Publish(p));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return nullptr;
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  std::lock_guard lock(Lock());
  auto b = std::make_shared<Brush>();
  b->style = BS_SOLID;
  b->color = color & 0xFFFFFF;
  return reinterpret_cast<HBRUSH>(Publish(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  // Hands out the shared stock brush, so a caller may still pass it to DeleteObject, which reports
  // success and keeps it.
  if (brush->lbStyle == BS_NULL) return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  if (brush->lbStyle != BS_SOLID) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  return CreateSolidBrush(brush->lbColor);
}

HGDIOBJ GetStockObject(int index) {
  std::lock_guard lock(Lock());
  return HandleOf(StockObject(index));
}

// Returns the handle of the object replaced, which callers select back later. Replacing a pen,
// brush or font drops the DC's reference to the old one, which frees it if its handle was already
// deleted.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  auto o = Find(object);
  if (!dc || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  DcState& st = dc->st;
  switch (o->kind) {
    case Kind::Pen: {
      HGDIOBJ prev = HandleOf(st.pen);
      st.pen = std::static_pointer_cast<Pen>(o);
      return prev;
    }
    case Kind::Brush: {
      HGDIOBJ prev = HandleOf(st.brush);
      st.brush = std::static_pointer_cast<Brush>(o);
      return prev;
    }
    case Kind::Font: {
      HGDIOBJ prev = HandleOf(st.font);
      st.font = std::static_pointer_cast<Font>(o);
      return prev;
    }
    case Kind::Bitmap: {
      if (!dc->memory) return nullptr;  // a screen DC keeps its surface
      auto b = std::static_pointer_cast<Bitmap>(o);
      // Already selected: the previous object is the same one, and the ownership stays as it is.
      if (b == st.bitmap) return object;
      if (!b->stock && b->owner && b->owner != dc.get()) return nullptr;  // in another DC
      HGDIOBJ prev = HandleOf(st.bitmap);
      // Releases the old bitmap before taking the new one. While owner is set, other DCs cannot
      // select that bitmap and DeleteObject refuses it; selecting the stock bitmap is thus a way
      // to free it for both.
      if (st.bitmap && st.bitmap->owner == dc.get()) st.bitmap->owner = nullptr;
      st.bitmap = b;
      if (!b->stock) b->owner = dc.get();
      return prev;
    }
    case Kind::Region:
      // For a region the result is the number SelectClipRgn returns, cast to a handle, and not a
      // previous object. The DC keeps no region handle to give back.
      return reinterpret_cast<HGDIOBJ>(
          static_cast<intptr_t>(SelectClipRgn(hdc, reinterpret_cast<HRGN>(object))));
    case Kind::Dc:
      break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
      return HandleOf(dc->st.pen);
    case OBJ_BRUSH:
      return HandleOf(dc->st.brush);
    case OBJ_FONT:
      return HandleOf(dc->st.font);
    case OBJ_BITMAP:
      // Only memory DCs report a bitmap, matching SelectObject, which does not replace the surface
      // of other DCs.
      return dc->memory ? HandleOf(dc->st.bitmap) : nullptr;
    default:
      return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ object) {
  std::lock_guard lock(Lock());
  auto o = Find(object);
  // DCs are refused here.
  if (!o || o->kind == Kind::Dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (o->stock) return TRUE;
  // Drawing into a DC depends on its bitmap, so a selected one keeps its handle until another is
  // selected in its place.
  if (o->kind == Kind::Bitmap && std::static_pointer_cast<Bitmap>(o)->owner) return FALSE;
  // A pen, brush or font still selected somewhere stays usable by that DC until it is
  // replaced there (the DC holds its own reference); only the handle goes.
  Unregister(o->handle);
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
  std::lock_guard lock(Lock());
  auto o = Find(object);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen:
      return OBJ_PEN;
    case Kind::Brush:
      return OBJ_BRUSH;
    case Kind::Font:
      return OBJ_FONT;
    case Kind::Bitmap:
      return OBJ_BITMAP;
    case Kind::Region:
      return OBJ_REGION;
    case Kind::Dc:
      return std::static_pointer_cast<Dc>(o)->memory ? OBJ_MEMDC : OBJ_DC;
  }
  return 0;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID out) {
  std::lock_guard lock(Lock());
  auto o = Find(object);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Common rule for the answers: a null buffer asks for the size needed, a buffer that is too
  // small gets nothing and 0, and otherwise n bytes are copied and n is returned.
  auto give = [&](const void* data, int n) -> int {
    if (!out) return n;
    if (size < n) return 0;
    std::memcpy(out, data, static_cast<std::size_t>(n));
    return n;
  };
  switch (o->kind) {
    case Kind::Bitmap: {
      auto b = std::static_pointer_cast<Bitmap>(o);
      DIBSECTION ds{};
      ds.dsBm.bmType = 0;
      ds.dsBm.bmWidth = b->width;
      ds.dsBm.bmHeight = b->height;
      ds.dsBm.bmWidthBytes = b->rowBytes;
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = static_cast<WORD>(b->bpp);
      ds.dsBm.bmBits = b->isDib ? b->data : nullptr;
      // A DIB section gives the long DIBSECTION only when the buffer has room for it. A smaller
      // buffer, or a null one, gets the BITMAP answer, so callers asking for a plain BITMAP work
      // with either sort.
      if (!b->isDib || !out || size < static_cast<int>(sizeof(DIBSECTION)))
        return give(&ds.dsBm, sizeof(BITMAP));
      ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
      ds.dsBmih.biWidth = b->width;
      // Restores the sign convention of CreateDIBSection: negative for top-down rows.
      ds.dsBmih.biHeight = b->topDown ? -b->height : b->height;
      ds.dsBmih.biPlanes = 1;
      ds.dsBmih.biBitCount = static_cast<WORD>(b->bpp);
      ds.dsBmih.biCompression = BI_RGB;
      ds.dsBmih.biSizeImage = static_cast<DWORD>(b->rowBytes) * static_cast<DWORD>(b->height);
      return give(&ds, sizeof(DIBSECTION));
    }
    case Kind::Pen: {
      auto p = std::static_pointer_cast<Pen>(o);
      LOGPEN lp{static_cast<UINT>(p->style), POINT{p->width, 0}, p->color};
      return give(&lp, sizeof lp);
    }
    case Kind::Brush: {
      auto b = std::static_pointer_cast<Brush>(o);
      LOGBRUSH lb{static_cast<UINT>(b->style), b->color, 0};
      return give(&lb, sizeof lb);
    }
    case Kind::Font:
      return give(&std::static_pointer_cast<Font>(o)->lf, sizeof(LOGFONTW));
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}
