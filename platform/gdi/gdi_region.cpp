// Regions and the clip of device contexts.
#include <algorithm>
#include <utility>

#include "platform/gdi/gdi_object.h"

namespace plat::gdi {

// The result is an independent region owned by the caller; null stays null, which for a DC's clip
// means no clip.
RegionPtr CopyRegion(const cairo_region_t* r) { return RegionPtr(r ? cairo_region_copy(r) : nullptr); }

namespace {

// Two or more rectangles make a region complex, so an L shape is COMPLEXREGION; a null pointer is
// reported as ERROR.
int RegionKind(const cairo_region_t* r) {
  if (!r) return ERROR;
  int n = cairo_region_num_rectangles(r);
  return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

cairo_rectangle_int_t CairoRect(const RECT& r) {
  // Swapped edges are put in order, because Cairo wants a width and height that are not negative:
  // left 10, right 2 becomes x = 2, width 8.
  RECT n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
         std::max(r.top, r.bottom)};
  return cairo_rectangle_int_t{n.left, n.top, n.right - n.left, n.bottom - n.top};
}

// The DC's clip, or a region covering its whole bitmap when it has none (clip coordinates).
RegionPtr ClipOrAll(const Dc& dc) {
  // A copy, so callers can modify it and store it only once the work is done.
  if (dc.st.clip) return CopyRegion(dc.st.clip.get());
  const Bitmap* b = dc.st.bitmap.get();
  // Clip coordinates start at dc.area, so the bitmap's corner is at minus that offset: an area at
  // (30, 20) gives (-30, -20). Without a bitmap the region is empty.
  cairo_rectangle_int_t all{-dc.area.x, -dc.area.y, b ? b->width : 0, b ? b->height : 0};
  return RegionPtr(cairo_region_create_rectangle(&all));
}

// Logical rectangle in clip coordinates.
cairo_rectangle_int_t ClipRect(const Dc& dc, int left, int top, int right, int bottom) {
  POINT o = dc.ClipOrigin();
  return CairoRect(RECT{left + o.x, top + o.y, right + o.x, bottom + o.y});
}

}  // namespace

}  // namespace plat::gdi

using namespace plat::gdi;

// ---- regions and clipping ------------------------------------------------------------------------

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  std::lock_guard lock(Lock());
  auto r = std::make_shared<Region>();
  cairo_rectangle_int_t cr = CairoRect(RECT{left, top, right, bottom});
  r->rgn.reset(cairo_region_create_rectangle(&cr));
  return reinterpret_cast<HRGN>(Publish(r));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  // Takes no lock itself; CreateRectRgn does.
  if (!rect) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  std::lock_guard lock(Lock());
  auto d = FindAs<Region>(dest, Kind::Region);
  auto a = FindAs<Region>(src1, Kind::Region);
  auto b = FindAs<Region>(src2, Kind::Region);
  // The second source is needed for every mode except RGN_COPY, where its handle is ignored.
  if (!d || !a || (mode != RGN_COPY && !b)) return ERROR;
  // Combining into a copy allows dest to be one of the sources, and leaves it unchanged if the
  // mode is unknown or Cairo fails.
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
  // Replaces the shape inside the existing object, so the handle stays the same.
  r->rgn.reset(cairo_region_create_rectangle(&cr));
  return TRUE;
}

int GetRgnBox(HRGN rgn, LPRECT out) {
  std::lock_guard lock(Lock());
  auto r = FindAs<Region>(rgn, Kind::Region);
  if (!r || !out) return ERROR;
  // Cairo gives a corner and a size; the sum below is the excluded right and bottom edge.
  cairo_rectangle_int_t e;
  cairo_region_get_extents(r->rgn.get(), &e);
  *out = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
  return RegionKind(r->rgn.get());
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  std::lock_guard lock(Lock());
  auto r = FindAs<Region>(rgn, Kind::Region);
  // The right and bottom edges are outside: a region from (0, 0) to (10, 10) contains (9, 9) but
  // not (10, 10).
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
  // A null handle removes the clip, whereas an unknown one is an error and leaves the clip in
  // place.
  if (!rgn) {
    dc->st.clip.reset();
    return SIMPLEREGION;
  }
  auto r = FindAs<Region>(rgn, Kind::Region);
  if (!r) return ERROR;
  // The DC keeps its own copy, so later changes to the region do not reach it. The shape is taken
  // as it is, already in clip coordinates.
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
  // A clip exists at this point, so this is a copy of it. The new rectangle can only shrink it.
  RegionPtr clip = ClipOrAll(*dc);
  cairo_region_intersect_rectangle(clip.get(), &cr);
  dc->st.clip = std::move(clip);
  return RegionKind(dc->st.clip.get());
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) return ERROR;
  // Subtraction needs something to start from: without a clip that is the whole current bitmap,
  // and the remainder is then stored as the clip.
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
  // The effective clip is in device coordinates; subtracting the origin below gives the logical
  // ones the caller uses.
  RegionPtr clip = dc->EffectiveClip();
  cairo_rectangle_int_t e;
  cairo_region_get_extents(clip.get(), &e);
  POINT o = dc->Origin();
  *out = RECT{e.x - o.x, e.y - o.y, e.x + e.width - o.x, e.y + e.height - o.y};
  // An empty clip would otherwise yield an empty box shifted by the origin.
  if (e.width == 0 || e.height == 0) *out = RECT{0, 0, 0, 0};
  return RegionKind(clip.get());
}

int GetClipRgn(HDC hdc, HRGN rgn) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  auto r = FindAs<Region>(rgn, Kind::Region);
  // -1 means a bad handle, 0 that the DC has no clip and rgn is left untouched, and 1 that rgn now
  // holds a copy.
  if (!dc || !r) return -1;
  if (!dc->st.clip) return 0;
  r->rgn = CopyRegion(dc->st.clip.get());
  return 1;
}
