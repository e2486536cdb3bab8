// CNBConsoleViewCustom: the tab view that shows a skin file. It renders its top skin layout into
// a bitmap as large as the skin's content, shows that bitmap scrolled inside the view, maps taps
// through the touch regions recorded while rendering, lets the keys scroll and move the focus
// between touch objects, and takes its tab label, tab picture and heading from the skin.
//
// Coordinates: the view's own touch regions are in content coordinates; a point in the view is
// the content point plus the scroll offsets (0 or negative). The regions handed to the main
// window are moved by the view's origin and the scroll offsets and clipped to the view.
//
// Threads: UI thread, except SetDirty (the data worker). The view lock guards the cache, the
// layout pointer and the scroll state.
#pragma once

#include <atomic>
#include <memory>

#include "core/shared_string.h"
#include "graphics/my_hdc.h"
#include "graphics/touch_region_list.h"
#include "views/custom_skin_view.h"
#include "views/nb_console_view.h"

class CSkinLayout;

class CNBConsoleViewCustom : public CNBConsoleView, public INBCustomSkinView {
 public:
  CNBConsoleViewCustom();
  ~CNBConsoleViewCustom() override;

  void Reset(int reason) override;
  void FreeCache(int location, int item) override;
  void SetDirty(bool dirty, int reason) override;
  bool ShowsTopHeadingBar(int item) override;
  bool GetTitle(int item, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime, int& iconIndex,
                CSharedString& iconFile, int& rightIconIndex) override;
  bool GetTabLabel(CSharedString& label) override;
  bool GetTabIconId(int& id) override;
  bool GetTabImageName(CSharedString& name) override;
  bool BuildViewMenu(int item, HMENU menu) override;
  bool OnViewCommand(int item, HWND window, WPARAM wParam, LPARAM lParam) override;
  bool HasIconSetChoice(int item) override;
  void Paint(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int item) override;
  void GenerateCache(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int* item, bool landscape,
                     CWeatherForecast** locations, int count, CTouchRegionList* touchRegions) override;
  void OnMinuteTick() override;
  bool NavigateUp(int* item, int unused) override;
  bool NavigateDown(int* item, int unused) override;
  bool NavigateLeft(int* item, int unused) override;
  bool NavigateRight(int* item, int unused) override;
  bool Action(HWND window, int* item) override;
  bool OnStylusDown(HWND window, POINT point, int* item, bool* handled) override;
  bool OnStylusUp(HWND window, POINT point, int* item) override;
  bool OnStylusMove(HWND window, POINT point, int* item) override;
  bool HasContent(CWeatherForecast* location, int index) override;

  void SetSkinPath(const wchar_t* path) override;
  const wchar_t* GetSkinPath() const override;
  bool HasSkinLayout() const override;
  void LoadSkinFile(const wchar_t* path, const RECT& viewRect, bool highDpi) override;

  // Each offset between view size - content size and 0. With apply, offsets out of range move
  // to the nearer bound and the result is true when none was out; without, nothing moves and
  // the result is true when either offset is in range.
  bool ClampScroll(bool apply);

  // What the view holds, for tests and the preview tools.
  int ContentWidth() const { return m_contentWidth; }
  int ContentHeight() const { return m_contentHeight; }
  int ScrollX() const { return m_scrollX; }
  int ScrollY() const { return m_scrollY; }
  void SetScroll(int x, int y);
  bool HasCache() const { return m_cache != nullptr; }
  HDC CacheDc() const { return m_cache != nullptr ? m_cache->hdc : nullptr; }
  CSkinLayout* Layout() const { return m_layout.get(); }
  CTouchRegionList& TouchRegions() { return m_touchRegions; }

 private:
  // Creates the top layout and loads it when it is not loaded (a missing skin path becomes the
  // default skin). Takes the view lock.
  void LoadSkin(const RECT& rect);
  // The view's regions moved into the main window's frame and clipped to rect. Caller holds the
  // view lock.
  void AppendTouchRegions(CTouchRegionList* outer, const RECT& rect) const;
  // Renders the layout into the cache. Caller holds the view lock.
  void RenderContent(HDC dc);
  // The focus moved to another touch object: the highlight must be drawn again.
  void FocusChanged(int before);
  // Tap on a region the view handles itself; always true.
  bool OnCommandRegion(HWND window, int object, bool* handled);
  bool OnPageOrTabRegion(HWND window, int object, int tab, int location);

  std::unique_ptr<TMyHdc> m_cache;
  int m_contentWidth = 0;
  int m_contentHeight = 0;
  int m_scrollX = 0;
  int m_scrollY = 0;
  CSharedString m_tabLabel;
  CSharedString m_tabImageName;
  int m_tabIconId = -1;
  CTouchRegionList m_touchRegions;
  // Read by SetDirty on the data worker.
  std::atomic<CWeatherForecast*> m_location{nullptr};
  CSharedString m_skinPath;
  std::unique_ptr<CSkinLayout> m_layout;
};
