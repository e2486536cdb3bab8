// Device contexts: their state, saving and restoring, attributes, origins, and the screen profile.
#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/gdi/gdi_object.h"

namespace plat::gdi {

namespace {

// Atomics let SetScreenMetrics and ScreenDpi work without taking Lock().
std::atomic<int> g_screenWidth{240};
std::atomic<int> g_screenHeight{320};
std::atomic<int> g_screenDpi{96};

}  // namespace

// The copy refers to the same selected bitmap, but the clip region is duplicated, so later clip
// changes on a DC do not reach a state kept by SaveDC.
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
    // Copying first and then moving the parts over leaves this state untouched if the copy throws.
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

// The bitmap may outlive the DC through other references, and its owner is a raw pointer, so it
// must be cleared here. The comparison leaves a bitmap owned by another DC alone.
Dc::~Dc() {
  if (st.bitmap && st.bitmap->owner == this) st.bitmap->owner = nullptr;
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

// Swapped corners are put in order, and the origin is added in 64 bits so that extreme coordinates
// cannot overflow before Tame gets the sum.
RECT ToDevice(const Dc& dc, int left, int top, int right, int bottom) {
  POINT o = dc.Origin();
  return RECT{
      Tame(std::int64_t(std::min(left, right)) + o.x), Tame(std::int64_t(std::min(top, bottom)) + o.y),
      Tame(std::int64_t(std::max(left, right)) + o.x), Tame(std::int64_t(std::max(top, bottom)) + o.y)};
}

int ScreenWidth() { return g_screenWidth.load(); }
int ScreenHeight() { return g_screenHeight.load(); }

// Gives the clip in bitmap coordinates. The DC's own clip is relative to `area`: with area at
// (5,5), a clip of 0,0..10,10 becomes 5,5..15,15 before it is cut to the bitmap. `visible` is
// intersected unshifted, so it must already be in bitmap coordinates. The work is done on a copy,
// leaving the stored clip as it was; without a bitmap the result is empty.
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

// Without usable pixels the target is returned as default-constructed. With neither a clip nor a
// visible region, one rectangle covers the whole bitmap and no region is built. A DC that is
// clipped away completely still gets its bitmap but an empty clip list, so callers have to handle
// both cases.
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

// The rectangles of a cairo region do not overlap, so for a target from TargetOf the pieces
// returned here do not either, and no pixel is visited twice.
std::vector<RECT> ClipTo(const Target& t, const RECT& r) {
  std::vector<RECT> out;
  for (const RECT& c : t.clip) {
    RECT i;
    if (IntersectRects(&i, c, r)) out.push_back(i);
  }
  return out;
}

// ---- internal interface for other platform modules -------------------------------------------

bool SurfaceOf(HDC hdc, Surface* out) {
  // The lock is released on return, so it covers filling *out but not what the caller does with it
  // afterwards.
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc || !dc->st.bitmap || !out) return false;
  *out = dc->st.bitmap->AsSurface();
  return true;
}

void MarkDirty(HDC) {}  // drawing goes straight to the pixels; nothing is cached

POINT DcOrigin(HDC hdc) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  return dc ? dc->Origin() : POINT{0, 0};
}

// For an unknown DC *out is left untouched; for a known DC with nothing to draw on it is zeroed.
// Both return false.
bool DcClipBox(HDC hdc, RECT* out) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc || !out) return false;
  Target t = TargetOf(*dc);
  if (!t.Valid() || t.clip.empty()) {
    *out = RECT{0, 0, 0, 0};
    return false;
  }
  // The bounding box can include pixels outside the clip: 0,0..10,10 and 20,5..30,15 give
  // 0,0..30,15.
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
  // Tests the region itself rather than its bounding box, so a point in a gap between clip
  // rectangles is outside.
  return cairo_region_contains_point(dc->EffectiveClip().get(), x, y);
}

// The region is copied, so the caller keeps ownership of its handle. A null or unknown region
// handle removes the limit, since EffectiveClip skips a null `visible`.
void SetDcWindowArea(HDC hdc, POINT origin, HRGN visible) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) return;
  dc->area = origin;
  auto r = FindAs<Region>(visible, Kind::Region);
  dc->visible = r ? CopyRegion(r->rgn.get()) : nullptr;
}

