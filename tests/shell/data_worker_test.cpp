// The data worker with the real location list: its steps one by one (reload requests, priority
// location, passes), then its thread (wake, stop, a stop while a load waits, a stop while the
// list waits for the updater).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/auto_lock.h"
#include "core/nimbrel_options.h"
#include "core/registry_access.h"
#include "platform/sys/system_time.h"
#include "tests/shell/shell_test_support.h"

namespace shelltest {
namespace {

// Its minute is what the reload checks look for: DDDD shows minute 0 from its 10:00 data and 40
// once this stamp has been loaded.
constexpr const char* kNewerStamp = "2009/7/12 12:40:0";

class DataWorkerTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Must come before CreateViews: Current() casts to FakeView and would give null for views of
    // another class.
    SetConsoleViewMaker(&MakeFakeView);
  }

  // The worker's start and its first pass, stepped on this thread; then the fake views.
  void StartStepped() {
    g_workerRun = true;
    DataWorkerStart();
    RunPass();
    // The views come last, so the loads of the first pass leave no calls in the fakes and a test
    // can compare Calls() with an exact list.
    CreateViews(nullptr, L"");
  }
  // Steps until the pass ends; the number of steps.
  static int RunPass() {
    // Starts at 1 so that the step that ends the pass is counted too: three Continue answers and
    // the closing one make 4.
    int steps = 1;
    while (DataWorkerStep() == WorkerStep::Continue) ++steps;
    return steps;
  }
  // The stamp is widened character by character, which is enough because it is plain ASCII.
  static void WriteNewerStamp(const wchar_t* code) {
    RegWriteString(
        (std::wstring(L"SOFTWARE\\QORV\\Nimbrel\\") + code).c_str(), L"CurrentConditionsDownloadTimeStamp",
        std::wstring(kNewerStamp, kNewerStamp + std::char_traits<char>::length(kNewerStamp)).c_str());
  }
  // Takes the lock because the worker thread can be reloading the location while a test polls. The
  // index must name an existing entry, as nothing is checked here.
  static WORD LoadedMinute(int index) {
    CAutoLock locations(g_csLocations);
    return g_Cities[index]->stamps[kStampCurrentConditions].wMinute;
  }
  static FakeView* Current() { return Fake(CurrentView()); }
  // The worker's first pass is over.
  static bool FirstPassDone() {
    CAutoLock locations(g_csLocations);
    // The order matters: g_Cities[3] is read only once the list exists and holds four entries.
    return g_workerAlive && g_workerRoundIndex == -1 && g_Cities != nullptr && g_NumCities == 4 &&
           g_Cities[3]->loaded;
  }
};

TEST_F(DataWorkerTest, TheStartSelectsTheHomeLocationAndLoadsItFirst) {
  g_workerRun = true;
  DataWorkerStart();
  EXPECT_EQ(g_CurrentSelectedCity, 0);
  EXPECT_EQ(g_workerPriorityLocation, 0);
  EXPECT_EQ(DataWorkerStep(), WorkerStep::Continue);
  // One step serves the priority location and sets it back to -1, so the next step does not serve
  // it again.
  EXPECT_EQ(g_workerPriorityLocation, -1);
  EXPECT_TRUE(g_Cities[0]->loaded);
  EXPECT_FALSE(g_Cities[1]->loaded);
  // The step that took the priority location still moved the pass on.
  EXPECT_EQ(g_workerRoundIndex, 0);
}

TEST_F(DataWorkerTest, TheCommandLineLocationIsSelectedInsteadOfTheHomeLocation) {
  // Set before DataWorkerStart, which makes the selection and hands the same index on as the
  // priority location.
  g_cmdLineLocation = 3;
  g_workerRun = true;
  DataWorkerStart();
  EXPECT_EQ(g_CurrentSelectedCity, 3);
  EXPECT_EQ(g_workerPriorityLocation, 3);
}

TEST_F(DataWorkerTest, ARequestForOneLocationReloadsOnlyItAtTheFirstStepAndMarksTheViewDirty) {
  StartStepped();
  g_curView = g_viewIndexByKind[kViewSlotForecast];
  WriteNewerStamp(L"BBBB");
  OnReloadWeatherData(1);
  DataWorkerStep();
  EXPECT_EQ(LoadedMinute(1), 40);
  EXPECT_EQ(Current()->Calls(), (std::vector<std::string>{"SetDirty(1,1)"}));  // not the selected location
  RunPass();
  // The rest of the pass adds no second call, because the data loaded for BBBB is now as new as
  // its stored stamp.
  EXPECT_EQ(Current()->Count("SetDirty"), 1);
  EXPECT_EQ(LoadedMinute(3), 0);  // DDDD keeps its 10:00 data
}

