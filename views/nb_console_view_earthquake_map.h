// CNBConsoleViewEarthquakeMap: the first sub-view of the earthquakes tab. The reported quakes
// (g_earthquakes) as circles on a world map, the selected one under a red cross, optionally the
// weather icons of the auto-updating locations, and a panel about the selected quake with its
// nearest location. Its item is the selected quake's index.
//
// Layers, each a TMyHdc made lazily by GenerateCache and dropped by Reset: the raw map (the
// picture scaled to the view, twice that in zoom mode), the marker map (raw map, location icons
// and quake circles), the final map (marker map and the selection), the panel, the white
// background and, made by Paint, the composed screen they are put together on.
//
// Threads: the UI thread only, except SetDirty (the data worker, on the current view). Every
// cache and paint path holds the view's lock, taken after g_csLocations (held by the shell
// around GenerateCache) and before the earthquake list's lock.
#pragma once

#include <memory>
#include <vector>

#include "graphics/my_hdc.h"
#include "graphics/touch_region_list.h"
#include "views/nb_console_view.h"

class CEarthquake;

// The tab's and the earthquake views' title icon.
constexpr int kEarthquakeIconId = 121;

// View options of the map (BXViewSettings).
constexpr DWORD kViewOptionEarthquakeZoom = 0x20u;
constexpr DWORD kViewOptionEarthquakeLocations = 0x40000u;
constexpr DWORD kViewOptionEarthquakeHidePanel = 0x80000u;

class CNBConsoleViewEarthquakeMap : public CNBConsoleView {
 public:
  CNBConsoleViewEarthquakeMap() = default;
  ~CNBConsoleViewEarthquakeMap() override;

  void Reset(int reason) override;
  void ReleaseCaches() override;
  void SetDirty(bool dirty, int reason) override;
  bool GetTitle(int item, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime, int& iconIndex,
                CSharedString& iconFile, int& rightIconIndex) override;
  bool GetTabLabel(CSharedString& label) override;
  bool GetTabIconId(int& id) override;
  bool BuildViewMenu(int item, HMENU menu) override;
  bool OnViewCommand(int item, HWND window, WPARAM wParam, LPARAM lParam) override;
  bool HasIconSetChoice(int item) override;
  int GetIconSet(int item) override;
  void SetIconSet(int item, int sizeClass) override;
  void Paint(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int item) override;
  void GenerateCache(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int* item, bool landscape,
                     CWeatherForecast** locations, int count, CTouchRegionList* touchRegions) override;
  bool NavigateUp(int* item, int unused) override;
  bool NavigateDown(int* item, int unused) override;
  bool Action(HWND window, int* item) override;
  bool HasContent(CWeatherForecast* location, int index) override;

  // The pixel of a position on a picture filling rect, by the calibration of the picture shown.
  POINT ProjectLatLon(double longitudeWest, double latitude, const RECT& rect) const;

  // What tests and the screenshots look at (under the view's lock).
  int Selected() const { return selected; }
  int MapWidth() const { return mapWidth; }
  int MapHeight() const { return mapHeight; }
  // Where the final map's top-left corner goes on the view.
  POINT MapOffset() const { return POINT{originX - scrollX, originY - scrollY}; }
  POINT SelectedMarker() const { return POINT{markerX, markerY}; }
  bool PanelBelowMap() const { return panelBelowMap; }
  const TMyHdc* FinalMap() const { return finalMap.get(); }
  const TMyHdc* InfoPanel() const { return infoPanel.get(); }
  const CTouchRegionList& QuakeRegions() const { return touchRegions; }
  // The map whose calibration fits the picture shown (-1 before one is loaded).
  int PictureMap() const { return pictureMap; }

 private:
  bool Zoomed() const;
  bool PanelWanted() const;
  bool PanelFitsBelow(int viewHeight) const;
  void DropBitmaps();
  void DropMaps();
  void GenerateMap(HDC dc, CWeatherForecast** locations, int count);
  bool MakeRawMap(HDC dc);
  void DrawLocations(HDC hdc, const RECT& rect, CWeatherForecast** locations, int count);
  void DrawQuakes(HDC hdc, const RECT& rect);
  void DrawSelection(HDC hdc, const RECT& rect);
  void KeepMarkerAbovePanel();
  void DrawInfoPanel(HDC dc, CWeatherForecast** locations, int count);
  void DrawNearestLine(HDC hdc, const CEarthquake& quake, const RECT& line, CWeatherForecast** locations,
                       int count);
  // The selected quake when it is valid.
  bool SelectedQuake(CEarthquake* quake) const;
  void ChooseMap(int map, HWND window);
  void StartWorldMapDownload();
  void AskToAddLocation(HWND window);

  std::unique_ptr<TMyHdc> composed;
  std::unique_ptr<TMyHdc> rawMap;
  std::unique_ptr<TMyHdc> finalMap;
  std::unique_ptr<TMyHdc> markerMap;
  int mapWidth = 0;
  int mapHeight = 0;
  std::unique_ptr<TMyHdc> infoPanel;
  std::unique_ptr<TMyHdc> background;
  int originX = 0;
  int originY = 0;
  bool panelBelowMap = false;
  int selected = 0;
  bool landscape = false;
  bool reloadPending = true;
  int markerX = 0;
  int markerY = 0;
  int scrollX = 0;
  int scrollY = 0;
  // Quake markers at their place on the view for a map at origin 0 and no scroll; moved by the
  // origin and scroll when they are handed to the caller.
  CTouchRegionList touchRegions;
  int pictureMap = -1;
  RECT generatedRect{};

  // What a raw map was made from and for; one made from the same is the same map.
  struct RawMapKey {
    CSharedString source;
    SYSTEMTIME written{};
    int choice = -1;
    bool highResolution = false;
    bool zoom = false;
    bool landscape = false;
    int viewWidth = 0;
    int viewHeight = 0;
    bool operator==(const RawMapKey& other) const;
  };
  RawMapKey CurrentRawMapKey() const;
  // The raw map a Reset or a menu command let go of, with what it was made from, its size and its
  // calibration's map: taken back by the next build for the same key (decoding and scaling the
  // picture again costs most of a build), freed otherwise and by ReleaseCaches.
  std::unique_ptr<TMyHdc> keptRawMap;
  RawMapKey rawMapKey;
  RawMapKey keptKey;
  int keptMapWidth = 0;
  int keptMapHeight = 0;
  int keptPictureMap = -1;
  void KeepRawMap();
};
