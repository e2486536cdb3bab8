/*
 * Loads the update settings, answers what may be updated over which kind of connection, and works
 * out when the next update is due. The on/off choices are bits of UpdateType, mostly in cellular
 * and other pairs, and the setters change a bit in memory and then save the whole value. Rates and
 * daily windows sit in two groups, of which the active one is used. GetNextUpdateTime joins these
 * with the times from the current CUpdateDataSource. It compares times in UTC and converts to
 * local time only for the daily window.
 */
#include "core/update_options.h"

#include <cwchar>
#include <optional>
#include <string>

#include "core/connection_state.h"
#include "core/date_time.h"
#include "core/debug_log.h"
#include "core/option_store.h"
#include "core/registry_access.h"
#include "core/update_policy.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wformat.h"

CNBUpdateOptions g_updateOptions;

namespace {

// Expiry figures below this are taken as hours, others as minutes: a stored 14 becomes 840
// minutes, a stored 15 stays 15 minutes.
constexpr DWORD kExpireHoursBelow = 15;
constexpr size_t kOperatorNameChars = 64;
// Six seconds.
constexpr float kDueWithinMinutes = 0.1f;
constexpr WORD kFirstCountedYear = 2008;
constexpr WORD kFirstDownloadYear = 2003;

// The source used while none is set. It offers no locations, so only the earthquake time stamp,
// read straight from the registry, can bring an update forward.
class CNoLocations : public CUpdateDataSource {
 public:
  int LocationCount() override { return 0; }
  int HomeLocation() override { return -1; }
  bool IsLocationActive(int) override { return false; }
  bool LoadWeatherData(int, bool) override { return false; }
  SYSTEMTIME GetNextUpdateTime(int) override { return SYSTEMTIME{}; }
  bool HasNewerDataNotLoaded(int) override { return false; }
  SYSTEMTIME GetEarthquakeDownloadTimeStamp() override {
    SYSTEMTIME stamp{};
    if (std::optional<std::wstring> text =
            ReadOptionString(L"EarthquakeDownloadTimeStamp", L"SOFTWARE\\QORV\\Nimbrel\\Earthquakes")) {
      // Cleared again, so a parse that fails part way cannot leave a mixed date.
      if (!ParseDateTime(text->c_str(), &stamp)) stamp = SYSTEMTIME{};
    }
    return stamp;
  }
};

CNoLocations g_noLocations;
std::atomic<CUpdateDataSource*> g_dataSource{nullptr};

// Seconds since midnight, with the date dropped: 07:30:15 becomes 25200 + 1800 + 15 = 27015.
// TimeOfDay is the reverse.
DWORD PackTime(const SYSTEMTIME& t) {
  return static_cast<DWORD>(t.wHour) * 3600u + static_cast<DWORD>(t.wMinute) * 60u + t.wSecond;
}

// Both registry forms, whatever the program's own parser accepts: a window stored as a time of
// day must keep its hours in the wake-up program as well.
bool ParseWindowTime(const wchar_t* text, SYSTEMTIME* out) {
  return ParseDateTime(text, out) || ParseTimeOfDay(text, out);
}

// Where a group's settings are stored, and the defaults for values missing there. The two hours
// are the window's default start and end.
struct GroupKey {
  const wchar_t* key;
  DWORD rate, imageRate, forecastRate, earthquakesRate, historicalRate;
  WORD startHour, endHour;
};
constexpr GroupKey kCellularKey{NB_REG_UPDATE_CELLULAR_KEY, 120, 240, 1440, 1440, 86400, 7, 22};
constexpr GroupKey kOtherKey{NB_REG_UPDATE_OTHER_KEY, 60, 60, 480, 60, 86400, 6, 23};

void LoadWindowTime(const GroupKey& key, const wchar_t* valueName, WORD defaultHour,
                    std::atomic<DWORD>& field) {
  if (std::optional<std::wstring> text = ReadOptionString(valueName, key.key)) {
    SYSTEMTIME t{};
    if (ParseWindowTime(text->c_str(), &t)) field.store(PackTime(t));
    return;  // a text of neither form leaves the field as it was
  }
  // Without a text the value is a number of minutes since midnight, of which only whole hours
  // count: 450 gives hour 7, stored as 25200 seconds. With no number either, the default hour
  // applies.
  const std::optional<DWORD> minutes = ReadOptionDword(valueName, key.key);
  const DWORD hour = minutes ? *minutes / 60u : defaultHour;
  field.store(static_cast<DWORD>(static_cast<WORD>(hour)) * 3600u);
}

void LoadGroup(const GroupKey& key, CNBUpdateOptions::Group& group) {
  group.UpdateRate.store(ReadOptionDword(L"UpdateRate", key.key).value_or(key.rate));
  group.ImageUpdateRate.store(ReadOptionDword(L"ImageUpdateRate", key.key).value_or(key.imageRate));
  group.ForecastUpdateRate.store(ReadOptionDword(L"ForecastUpdateRate", key.key).value_or(key.forecastRate));
  group.EarthquakesUpdateRate.store(
      ReadOptionDword(L"EarthquakesUpdateRate", key.key).value_or(key.earthquakesRate));
  group.HistoricalUpdateRate.store(
      ReadOptionDword(L"HistoricalUpdateRate", key.key).value_or(key.historicalRate));
  LoadWindowTime(key, L"StartUpdate", key.startHour, group.StartUpdate);
  LoadWindowTime(key, L"EndUpdate", key.endHour, group.EndUpdate);
}

const wchar_t* LoadText(const wchar_t* valueName, const wchar_t* keyPath) {
  std::optional<std::wstring> text = ReadOptionString(valueName, keyPath);
  // The local string ends with this call, so the field must hold the pointer from KeepOptionText.
  // Null means the value is missing.
  return text ? KeepOptionText(*text) : nullptr;
}

// The date of `date` with the time of day `seconds`.
SYSTEMTIME OnDate(const SYSTEMTIME& date, DWORD seconds) {
  SYSTEMTIME t = date;
  const SYSTEMTIME tod = CNBUpdateOptions::TimeOfDay(seconds);
  t.wHour = tod.wHour;
  t.wMinute = tod.wMinute;
  t.wSecond = tod.wSecond;
  return t;
}

// MinutesBetween is used as first minus second throughout, so a negative figure puts a before b.
bool IsEarlier(const SYSTEMTIME& a, const SYSTEMTIME& b) { return MinutesBetween(&a, &b) < 0.0f; }

// A date far enough ahead that real candidate times compare as earlier and replace it. It stays
// when nothing is to be updated.
SYSTEMTIME NeverTime() {
  SYSTEMTIME t{};
  t.wYear = 5000;
  t.wMonth = 1;
  t.wDay = 1;
  return t;
}

}  // namespace

