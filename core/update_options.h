// Update options: which kinds of data are updated, how often, within which daily refresh window
// and on which connection. Two groups: Cellular (while on a cellular connection) and Other.
#pragma once

#include <atomic>

#include "platform/sys/critical_section.h"
#include "platform/types.h"

// UpdateType bits; a pair names the Cellular bit, then the Other bit.
#define NB_UT_HISTORICAL_CELLULAR 0x1u
#define NB_UT_HISTORICAL_OTHER 0x2u
#define NB_UT_CURRENT_CELLULAR 0x10000u
#define NB_UT_CURRENT_OTHER 0x1000000u
#define NB_UT_FORECAST_CELLULAR 0x20000u
#define NB_UT_FORECAST_OTHER 0x2000000u
#define NB_UT_IMAGES_CELLULAR 0x40000u
#define NB_UT_IMAGES_OTHER 0x4000000u
#define NB_UT_EARTHQUAKES_CELLULAR 0x80000u
#define NB_UT_EARTHQUAKES_OTHER 0x8000000u
#define NB_UT_CATEGORY20_CELLULAR 0x100000u
#define NB_UT_CATEGORY20_OTHER 0x10000000u
#define NB_UT_DISABLED_CELLULAR 0x200000u
#define NB_UT_DISABLED_OTHER 0x20000000u
#define NB_UT_CONNECT_CELLULAR 0x400000u
#define NB_UT_CONNECT_OTHER 0x40000000u
#define NB_UT_HOME_ONLY_CELLULAR 0x800000u
#define NB_UT_HOME_ONLY_OTHER 0x80000000u
#define NB_UT_NETWORK_TRIGGER 0x100u
#define NB_UT_CRADLE_TRIGGER 0x200u
#define NB_UT_NEVER_CELLULAR 0x400u
#define NB_UT_SCHEDULED 0x800u
#define NB_UT_NO_CONNECTION_MANAGER 0x2000u
#define NB_UT_UPDATER_BITS 0xFCu  // 0x4 .. 0x80: the updater's own
#define NB_UT_UPDATER_DEFAULT 0xECu
#define NB_UT_DEFAULT 0x1F8303EFu

#define NB_REG_UPDATE_KEY L"Software\\QORV\\Nimbrel\\Update"
#define NB_REG_UPDATE_CELLULAR_KEY L"Software\\QORV\\Nimbrel\\Update\\Cellular"
#define NB_REG_UPDATE_OTHER_KEY L"Software\\QORV\\Nimbrel\\Update\\Other"

// The weather data that the next-update time needs, supplied by the location list and the
// earthquake list. Until one is installed there are no locations and the earthquake stamp is
// read from the registry.
class CUpdateDataSource {
 public:
  virtual ~CUpdateDataSource() = default;
  // The lock that guards the location list (g_csLocations), held across a walk; may be null.
  virtual CRITICAL_SECTION* LocationLock() { return nullptr; }
  virtual int LocationCount() = 0;
  // Index of the home location, -1 for none.
  virtual int HomeLocation() = 0;
  // AutoUpdate with the home rule.
  virtual bool IsLocationActive(int index) = 0;
  // CWeatherForecast::LoadWeatherData; true when the data loaded.
  virtual bool LoadWeatherData(int index, bool onlyIfNotLoaded) = 0;
  // CWeatherForecast::GetNextUpdateTime (UTC).
  virtual SYSTEMTIME GetNextUpdateTime(int index) = 0;
  // CWeatherForecast::IsThereAlreadyNewerDataAvailableWhichWeHaveNotLoaded.
  virtual bool HasNewerDataNotLoaded(int index) = 0;
  // GetEarthquakeDownloadTimeStamp: all zero when missing.
  virtual SYSTEMTIME GetEarthquakeDownloadTimeStamp() = 0;
};
// Null puts the built-in source (no locations) back. The source must outlive its use.
void SetUpdateDataSource(CUpdateDataSource* source);
CUpdateDataSource& GetUpdateDataSource();

class CNBUpdateOptions {
 public:
  // One connection group's rates (minutes) and refresh window (seconds after midnight).
  struct Group {
    std::atomic<DWORD> UpdateRate{0};
    std::atomic<DWORD> ImageUpdateRate{0};
    std::atomic<DWORD> ForecastUpdateRate{0};
    std::atomic<DWORD> EarthquakesUpdateRate{0};
    std::atomic<DWORD> HistoricalUpdateRate{0};
    std::atomic<DWORD> StartUpdate{0};
    std::atomic<DWORD> EndUpdate{0};
  };

