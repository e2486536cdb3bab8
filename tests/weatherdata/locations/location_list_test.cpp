/*
 * Runs the location list through loading, home choice, selection, stepping and shutdown. A test
 * puts CityCode values and a key per location into the registry, calls LoadCityIDs to build
 * g_Cities from them, and then reads the shared globals such as g_NumCities and
 * g_CurrentSelectedCity. Registry codes count from 1 and list indexes from 0, so HomeCity 1 means
 * CityCode2. The services must be set before the load, because a load without codes starts the
 * updater and waits. The last test reloads on a second thread, with g_csLocations guarding the
 * walk over the list.
 */
#include "weatherdata/location_list.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/auto_lock.h"
#include "core/processes.h"
#include "locations_test_support.h"

namespace nbtest {
namespace {

// An empty code still makes an entry, since its CityCode value exists; a missing value is what
// ends the list.
struct Spot {
  const wchar_t* code;        // "" for an empty code
  const wchar_t* autoUpdate;  // null: missing (active)
};

// At namespace scope because the lambdas in SetUp capture nothing. The counters outlive a test, so
// SetUp puts them back to zero.
int g_earthquakeLoads = 0;
int g_eventFrees = 0;

class LocationListTest : public LocationsTest {
 protected:
  void SetUp() override {
    LocationsTest::SetUp();
    g_earthquakeLoads = 0;
    g_eventFrees = 0;
    LocationListServices services;
    services.startUpdater = &FakeUpdater::Start;
    services.sleep = &FakeUpdater::Sleep;
    services.loadEarthquakes = [] { ++g_earthquakeLoads; };
    services.freeNotificationEvents = [] { ++g_eventFrees; };
    SetLocationListServices(services);
  }
  // Adds values without removing any: a null autoUpdate leaves what the location's key already
  // holds, codes beyond the end of spots stay, and a negative home leaves HomeCity alone. A test
  // that writes several lists must delete the old codes first.
  static void Write(const std::vector<Spot>& spots, int home) {
    for (size_t i = 0; i < spots.size(); ++i) {
      const std::wstring name = L"CityCode" + std::to_wstring(i + 1);
      Put(kRoot, name.c_str(), spots[i].code);
      if (*spots[i].code && spots[i].autoUpdate) Put(Key(spots[i].code), L"AutoUpdate", spots[i].autoUpdate);
    }
    if (home >= 0) PutDword(kRoot, L"HomeCity", static_cast<DWORD>(home));
  }
  // Locations 1 and 3 of five active, home 1.
  static void FiveWithTwoActive() {
    Write({{L"L0", L"0"}, {L"L1", L"1"}, {L"L2", L"0"}, {L"L3", L"1"}, {L"L4", L"0"}}, 1);
  }
};

TEST_F(LocationListTest, LoadsUpToTheFirstGapWithTheHomeRule) {
  ApplyLocationFixture("several.reg");
  LoadCityIDs();
  ASSERT_EQ(g_NumCities, 5);
  ASSERT_NE(g_Cities, nullptr);
  EXPECT_EQ(g_NumAutoUpdateCities, 4);
  EXPECT_EQ(g_earthquakeLoads, 1);
  const wchar_t* names[] = {L"Alpha", L"Bravo", L"Charlie", L"", L"Echo"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(g_Cities[i]->listIndex, i);
    EXPECT_STREQ(g_Cities[i]->CityName.GetBuffer(), names[i]) << i;
  }
  EXPECT_FALSE(IsCityActive(3));
  EXPECT_TRUE(IsCityActive(1));
  EXPECT_FALSE(IsCityActive(5));
  EXPECT_FALSE(IsCityActive(-1));
  EXPECT_EQ(GetHomeCityIndex(), 1);
  EXPECT_EQ(g_CurrentSelectedCity, 1);  // the home location
  EXPECT_TRUE(FakeUpdater::switches.empty());

  // The same count reloads the objects in place; another count rebuilds them.
  CWeatherForecast* first = g_Cities[0];
  LoadCityIDs();
  EXPECT_EQ(g_Cities[0], first);
  Put(kRoot, L"CityCode6", L"FFFF");
  LoadCityIDs();
  EXPECT_EQ(g_NumCities, 7);  // the gap is closed: GGGG counts too
  EXPECT_STREQ(g_Cities[6]->CityName.GetBuffer(), L"Never read");
}

// Of five locations index 4 is the last valid one. 5 and 0xFFFFFFFF, which is -1 as a signed
// number, fall back to 0, and so does a missing value. The count stays at five, so the home index
// must also follow a reload that keeps the objects.
TEST_F(LocationListTest, HomeIndexRules) {
  ApplyLocationFixture("several.reg");
  struct Case {
    DWORD stored;  // 99: missing
    int home;
  } cases[] = {{1, 1}, {4, 4}, {5, 0}, {0xFFFFFFFF, 0}, {99, 0}};
  for (const Case& c : cases) {
    if (c.stored == 99)
      RegDeleteValueHKCU(kRoot, L"HomeCity");
    else
      PutDword(kRoot, L"HomeCity", c.stored);
    LoadCityIDs();
    EXPECT_EQ(GetHomeCityIndex(), c.home) << c.stored;
  }
}

TEST_F(LocationListTest, InactiveHomeLocationCountsButKeepsOnlyItsCode) {
  ApplyLocationFixture("several.reg");
  PutDword(kRoot, L"HomeCity", 3);
  LoadCityIDs();
  // The four locations that are switched on plus the home location, which counts although its
  // stored AutoUpdate is 0.
  EXPECT_EQ(g_NumAutoUpdateCities, 5);
  EXPECT_TRUE(IsCityActive(3));
  EXPECT_TRUE(g_Cities[3]->AutoUpdate);
  EXPECT_STREQ(g_Cities[3]->CityCode.GetBuffer(), L"DDDD");
  EXPECT_STREQ(g_Cities[3]->CityName.GetBuffer(), L"");
  EXPECT_DOUBLE_EQ(g_Cities[3]->Latitude, 0.0);
  // Nothing is written for it.
  wchar_t* text = nullptr;
  ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, Key(L"DDDD").c_str(), L"AutoUpdate", &text));
  EXPECT_STREQ(text, L"0");
  delete[] text;
}

