/*
 * Paints the main window from globals that other message handlers change before they invalidate
 * it. OnPaint first settles the location, the layout and the view, then draws the bands in turn.
 * The g_lastPainted values remember what the screen shows: SwitchViews needs the old ones to leave
 * the former view, and NoteWhatIsPainted then overwrites them and drops the title's buffer, so
 * these two must run in that order and before PaintTitleBar. Low-memory cleanup and soft-key
 * updates wait until the lock is released.
 */
#include "shell/paint.h"

#include <atomic>

#include "core/auto_lock.h"
#include "core/view_settings.h"
#include "graphics/my_hdc.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/win/shell.h"
#include "shell/alert_popup.h"
#include "shell/brevix.h"
#include "shell/command_line.h"
#include "shell/input.h"
#include "shell/loading_screen.h"
#include "shell/menus.h"
#include "shell/tab_strip.h"
#include "shell/title_bar.h"
#include "shell/update_indicator.h"
#include "shell/view_list.h"
#include "views/nb_console_view.h"
#include "weatherdata/location_list.h"
#include "weatherdata/notification_event.h"

// Owned here: PaintTitleBar creates it when it is null, and DropTitleBackBuffer deletes it.
TMyHdc* g_backBuffer = nullptr;
bool g_titleShowsTime = false;
int g_lastPaintedLocation = -1;
int g_lastPaintedView = -1;
int g_lastPaintedItem = -1;
bool g_doneButtonShown = false;
bool g_curViewFullScreen = false;
CTouchRegionList g_mainTouchRegions;

