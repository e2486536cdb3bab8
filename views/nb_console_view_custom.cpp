#include "views/nb_console_view_custom.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "core/auto_lock.h"
#include "core/connection_state.h"
#include "core/debug_log.h"
#include "core/language.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/shell_state.h"
#include "core/string_ids.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/locale.h"
#include "platform/sys/system_time.h"
#include "platform/win/menu.h"
#include "platform/win/winuser.h"
#include "skin/skin_display.h"
#include "skin/skin_layout.h"
#include "skin/skin_view_summary.h"
#include "views/custom_view_touch.h"
#include "views/skin_file_menus.h"
#include "weatherdata/weather_forecast.h"

namespace {

constexpr int kKeyScrollStepPx = 10;
constexpr int kDefaultTabIconId = 122;
constexpr const wchar_t* kDefaultTabImage = L"Summary_tab";
constexpr const wchar_t* kSkinsFolder = L"Skins";
constexpr const wchar_t* kDefaultSkinFolder = L"47002";
constexpr const wchar_t* kDefaultSkinName = L"47139";
constexpr const wchar_t* kDefaultSkinExtension = L"nbc";
constexpr int kFirstSkinMenuId = 34500;
constexpr int kLastSkinMenuId = 45998;
constexpr int kNoNestedPage = 255;

enum KeyDirection { kKeyUp = 1, kKeyDown = 2, kKeyLeft = 3, kKeyRight = 4 };

// Touch region types that the main window handles from its own list.
constexpr int kRegionSettings = 1;
constexpr int kRegionRefresh = 5;
constexpr int kRegionCommand = 6;
constexpr int kRegionReload = 8;

int KeyStep(int dpi) { return g_dpiBase > 0 ? (kKeyScrollStepPx * dpi + 48) / 96 : kKeyScrollStepPx; }

bool Contains(const wchar_t* text, const wchar_t* part) { return std::wcsstr(text, part) != nullptr; }

// "#<number>" names a language string; anything else, or a number without a string, is the
// text as it stands.
CSharedString TitleLabel(const CSharedString& title) {
  const wchar_t* text = title;
  if (std::wcslen(text) >= 3 && text[0] == L'#') {
    wchar_t* end = nullptr;
    const long id = std::wcstol(text + 1, &end, 10);
    CSharedString named;
    if (end != text + 1 && id > 0 && id <= 0xFFFF && LoadStringResToString(static_cast<UINT>(id), named) &&
        !named.IsEmpty()) {
      return named;
    }
  }
  return title;
}

// "<abbreviated day> <time without seconds>" of now in location time; the day alone when the
// time cannot be formatted.
CSharedString DayAndTime(const CWeatherForecast* location) {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  location->ToLocationTime(&now);
  wchar_t day[64] = L"";
  wchar_t time[64] = L"";
  GetDateFormatW(g_LocaleId, 0, &now, L"ddd", day, 64);
  CSharedString text;
  if (GetTimeFormatW(g_LocaleId, TIME_NOSECONDS, &now, nullptr, time, 64) > 0) {
    text.Format(L"%s %s", day, time);
  } else {
    text = day;
  }
  return text;
}

// The view kind a tap on a region of tab index `tab` selects; -1 for the first custom view.
int KindOfTab(int tab) {
  struct Slot {
    int slot;
    int kind;
  };
  static constexpr Slot kSlots[] = {
      {kViewSlotFirstCustom, -1}, {kViewSlotForecast, 2},     {kViewSlotMaps, 3},        {kViewSlotMetar, 1},
      {kViewSlotForecasts, 4},    {kViewSlotMapsOverview, 5}, {kViewSlotEarthquakes, 6},
  };
  // A view that is not in the list has index -1, which no tab names.
  if (tab < 0) return 0;
  for (const Slot& s : kSlots) {
    if (g_viewIndexByKind[s.slot] == tab) return s.kind;
  }
  return 0;
}

}  // namespace

CNBConsoleViewCustom::CNBConsoleViewCustom() = default;

CNBConsoleViewCustom::~CNBConsoleViewCustom() {
  Reset(kChangeEverything);
  m_layout.reset();
  m_touchRegions.Clear();
}

void CNBConsoleViewCustom::SetSkinPath(const wchar_t* path) {
  CAutoLock guard(lock);
  m_skinPath = path != nullptr ? path : L"";
}

