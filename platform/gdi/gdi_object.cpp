// Handle table, device contexts, bitmaps, pens, brushes, regions and DC attributes.
#include "platform/gdi/gdi_object.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

namespace plat::gdi {

namespace {

struct Table {
  std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> objects;
  std::uintptr_t next = 0x10000;
};

Table& TheTable() {
  static Table* t = new Table();  // lives to the end: stock objects outlive static destructors
  return *t;
}

std::atomic<int> g_screenWidth{240};
std::atomic<int> g_screenHeight{320};
std::atomic<int> g_screenDpi{96};
std::atomic<int> g_failDcs{0};
std::atomic<int> g_failBitmaps{0};

// Takes one from a failure counter while it is above 0.
bool TakeFailure(std::atomic<int>& counter) {
  int n = counter.load();
  while (n > 0 && !counter.compare_exchange_weak(n, n - 1)) {
  }
  return n > 0;
}

// Bitmaps bigger than this are refused (bytes): far beyond any screen, well within memory.
constexpr std::int64_t kMaxBitmapBytes = std::int64_t(1) << 30;
constexpr int kMaxSide = 32768;

}  // namespace

std::recursive_mutex& Lock() {
  static std::recursive_mutex* m = new std::recursive_mutex();
  return *m;
}

std::uintptr_t Register(std::shared_ptr<Object> object) {
  Table& t = TheTable();
  std::uintptr_t h = t.next;
  t.next += 4;
  object->handle = h;
  t.objects.emplace(h, std::move(object));
  return h;
}

std::shared_ptr<Object> Find(const void* handle) {
  if (!handle) return nullptr;
  Table& t = TheTable();
  auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

void Unregister(std::uintptr_t handle) { TheTable().objects.erase(handle); }

RegionPtr CopyRegion(const cairo_region_t* r) { return RegionPtr(r ? cairo_region_copy(r) : nullptr); }

DcState::DcState(const DcState& o)
    : pen(o.pen),
      brush(o.brush),
      font(o.font),
      bitmap(o.bitmap),
      textColor(o.textColor),
      bkColor(o.bkColor),
      bkMode(o.bkMode),
      stretchMode(o.stretchMode),
      textAlign(o.textAlign),
      viewportOrg(o.viewportOrg),
      windowOrg(o.windowOrg),
      brushOrg(o.brushOrg),
      position(o.position),
      clip(CopyRegion(o.clip.get())) {}

DcState& DcState::operator=(const DcState& o) {
  if (this != &o) {
    DcState copy(o);
    pen = std::move(copy.pen);
    brush = std::move(copy.brush);
    font = std::move(copy.font);
    bitmap = std::move(copy.bitmap);
    textColor = copy.textColor;
    bkColor = copy.bkColor;
    bkMode = copy.bkMode;
    stretchMode = copy.stretchMode;
    textAlign = copy.textAlign;
    viewportOrg = copy.viewportOrg;
    windowOrg = copy.windowOrg;
    brushOrg = copy.brushOrg;
    position = copy.position;
    clip = std::move(copy.clip);
  }
  return *this;
}

Dc::~Dc() {
  if (st.bitmap && st.bitmap->owner == this) st.bitmap->owner = nullptr;
}

Surface Bitmap::AsSurface() const {
  Surface s;
  s.width = width;
  s.height = height;
  s.format = bpp == 32 ? PixelFormat::Bgrx32 : PixelFormat::Bgr24;
  s.pixels = height > 0 ? Row(0) : data;
  s.stride = topDown ? rowBytes : -rowBytes;
  return s;
}

bool IntersectRects(RECT* out, const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) {
    *out = RECT{0, 0, 0, 0};
    return false;
  }
  *out = r;
  return true;
}

bool RectEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

RECT ToDevice(const Dc& dc, int left, int top, int right, int bottom) {
  POINT o = dc.Origin();
  return RECT{
      Tame(std::int64_t(std::min(left, right)) + o.x), Tame(std::int64_t(std::min(top, bottom)) + o.y),
      Tame(std::int64_t(std::max(left, right)) + o.x), Tame(std::int64_t(std::max(top, bottom)) + o.y)};
}

int ScreenWidth() { return g_screenWidth.load(); }
int ScreenHeight() { return g_screenHeight.load(); }

RegionPtr Dc::EffectiveClip() const {
  const Bitmap* b = st.bitmap.get();
  cairo_rectangle_int_t all{0, 0, b ? b->width : 0, b ? b->height : 0};
  RegionPtr r;
  if (st.clip) {
    r = CopyRegion(st.clip.get());
    cairo_region_translate(r.get(), area.x, area.y);
    cairo_region_intersect_rectangle(r.get(), &all);
  } else {
    r.reset(cairo_region_create_rectangle(&all));
  }
  if (visible) cairo_region_intersect(r.get(), visible.get());
  return r;
}

Target TargetOf(Dc& dc) {
  Target t;
  Bitmap* b = dc.st.bitmap.get();
  if (!b || !b->data || b->width <= 0 || b->height <= 0) return t;
  t.bitmap = b;
  t.origin = dc.Origin();
  if (!dc.st.clip && !dc.visible) {
    t.clip.push_back(RECT{0, 0, b->width, b->height});
    return t;
  }
  RegionPtr clip = dc.EffectiveClip();
  int n = cairo_region_num_rectangles(clip.get());
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t cr;
    cairo_region_get_rectangle(clip.get(), i, &cr);
    t.clip.push_back(RECT{cr.x, cr.y, cr.x + cr.width, cr.y + cr.height});
  }
  return t;
}

