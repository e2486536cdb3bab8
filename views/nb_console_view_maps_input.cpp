// The maps view's titles and tab, its keys, the stylus (banner controls, the strip, panning), the
// animation controls and the tab menu.
#include <algorithm>

#include "core/auto_lock.h"
#include "core/language.h"
#include "core/option_store.h"
#include "core/processes.h"
#include "core/string_ids.h"
#include "core/update_options.h"
#include "core/update_policy.h"
#include "core/updater_contract.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "graphics/resource_ids.h"
#include "platform/sys/wformat.h"
#include "platform/win/menu.h"
#include "platform/win/msgbox.h"
#include "views/maps_animation.h"
#include "views/maps_view_geometry.h"
#include "views/nb_console_view_maps.h"
#include "weatherdata/location_list.h"
#include "weatherdata/nb_map_image.h"

namespace {

constexpr double kZoomInFactor = 1.05;
constexpr double kZoomOutFactor = 0.9523809523809523;
constexpr int kPanStepPx = 20;
constexpr int kZoomShiftPx = 5;

// The right and bottom edges are outside, so a point on the border of two touching rectangles
// belongs to one of them only.
bool Inside(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

// ---- title and tab -----------------------------------------------------------------------------

bool CNBConsoleViewMaps::GetTitle(int, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime,
                                  int& iconIndex, CSharedString& iconFile, int& rightIconIndex) {
  CSharedString label;
  LoadStringResToString(IDS_TAB_MAPS, label);
  {
    CAutoLock locations(g_csLocations);
    const CWeatherForecast* location = HeldLocation();
    // Without a held location the title is the bare label. The lock covers just this read of the
    // name.
    title = location != nullptr ? location->CityName + L" " + label : label;
  }
  LoadStringResToString(IDS_MAPS_TITLE, subtitle);
  titleShowsTime = false;
  iconIndex = IDR_VIEW_MAPS;
  iconFile.Release();
  rightIconIndex = -1;
  return true;
}

bool CNBConsoleViewMaps::GetTabLabel(CSharedString& label) {
  LoadStringResToString(IDS_TAB_MAPS, label);
  return true;
}

bool CNBConsoleViewMaps::GetTabIconId(int& id) {
  id = IDR_VIEW_MAPS;
  return true;
}

bool CNBConsoleViewMaps::GetTabImageName(CSharedString& name) {
  name = L"maps_tab";
  return true;
}

bool CNBConsoleViewMaps::ShowsTopHeadingBar(int) { return !fullScreen; }
bool CNBConsoleViewMaps::ShowsTabStrip(int) { return !fullScreen; }
bool CNBConsoleViewMaps::HasLocationMenu() { return !fullScreen; }

// ---- keys --------------------------------------------------------------------------------------

bool CNBConsoleViewMaps::ZoomOrPan(int dy, bool zoomIn) {
  CAutoLock locations(g_csLocations);
  CNBMapImage* map = HeldSelectedMap();
  if (map == nullptr) return false;
  double zoom = SaneZoom(map->DisplayZoom);
  if (fullScreen) {
    // The pan step is divided by the zoom, so the picture moves about equally far on screen at any
    // zoom. With a scaled step of 20 and zoom 2, DisplayY changes by 10.
    map->DisplayY += static_cast<int>(dy * MapsPxY(kPanStepPx) / zoom);
  } else {
    zoom *= zoomIn ? kZoomInFactor : kZoomOutFactor;
    const int shift = zoomIn ? -1 : 1;
    // The zoom has already been multiplied here, so the shift is worked out at the new zoom. From
    // 1.0 to 1.05 with a scaled shift of 5, 5 / 1.05 is cut to 4 and both offsets drop by 4;
    // zooming out adds instead.
    map->DisplayX += shift * static_cast<int>(MapsPxX(kZoomShiftPx) / zoom);
    map->DisplayY += shift * static_cast<int>(MapsPxY(kZoomShiftPx) / zoom);
    map->DisplayZoom = zoom;
  }
  // The rendered picture shows the old position and zoom, so it has to go after any change to
  // them.
  DropRenderedMap();
  return true;
}

// Adds the distances as they are given. NavigateLeft and NavigateRight have already divided theirs
// by the zoom.
bool CNBConsoleViewMaps::PanBy(int dx, int dy) {
  CAutoLock locations(g_csLocations);
  CNBMapImage* map = HeldSelectedMap();
  if (map == nullptr) return false;
  map->DisplayX += dx;
  map->DisplayY += dy;
  DropRenderedMap();
  return true;
}

// The new map is only reported through item; m_selectedMap is not changed here, so the caller has
// to apply the choice. False means there is no enabled map in that direction, and item is then
// untouched.
bool CNBConsoleViewMaps::SelectNeighbourMap(int* item, int direction) {
  CAutoLock locations(g_csLocations);
  const int next = NeighbourEnabledMap(HeldLocation(), m_selectedMap, direction);
  DropRenderedMap();
  if (next < 0) return false;
  if (item != nullptr) *item = next;
  return true;
}

// The vertical keys zoom in the normal view and pan in full screen; both arguments are passed, and
// ZoomOrPan uses the one that fits.
bool CNBConsoleViewMaps::NavigateUp(int*, int) { return ZoomOrPan(-1, true); }
bool CNBConsoleViewMaps::NavigateDown(int*, int) { return ZoomOrPan(1, false); }

bool CNBConsoleViewMaps::NavigateLeft(int* item, int) {
  if (!fullScreen) return SelectNeighbourMap(item, -1);
  CAutoLock locations(g_csLocations);
  const CNBMapImage* map = HeldSelectedMap();
  // The lock stays held from reading the zoom until PanBy, which takes it again, has moved the
  // map, so both steps see the same map.
  return map != nullptr && PanBy(-static_cast<int>(MapsPxX(kPanStepPx) / SaneZoom(map->DisplayZoom)), 0);
}

bool CNBConsoleViewMaps::NavigateRight(int* item, int) {
  if (!fullScreen) return SelectNeighbourMap(item, 1);
  CAutoLock locations(g_csLocations);
  const CNBMapImage* map = HeldSelectedMap();
  return map != nullptr && PanBy(static_cast<int>(MapsPxX(kPanStepPx) / SaneZoom(map->DisplayZoom)), 0);
}

bool CNBConsoleViewMaps::Action(HWND window, int*) {
  ToggleFullScreenWithHint(window);
  DropRenderedMap();
  return true;
}

// The tab menu's "next frame" (31680) reaches here first, as the shell's Next: an animated map
// steps a frame whatever the option says.
bool CNBConsoleViewMaps::Next(int* item) {
  bool animates = false;
  {
    CAutoLock locations(g_csLocations);
    animates = SelectedMapAnimates();
  }
  if (animates) {
    MoveFrame(FrameMove::Forward);
    return true;
  }
  if ((g_viewSettings.BXViewSettings & kViewSettingNextStepsFrames) == 0) return false;
  StopAnimation();
  DropRenderedMap();
  // In full screen NavigateRight would pan the map, so it is skipped and the command simply counts
  // as done.
  return fullScreen || NavigateRight(item, 0);
}

void CNBConsoleViewMaps::ToggleFullScreenWithHint(HWND window) {
  // The hint appears only on the way into full screen. No sets the bit that suppresses it next
  // time, but the mode changes whichever button is pressed.
  if (!fullScreen && (g_viewSettings.BXViewSettings2 & kViewSetting2NoFullScreenHint) == 0) {
    CSharedString hint;
    LoadStringResToString(IDS_FULL_SCREEN_HINT, hint);
    if (MessageBoxW(window, hint, L"Nimbrel", MB_YESNO | MB_ICONQUESTION) == IDNO)
      g_viewSettings.BXViewSettings2 |= kViewSetting2NoFullScreenHint;
  }
  fullScreen = !fullScreen;
}

// ---- animation ---------------------------------------------------------------------------------

void CNBConsoleViewMaps::StopAnimation() {
  if (m_animationTimer != 0) KillTimer(m_mainWindow, m_animationTimer);
  // A timer id of 0 is what the rest of the class reads as not playing, for instance the Play and
  // Stop menu entries.
  m_animationTimer = 0;
  g_animHoldTicks = 0;
}

void CNBConsoleViewMaps::StartAnimation() {
  // The animated map is kept as location and map index in a global, because the timer procedure is
  // a plain callback. A timer already running goes on at its own pace.
  g_animMap = NBAnimatedMap{m_locationIndex, m_selectedMap};
  g_animHoldTicks = 0;
  if (m_animationTimer == 0) RestartAnimationTimer();
}

void CNBConsoleViewMaps::RestartAnimationTimer() {
  if (m_animationTimer != 0) KillTimer(m_mainWindow, m_animationTimer);
  // Keeps the interval at 1 ms or more. A negative setting cast straight to UINT would turn into a
  // huge delay.
  const UINT delay = static_cast<UINT>(std::max(g_viewSettings.AnimatedDelay, 1));
  m_animationTimer = SetTimer(m_mainWindow, kMapAnimationTimerId, delay, &MapAnimationTimerProc);
}

void CNBConsoleViewMaps::MoveFrame(FrameMove move) {
  // Playback stops first, otherwise the next timer tick could step away from the frame just
  // chosen.
  StopAnimation();
  {
    CAutoLock locations(g_csLocations);
    const CNBMapImage* map = HeldSelectedMap();
    // Without a map a single frame and no newest one are assumed, so StepFrame still gets defined
    // input.
    const int total = map != nullptr ? map->AnimateTotalImages : 1;
    const int newest = map != nullptr ? map->GetAnimateCurrent() : -1;
    switch (move) {
      case FrameMove::Back:
        g_animFrameIndex = StepFrame(g_animFrameIndex, -1, total);
        break;
      case FrameMove::Forward:
        g_animFrameIndex = StepFrame(g_animFrameIndex, 1, total);
        break;
      case FrameMove::Oldest:
        // The frames form a ring in which the one after the newest is the oldest. With 6 frames
        // and the newest at 2, the oldest is one step on from 2.
        g_animFrameIndex = StepFrame(newest, 1, total);
        break;
      case FrameMove::Newest:
        g_animFrameIndex = StepFrame(newest, 0, total);
        break;
    }
  }
  CAutoLock guard(lock);
  // The loaded picture belongs to the previous frame index. The view lock is taken only after the
  // location lock has been released.
  g_animFrameImage.Release();
}

// ---- stylus ------------------------------------------------------------------------------------

bool CNBConsoleViewMaps::OnControlStripPress(POINT point, bool* handled) {
  const TMyHdc* control = m_controlImages[0];
  // The first control image also supplies the width that ControlStripZone uses, so without a valid
  // one a press cannot be assigned to a button.
  if (!m_showsBanner || control == nullptr || !control->IsValid() || !Inside(m_bannerRect, point))
    return false;
  {
    CAutoLock locations(g_csLocations);
    if (!SelectedMapAnimates()) return false;
  }
  // The buttons start where the banner text ends, hence the text width is added to the left edge.
  const int zone = ControlStripZone(point.x, m_bannerRect.left + m_bannerTextWidth, control->width);
  switch (zone) {
    case 1:
      if (m_animationTimer != 0) {
        StopAnimation();
      } else {
        StartAnimation();
      }
      {
        CAutoLock guard(lock);
        g_animFrameImage.Release();
      }
      break;
    case 2:
      MoveFrame(FrameMove::Back);
      break;
    case 3:
      MoveFrame(FrameMove::Forward);
      break;
    case 4:
      MoveFrame(FrameMove::Oldest);
      break;
    case 5:
      MoveFrame(FrameMove::Newest);
      break;
    default:
      // A press on the banner outside the buttons is not consumed; handled stays as it was and
      // OnStylusDown tries the strip next.
      return false;
  }
  if (handled != nullptr) *handled = true;
  return true;
}

// Only the drawn strip picks maps: a press right of its end pans, and a cell without a map keeps
// the map shown (an item of -1 would select the first map).
bool CNBConsoleViewMaps::OnStripPress(POINT point, int* item, bool* handled) {
  if (fullScreen || !m_strip.IsValid() || point.x <= m_stripX || point.y <= m_stripY) return false;
  const int cell = ThumbnailCell();
  // The strip picture is drawn from the first visible thumbnail on. At width 300 with cells of 60
  // and 2 scrolled out, 180 remain visible, so a press 190 from its left edge is not on it. The
  // min keeps the result from going below 0.
  const int drawn = m_strip.width - std::min(m_firstVisibleThumbnail * cell, m_strip.width);
  if (point.x >= m_stripX + drawn) return false;
  CAutoLock locations(g_csLocations);
  // The position gives a rank among the enabled maps. With cells of 60 and 2 scrolled out, a press
  // 70 from the left is cell 1 and therefore rank 3.
  const int map = EnabledMapAtRank(HeldLocation(), m_firstVisibleThumbnail + (point.x - m_stripX) / cell);
  if (map >= 0 && item != nullptr) *item = map;
  DropRenderedMap();
  if (handled != nullptr) *handled = true;
  return true;
}

bool CNBConsoleViewMaps::OnStylusDown(HWND window, POINT point, int* item, bool* handled) {
  // Order matters: buttons and thumbnails get the press first, and only one that neither takes is
  // passed to the base class and stops the animation.
  if (OnControlStripPress(point, handled)) return true;
  if (OnStripPress(point, item, handled)) return true;
  CNBConsoleView::OnStylusDown(window, point, item, handled);
  StopAnimation();
  return true;
}

bool CNBConsoleViewMaps::OnStylusMove(HWND, POINT point, int*) {
  if (!tracking) return false;
  if (point.x == lastPoint.x && point.y == lastPoint.y) return true;
  PanBy(point.x - lastPoint.x, point.y - lastPoint.y);
  // Moving the reference point makes each move add just the new distance: x going 100, 110, 125
  // pans by 10 and then 15.
  lastPoint = point;
  return true;
}

bool CNBConsoleViewMaps::OnStylusUp(HWND window, POINT point, int* item) {
  // The last stretch up to the release point is panned before tracking ends, since OnStylusMove
  // does nothing once it is false.
  OnStylusMove(window, point, item);
  tracking = false;
  return true;
}

// ---- tab menu ----------------------------------------------------------------------------------

bool CNBConsoleViewMaps::BuildTabMenu(int, HMENU menu) {
  if (menu == nullptr) return false;
  AppendMenuString(IDS_MENU_FULL_SCREEN, menu, fullScreen, false, nullptr);
  AppendMenuString(IDS_MENU_DOWNLOAD_MAP, menu, false, false, nullptr);
  bool animates = false;
  {
    CAutoLock locations(g_csLocations);
    animates = SelectedMapAnimates();
  }
  // A map that does not animate gets just the two entries above.
  if (!animates) return true;
  AppendMenuString(IDS_MENU_PLAY, menu, m_animationTimer != 0, false, nullptr);
  AppendMenuString(IDS_MENU_STOP, menu, m_animationTimer == 0, false, nullptr);
  AppendMenuString(IDS_SOFTKEY_NEXT, menu, false, false, nullptr);
  AppendMenuString(IDS_MENU_PREVIOUS, menu, false, false, nullptr);
  AppendMenuString(IDS_MENU_OLDEST, menu, false, false, nullptr);
  AppendMenuString(IDS_MENU_NEWEST, menu, false, false, nullptr);
  HMENU delays = CreatePopupMenu();
  if (delays == nullptr) return true;
  for (int i = 0; i < kMapsDelayMenuItems; ++i) {
    // Entry i stands for i + 1 steps, so the first is one step and not 0 ms. OnTabMenuCommand
    // reverses this mapping, so the two must be changed together.
    const int ms = (i + 1) * kMapsDelayStepMs;
    wchar_t caption[32];
    plat::Format(caption, 32, L"%d ms", ms);
    AppendMenuW(delays, MF_STRING | (ms == g_viewSettings.AnimatedDelay ? MF_CHECKED : MF_UNCHECKED),
                kMapsCommandDelayFirst + i, caption);
  }
  // An attached submenu is destroyed along with its parent menu. One that could not be attached
  // has no owner and must be destroyed here.
  if (!AppendMenuString(IDS_MENU_ANIMATION_DELAY, menu, false, false, delays)) DestroyMenu(delays);
  return true;
}

void CNBConsoleViewMaps::StartUpdaterForMap() {
  int location = -1;
  {
    CAutoLock locations(g_csLocations);
    if (HeldLocation() == nullptr) return;
    location = m_locationIndex;
  }
  wchar_t arguments[32];
  // The updater receives the location index and then the map index, for example "2 5".
  plat::Format(arguments, 32, L"%d %d", location, m_selectedMap);
  // The download is marked running only when the updater was really started.
  if (!StartUpdater(NB_SW_MANUALDOWNLOADMAP, arguments, true)) return;
  BroadcastUpdateProcessStarted();
  // Set before m_NB_Msg_Updating goes out, so that a receiver checking the flag finds the update
  // running.
  g_updateRunning = true;
  BroadcastNimbrelMessage(m_NB_Msg_Updating, 0, 0);
}

bool CNBConsoleViewMaps::OnTabMenuCommand(int, HWND window, WPARAM wParam, LPARAM) {
  const UINT command = LOWORD(wParam);
  if (command >= kMapsCommandDelayFirst && command <= kMapsCommandDelayLast) {
    // Subtracting one less than the first id turns the first entry into 1 step and the second into
    // 2, matching the captions built in BuildTabMenu.
    g_viewSettings.AnimatedDelay =
        static_cast<int>(command - (kMapsCommandDelayFirst - 1)) * kMapsDelayStepMs;
    WriteOptionDword(NB_REG_KEY_BREVIX, L"AnimatedDelay", static_cast<DWORD>(g_viewSettings.AnimatedDelay));
    // A running timer keeps its old interval, so it is replaced for the new delay to take effect
    // at once. A stopped animation stays stopped.
    if (m_animationTimer != 0) RestartAnimationTimer();
    return true;
  }
  // The string ids used for the menu entries serve as command ids too, so the cases must match
  // what BuildTabMenu appends.
  switch (command) {
    case IDS_MENU_PLAY: {
      CAutoLock locations(g_csLocations);
      CWeatherForecast* location = HeldLocation();
      // Play is ignored for a disabled map or a missing location, yet the command still counts as
      // handled.
      if (location != nullptr && location->IsMapEnabled(m_selectedMap)) StartAnimation();
      return true;
    }
    case IDS_MENU_STOP:
      StopAnimation();
      return true;
    case IDS_SOFTKEY_NEXT:
      MoveFrame(FrameMove::Forward);
      return true;
    case IDS_MENU_PREVIOUS:
      MoveFrame(FrameMove::Back);
      return true;
    case IDS_MENU_OLDEST:
      MoveFrame(FrameMove::Oldest);
      return true;
    case IDS_MENU_NEWEST:
      MoveFrame(FrameMove::Newest);
      return true;
    case IDS_MENU_FULL_SCREEN:
      ToggleFullScreenWithHint(window);
      DropRenderedMap();
      return true;
    case IDS_MENU_DOWNLOAD_MAP:
      StartUpdaterForMap();
      return true;
    default:
      return false;
  }
}
