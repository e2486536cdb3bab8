// CNBConsoleViewEarthquakeList: the second sub-view of the earthquakes tab, the reported quakes
// (g_earthquakes) in a report list, one row per quake: date, time, magnitude, region, depth,
// longitude, latitude. The list is the view's child window; its window procedure is replaced so
// that keys go to the main window and stylus input to the view. Its item is the selected row.
//
// Threads: the UI thread only, except SetDirty (the data worker). Cache generation and the row
// reset hold the view's lock, taken after g_csLocations and before the earthquake list's lock.
#pragma once

#include "views/nb_console_view.h"

class CNBConsoleViewEarthquakeList : public CNBConsoleView {
 public:
  CNBConsoleViewEarthquakeList() = default;
  ~CNBConsoleViewEarthquakeList() override;

  void Reset(int reason) override;
  void SetDirty(bool dirty, int reason) override;
  bool GetTitle(int item, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime, int& iconIndex,
                CSharedString& iconFile, int& rightIconIndex) override;
  bool GetTabLabel(CSharedString& label) override;
  bool GetTabIconId(int& id) override;
  void Activate(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int item) override;
  void Deactivate(int item) override;
  void Paint(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int item) override;
  void GenerateCache(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int* item, bool landscape,
                     CWeatherForecast** locations, int count, CTouchRegionList* touchRegions) override;
  bool NavigateUp(int* item, int unused) override;
  bool NavigateDown(int* item, int unused) override;
  bool Action(HWND window, int* item) override;
  bool HasContent(CWeatherForecast* location, int index) override;

  // Creates the list over rect when there is none; true when it already existed.
  bool CreateList(HINSTANCE instance, HWND parent, HDC dc, const RECT& rect);

 private:
  void DestroyList();
  void InsertColumns(HDC dc);
  void FillRows();
  // Moves the selection to row (clamped to the rows) and into sight.
  void SelectRow(int row);

  int dateWidth = 0;
  int timeWidth = 0;
  int magnitudeWidth = 0;
  int depthWidth = 0;
};

// The view that EarthquakeListWndProc serves, set by the view list build (BindEarthquakeListView);
// null while there is none.
extern CNBConsoleViewEarthquakeList* g_earthquakeListView;

// The list's window procedure before EarthquakeListWndProc replaced it.
extern WNDPROC g_earthquakeListOldProc;

// The list's replacement window procedure.
LRESULT CALLBACK EarthquakeListWndProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