std::vector<RECT> ClipTo(const Target& t, const RECT& r) {
  std::vector<RECT> out;
  for (const RECT& c : t.clip) {
    RECT i;
    if (IntersectRects(&i, c, r)) out.push_back(i);
  }
  return out;
}

void FillPixels(const Bitmap& b, const RECT& r, std::uint32_t v) {
  for (int y = r.top; y < r.bottom; ++y) {
    std::uint8_t* row = b.Row(y);
    if (b.bpp == 32) {
      auto* p = reinterpret_cast<std::uint32_t*>(row) + r.left;
      std::fill(p, p + (r.right - r.left), v);
    } else {
      std::uint8_t* p = row + r.left * 3;
      for (int x = r.left; x < r.right; ++x, p += 3) {
        p[0] = std::uint8_t(v);
        p[1] = std::uint8_t(v >> 8);
        p[2] = std::uint8_t(v >> 16);
      }
    }
  }
}

void OpaquePixels(const Bitmap& b, const RECT& r) {
  if (b.bpp != 32) return;
  for (int y = r.top; y < r.bottom; ++y) {
    std::uint8_t* p = b.Row(y) + r.left * 4 + 3;
    for (int x = r.left; x < r.right; ++x, p += 4) *p = 0xFF;
  }
}

namespace {

std::shared_ptr<Bitmap> NewBitmap(int width, int height, int bpp, bool topDown, bool isDib) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  if (bpp != 24 && bpp != 32) return nullptr;
  std::int64_t rowBytes = ((std::int64_t(width) * bpp + 31) / 32) * 4;
  if (rowBytes * height > kMaxBitmapBytes) return nullptr;
  auto b = std::make_shared<Bitmap>();
  b->width = width;
  b->height = height;
  b->bpp = bpp;
  b->rowBytes = static_cast<int>(rowBytes);
  b->topDown = topDown;
  b->isDib = isDib;
  try {
    b->storage.assign(static_cast<std::size_t>(rowBytes * height), 0);
  } catch (...) {
    return nullptr;
  }
  b->data = b->storage.data();
  return b;
}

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

StockSet& Stock() {
  static StockSet* s = new StockSet();
  return *s;
}

HGDIOBJ H(const std::shared_ptr<Object>& o) { return o ? reinterpret_cast<HGDIOBJ>(o->handle) : nullptr; }

template <typename T>
HGDIOBJ Publish(std::shared_ptr<T> o) {
  if (!o) return nullptr;
  return reinterpret_cast<HGDIOBJ>(Register(std::move(o)));
}

void InitState(DcState& st) {
  StockSet& s = Stock();
  st.pen = std::static_pointer_cast<Pen>(s.objects[BLACK_PEN]);
  st.brush = std::static_pointer_cast<Brush>(s.objects[WHITE_BRUSH]);
  st.font = std::static_pointer_cast<Font>(s.objects[SYSTEM_FONT]);
  st.bitmap = s.bitmap;
}

int RegionKind(const cairo_region_t* r) {
  if (!r) return ERROR;
  int n = cairo_region_num_rectangles(r);
  return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

cairo_rectangle_int_t CairoRect(const RECT& r) {
  RECT n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
         std::max(r.top, r.bottom)};
  return cairo_rectangle_int_t{n.left, n.top, n.right - n.left, n.bottom - n.top};
}

