/*
 * Keeps a skin rendered in an off-screen bitmap that can be larger than the view, and paints by
 * copying the scrolled part of it. GenerateCache must run before Paint has anything to copy: it
 * sizes the content, loads the skin through LoadSkin, renders, and passes the touch regions on.
 * Dropping the bitmap or setting the dirty flag makes the next GenerateCache do the full work, and
 * zeroing the layout's m_loaded makes it read the skin again. The methods nest under one view
 * lock, which must therefore be re-enterable.
 */
#include "views/nb_console_view_custom.h"

#include <algorithm>

#include "core/auto_lock.h"
#include "core/connection_state.h"
#include "core/debug_log.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/system_time.h"
#include "platform/win/winuser.h"
#include "skin/skin_display.h"
#include "skin/skin_layout.h"
#include "views/nb_console_view_custom_internal.h"
#include "weatherdata/weather_forecast.h"

using custom_view::Contains;
using custom_view::kDefaultSkinFolder;
using custom_view::kSkinsFolder;

namespace {

// Joined with the extension below, this gives the file name 47139.nbc in LoadSkin.
constexpr const wchar_t* kDefaultSkinName = L"47139";
constexpr const wchar_t* kDefaultSkinExtension = L"nbc";

}  // namespace

CNBConsoleViewCustom::CNBConsoleViewCustom() = default;

CNBConsoleViewCustom::~CNBConsoleViewCustom() {
  // This reason always sets the dirty flag, so Reset cannot return early and the bitmap is freed
  // here.
  Reset(kChangeEverything);
  m_layout.reset();
  m_touchRegions.Clear();
}

// Only stores the path; a layout that already has a skin file keeps it until Reset hands over the
// new one. Null is stored as an empty path, which LoadSkin replaces with the default skin.
void CNBConsoleViewCustom::SetSkinPath(const wchar_t* path) {
  CAutoLock guard(lock);
  m_skinPath = path != nullptr ? path : L"";
}

const wchar_t* CNBConsoleViewCustom::GetSkinPath() const { return m_skinPath; }

bool CNBConsoleViewCustom::HasSkinLayout() const { return m_layout != nullptr; }

// Loads a file directly into the layout and leaves m_skinPath as it was, so a later Reset returns
// to the skin of m_skinPath. Label, picture name and icon id belong to the former skin and are
// dropped with the bitmap.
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
  // A loaded layout is kept whatever rect says. A caller that needs another size must zero
  // m_loaded first, as GenerateCache does.
  if (m_layout->m_loaded) return;
  if (tabSlot < 0) tabSlot = 0;
  if (m_skinPath.IsEmpty()) {
    CSharedString defaultSkin;
    defaultSkin.Format(L"%s\\%s\\%s\\%s.%s", g_paths.InstallPath, kSkinsFolder, kDefaultSkinFolder,
                       kDefaultSkinName, kDefaultSkinExtension);
    // If the default file does not exist the path stays empty, and the search is repeated on the
    // next call that finds the layout not loaded.
    if (PathExists(defaultSkin)) m_skinPath = defaultSkin;
  }
  // A file already set on the layout, for example by LoadSkinFile, wins over m_skinPath.
  if (m_layout->m_skinFile.IsEmpty()) m_layout->SetSkinFile(m_skinPath, false);
  m_layout->LoadSkin(rect, g_isHighDpi, false, false, false);
}

bool CNBConsoleViewCustom::ClampScroll(bool apply) {
  // The outer min keeps the bound at 0 when the content is no larger than the view, which
  // std::clamp needs for a valid range. A view 268 high with content 400 high gives minY -132, so
  // an offset of -150 becomes -132 and one of 10 becomes 0.
  const int minX = std::min(0, cacheWidth - m_contentWidth);
  const int minY = std::min(0, cacheHeight - m_contentHeight);
  const bool xInRange = m_scrollX >= minX && m_scrollX <= 0;
  const bool yInRange = m_scrollY >= minY && m_scrollY <= 0;
  if (!apply) return xInRange || yInRange;
  m_scrollX = std::clamp(m_scrollX, minX, 0);
  m_scrollY = std::clamp(m_scrollY, minY, 0);
  return xInRange && yInRange;
}

// Stores the offsets unchecked; the next Paint that has a bitmap, or a GenerateCache that
// succeeds, clamps them.
void CNBConsoleViewCustom::SetScroll(int x, int y) {
  CAutoLock guard(lock);
  m_scrollX = x;
  m_scrollY = y;
}

