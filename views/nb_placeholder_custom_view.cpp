/*
 * Holds two paths, the skin chosen and the skin the layout shows, and paints the second one's file
 * name under the tab label. The first GenerateCache adopts the chosen path as the loaded one;
 * after that only LoadSkinFile changes it. The base class does the rendering and calls back into
 * Caption for the text.
 */
#include "views/nb_placeholder_custom_view.h"

#include <cwchar>

#include "core/auto_lock.h"
#include "core/connection_state.h"
#include "views/view_factory.h"

CNBPlaceholderCustomView::CNBPlaceholderCustomView() : CNBPlaceholderView(kViewKindCustom) {}

void CNBPlaceholderCustomView::GenerateCache(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect,
                                             int* item, bool landscape, CWeatherForecast** locations,
                                             int count, CTouchRegionList* touchRegions) {
  {
    // This block ends the guard before the base call, which takes the lock for itself.
    CAutoLock guard(lock);
    // This runs once at most. If LoadSkinFile came before the first cache, the layout already
    // exists and its file is kept.
    if (!m_hasLayout) {
      m_hasLayout = true;
      m_loadedSkin = m_skinPath;
    }
  }
  CNBPlaceholderView::GenerateCache(instance, window, dc, viewRect, item, landscape, locations, count,
                                    touchRegions);
}

bool CNBPlaceholderCustomView::HasContent(CWeatherForecast* location, int) {
  if (location != nullptr) return true;
  CAutoLock guard(lock);
  return PathExists(m_skinPath);
}

void CNBPlaceholderCustomView::SetSkinPath(const wchar_t* path) {
  CAutoLock guard(lock);
  // Null is stored as an empty path. Nothing is marked dirty, because the picture shows
  // m_loadedSkin and that has not changed.
  m_skinPath = path != nullptr ? path : L"";
}

const wchar_t* CNBPlaceholderCustomView::GetSkinPath() const { return m_skinPath; }

bool CNBPlaceholderCustomView::HasSkinLayout() const { return m_hasLayout; }

void CNBPlaceholderCustomView::LoadSkinFile(const wchar_t* path, const RECT&, bool) {
  CAutoLock guard(lock);
  m_loadedSkin = path != nullptr ? path : L"";
  m_hasLayout = true;
  // Without the dirty mark the base GenerateCache would keep its picture, with the old file name,
  // as long as the size stays the same.
  SetDirty(true, kChangeEverythingOwn);
}

CSharedString CNBPlaceholderCustomView::Caption() {
  CSharedString caption = CNBPlaceholderView::Caption();
  // RenderCache calls this while GenerateCache already holds the lock, so the lock must let one
  // thread take it twice.
  CAutoLock guard(lock);
  const wchar_t* file = m_loadedSkin;
  // "Skins\day.nbc" gives "day.nbc", and a path without a backslash is used whole. An empty path,
  // or one ending in a backslash, leaves the label alone.
  if (const wchar_t* slash = std::wcsrchr(file, L'\\')) file = slash + 1;
  if (*file != L'\0') {
    caption += L"\n";
    caption += file;
  }
  return caption;
}