const wchar_t* CNBConsoleViewCustom::GetSkinPath() const { return m_skinPath; }

bool CNBConsoleViewCustom::HasSkinLayout() const { return m_layout != nullptr; }

void CNBConsoleViewCustom::LoadSkinFile(const wchar_t* path, const RECT& rect, bool highDpi) {
  CAutoLock guard(lock);
  if (!m_layout) m_layout = std::make_unique<CSkinLayout>(nullptr, 0, nullptr);
  m_layout->SetSkinFile(path, true);
  m_layout->LoadSkin(rect, highDpi, false, false, false);
  m_cache.reset();
  m_tabLabel.Release();
  m_tabImageName.Release();
  m_tabIconId = -1;
  SetDirty(true, kChangeEverythingOwn);
}

void CNBConsoleViewCustom::LoadSkin(const RECT& rect) {
  CAutoLock guard(lock);
  if (!m_layout) m_layout = std::make_unique<CSkinLayout>(nullptr, 0, nullptr);
  if (m_layout->m_loaded) return;
  if (tabSlot < 0) tabSlot = 0;
  if (m_skinPath.IsEmpty()) {
    CSharedString defaultSkin;
    defaultSkin.Format(L"%s\\%s\\%s\\%s.%s", g_paths.InstallPath, kSkinsFolder, kDefaultSkinFolder,
                       kDefaultSkinName, kDefaultSkinExtension);
    if (PathExists(defaultSkin)) m_skinPath = defaultSkin;
  }
  if (m_layout->m_skinFile.IsEmpty()) m_layout->SetSkinFile(m_skinPath, false);
  m_layout->LoadSkin(rect, g_isHighDpi, false, false, false);
}

bool CNBConsoleViewCustom::ClampScroll(bool apply) {
  const int minX = std::min(0, cacheWidth - m_contentWidth);
  const int minY = std::min(0, cacheHeight - m_contentHeight);
  const bool xInRange = m_scrollX >= minX && m_scrollX <= 0;
  const bool yInRange = m_scrollY >= minY && m_scrollY <= 0;
  if (!apply) return xInRange || yInRange;
  m_scrollX = std::clamp(m_scrollX, minX, 0);
  m_scrollY = std::clamp(m_scrollY, minY, 0);
  return xInRange && yInRange;
}

void CNBConsoleViewCustom::SetScroll(int x, int y) {
  CAutoLock guard(lock);
  m_scrollX = x;
  m_scrollY = y;
}

void CNBConsoleViewCustom::AppendTouchRegions(CTouchRegionList* outer, const RECT& rect) const {
  if (outer == nullptr) return;
  const int dx = rect.left + m_scrollX;
  const int dy = rect.top + m_scrollY;
  for (int i = 0; i < m_touchRegions.GetCount(); ++i) {
    const CTouchRegion& region = *m_touchRegions.GetAt(i);
    CTouchRegion* added = nullptr;
    if (region.pointX != 0 && region.pointY != 0) {
      const int x = region.pointX + dx;
      const int y = region.pointY + dy;
      if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) continue;
      added = outer->AddPoint(x, y, region.location, region.sub);
      if (added == nullptr) return;
      added->type = region.type;
      added->object = region.object;
      added->tab = region.tab;
      added->primary = region.primary;
      added->flag = region.flag;
    } else {
      const RECT moved{region.rect.left + dx, region.rect.top + dy, region.rect.right + dx,
                       region.rect.bottom + dy};
      const RECT clipped{std::max(moved.left, rect.left), std::max(moved.top, rect.top),
                         std::min(moved.right, rect.right), std::min(moved.bottom, rect.bottom)};
      if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) continue;
      added =
          outer->AddRect(clipped.left, clipped.top, clipped.right, clipped.bottom, region.type, region.object,
                         region.tab, region.location, region.sub, region.primary, region.flag);
      if (added == nullptr) return;
    }
    added->spare = region.spare;
    added->text = region.text;
  }
}