// The DC's clip, or a region covering its whole bitmap when it has none (clip coordinates).
RegionPtr ClipOrAll(const Dc& dc) {
  if (dc.st.clip) return CopyRegion(dc.st.clip.get());
  const Bitmap* b = dc.st.bitmap.get();
  cairo_rectangle_int_t all{-dc.area.x, -dc.area.y, b ? b->width : 0, b ? b->height : 0};
  return RegionPtr(cairo_region_create_rectangle(&all));
}

// Logical rectangle in clip coordinates.
cairo_rectangle_int_t ClipRect(const Dc& dc, int left, int top, int right, int bottom) {
  POINT o = dc.ClipOrigin();
  return CairoRect(RECT{left + o.x, top + o.y, right + o.x, bottom + o.y});
}

}  // namespace

std::shared_ptr<Object> StockObject(int index) {
  if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
  return Stock().objects[index];
}

std::shared_ptr<Bitmap> StockBitmap() { return Stock().bitmap; }

// ---- internal interface for other platform modules -------------------------------------------

bool SurfaceOf(HDC hdc, Surface* out) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc || !dc->st.bitmap || !out) return false;
  *out = dc->st.bitmap->AsSurface();
  return true;
}

bool SurfaceOfBitmap(HBITMAP bitmap, Surface* out) {
  std::lock_guard lock(Lock());
  auto b = FindBitmap(bitmap);
  if (!b || !out) return false;
  *out = b->AsSurface();
  return true;
}

void MarkDirty(HDC) {}  // drawing goes straight to the pixels; nothing is cached
void MarkBitmapDirty(HBITMAP) {}

POINT DcOrigin(HDC hdc) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  return dc ? dc->Origin() : POINT{0, 0};
}

bool DcClipBox(HDC hdc, RECT* out) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc || !out) return false;
  Target t = TargetOf(*dc);
  if (!t.Valid() || t.clip.empty()) {
    *out = RECT{0, 0, 0, 0};
    return false;
  }
  RECT box = t.clip[0];
  for (const RECT& r : t.clip) {
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
  }
  *out = box;
  return true;
}

bool DcClipContains(HDC hdc, int x, int y) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc || !dc->st.bitmap) return false;
  return cairo_region_contains_point(dc->EffectiveClip().get(), x, y);
}

void FailNextCreations(int dcs, int bitmaps) {
  g_failDcs = std::max(dcs, 0);
  g_failBitmaps = std::max(bitmaps, 0);
}

void SetDcWindowArea(HDC hdc, POINT origin, HRGN visible) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) return;
  dc->area = origin;
  auto r = FindAs<Region>(visible, Kind::Region);
  dc->visible = r ? CopyRegion(r->rgn.get()) : nullptr;
}

HBITMAP CreateBitmapFromPixels(int width, int height, const std::uint32_t* argb, int strideBytes) {
  if (!argb) return nullptr;
  std::lock_guard lock(Lock());
  auto b = NewBitmap(width, height, 32, true, false);
  if (!b) return nullptr;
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
        auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        dst[x] = (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
      }
    }
  }
  return reinterpret_cast<HBITMAP>(Publish(b));
}

HDC CreateDcOnPixels(std::uint8_t* pixels, int width, int height, int stride) {
  if (!pixels || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || stride < width * 4 ||
      stride % 4 != 0)
    return nullptr;
  std::lock_guard lock(Lock());
  auto b = std::make_shared<Bitmap>();
  b->width = width;
  b->height = height;
  b->bpp = 32;
  b->rowBytes = stride;
  b->data = pixels;
  b->stock = true;  // not a handle of its own; never freed through DeleteObject
  auto dc = std::make_shared<Dc>();
  InitState(dc->st);
  dc->memory = false;
  dc->external = b;
  dc->st.bitmap = b;
  b->owner = dc.get();
  return reinterpret_cast<HDC>(Publish(dc));
}

}  // namespace plat::gdi

using namespace plat::gdi;

