/*
 * Passes each call on a METAR tab item to the sub-view that item names: Resolved turns the packed
 * item into a sub-view and its own sub-item, and without a sub-view each method gives a neutral
 * answer. SubViewForCache is the one place that records the selected location, as three plain
 * values. MayStepForward and PostSubViewCommand read those values later, so they answer for the
 * last cache run and not for the location list as it is now.
 */
#include "views/nb_console_view_metar.h"

#include <utility>

#include "core/auto_lock.h"
#include "core/language.h"
#include "core/string_ids.h"
#include "views/metar_sub_views.h"
#include "weatherdata/weather_forecast.h"

namespace {

// The METAR row of the placeholder view's kKinds table holds the same icon number.
constexpr int kMetarIconId = 123;
// View kind 1; the location's list index goes into the low byte.
constexpr WPARAM kMetarTabChange = 0x100;
// The position in this array is the sub-view number: AppendSubViewItems checks entry s and
// PostSubViewCommand posts the index it finds. Reordering it without reordering the sub-views
// would open the wrong one.
constexpr UINT kSubViewCommands[kMetarSubViewCount] = {IDS_METAR_MAP, IDS_METAR_DETAILS, IDS_METAR_TABLE};

// The loop index becomes the sub-view number, so the vector's order is what packed items and
// kSubViewCommands refer to.
std::vector<CNBConsoleView*> MakeSubViews() {
  std::vector<CNBConsoleView*> views;
  for (int i = 0; i < kMetarSubViewCount; ++i) views.push_back(MakeMetarSubView(i));
  return views;
}

}  // namespace

CNBConsoleViewMetar::CNBConsoleViewMetar() : CNBConsoleViewComposite(MakeSubViews()) {}

CNBConsoleViewMetar::CNBConsoleViewMetar(std::vector<CNBConsoleView*> views)
    : CNBConsoleViewComposite(std::move(views)) {}

// An item naming one sub-view frees only that one; any other item (-1, a packed item) all of them.
void CNBConsoleViewMetar::FreeCache(int location, int item) {
  CAutoLock guard(lock);
  // With three sub-views, item 1 frees the second one alone, while -1 and 3 both go on to the loop
  // below.
  if (item >= 0 && item < SubViewCount()) {
    // The item has done its work in choosing the sub-view, so the sub-view is given -1 and not
    // that number.
    if (CNBConsoleView* view = SubView(item)) view->FreeCache(location, -1);
    return;
  }
  for (auto& view : subViews) {
    if (view) view->FreeCache(location, -1);
  }
}

void CNBConsoleViewMetar::SaveState() {
  for (auto& view : subViews) {
    if (view) view->SaveState();
  }
}

bool CNBConsoleViewMetar::GetTabLabel(CSharedString& label) {
  // The fixed text stands in when the language has no string, so the label is set on every path
  // and the result can be true.
  if (!LoadStringResToString(IDS_TAB_METAR, label)) label = L"METAR";
  return true;
}

bool CNBConsoleViewMetar::GetTabIconId(int& id) {
  id = kMetarIconId;
  return true;
}

bool CNBConsoleViewMetar::GetTabImageName(CSharedString& name) {
  name = L"METAR_tab";
  return true;
}

void CNBConsoleViewMetar::Invalidate(int item, HWND window, const RECT* rect, bool erase) {
  int s = -1;
  int subItem = 0;
  // The sub-view is given subItem, its own part of the packed item, because it knows nothing of
  // the packing. The methods below follow the same pattern.
  if (CNBConsoleView* view = Resolved(item, &s, &subItem)) {
    view->Invalidate(subItem, window, rect, erase);
  } else if (window != nullptr) {
    // InvalidateRect with a null window would repaint all windows on the desktop, which is why the
    // window is tested first.
    InvalidateRect(window, rect, erase ? TRUE : FALSE);
  }
}

LRESULT CNBConsoleViewMetar::OnNotify(int item, HWND window, NMHDR* header) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(item, &s, &subItem);
  // An item that resolves to no sub-view gives 0, as for a notification nobody handled.
  return view != nullptr ? view->OnNotify(subItem, window, header) : 0;
}

LRESULT CNBConsoleViewMetar::OnDrawItem(int item, HWND window, DRAWITEMSTRUCT* draw) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(item, &s, &subItem);
  return view != nullptr ? view->OnDrawItem(subItem, window, draw) : 0;
}