void CNBConsoleViewCustom::GenerateCache(HINSTANCE, HWND, HDC dc, const RECT& rect, int*, bool,
                                         CWeatherForecast** locations, int count,
                                         CTouchRegionList* touchRegions) {
  CAutoLock guard(lock);
  if (!SizeChanged(rect) && m_cache != nullptr && !IsDirty() && (!m_layout || m_layout->m_loaded)) {
    ClampScroll(true);
    AppendTouchRegions(touchRegions, rect);
    return;
  }
  Log(L"CNBConsoleViewCustom::GenerateCache");
  HCURSOR previousCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  m_location.store(locations != nullptr && count > 0 ? locations[0] : nullptr);
  if (m_cache != nullptr && SizeChanged(rect)) {
    m_cache.reset();
    if (m_layout) m_layout->m_loaded = 0;
  }
  cacheWidth = rect.right - rect.left;
  cacheHeight = rect.bottom - rect.top;
  // The tab label or the menu may have loaded the skin before the view had its size.
  if (m_layout && (m_layout->m_loadWidth != cacheWidth || m_layout->m_loadHeight != cacheHeight)) {
    m_layout->m_loaded = 0;
  }
  m_contentWidth = cacheWidth;
  m_contentHeight = cacheHeight;
  LoadSkin(rect);
  if (m_layout) {
    m_contentHeight = std::max(cacheHeight, m_layout->GetContentHeight());
    m_contentWidth = std::max(cacheWidth, m_layout->m_declaredWidth);
  }
  // A reloaded skin can have another content size than the bitmap kept.
  if (m_cache != nullptr && (m_cache->width != m_contentWidth || m_cache->height != m_contentHeight)) {
    m_cache.reset();
  }
  if (m_cache == nullptr) {
    auto cache = std::make_unique<TMyHdc>(dc, m_contentWidth, m_contentHeight, true, RGB(255, 255, 255));
    if (!cache->IsValid()) {
      SetCursor(previousCursor);
      return;
    }
    SetBkMode(cache->hdc, TRANSPARENT);
    m_cache = std::move(cache);
  }
  RenderContent(dc);
  ClampScroll(true);
  AppendTouchRegions(touchRegions, rect);
  SetDirty(false, kChangeEverythingOwn);
  SetCursor(previousCursor);
}

void CNBConsoleViewCustom::RenderContent(HDC) {
  HDC target = m_cache->hdc;
  RECT content{0, 0, m_contentWidth, m_contentHeight};
  // A render over the kept bitmap starts from white too, so that texts are not drawn over
  // the previous ones.
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(target, &content, white);
  DeleteObject(white);
  m_touchRegions.Clear();
  CWeatherForecast* location = m_location.load();
  SYSTEMTIME shown{};
  bool isDay = true;
  if (location != nullptr) {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    shown = now;
    location->ToLocationTime(&shown);
    location->CalcSunTimes(shown);
    isDay = location->IsDaytime(&now);
  }
  RECT clip = content;
  DisplayCustomView(m_layout.get(), target, content, &clip, false, g_isHighDpi, isDay,
                    location ? &shown : nullptr, location, nullptr, nullptr, &m_touchRegions, false, false,
                    false);
}

void CNBConsoleViewCustom::Paint(HINSTANCE, HWND, HDC dc, const RECT& rect, int) {
  CAutoLock guard(lock);
  if (m_cache == nullptr) return;
  ClampScroll(true);
  BitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, m_cache->hdc, -m_scrollX,
         -m_scrollY, SRCCOPY);
}

void CNBConsoleViewCustom::FreeCache(int, int) {
  CAutoLock guard(lock);
  m_cache.reset();
}

void CNBConsoleViewCustom::OnMinuteTick() {
  CAutoLock guard(lock);
  if (m_layout && m_layout->m_showsClock) m_cache.reset();
}

void CNBConsoleViewCustom::SetDirty(bool flag, int reason) {
  if (!flag) {
    dirty.store(false);
    return;
  }
  switch (reason) {
    case kChangeImagesAndMaps:
    case kChangeOneLocationWeather:
    case kChangeEverythingOwn:
    case kChangeEverything:
      dirty.store(true);
      return;
    default:
      break;
  }
  if (reason < 0) return;
  const CWeatherForecast* location = m_location.load();
  if (location == nullptr || location->listIndex == reason) dirty.store(true);
}