// ---- device contexts ---------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC hdc) {
  std::lock_guard lock(Lock());
  if (TakeFailure(g_failDcs)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (hdc && !FindDc(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto dc = std::make_shared<Dc>();
  InitState(dc->st);
  return reinterpret_cast<HDC>(Publish(dc));
}

BOOL DeleteDC(HDC hdc) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (dc->st.bitmap && dc->st.bitmap->owner == dc.get()) dc->st.bitmap->owner = nullptr;
  dc->st = DcState();
  dc->saved.clear();
  Unregister(dc->handle);
  return TRUE;
}

int SaveDC(HDC hdc) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->st);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int savedDc) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  int n = static_cast<int>(dc->saved.size());
  int index = savedDc < 0 ? n + savedDc : savedDc - 1;  // 0-based
  if (savedDc == 0 || index < 0 || index >= n) return FALSE;
  DcState st = std::move(dc->saved[index]);
  dc->saved.resize(index);
  if (st.bitmap != dc->st.bitmap) {
    if (st.bitmap && !st.bitmap->stock && st.bitmap->owner && st.bitmap->owner != dc.get())
      return FALSE;  // selected elsewhere meanwhile
    if (dc->st.bitmap && dc->st.bitmap->owner == dc.get()) dc->st.bitmap->owner = nullptr;
    if (st.bitmap && !st.bitmap->stock) st.bitmap->owner = dc.get();
  }
  dc->st = std::move(st);
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  int dpi = plat::ScreenDpi();
  int w = ScreenWidth(), h = ScreenHeight();
  if (!dc->memory && dc->st.bitmap) {
    w = dc->st.bitmap->width;
    h = dc->st.bitmap->height;
  }
  switch (index) {
    case HORZRES:
      return w;
    case VERTRES:
      return h;
    case HORZSIZE:
      return static_cast<int>(w * 254 / (dpi * 10));
    case VERTSIZE:
      return static_cast<int>(h * 254 / (dpi * 10));
    case BITSPIXEL:
      return 32;
    case PLANES:
      return 1;
    case NUMCOLORS:
      return -1;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return dpi;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case SHADEBLENDCAPS:
      return SB_CONST_ALPHA | SB_PIXEL_ALPHA;
    default:
      return 0;
  }
}

