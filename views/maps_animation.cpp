/*
 * Advances one shared animation by timer ticks and turns frame numbers and pointer positions into
 * progress and control zones. A tick either uses up a hold or steps g_animFrameIndex and releases
 * the decoded frame; both ask for a repaint. While a map is found, StepFrame keeps the number in
 * range, and BannerProgress relies on the same wrapping.
 */
#include "views/maps_animation.h"

#include <cmath>

#include "core/auto_lock.h"
#include "platform/win/winuser.h"
#include "weatherdata/location_list.h"

TMyHdc g_animFrameImage;
int g_animFrameIndex = -1;
int g_animHoldTicks = 0;
NBAnimatedMap g_animMap;

namespace {

constexpr int kControlZones = 5;

}  // namespace

void ResetMapsAnimation() {
  g_animFrameImage.Release();
  g_animFrameIndex = -1;
  g_animHoldTicks = 0;
}

CNBMapImage* FindAnimatedMap() {
  const int location = g_animMap.location;
  if (g_Cities == nullptr || location < 0 || location >= g_NumCities || g_Cities[location] == nullptr)
    return nullptr;
  return g_Cities[location]->GetMap(g_animMap.map);
}

void CALLBACK MapAnimationTimerProc(HWND window, UINT, UINT_PTR, DWORD) {
  // With 3 ticks set on arrival at the newest frame, two ticks count 3 to 2 to 1 and the third
  // moves on.
  if (g_animHoldTicks > 1) {
    --g_animHoldTicks;
    InvalidateRect(window, nullptr, FALSE);
    return;
  }
  const int hold = g_animHoldTicks;
  {
    CAutoLock locations(g_csLocations);
    const CNBMapImage* map = FindAnimatedMap();
    // Wrapped here too, so that a series that is not painted meanwhile stays in range.
    g_animFrameIndex =
        map != nullptr ? StepFrame(g_animFrameIndex, 1, map->AnimateTotalImages) : g_animFrameIndex + 1;
    if (hold == 1) {
      g_animHoldTicks = 0;
    } else if (map != nullptr) {
      const int newest = map->GetAnimateCurrent();
      if (newest >= 0 && newest == g_animFrameIndex) g_animHoldTicks = kNewestFrameHoldTicks;
    }
  }
  g_animFrameImage.Release();
  InvalidateRect(window, nullptr, FALSE);
}

int SaneFrameCount(int total) { return total < 1 ? 1 : total; }

double SaneZoom(double zoom) { return std::isfinite(zoom) && zoom > 0.0 ? zoom : 1.0; }

int StepFrame(int frame, int step, int total) {
  // Widened so that frame + step cannot overflow; from frame -1 a step of 1 gives frame 0.
  const long long n = SaneFrameCount(total);
  const long long moved = (static_cast<long long>(frame) + step) % n;
  return static_cast<int>(moved < 0 ? moved + n : moved);
}

double BannerProgress(int frame, int newest, int total) {
  // With total 8 and newest 3, frame 4 gives 0 and frame 3 gives 7 / 8.
  const int n = SaneFrameCount(total);
  return static_cast<double>(StepFrame(frame, -newest - 1, n)) / n;
}

int ControlStripZone(int x, int zonesLeft, int controlWidth) {
  const int zoneWidth = controlWidth / kControlZones;
  if (x < zonesLeft || zoneWidth < 1) return 0;
  const int zone = (x - zonesLeft) / zoneWidth + 1;
  return zone > kControlZones ? kControlZones + 1 : zone;
}