void CNBConsoleViewCustom::Reset(int reason) {
  SetDirty(true, reason);
  if (!IsDirty()) return;
  CAutoLock guard(lock);
  FreeCache(reason, -1);
  if (m_layout) {
    m_layout->Reset();
    if (!Contains(m_skinPath, m_layout->m_skinFile)) linkedSkin = false;
    m_layout->SetSkinFile(m_skinPath, false);
  }
  m_contentWidth = m_contentHeight = 0;
  m_scrollX = m_scrollY = 0;
  m_tabLabel.Release();
  m_tabImageName.Release();
  m_tabIconId = -1;
}

bool CNBConsoleViewCustom::GetTabLabel(CSharedString& label) {
  CAutoLock guard(lock);
  if (m_tabLabel.IsEmpty()) {
    LoadSkin(viewRect);
    if (m_layout && !m_layout->m_title.IsEmpty()) {
      m_tabLabel = TitleLabel(m_layout->m_title);
    } else if (!LoadStringResToString(IDS_TAB_CUSTOM, m_tabLabel) || m_tabLabel.IsEmpty()) {
      m_tabLabel = L"Summary";
    }
  }
  label = m_tabLabel;
  return true;
}

bool CNBConsoleViewCustom::GetTabIconId(int& id) {
  CAutoLock guard(lock);
  if (m_tabIconId < 0) {
    LoadSkin(viewRect);
    m_tabIconId = m_layout ? m_layout->m_iconId : 0;
    if (m_tabIconId < 1) m_tabIconId = kDefaultTabIconId;
  }
  id = m_tabIconId;
  return id >= 1;
}

bool CNBConsoleViewCustom::GetTabImageName(CSharedString& name) {
  CAutoLock guard(lock);
  if (m_tabImageName.IsEmpty()) {
    LoadSkin(viewRect);
    if (!m_layout) {
      m_tabImageName = kDefaultTabImage;
    } else {
      if (g_isHighDpi) {
        if (!m_layout->m_iconNameVga.IsEmpty()) {
          m_tabImageName.Format(L"%s%s", m_layout->m_skinFolder.GetBuffer(),
                                m_layout->m_iconNameVga.GetBuffer());
        } else {
          m_tabImageName = kDefaultTabImage;
        }
      }
      if (m_tabImageName.IsEmpty()) {
        if (!m_layout->m_iconName.IsEmpty()) {
          m_tabImageName.Format(L"%s%s", m_layout->m_skinFolder.GetBuffer(),
                                m_layout->m_iconName.GetBuffer());
        } else {
          m_tabImageName = kDefaultTabImage;
        }
      }
    }
  }
  name = m_tabImageName;
  return true;
}

bool CNBConsoleViewCustom::ShowsTopHeadingBar(int) {
  if (fullScreen) return false;
  CAutoLock guard(lock);
  return !m_layout || m_layout->m_headingBar != 0;
}

bool CNBConsoleViewCustom::GetTitle(int, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime,
                                    int& iconIndex, CSharedString& iconFile, int& rightIconIndex) {
  {
    CAutoLock guard(lock);
    if (m_layout && !m_layout->m_headingBar) {
      title.Release();
      subtitle.Release();
      return false;
    }
  }
  titleShowsTime = true;
  GetTabIconId(iconIndex);
  GetTabImageName(iconFile);
  rightIconIndex = -1;
  title.Release();
  subtitle.Release();
  CWeatherForecast* location = m_location.load();
  if (location == nullptr) return true;
  {
    CAutoLock guard(lock);
    if (m_layout) FormatViewSummaryLines(m_layout.get(), location, &title, &subtitle);
  }
  if (title.IsEmpty()) title = location->CityName;
  if (subtitle.IsEmpty()) subtitle = DayAndTime(location);
  return true;
}

bool CNBConsoleViewCustom::HasIconSetChoice(int) {
  LoadSkin(viewRect);
  CAutoLock guard(lock);
  return !m_layout || m_layout->m_iconSetChoiceOffered != 0;
}

bool CNBConsoleViewCustom::HasContent(CWeatherForecast* location, int) {
  if (location != nullptr) return true;
  LoadSkin(viewRect);
  CAutoLock guard(lock);
  return PathExists(m_skinPath);
}