// The source is neither copied nor deleted here, so it must outlive its use. Null brings back
// g_noLocations.
void SetUpdateDataSource(CUpdateDataSource* source) { g_dataSource.store(source); }

CUpdateDataSource& GetUpdateDataSource() {
  CUpdateDataSource* source = g_dataSource.load();
  return source ? *source : g_noLocations;
}

// Leaves the date fields zero, so the result is no complete date; OnDate supplies one. 27015 gives
// 07:30:15.
SYSTEMTIME CNBUpdateOptions::TimeOfDay(DWORD seconds) {
  SYSTEMTIME t{};
  t.wHour = static_cast<WORD>(seconds / 3600u);
  t.wMinute = static_cast<WORD>(seconds / 60u % 60u);
  t.wSecond = static_cast<WORD>(seconds % 60u);
  return t;
}

bool CNBUpdateOptions::Load() {
  DWORD type = ReadOptionDword(L"UpdateType", NB_REG_UPDATE_KEY).value_or(0);
  // A stored 0 counts the same as a missing value. The corrections here change memory only; the
  // registry gets them when a setter next saves the type.
  if (type == 0) type = NB_UT_DEFAULT;
  if ((type & NB_UT_UPDATER_BITS) == 0) type |= NB_UT_UPDATER_DEFAULT;
  UpdateType.store(type);

  LoadGroup(kCellularKey, Cellular);
  IfRequiredConnectUsingThisConnection.store(
      LoadText(L"IfRequiredConnectUsingThisConnection", kCellularKey.key));
  OnlyConnectUsingThisProvider.store(LoadText(L"OnlyConnectUsingThisProvider", kCellularKey.key));
  LoadGroup(kOtherKey, Other);

  SystemClockCheckUpdateRate.store(
      ReadOptionDword(L"SystemClockCheckUpdateRate", NB_REG_UPDATE_KEY).value_or(10080));
  FailedUpdateWaitTime.store(ReadOptionDword(L"FailedUpdateWaitTime", NB_REG_UPDATE_KEY).value_or(5));
  DWORD expire = 240;
  if (std::optional<DWORD> stored = ReadOptionDword(L"ExpireCurrentConditions", NB_REG_UPDATE_KEY)) {
    // Hours or minutes, depending on kExpireHoursBelow; ExpireImages below follows the same rule.
    expire = *stored < kExpireHoursBelow ? *stored * 60u : *stored;
  }
  ExpireCurrentConditions.store(expire);
  DWORD images = ReadOptionDword(L"ExpireImages", NB_REG_UPDATE_KEY).value_or(360);
  if (images < kExpireHoursBelow) images *= 60u;
  ExpireImages.store(images);
  ExpireEarthquakes.store(ReadOptionDword(L"ExpireEarthquakes", NB_REG_UPDATE_KEY).value_or(7));
  UpdatesCheck.store(ReadOptionDword(L"UpdatesCheck", NB_REG_UPDATE_KEY).value_or(1) != 0);

  if ((type & NB_UT_NO_CONNECTION_MANAGER) != 0) {
    Log(L"CNBUpdateOptions::Load - connection manager disabled");
    ConnectionManagerEnabled.store(false);
  } else {
    ConnectionManagerEnabled.store(true);
  }
  // Missing values take defaults, so there is no failing path.
  return true;
}