TEST_F(LocationListTest, NoCodesAsksTheUpdaterForDefaults) {
  LoadCityIDs();
  ASSERT_EQ(FakeUpdater::switches.size(), 1u);
  EXPECT_EQ(FakeUpdater::switches[0], L"/configuredefaultlocations");
  ASSERT_EQ(FakeUpdater::sleeps.size(), 1u);
  EXPECT_EQ(FakeUpdater::sleeps[0], 10000u);
  EXPECT_EQ(g_NumCities, 1);  // one empty entry whatever happened
  EXPECT_TRUE(g_Cities[0]->CityCode.IsEmpty());
  EXPECT_EQ(g_CurrentSelectedCity, 0);

  ResetList();
  RegDeleteValueHKCU(kRoot, L"CityCode1");
  FakeUpdater::switches.clear();
  FakeUpdater::codeToWrite = L"NEW1";
  LoadCityIDs();
  EXPECT_EQ(FakeUpdater::switches.size(), 1u);
  ASSERT_EQ(g_NumCities, 1);
  EXPECT_STREQ(g_Cities[0]->CityCode.GetBuffer(), L"NEW1");
  EXPECT_TRUE(g_Cities[0]->AutoUpdate);
}

TEST_F(LocationListTest, TheDefaultStartGoesToTheInstalledUpdater) {
  // Without a stand-in the real start is tried: with its missing-file check nothing starts,
  // and the wait is still made (replaced here so the test does not sleep 10 s).
  LocationListServices services;
  services.sleep = &FakeUpdater::Sleep;
  SetLocationListServices(services);
  // Static so that the captureless lambda can reach it; the separate assignment gives a repeated
  // run of the test a zero count as well.
  static int boxes;
  boxes = 0;
  SetLaunchMessageBox([](const wchar_t*, const wchar_t*, UINT) {
    ++boxes;
    return 0;
  });
  LoadCityIDs();
  SetLaunchMessageBox(nullptr);
  EXPECT_EQ(boxes, 1);  // the missing updater is reported
  EXPECT_EQ(FakeUpdater::sleeps.size(), 1u);
  EXPECT_EQ(g_NumCities, 1);
  EXPECT_NE(ReadLog().find(L"nbupdater.exe"), std::wstring::npos);
}