bool CNBConsoleViewCustom::BuildViewMenu(int, HMENU menu) {
  if (menu == nullptr || linkedSkin) return false;
  HMENU popup = CreatePopupMenu();
  if (popup == nullptr) return false;
  const wchar_t* current = g_viewSettings.GetCustomView(tabSlot);
  CSharedString subFolder;
  subFolder.Format(L"%s\\%s", kSkinsFolder, kDefaultSkinFolder);
  SkinMenuScan scan;
  BuildSkinMenu(popup, subFolder, current, nullptr, &scan);
  if (scan.added > 0) AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  const int before = scan.added;
  BuildSkinMenu(popup, kSkinsFolder, current, kDefaultSkinFolder, &scan);
  if (scan.added > before) AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  CSharedString text;
  LoadStringResToString(IDS_MENU_NEW_CUSTOM_VIEW, text);
  AppendMenuW(popup, MF_STRING, IDS_MENU_NEW_CUSTOM_VIEW, text);
  LoadStringResToString(IDS_MENU_REMOVE_CUSTOM_VIEW, text);
  AppendMenuW(popup, MF_STRING | (tabSlot < 1 ? MF_GRAYED : 0u), IDS_MENU_REMOVE_CUSTOM_VIEW, text);
  LoadStringResToString(IDS_MENU_SKINS, text);
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text);
  return true;
}

bool CNBConsoleViewCustom::OnViewCommand(int, HWND window, WPARAM wParam, LPARAM) {
  const int id = static_cast<int>(LOWORD(wParam));
  if (id < kFirstSkinMenuId || id > kLastSkinMenuId) return false;
  SkinMenuScan scan;
  scan.wanted = id - kFirstSkinMenuId;
  CSharedString subFolder;
  subFolder.Format(L"%s\\%s", kSkinsFolder, kDefaultSkinFolder);
  BuildSkinMenu(nullptr, subFolder, nullptr, nullptr, &scan);
  if (scan.path.IsEmpty()) BuildSkinMenu(nullptr, kSkinsFolder, nullptr, kDefaultSkinFolder, &scan);
  if (scan.path.IsEmpty() || !PathExists(scan.path)) return false;
  g_viewSettings.SetCustomView(scan.path, tabSlot);
  Reset(kChangeEverything);
  {
    CAutoLock guard(lock);
    if (m_layout) m_layout->SetSkinFile(scan.path, false);
    m_tabImageName.Release();
  }
  PostMessageW(window, WM_COMMAND, IDS_MENU_REBUILD_VIEWS, 0);
  return true;
}

bool CNBConsoleViewCustom::OnStylusDown(HWND window, POINT point, int*, bool* handled) {
  tracking = true;
  pressPoint = point;
  lastPoint = point;
  pressTick = GetTickCount();
  Log(L"LButtonDown - %d %d", point.x, point.y);
  int type = 0;
  int object = -1;
  int tab = -1;
  int location = -1;
  CSharedString command;
  {
    CAutoLock guard(lock);
    const CTouchRegion* hit = m_touchRegions.HitTest(point.x - m_scrollX, point.y - m_scrollY, &type, &object,
                                                     &tab, &location, nullptr, nullptr, nullptr);
    if (hit == nullptr) return true;
    command = hit->text;
  }
  switch (type) {
    case kRegionSettings:
    case kRegionRefresh:
    case kRegionReload:
      return false;
    case kRegionCommand:
      return OnCommandRegion(window, command, object, handled);
    default:
      return OnPageOrTabRegion(window, object, tab, location);
  }
}

bool CNBConsoleViewCustom::OnCommandRegion(HWND window, const CSharedString& command, int object,
                                           bool* handled) {
  CAutoLock guard(lock);
  if (m_layout && HandleCustomCommand(m_layout.get(), command, true)) {
    const CSharedString noted = m_layout->m_skinFile;
    Reset(object);
    if (handled != nullptr) *handled = true;
    if (!Contains(m_skinPath, noted)) {
      linkedSkin = true;
      m_layout->Reset();
      m_layout->SetSkinFile(noted, true);
    }
  } else if (linkedSkin) {
    RegisterNimbrelMessages();
    PostMessageW(window, m_BX_Msg_LocationAndSkinChanged, 0, 0);
  }
  return true;
}