// With the never-cellular bit set, the other group applies even on a cellular connection, and the
// connection is not asked about.
bool CNBUpdateOptions::IsCellularGroupActive() const { return !Bit(NB_UT_NEVER_CELLULAR) && IsOnCellular(); }

// This bit overrides the category bits without clearing them, so the choices come back when
// updates are enabled again.
bool CNBUpdateOptions::UpdatesDisabled(bool cellular) const {
  return Bit(cellular ? NB_UT_DISABLED_CELLULAR : NB_UT_DISABLED_OTHER);
}

bool CNBUpdateOptions::UpdateCurrentConditions(bool cellular) const {
  return !UpdatesDisabled(cellular) && Bit(cellular ? NB_UT_CURRENT_CELLULAR : NB_UT_CURRENT_OTHER);
}

bool CNBUpdateOptions::UpdateForecast(bool cellular) const {
  return !UpdatesDisabled(cellular) && Bit(cellular ? NB_UT_FORECAST_CELLULAR : NB_UT_FORECAST_OTHER);
}

bool CNBUpdateOptions::UpdateHistorical(bool cellular) const {
  return !UpdatesDisabled(cellular) && Bit(cellular ? NB_UT_HISTORICAL_CELLULAR : NB_UT_HISTORICAL_OTHER);
}

bool CNBUpdateOptions::UpdateImages(bool cellular) const {
  return !UpdatesDisabled(cellular) && Bit(cellular ? NB_UT_IMAGES_CELLULAR : NB_UT_IMAGES_OTHER);
}

// An expiry of 0 turns earthquake updates off for both kinds of connection, whatever the bits say.
bool CNBUpdateOptions::UpdateEarthquakes(bool cellular) const {
  return !UpdatesDisabled(cellular) && ExpireEarthquakes.load() != 0 &&
         Bit(cellular ? NB_UT_EARTHQUAKES_CELLULAR : NB_UT_EARTHQUAKES_OTHER);
}

bool CNBUpdateOptions::UpdateCategory20(bool cellular) const {
  return !UpdatesDisabled(cellular) && Bit(cellular ? NB_UT_CATEGORY20_CELLULAR : NB_UT_CATEGORY20_OTHER);
}

