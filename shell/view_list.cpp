/*
 * Owns the list of views and maps view kinds to their places in it. CreateViews empties the list,
 * then appends an optional skin from its argument, the configured custom views and the built-in
 * ones, so custom views come first in tab order. Append takes ownership, and g_viewIndexByKind
 * records where each built-in kind landed for GetTabIndex to look up. A place in the list can hold
 * null, so code that walks it checks each entry. DestroyViews deletes the tab strip first and then
 * the views.
 */
#include "shell/view_list.h"

#include <algorithm>
#include <cwchar>

#include "core/auto_lock.h"
#include "core/debug_log.h"
#include "core/update_options.h"
#include "core/view_settings.h"
#include "shell/alert_popup.h"
#include "shell/paint.h"
#include "shell/tab_strip.h"
#include "shell/timers.h"
#include "shell/update_indicator.h"
#include "views/custom_skin_view.h"
#include "views/nb_console_view.h"
#include "views/view_factory.h"
#include "weatherdata/location_list.h"

CNBConsoleView* g_views[kMaxViews] = {};
std::atomic<int> g_viewCount{0};
int g_firstAllLocationsView = 0;

namespace {

// The built-in views after the custom ones, in tab order, with their g_viewIndexByKind slot.
struct BuiltInView {
  int kind;
  ViewKindSlot slot;
};
constexpr BuiltInView kBuiltInViews[] = {
    {kViewKindMetar, kViewSlotMetar},
    {kViewKindForecast, kViewSlotForecast},
    {kViewKindMaps, kViewSlotMaps},
    {kViewKindForecasts, kViewSlotForecasts},
    {kViewKindMapsOverview, kViewSlotMapsOverview},
    {kViewKindEarthquakes, kViewSlotEarthquakes},
};
constexpr int kBuiltInCount = static_cast<int>(std::size(kBuiltInViews));

// Caller holds g_csLocations. A null view (out of memory) still takes its index.
void Append(CNBConsoleView* view) {
  // Takes ownership: with the list full, the view is deleted and the caller's pointer is no longer
  // valid.
  const int index = g_viewCount;
  if (index >= kMaxViews) {
    delete view;
    return;
  }
  g_views[index] = view;
  g_viewCount = index + 1;
}

CNBConsoleView* MakeCustomView(const wchar_t* path, int tabSlot) {
  NBViewRequest request;
  request.kind = kViewKindCustom;
  CNBConsoleView* view = MakeConsoleView(request);
  INBCustomSkinView* custom = AsCustomSkinView(view);
  // Also covers a failed MakeConsoleView, since deleting null does nothing.
  if (custom == nullptr) {
    delete view;
    return nullptr;
  }
  view->tabSlot = tabSlot;
  custom->SetSkinPath(path);
  return view;
}

// The configured custom views; the first whose path is missing, shorter than two characters or
// rejected by the view ends them (the settings would give the same entry again).
void AppendConfiguredCustomViews() {
  const int configured =
      std::min(g_viewSettings.customViewCount, static_cast<int>(CBXViewSettings::kMaxCustomViews));
  // Leaves room for the built-in views and one more. With the first custom view at 0 and six
  // built-in views, the test is i + 7 < kMaxViews.
  for (int i = 0;
       i < configured && g_viewIndexByKind[kViewSlotFirstCustom] + i + kBuiltInCount + 1 < kMaxViews; ++i) {
    // The entry is chosen by list position, not by i: after a skin from the argument at position
    // 0, the first pass asks for entry 1.
    const int index = g_viewCount;
    const wchar_t* path = g_viewSettings.GetCustomView(index);
    if (path == nullptr || std::wcslen(path) < 2) return;
    CNBConsoleView* view = MakeCustomView(path, index);
    if (view == nullptr) return;
    view->viewRect = g_viewRect;
    // Asked without a location, before the view joins the list, so a rejected view is deleted here
    // and takes no index.
    if (!view->HasContent(nullptr, -1)) {
      delete view;
      return;
    }
    Append(view);
  }
}

void AppendBuiltInViews() {
  for (const BuiltInView& builtIn : kBuiltInViews) {
    NBViewRequest request;
    request.kind = builtIn.kind;
    request.withEarthquakeList = g_updateOptions.ExpireEarthquakes.load() != 0;
    const int index = g_viewCount;
    g_viewIndexByKind[builtIn.slot] = index;
    CNBConsoleView* view = MakeConsoleView(request);
    Append(view);
    // Append may have deleted the view because the list was full, so the pointer is handed over
    // only if it is really in the list. The index is tested first to keep the read inside the
    // array.
    HandOverBuiltInView(builtIn.kind, index < kMaxViews && g_views[index] == view ? view : nullptr);
    // The count right after the maps view is the index of the view that follows it.
    if (builtIn.kind == kViewKindMaps) g_firstAllLocationsView = g_viewCount;
  }
}

}  // namespace

