/*
 * Owns the global array of locations, loads it from the registry and tracks which location is
 * selected. LoadCityIDs counts the stored codes, sizes the array, loads each location and then the
 * earthquakes, and makes the first selection. The selection functions skip locations without a
 * code or not marked for automatic update, with the home location counted as marked. The array,
 * its count and the selection are guarded by g_csLocations, which these functions take again when
 * they call one another, so it must be re-entrant.
 */
#include "weatherdata/location_list.h"

#include <cstdlib>
#include <new>

#include "core/auto_lock.h"
#include "core/debug_log.h"
#include "core/registry_access.h"
#include "core/updater_contract.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wformat.h"
#include "weatherdata/earthquake_list.h"
#include "weatherdata/notification_event.h"

CWeatherForecast** g_Cities = nullptr;
// Before the first load g_Cities is still null, so a positive count alone does not prove that
// slots exist.
int g_NumCities = 6;
int g_NumAutoUpdateCities = 0;
// A negative value means nothing has been selected yet and makes GetSelectedCity load the list.
int g_CurrentSelectedCity = -1;
CRITICAL_SECTION g_csLocations;

namespace {

constexpr DWORD kConfigureWaitMs = 10000;
// Candidates tested for an empty code before every location is examined whatever its code.
constexpr int kEmptyCodeCandidates = 200;

bool StartUpdaterChecked(const wchar_t* switchText) { return StartUpdater(switchText, nullptr, true); }
void SleepMs(DWORD ms) { Sleep(ms); }
void LoadTheEarthquakes() { LoadEarthquakes(g_earthquakes); }

LocationListServices g_services;

// Registry numbers start at 1, so list index 0 is "CityCode1". A null code just tests whether the
// value exists.
bool ReadCityCode(int number, CSharedString* code) {
  wchar_t name[32];
  plat::Format(name, 32, L"CityCode%d", number);
  wchar_t* text = nullptr;
  const bool found = RegReadString(HKEY_CURRENT_USER, NB_LOCATION_KEY_ROOT, name, &text);
  if (found && code) *code = text;
  delete[] text;
  return found;
}

// Counting stops at the first gap: with codes 1, 2 and 4 stored, the result is 2.
int CountCityCodes() {
  int count = 0;
  while (count < kMaxCities && ReadCityCode(count + 1, nullptr)) ++count;
  return count;
}

// The caller must hold the lock and have checked the index and the array pointer.
bool HasCode(int index) { return g_Cities[index] != nullptr && !g_Cities[index]->CityCode.IsEmpty(); }

// The home location always counts as active.
bool ApplyHomeRule(int index, int home) {
  CWeatherForecast* city = g_Cities[index];
  if (city == nullptr) return false;
  // This changes the object in memory only; the registry is not written.
  if (index == home) city->AutoUpdate = true;
  return city->AutoUpdate;
}

void ShutdownLocationList();

struct InitLocationLock {
  InitLocationLock() {
    // Runs during static initialisation; the lock must not be entered before this.
    InitializeCriticalSection(&g_csLocations);
    std::atexit(&ShutdownLocationList);
  }
} g_initLocationLock;

void ShutdownLocationList() {
  // The program normally empties the list itself; only a list still held is torn down here.
  // The notification events free themselves at exit (they may be gone already).
  if (g_Cities != nullptr) ClearLocationData();
  // Comes last because ClearLocationData still enters the lock.
  DeleteCriticalSection(&g_csLocations);
}

}  // namespace

void SetLocationListServices(const LocationListServices& services) {
  CAutoLock lock(g_csLocations);
  // A null member selects the built-in function at the point of use.
  g_services = services;
}