void CNBConsoleViewCustom::AppendTouchRegions(CTouchRegionList* outer, const RECT& rect) const {
  if (outer == nullptr) return;
  // With the view's top at 26 and a vertical scroll of -50, dy is -24, so a region at content row
  // 100 lands on window row 76.
  const int dx = rect.left + m_scrollX;
  const int dy = rect.top + m_scrollY;
  for (int i = 0; i < m_touchRegions.GetCount(); ++i) {
    const CTouchRegion& region = *m_touchRegions.GetAt(i);
    CTouchRegion* added = nullptr;
    // A region is taken as a point only when both coordinates are nonzero; otherwise its rectangle
    // counts. A point outside the view is skipped, since it cannot be clipped.
    if (region.pointX != 0 && region.pointY != 0) {
      const int x = region.pointX + dx;
      const int y = region.pointY + dy;
      if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) continue;
      added = outer->AddPoint(x, y, region.location, region.sub);
      if (added == nullptr) return;
      // AddPoint takes only the position, location and sub, so the remaining fields are copied by
      // hand. AddRect receives them as arguments.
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
      // Clipping a region that is scrolled out of view leaves no width or height, and such a
      // region is not passed on.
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
  // The cheap path needs an unchanged size, a bitmap, a clear dirty flag and a loaded skin. The
  // regions are still appended, because their place depends on the current scroll offsets.
  if (!SizeChanged(rect) && m_cache != nullptr && !IsDirty() && (!m_layout || m_layout->m_loaded)) {
    ClampScroll(true);
    AppendTouchRegions(touchRegions, rect);
    return;
  }
  Log(L"CNBConsoleViewCustom::GenerateCache");
  HCURSOR previousCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  // Stored before rendering, since RenderContent draws this location and SetDirty compares reasons
  // with it. Only the first entry of the list is used.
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
  // The view size is the least content size. For a view of 240 by 268, a skin 400 high gives
  // content of 240 by 400, and one 100 high stays at 240 by 268.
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
    // On failure the dirty flag stays as it was and no regions are appended. m_cache is still
    // null, so the next call tries again.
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
  // Rendering fills the list anew; regions left from the previous render would double up.
  m_touchRegions.Clear();
  CWeatherForecast* location = m_location.load();
  SYSTEMTIME shown{};
  bool isDay = true;
  if (location != nullptr) {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    // Two times are kept: now stays in UTC for the day test, while shown is converted to the
    // location's time for the display. Without a location the skin is drawn as by day and gets no
    // time.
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
  // The offsets are 0 or negative, so their negation is the source position in the bitmap: a
  // scroll of -50 starts the copy at row 50.
  BitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, m_cache->hdc, -m_scrollX,
         -m_scrollY, SRCCOPY);
}

void CNBConsoleViewCustom::FreeCache(int, int) {
  CAutoLock guard(lock);
  m_cache.reset();
}

void CNBConsoleViewCustom::OnMinuteTick() {
  CAutoLock guard(lock);
  // Without a bitmap GenerateCache cannot take its cheap path, so the clock is drawn again
  // although the dirty flag is not touched. Skins without a clock keep their bitmap.
  if (m_layout && m_layout->m_showsClock) m_cache.reset();
}

// Takes no lock and works on atomics only, apart from reading the location's index. The reasons
// named in the switch always mark the view.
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
  // Other negative reasons are ignored. From 0 up the reason is a list index: 3 marks the view
  // when its location has index 3 or when it has no location yet, but not when the index is 2.
  if (reason < 0) return;
  const CWeatherForecast* location = m_location.load();
  if (location == nullptr || location->listIndex == reason) dirty.store(true);
}

void CNBConsoleViewCustom::Reset(int reason) {
  SetDirty(true, reason);
  // Tests the flag, not the reason, so a view that was already dirty is reset even for a reason
  // that does not concern it.
  if (!IsDirty()) return;
  CAutoLock guard(lock);
  FreeCache(reason, -1);
  if (m_layout) {
    m_layout->Reset();
    // Reads the layout's file, so it has to come before SetSkinFile replaces that file.
    if (!Contains(m_skinPath, m_layout->m_skinFile)) linkedSkin = false;
    m_layout->SetSkinFile(m_skinPath, false);
  }
  m_contentWidth = m_contentHeight = 0;
  m_scrollX = m_scrollY = 0;
  m_tabLabel.Release();
  m_tabImageName.Release();
  m_tabIconId = -1;
}

bool CNBConsoleViewCustom::HasIconSetChoice(int) {
  // The answer comes from the skin, so it is loaded first if needed. This can happen before the
  // view has its size, and GenerateCache then reloads the skin.
  LoadSkin(viewRect);
  CAutoLock guard(lock);
  return !m_layout || m_layout->m_iconSetChoiceOffered != 0;
}

bool CNBConsoleViewCustom::HasContent(CWeatherForecast* location, int) {
  if (location != nullptr) return true;
  // Loading first lets an empty path become the default skin, so the test below also succeeds for
  // a view that was never given a path, if the default file exists.
  LoadSkin(viewRect);
  CAutoLock guard(lock);
  return PathExists(m_skinPath);
}
