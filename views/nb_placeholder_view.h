// CNBPlaceholderView: the tab view of a built-in kind whose own class is not written yet. It
// shows the kind's tab label in the middle of the view and follows the base class's dirty
// protocol (the picture is rendered into its cache when dirty, Paint only copies it), so the
// shell's tab order, painting and data worker can be used with it.
#pragma once

#include <memory>

#include "graphics/my_hdc.h"
#include "views/nb_console_view.h"

class CNBPlaceholderView : public CNBConsoleView {
 public:
  // kind: one of NBViewKind (views/view_factory.h).
  explicit CNBPlaceholderView(int kind);

  int Kind() const { return m_kind; }

  void Reset(int reason) override;
  void FreeCache(int location, int item) override;
  void ReleaseCaches() override;
  void Activate(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int item) override;
  bool GetTitle(int item, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime, int& iconIndex,
                CSharedString& iconFile, int& rightIconIndex) override;
  bool GetTabLabel(CSharedString& label) override;
  bool GetTabIconId(int& id) override;
  void Paint(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int item) override;
  void GenerateCache(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int* item, bool landscape,
                     CWeatherForecast** locations, int count, CTouchRegionList* touchRegions) override;
  bool ShowsAllLocations() override;
  bool HasContent(CWeatherForecast* location, int index) override;

 protected:
  // The text painted in the middle of the view.
  virtual CSharedString Caption();

 private:
  // Caller holds the view's lock.
  void RenderCache(HDC reference, const RECT& rect);

  int m_kind;
  std::unique_ptr<TMyHdc> m_cache;
};
