// The data worker: one thread that loads the location list, then walks the locations in turn and
// reloads a location whenever the registry holds newer data than the loaded copy, marking the
// current view dirty. The UI thread steers it with reload requests (OnReloadWeatherData) and
// stops it after the message loop (StopDataWorkerThread). How it works: data_worker.cpp.
#pragma once

#include <atomic>

#include "platform/types.h"

// Shared by the UI thread and the worker.
extern HANDLE g_workerThread;          // null when not running (UI thread only)
extern HANDLE g_workerEvent;           // auto-reset; setting it wakes the worker
extern std::atomic<bool> g_workerRun;  // the worker keeps running while set
extern std::atomic<bool> g_workerAlive;
extern std::atomic<bool> g_workerReloadOptions;    // reload the location list before the next step
extern std::atomic<int> g_workerPriorityLocation;  // load next; -1 none
extern std::atomic<int> g_workerRoundIndex;        // position in the pass; -1 between passes

constexpr DWORD kWorkerStackBytes = 393216;
constexpr DWORD kWorkerPassWaitMs = 600000;
constexpr DWORD kWorkerStopWaitMs = 2000;

// Reload requests (the wParam of "Nimbrel Reload").
constexpr int kReloadOptions = -10;
constexpr int kReloadImagesAndMaps = -7;
constexpr int kReloadEarthquakes = -4;
constexpr int kReloadAlerts = -3;
constexpr int kReloadAllWhole = -2;
constexpr int kReloadAll = -1;

// Starts the worker unless its thread exists: run flag, wake event, thread (384 KB of stack).
void StartDataWorkerThread();
DWORD DataWorkerThread(LPVOID parameter);
// The worker's start (list, selection, priority) and one step of its loop, for the thread and
// for tests that drive the worker without one.
void DataWorkerStart();
enum class WorkerStep { Continue, PassEnded, Stop };
WorkerStep DataWorkerStep();

// UI thread: applies a reload request, then wakes the worker.
void OnReloadWeatherData(int request);
// Sets the worker's event when it exists.
void WakeDataWorker();
// UI thread, after the message loop: clears the run flag, wakes the worker and waits up to 2 s
// for its thread to end. A worker that is still inside a load then may hold g_csLocations, so
// the stuck-worker handler runs: by default it saves the console view settings, flushes the log
// and ends the process at once (no frees that would wait for that lock; no thread is cancelled).
// True when the worker ended (or never ran).
bool StopDataWorkerThread();

// The location list's sleep (its wait for the updater to configure default locations): on the
// worker it ends as soon as the worker is asked to stop. Installed at start-up.
void DataWorkerSleep(DWORD ms);

// Tests replace what happens to a stuck worker; null puts the default back.
using StuckWorkerHandler = void (*)();
void SetStuckWorkerHandler(StuckWorkerHandler handler);