bool CNBConsoleViewCustom::OnPageOrTabRegion(HWND window, int object, int tab, int location) {
  const int windowId = (location >> 8) & 0xFF;
  int page = location & 0xFF;
  if (page == kNoNestedPage) page = -1;
  bool selected = false;
  {
    CAutoLock guard(lock);
    selected = m_layout && m_layout->SelectNestedPage(windowId, page);
  }
  if (!selected) {
    const int kind = KindOfTab(tab);
    if (kind >= 0) {
      RegisterNimbrelMessages();
      PostMessageW(window, m_BX_Msg_LocationAndSelectedTabChanged,
                   static_cast<WPARAM>((object & 0xFF) + (kind << 8)), static_cast<LPARAM>(location));
    }
  }
  FreeCache(-1, -1);
  Invalidate(0, window, nullptr, false);
  return true;
}

bool CNBConsoleViewCustom::OnStylusMove(HWND, POINT point, int*) {
  if (!tracking) return false;
  CAutoLock guard(lock);
  if (m_contentWidth > cacheWidth) m_scrollX += point.x - lastPoint.x;
  m_scrollY += point.y - lastPoint.y;
  lastPoint = point;
  return ClampScroll(false);
}

bool CNBConsoleViewCustom::OnStylusUp(HWND, POINT point, int*) {
  CAutoLock guard(lock);
  if (tracking) {
    Log(L"LButtonUp - %d %d", point.x, point.y);
    m_scrollX += point.x - lastPoint.x;
    m_scrollY += point.y - lastPoint.y;
  }
  tracking = false;
  return ClampScroll(false);
}

void CNBConsoleViewCustom::FocusChanged(int before) {
  if (g_customFocusObject != before) m_cache.reset();
}

bool CNBConsoleViewCustom::NavigateUp(int*, int) {
  CAutoLock guard(lock);
  if (m_scrollY == cacheHeight - m_contentHeight && m_layout) {
    const int before = g_customFocusObject;
    if (keyDirection != kKeyUp && g_customFocusObject < 0) {
      g_customFocusObject = FindEdgeTouchObject(m_layout.get(), false);
    }
    if (g_customFocusObject == before) {
      g_customFocusObject = FindNextTouchObject(m_layout.get(), g_customFocusObject, false);
    }
    FocusChanged(before);
  }
  keyDirection = kKeyUp;
  if (g_customFocusObject >= 0) return true;
  m_scrollY += KeyStep(g_dpiY);
  ClampScroll(true);
  return true;
}

bool CNBConsoleViewCustom::NavigateDown(int*, int) {
  CAutoLock guard(lock);
  const int previous = m_scrollY;
  m_scrollY -= KeyStep(g_dpiY);
  ClampScroll(true);
  if (m_scrollY == previous && m_layout) {
    const int before = g_customFocusObject;
    if (keyDirection != kKeyDown && g_customFocusObject < -1) {
      g_customFocusObject = FindEdgeTouchObject(m_layout.get(), true);
    } else {
      g_customFocusObject = FindNextTouchObject(m_layout.get(), g_customFocusObject, true);
    }
    FocusChanged(before);
  }
  keyDirection = kKeyDown;
  return true;
}

bool CNBConsoleViewCustom::NavigateLeft(int*, int) {
  CAutoLock guard(lock);
  if (m_scrollX >= 0) return false;
  m_scrollX += KeyStep(g_dpiX);
  keyDirection = kKeyLeft;
  return ClampScroll(true);
}

bool CNBConsoleViewCustom::NavigateRight(int*, int) {
  CAutoLock guard(lock);
  if (m_scrollX <= cacheWidth - m_contentWidth) return false;
  m_scrollX -= KeyStep(g_dpiX);
  keyDirection = kKeyRight;
  return ClampScroll(true);
}

bool CNBConsoleViewCustom::Action(HWND window, int*) {
  CAutoLock guard(lock);
  if (g_customFocusObject < 0 || !m_layout) return false;
  if (ObjectHasBeenPressed(m_layout.get(), g_customFocusObject)) {
    m_cache.reset();
    if (!Contains(m_skinPath, m_layout->m_skinFile)) {
      linkedSkin = true;
      g_customFocusObject = -1;
    }
    return true;
  }
  if (linkedSkin) {
    RegisterNimbrelMessages();
    PostMessageW(window, m_BX_Msg_LocationAndSkinChanged, 0, 0);
    return true;
  }
  return false;
}
