/*
 * Stores touch regions and finds the one a tap belongs to. The list owns each region through a
 * unique_ptr, and AddRect, AddPoint and Append all store through AppendRegion. HitTest and GetAt
 * hand out plain pointers into the list, which stay valid while it grows but dangle after Clear or
 * destruction. The order of adding matters, since HitTest searches rectangles from the newest
 * back.
 */
#include "graphics/touch_region_list.h"

#include <cstdint>
#include <new>

namespace {

// Squared distances of point regions at or above this never win.
constexpr std::int64_t kNoPointDistance = 99999999;

// An empty rectangle contains no point, so the 0, 0, 0, 0 of a point region never matches here.
bool InRect(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

void CTouchRegionList::Clear() {
  m_regions.clear();
  // clear() alone would keep the vector's capacity; this asks for that memory back too.
  m_regions.shrink_to_fit();
}

// Takes ownership even on failure: if push_back throws, the region is destroyed on return and the
// list is unchanged.
bool CTouchRegionList::AppendRegion(std::unique_ptr<CTouchRegion> region) {
  if (!region) return false;
  try {
    m_regions.push_back(std::move(region));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

CTouchRegion* CTouchRegionList::AddRect(int left, int top, int right, int bottom, int type, int object,
                                        int tab, int location, int sub, bool primary, bool flag) {
  std::unique_ptr<CTouchRegion> region(new (std::nothrow) CTouchRegion);
  if (!region) return nullptr;
  region->rect = RECT{left, top, right, bottom};
  region->type = type;
  region->object = object;
  region->tab = tab;
  region->location = location;
  region->sub = sub;
  region->primary = primary;
  region->flag = flag;
  // Taken before the move, which leaves the unique_ptr null.
  CTouchRegion* added = region.get();
  return AppendRegion(std::move(region)) ? added : nullptr;
}

CTouchRegion* CTouchRegionList::AddPoint(int x, int y, int location, int sub) {
  std::unique_ptr<CTouchRegion> region(new (std::nothrow) CTouchRegion);
  if (!region) return nullptr;
  region->pointX = x;
  region->pointY = y;
  region->location = location;
  region->sub = sub;
  CTouchRegion* added = region.get();
  return AppendRegion(std::move(region)) ? added : nullptr;
}

void CTouchRegionList::Append(const CTouchRegionList* other, const POINT* offset) {
  if (other == nullptr) return;
  // Counted first: a list appended to itself copies its regions once.
  const size_t count = other->m_regions.size();
  for (size_t i = 0; i < count; ++i) {
    // Indexing stays valid when a self-append makes the vector reallocate; an iterator would not.
    // If memory runs out, copies already added remain.
    std::unique_ptr<CTouchRegion> copy(new (std::nothrow) CTouchRegion(*other->m_regions[i]));
    if (!copy) return;
    if (offset != nullptr) {
      copy->rect.left += offset->x;
      copy->rect.right += offset->x;
      copy->rect.top += offset->y;
      copy->rect.bottom += offset->y;
      copy->pointX += offset->x;
      copy->pointY += offset->y;
    }
    if (!AppendRegion(std::move(copy))) return;
  }
}

CTouchRegion* CTouchRegionList::HitTest(int x, int y, int* type, int* object, int* tab, int* location,
                                        int* sub, int* spare, bool* flag) const {
  CTouchRegion* hit = nullptr;
  for (auto it = m_regions.rbegin(); it != m_regions.rend() && hit == nullptr; ++it) {
    if ((*it)->primary && InRect((*it)->rect, x, y)) hit = it->get();
  }
  // Reached with no primary match, so this pass in effect picks among the other rectangles.
  for (auto it = m_regions.rbegin(); it != m_regions.rend() && hit == nullptr; ++it) {
    if (InRect((*it)->rect, x, y)) hit = it->get();
  }
  if (hit == nullptr) {
    // The limit is a squared distance: 9999 pixels straight away gives 99980001 and can win, 10000
    // gives 100000000 and cannot.
    std::int64_t best = kNoPointDistance;
    for (const auto& region : m_regions) {
      if (region->pointX == 0 || region->pointY == 0) continue;
      // Widened before subtracting, so neither the difference nor its square overflows an int.
      const std::int64_t dx = static_cast<std::int64_t>(region->pointX) - x;
      const std::int64_t dy = static_cast<std::int64_t>(region->pointY) - y;
      const std::int64_t distance = dx * dx + dy * dy;
      // Strictly less, so of two equally near points the one added first wins.
      if (distance < best) {
        best = distance;
        hit = region.get();
      }
    }
  }
  if (hit == nullptr) return nullptr;
  if (type) *type = hit->type;
  if (object) *object = hit->object;
  if (tab) *tab = hit->tab;
  if (location) *location = hit->location;
  if (sub) *sub = hit->sub;
  if (spare) *spare = hit->spare;
  if (flag) *flag = hit->flag;
  return hit;
}

const CTouchRegion* CTouchRegionList::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_regions[static_cast<size_t>(index)].get();
}
