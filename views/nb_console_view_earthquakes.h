// CNBConsoleViewEarthquakes: the earthquakes tab, a composite of the world map (sub-view 0) and,
// while earthquakes expire (ExpireEarthquakes not 0 when the views are made), the list
// (sub-view 1). Shows all locations; its item is PackCompositeItem(sub-view, quake index).
#pragma once

#include "views/nb_console_view_composite.h"

class CNBConsoleViewEarthquakes : public CNBConsoleViewComposite {
 public:
  explicit CNBConsoleViewEarthquakes(bool withList);
  // A composite of the given sub-views, map first (tests give their own).
  explicit CNBConsoleViewEarthquakes(std::vector<CNBConsoleView*> subViews);

  bool GetTabLabel(CSharedString& label) override;
  bool GetTabIconId(int& id) override;
  bool GetTabImageName(CSharedString& name) override;
  bool OnContextMenu(HWND window, POINT point, int item) override;
  bool ShowsAllLocations() override;
  bool HasLocationMenu() override;
  bool OffersAllLocationsItem() override;
  bool HasContent(CWeatherForecast* location, int index) override;

 protected:
  void AppendSubViewItems(int s, HMENU menu) override;
  bool PostSubViewCommand(HWND window, UINT command) override;
};

// The earthquake list's window procedure learns its view object here (the view list build calls
// it with the earthquakes tab, null or any other view clears it).
void BindEarthquakeListView(CNBConsoleView* earthquakesTab);
