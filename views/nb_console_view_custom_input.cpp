// The custom view's input: taps through the touch regions of the last render, drags, the keys'
// scrolling and the focus they move between touch objects, and pressing the focused object.
#include "core/auto_lock.h"
#include "core/debug_log.h"
#include "core/nimbrel_options.h"
#include "core/shell_state.h"
#include "core/window_messages.h"
#include "platform/sys/system_time.h"
#include "platform/win/winuser.h"
#include "skin/skin_commands.h"
#include "skin/skin_layout.h"
#include "skin/skin_object_nested.h"
#include "skin/skin_object_subview.h"
#include "views/nb_console_view_custom.h"
#include "views/nb_console_view_custom_internal.h"

using custom_view::Contains;

namespace {

constexpr int kKeyScrollStepPx = 10;
constexpr int kNoNestedPage = 255;

enum KeyDirection { kKeyUp = 1, kKeyDown = 2, kKeyLeft = 3, kKeyRight = 4 };

// Touch region types that the main window handles from its own list.
constexpr int kRegionSettings = 1;
constexpr int kRegionRefresh = 5;
constexpr int kRegionCommand = 6;
constexpr int kRegionReload = 8;

int KeyStep(int dpi) { return g_dpiBase > 0 ? (kKeyScrollStepPx * dpi + 48) / 96 : kKeyScrollStepPx; }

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

// The press search covers a layout's sub-views and conditionals; a touch object on the page that
// a nested window shows is pressed on that page (whose command switches its ancestors too).
bool PressTouchObject(CSkinLayout* layout, int object) {
  if (ObjectHasBeenPressed(layout, object)) return true;
  for (const auto& window : layout->m_nestedWindows) {
    if (!window || window->m_currentPage < 0 ||
        window->m_currentPage >= static_cast<int>(window->m_pages.size()))
      continue;
    CSkinLayout* page = window->m_pages[window->m_currentPage].get();
    if (page && PressTouchObject(page, object)) return true;
  }
  return false;
}

}  // namespace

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
  {
    CAutoLock guard(lock);
    const CTouchRegion* hit = m_touchRegions.HitTest(point.x - m_scrollX, point.y - m_scrollY, &type, &object,
                                                     &tab, &location, nullptr, nullptr, nullptr);
    if (hit == nullptr) return true;
  }
  switch (type) {
    case kRegionSettings:
    case kRegionRefresh:
    case kRegionReload:
      return false;
    case kRegionCommand:
      return OnCommandRegion(window, object, handled);
    default:
      return OnPageOrTabRegion(window, object, tab, location);
  }
}

bool CNBConsoleViewCustom::OnCommandRegion(HWND window, int object, bool* handled) {
  CAutoLock guard(lock);
  // The region's text is the command as the last paint expanded it; the object's command runs as
  // the skin wrote it instead, so a token's value can never become the program or file it names.
  if (m_layout && object >= 0 && PressTouchObject(m_layout.get(), object)) {
    const CSharedString noted = m_layout->m_skinFile;
    Reset(-1);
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
      g_customFocusObject = m_layout->FindEdgeTouchObject(false);
    }
    if (g_customFocusObject == before) {
      g_customFocusObject = m_layout->FindNextTouchObject(g_customFocusObject, false);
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
      g_customFocusObject = m_layout->FindEdgeTouchObject(true);
    } else {
      g_customFocusObject = m_layout->FindNextTouchObject(g_customFocusObject, true);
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
