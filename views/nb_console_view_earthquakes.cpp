/*
 * Builds the earthquakes tab as a composite of a map and, on request, a list, and supplies its
 * label, icon and menus. Sub-views are known by their position in the vector handed to the base
 * class, so the menu ticks, the posted choice and BindEarthquakeListView depend on the map being
 * first and the list second. Picking a sub-view does not switch it at once: the command is turned
 * into a sub-view number and posted to the window as a tab change.
 */
#include "views/nb_console_view_earthquakes.h"

#include <new>
#include <utility>

#include "core/language.h"
#include "core/string_ids.h"
#include "core/update_options.h"
#include "platform/win/menu.h"
#include "views/nb_console_view_earthquake_list.h"
#include "views/nb_console_view_earthquake_map.h"

namespace {

constexpr int kMapSubView = 0;
constexpr int kListSubView = 1;
// View kind 6 with location byte 0.
constexpr WPARAM kEarthquakeTabChange = 0x600;
// Commands of the sub-view choice besides the menu items' own ids.
constexpr UINT kCommandShowMap = 31120;
constexpr UINT kCommandShowList = 31121;

std::vector<CNBConsoleView*> MakeSubViews(bool withList) {
  std::vector<CNBConsoleView*> views{new (std::nothrow) CNBConsoleViewEarthquakeMap()};
  if (withList) views.push_back(new (std::nothrow) CNBConsoleViewEarthquakeList());
  return views;
}

}  // namespace

CNBConsoleViewEarthquakes::CNBConsoleViewEarthquakes(bool withList)
    : CNBConsoleViewComposite(MakeSubViews(withList)) {}

CNBConsoleViewEarthquakes::CNBConsoleViewEarthquakes(std::vector<CNBConsoleView*> views)
    : CNBConsoleViewComposite(std::move(views)) {}

bool CNBConsoleViewEarthquakes::GetTabLabel(CSharedString& label) {
  if (!LoadStringResToString(IDS_TAB_EARTHQUAKES, label)) label = L"Quakes";
  return true;
}

bool CNBConsoleViewEarthquakes::GetTabIconId(int& id) {
  id = kEarthquakeIconId;
  return true;
}

bool CNBConsoleViewEarthquakes::GetTabImageName(CSharedString& name) {
  name = L"earthquakes_tab";
  return true;
}

void CNBConsoleViewEarthquakes::AppendSubViewItems(int s, HMENU menu) {
  // With no expiry set there is no list to switch to, so the menu gets no sub-view choice.
  if (g_updateOptions.ExpireEarthquakes.load() == 0) return;
  AppendMenuString(IDS_EQ_MAP, menu, s == kMapSubView, false, nullptr);
  AppendMenuString(IDS_EQ_LIST, menu, s == kListSubView, false, nullptr);
}

bool CNBConsoleViewEarthquakes::PostSubViewCommand(HWND window, UINT command) {
  // -1 stands for no match, because 0 is already the map.
  int chosen = -1;
  if (command == kCommandShowMap || command == IDS_EQ_MAP) chosen = kMapSubView;
  if (command == kCommandShowList || command == IDS_EQ_LIST) chosen = kListSubView;
  if (chosen < 0) return false;
  return PostTabChange(window, kEarthquakeTabChange, chosen);
}

// The choice arrives later as an ordinary command.
bool CNBConsoleViewEarthquakes::OnContextMenu(HWND window, POINT point, int) {
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return true;
  AppendMenuString(IDS_EQ_MAP, menu, activeSubView == kMapSubView, false, nullptr);
  AppendMenuString(IDS_EQ_LIST, menu, activeSubView == kListSubView, false, nullptr);
  // Without TPM_RETURNCMD the pick goes to the window as WM_COMMAND, so the menu can be destroyed
  // right after the call.
  TrackPopupMenu(menu, 0, point.x, point.y, 0, window, nullptr);
  DestroyMenu(menu);
  return true;
}

bool CNBConsoleViewEarthquakes::ShowsAllLocations() { return true; }
bool CNBConsoleViewEarthquakes::HasLocationMenu() { return false; }
bool CNBConsoleViewEarthquakes::OffersAllLocationsItem() { return true; }
bool CNBConsoleViewEarthquakes::HasContent(CWeatherForecast*, int) { return true; }

void BindEarthquakeListView(CNBConsoleView* earthquakesTab) {
  // Both casts yield null on a mismatch, so a null argument or a view of another type clears the
  // pointer instead of leaving it on an earlier list.
  auto* tab = dynamic_cast<CNBConsoleViewEarthquakes*>(earthquakesTab);
  g_earthquakeListView =
      tab != nullptr ? dynamic_cast<CNBConsoleViewEarthquakeList*>(tab->SubView(kListSubView)) : nullptr;
}