void CreateViews(HWND window, const wchar_t* skinPath) {
  // DestroyViews takes the same lock again on this thread, so the lock has to allow nesting.
  CAutoLock locations(g_csLocations);
  DestroyViews();
  g_viewSettings.firstViewFromCommandLine = false;
  g_viewCount = 0;
  g_viewIndexByKind[kViewSlotFirstCustom] = 0;
  // -1 marks a built-in kind without a view, which IsValidView rejects.
  for (int slot = kViewSlotFirstCustom + 1; slot < kViewSlotCount; ++slot) g_viewIndexByKind[slot] = -1;

  if (skinPath != nullptr && *skinPath != L'\0') {
    CNBConsoleView* view = MakeCustomView(skinPath, 0);
    if (view != nullptr) view->linkedSkin = true;
    g_viewSettings.firstViewFromCommandLine = true;
    // A view that could not be made is still appended as null, so index 0 stays taken.
    Append(view);
  }
  AppendConfiguredCustomViews();
  AppendBuiltInViews();

  // Works out the layout only while the view area is empty. The loop below then gives the result
  // to every view, including custom views that were given the old rectangle earlier.
  if (g_viewRect.right <= g_viewRect.left || g_viewRect.bottom <= g_viewRect.top) CalculateLayout(window);
  for (int i = 0; i < g_viewCount; ++i) {
    if (g_views[i] != nullptr) g_views[i]->viewRect = g_viewRect;
  }
  Log(L"CreateViews - %d views", g_viewCount.load());
}

void DestroyViews() {
  CAutoLock locations(g_csLocations);
  // The strip holds the views' pointers.
  DeleteTabStrip();
  // Covers the whole array, not just g_viewCount entries; unused places are null and deleting them
  // does nothing.
  for (int i = 0; i < kMaxViews; ++i) {
    delete g_views[i];
    g_views[i] = nullptr;
  }
  g_viewCount = 0;
}

int GetTabIndex(int kind, int item) {
  switch (kind) {
    case kViewKindMetar:
      return g_viewIndexByKind[kViewSlotMetar];
    case kViewKindForecast:
      return g_viewIndexByKind[kViewSlotForecast];
    case kViewKindMaps:
      return g_viewIndexByKind[kViewSlotMaps];
    case kViewKindForecasts:
      return g_viewIndexByKind[kViewSlotForecasts];
    case kViewKindMapsOverview:
      return g_viewIndexByKind[kViewSlotMapsOverview];
    case kViewKindEarthquakes:
      return g_viewIndexByKind[kViewSlotEarthquakes];
    default:
      // With three configured views, item 2 gives the first custom index plus 2, item 5 gives the
      // first custom view, and a negative item does too.
      if (item >= g_viewSettings.customViewCount) return g_viewIndexByKind[kViewSlotFirstCustom];
      return g_viewIndexByKind[kViewSlotFirstCustom] + std::max(item, 0);
  }
}

bool IsValidView(int index) { return index >= 0 && index < g_viewCount && g_views[index] != nullptr; }

CNBConsoleView* CurrentView() {
  // Read once, so that the check and the lookup use the same index.
  const int index = g_curView;
  return IsValidView(index) ? g_views[index] : nullptr;
}

void SaveAllStates() {
  Log(L"SaveAllStates");
  for (int i = 0; i < g_viewCount; ++i) {
    if (g_views[i] != nullptr) g_views[i]->SaveState();
  }
}

void ResetAllViews() {
  for (int i = 0; i < g_viewCount; ++i) {
    if (g_views[i] != nullptr) g_views[i]->Reset(kChangeEverything);
  }
  DropTitleBackBuffer();
  // Drops only the picture; the strip and its measured widths stay.
  if (g_tabStrip != nullptr) g_tabStrip->FreeBitmap();
  FreeAlertPopupBitmaps();
}

void ClearUp() {
  // States are saved while the views still exist; after DestroyViews the list is empty and there
  // would be nothing to save.
  SaveAllStates();
  ResetAllViews();
  DestroyViews();
  DeleteTabStrip();
  KillShellTimers();
  FreeUpdateIndicatorCache();
}
