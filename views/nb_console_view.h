// CNBConsoleView: the base of every tab view of the main window. The shell knows the views only
// through these 56 operations, declared below in slot order with their defaults.
//
// Threads: the UI thread calls every operation. The data worker calls only SetDirty and
// Invalidate of the current view (and ShowsAllLocations), while the UI thread may be painting;
// the dirty flag is atomic so that those calls are safe, and Invalidate only invalidates a window.
//
// Locks: a view's lock guards its caches; it is taken after g_csLocations and before a
// location's own lock (the shell's lock order, shell/view_list.h).
//
// Change reasons (Reset, SetDirty): -1 and -2 everything, -4 earthquakes, -5 one location's
// weather, -6 all locations' data, -7 images and maps, 0 or more the location of that index.
// Each class accepts its own subset; SetDirty(false, any reason) always clears the flag.
//
// Dirty-cache protocol: GenerateCache regenerates when the view is dirty or SizeChanged, under
// the view lock (the shell holds g_csLocations around it), then calls SetDirty(false, -2) and
// records cacheWidth and cacheHeight; Activate marks the view dirty (-2); Reset applies its
// reason through SetDirty(true, reason) and drops the caches when the view is then dirty; Paint
// only copies the cache to the screen.
#pragma once

#include <atomic>

#include "core/shared_string.h"
#include "graphics/my_font.h"
#include "platform/sys/critical_section.h"
#include "platform/types.h"
#include "platform/win/controls.h"
#include "platform/win/winuser.h"

class CWeatherForecast;
class CTouchRegionList;

// Change reasons.
constexpr int kChangeEverything = -1;
constexpr int kChangeEverythingOwn = -2;
constexpr int kChangeEarthquakes = -4;
constexpr int kChangeOneLocationWeather = -5;
constexpr int kChangeAllLocationsData = -6;
constexpr int kChangeImagesAndMaps = -7;

// A flick only counts this soon after the press.
constexpr DWORD kFlickWindowMs = 500;

class CNBConsoleView {
 public:
  CNBConsoleView();
  CNBConsoleView(const CNBConsoleView&) = delete;
  CNBConsoleView& operator=(const CNBConsoleView&) = delete;

