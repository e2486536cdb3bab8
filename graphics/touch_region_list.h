// The touch regions of one drawing, in the order they were added, and the hit test of a tap.
//
// Region types in use: 0 select a location (object), 1 settings (object 2), 2 radar image
// (object map, tab 3, location), 5 refresh (object -1 all data, 99 weather only; tab 99
// images), 6 command text, 7 nested-window page (location = page + (window id << 8)),
// 8 reload; the main window's tabs and alert banner carry their own action fields; earthquake
// markers are point regions. Used by the UI thread only; the owning view's lock covers it.
#pragma once

#include <memory>
#include <vector>

#include "graphics/touch_region.h"
#include "platform/types.h"

class CTouchRegionList {
 public:
  CTouchRegionList() = default;
  ~CTouchRegionList() { Clear(); }
  CTouchRegionList(const CTouchRegionList&) = delete;
  CTouchRegionList& operator=(const CTouchRegionList&) = delete;

  void Clear();
  // The new region, or null when memory runs out (nothing is appended then). The caller sets
  // the text on the returned region when it needs one.
  CTouchRegion* AddRect(int left, int top, int right, int bottom, int type, int object, int tab, int location,
                        int sub, bool primary, bool flag);
  // A point region: type 0, object and tab -1, neither primary nor flagged.
  CTouchRegion* AddPoint(int x, int y, int location, int sub);
  // Copies of every region of `other`, in order; with an offset both the rectangle and the
  // point move by it. Nothing happens for a null list.
  void Append(const CTouchRegionList* other, const POINT* offset = nullptr);
  // Primary rectangles from the last back, then all rectangles from the last back, then the
  // nearest point region. Outputs are written only on a hit.
  CTouchRegion* HitTest(int x, int y, int* type, int* object, int* tab, int* location, int* sub, int* spare,
                        bool* flag) const;

  int GetCount() const { return static_cast<int>(m_regions.size()); }
  const CTouchRegion* GetAt(int index) const;

 private:
  bool AppendRegion(std::unique_ptr<CTouchRegion> region);

  std::vector<std::unique_ptr<CTouchRegion>> m_regions;
};