void LoadCityIDs() {
  Log(L"LoadCityIDs");
  CAutoLock lock(g_csLocations);
  int count = CountCityCodes();
  // With no codes stored, the updater is started to write the defaults, and the codes are counted
  // again after the wait. If there are still none, the list keeps one empty location.
  if (count < 1) {
    (g_services.startUpdater ? g_services.startUpdater
                             : &StartUpdaterChecked)(NB_SW_CONFIGUREDEFAULTLOCATIONS);
    (g_services.sleep ? g_services.sleep : &SleepMs)(kConfigureWaitMs);
    count = CountCityCodes();
    if (count < 1) count = 1;
  }
  // From here on one view of the store (after the wait for the updater, which must be seen): each
  // location is read whole as the updater wrote it, and no read pays a lock of its own.
  plat::RegistryReadPass pass;
  // Must run before g_NumCities changes, because ClearLocationData uses the old count to free the
  // old array. With an equal count the existing objects are reused.
  if (count != g_NumCities) ClearLocationData();
  g_NumCities = count;
  g_NumAutoUpdateCities = 0;

  bool allocated = true;
  if (g_Cities == nullptr) {
    g_Cities = new (std::nothrow) CWeatherForecast*[static_cast<size_t>(count)];
    if (g_Cities == nullptr) {
      allocated = false;
    } else {
      // Null slots let ClearLocationData delete the array correctly if a later allocation fails.
      for (int i = 0; i < count; ++i) g_Cities[i] = nullptr;
      for (int i = 0; i < count && allocated; ++i) {
        g_Cities[i] = new (std::nothrow) CWeatherForecast;
        allocated = g_Cities[i] != nullptr;
      }
    }
  }
  if (allocated) {
    // Read after g_NumCities is set, since the index is checked against that count.
    const int home = GetHomeCityIndex();
    for (int i = 0; i < count; ++i) {
      CWeatherForecast* city = g_Cities[i];
      const bool present = ReadCityCode(i + 1, nullptr);
      city->Reset();
      city->listIndex = i;
      if (present)
        city->Load(true);
      else
        city->FreeMapImages();
      if (ApplyHomeRule(i, home)) ++g_NumAutoUpdateCities;
    }
    if (g_NumAutoUpdateCities < 1 && count >= 1 && !g_Cities[0]->CityCode.IsEmpty()) {
      g_Cities[0]->AutoUpdate = true;
      RegWriteString(g_Cities[0]->GetRegistryKey(), L"AutoUpdate", L"1");
      g_Cities[0]->Load(true);
      ++g_NumAutoUpdateCities;
    }
    (g_services.loadEarthquakes ? g_services.loadEarthquakes : &LoadTheEarthquakes)();
  } else {
    // A partly allocated list is dropped whole, leaving a null array and a count of 0.
    ClearLocationData();
  }
  if (g_CurrentSelectedCity < 0) {
    // Set to 0 first; a negative value would make GetSelectedCity call LoadCityIDs again.
    g_CurrentSelectedCity = 0;
    GetSelectedCity(true);
  }
}

void ClearLocationData() {
  Log(L"ClearLocationData called");
  CAutoLock lock(g_csLocations);
  if (g_Cities != nullptr) {
    for (int i = 0; i < g_NumCities; ++i) delete g_Cities[i];
    delete[] g_Cities;
    g_Cities = nullptr;
  }
  g_NumCities = 0;
}

int GetSelectedCity(bool force) {
  CAutoLock lock(g_csLocations);
  // Without force, an index within the count is returned as it is, without checking its code or
  // flag.
  if (!force && g_CurrentSelectedCity >= 0 && g_CurrentSelectedCity < g_NumCities)
    return g_CurrentSelectedCity;
  Log(L"GetSelectedCity called");
  if (g_CurrentSelectedCity < 0) LoadCityIDs();
  const int home = GetHomeCityIndex();
  g_CurrentSelectedCity = home;
  if (g_CurrentSelectedCity >= g_NumCities) {
    Log(L"GetSelectedCity called - g_CurrentSelectedCity out of range");
    g_CurrentSelectedCity = 0;
  }
  if (g_NumAutoUpdateCities > 0 && g_Cities != nullptr && g_CurrentSelectedCity < g_NumCities) {
    // A home location without a code passes the selection on to the next active one.
    if (!HasCode(g_CurrentSelectedCity) || !ApplyHomeRule(g_CurrentSelectedCity, home)) GetNextCity(false);
  }
  return g_CurrentSelectedCity;
}

