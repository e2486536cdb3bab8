// CNBConsoleViewForecast: the Forecast tab (view kind 2). The forecast periods of the selected
// location, one list row per period, in four display modes (the tab's item): 0 summary, 1
// details (with the extended details option also icon, condition and temperatures), 2 sun and
// moon, 3 hourly periods from now. An owner-drawn list view (nb_console_view_list.h): the shell
// hands it the selected location in GenerateCache; its rows carry the records' pointers.
//
// Threads and locks as the base says. The location pointer and its list index are kept from
// the last cache generation; anything that reads the location later (title, menus, commands,
// rows) takes g_csLocations and first checks that the object is still at that index, and rows
// also that its records were not reloaded since they were listed (its load count).
#pragma once

#include "views/list_row_source.h"
#include "views/nb_console_view_list.h"

class CWeatherRecord;

// Display modes.
enum ForecastMode : int {
  kForecastSummary = 0,
  kForecastDetails = 1,
  kForecastSunMoon = 2,
  kForecastHourly = 3
};
constexpr int kForecastLastMode = kForecastHourly;
// Columns the list is created with; the last index a mode may use.
constexpr int kForecastColumns = 10;
// Console view option bits (BXViewSettings): mode 1's extended details; Next steps the modes.
constexpr DWORD kViewOptionForecastExtended = 0x00200000u;
constexpr DWORD kViewOptionNextStepsModes = 0x20000000u;

class CNBConsoleViewForecast;
// The list's previous window procedure and the view its subclass procedure serves.
extern WNDPROC g_forecastListOldProc;
extern CNBConsoleViewForecast* g_forecastListView;
LRESULT CALLBACK ForecastListWndProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

class CNBConsoleViewForecast : public CNBConsoleViewList {
 public:
  CNBConsoleViewForecast();
  ~CNBConsoleViewForecast() override;

  void Reset(int reason) override;
  void ReleaseCaches() override;
  // True for -5, -2, -1 and the shown location's index (any index while none is shown).
  void SetDirty(bool dirty, int reason) override;
  bool GetTitle(int item, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime, int& iconIndex,
                CSharedString& iconFile, int& rightIconIndex) override;
  bool GetTabLabel(CSharedString& label) override;
  bool GetTabIconId(int& id) override;
  bool GetTabImageName(CSharedString& name) override;
  bool BuildViewMenu(int item, HMENU menu) override;
  bool OnViewCommand(int item, HWND window, WPARAM wParam, LPARAM lParam) override;
  bool HasIconSetChoice(int item) override;
  int GetIconSet(int item) override;
  void SetIconSet(int item, int sizeClass) override;
  void GenerateCache(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int* item, bool landscape,
                     CWeatherForecast** locations, int count, CTouchRegionList* touchRegions) override;
  LRESULT OnNotify(int item, HWND window, NMHDR* header) override;
  LRESULT OnMeasureItem(int item, HWND window, MEASUREITEMSTRUCT* measure) override;
  bool NavigateLeft(int* item, int unused) override;
  bool NavigateRight(int* item, int unused) override;
  bool Next(int* item) override;
  bool OnContextMenu(HWND window, POINT point, int item) override;
  bool HasContent(CWeatherForecast* location, int index) override;

  // True when the list already existed, false after creating it.
  bool CreateListIfMissing(HINSTANCE instance, HWND parent, const RECT& rect);
  void SetupColumns();
  // Paints one row's content; record null or invalid: nothing.
  void DrawRow(HDC dc, const CWeatherRecord* record, const RECT& rect, bool dayNow);

  // The shown location (not owned; check LocationIsCurrent before reading it after the cache
  // generation that stored it).
  CWeatherForecast* location = nullptr;
  int locationIndex = -1;
  int mode = kForecastSummary;
  int rowCount = 0;
  bool hasPressure = false;
  bool extendedDetails = false;

 protected:
  void CreateList(HINSTANCE instance, HWND parent, const RECT& rect) override;
  bool HasListData() const override { return location != nullptr; }
  int DisplayMode() const override { return mode; }
  bool RowSourceIsCurrent(const DRAWITEMSTRUCT& draw) const override;
  void PaintRow(HDC dc, const DRAWITEMSTRUCT& draw, const RECT& rect) override;

 private:
  // Caller holds g_csLocations: the stored location still is the list's object at its index.
  bool LocationIsCurrent() const;
  // The mode items of the View menu and the context popup; 31113 only with a live timed record.
  void AppendModeItems(HMENU menu, int item);
  // Counts (insert false) or inserts the records of the mode from the location's current date.
  int WalkRows(const SYSTEMTIME& locationNow, const SYSTEMTIME& utcNow, bool insert);

  // Where the rows' records came from.
  ListRowSource rowsSource_;
};