  // 0: deletes the lock, releases the font.
  virtual ~CNBConsoleView();
  // 1..6: caches and state.
  virtual void Reset(int reason);
  virtual void FreeCache(int location, int item);
  virtual void ReleaseCaches();
  virtual void SaveState();
  virtual void SetDirty(bool dirty, int reason);
  virtual bool IsDirty();
  // 7..11: title and tab.
  virtual bool ShowsTopHeadingBar(int item);
  virtual bool GetTitle(int item, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime,
                        int& iconIndex, CSharedString& iconFile, int& rightIconIndex) = 0;
  virtual bool GetTabLabel(CSharedString& label) = 0;
  // An image id in the graphics resource library.
  virtual bool GetTabIconId(int& id) = 0;
  // The base name of a tab image file.
  virtual bool GetTabImageName(CSharedString& name);
  // 12..20: menus and icon sets.
  virtual bool IsOnSubView(int item);
  virtual bool BuildViewMenu(int item, HMENU menu);
  virtual bool OnViewCommand(int item, HWND window, WPARAM wParam, LPARAM lParam);
  virtual bool ShowsCloseKey(int item);
  virtual bool BuildTabMenu(int item, HMENU menu);
  virtual bool OnTabMenuCommand(int item, HWND window, WPARAM wParam, LPARAM lParam);
  virtual bool HasIconSetChoice(int item);
  // Icon size class 0..3.
  virtual int GetIconSet(int item);
  virtual void SetIconSet(int item, int sizeClass);
  // 21..25: showing the view.
  virtual void Activate(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int item);
  virtual void Deactivate(int item);
  virtual void Paint(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int item) = 0;
  virtual void GenerateCache(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int* item,
                             bool landscape, CWeatherForecast** locations, int count,
                             CTouchRegionList* touchRegions) = 0;
  // Invalidates rect (null: the whole client area) of window when a window is given.
  virtual void Invalidate(int item, HWND window, const RECT* rect, bool erase);
  // 26..30: notifications of the view's child control.
  virtual LRESULT OnNotify(int item, HWND window, NMHDR* header);
  virtual LRESULT OnDrawItem(int item, HWND window, DRAWITEMSTRUCT* draw);
  virtual LRESULT OnMeasureItem(int item, HWND window, MEASUREITEMSTRUCT* measure);
  virtual bool OnListSelChange(int item, HWND window, WPARAM wParam, LPARAM lParam);
  virtual bool OnListDoubleClick(int item, HWND window, WPARAM wParam, LPARAM lParam);
  // 31: the local minute changed.
  virtual void OnMinuteTick();
  // 32..40: keys and soft keys; true when handled. The int is 0 from the shell.
  virtual bool NavigateUp(int* item, int unused);
  virtual bool NavigateDown(int* item, int unused);
  // Scroll the child list by one step when it is scrolled (left) or wider than its window (right).
  virtual bool NavigateLeft(int* item, int unused);
  virtual bool NavigateRight(int* item, int unused);
  virtual bool Action(HWND window, int* item);
  virtual bool Next(int* item);
  // True keeps the program open.
  virtual bool Back(int* item);
  virtual bool ShowsDoneButton(int item);
  virtual bool ShowsTabStrip(int item);
  // 41..51: the stylus. Points come in the caller's frame (screen coordinates from the list
  // procedures, view coordinates from the main window); the *Msg forms convert a child's lParam.
  virtual bool OnStylusDown(HWND window, POINT point, int* item, bool* handled);
  virtual bool OnLButtonDownMsg(HWND child, WPARAM wParam, LPARAM lParam);
  virtual bool OnStylusUp(HWND window, POINT point, int* item);
  virtual bool OnLButtonUpMsg(HWND child, WPARAM wParam, LPARAM lParam);
  // Drags the child list: always horizontally, vertically in steps of at least rowHeight.
  virtual bool OnStylusMove(HWND window, POINT point, int* item);
  virtual bool OnMouseMoveMsg(HWND child, WPARAM wParam, LPARAM lParam);
  virtual bool AllowsLocationSwipe(int item);
  // Within kFlickWindowMs of the press, a move beyond 20 px (scaled) on an axis gives its sign.
  virtual bool DetectFlick(POINT point, int* dxSign, int* dySign, int item);
  virtual bool DetectFlickMsg(HWND child, WPARAM wParam, LPARAM lParam, int* dxSign, int* dySign, int item);
  // Diagonal: the next or previous location; straight: arrow keys (the content follows the finger).
  virtual bool OnFlick(HWND window, int dxSign, int dySign);
  virtual bool OnContextMenu(HWND window, POINT point, int item);
  // 52..55: what the view shows.
  virtual bool ShowsAllLocations();
  virtual bool HasLocationMenu();
  virtual bool OffersAllLocationsItem();
  // location null: whether the view can exist at all (a custom view: its skin file exists).
  virtual bool HasContent(CWeatherForecast* location, int index) = 0;

  // True when the cache was generated for another size than rect's.
  bool SizeChanged(const RECT& rect) const;
  // Shared by the views with a child list (their Deactivate, Invalidate, GetIconSet and
  // SetIconSet): hide the list, release the font, destroy the window and forget it; invalidate
  // the window and then, without erasing, the same rectangle of the list; the list icon size
  // class (BXSelectedIcons), and storing it with its immediate registry write (that write's
  // result; the setting stays changed either way).
  void DestroyChildList();
  void InvalidateWithChild(HWND window, const RECT* rect, bool erase);
  int GetListIconSet() const;
  bool SetListIconSet(int sizeClass);
  // Reset(-1) under the view's lock: ReleaseCaches of the views whose caches all go at a reset.
  void ReleaseCachesByReset();

  // The shell reads fullScreen and writes viewRect, tabSlot and linkedSkin.
  std::atomic<bool> dirty{true};
  mutable CRITICAL_SECTION lock;
  int cacheWidth = 0;
  int cacheHeight = 0;
  bool fullScreen = false;
  RECT viewRect{};
  HWND child = nullptr;
  TMyFont font;
  int rowHeight = 0;
  bool tracking = false;
  DWORD pressTick = 0;
  POINT pressPoint{};
  POINT lastPoint{};
  int keyDirection = 0;
  int tabSlot = -1;
  bool linkedSkin = false;

 protected:
  // The point of a child's mouse message, in screen coordinates.
  static POINT ChildPointToScreen(HWND child, LPARAM lParam);
  // 100 px scaled by the horizontal resolution.
  static int ListScrollStep();
};
