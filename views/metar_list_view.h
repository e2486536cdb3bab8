// CNBConsoleViewMetarList: sub-view 2 of the METAR tab, the station table. All METAR stations of
// the selected location as an owner-drawn, owner-data report list of 16 columns (station,
// observation time, present weather, sky and cloud height, wind, temperature, feels-like,
// temperature at the location's elevation, pressure, visibility, humidity, dew point, latitude,
// longitude, distance, elevation). Rows are painted once into pictures by the list machinery
// (nb_console_view_list.h); activating a row or Enter on the selected row opens that station's
// details.
//
// Threads and locks as the list machinery's: rows are painted under g_csLocations and the view's
// lock, and only while the location is the one, and as loaded as, when the rows were inserted.
#pragma once

#include <string>

#include "views/list_row_source.h"
#include "views/nb_console_view_list.h"

class CICAOStation;
class CWeatherRecord;

constexpr int kMetarListColumns = 16;

// Column 0's text: "code\nname", or the code alone without a name.
std::wstring MetarListStationText(const CICAOStation& station);
// Column 1's text: "Today" and the time for an observation of today's local date, else the time
// over the date; empty for a record of year 0.
std::wstring MetarListTimeText(const CWeatherRecord& record);
// The text of the columns 5 to 15 (centred one-line values) for a station and its record.
std::wstring MetarListValueText(int column, const CICAOStation& station, const CWeatherRecord& record,
                                double locationElevation);

class CNBConsoleViewMetarList : public CNBConsoleViewList {
 public:
  CNBConsoleViewMetarList();
  ~CNBConsoleViewMetarList() override;

  void Reset(int reason) override;
  void ReleaseCaches() override;
  void SetDirty(bool dirty, int reason) override;
  bool GetTitle(int item, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime, int& iconIndex,
                CSharedString& iconFile, int& rightIconIndex) override;
  bool GetTabLabel(CSharedString& label) override;
  bool GetTabIconId(int& id) override;
  void GenerateCache(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int* item, bool landscape,
                     CWeatherForecast** locations, int count, CTouchRegionList* touchRegions) override;
  LRESULT OnNotify(int item, HWND window, NMHDR* header) override;
  LRESULT OnMeasureItem(int item, HWND window, MEASUREITEMSTRUCT* measure) override;
  bool Action(HWND window, int* item) override;
  bool HasContent(CWeatherForecast* location, int index) override;

  // Paints station s's cells into (left, top, right, bottom) of the row picture.
  void DrawRow(HDC dc, int station, int left, int top, int right, int bottom, bool day);

  bool textTallerThanIcon = false;
  CWeatherForecast* locationData = nullptr;
  std::atomic<int> locationIndex{-1};
  // What the rows were inserted from.
  ListRowSource rowSource;

 protected:
  void CreateList(HINSTANCE instance, HWND parent, const RECT& rect) override;
  bool HasListData() const override { return locationData != nullptr; }
  // The table has no column set-up: rows may always be painted.
  bool MayPaintRows() const override { return true; }
  bool RowSourceIsCurrent(const DRAWITEMSTRUCT& draw) const override;
  void PaintRow(HDC dc, const DRAWITEMSTRUCT& draw, const RECT& rect) override;

 private:
  // The rows for the location's stations, with column 0 and 1 measured (caller holds the lock).
  void InsertRows();
  // Posts the details of a station to the window (nothing without a location or message).
  void PostDetails(HWND window, int station);
  int IconSize() const;
};

extern CNBConsoleViewMetarList* g_metarListView;
extern WNDPROC g_metarListOldProc;
LRESULT CALLBACK MetarListWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