// Wraps the caller's pixels without copying them, so they must stay valid as long as the DC draws.
// Rows need at least 4 bytes per pixel and a multiple of 4: a width of 240 needs a stride of 960
// or more. The kMaxSide test comes before width * 4 is computed.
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
  // Makes GetDeviceCaps report this bitmap's size instead of the screen profile's.
  dc->memory = false;
  // A second reference keeps the Bitmap object alive when `st` moves on to another bitmap.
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
  if (TakeCreationFailure(Kind::Dc)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The reference DC is only checked for being valid; none of its attributes pass to the new DC,
  // which starts from InitState.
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
  // Ownership has to be given up before `st` is reset, because the reset drops the reference to
  // the bitmap. Clearing the state and the saved copies releases the selected objects at once, and
  // the bitmap can then be selected elsewhere.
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
  // The new depth doubles as the 1-based identifier that RestoreDC accepts, which leaves 0 free to
  // mean failure.
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int savedDc) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  int n = static_cast<int>(dc->saved.size());
  // With three saved states, -1 gives index 2, the latest, and 2 gives index 1, the second one
  // saved.
  int index = savedDc < 0 ? n + savedDc : savedDc - 1;  // 0-based
  if (savedDc == 0 || index < 0 || index >= n) return FALSE;
  // Moved out before the resize, which destroys this entry and every later one: restoring state 2
  // of 3 leaves only state 1.
  DcState st = std::move(dc->saved[index]);
  dc->saved.resize(index);
  // A bitmap has one owning DC at a time, so a change of bitmap has to hand ownership over: the
  // current one is released and the restored one claimed. Stock bitmaps are exempt from both the
  // check and the claim.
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
      // An inch is 25.4 mm, kept in integers as 254 / 10: 240 pixels at 96 dpi give 60960 / 960 =
      // 63 mm, rounded down.
      return static_cast<int>(w * 254 / (dpi * 10));
    case VERTSIZE:
      return static_cast<int>(h * 254 / (dpi * 10));
    case BITSPIXEL:
      return 32;
    case PLANES:
      return 1;
    case NUMCOLORS:
      // The Windows convention for devices with more than 8 bits per pixel.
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

// ---- attributes --------------------------------------------------------------------------------

namespace {
// Runs `f` on the DC's state with the lock held, so reading the old value and storing the new one
// is a single step for other threads. `fail` is returned for an unknown DC and also fixes the
// result type.
template <typename T, typename F>
T Attr(HDC hdc, T fail, F f) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) return fail;
  return f(dc->st);
}
}  // namespace

// Masking off the top byte means a stored colour can never equal CLR_INVALID, so the previous
// colour returned here is distinct from the failure value.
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
  // An unknown mode is refused before the DC is looked up and leaves the current one in place.
  // Zero is not a valid mode, so it is unambiguous as a failure.
  if (mode != OPAQUE && mode != TRANSPARENT) return 0;
  return Attr(hdc, 0, [&](DcState& s) { return std::exchange(s.bkMode, mode); });
}
int GetBkMode(HDC hdc) {
  return Attr(hdc, 0, [](DcState& s) { return s.bkMode; });
}
UINT SetTextAlign(HDC hdc, UINT align) {
  // Failure is GDI_ERROR rather than 0, because 0 is a valid alignment (TA_LEFT with TA_TOP).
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
// One body for the viewport, window and brush origins, chosen by the member pointer. The old point
// is written out before the change: offsetting (10,20) by (5,-5) reports (10,20) and stores
// (15,15).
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
// A null `out` still returns TRUE for a valid DC.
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

// ---- screen profile ------------------------------------------------------------------------------

namespace plat {

// Values of zero or less leave the current setting alone, so (0, 0, 192) changes only the dpi.
// This also keeps the dpi positive, which GetDeviceCaps relies on when it divides by it.
void SetScreenMetrics(int width, int height, int dpi) {
  if (width > 0) gdi::g_screenWidth = width;
  if (height > 0) gdi::g_screenHeight = height;
  if (dpi > 0) gdi::g_screenDpi = dpi;
}

int ScreenDpi() { return gdi::g_screenDpi.load(); }

}  // namespace plat
