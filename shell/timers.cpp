/*
 * Handles the window's timer ticks and refreshes the data-age states of the selected location.
 * OnTimer compares a tick with the stored ids, where 0 means not running, and passes it to a
 * handler. The blink handler flips g_updateIndicatorState until it finds 0 there, then stops its
 * own timer. The minute handler does its work only when the clock shows a new minute, and then
 * restarts its timer with the long period.
 */
#include "shell/timers.h"

#include "core/auto_lock.h"
#include "core/update_policy.h"
#include "platform/sys/system_time.h"
#include "shell/paint.h"
#include "shell/view_list.h"
#include "views/nb_console_view.h"
#include "weatherdata/location_list.h"

UINT_PTR g_minuteTimer = 0;
UINT_PTR g_blinkTimer = 0;
UINT_PTR g_penTimer = 0;
SYSTEMTIME g_minuteTickTime{};
int g_updateIndicatorState = 0;

namespace {

void OnBlinkTimer(HWND window) {
  if (g_updateIndicatorState != 0) {
    // Lit goes to dark, and any other running state goes to lit.
    g_updateIndicatorState = g_updateIndicatorState == 1 ? 2 : 1;
    InvalidateRect(window, &g_indicatorRect, FALSE);
    return;
  }
  KillTimer(window, g_blinkTimer);
  g_blinkTimer = 0;
}

void OnMinuteTimer(HWND window) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // The hour is compared too, since 10:05 and 11:05 have the same minute.
  if (now.wHour != g_minuteTickTime.wHour || now.wMinute != g_minuteTickTime.wMinute) {
    {
      // Held for the view loop only; the age update below takes the lock itself.
      CAutoLock locations(g_csLocations);
      for (int i = 0; i < g_viewCount; ++i) {
        if (g_views[i] != nullptr) g_views[i]->OnMinuteTick();
      }
    }
    if (g_titleShowsTime) DropTitleBackBuffer();
    UpdateSelectedLocationAgeStates(window);
    InvalidateRect(window, nullptr, FALSE);
    // Restarting here counts the full period from a tick that has just seen the minute change, so
    // later ticks stay close to it.
    KillTimer(window, g_minuteTimer);
    g_minuteTimer = SetTimer(window, kMinuteTimerId, kMinuteTimerMs, nullptr);
    CheckIfUpdateRequired();
  }
  g_minuteTickTime = now;
}

}  // namespace

bool OnTimer(HWND window, UINT_PTR timer) {
  if (g_blinkTimer != 0 && timer == g_blinkTimer) {
    OnBlinkTimer(window);
    return true;
  }
  if (g_minuteTimer != 0 && timer == g_minuteTimer) {
    OnMinuteTimer(window);
    return true;
  }
  // Runs once and returns false, so the caller sees this tick as not handled.
  if (g_penTimer != 0 && timer == g_penTimer) {
    KillTimer(window, g_penTimer);
    g_penTimer = 0;
  }
  return false;
}

void StartBlinkTimer(HWND window) {
  if (g_blinkTimer == 0) g_blinkTimer = SetTimer(window, kBlinkTimerId, kBlinkTimerMs, nullptr);
}

void UpdateSelectedLocationAgeStates(HWND window) {
  CAutoLock locations(g_csLocations);
  const int selected = g_CurrentSelectedCity;
  if (!IsCityActive(selected)) return;
  CWeatherForecast* location = g_Cities[selected];
  SYSTEMTIME now{};
  GetSystemTime(&now);
  const int states[4] = {location->GetCurrentConditionsState(now, true), location->GetForecastState(now),
                         location->GetImagesState(now), location->GetHistoricalState(now)};
  bool changed = false;
  for (int i = 0; i < 4; ++i) {
    changed = changed || location->ageStates[i] != states[i];
    location->ageStates[i] = states[i];
  }
  // The call stands on the left of || so that it runs even when an age state has already changed.
  changed = location->CheckDayNightChange() || changed;
  CNBConsoleView* view = CurrentView();
  if (changed && view != nullptr) {
    view->FreeCache(selected, g_curItem);
    view->Invalidate(g_curItem, window, nullptr, false);
  }
}

void KillShellTimers() {
  if (g_minuteTimer != 0) KillTimer(g_hWnd, g_minuteTimer);
  if (g_blinkTimer != 0) KillTimer(g_hWnd, g_blinkTimer);
  g_minuteTimer = 0;
  g_blinkTimer = 0;
}