// ---- objects -----------------------------------------------------------------------------------

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  std::lock_guard lock(Lock());
  if (TakeFailure(g_failBitmaps)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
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
    SetLastError(width < 0 || height < 0 ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return reinterpret_cast<HBITMAP>(Publish(b));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  std::lock_guard lock(Lock());
  if (bits) *bits = nullptr;
  if (!info || section || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  bool ok = h.biSize >= 40 && h.biPlanes == 1 && (h.biBitCount == 24 || h.biBitCount == 32);
  if (ok && h.biCompression == BI_BITFIELDS) {
    const auto* masks = reinterpret_cast<const DWORD*>(info->bmiColors);
    ok = h.biBitCount == 32 && masks[0] == 0xFF0000u && masks[1] == 0xFF00u && masks[2] == 0xFFu;
  } else if (ok) {
    ok = h.biCompression == BI_RGB;
  }
  if (!ok || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT_MIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool topDown = h.biHeight < 0;
  int height = topDown ? -h.biHeight : h.biHeight;
  auto b = NewBitmap(h.biWidth, height, h.biBitCount, topDown, true);
  if (!b) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (bits) *bits = b->data;
  return reinterpret_cast<HBITMAP>(Publish(b));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  std::lock_guard lock(Lock());
  if (planes != 1 || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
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
  if (brush->lbStyle == BS_NULL) return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  if (brush->lbStyle != BS_SOLID) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  return CreateSolidBrush(brush->lbColor);
}

HGDIOBJ GetStockObject(int index) {
  std::lock_guard lock(Lock());
  return H(StockObject(index));
}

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
      HGDIOBJ prev = H(st.pen);
      st.pen = std::static_pointer_cast<Pen>(o);
      return prev;
    }
    case Kind::Brush: {
      HGDIOBJ prev = H(st.brush);
      st.brush = std::static_pointer_cast<Brush>(o);
      return prev;
    }
    case Kind::Font: {
      HGDIOBJ prev = H(st.font);
      st.font = std::static_pointer_cast<Font>(o);
      return prev;
    }
    case Kind::Bitmap: {
      if (!dc->memory) return nullptr;  // a screen DC keeps its surface
      auto b = std::static_pointer_cast<Bitmap>(o);
      if (b == st.bitmap) return object;
      if (!b->stock && b->owner && b->owner != dc.get()) return nullptr;  // in another DC
      HGDIOBJ prev = H(st.bitmap);
      if (st.bitmap && st.bitmap->owner == dc.get()) st.bitmap->owner = nullptr;
      st.bitmap = b;
      if (!b->stock) b->owner = dc.get();
      return prev;
    }
    case Kind::Region:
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
      return H(dc->st.pen);
    case OBJ_BRUSH:
      return H(dc->st.brush);
    case OBJ_FONT:
      return H(dc->st.font);
    case OBJ_BITMAP:
      return dc->memory ? H(dc->st.bitmap) : nullptr;
    default:
      return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ object) {
  std::lock_guard lock(Lock());
  auto o = Find(object);
  if (!o || o->kind == Kind::Dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (o->stock) return TRUE;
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
      if (!b->isDib || !out || size < static_cast<int>(sizeof(DIBSECTION)))
        return give(&ds.dsBm, sizeof(BITMAP));
      ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
      ds.dsBmih.biWidth = b->width;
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

// ---- attributes --------------------------------------------------------------------------------

namespace {
template <typename T, typename F>
T Attr(HDC hdc, T fail, F f) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) return fail;
  return f(dc->st);
}
}  // namespace

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  return Attr(hdc, CLR_INVALID, [&](DcState& s) { return std::exchange(s.textColor, color & 0xFFFFFF); });
}
COLORREF GetTextColor(HDC hdc) {
  return Attr(hdc, CLR_INVALID, [](DcState& s) { return s.textColor; });
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
  return Attr(hdc, CLR_INVALID, [&](DcState& s) { return std::exchange(s.bkColor, color & 0xFFFFFF); });
}
COLORREF GetBkColor(HDC hdc) {
  return Attr(hdc, CLR_INVALID, [](DcState& s) { return s.bkColor; });
}
int SetBkMode(HDC hdc, int mode) {
  if (mode != OPAQUE && mode != TRANSPARENT) return 0;
  return Attr(hdc, 0, [&](DcState& s) { return std::exchange(s.bkMode, mode); });
}
int GetBkMode(HDC hdc) {
  return Attr(hdc, 0, [](DcState& s) { return s.bkMode; });
}
UINT SetTextAlign(HDC hdc, UINT align) {
  return Attr(hdc, GDI_ERROR, [&](DcState& s) { return std::exchange(s.textAlign, align); });
}
UINT GetTextAlign(HDC hdc) {
  return Attr(hdc, GDI_ERROR, [](DcState& s) { return s.textAlign; });
}
int SetStretchBltMode(HDC hdc, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return Attr(hdc, 0, [&](DcState& s) { return std::exchange(s.stretchMode, mode); });
}
int GetStretchBltMode(HDC hdc) {
  return Attr(hdc, 0, [](DcState& s) { return s.stretchMode; });
}

namespace {
BOOL SetPoint(HDC hdc, POINT DcState::*field, int x, int y, LPPOINT previous, bool offset) {
  return Attr(hdc, FALSE, [&](DcState& s) {
    POINT& p = s.*field;
    if (previous) *previous = p;
    if (offset) {
      p.x += x;
      p.y += y;
    } else {
      p = POINT{x, y};
    }
    return TRUE;
  });
}
BOOL GetPoint(HDC hdc, POINT DcState::*field, LPPOINT out) {
  return Attr(hdc, FALSE, [&](DcState& s) {
    if (out) *out = s.*field;
    return TRUE;
  });
}
}  // namespace

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
  return SetPoint(hdc, &DcState::viewportOrg, x, y, previous, false);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT out) { return GetPoint(hdc, &DcState::viewportOrg, out); }
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT previous) {
  return SetPoint(hdc, &DcState::viewportOrg, dx, dy, previous, true);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
  return SetPoint(hdc, &DcState::windowOrg, x, y, previous, false);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT out) { return GetPoint(hdc, &DcState::windowOrg, out); }
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
  return SetPoint(hdc, &DcState::brushOrg, x, y, previous, false);
}

