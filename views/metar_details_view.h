// CNBConsoleViewMetarDetails: sub-view 1 of the METAR tab. One METAR station of the selected
// location: a header picture with its latest observed values (temperature, humidity, dew point,
// visibility, pressure), a condition icon, the wind with a compass and a panel of the reported
// cloud layers; below it an owner-drawn list box of 8 rows (code, name, observation time,
// distance and direction, elevation, the raw METAR and TAF texts, the station's web page). Left
// and right step through the stations, the context menu lists them, Enter on the last row opens
// the web page. The item is the station index.
//
// Threads: UI thread, except SetDirty and Invalidate (data worker). Locks: g_csLocations, then
// the view's lock, then the location's data lock. The rows read the location only when it is
// still the one (and as loaded as) when the rows were made; otherwise they paint blank and mark
// the view dirty.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "graphics/my_hdc.h"
#include "views/list_row_source.h"
#include "views/nb_console_view.h"
#include "weatherdata/metar_codes.h"

class CICAOStation;
class CWeatherRecord;

// The list box rows.
enum MetarDetailsRow {
  kDetailsRowCode = 0,
  kDetailsRowName = 1,
  kDetailsRowTime = 2,
  kDetailsRowDistance = 3,
  kDetailsRowElevation = 4,
  kDetailsRowMetar = 5,
  kDetailsRowTaf = 6,
  kDetailsRowWebPage = 7,
  kDetailsRowCount = 8,
};

// The compass point (0 north .. 15, clockwise) of a bearing: truncated to whole degrees, brought
// once into 0..359, in steps of 22.5 degrees.
int CompassPointOfBearing(double bearing);
// Columns of the cloud-layer panel for its width: 4 above 240 px, 3 above 160, 2 above 80, else 1.
int CloudPanelColumns(int width);
// The cloud layers the panel shows: the report's sky groups in order (plain form, no further than
// a change group), at most `columns` of them.
std::vector<MetarGroup> MetarCloudLayers(const wchar_t* report, int columns);
// The condition the header shows: the report's first weather group (the alternative form with a
// strong wind), else its first sky group when that has a height of 11 or more; false for none.
bool MetarConditionGroup(const CWeatherRecord& record, MetarGroup* group);
// The value text of a row for the station and its current record (row 7: the link text).
std::wstring MetarDetailsRowValue(int row, const CICAOStation& station, const CWeatherRecord* record);
// The address of a station's web page: a fixed https host and "/site/" with the code. Empty for a
// code that is empty or holds anything but letters and digits: such a page is never opened.
std::wstring MetarStationPageUrl(const wchar_t* code);
// The stations menu of a location: command 29600 + i (up to 29700) with "code (name)", the
// checked station marked.
void BuildStationsMenu(HMENU menu, int locationIndex, int checkedStation);

class CNBConsoleViewMetarDetails : public CNBConsoleView {
 public:
  CNBConsoleViewMetarDetails();
  ~CNBConsoleViewMetarDetails() override;

  void Reset(int reason) override;
  void SetDirty(bool dirty, int reason) override;
  bool GetTitle(int item, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime, int& iconIndex,
                CSharedString& iconFile, int& rightIconIndex) override;
  bool GetTabLabel(CSharedString& label) override;
  bool GetTabIconId(int& id) override;
  bool OnViewCommand(int item, HWND window, WPARAM wParam, LPARAM lParam) override;
  void Activate(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int item) override;
  void Deactivate(int item) override;
  void Paint(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int item) override;
  void GenerateCache(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int* item, bool landscape,
                     CWeatherForecast** locations, int count, CTouchRegionList* touchRegions) override;
  void Invalidate(int item, HWND window, const RECT* rect, bool erase) override;
  LRESULT OnNotify(int item, HWND window, NMHDR* header) override;
  LRESULT OnDrawItem(int item, HWND window, DRAWITEMSTRUCT* draw) override;
  LRESULT OnMeasureItem(int item, HWND window, MEASUREITEMSTRUCT* measure) override;
  bool OnListDoubleClick(int item, HWND window, WPARAM wParam, LPARAM lParam) override;
  bool NavigateUp(int* item, int unused) override;
  bool NavigateDown(int* item, int unused) override;
  bool NavigateLeft(int* item, int unused) override;
  bool NavigateRight(int* item, int unused) override;
  bool Action(HWND window, int* item) override;
  bool Next(int* item) override;
  bool OnContextMenu(HWND window, POINT point, int item) override;
  bool HasContent(CWeatherForecast* location, int index) override;

  // The header picture (metar_details_header.cpp), for the station at stationIndex.
  void DrawHeader(HDC dc, bool day);
  // The list box's rows measured and their heights set (nothing without stations or list box).
  void MeasureRows();

  TMyHdc headerBitmap;
  int row5Height = 0;
  int row6Height = 0;
  bool headerIsDay = false;
  CWeatherForecast* locationData = nullptr;
  int stationIndex = 0;
  // locationData's list index, for the data worker's SetDirty.
  std::atomic<int> locationIndex{-1};
  // What the rows were made from.
  ListRowSource rowSource;

 private:
  void CreateListBox(HINSTANCE instance, HWND window, const RECT& rect);
  void DestroyListBox();
  // Caller holds g_csLocations: locationData is still the list's object it was (no reads).
  bool IsLiveLocation() const;
  // The station list count of the shown location, -1 without one (takes g_csLocations).
  int LiveStationCount();
  bool StepStation(int* item, int step);
  void OpenStationPage();
  void DrawRow(HDC dc, int row, const RECT& rect, bool selected);
  void DrawCloudPanel(HDC dc, const RECT& panel, const CWeatherRecord& record, bool day);
  void DrawConditionCell(HDC dc, const RECT& cell, const CWeatherRecord& record, bool day);
  void DrawWindCell(HDC dc, const RECT& cell, const CWeatherRecord& record);
};

// The details sub-view and the list box's previous procedure, for MetarDetailsWndProc.
extern CNBConsoleViewMetarDetails* g_metarDetailsView;
extern WNDPROC g_metarDetailsOldProc;
LRESULT CALLBACK MetarDetailsWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
