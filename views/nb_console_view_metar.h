// CNBConsoleViewMetar: the METAR tab, a composite of the station map (sub-view 0), the details of
// one station (1) and the table of all stations (2) of the selected location. A location without
// stations shows only the map. Its item is PackCompositeItem(sub-view, station index).
#pragma once

#include "views/nb_console_view_composite.h"

class CNBConsoleViewMetar : public CNBConsoleViewComposite {
 public:
  CNBConsoleViewMetar();
  // A composite of the given sub-views: map, details, table (tests give their own).
  explicit CNBConsoleViewMetar(std::vector<CNBConsoleView*> subViews);

  void FreeCache(int location, int item) override;
  void SaveState() override;
  bool GetTabLabel(CSharedString& label) override;
  bool GetTabIconId(int& id) override;
  bool GetTabImageName(CSharedString& name) override;
  void Invalidate(int item, HWND window, const RECT* rect, bool erase) override;
  LRESULT OnNotify(int item, HWND window, NMHDR* header) override;
  LRESULT OnDrawItem(int item, HWND window, DRAWITEMSTRUCT* draw) override;
  LRESULT OnMeasureItem(int item, HWND window, MEASUREITEMSTRUCT* measure) override;
  bool OnListSelChange(int item, HWND window, WPARAM wParam, LPARAM lParam) override;
  bool OnListDoubleClick(int item, HWND window, WPARAM wParam, LPARAM lParam) override;
  bool AllowsLocationSwipe(int item) override;
  bool DetectFlick(POINT point, int* dxSign, int* dySign, int item) override;
  bool DetectFlickMsg(HWND child, WPARAM wParam, LPARAM lParam, int* dxSign, int* dySign, int item) override;
  bool OnContextMenu(HWND window, POINT point, int item) override;
  bool OffersAllLocationsItem() override;
  bool HasContent(CWeatherForecast* location, int index) override;

  // What the last GenerateCache saw of its location (the first of the array it was given).
  bool HasLocationData() const { return hasLocation; }

 protected:
  int ItemForSwitch(int subItem) const override;
  int SubViewForCache(int s, CWeatherForecast** locations, int count) override;
  bool RepacksAfterCache() const override { return true; }
  bool MayStepForward() const override;
  bool RepacksAfterAction() const override { return false; }
  bool ActionOnFirstSubViewResets() const override { return false; }
  void AppendSubViewItems(int s, HMENU menu) override;
  bool PostSubViewCommand(HWND window, UINT command) override;

 private:
  bool HasNoStation() const { return hasLocation && !locationHasStations; }

  // Kept as values, not as the location object: the navigation and the menu run outside
  // g_csLocations, while the data worker may rebuild the location list.
  bool hasLocation = false;
  bool locationHasStations = false;
  int locationIndex = -1;
};