namespace {

std::atomic<MemoryStatusReader> g_memoryStatusReader{&GlobalMemoryStatus};

bool IsAllZero(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// Caller holds g_csLocations.
void LoadIfNeverLoaded(int index) {
  if (IsCityActive(index) && !g_Cities[index]->loaded) g_Cities[index]->LoadWeatherData(true);
}

// The tab switch: the old view saves and leaves, the new one comes in.
void SwitchViews(HWND window, HDC dc, CNBConsoleView* view) {
  // Must run before NoteWhatIsPainted, which would make both numbers equal and hide the switch.
  if (g_curView == g_lastPaintedView) return;
  // The old view gets the item it was last painted with, because g_curItem may already belong to
  // the new view. Its state is saved while it is still active.
  if (IsValidView(g_lastPaintedView)) {
    g_views[g_lastPaintedView]->SaveState();
    g_views[g_lastPaintedView]->Deactivate(g_lastPaintedItem);
  }
  view->Activate(g_hInst, window, dc, g_viewRect, g_curItem);
}

void ApplyDoneButton(HWND window, CNBConsoleView* view) {
  const bool shows = view->ShowsDoneButton(g_curItem);
  // The shell is called only when the answer changes, not at every paint.
  if (shows == g_doneButtonShown) return;
  SHDoneButton(window, shows ? SHDB_SHOW : SHDB_HIDE);
  g_doneButtonShown = shows;
}

// True when the location, view or item differ from the last paint's.
bool NoteWhatIsPainted() {
  // Compares and records in one step, so a second call in the same paint would return false and
  // the soft keys would not be updated.
  if (g_CurrentSelectedCity == g_lastPaintedLocation && g_curView == g_lastPaintedView &&
      g_curItem == g_lastPaintedItem)
    return false;
  g_lastPaintedLocation = g_CurrentSelectedCity;
  g_lastPaintedView = g_curView;
  g_lastPaintedItem = g_curItem;
  DropTitleBackBuffer();
  return true;
}

// Caller holds g_csLocations.
void PaintTabStrip(HWND window, HDC dc) {
  if (!TabStripShown()) return;
  if (g_tabStrip == nullptr) g_tabStrip = MakeTabStrip();
  // The inset is the strip's height, set at each paint because the layout may have changed: top 0
  // and bottom 24 give 24.
  g_tabStrip->inset = g_tabStripRect.bottom - g_tabStripRect.top;
  if (g_Cities != nullptr && IsCityActive(g_CurrentSelectedCity)) {
    g_tabStrip->Draw(window, dc, g_tabStripRect, g_curView, g_Cities[g_CurrentSelectedCity],
                     &g_mainTouchRegions);
  }
  DrawUpdateIndicator(dc);
}

void PaintTitleBar(HDC dc) {
  const int width = g_titleRect.right - g_titleRect.left;
  const int height = g_titleRect.bottom - g_titleRect.top;
  if (width <= 0 || height <= 0) return;
  if (g_backBuffer == nullptr) {
    // The buffer has its own origin, so the title is drawn at (0, 0) and copied to its place
    // afterwards. It keeps the size it was made with, which is why a resize has to drop it.
    auto* buffer = new TMyHdc(dc, width, height);
    // On failure g_backBuffer stays null: this paint goes without a title and the next one tries
    // again.
    if (!buffer->IsValid()) {
      delete buffer;
      return;
    }
    SetBkMode(buffer->hdc, TRANSPARENT);
    DrawTitleBar(buffer->hdc, RECT{0, 0, width, height});
    g_backBuffer = buffer;
  }
  BitBlt(dc, g_titleRect.left, g_titleRect.top, width, height, g_backBuffer->hdc, 0, 0, SRCCOPY);
}

void PaintAlertPopup(HDC dc, CNBConsoleView* view) {
  // No alert is drawn over a view that has a child open.
  if (view != nullptr && view->child != nullptr) return;
  if ((g_NotificationOptions.load() & kNotificationShellBit) != 0) return;
  ShowNextAlertPopup(dc, g_viewRect);
  if (g_alertPopupBitmap == nullptr) return;
  const POINT at = AlertPopupOrigin(g_viewRect);
  BitBlt(dc, at.x, at.y, g_alertPopupBitmap->width, g_alertPopupBitmap->height, g_alertPopupBitmap->hdc, 0, 0,
         SRCCOPY);
}

bool MemoryIsLow() {
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  g_memoryStatusReader.load()(&status);
  return !(status.dwAvailPhys > kLowMemoryBytes && status.dwAvailVirtual > kLowMemoryBytes);
}

}  // namespace

void GenerateViewCache(int index, HWND window, HDC dc) {
  if (!IsValidView(index) || window == nullptr || dc == nullptr) return;
  // OnPaint already holds this lock when it calls, so the lock has to admit the same thread twice.
  CAutoLock locations(g_csLocations);
  try {
    // The view works on a copy that is stored only after GenerateCache returns, so an exception
    // leaves g_curItem as it was.
    int item = g_curItem;
    const int selected = g_CurrentSelectedCity;
    // With g_firstAllLocationsView at 3, view 2 gets a pointer to the selected location and the
    // count 1, while view 3 gets the whole array and g_NumCities.
    if (index < g_firstAllLocationsView) {
      if (g_Cities == nullptr || selected < 0 || selected >= g_NumCities) return;
      LoadIfNeverLoaded(selected);
      g_views[index]->GenerateCache(g_hInst, window, dc, g_viewRect, &item, g_landscape, &g_Cities[selected],
                                    1, &g_mainTouchRegions);
    } else {
      for (int i = 0; i < g_NumCities && g_Cities != nullptr; ++i) LoadIfNeverLoaded(i);
      g_views[index]->GenerateCache(g_hInst, window, dc, g_viewRect, &item, g_landscape, g_Cities,
                                    g_NumCities, &g_mainTouchRegions);
    }
    g_curItem = item;
  } catch (...) {
  }
}

void ReleaseHiddenCachesWhileMemoryIsLow() {
  for (int index = 0; index < kLowMemoryViewsVisited; ++index) {
    // Memory is measured again before each view, so releasing stops as soon as enough is free. The
    // first invalid index ends the walk too.
    if (!MemoryIsLow() || !IsValidView(index)) return;
    if (index != g_curView) g_views[index]->ReleaseCaches();
  }
}

void OnPaint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  // An all-zero rectangle marks the first paint, or the first after ResetPaintState. The loading
  // screen goes up before the views are made, so that it shows meanwhile.
  if (IsAllZero(g_viewRect)) {
    RECT client{};
    GetClientRect(window, &client);
    DrawLoadingScreen(dc, client);
    CreateViews(window, g_cmdLineSkin);
  }
  bool changed = false;
  {
    CAutoLock locations(g_csLocations);
    if (g_CurrentSelectedCity < 0) {
      // BeginPaint has to be paired with EndPaint on this early way out as well.
      EndPaint(window, &paint);
      return;
    }
    ApplyCommandLineView();
    CalculateLayout(window);
    // The tab strip and the view's cache register their regions anew below; without clearing,
    // those of earlier paints would pile up.
    g_mainTouchRegions.Clear();
    if (!IsCityActive(g_CurrentSelectedCity)) GetNextCity(false);
    SelectUsableView(true, false);
    PaintTabStrip(window, dc);
    CNBConsoleView* view = CurrentView();
    if (view != nullptr) {
      for (CSelectedIconAttributes* set :
           {&g_iconSetSmall, &g_iconSetNormal, &g_iconSetLarge, &g_iconSetLargest})
        set->CheckIconSet();
      SwitchViews(window, dc, view);
      ApplyDoneButton(window, view);
      // Comes after SwitchViews, so a newly chosen view is activated before its cache is
      // generated. It may change g_curItem, which is why NoteWhatIsPainted follows it.
      GenerateViewCache(g_curView, window, dc);
    }
    changed = NoteWhatIsPainted();
    if (view != nullptr && !view->fullScreen) PaintTitleBar(dc);
    if (view != nullptr) view->Paint(g_hInst, window, dc, g_viewRect, g_curItem);
    PaintAlertPopup(dc, view);
    EndPaint(window, &paint);
    g_curViewFullScreen = view != nullptr && view->fullScreen;
  }
  ReleaseHiddenCachesWhileMemoryIsLow();
  if (changed) UpdateSoftKeys();
}

bool ViewFrameShown() { return g_lastPaintedView >= 0; }

void DropTitleBackBuffer() {
  delete g_backBuffer;
  g_backBuffer = nullptr;
}

void ResetPaintState() {
  DropTitleBackBuffer();
  FreeUpdateIndicatorCache();
  FreeAlertPopupBitmaps();
  g_mainTouchRegions.Clear();
  // Zeroing g_viewRect is what makes the next OnPaint create the views again.
  for (RECT* r : {&g_tabStripRect, &g_indicatorRect, &g_tabPopupRect, &g_viewRect, &g_titleRect,
                  &g_menuPopupRect, &g_locationPopupRect}) {
    *r = RECT{};
  }
  g_landscape = false;
  g_titleShowsTime = false;
  g_lastPaintedLocation = -1;
  g_lastPaintedView = -1;
  g_lastPaintedItem = -1;
  g_doneButtonShown = false;
  g_curViewFullScreen = false;
  g_alertEventId = -1;
}

void SetMemoryStatusReader(MemoryStatusReader reader) {
  g_memoryStatusReader.store(reader != nullptr ? reader : &GlobalMemoryStatus);
}
