// CNBTabStrip: the tab strip at the bottom of the main window, one tab per usable view (a view
// with content for the selected location), with the update indicator at its left end. One
// instance (g_tabStrip), made at the first paint with a tab strip and deleted whenever a layout
// option, the view list or a skin changes.
//
// The strip renders every usable tab once into one bitmap (Build) and copies the visible part of
// it to the screen, scrolled so that the selected tab shows (Draw). A tab's width is measured once
// (MeasureTab) and kept until the strip is deleted. UI thread, with g_csLocations held (the views
// answer HasContent for the selected location).
#pragma once

#include "platform/gdi/gdi.h"
#include "shell/view_list.h"

class CNBConsoleView;
class CTouchRegionList;
class CWeatherForecast;
class TMyHdc;

// The strip's background.
constexpr COLORREF kTabStripGrey = RGB(192, 192, 192);

class CNBTabStrip {
 public:
  CNBTabStrip() = default;
  virtual ~CNBTabStrip();
  CNBTabStrip(const CNBTabStrip&) = delete;
  CNBTabStrip& operator=(const CNBTabStrip&) = delete;

  // Copies the visible part of the strip (building it first when needed) and registers a touch
  // region for every usable tab but the selected one. Nothing without a location.
  void Draw(HWND window, HDC dc, const RECT& stripRect, int selected, CWeatherForecast* location,
            CTouchRegionList* touchRegions);
  // Measures every usable tab and renders them all into a new bitmap.
  void Build(HDC dc, const RECT& stripRect, int selected, CWeatherForecast* location);
  // widths[index], when it is still 0.
  void MeasureTab(HDC dc, int index, const wchar_t* caption, bool highDpi);
  // Drops the rendered strip; the next draw builds it again.
  void FreeBitmap();

  TMyHdc* bitmap = nullptr;
  int builtFor = -1;
  int inset = 0;
  int firstIndex = 0;
  int count = 0;
  int drawnOffset = 0;
  int scrollOffset = 0;
  CNBConsoleView* views[kMaxViews] = {};
  int widths[kMaxViews] = {};

 private:
  bool Usable(int index, CWeatherForecast* location) const;
  int ScrollOffsetFor(int selected, int stripWidth, CWeatherForecast* location) const;
  void DrawTabPicture(HDC dc, int index, const RECT& iconBox, bool highDpi);
};

// The strip or null.
extern CNBTabStrip* g_tabStrip;
// The strip of the current view list (every view, in list order, widths unmeasured).
CNBTabStrip* MakeTabStrip();
void DeleteTabStrip();