bool CNBUpdateOptions::HomeLocationOnly(bool cellular) const {
  return !UpdatesDisabled(cellular) && Bit(cellular ? NB_UT_HOME_ONLY_CELLULAR : NB_UT_HOME_ONLY_OTHER);
}

// Does not look at the disabled bit, unlike the category questions above.
bool CNBUpdateOptions::ConnectIfRequired(bool cellular) const {
  if (Bit(NB_UT_NO_CONNECTION_MANAGER)) return false;
  return Bit(cellular ? NB_UT_CONNECT_CELLULAR : NB_UT_CONNECT_OTHER);
}

bool CNBUpdateOptions::UpdatesEverything(bool cellular) const {
  return UpdateCurrentConditions(cellular) && UpdateForecast(cellular) && UpdateHistorical(cellular) &&
         UpdateImages(cellular) && UpdateEarthquakes(cellular) && UpdateCategory20(cellular);
}

bool CNBUpdateOptions::HomeLocationOnlyNow() const { return HomeLocationOnly(IsCellularGroupActive()); }

void CNBUpdateOptions::SetBitAndSave(DWORD bit, bool value) {
  // The fetch calls return the value from before the change, so the bit is applied once more to
  // get the value to save. Setting bit 1 on 4 returns 4, and 5 is written. Being atomic, the step
  // cannot lose another thread's change to a different bit in memory.
  const DWORD type = value ? (UpdateType.fetch_or(bit) | bit) : (UpdateType.fetch_and(~bit) & ~bit);
  // A failed write keeps the change in memory only.
  WriteOptionDword(NB_REG_UPDATE_KEY, L"UpdateType", type);
}

void CNBUpdateOptions::SetUpdateCurrentConditions(bool value, bool cellular) {
  SetBitAndSave(cellular ? NB_UT_CURRENT_CELLULAR : NB_UT_CURRENT_OTHER, value);
}

void CNBUpdateOptions::SetUpdateForecast(bool value, bool cellular) {
  SetBitAndSave(cellular ? NB_UT_FORECAST_CELLULAR : NB_UT_FORECAST_OTHER, value);
}

void CNBUpdateOptions::SetUpdateHistorical(bool value, bool cellular) {
  SetBitAndSave(cellular ? NB_UT_HISTORICAL_CELLULAR : NB_UT_HISTORICAL_OTHER, value);
}

void CNBUpdateOptions::SetUpdateImages(bool value, bool cellular) {
  SetBitAndSave(cellular ? NB_UT_IMAGES_CELLULAR : NB_UT_IMAGES_OTHER, value);
}

void CNBUpdateOptions::SetUpdateEarthquakes(bool value, bool cellular) {
  SetBitAndSave(cellular ? NB_UT_EARTHQUAKES_CELLULAR : NB_UT_EARTHQUAKES_OTHER, value);
}

void CNBUpdateOptions::SetUpdateCategory20(bool value, bool cellular) {
  SetBitAndSave(cellular ? NB_UT_CATEGORY20_CELLULAR : NB_UT_CATEGORY20_OTHER, value);
}

void CNBUpdateOptions::SetHomeLocationOnly(bool value, bool cellular) {
  SetBitAndSave(cellular ? NB_UT_HOME_ONLY_CELLULAR : NB_UT_HOME_ONLY_OTHER, value);
}

void CNBUpdateOptions::SetConnectIfRequired(bool value, bool cellular) {
  SetBitAndSave(cellular ? NB_UT_CONNECT_CELLULAR : NB_UT_CONNECT_OTHER, value);
}

// With alsoCategories the six category bits become the opposite of value, so enabling turns all of
// them on, whatever they were before.
void CNBUpdateOptions::SetUpdatesDisabled(bool value, bool cellular, bool alsoCategories) {
  const DWORD bit = cellular ? NB_UT_DISABLED_CELLULAR : NB_UT_DISABLED_OTHER;
  if (value) {
    UpdateType.fetch_or(bit);
  } else {
    UpdateType.fetch_and(~bit);
  }
  if (alsoCategories) {
    SetUpdateCurrentConditions(!value, cellular);
    SetUpdateForecast(!value, cellular);
    SetUpdateHistorical(!value, cellular);
    SetUpdateImages(!value, cellular);
    SetUpdateEarthquakes(!value, cellular);
    SetUpdateCategory20(!value, cellular);
  }
  // Without alsoCategories this is the only save of the disabled bit.
  WriteOptionDword(NB_REG_UPDATE_KEY, L"UpdateType", UpdateType.load());
}

