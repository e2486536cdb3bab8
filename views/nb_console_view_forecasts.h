// CNBConsoleViewForecasts: the Forecasts tab (view kind 4). All auto-updating locations side by
// side, one list row per location, in ten display modes (the tab's item): today's forecast,
// current conditions (two forms), twelve days of high and low, of temperatures and rain chance,
// of temperatures and humidity (these three under a chart row of coloured bars), an icon graph,
// twelve days of wind, of sun times, and a temperature graph. Activating a row opens another tab
// for its location. An owner-drawn list view (nb_console_view_list.h) whose rows carry their
// location objects; the shell hands it the whole location array in GenerateCache.
//
// Threads and locks as the base says. Each list row keeps its source (location, index, load
// count); anything that reads a row's location later (painting, activation) takes g_csLocations
// and checks it first.
#pragma once

#include <vector>

#include "views/list_row_source.h"
#include "views/nb_console_view_list.h"

// Display modes.
enum ForecastsMode : int {
  kForecastsToday = 0,
  kForecastsCurrent = 1,
  kForecastsCurrentDetails = 2,
  kForecastsHighLow = 3,
  kForecastsRain = 4,
  kForecastsHumidity = 5,
  kForecastsIconGraph = 6,
  kForecastsWind = 7,
  kForecastsSun = 8,
  kForecastsTemperatureGraph = 9,
};
constexpr int kForecastsLastMode = kForecastsTemperatureGraph;
constexpr int kForecastsColumns = 14;
constexpr int kForecastsDayColumns = 12;
// Locations the chart row draws, and their colours by place among the shown locations.
constexpr int kChartLocations = 7;
constexpr COLORREF kChartColours[kChartLocations] = {0xA1631C, 0x1CA02F, 0x1943CC, 0x0FCEEB,
                                                     0xE8A2FE, 0xF2467A, 0x3399FF};

// The location's time now (FormatDateTime kind 0), followed by a blank and the abbreviated day
// name when the location's day of the month is not the device's.
void FormatLocationTimeNow(const CWeatherForecast& location, wchar_t* out, int capacity);

class CNBConsoleViewForecasts;
extern WNDPROC g_forecastsListOldProc;
extern CNBConsoleViewForecasts* g_forecastsListView;
LRESULT CALLBACK ForecastsListWndProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

class CNBConsoleViewForecasts : public CNBConsoleViewList {
 public:
  CNBConsoleViewForecasts();
  ~CNBConsoleViewForecasts() override;

  // Drops the rows and destroys the list when the view is then dirty.
  void Reset(int reason) override;
  void ReleaseCaches() override;
  // True for -6, -2 and -1 only.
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
  void OnMinuteTick() override;
  bool NavigateLeft(int* item, int unused) override;
  bool NavigateRight(int* item, int unused) override;
  bool Next(int* item) override;
  bool OnContextMenu(HWND window, POINT point, int item) override;
  bool ShowsAllLocations() override;
  bool HasLocationMenu() override;
  bool HasContent(CWeatherForecast* location, int index) override;

  // Caller holds g_csLocations: the earliest current date among the shown locations (the device's
  // local time when none is earlier); UTC now in the graph modes.
  SYSTEMTIME GetFirstDate() const;
  void SetupColumns();
  // One row; the chart row has a null location.
  void DrawRow(HDC dc, int item, bool focused, const RECT& rect);

  int mode = kForecastsToday;
  CWeatherForecast** locations = nullptr;
  int locationCount = 0;
  int rowCount = 0;
  SYSTEMTIME firstDate{};

 protected:
  void CreateList(HINSTANCE instance, HWND parent, const RECT& rect) override;
  bool HasListData() const override { return locations != nullptr; }
  bool ShouldCreateListOnActivate() const override { return true; }
  int DisplayMode() const override { return mode; }
  bool RowSourceIsCurrent(const DRAWITEMSTRUCT& draw) const override;
  void PaintRow(HDC dc, const DRAWITEMSTRUCT& draw, const RECT& rect) override;

 private:
  // Caller holds g_csLocations: the shown locations in list order (the home location counts as
  // auto-updating and is marked so).
  std::vector<CWeatherForecast*> ShownLocations() const;
  bool HasChartRow() const { return mode >= kForecastsHighLow && mode <= kForecastsHumidity; }
  // Rows 1 to 7 of the chart, with the count of location rows.
  void DrawChartRow(HDC dc, const RECT& rect);
  void DrawLocationRow(HDC dc, int item, bool focused, const RECT& rect);
  // LVN_ITEMACTIVATE: the row's location opens in the tab of the mode.
  LRESULT ActivateRow(HWND window, const NMITEMACTIVATE& activation);
  void AppendModeItems(HMENU menu, int item);

  // Each list row's source (the chart row's is empty).
  std::vector<ListRowSource> rowSources_;
};
