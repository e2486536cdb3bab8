// The data worker thread.
//
// States: starting (the location list loads and the start location is selected), stepping
// through a pass (one location a step), waiting between passes (on g_workerEvent, at most
// 10 minutes), stopped. Every wake runs one whole pass; a requested location is taken at the
// first step after the request, and the pass position then moves on as if it had been taken.
//
// A pass: g_workerRoundIndex is -1 between passes; each step takes the priority location when it
// is active, else the location at the round index (-1 names none), and reloads it under
// g_csLocations when the registry holds newer data; then the round index moves on by one, and
// at the location count the pass ends. A request that moves the round index while a step runs
// is kept: the step only moves the index on from the value it took.
//
// Invariants:
// - The worker touches location objects and the view list only while it holds g_csLocations;
//   the UI thread builds and destroys the view list under the same lock.
// - The option records and notification events are re-read on the UI thread, under
//   g_csLocations (shell/option_reload.h); the worker only reloads the location list.
// - The run flag is tested between the steps of a pass, before the list reload and inside the
//   wait for the updater to configure default locations; the waits end when it is cleared. No
//   thread is ever cancelled: a worker that does not end in time ends the process instead.
#include "shell/data_worker.h"

#include <cstdlib>

#include "core/auto_lock.h"
#include "core/debug_log.h"
#include "core/msg_wait.h"
#include "core/view_settings.h"
#include "platform/ipc/sync.h"
#include "platform/ipc/thread.h"
#include "platform/sys/system_time.h"
#include "shell/command_line.h"
#include "shell/option_reload.h"
#include "shell/view_list.h"
#include "views/nb_console_view.h"
#include "weatherdata/earthquake_list.h"
#include "weatherdata/location_list.h"

HANDLE g_workerThread = nullptr;
HANDLE g_workerEvent = nullptr;
std::atomic<bool> g_workerRun{false};
std::atomic<bool> g_workerAlive{false};
std::atomic<bool> g_workerReloadOptions{false};
std::atomic<int> g_workerPriorityLocation{-1};
std::atomic<int> g_workerRoundIndex{-1};

namespace {

constexpr DWORD kNoEventSleepMs = 1000;
constexpr DWORD kSleepSliceMs = 50;
constexpr DWORD kLogFlushMs = 1000;

std::atomic<DWORD> g_workerThreadId{0};

void EndProcessForStuckWorker() {
  Log(L"Brevix data worker thread did not stop - saving the view settings and ending");
  g_viewSettings.Save();
  g_debugLog.Flush(kLogFlushMs);
  std::_Exit(0);
}

std::atomic<StuckWorkerHandler> g_stuckHandler{&EndProcessForStuckWorker};

// Caller holds g_csLocations.
void MarkCurrentViewChanged(int index) {
  CNBConsoleView* view = CurrentView();
  if (view == nullptr) return;
  view->SetDirty(true, index);
  if (!view->ShowsAllLocations() && index == g_CurrentSelectedCity) {
    view->Invalidate(g_curItem, g_hWnd, nullptr, false);
  }
}

void LoadLocationIfNewer(int index) {
  CAutoLock locations(g_csLocations);
  if (!IsCityActive(index)) return;
  CWeatherForecast* location = g_Cities[index];
  if (!location->IsThereAlreadyNewerDataAvailableWhichWeHaveNotLoaded()) return;
  location->LoadWeatherData(false);
  SYSTEMTIME now{};
  GetSystemTime(&now);
  location->CalcSunTimes(now);
  location->CheckDayNightChange();
  Log(L"Brevix data worker thread - loaded %d", index);
  MarkCurrentViewChanged(index);
}

void ReloadLocationList() {
  LoadCityIDs();
  g_workerRoundIndex = 0;
  g_workerPriorityLocation = -1;
}

int LocationCount() {
  CAutoLock locations(g_csLocations);
  return g_NumCities;
}

}  // namespace

void DataWorkerSleep(DWORD ms) {
  if (GetCurrentThreadId() != g_workerThreadId.load()) {
    Sleep(ms);
    return;
  }
  for (DWORD slept = 0; slept < ms && g_workerRun.load(); slept += kSleepSliceMs) Sleep(kSleepSliceMs);
}