// The group is chosen anew on each call, so the answers can change when the connection does.
DWORD CNBUpdateOptions::GetUpdateRate() const { return ActiveGroup().UpdateRate.load(); }
DWORD CNBUpdateOptions::GetImageUpdateRate() const { return ActiveGroup().ImageUpdateRate.load(); }
DWORD CNBUpdateOptions::GetForecastUpdateRate() const { return ActiveGroup().ForecastUpdateRate.load(); }
DWORD CNBUpdateOptions::GetHistoricalUpdateRate() const { return ActiveGroup().HistoricalUpdateRate.load(); }

// Local time on today's date. In a window that runs past midnight the end time lies before this
// one.
SYSTEMTIME CNBUpdateOptions::GetStartUpdateTime() const {
  SYSTEMTIME today{};
  GetLocalTime(&today);
  return OnDate(today, ActiveGroup().StartUpdate.load());
}

SYSTEMTIME CNBUpdateOptions::GetEndUpdateTime() const {
  SYSTEMTIME today{};
  GetLocalTime(&today);
  return OnDate(today, ActiveGroup().EndUpdate.load());
}

// Local time, read from the registry on each call. A zero SYSTEMTIME means that scheduling is off
// or that no valid time is stored.
SYSTEMTIME CNBUpdateOptions::GetScheduledUpdateTime() const {
  SYSTEMTIME t{};
  if (!Bit(NB_UT_SCHEDULED)) return t;
  if (std::optional<std::wstring> text = ReadOptionString(L"NextScheduledUpdateTime", NB_REG_UPDATE_KEY)) {
    if (!ParseDateTime(text->c_str(), &t)) t = SYSTEMTIME{};
  }
  return t;
}

// Returns true when the time lay outside the window and was set to its start. With a null t the
// current local time is tested, and the caller learns only the result.
bool CNBUpdateOptions::MoveIntoUpdateWindow(SYSTEMTIME* t) const {
  SYSTEMTIME now{};
  if (t == nullptr) {
    GetLocalTime(&now);
    t = &now;
  }
  const Group& group = ActiveGroup();
  // The window of t's own day: a time on a later date is judged against that date's window.
  const SYSTEMTIME start = OnDate(*t, group.StartUpdate.load());
  const SYSTEMTIME end = OnDate(*t, group.EndUpdate.load());
  const float span = HoursBetween(&end, &start);
  const float a = HoursBetween(t, &start);
  const float b = HoursBetween(&end, t);
  bool inside;
  // The start belongs to the window, the end does not: with 07:00 to 22:00, 07:00 is inside and
  // 22:00 is outside.
  if (span > 0.0f) {
    inside = a >= 0.0f && b > 0.0f;
  } else {
    // The window runs past midnight. With 22:00 to 06:00, 23:00 passes by the first test and 03:00
    // by the second, being 3 hours before the end, while 12:00 fails both. Equal start and end
    // times leave the whole day open.
    inside = a >= 0.0f || (b > 0.0f && b <= 24.0f);
  }
  if (inside) return false;
  t->wHour = start.wHour;
  t->wMinute = start.wMinute;
  t->wSecond = start.wSecond;
  return true;
}

