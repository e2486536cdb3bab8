// CNBConsoleViewEarthquakeList: the second sub-view of the earthquakes tab, the reported quakes
// (g_earthquakes) in a report list, one row per quake: date, time, magnitude, region, depth,
// longitude, latitude. An owner-drawn list view (nb_console_view_list.h): each row paints its
// quake's cells from the list position it stands at. Its item is the selected row.
//
// Threads and locks as the base says; a row takes the earthquake list's lock (inside
// CEarthquakeList::CopyAt) after g_csLocations and the view's lock. The rows are rebuilt only
// when their number differs from the quake count, or after a Reset for an accepted reason; a row
// beyond the quakes of a reload that shrank the list paints blank and marks the view dirty.
#pragma once

#include "views/nb_console_view_list.h"

class CEarthquake;

class CNBConsoleViewEarthquakeList;
// The view EarthquakeListWndProc serves (set by the view list build, BindEarthquakeListView) and
// the list's window procedure before it was replaced; null while there is none.
extern CNBConsoleViewEarthquakeList* g_earthquakeListView;
extern WNDPROC g_earthquakeListOldProc;
LRESULT CALLBACK EarthquakeListWndProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

// Columns in list order.
enum EarthquakeListColumn : int {
  kQuakeColumnDate,
  kQuakeColumnTime,
  kQuakeColumnMagnitude,
  kQuakeColumnRegion,
  kQuakeColumnDepth,
  kQuakeColumnLongitude,
  kQuakeColumnLatitude,
  kQuakeColumnCount
};

// The text of one of the quake's cells.
CSharedString EarthquakeCellText(const CEarthquake& quake, int column);

class CNBConsoleViewEarthquakeList : public CNBConsoleViewList {
 public:
  CNBConsoleViewEarthquakeList();
  ~CNBConsoleViewEarthquakeList() override;

  void Reset(int reason) override;
  // True for -1, -2, -4 and -6 only.
  void SetDirty(bool dirty, int reason) override;
  bool GetTitle(int item, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime, int& iconIndex,
                CSharedString& iconFile, int& rightIconIndex) override;
  bool GetTabLabel(CSharedString& label) override;
  bool GetTabIconId(int& id) override;
  // The base's activation, then row `item` selected and in sight.
  void Activate(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int item) override;
  void GenerateCache(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int* item, bool landscape,
                     CWeatherForecast** locations, int count, CTouchRegionList* touchRegions) override;
  LRESULT OnMeasureItem(int item, HWND window, MEASUREITEMSTRUCT* measure) override;
  LRESULT OnNotify(int item, HWND window, NMHDR* header) override;
  // The map sub-view on the selected row's quake; without a selected row nothing is posted.
  bool Action(HWND window, int* item) override;
  bool HasContent(CWeatherForecast* location, int index) override;

  // The list's selection mark (-1 without a list or a selection).
  int SelectedRow() const;
  // The measured widths (0 until the columns are set up).
  int ColumnWidth(int column) const;

 protected:
  void CreateList(HINSTANCE instance, HWND parent, const RECT& rect) override;
  bool HasListData() const override { return true; }
  bool RowSourceIsCurrent(const DRAWITEMSTRUCT& draw) const override;
  void PaintRow(HDC dc, const DRAWITEMSTRUCT& draw, const RECT& rect) override;

 private:
  void SetupColumns();
  void FillRows();
  // Moves the selection to row (clamped to the rows) and into sight.
  void SelectRow(int row);

  int dateWidth = 0;
  int timeWidth = 0;
  int magnitudeWidth = 0;
  int depthWidth = 0;
};