int SelectCity(int index) {
  CAutoLock lock(g_csLocations);
  if (index >= 0 && index < g_NumCities && g_Cities != nullptr) {
    int found = -1;
    // Looks upward from the index, then from the start. With codes only at 0 and 3 of five
    // locations, index 1 selects 3 and index 4 selects 0. The automatic update flag is not
    // considered.
    for (int i = index; i < g_NumCities && found < 0; ++i) {
      if (HasCode(i)) found = i;
    }
    for (int i = 0; i < g_NumCities && found < 0; ++i) {
      if (HasCode(i)) found = i;
    }
    if (found < 0) found = 0;
    // The day or night check runs only when the selection really changes.
    if (found != g_CurrentSelectedCity) {
      g_CurrentSelectedCity = found;
      if (g_Cities[found]) g_Cities[found]->CheckDayNightChange();
    }
  }
  return GetSelectedCity(false);
}

bool IsCityActive(int index) {
  CAutoLock lock(g_csLocations);
  if (index < 0 || index >= g_NumCities || g_Cities == nullptr) return false;
  return ApplyHomeRule(index, GetHomeCityIndex());
}

int FindNextActiveCity(int from, bool backward) {
  CAutoLock lock(g_csLocations);
  const int n = g_NumCities;
  if (n <= 0 || g_Cities == nullptr) return from;
  const int home = GetHomeCityIndex();
  auto step = [n, backward](int index) {
    // The wider type avoids overflow at the ends of int, and a start outside the list is brought
    // into it: -1 going forward gives 0.
    const long long next = backward ? index - 1LL : index + 1LL;
    return next < 0 ? n - 1 : (next >= n ? 0 : static_cast<int>(next));
  };
  int candidate = step(from);
  // The home location ends every walk once codes no longer matter; the bound only guards a
  // list whose home slot is missing.
  const int limit = kEmptyCodeCandidates + 2 * n;
  for (int tested = 0; tested < limit; ++tested) {
    const bool passOver = tested < kEmptyCodeCandidates && !HasCode(candidate);
    if (!passOver && ApplyHomeRule(candidate, home)) return candidate;
    candidate = step(candidate);
    // A full lap without a hit returns the start. A start outside the list is never met again, so
    // there the limit ends the loop.
    if (candidate == from) return from;
  }
  return from;
}

bool GetNextCity(bool backward) {
  CAutoLock lock(g_csLocations);
  Log(L"GetNextCity called");
  const int before = g_CurrentSelectedCity;
  g_CurrentSelectedCity = FindNextActiveCity(g_CurrentSelectedCity, backward);
  // False means no other active location was found.
  return g_CurrentSelectedCity != before;
}

int GetHomeCityIndex() {
  DWORD home = 0;
  if (!RegReadDword(HKEY_CURRENT_USER, NB_LOCATION_KEY_ROOT, L"HomeCity", &home)) return 0;
  // A missing or too large value gives 0. The comparison is unsigned, so a value with the top bit
  // set counts as too large, not as negative. No lock is taken here; the callers in this file hold
  // it.
  return home < static_cast<DWORD>(g_NumCities > 0 ? g_NumCities : 0) ? static_cast<int>(home) : 0;
}

void ShutdownLocations() {
  ClearLocationData();
  // Taken after the list is emptied, for reading g_services and freeing the events.
  CAutoLock lock(g_csLocations);
  (g_services.freeNotificationEvents ? g_services.freeNotificationEvents : &DestroyNotifications)();
}
