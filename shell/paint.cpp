#include "shell/paint.h"

#include <algorithm>

#include "core/auto_lock.h"
#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/string_ids.h"
#include "graphics/my_font.h"
#include "graphics/my_hdc.h"
#include "graphics/resource_library.h"
#include "platform/sys/wcrt.h"
#include "shell/brevix.h"
#include "shell/command_line.h"
#include "shell/input.h"
#include "shell/menus.h"
#include "shell/view_list.h"
#include "views/nb_console_view.h"
#include "weatherdata/location_list.h"

RECT g_tabStripRect{};
RECT g_indicatorRect{};
RECT g_tabPopupRect{};
RECT g_viewRect{};
RECT g_titleRect{};
RECT g_menuPopupRect{};
RECT g_locationPopupRect{};
bool g_landscape = false;

TMyHdc* g_backBuffer = nullptr;
bool g_titleShowsTime = false;
int g_lastPaintedLocation = -1;
int g_lastPaintedView = -1;
int g_lastPaintedItem = -1;
bool g_doneButtonShown = false;
bool g_curViewFullScreen = false;
TMyHdc* g_updateIndicatorCache = nullptr;
int g_lastIndicatorState = -1;
CTouchRegionList g_mainTouchRegions;

namespace {

constexpr double kLandscapeRatio = 1.3;
constexpr float kLoadingFontCode = -10;
constexpr int kLoadingTextChars = 256;
constexpr int kLoadingPicture = 133;

bool IsAllZero(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// Caller holds g_csLocations.
void LoadIfNeverLoaded(int index) {
  if (IsCityActive(index) && !g_Cities[index]->loaded) g_Cities[index]->LoadWeatherData(true);
}

// The tab switch: the old view saves and leaves, the new one comes in.
void SwitchViews(HWND window, HDC dc, CNBConsoleView* view) {
  if (g_curView == g_lastPaintedView) return;
  if (IsValidView(g_lastPaintedView)) {
    g_views[g_lastPaintedView]->SaveState();
    g_views[g_lastPaintedView]->Deactivate(g_lastPaintedItem);
  }
  view->Activate(g_hInst, window, dc, g_viewRect, g_curItem);
}

// True when the location, view or item differ from the last paint's.
bool NoteWhatIsPainted() {
  if (g_CurrentSelectedCity == g_lastPaintedLocation && g_curView == g_lastPaintedView &&
      g_curItem == g_lastPaintedItem)
    return false;
  g_lastPaintedLocation = g_CurrentSelectedCity;
  g_lastPaintedView = g_curView;
  g_lastPaintedItem = g_curItem;
  DropTitleBackBuffer();
  return true;
}

}  // namespace

void CalculateLayout(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  g_landscape = static_cast<double>(client.right - client.left) >
                kLandscapeRatio * static_cast<double>(client.bottom - client.top);
  g_viewRect = client;
}

void GenerateViewCache(int index, HWND window, HDC dc) {
  if (!IsValidView(index) || window == nullptr || dc == nullptr) return;
  CAutoLock locations(g_csLocations);
  try {
    int item = g_curItem;
    const int selected = g_CurrentSelectedCity;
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

void DrawLoadingScreen(HDC dc, const RECT& rect) {
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  wchar_t text[kLoadingTextChars];
  if (!LoadStringRes(IDS_LOADING, text, kLoadingTextChars)) {
    plat::CopyBounded(text, kLoadingTextChars, L"Nimbrel loading...");
  }
  TMyFont font(dc, kLoadingFontCode);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  const int height = rect.bottom - rect.top;
  const int half = height / 2;
  const bool tall = height > ScaleY(150);
  POINT picture = tall ? POINT{(rect.left + rect.right) / 2, rect.top + half - ScaleY(80)}
                       : POINT{rect.left + ScaleX(32), rect.top + half};
  picture.y = std::max<LONG>(picture.y, ScaleY(30));
  RECT box{rect.left + (tall ? ScaleX(1) : ScaleX(50)), 0, rect.right - ScaleX(1), rect.bottom};
  if (tall) {
    box.top = picture.y + ScaleY(30);
  } else {
    RECT measured{box.left, 0, box.right, ScaleY(1000)};
    box.top = DrawTextW(dc, text, -1, &measured, DT_WORDBREAK | DT_CENTER | DT_CALCRECT) != 0
                  ? rect.top + half - (measured.bottom - measured.top) / 2
                  : rect.top + ScaleY(6);
  }
  DrawTextW(dc, text, -1, &box, DT_WORDBREAK | DT_CENTER);
  DrawResourceImage(dc, picture.x, picture.y, kLoadingPicture, false);
  DrawTextW(dc, text, -1, &box, DT_WORDBREAK | DT_CENTER);
}

void OnPaint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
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
      EndPaint(window, &paint);
      return;
    }
    ApplyCommandLineView();
    CalculateLayout(window);
    g_mainTouchRegions.Clear();
    if (!IsCityActive(g_CurrentSelectedCity)) GetNextCity(false);
    SelectUsableView(true, false);
    CNBConsoleView* view = CurrentView();
    if (view != nullptr) {
      SwitchViews(window, dc, view);
      GenerateViewCache(g_curView, window, dc);
    }
    changed = NoteWhatIsPainted();
    if (view != nullptr) view->Paint(g_hInst, window, dc, g_viewRect, g_curItem);
    EndPaint(window, &paint);
    g_curViewFullScreen = view != nullptr && view->fullScreen;
  }
  if (changed) UpdateSoftKeys();
}

void DropTitleBackBuffer() {
  delete g_backBuffer;
  g_backBuffer = nullptr;
}

void FreeUpdateIndicatorCache() {
  delete g_updateIndicatorCache;
  g_updateIndicatorCache = nullptr;
  g_lastIndicatorState = -1;
}

void ResetPaintState() {
  DropTitleBackBuffer();
  FreeUpdateIndicatorCache();
  g_mainTouchRegions.Clear();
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
}
