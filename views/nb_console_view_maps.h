// CNBConsoleViewMaps: the maps tab. It shows one map or radar series of the selected location at
// a time, stretched by the map's zoom and pan, a strip of thumbnails of the location's enabled
// maps to pick from, and, for an animated series, a banner with the frame time, a progress bar
// and five controls (play or stop, back, forward, oldest, newest) driven by the animation timer
// (maps_animation.h). It can switch to full screen, which the shell reads from fullScreen.
//
// The item is the selected map's index; 9999 toggles full screen.
//
// Threads and locks: the UI thread calls every operation; the data worker only SetDirty and
// Invalidate. The view lock guards the bitmaps. The held location is used only while it is still
// the list's entry at its index, checked under g_csLocations, which every operation that reaches
// location or map data takes first (GenerateCache runs under it already): g_csLocations, then the
// view lock, then the location's own lock. The message box of the full-screen hint opens with no
// lock held.
//
// Cache: the white cache bitmap, the rendered map (the frame stretched by zoom and pan at the
// view's size) and the strip are made in GenerateCache; the keys and the stylus only change the
// map's settings and drop the rendered map, the next paint draws it again. Paint copies the parts
// into the compose bitmap and that to the window.
#pragma once

#include <memory>

#include "graphics/my_hdc.h"
#include "views/nb_console_view.h"

class CNBMapImage;

// Bits of the console view settings that this view reads.
constexpr DWORD kViewSettingNextStepsFrames = 0x20000000u;  // BXViewSettings
constexpr DWORD kViewSetting2NoFullScreenHint = 0x2u;       // BXViewSettings2
// Items and commands.
constexpr int kMapsItemToggleFullScreen = 9999;
constexpr UINT kMapsCommandDelayFirst = 34300;
constexpr UINT kMapsCommandDelayLast = 34498;
constexpr int kMapsDelayMenuItems = 20;
constexpr int kMapsDelayStepMs = 250;

class CNBConsoleViewMaps : public CNBConsoleView {
 public:
  CNBConsoleViewMaps() = default;
  ~CNBConsoleViewMaps() override;

  void Reset(int reason) override;
  void FreeCache(int location, int item) override;
  void ReleaseCaches() override;
  void SaveState() override;
  void SetDirty(bool dirty, int reason) override;
  bool GetTitle(int item, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime, int& iconIndex,
                CSharedString& iconFile, int& rightIconIndex) override;
  bool GetTabLabel(CSharedString& label) override;
  bool GetTabIconId(int& id) override;
  bool GetTabImageName(CSharedString& name) override;
  bool BuildTabMenu(int item, HMENU menu) override;
  bool OnTabMenuCommand(int item, HWND window, WPARAM wParam, LPARAM lParam) override;
  void Paint(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int item) override;
  void GenerateCache(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int* item, bool landscape,
                     CWeatherForecast** locations, int count, CTouchRegionList* touchRegions) override;
  // Not full screen: zoom in (up) or out (down), previous (left) or next (right) enabled map.
  // Full screen: pan by 20 px at the map's zoom.
  bool NavigateUp(int* item, int unused) override;
  bool NavigateDown(int* item, int unused) override;
  bool NavigateLeft(int* item, int unused) override;
  bool NavigateRight(int* item, int unused) override;
  // Full screen on or off, with the hint.
  bool Action(HWND window, int* item) override;
  // The next frame of an animated map; otherwise, with the Next-steps-frames option, the right
  // key (true in full screen).
  bool Next(int* item) override;
  bool ShowsTopHeadingBar(int item) override;
  bool ShowsTabStrip(int item) override;
  // A press on the banner's controls, on the strip (picks a map) or elsewhere (starts a pan).
  bool OnStylusDown(HWND window, POINT point, int* item, bool* handled) override;
  bool OnStylusUp(HWND window, POINT point, int* item) override;
  bool OnStylusMove(HWND window, POINT point, int* item) override;
  bool HasLocationMenu() override;
  bool HasContent(CWeatherForecast* location, int index) override;

  // Read by tests and by the benchmark.
  int SelectedMap() const { return m_selectedMap; }
  bool IsAnimating() const { return m_animationTimer != 0; }
  const RECT& BannerRect() const { return m_bannerRect; }
  int BannerTextWidth() const { return m_bannerTextWidth; }
  int FirstVisibleThumbnail() const { return m_firstVisibleThumbnail; }
  POINT StripOrigin() const { return POINT{m_stripX, m_stripY}; }
  const TMyHdc& Strip() const { return m_strip; }
  const TMyHdc& Banner(bool playing) const { return playing ? m_playingBanner : m_banner; }
  const TMyHdc& RenderedMap() const { return m_renderedMap; }
  // Drops the rendered map, as every key and pan does, so that the next cache generation draws
  // the map again.
  void DropRenderedMap();
  void StopAnimation();

 private:
  // Caller holds g_csLocations. The held location while the list still has it at its index.
  CWeatherForecast* HeldLocation() const;
  // Caller holds g_csLocations. The selected map of the held location, or null.
  CNBMapImage* HeldSelectedMap() const;
  bool SelectedMapAnimates() const;
  // Clamped into the location's maps (0 when it has none).
  int ClampMapIndex(const CWeatherForecast* location, int item) const;

  // GenerateCache's three ways: nothing changed, another item, everything.
  void RebuildAll(HDC dc, const RECT& viewRect, int* item);
  void ApplyItem(HDC dc, int* item);

  void RenderMap(HDC reference);
  bool LoadFrameImage(HDC reference, CNBMapImage* map);
  void StretchFrame(CNBMapImage* map);
  void BuildBanners(HDC reference, CNBMapImage* map);
  void FreeBanners();
  void MeasureBannerText(HDC reference);
  void DrawNoMapText(UINT textId);
  void LayoutControlStrip();
  void BuildThumbStrip(HDC reference);
  void ScrollThumbStrip();
  void PlaceStrip();
  int ThumbnailCell() const;

  // Caller holds g_csLocations. The settings of the selected map moved by the key.
  bool ZoomOrPan(int dy, bool zoomIn);
  bool PanBy(int dx, int dy);
  bool SelectNeighbourMap(int* item, int direction);
  void ToggleFullScreenWithHint(HWND window);
  void StartAnimation();
  void RestartAnimationTimer();
  // Stops the animation and moves the frame: -1 back, +1 forward, or to the oldest or the newest.
  enum class FrameMove { Back, Forward, Oldest, Newest };
  void MoveFrame(FrameMove move);
  bool OnControlStripPress(POINT point, bool* handled);
  bool OnStripPress(POINT point, int* item, bool* handled);
  void StartUpdaterForMap();

  CWeatherForecast* m_location = nullptr;
  int m_locationIndex = -1;
  HWND m_mainWindow = nullptr;
  bool m_landscape = false;
  TMyHdc m_compose;
  TMyHdc m_cache;
  TMyHdc m_strip;
  int m_firstVisibleThumbnail = 0;
  int m_stripX = 0;
  int m_stripY = 0;
  int m_enabledMapCount = 0;
  TMyHdc m_banner;
  TMyHdc m_playingBanner;
  RECT m_bannerRect{};
  // Bitmaps 111 (timer stopped) and 112 (timer running) of the graphics resource library.
  TMyHdc* m_controlImages[2] = {nullptr, nullptr};
  int m_bannerTextWidth = 0;
  TMyHdc m_renderedMap;
  int m_selectedMap = 0;
  UINT_PTR m_animationTimer = 0;
  // What the banner shows, so that Paint needs no location data.
  bool m_showsBanner = false;
};