  CNBUpdateOptions() = default;
  CNBUpdateOptions(const CNBUpdateOptions&) = delete;
  CNBUpdateOptions& operator=(const CNBUpdateOptions&) = delete;

  // Reads every value with its default; returns true.
  bool Load();

  // Cellular when IsOnCellular and bit 0x400 is clear.
  bool IsCellularGroupActive() const;
  const Group& ActiveGroup() const { return IsCellularGroupActive() ? Cellular : Other; }

  // Category getters (cellular: the Cellular group); each is false while the group's updates are
  // disabled.
  bool UpdateCurrentConditions(bool cellular) const;
  bool UpdateForecast(bool cellular) const;
  bool UpdateHistorical(bool cellular) const;
  bool UpdateImages(bool cellular) const;
  bool UpdateEarthquakes(bool cellular) const;  // also false when ExpireEarthquakes is 0
  bool UpdateCategory20(bool cellular) const;
  bool HomeLocationOnly(bool cellular) const;
  bool UpdatesDisabled(bool cellular) const;
  bool ConnectIfRequired(bool cellular) const;
  bool UpdatesEverything(bool cellular) const;
  bool HomeLocationOnlyNow() const;

  // Set or clear the group's bit, then write UpdateType.
  void SetUpdateCurrentConditions(bool value, bool cellular);
  void SetUpdateForecast(bool value, bool cellular);
  void SetUpdateHistorical(bool value, bool cellular);
  void SetUpdateImages(bool value, bool cellular);
  void SetUpdateEarthquakes(bool value, bool cellular);
  void SetUpdateCategory20(bool value, bool cellular);
  void SetHomeLocationOnly(bool value, bool cellular);
  void SetConnectIfRequired(bool value, bool cellular);
  // With alsoCategories the six categories take the opposite value.
  void SetUpdatesDisabled(bool value, bool cellular, bool alsoCategories);

  // Of the active group.
  DWORD GetUpdateRate() const;
  DWORD GetImageUpdateRate() const;
  DWORD GetForecastUpdateRate() const;
  DWORD GetHistoricalUpdateRate() const;
  // Today's local date with the active group's StartUpdate / EndUpdate time of day.
  SYSTEMTIME GetStartUpdateTime() const;
  SYSTEMTIME GetEndUpdateTime() const;
  // NextScheduledUpdateTime (local) when bit 0x800 is set and the text exists; else all zero.
  SYSTEMTIME GetScheduledUpdateTime() const;

  // t (local; null = now, then left unread) moved to the window start on its own date when it lies
  // outside the active group's refresh window (start inclusive, end exclusive). True when moved.
  bool MoveIntoUpdateWindow(SYSTEMTIME* t = nullptr) const;
  // The next automatic update time in UTC.
  SYSTEMTIME GetNextUpdateTime(bool* due, bool* scheduled, bool includeAll) const;

  // Time of day of a group's window (seconds after midnight) as a record with a zero date.
  static SYSTEMTIME TimeOfDay(DWORD seconds);

  std::atomic<DWORD> UpdateType{NB_UT_DEFAULT};
  Group Cellular;
  Group Other;
  std::atomic<DWORD> SystemClockCheckUpdateRate{10080};
  std::atomic<DWORD> FailedUpdateWaitTime{5};
  std::atomic<DWORD> ExpireCurrentConditions{240};
  std::atomic<DWORD> ExpireImages{360};
  std::atomic<DWORD> ExpireEarthquakes{7};
  // Null when absent. A reload leaves the previous text readable (other threads may read it).
  std::atomic<const wchar_t*> IfRequiredConnectUsingThisConnection{nullptr};
  std::atomic<const wchar_t*> OnlyConnectUsingThisProvider{nullptr};
  std::atomic<bool> UpdatesCheck{true};
  std::atomic<bool> ConnectionManagerEnabled{true};

 private:
  bool Bit(DWORD bit) const { return (UpdateType.load() & bit) != 0; }
  void SetBitAndSave(DWORD bit, bool value);
};

extern CNBUpdateOptions g_updateOptions;

// OnlyConnectUsingThisProvider against the phone's "Current Operator Name".
bool CanWeUpdateUsingCurrentCellularProvider(bool log);