TEST_F(DataWorkerTest, TheSelectedLocationReloadedRepaintsAOneLocationViewOnly) {
  StartStepped();
  for (bool allLocations : {false, true}) {
    g_curView = allLocations ? g_viewIndexByKind[kViewSlotForecasts] : g_viewIndexByKind[kViewSlotForecast];
    Current()->showsAllLocations = allLocations;
    // Each round needs a stamp clearly later than the one before: 12:50, then 13:00. The ten
    // minutes between them are about 0.17 h, above the 0.1 h from which data counts as newer.
    RegWriteString(L"SOFTWARE\\QORV\\Nimbrel\\AAAA", L"CurrentConditionsDownloadTimeStamp",
                   allLocations ? L"2009/7/12 13:0:0" : L"2009/7/12 12:50:0");
    OnReloadWeatherData(0);
    RunPass();
    EXPECT_EQ(Current()->Count("SetDirty(1,0)"), 1) << allLocations;
    EXPECT_EQ(Current()->Count("Invalidate"), allLocations ? 0 : 1) << allLocations;
  }
}

TEST_F(DataWorkerTest, MinusOneRunsAPassFromTheFirstLocationReloadingEveryActiveOneWithNewerData) {
  StartStepped();
  g_curView = g_viewIndexByKind[kViewSlotForecasts];
  // Location 0 is the selected one, so without this its reload would add an Invalidate to the
  // exact list below.
  Current()->showsAllLocations = true;
  for (const wchar_t* code : {L"AAAA", L"BBBB", L"CCCC", L"DDDD"}) WriteNewerStamp(code);
  OnReloadWeatherData(kReloadAll);
  // The request itself sets the index, on the calling thread and before any step has run.
  EXPECT_EQ(g_workerRoundIndex, 0);
  EXPECT_EQ(RunPass(), 4);
  EXPECT_EQ(Current()->Calls(), (std::vector<std::string>{"SetDirty(1,0)", "SetDirty(1,1)",
                                                          "SetDirty(1,3)"}));  // CCCC is inactive
  EXPECT_EQ(g_workerRoundIndex, -1);
}

TEST_F(DataWorkerTest, AnInactiveLocationIsNoPriorityButTheWakeStillRunsAPass) {
  StartStepped();
  WriteNewerStamp(L"CCCC");
  // DDDD is the last location, so its reload shows that the pass got past the inactive one to the
  // end.
  WriteNewerStamp(L"DDDD");
  OnReloadWeatherData(2);
  // The pass starts from index -1 here, so one step moves it to 0 before the four locations: 1 + 4
  // = 5. After kReloadAll the index is already 0 and 4 steps are enough.
  EXPECT_EQ(RunPass(), 5);
  EXPECT_EQ(g_workerPriorityLocation, 2);  // stays: it never names an active location
  EXPECT_EQ(LoadedMinute(3), 40);
  EXPECT_FALSE(g_Cities[2]->loaded);
}

TEST_F(DataWorkerTest, ARequestInTheMiddleOfAPassIsServedAtTheNextStep) {
  StartStepped();
  WriteNewerStamp(L"DDDD");
  OnReloadWeatherData(kReloadAll);
  DataWorkerStep();  // location 0
  // The index stands at 1 now. The next step takes location 3 instead and still moves the index to
  // 2.
  OnReloadWeatherData(3);
  DataWorkerStep();
  EXPECT_EQ(LoadedMinute(3), 40);
  EXPECT_EQ(g_workerRoundIndex, 2);  // location 1 waits for the next pass
}

TEST_F(DataWorkerTest, OptionsAreReadOnTheCallingThreadAndTheListReloadsBeforeTheNextStep) {
  StartStepped();
  nbsupport::ApplyRegText(
      "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel]\n\"TempMaxMinLayout\"=dword:2\n");
  OnReloadWeatherData(kReloadOptions);
  EXPECT_EQ(g_options.TempMaxMinLayout, 2);
  EXPECT_TRUE(g_workerReloadOptions);
  // Written after the request has returned, so only the step can pick it up. The count of 5 below
  // proves that the list is read there.
  nbsupport::ApplyRegText("REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel]\n\"CityCode5\"=\"EEEE\"\n");
  DataWorkerStep();
  EXPECT_FALSE(g_workerReloadOptions);
  EXPECT_EQ(g_NumCities, 5);
  EXPECT_EQ(g_workerRoundIndex, 1);
}

TEST_F(DataWorkerTest, ImagesAndMapsResetTheCurrentView) {
  StartStepped();
  g_curView = 2;
  // No step follows: both calls come from the request itself, on this thread.
  OnReloadWeatherData(kReloadImagesAndMaps);
  EXPECT_EQ(Current()->Calls(), (std::vector<std::string>{"Reset(-7)", "Invalidate(0)"}));
}