void DataWorkerStart() {
  Log(L"Brevix data worker thread started");
  g_workerAlive = true;
  LoadCityIDs();
  const int start = g_cmdLineLocation >= 0 ? g_cmdLineLocation : GetHomeCityIndex();
  g_workerPriorityLocation = SelectCity(start);
}

WorkerStep DataWorkerStep() {
  if (!g_workerRun) return WorkerStep::Stop;
  if (g_workerReloadOptions.exchange(false)) {
    if (!g_workerRun) return WorkerStep::Stop;
    try {
      ReloadLocationList();
    } catch (...) {
      Log(L"Brevix data worker thread - reloading the locations failed");
    }
  }

  const int priority = g_workerPriorityLocation;
  const int round = g_workerRoundIndex;
  int chosen = round;
  if (IsCityActive(priority)) {
    chosen = priority;
    int expected = priority;
    g_workerPriorityLocation.compare_exchange_strong(expected, -1);
  }
  try {
    LoadLocationIfNewer(chosen);
  } catch (...) {
    Log(L"Brevix data worker thread - loading %d failed", chosen);
  }
  if (!g_workerRun) return WorkerStep::Stop;

  int expected = round;
  g_workerRoundIndex.compare_exchange_strong(expected, round + 1);
  int now = g_workerRoundIndex;
  if (now < LocationCount()) return WorkerStep::Continue;
  g_workerRoundIndex.compare_exchange_strong(now, -1);
  return WorkerStep::PassEnded;
}

DWORD DataWorkerThread(LPVOID) {
  g_workerThreadId = GetCurrentThreadId();
  DataWorkerStart();
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
  for (;;) {
    const WorkerStep step = DataWorkerStep();
    if (step == WorkerStep::Stop) break;
    if (step == WorkerStep::Continue) continue;
    if (g_workerEvent != nullptr) {
      WindowsFriendlyMsgWait(nullptr, &g_workerRun, g_workerEvent, kWorkerPassWaitMs);
    } else {
      Sleep(kNoEventSleepMs);
    }
  }
  Log(L"Brevix data worker thread stopping");
  g_workerAlive = false;
  return 0;
}

void StartDataWorkerThread() {
  if (g_workerThread != nullptr) return;
  g_workerRun = true;
  if (g_workerEvent == nullptr) g_workerEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  g_workerThread = CreateThread(nullptr, kWorkerStackBytes, &DataWorkerThread, nullptr,
                                STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
}

void WakeDataWorker() {
  if (g_workerEvent != nullptr) SetEvent(g_workerEvent);
}

void OnReloadWeatherData(int request) {
  switch (request) {
    case kReloadOptions:
      ReloadOptionRecords();
      g_workerReloadOptions = true;
      break;
    case kReloadImagesAndMaps:
      if (CNBConsoleView* view = CurrentView()) {
        view->Reset(kChangeImagesAndMaps);
        view->Invalidate(g_curItem, g_hWnd, nullptr, false);
      }
      break;
    case kReloadEarthquakes:
      LoadEarthquakes(g_earthquakes);
      break;
    case kReloadAlerts:
      break;
    case kReloadAllWhole:
    case kReloadAll:
      g_workerRoundIndex = 0;
      break;
    default:
      // A negative value names no location: a plain wake.
      g_workerPriorityLocation = request;
      break;
  }
  WakeDataWorker();
}

void SetStuckWorkerHandler(StuckWorkerHandler handler) {
  g_stuckHandler.store(handler != nullptr ? handler : &EndProcessForStuckWorker);
}

bool StopDataWorkerThread() {
  bool ended = true;
  if (g_workerThread != nullptr) {
    g_workerRun = false;
    WakeDataWorker();
    const DWORD limit = g_workerEvent != nullptr ? kWorkerStopWaitMs : 0;
    ended = WaitForSingleObject(g_workerThread, limit) == WAIT_OBJECT_0;
    if (!ended) {
      g_stuckHandler.load()();
      // A handler that returns has let the worker go on: it ends by itself now.
      WaitForSingleObject(g_workerThread, INFINITE);
    }
    CloseHandle(g_workerThread);
  }
  if (g_workerEvent != nullptr) CloseHandle(g_workerEvent);
  g_workerAlive = false;
  g_workerThread = nullptr;
  g_workerEvent = nullptr;
  g_workerRun = false;
  g_workerThreadId = 0;
  return ended;
}