// Returns UTC. The earliest candidate time is raised to now if overdue, held back after a recent
// attempt, and then fitted to the daily window. Both flag pointers may be null.
SYSTEMTIME CNBUpdateOptions::GetNextUpdateTime(bool* due, bool* scheduled, bool includeAll) const {
  bool dueFlag = false;
  bool scheduledFlag = false;
  SYSTEMTIME result = NeverTime();
  SYSTEMTIME now{};
  GetSystemTime(&now);

  if (Bit(NB_UT_SCHEDULED)) {
    result = GetScheduledUpdateTime();
    LocalToUtc(&result);
    // A scheduled time still ahead is returned as it is, without the retry wait or the window.
    if (MinutesBetween(&result, &now) > 0.0f) {
      if (due) *due = false;
      if (scheduled) *scheduled = false;
      return result;
    }
    // Once the scheduled time has come, the ordinary calculation still runs to find the time to
    // return.
    scheduledFlag = true;
    dueFlag = true;
  }

  result = NeverTime();
  CUpdateDataSource& source = GetUpdateDataSource();
  {
    // Held while locations are counted and read, so the indexes keep their meaning. A source may
    // have no lock. Nothing between enter and leave may return early.
    CRITICAL_SECTION* lock = source.LocationLock();
    if (lock) EnterCriticalSection(lock);
    if (HomeLocationOnlyNow()) {
      const int home = source.HomeLocation();
      if (home >= 0 && source.IsLocationActive(home) && source.LoadWeatherData(home, true)) {
        result = source.GetNextUpdateTime(home);
      }
    } else {
      const int count = source.LocationCount();
      for (int i = 0; i < count; ++i) {
        if (!source.IsLocationActive(i)) continue;
        // A location whose data does not load is left out, unless includeAll asks for every active
        // one.
        if (!includeAll && !source.LoadWeatherData(i, true)) continue;
        const SYSTEMTIME t = source.GetNextUpdateTime(i);
        // An unset time has year 0 and would otherwise win as the earliest.
        if (t.wYear >= kFirstCountedYear && IsEarlier(t, result)) result = t;
      }
    }
    if (lock) LeaveCriticalSection(lock);
  }

  const Group& group = ActiveGroup();
  if (UpdateEarthquakes(IsCellularGroupActive())) {
    SYSTEMTIME t = source.GetEarthquakeDownloadTimeStamp();
    // The next download is the last one plus the rate: a stamp of 10:00 and a rate of 60 give
    // 11:00.
    AddToSystemTime(&t, 0, 0, 0, 0, static_cast<int>(group.EarthquakesUpdateRate.load()));
    if (IsEarlier(t, result)) result = t;
  }

  if (IsEarlier(result, now)) {
    // A flag set here outlasts the retry wait below, which may move the result beyond now; only
    // the window check can clear it.
    if (result.wYear < kFirstDownloadYear) dueFlag = true;
    result = now;
  }

  const DWORD wait = FailedUpdateWaitTime.load();
  // With a wait of 5 and a last attempt at 10:00, a result of 10:02 is moved to 10:05.
  if (MinutesBetween(&result, &g_LastUpdateAttempt) < static_cast<float>(wait)) {
    result = g_LastUpdateAttempt;
    AddToSystemTime(&result, 0, 0, 0, 0, static_cast<int>(wait));
  }

  // The window is kept in local time, so the result is converted for this check and back again
  // afterwards.
  UtcToLocal(&result);
  if (MoveIntoUpdateWindow(&result)) dueFlag = false;
  LocalToUtc(&result);

  if (MinutesBetween(&result, &now) <= kDueWithinMinutes) dueFlag = true;
  if (due) *due = dueFlag;
  if (scheduled) *scheduled = scheduledFlag;
  return result;
}

bool CanWeUpdateUsingCurrentCellularProvider(bool log) {
  const wchar_t* provider = g_updateOptions.OnlyConnectUsingThisProvider.load();
  // With no provider configured, any operator will do.
  if (provider == nullptr || *provider == L'\0') return true;
  wchar_t* raw = nullptr;
  if (!RegReadString(HKEY_LOCAL_MACHINE, L"System\\State\\Phone", L"Current Operator Name", &raw))
    return false;
  std::wstring name(raw ? raw : L"");
  // RegReadString hands over a new buffer, which is freed here once copied.
  delete[] raw;
  // Only the first 64 characters of the operator's name count. The comparison that follows is
  // exact, including case.
  if (name.size() > kOperatorNameChars) name.resize(kOperatorNameChars);
  if (name == provider) return true;
  if (log) {
    Log(L"CanWeUpdateUsingCurrentCellularProvider - connection mis-match - \"%s\" != \"%s\"", name.c_str(),
        provider);
  }
  return false;
}