// The search leaves the start, goes round the list and stops at the first active location with a
// code. Forward from 3 with 1 and 3 active it passes 4 and 0 and returns 1; backward from 1 it
// passes 0 and 4 and returns 3. A start outside the list is allowed, even at the limits of int,
// where a plain step would overflow.
TEST_F(LocationListTest, FindNextActiveCity) {
  struct Case {
    const char* what;
    std::vector<Spot> spots;
    int home;
    int from;
    bool backward;
    int expected;
  } cases[] = {
      {"forward wraps to the first active",
       {{L"L0", L"0"}, {L"L1", L"1"}, {L"L2", L"0"}, {L"L3", L"1"}, {L"L4", L"0"}},
       1,
       3,
       false,
       1},
      {"backward wraps to the last active",
       {{L"L0", L"0"}, {L"L1", L"1"}, {L"L2", L"0"}, {L"L3", L"1"}, {L"L4", L"0"}},
       1,
       1,
       true,
       3},
      {"forward to the next",
       {{L"L0", L"0"}, {L"L1", L"1"}, {L"L2", L"0"}, {L"L3", L"1"}, {L"L4", L"0"}},
       1,
       1,
       false,
       3},
      {"no other active: the start", {{L"L0", L"0"}, {L"L1", L"1"}, {L"L2", L"0"}}, 1, 1, false, 1},
      {"the start is not examined", {{L"L0", L"0"}, {L"L1", L"0"}, {L"L2", L"0"}}, 0, 2, false, 0},
      {"empty codes are passed over", {{L"L0", L"1"}, {L"", nullptr}, {L"L2", L"1"}}, 0, 0, false, 2},
      {"start outside: home with empty code after 200",
       {{L"L0", L"0"}, {L"", nullptr}, {L"L2", L"0"}},
       1,
       5,
       false,
       1},
      {"start outside, backward", {{L"L0", L"0"}, {L"", nullptr}, {L"L2", L"1"}}, 1, 7, true, 2},
      {"one entry examines itself", {{L"L0", L"0"}}, 0, 0, false, 0},
      {"the largest start wraps", {{L"L0", L"0"}, {L"L1", L"1"}}, 0, 2147483647, false, 0},
      {"the smallest start wraps", {{L"L0", L"0"}, {L"L1", L"1"}}, 0, -2147483647 - 1, true, 1},
  };
  for (const Case& c : cases) {
    ResetList();
    // Without this the three-entry cases that follow five-entry ones would still find CityCode4
    // and CityCode5 and load five.
    for (int i = 1; i <= 8; ++i) RegDeleteValueHKCU(kRoot, (L"CityCode" + std::to_wstring(i)).c_str());
    Write(c.spots, c.home);
    LoadCityIDs();
    ASSERT_EQ(g_NumCities, static_cast<int>(c.spots.size())) << c.what;
    EXPECT_EQ(FindNextActiveCity(c.from, c.backward), c.expected) << c.what;
  }
}