// ---- regions and clipping ------------------------------------------------------------------------

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  std::lock_guard lock(Lock());
  auto r = std::make_shared<Region>();
  cairo_rectangle_int_t cr = CairoRect(RECT{left, top, right, bottom});
  r->rgn.reset(cairo_region_create_rectangle(&cr));
  return reinterpret_cast<HRGN>(Publish(r));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  std::lock_guard lock(Lock());
  auto d = FindAs<Region>(dest, Kind::Region);
  auto a = FindAs<Region>(src1, Kind::Region);
  auto b = FindAs<Region>(src2, Kind::Region);
  if (!d || !a || (mode != RGN_COPY && !b)) return ERROR;
  RegionPtr result = CopyRegion(a->rgn.get());
  cairo_status_t s = CAIRO_STATUS_SUCCESS;
  switch (mode) {
    case RGN_AND:
      s = cairo_region_intersect(result.get(), b->rgn.get());
      break;
    case RGN_OR:
      s = cairo_region_union(result.get(), b->rgn.get());
      break;
    case RGN_XOR:
      s = cairo_region_xor(result.get(), b->rgn.get());
      break;
    case RGN_DIFF:
      s = cairo_region_subtract(result.get(), b->rgn.get());
      break;
    case RGN_COPY:
      break;
    default:
      return ERROR;
  }
  if (s != CAIRO_STATUS_SUCCESS) return ERROR;
  d->rgn = std::move(result);
  return RegionKind(d->rgn.get());
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  std::lock_guard lock(Lock());
  auto r = FindAs<Region>(rgn, Kind::Region);
  if (!r) return FALSE;
  cairo_rectangle_int_t cr = CairoRect(RECT{left, top, right, bottom});
  r->rgn.reset(cairo_region_create_rectangle(&cr));
  return TRUE;
}

int GetRgnBox(HRGN rgn, LPRECT out) {
  std::lock_guard lock(Lock());
  auto r = FindAs<Region>(rgn, Kind::Region);
  if (!r || !out) return ERROR;
  cairo_rectangle_int_t e;
  cairo_region_get_extents(r->rgn.get(), &e);
  *out = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
  return RegionKind(r->rgn.get());
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  std::lock_guard lock(Lock());
  auto r = FindAs<Region>(rgn, Kind::Region);
  return r && cairo_region_contains_point(r->rgn.get(), x, y) ? TRUE : FALSE;
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  std::lock_guard lock(Lock());
  auto r = FindAs<Region>(rgn, Kind::Region);
  if (!r) return ERROR;
  cairo_region_translate(r->rgn.get(), dx, dy);
  return RegionKind(r->rgn.get());
}

int SelectClipRgn(HDC hdc, HRGN rgn) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) return ERROR;
  if (!rgn) {
    dc->st.clip.reset();
    return SIMPLEREGION;
  }
  auto r = FindAs<Region>(rgn, Kind::Region);
  if (!r) return ERROR;
  dc->st.clip = CopyRegion(r->rgn.get());
  return RegionKind(dc->st.clip.get());
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) return ERROR;
  cairo_rectangle_int_t cr = ClipRect(*dc, left, top, right, bottom);
  if (!dc->st.clip) {  // no clip yet: the rectangle becomes the clip, whatever bitmap follows
    dc->st.clip.reset(cairo_region_create_rectangle(&cr));
    return RegionKind(dc->st.clip.get());
  }
  RegionPtr clip = ClipOrAll(*dc);
  cairo_region_intersect_rectangle(clip.get(), &cr);
  dc->st.clip = std::move(clip);
  return RegionKind(dc->st.clip.get());
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) return ERROR;
  RegionPtr clip = ClipOrAll(*dc);
  cairo_rectangle_int_t cr = ClipRect(*dc, left, top, right, bottom);
  cairo_region_subtract_rectangle(clip.get(), &cr);
  dc->st.clip = std::move(clip);
  return RegionKind(dc->st.clip.get());
}

int GetClipBox(HDC hdc, LPRECT out) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc || !out) return ERROR;
  RegionPtr clip = dc->EffectiveClip();
  cairo_rectangle_int_t e;
  cairo_region_get_extents(clip.get(), &e);
  POINT o = dc->Origin();
  *out = RECT{e.x - o.x, e.y - o.y, e.x + e.width - o.x, e.y + e.height - o.y};
  if (e.width == 0 || e.height == 0) *out = RECT{0, 0, 0, 0};
  return RegionKind(clip.get());
}

int GetClipRgn(HDC hdc, HRGN rgn) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  auto r = FindAs<Region>(rgn, Kind::Region);
  if (!dc || !r) return -1;
  if (!dc->st.clip) return 0;
  r->rgn = CopyRegion(dc->st.clip.get());
  return 1;
}

// ---- screen profile ------------------------------------------------------------------------------

namespace plat {

void SetScreenMetrics(int width, int height, int dpi) {
  if (width > 0) gdi::g_screenWidth = width;
  if (height > 0) gdi::g_screenHeight = height;
  if (dpi > 0) gdi::g_screenDpi = dpi;
}

int ScreenDpi() { return gdi::g_screenDpi.load(); }

}  // namespace plat
