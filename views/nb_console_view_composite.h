// CNBConsoleViewComposite: a tab view made of sub-views (each a complete CNBConsoleView) that
// forwards nearly every operation to the sub-view its item names. The earthquake and METAR tabs
// derive from it.
//
// Item packing: bits 0-7 hold the sub-view index, bits 8-30 the sub-view's own item (a quake or a
// station), so selections beyond 255 travel whole. An index at or above the sub-view count names
// the last sub-view.
//
// Threads and locks: the UI thread calls every operation; the data worker calls SetDirty and
// Invalidate of the current view while it holds g_csLocations. Reset, ReleaseCaches, SetDirty,
// GenerateCache (and the METAR FreeCache) hold the composite's lock while they call the
// sub-views, which take their own locks inside: g_csLocations, composite lock, sub-view lock,
// location lock. Paint, Activate and the navigation take no lock of the composite. A sub-view
// never calls back into its composite.
#pragma once

#include <memory>
#include <vector>

#include "views/nb_console_view.h"

// The sub-view's own item: 23 bits above the sub-view index.
constexpr int kCompositeSubItemMask = 0x7FFFFF;
constexpr int kCompositeSubItemShift = 8;

inline int PackCompositeItem(int subView, int subItem) {
  return (subView & 0xFF) | ((subItem & kCompositeSubItemMask) << kCompositeSubItemShift);
}
inline int CompositeSubItem(int item) { return (item >> kCompositeSubItemShift) & kCompositeSubItemMask; }

// View option: the left soft key is always Next, and Next and the right key step through the
// sub-views.
constexpr DWORD kViewOptionNextThroughSubViews = 0x20000000u;

class CNBConsoleViewComposite : public CNBConsoleView {
 public:
  ~CNBConsoleViewComposite() override;

  void Reset(int reason) override;
  void ReleaseCaches() override;
  void SetDirty(bool dirty, int reason) override;
  bool GetTitle(int item, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime, int& iconIndex,
                CSharedString& iconFile, int& rightIconIndex) override;
  bool IsOnSubView(int item) override;
  bool BuildViewMenu(int item, HMENU menu) override;
  bool OnViewCommand(int item, HWND window, WPARAM wParam, LPARAM lParam) override;
  bool ShowsCloseKey(int item) override;
  bool BuildTabMenu(int item, HMENU menu) override;
  bool OnTabMenuCommand(int item, HWND window, WPARAM wParam, LPARAM lParam) override;
  bool HasIconSetChoice(int item) override;
  int GetIconSet(int item) override;
  void SetIconSet(int item, int sizeClass) override;
  void Activate(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int item) override;
  void Deactivate(int item) override;
  void Paint(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int item) override;
  void GenerateCache(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int* item, bool landscape,
                     CWeatherForecast** locations, int count, CTouchRegionList* touchRegions) override;
  bool NavigateUp(int* item, int unused) override;
  bool NavigateDown(int* item, int unused) override;
  bool NavigateLeft(int* item, int unused) override;
  bool NavigateRight(int* item, int unused) override;
  bool Action(HWND window, int* item) override;
  bool Next(int* item) override;
  bool Back(int* item) override;
  bool ShowsDoneButton(int item) override;
  bool ShowsTabStrip(int item) override;
  bool OnStylusDown(HWND window, POINT point, int* item, bool* handled) override;
  bool OnStylusUp(HWND window, POINT point, int* item) override;
  bool OnStylusMove(HWND window, POINT point, int* item) override;

  int SubViewCount() const { return static_cast<int>(subViews.size()); }
  // The sub-view index the item resolves to (-1 without sub-views), with its sub-item.
  int Resolve(int item, int* subItem) const;
  // Null for an index outside the list or a sub-view that could not be made.
  CNBConsoleView* SubView(int index) const;
  int ActiveSubView() const { return activeSubView; }

 protected:
  // Takes ownership; a null entry stands for a sub-view that could not be made.
  explicit CNBConsoleViewComposite(std::vector<CNBConsoleView*> views);

  // The sub-view and sub-item of an item; null when it names none.
  CNBConsoleView* Resolved(int item, int* s, int* subItem) const;
  // Forwards an operation that takes the item by address: the sub-view gets a local sub-item,
  // and the item is repacked when it answers true. False without a sub-view.
  template <typename Call>
  bool ForwardByAddress(int* item, Call call);
  // Leaves sub-view s (Deactivate with its sub-item) for sub-view `to` with sub-item 0.
  void StepTo(int* item, int s, int subItem, int to);

  // What differs between the two composites.
  // The item passed to the sub-views' Activate, Deactivate and Paint at a sub-view switch.
  virtual int ItemForSwitch(int subItem) const { return subItem; }
  // The sub-view that GenerateCache regenerates for the resolved s.
  virtual int SubViewForCache(int s, CWeatherForecast** locations, int count);
  // Whether GenerateCache writes the (possibly redirected) sub-view and sub-item back.
  virtual bool RepacksAfterCache() const { return false; }
  // Whether Next and the right key may step past the first sub-view.
  virtual bool MayStepForward() const { return true; }
  // Whether Action repacks the item when the sub-view handled it.
  virtual bool RepacksAfterAction() const { return true; }
  // Action refused by the first sub-view: true when the composite then answers true itself.
  virtual bool ActionOnFirstSubViewResets() const { return true; }
  // Items of the sub-view choice at the top of the view menu.
  virtual void AppendSubViewItems(int s, HMENU menu) = 0;
  // The sub-view a view-menu command chooses (-1: not a command of the composite), and the post
  // of the tab change to it; false when nothing was posted.
  virtual bool PostSubViewCommand(HWND window, UINT command) = 0;

  int activeSubView = -1;
  std::vector<std::unique_ptr<CNBConsoleView>> subViews;
};

template <typename Call>
bool CNBConsoleViewComposite::ForwardByAddress(int* item, Call call) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(*item, &s, &subItem);
  if (view == nullptr) return false;
  if (!call(view, &subItem)) return false;
  *item = PackCompositeItem(s, subItem);
  return true;
}

// Posts "Brevix Location and Selected Tab Changed" to the window; false when the message is not
// registered.
bool PostTabChange(HWND window, WPARAM wParam, LPARAM lParam);