class ThrowingView : public FakeView {
 public:
  ThrowingView() : FakeView(kViewKindForecast) {}
  void SetDirty(bool value, int reason) override {
    // Recorded before the throw, so the failed call is still counted.
    FakeView::SetDirty(value, reason);
    if (value) throw std::runtime_error("view");
  }
};

TEST_F(DataWorkerTest, AnExceptionInALoadReleasesTheLocationsAndThePassGoesOn) {
  StartStepped();
  ThrowingView* view = new ThrowingView();
  {
    CAutoLock locations(g_csLocations);
    delete g_views[0];
    g_views[0] = view;
  }
  g_curView = 0;
  WriteNewerStamp(L"AAAA");
  WriteNewerStamp(L"BBBB");
  OnReloadWeatherData(kReloadAll);
  EXPECT_EQ(RunPass(), 4);
  // The prefix matches any reason. The second call, for BBBB, shows that the pass outlived the
  // first exception.
  EXPECT_EQ(view->Count("SetDirty(1,"), 2);
  std::atomic<bool> free{false};
  // The steps ran on this thread, and a critical section lets its owner enter again, so only
  // another thread can tell whether it was left held.
  std::thread other([&] {
    if (TryEnterCriticalSection(&g_csLocations)) {
      free = true;
      LeaveCriticalSection(&g_csLocations);
    }
  });
  other.join();
  EXPECT_TRUE(free);
}

// ---- the thread ----------------------------------------------------------------------------

TEST_F(DataWorkerTest, TheThreadLoadsWakesOnARequestAndStops) {
  StartDataWorkerThread();
  ASSERT_TRUE(WaitFor(&FirstPassDone));
  WriteNewerStamp(L"BBBB");
  {
    CAutoLock locations(g_csLocations);
    // Made under the lock because the worker thread is already running and uses the views when it
    // loads.
    CreateViews(nullptr, L"");
  }
  OnReloadWeatherData(1);
  EXPECT_TRUE(WaitFor([] { return LoadedMinute(1) == 40; }));
  EXPECT_TRUE(StopDataWorkerThread());
  EXPECT_FALSE(g_workerAlive);
  EXPECT_EQ(g_workerThread, nullptr);
}

int g_stuckCalls = 0;
// A critical section must be left by the thread that entered it, so this relies on the handler
// being run by the thread that calls StopDataWorkerThread.
void ReleaseTheHeldLocations() {
  ++g_stuckCalls;
  LeaveCriticalSection(&g_csLocations);
}

TEST_F(DataWorkerTest, AWorkerThatCannotLeaveInTimeGoesToTheStuckHandler) {
  g_stuckCalls = 0;
  SetStuckWorkerHandler(&ReleaseTheHeldLocations);
  StartDataWorkerThread();
  ASSERT_TRUE(WaitFor(&FirstPassDone));
  // A load that outlasts the stop: the worker waits for the locations this thread holds.
  EnterCriticalSection(&g_csLocations);
  WriteNewerStamp(L"BBBB");
  OnReloadWeatherData(1);
  // Gives the worker time to wake and block on the locations before the stop is asked for.
  Sleep(100);
  // The handler has given up this thread's hold by the time the call returns, so the test must not
  // leave the section again.
  EXPECT_FALSE(StopDataWorkerThread());
  EXPECT_EQ(g_stuckCalls, 1);
  EXPECT_EQ(g_workerThread, nullptr);
}

// Atomic because the worker thread counts while the test thread polls.
std::atomic<int> g_configureRequests{0};
bool RecordConfigureRequest(const wchar_t*) {
  ++g_configureRequests;
  return true;
}

TEST_F(DataWorkerTest, AStopEndsTheWaitForTheUpdaterToConfigureLocations) {
  // With all four codes gone the list has no location to load, so it asks the updater to configure
  // some.
  for (int i = 1; i <= 4; ++i) {
    RegDeleteValueHKCU(L"SOFTWARE\\QORV\\Nimbrel", (L"CityCode" + std::to_wstring(i)).c_str());
  }
  g_configureRequests = 0;
  LocationListServices services;
  services.startUpdater = &RecordConfigureRequest;
  // The list waits through the worker's own sleep, which a stop can cut short.
  services.sleep = &DataWorkerSleep;
  SetLocationListServices(services);
  StartDataWorkerThread();
  // Makes sure the worker has asked for the updater before the stop.
  ASSERT_TRUE(WaitFor([] { return g_configureRequests == 1; }));
  EXPECT_TRUE(StopDataWorkerThread());  // well inside the 10 s wait
}

}  // namespace
}  // namespace shelltest