LRESULT CNBConsoleViewMetar::OnMeasureItem(int item, HWND window, MEASUREITEMSTRUCT* measure) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(item, &s, &subItem);
  return view != nullptr ? view->OnMeasureItem(subItem, window, measure) : 0;
}

bool CNBConsoleViewMetar::OnListSelChange(int item, HWND window, WPARAM wParam, LPARAM lParam) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(item, &s, &subItem);
  return view != nullptr && view->OnListSelChange(subItem, window, wParam, lParam);
}

bool CNBConsoleViewMetar::OnListDoubleClick(int item, HWND window, WPARAM wParam, LPARAM lParam) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(item, &s, &subItem);
  return view != nullptr && view->OnListDoubleClick(subItem, window, wParam, lParam);
}

bool CNBConsoleViewMetar::AllowsLocationSwipe(int item) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(item, &s, &subItem);
  return view != nullptr && view->AllowsLocationSwipe(subItem);
}

bool CNBConsoleViewMetar::DetectFlick(POINT point, int* dxSign, int* dySign, int item) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(item, &s, &subItem);
  // Both signs are cleared before false is returned, so a caller that reads them anyway finds no
  // direction and not leftover values.
  if (view == nullptr) {
    *dxSign = 0;
    *dySign = 0;
    return false;
  }
  return view->DetectFlick(point, dxSign, dySign, subItem);
}

bool CNBConsoleViewMetar::DetectFlickMsg(HWND child, WPARAM wParam, LPARAM lParam, int* dxSign, int* dySign,
                                         int item) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(item, &s, &subItem);
  if (view == nullptr) {
    *dxSign = 0;
    *dySign = 0;
    return false;
  }
  return view->DetectFlickMsg(child, wParam, lParam, dxSign, dySign, subItem);
}

bool CNBConsoleViewMetar::OnContextMenu(HWND window, POINT point, int item) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(item, &s, &subItem);
  return view != nullptr && view->OnContextMenu(window, point, subItem);
}

bool CNBConsoleViewMetar::OffersAllLocationsItem() { return false; }

// Only the source number decides, not the station count: a location with source 2 and no stations
// still has content, and SubViewForCache then shows the map for it.
bool CNBConsoleViewMetar::HasContent(CWeatherForecast* location, int) {
  if (location == nullptr) return false;
  const int source = location->CurrentConditionsSource;
  return source >= 1 && source <= 4;
}

// The argument is ignored, so the answer is 0 whatever sub-item is given.
int CNBConsoleViewMetar::ItemForSwitch(int) const { return 0; }

// A location without stations shows the map, whatever the item named.
int CNBConsoleViewMetar::SubViewForCache(int s, CWeatherForecast** locations, int count) {
  // Only the first location counts. A null array, a count of 0 and a null first entry are all
  // treated as no location.
  const CWeatherForecast* location = locations != nullptr && count > 0 ? locations[0] : nullptr;
  // The three values are set together on each run, so nothing of an earlier location stays behind.
  // Without a location they become false, false and -1, and the tests of hasLocation keep the null
  // pointer from being read.
  hasLocation = location != nullptr;
  locationHasStations = hasLocation && location->stationCount >= 1;
  locationIndex = hasLocation ? location->listIndex : -1;
  // Sub-view 2 stays 2 for a location with five stations and becomes 0 for one with none, or when
  // there is no location. A number without a sub-view goes back unchanged.
  if (SubView(s) == nullptr || locationHasStations) return s;
  return 0;
}

// HasNoStation also needs a location, so stepping is refused for a location without stations but
// allowed when there is no location at all.
bool CNBConsoleViewMetar::MayStepForward() const { return !HasNoStation(); }

void CNBConsoleViewMetar::AppendSubViewItems(int s, HMENU menu) {
  for (int i = 0; i < kMetarSubViewCount; ++i)
    AppendMenuString(kSubViewCommands[i], menu, s == i, false, nullptr);
}

bool CNBConsoleViewMetar::PostSubViewCommand(HWND window, UINT command) {
  // Without a location locationIndex is -1, whose low byte of 255 would be posted as if it were a
  // real list index.
  if (!hasLocation) return false;
  for (int i = 0; i < kMetarSubViewCount; ++i) {
    if (command == kSubViewCommands[i]) {
      // The index is masked so that it can't spill into the view kind above it: list index 5 gives
      // 0x105. The sub-view number travels separately, as the last argument.
      return PostTabChange(window, kMetarTabChange + (static_cast<WPARAM>(locationIndex) & 0xFF), i);
    }
  }
  return false;
}