// After a load the selection is the home location, so the outside index 5 leaves it at home 1.
// Selecting looks for a code, not for activity: an inactive location is taken as asked, while an
// empty code moves on. With A followed by two empty codes, selecting 1 passes 2 and wraps to 0.
TEST_F(LocationListTest, SelectionRules) {
  struct Case {
    const char* what;
    std::vector<Spot> spots;
    int home;
    int select;  // -1: GetSelectedCity(true) alone
    int expected;
  } cases[] = {
      {"home first", {{L"A", nullptr}, {L"B", nullptr}, {L"C", nullptr}}, 2, -1, 2},
      {"home with empty code: next active", {{L"A", nullptr}, {L"", nullptr}, {L"C", nullptr}}, 1, -1, 2},
      {"inactive home cannot be: it counts active", {{L"A", nullptr}, {L"B", L"0"}}, 1, -1, 1},
      {"select an empty code: next with a code", {{L"A", nullptr}, {L"", nullptr}, {L"C", nullptr}}, 0, 1, 2},
      {"select wraps past the end", {{L"A", nullptr}, {L"", nullptr}, {L"", nullptr}}, 0, 1, 0},
      {"select an inactive location: selected all the same", {{L"A", nullptr}, {L"B", L"0"}}, 0, 1, 1},
      {"select outside: unchanged", {{L"A", nullptr}, {L"B", nullptr}}, 1, 5, 1},
  };
  for (const Case& c : cases) {
    ResetList();
    for (int i = 1; i <= 8; ++i) RegDeleteValueHKCU(kRoot, (L"CityCode" + std::to_wstring(i)).c_str());
    Write(c.spots, c.home);
    LoadCityIDs();
    const int got = c.select < 0 ? GetSelectedCity(true) : SelectCity(c.select);
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_EQ(g_CurrentSelectedCity, c.expected) << c.what;
  }
}

TEST_F(LocationListTest, StepsThroughActiveLocations) {
  FiveWithTwoActive();
  LoadCityIDs();
  ASSERT_EQ(g_CurrentSelectedCity, 1);
  EXPECT_TRUE(GetNextCity(false));
  EXPECT_EQ(g_CurrentSelectedCity, 3);
  EXPECT_TRUE(GetNextCity(false));
  EXPECT_EQ(g_CurrentSelectedCity, 1);
  // Backward from 1 passes the inactive 0, wraps to the inactive 4 and stops at 3.
  EXPECT_TRUE(GetNextCity(true));
  EXPECT_EQ(g_CurrentSelectedCity, 3);
  // A selection left over from a longer list is replaced on the next ask.
  g_CurrentSelectedCity = 9;
  EXPECT_EQ(GetSelectedCity(false), 1);
}

TEST_F(LocationListTest, TwoHundredLocationsFromATemplate) {
  std::string reg = "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel]\n\"HomeCity\"=dword:00000007\n";
  // One code more than the list takes: 201 are written and 200 are loaded.
  for (int i = 1; i <= 201; ++i)
    reg += "\"CityCode" + std::to_string(i) + "\"=\"C" + std::to_string(i) + "\"\n";
  for (int i = 1; i <= 200; ++i) {
    const std::string n = std::to_string(i);
    // The padding gives four-character station codes, K7XX for 7 and K200 for 200. Latitudes
    // repeat after 80 locations, so number 81 gets 1.5.
    reg += "\n[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel\\C" + n + "]\n\"AutoUpdate\"=\"" +
           (i % 2 ? "1" : "0") + "\"\n\"CityName\"=\"Town " + n + "\"\n\"Latitude\"=\"" +
           std::to_string(i % 80) + ".5\"\n\"ICAOStation\"=\"K" + (n + "XXX").substr(0, 3) +
           "|1|2|3|Station " + n + "\"\n\"NumberOfMaps\"=\"1\"\n";
    reg += "\n[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel\\C" + n +
           "\\Map0]\n\"RadarImageURL\"=\"http://radar.example.invalid/" + n + ".jpg\"\n";
  }
  ApplyReg(reg);
  LoadCityIDs();
  ASSERT_EQ(g_NumCities, 200);
  EXPECT_EQ(g_NumAutoUpdateCities, 101);  // the odd ones and the home location 7 (index 7 is C8)
  for (int i = 0; i < 200; ++i) {
    const CWeatherForecast* c = g_Cities[i];
    const std::wstring n = std::to_wstring(i + 1);
    ASSERT_EQ(std::wstring(c->CityCode), L"C" + n);
    // Index 7 is switched off in its own key and active just as the home location, so the details
    // checked here are not loaded for it.
    if (c->AutoUpdate && i != 7) {
      EXPECT_EQ(std::wstring(c->CityName), L"Town " + n);
      EXPECT_DOUBLE_EQ(c->Latitude, (i + 1) % 80 + 0.5);
      ASSERT_EQ(c->stationCount, 1);
      EXPECT_EQ(std::wstring(c->GetStation(0)->name), L"Station " + n);
      ASSERT_EQ(c->NumberOfMaps, 1);
      EXPECT_TRUE(c->IsMapEnabled(0));
    }
  }
  EXPECT_EQ(g_CurrentSelectedCity, 7);
}

