#include "views/nb_placeholder_view.h"

#include <cwchar>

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

const KindInfo& InfoOf(int kind) {
  for (const KindInfo& info : kKinds) {
    if (info.kind == kind) return info;
  }
  return kKinds[0];
}

constexpr int kCaptionPx = 13;

}  // namespace

CNBPlaceholderView::CNBPlaceholderView(int kind) : m_kind(kind) {}

void CNBPlaceholderView::Reset(int reason) { SetDirty(true, reason); }

void CNBPlaceholderView::Activate(HINSTANCE, HWND, HDC, const RECT&, int) {
  SetDirty(true, kChangeEverythingOwn);
}

bool CNBPlaceholderView::GetTitle(int, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime,
                                  int& iconIndex, CSharedString& iconFile, int& rightIconIndex) {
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

void CNBPlaceholderView::GenerateCache(HINSTANCE, HWND, HDC, const RECT& rect, int*, bool, CWeatherForecast**,
                                       int, CTouchRegionList*) {
  CAutoLock guard(lock);
  if (!IsDirty() && !SizeChanged(rect)) return;
  cacheWidth = rect.right - rect.left;
  cacheHeight = rect.bottom - rect.top;
  SetDirty(false, kChangeEverythingOwn);
}

void CNBPlaceholderView::Paint(HINSTANCE, HWND, HDC dc, const RECT& rect, int) {
  CAutoLock guard(lock);
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  LOGFONTW face{};
  face.lfHeight = -ScaleY(kCaptionPx);
  face.lfWeight = FW_BOLD;
  std::wcscpy(face.lfFaceName, L"Tahoma");
  HFONT captionFont = CreateFontIndirectW(&face);
  HGDIOBJ previous = SelectObject(dc, captionFont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  const CSharedString caption = Caption();
  RECT measured = rect;
  DrawTextW(dc, caption, -1, &measured, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
  RECT text = rect;
  text.top = rect.top + (rect.bottom - rect.top - (measured.bottom - measured.top)) / 2;
  DrawTextW(dc, caption, -1, &text, DT_CENTER | DT_WORDBREAK);
  SelectObject(dc, previous);
  DeleteObject(captionFont);
}

bool CNBPlaceholderView::ShowsAllLocations() { return InfoOf(m_kind).showsAllLocations; }

bool CNBPlaceholderView::HasContent(CWeatherForecast*, int) { return true; }
