/*
 * Answers the update scheduler's questions about locations and earthquake data from the global
 * location list. One static object implements the CUpdateDataSource interface, and the install and
 * uninstall functions register it or clear it. Methods that touch g_Cities directly hold
 * g_csLocations while they do so.
 */
#include "weatherdata/update_data_source.h"

#include "core/auto_lock.h"
#include "core/update_options.h"
#include "weatherdata/earthquake_list.h"
#include "weatherdata/location_list.h"

namespace {

class CLocationListDataSource : public CUpdateDataSource {
 public:
  CRITICAL_SECTION* LocationLock() override { return &g_csLocations; }

  int LocationCount() override {
    // A caller may already hold this lock through LocationLock; a critical section can be entered
    // again by the thread that owns it.
    CAutoLock lock(g_csLocations);
    return g_Cities != nullptr && g_NumCities > 0 ? g_NumCities : 0;
  }

  int HomeLocation() override { return LocationCount() > 0 ? GetHomeCityIndex() : -1; }

  bool IsLocationActive(int index) override { return IsCityActive(index); }

  bool LoadWeatherData(int index, bool onlyIfNotLoaded) override {
    CAutoLock lock(g_csLocations);
    CWeatherForecast* location = At(index);
    return location != nullptr && location->LoadWeatherData(onlyIfNotLoaded);
  }

  SYSTEMTIME GetNextUpdateTime(int index) override {
    CAutoLock lock(g_csLocations);
    // An index without a location yields this all-zero time.
    SYSTEMTIME next{};
    if (CWeatherForecast* location = At(index)) location->GetNextUpdateTime(&next);
    return next;
  }

  bool HasNewerDataNotLoaded(int index) override {
    CAutoLock lock(g_csLocations);
    CWeatherForecast* location = At(index);
    return location != nullptr && location->IsThereAlreadyNewerDataAvailableWhichWeHaveNotLoaded();
  }

  SYSTEMTIME GetEarthquakeDownloadTimeStamp() override {
    SYSTEMTIME stamp{};
    ::GetEarthquakeDownloadTimeStamp(&stamp);
    return stamp;
  }

 private:
  // Caller holds g_csLocations.
  static CWeatherForecast* At(int index) {
    if (g_Cities == nullptr || index < 0 || index >= g_NumCities) return nullptr;
    return g_Cities[index];
  }
};

// Static storage keeps the registered pointer valid while the program runs.
CLocationListDataSource g_locationListDataSource;

}  // namespace

void InstallWeatherUpdateDataSource() { SetUpdateDataSource(&g_locationListDataSource); }

void UninstallWeatherUpdateDataSource() { SetUpdateDataSource(nullptr); }
