/*
 * Renders a centred caption into an off-screen picture and copies that picture to the screen when
 * asked to paint. GenerateCache renders when the view is dirty, has a new size or has no picture;
 * Reset, Activate and FreeCache make it dirty again. Paint never renders, so a cache run has to
 * come first for the caption to appear. The kind given at construction selects a row of kKinds,
 * which supplies the label, the icon and the all-locations answer.
 */
#include "views/nb_placeholder_view.h"

#include "core/auto_lock.h"
#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/string_ids.h"
#include "platform/gdi/gdi.h"
#include "views/view_factory.h"

namespace {

struct KindInfo {
  int kind;
  UINT labelId;
  // Used as the label when the language has no string for labelId.
  const wchar_t* fallback;
  int tabIconId;
  bool showsAllLocations;
};

// The kinds' tab labels and icons as their own classes give them.
constexpr KindInfo kKinds[] = {
    {kViewKindCustom, IDS_TAB_CUSTOM, L"Summary", 122, false},
    {kViewKindMetar, IDS_TAB_METAR, L"METAR", 123, false},
    {kViewKindForecast, IDS_TAB_FORECAST, L"Forecast", 124, false},
    {kViewKindMaps, IDS_TAB_MAPS, L"Maps", 126, false},
    {kViewKindForecasts, IDS_TAB_FORECASTS, L"Forecasts", 125, true},
    {kViewKindMapsOverview, IDS_TAB_MAPS_OVERVIEW, L"All maps", 127, true},
    {kViewKindEarthquakes, IDS_TAB_EARTHQUAKES, L"Quakes", 121, true},
};

// A kind missing from the table gets the first row, so the reference is always valid. Moving
// another row to the top would change what such a kind shows.
const KindInfo& InfoOf(int kind) {
  for (const KindInfo& info : kKinds) {
    if (info.kind == kind) return info;
  }
  return kKinds[0];
}

// 13 px at 96 dpi.
constexpr int kCaptionSizeCode = -12;

}  // namespace

CNBPlaceholderView::CNBPlaceholderView(int kind) : m_kind(kind) {}

// The old picture is kept, and Paint goes on copying it until the next GenerateCache replaces it.
void CNBPlaceholderView::Reset(int reason) { SetDirty(true, reason); }

void CNBPlaceholderView::Activate(HINSTANCE, HWND, HDC, const RECT&, int) {
  SetDirty(true, kChangeEverythingOwn);
}

bool CNBPlaceholderView::GetTitle(int, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime,
                                  int& iconIndex, CSharedString& iconFile, int& rightIconIndex) {
  // The call is virtual, so a derived class that gives another tab label changes the title too.
  GetTabLabel(title);
  subtitle.Release();
  iconFile.Release();
  titleShowsTime = false;
  iconIndex = InfoOf(m_kind).tabIconId;
  rightIconIndex = -1;
  return true;
}

bool CNBPlaceholderView::GetTabLabel(CSharedString& label) {
  const KindInfo& info = InfoOf(m_kind);
  if (!LoadStringResToString(info.labelId, label)) label = info.fallback;
  return true;
}

bool CNBPlaceholderView::GetTabIconId(int& id) {
  id = InfoOf(m_kind).tabIconId;
  return true;
}

CSharedString CNBPlaceholderView::Caption() {
  CSharedString label;
  GetTabLabel(label);
  return label;
}

// There is one picture for the whole view, so it is dropped whatever location and item are named.
// Paint fills the area white until the next GenerateCache.
void CNBPlaceholderView::FreeCache(int, int) {
  CAutoLock guard(lock);
  m_cache.reset();
  SetDirty(true, kChangeEverythingOwn);
}

void CNBPlaceholderView::ReleaseCaches() { FreeCache(-1, -1); }

void CNBPlaceholderView::GenerateCache(HINSTANCE, HWND, HDC dc, const RECT& rect, int*, bool,
                                       CWeatherForecast**, int, CTouchRegionList*) {
  CAutoLock guard(lock);
  // The null test matters after a failed render: the dirty flag is cleared below even then, and
  // only the missing picture makes the next call try again.
  if (!IsDirty() && !SizeChanged(rect) && m_cache != nullptr) return;
  RenderCache(dc, rect);
  cacheWidth = rect.right - rect.left;
  cacheHeight = rect.bottom - rect.top;
  SetDirty(false, kChangeEverythingOwn);
}

void CNBPlaceholderView::RenderCache(HDC reference, const RECT& rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  auto cache = std::make_unique<TMyHdc>(reference, width, height, true, RGB(255, 255, 255));
  // A failed bitmap also drops the previous picture, so Paint shows plain white and not an
  // outdated caption.
  if (!cache->IsValid()) {
    m_cache.reset();
    return;
  }
  HDC dc = cache->hdc;
  TMyFont caption(dc, static_cast<float>(kCaptionSizeCode), FW_BOLD);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  const CSharedString text = Caption();
  const RECT all{0, 0, width, height};
  RECT measured = all;
  // DT_CALCRECT draws nothing and only fits the rectangle to the wrapped text. It has to be
  // measured because DT_VCENTER works for single lines only, and a caption can wrap or hold a line
  // break.
  DrawTextW(dc, text, -1, &measured, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
  RECT box = all;
  // In a view 200 high, text 40 high starts at row 80. Text taller than the view gets a negative
  // top and loses as much above as below.
  box.top = (height - (measured.bottom - measured.top)) / 2;
  DrawTextW(dc, text, -1, &box, DT_CENTER | DT_WORDBREAK);
  // The picture is handed over only when finished. The move keeps the TMyHdc alive, so dc is still
  // valid when the font object goes out of scope at the end.
  m_cache = std::move(cache);
}

void CNBPlaceholderView::Paint(HINSTANCE, HWND, HDC dc, const RECT& rect, int) {
  CAutoLock guard(lock);
  if (m_cache == nullptr) {
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return;
  }
  // The picture is copied at its own size and not stretched, so one made for another size does not
  // fit the area until GenerateCache runs again.
  BitBlt(dc, rect.left, rect.top, m_cache->width, m_cache->height, m_cache->hdc, 0, 0, SRCCOPY);
}

bool CNBPlaceholderView::ShowsAllLocations() { return InfoOf(m_kind).showsAllLocations; }

// True even for a null location, since the caption needs no weather data.
bool CNBPlaceholderView::HasContent(CWeatherForecast*, int) { return true; }