TEST_F(LocationListTest, ShutdownEmptiesTheListAndTheEvents) {
  FiveWithTwoActive();
  LoadCityIDs();
  ShutdownLocations();
  EXPECT_EQ(g_Cities, nullptr);
  EXPECT_EQ(g_NumCities, 0);
  EXPECT_EQ(g_eventFrees, 1);
  EXPECT_NE(ReadLog().find(L"ClearLocationData called"), std::wstring::npos);
}

// All three locations carry the map and W2 is home, yet W1 is expected: the search follows list
// order among the active locations and gives home no precedence.
TEST_F(LocationListTest, WorldMapFileOfTheFirstActiveLocation) {
  Write({{L"W0", L"0"}, {L"W1", nullptr}, {L"W2", nullptr}}, 2);
  for (const wchar_t* code : {L"W0", L"W1", L"W2"}) {
    Put(Key(code), L"NumberOfMaps", L"2");
    Put(Key(code) + L"\\Map1", L"RadarImageURL", NB_WORLD_MAP_URL_LOW_DPI);
  }
  PutDword(Key(L"W1") + L"\\Map1", L"AnimateCurrent", 4);
  LoadCityIDs();
  CSharedString name;
  int location = -1, map = -1;
  ASSERT_TRUE(FindWorldMapImageFile(&name, &location, &map));
  EXPECT_EQ(location, 1);  // W0 is not active
  EXPECT_EQ(map, 1);
  // The file name joins the location code, the map index and the AnimateCurrent value: W1, 1 and
  // 4.
  EXPECT_EQ(std::wstring(name), std::wstring(g_paths.CachePath) + L"\\W1-1-4.jpg");

  // The first match found disabled ends the search.
  PutDword(Key(L"W1") + L"\\Map1", L"Enable", 0);
  LoadCityIDs();
  // W2 is active and its own map is still enabled, so a search that went on past W1 would succeed.
  EXPECT_FALSE(FindWorldMapImageFile(&name, &location, &map));
}

}  // namespace
}  // namespace nbtest

namespace nbtest {
namespace {

// The worker writes and deletes CityCode6 in turn, so the count switches between 6 and 5 and the
// array is rebuilt while this thread selects and steps. Index 5 therefore exists in some passes
// and not in others, and index 6 is outside in both states.
TEST_F(LocationListTest, ReloadWhileAnotherThreadSelects) {
  FiveWithTwoActive();
  LoadCityIDs();
  std::atomic<bool> stop{false};
  std::thread worker([&stop] {
    for (int i = 0; i < 30; ++i) {
      const std::wstring name = L"CityCode" + std::to_wstring(6 + i % 2);  // the count changes
      if (i % 2)
        RegDeleteValueHKCU(kRoot, L"CityCode6");
      else
        RegCreateWriteString(kRoot, name.c_str(), L"L5");
      LoadCityIDs();
    }
    stop = true;
  });
  int steps = 0;
  while (!stop) {
    GetNextCity(steps % 2 == 0);
    SelectCity(steps % 6);
    IsCityActive(steps % 7);
    // Held over the whole walk so that g_Cities and g_NumCities come from the same load, and
    // released at the end of each pass to let the worker go on.
    CAutoLock lock(g_csLocations);
    for (int i = 0; g_Cities && i < g_NumCities; ++i) EXPECT_EQ(g_Cities[i]->listIndex, i);
    ++steps;
  }
  worker.join();
  EXPECT_GE(GetSelectedCity(false), 0);
}

}  // namespace
}  // namespace nbtest
