// CNBConsoleViewMapsCom: the maps overview tab. One row per auto-updating location (the home
// location always counts as one): its name with the time of its newest map images, then small
// thumbnails of its maps, one column each. Activating a thumbnail opens the maps tab of that
// location at that map; a location without maps opens the first custom view. An owner-drawn list
// without a column header whose columns cannot be resized (CNBConsoleViewList).
//
// A row's item data is the location's index in the location array. Each row also keeps where its
// data came from (ListRowSource): a row whose location went or was reloaded since paints blank
// and marks the view dirty until the next cache generation takes the new sources.
//
// Threads and locks: the UI thread calls everything; the data worker calls SetDirty (with
// g_csLocations held), which for a reloaded location drops that row's picture, takes its new
// source and repaints the list. Order: g_csLocations, then the view lock, then a location's own.
#pragma once

#include <vector>

#include "views/list_row_source.h"
#include "views/nb_console_view_list.h"

class CNBConsoleViewMapsCom : public CNBConsoleViewList {
 public:
  CNBConsoleViewMapsCom();
  ~CNBConsoleViewMapsCom() override;

  void Reset(int reason) override;
  void ReleaseCaches() override;
  // Dirty for -7, -6, -2 and -1; a location index drops and repaints only that location's row.
  void SetDirty(bool dirty, int reason) override;
  bool GetTitle(int item, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime, int& iconIndex,
                CSharedString& iconFile, int& rightIconIndex) override;
  bool GetTabLabel(CSharedString& label) override;
  bool GetTabIconId(int& id) override;
  bool GetTabImageName(CSharedString& name) override;
  void GenerateCache(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int* item, bool landscape,
                     CWeatherForecast** locations, int count, CTouchRegionList* touchRegions) override;
  // Column changes are refused; an activated thumbnail or name posts the tab change.
  LRESULT OnNotify(int item, HWND window, NMHDR* header) override;
  LRESULT OnMeasureItem(int item, HWND window, MEASUREITEMSTRUCT* measure) override;
  // The row of the list's selection mark opens the maps tab of its location at the first map.
  bool Action(HWND window, int* item) override;
  bool ShowsAllLocations() override;
  bool HasLocationMenu() override;
  // At least two auto-updating locations, and one of them has a map.
  bool HasContent(CWeatherForecast* location, int index) override;

  using CNBConsoleViewList::FreeRowCache;
  // -7, -6, -2, -1: every row; -5, -4, -3 and below -7: nothing; a location index: that
  // location's row only.
  void FreeRowCache(int reason);

  // For tests: the widths as measured and inserted.
  int FirstColumnWidth() const { return m_firstColumnWidth; }
  int ThumbnailColumns() const { return m_thumbnailColumns; }

 protected:
  void CreateList(HINSTANCE instance, HWND parent, const RECT& rect) override;
  void InsertColumns() override;
  bool HasListData() const override { return m_locations != nullptr; }
  bool RowSourceIsCurrent(const DRAWITEMSTRUCT& draw) const override;
  void PaintRow(HDC dc, const DRAWITEMSTRUCT& draw, const RECT& rect) override;

 private:
  // Caller holds g_csLocations. The shown locations of the held array (the home location's
  // AutoUpdate set on the way).
  bool IsShown(int index) const;
  int CountShown() const;
  // The row of a location index among the shown ones, -1 when it is not shown.
  int RowOf(int index) const;
  // The first column's width for the shown locations' texts (a third of the view at most).
  int MeasureFirstColumn() const;
  // Inserts the rows and takes their sources.
  void InsertRows();
  void TakeRowSources();
  // The array index of a row (its item data), -1 when it cannot be read.
  int RowLocation(int row) const;
  // Posts the tab change for the row's location: its maps tab at map (or the first custom view
  // when it has no maps). False when the message is not registered or the row's location went.
  bool PostOpenMaps(HWND window, int row, int map) const;

  CWeatherForecast** m_locations = nullptr;
  int m_count = 0;
  int m_firstColumnWidth = 0;
  int m_thumbnailColumns = 0;
  RECT m_listRect{};
  std::vector<ListRowSource> m_rowSources;
};

// The largest NumberOfMaps among the auto-updating locations of the location list (the home
// location counts as one); 0 without any. Takes g_csLocations.
int GetMaxMapCount();

// The list's subclass procedure and the pair of globals it serves: the list's previous procedure,
// written when the list is made, and the view object, written when the view list is built.
LRESULT CALLBACK MapsComListWndProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
extern WNDPROC g_mapsComListOldProc;
extern CNBConsoleView* g_mapsComListView;
