/*
 * Holds one location: its settings, stations and maps read from the registry, its weather records,
 * and its sunrise, sunset and solar noon. Load finds the city code through listIndex, builds the
 * registry key from it and reads everything else below that key. LoadWeatherData then clears the
 * records, fills them through a WeatherValuesRefs of pointers into this object and sorts them.
 * IsDaytime calculates the sun times when none are held yet. The methods share dataLock, which
 * they enter again when they call each other, and changes to the records raise loadCount.
 */
#include "weatherdata/weather_forecast.h"

#include <cmath>
#include <cstdint>
#include <cwchar>
#include <new>
#include <string>

#include "core/auto_lock.h"
#include "core/date_time.h"
#include "core/debug_log.h"
#include "core/gps_options.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/registry_access.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wcrt.h"
#include "platform/sys/wformat.h"
#include "weatherdata/geo_math.h"
#include "weatherdata/location_list.h"
#include "weatherdata/sun_times.h"

namespace {

constexpr int kHighestSource = 5;
constexpr double kTimezoneLimitHours = 14.0;
// Sun times are moved by the location's offset only while it is a plausible one.
constexpr double kSunShiftLimitHours = 24.0;
// Length of the world map address part that both size variants share.
constexpr size_t kWorldMapVariantChars = 9;

// Owned registry text, freed on scope exit.
struct RegText {
  wchar_t* text = nullptr;
  RegText() = default;
  RegText(const RegText&) = delete;
  RegText& operator=(const RegText&) = delete;
  ~RegText() { delete[] text; }
  // The previous text is freed first, so one object can serve many reads in turn; a pointer kept
  // from an earlier read is dangling after the next one.
  bool Read(const wchar_t* key, const wchar_t* name) {
    delete[] text;
    text = nullptr;
    return RegReadString(HKEY_CURRENT_USER, key, name, &text);
  }
};

// A finite number, else the previous value (a text that does not parse keeps it too).
template <class T>
void ScanNumber(const wchar_t* text, const wchar_t* format, T* field) {
  T value{};
  if (plat::ScanW(text, format, &value) == 1 && std::isfinite(static_cast<double>(value))) *field = value;
}

// Seconds on a common day count, so that two times can be compared or offset across midnight and
// month ends. Milliseconds are dropped.
std::int64_t Seconds(const SYSTEMTIME& t) {
  return plat::DaysFromCivil(t.wYear, t.wMonth, t.wDay) * 86400 + t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
}

void AddMinutes(SYSTEMTIME* t, int minutes) {
  // The sum is made in int because the SYSTEMTIME fields are unsigned: 00:10 moved by -30 holds
  // minute -20 until NormalizeDateTime carries it into the day before.
  int year = t->wYear, month = t->wMonth, day = t->wDay, hour = t->wHour, minute = t->wMinute + minutes,
      second = t->wSecond, dayOfWeek = t->wDayOfWeek;
  NormalizeDateTime(year, month, day, hour, minute, second, dayOfWeek);
  t->wYear = static_cast<WORD>(year);
  t->wMonth = static_cast<WORD>(month);
  t->wDay = static_cast<WORD>(day);
  t->wHour = static_cast<WORD>(hour);
  t->wMinute = static_cast<WORD>(minute);
  t->wSecond = static_cast<WORD>(second);
  t->wDayOfWeek = static_cast<WORD>(dayOfWeek);
}

void TakeDate(SYSTEMTIME* t, const SYSTEMTIME& from) {
  t->wYear = from.wYear;
  t->wMonth = from.wMonth;
  t->wDay = from.wDay;
}

SYSTEMTIME EmptyStamp() {
  SYSTEMTIME t{};
  t.wYear = 2000;
  t.wMonth = 1;
  t.wDay = 1;
  return t;
}

}  // namespace

// Decides whether a city code may become part of a registry key and of a file name. Null and empty
// codes pass; GetRegistryKey maps an empty one to a key of its own.
bool IsSafeCityCode(const wchar_t* code) {
  if (code == nullptr) return true;
  const size_t n = std::wcslen(code);
  if (n > static_cast<size_t>(kMaxCityCodeChars)) return false;
  // Location keys sit beside the program's own setting keys; a code with one of their names
  // would read and write those settings as if they were weather data.
  static const wchar_t* const kSettingKeys[] = {L"Update", L"Icons",  L"Notifications", L"Earthquakes",
                                                L"Global", L"Brevix", L"default"};
  for (const wchar_t* reserved : kSettingKeys) {
    // The comparison ignores case because registry key names do.
    if (_wcsicmp(code, reserved) == 0) return false;
  }
  for (size_t i = 0; i < n; ++i) {
    const wchar_t c = code[i];
    // Separators would lead into another key or folder. The ranges are the control characters
    // below 0x20 and from 0x7F to 0x9F.
    if (c == L'\\' || c == L'/' || c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
    // A single dot is accepted, two in a row are not: "a.b" passes, "a..b" fails.
    if (c == L'.' && i + 1 < n && code[i + 1] == L'.') return false;
  }
  return true;
}

namespace {
// One counter for all locations, so no two changes share a number, even when they happen in
// different locations.
std::atomic<std::uint64_t> g_nextLoadCount{0};
}  // namespace

// fetch_add returns the old value, hence the + 1: the first change gets 1. The release store lets
// a reader that loads the count with acquire order also see the writes made before it.
void CWeatherForecast::NoteRecordsChanged() {
  loadCount.store(g_nextLoadCount.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_release);
}

CWeatherForecast::CWeatherForecast() {
  // The lock has to exist before Reset, which enters it. The registry value names and defaults set
  // below are what Load and ReadSources use later.
  InitializeCriticalSection(&dataLock);
  currentConditionsSourceValue.Set(L"CurrentConditionsSource", 1);
  forecastSourceValue.Set(L"ForecastSource", 1);
  historicalSourceValue.Set(L"HistoricalSource", 1);
  icaoStationsValue.Set(L"ICAOStations", 4);
  maxIcaoStationsValue.Set(L"MaxICAOStations", 4);
  Reset();
}

CWeatherForecast::~CWeatherForecast() {
  FreeMapImages();
  FreeStations();
  m_keyPath.reset();
  // Comes last because FreeMapImages and FreeStations still enter the lock.
  DeleteCriticalSection(&dataLock);
}

// Brings the object back to an unnamed location without a list position. The station and map
// arrays stay allocated; only the station records are emptied, through ClearWeatherData.
void CWeatherForecast::Reset() {
  ClearWeatherData();
  CAutoLock lock(dataLock);
  isDay = true;
  ActiveICAOStation = 0;
  listIndex = -1;
  AutoUpdate = false;
  CityCode = L"";
  CityName = L"";
  CityCountry = L"";
  TimeZoneName = L"";
  Elevation = -1000.0f;
  Longitude = 0.0;
  Latitude = 0.0;
  Timezone = 0.0f;
  TimeZoneID = -1;
  BXViewSettings = 0;
  // The cached path was built from the old CityCode and must go whenever the code changes.
  m_keyPath.reset();
}

// Empties records, stamps and sun times but keeps the settings, so the location can be filled
// again without another Load.
void CWeatherForecast::ClearWeatherData() {
  CAutoLock lock(dataLock);
  ActiveICAOStation = 0;
  forecast.Clear();
  historical.Clear();
  if (stationRecords) {
    for (int i = 0; i < stationCount; ++i) stationRecords[i].Clear();
  }
  // Also without stations, so that a reused slot keeps no stale report.
  primaryRecord.Clear();
  for (SYSTEMTIME& stamp : stamps) stamp = EmptyStamp();
  // All-zero sun times mean "not calculated" to IsDaytime, which then calls CalcSunTimes. The
  // stamps above get a real date, 1 January 2000, instead.
  sunrise = SYSTEMTIME{};
  sunset = SYSTEMTIME{};
  solarNoon = SYSTEMTIME{};
  loaded = false;
  NoteRecordsChanged();
}

// Built once and then cached. The pointer stays valid until Load or Reset drops the cache, so a
// caller that needs it longer must copy it.
const wchar_t* CWeatherForecast::GetRegistryKey() {
  CAutoLock lock(dataLock);
  if (m_keyPath) return m_keyPath.get();
  CSharedString code = CityCode;
  code.Trim();
  // A rejected code is treated like an empty one and shares its key.
  if (!IsSafeCityCode(code)) code = L"";
  const std::wstring path = std::wstring(NB_LOCATION_KEY_ROOT) + L"\\" +
                            (code.IsEmpty() ? NB_LOCATION_KEY_EMPTY_CODE : code.GetBuffer());
  m_keyPath.reset(new (std::nothrow) wchar_t[path.size() + 1]);
  // Nothing is cached when memory runs out, so the next call tries again.
  if (!m_keyPath) return NB_LOCATION_KEY_DEFAULT;
  std::wmemcpy(m_keyPath.get(), path.c_str(), path.size() + 1);
  return m_keyPath.get();
}

// Reads the settings of the location at listIndex, which must be set beforehand. With
// autoUpdateOnly it stops after the AutoUpdate flag if that is off, leaving the other fields as
// they were. The result is true on every path.
bool CWeatherForecast::Load(bool autoUpdateOnly) {
  CAutoLock lock(dataLock);
  RegText text;
  wchar_t codeName[32];
  // The registry numbers the codes from 1, so listIndex 0 reads CityCode1.
  plat::Format(codeName, 32, L"CityCode%d", listIndex + 1);
  if (text.Read(NB_LOCATION_KEY_ROOT, codeName)) {
    CityCode = text.text;
    CityCode.Trim();
    if (!IsSafeCityCode(CityCode)) {
      Log(L"CWeatherForecast::Load - %s is not usable as a key or file name, treated as empty", codeName);
      CityCode = L"";
    }
    m_keyPath.reset();
  }
  // A copy, because the cached path could be replaced while the reads below still use it.
  const std::wstring key = GetRegistryKey();

  // A missing value means on, while a value that is 0 or not a number means off.
  AutoUpdate = true;
  if (text.Read(key.c_str(), L"AutoUpdate")) {
    LONG value = 0;
    AutoUpdate = plat::ScanW(text.text, L"%ld", &value) == 1 && value != 0;
  }
  if (autoUpdateOnly && !AutoUpdate) return true;

  if (text.Read(key.c_str(), L"CityName")) {
    CityName = text.text;
    CityName.Trim();
  }
  if (text.Read(key.c_str(), L"CityCountry")) {
    CityCountry = text.text;
    CityCountry.Trim();
  }
  if (text.Read(key.c_str(), L"Longitude"))
    ScanNumber(text.text, L"%lf", &Longitude);
  else
    Longitude = 0.0;
  if (text.Read(key.c_str(), L"Latitude"))
    ScanNumber(text.text, L"%lf", &Latitude);
  else
    Latitude = 0.0;
  // A position no place on earth has is no position (and would overflow the sun and distance
  // arithmetic).
  if (!(Latitude >= -90.0 && Latitude <= 90.0 && Longitude >= -180.0 && Longitude <= 180.0)) {
    // Both are cleared together, since HasPosition takes 0,0 as no position: latitude 95 with
    // longitude 10 ends as 0,0.
    Latitude = 0.0;
    Longitude = 0.0;
  }
  if (text.Read(key.c_str(), L"Elevation"))
    ScanNumber(text.text, L"%f", &Elevation);
  else
    Elevation = -1000.0f;
  if (text.Read(key.c_str(), L"Timezone"))
    ScanNumber(text.text, L"%f", &Timezone);
  else
    Timezone = 0.0f;
  if (text.Read(key.c_str(), L"TimeZoneID")) {
    LONG id = 0;
    // A text that is not a number keeps the previous id; only a missing value gives -1.
    if (plat::ScanW(text.text, L"%ld", &id) == 1) TimeZoneID = id;
  } else {
    TimeZoneID = -1;
  }
  TimeZoneName = text.Read(key.c_str(), L"TimeZoneName") ? text.text : L"";

  ReadSources(key.c_str());
  DWORD lines = 4;
  if (!RegReadDword(HKEY_CURRENT_USER, key.c_str(), icaoStationsValue.GetName(), &lines))
    lines = static_cast<DWORD>(icaoStationsValue.Default);
  const int stationLines = BoundRegistryCount(lines, 0, kMaxStationCount, L"ICAOStations");
  MaxICAOStations = maxIcaoStationsValue.Read(key.c_str());
  DWORD view = 0;
  if (RegReadDword(HKEY_CURRENT_USER, key.c_str(), L"BXViewSettings", &view)) BXViewSettings = view;

  // Must follow the position, which the station distances are measured from, and precede the
  // active index, which FreeStations sets back to 0.
  ReadStations(key.c_str(), stationLines);
  DWORD active = 0;
  if (RegReadDword(HKEY_CURRENT_USER, key.c_str(), L"ActiveICAOStation", &active))
    ActiveICAOStation =
        active > static_cast<DWORD>(stationCount) ? stationCount - 1 : static_cast<int>(active);
  ReadMaps(key.c_str());
  return true;
}

// Chooses the data sources. Where the current conditions value is missing, the settings UseMETAR
// and AutoMETAR are translated: UseMETAR 0 gives source 5, UseMETAR on with AutoMETAR 0 gives 3,
// and other cases give 1. Each of these settings is deleted once it has been read. EnableForecast
// is treated the same way for the forecast, giving 0 or 1.
void CWeatherForecast::ReadSources(const wchar_t* key) {
  DWORD value = 0;
  if (RegReadDword(HKEY_CURRENT_USER, key, currentConditionsSourceValue.GetName(), &value)) {
    CurrentConditionsSource =
        value > static_cast<DWORD>(kHighestSource) ? kHighestSource : static_cast<int>(value);
  } else {
    CurrentConditionsSource = 1;
    DWORD useMetar = 0;
    if (RegReadDword(HKEY_CURRENT_USER, key, L"UseMETAR", &useMetar)) {
      RegDeleteValueHKCU(key, L"UseMETAR");
      if (useMetar == 0) {
        CurrentConditionsSource = 5;
      } else {
        DWORD autoMetar = 0;
        if (RegReadDword(HKEY_CURRENT_USER, key, L"AutoMETAR", &autoMetar)) {
          RegDeleteValueHKCU(key, L"AutoMETAR");
          CurrentConditionsSource = autoMetar == 0 ? 3 : 1;
        }
      }
    }
  }
  if (RegReadDword(HKEY_CURRENT_USER, key, forecastSourceValue.GetName(), &value)) {
    ForecastSource = static_cast<int>(value);
  } else {
    ForecastSource = 1;
    DWORD enable = 0;
    if (RegReadDword(HKEY_CURRENT_USER, key, L"EnableForecast", &enable)) {
      RegDeleteValueHKCU(key, L"EnableForecast");
      ForecastSource = enable == 0 ? 0 : 1;
    }
  }
  HistoricalSource = historicalSourceValue.Read(key);
}

// Rebuilds the station list from up to count registry lines. Missing lines, unparsable lines and
// repeated codes are left out, so a station's index can be lower than its line number.
void CWeatherForecast::ReadStations(const wchar_t* key, int count) {
  FreeStations();
  double refLatitude = Latitude;
  double refLongitude = Longitude;
  // For the home location, distances start at the GPS position when that is near the stored one.
  if (listIndex == GetHomeCityIndex() && g_gpsOptions.IsNearPosition(Latitude, Longitude)) {
    refLatitude = g_gpsOptions.GPSLatitude;
    refLongitude = g_gpsOptions.GPSLongitude;
  }
  RegText line;
  for (int i = 0; i < count; ++i) {
    wchar_t name[32];
    // The first line has no number: the names run ICAOStation, ICAOStation1, ICAOStation2.
    if (i == 0)
      plat::Format(name, 32, L"ICAOStation");
    else
      plat::Format(name, 32, L"ICAOStation%d", i);
    if (!line.Read(key, name)) continue;
    CICAOStation station;
    if (!station.Parse(line.text)) continue;
    // A station at 0,0 counts as having no position and keeps the distance and bearing it was
    // parsed with.
    if (station.latitude != 0.0f || station.longitude != 0.0f) {
      GetDistanceAndBearing(refLatitude, refLongitude, station.latitude, station.longitude, &station.distance,
                            &station.bearing);
    }
    AddICAOStation(station);
  }
}

void CWeatherForecast::ReadMaps(const wchar_t* key) {
  FreeMapImages();
  RegText text;
  LONG count = 0;
  if (text.Read(key, L"NumberOfMaps")) plat::ScanW(text.text, L"%ld", &count);
  count = BoundRegistryCount(count, 0, kMaxMapCount, L"NumberOfMaps");
  radarMapCount = 0;
  if (count <= 0) return;
  // An array of owning pointers, value-filled slot by slot below. A slot stays null when its map
  // cannot be allocated, so users of the list test each map.
  maps.reset(new (std::nothrow) std::unique_ptr<CNBMapImage>[static_cast<size_t>(count)]);
  if (!maps) return;
  NumberOfMaps = count;
  for (int i = 0; i < count; ++i) {
    maps[i].reset(new (std::nothrow) CNBMapImage);
    CNBMapImage* map = maps[i].get();
    if (map == nullptr) continue;
    // Ties the map to this location and its index before its settings are read through GetKeyPath.
    map->SetKey(this, i);
    map->LoadSource();
    DWORD radar = 0;
    map->DisplayRadarImage =
        RegReadDword(HKEY_CURRENT_USER, map->GetKeyPath(), L"DisplayRadarImage", &radar) && radar != 0;
    map->LoadDisplaySettings();
    if (map->DisplayRadarImage) ++radarMapCount;
  }
}

void CWeatherForecast::FreeMapImages() {
  CAutoLock lock(dataLock);
  maps.reset();
  NumberOfMaps = 0;
  radarMapCount = 0;
}

// Also ends the life of the pointers handed out by GetActiveCurrentRecord, GetActiveStation and
// GetWeatherValuesRefs into these arrays.
void CWeatherForecast::FreeStations() {
  CAutoLock lock(dataLock);
  stations.reset();
  stationRecords.reset();
  stationCount = 0;
  ActiveICAOStation = 0;
}

// Appends a station unless its code, compared with case, is already listed or the list is full.
// stations and stationRecords are parallel arrays, so index i means the same station in both and
// they must grow together.
void CWeatherForecast::AddICAOStation(const CICAOStation& station) {
  CAutoLock lock(dataLock);
  const size_t codeLength = std::wcslen(station.code);
  for (int i = 0; i < stationCount; ++i) {
    if (std::wcslen(stations[i].code) == codeLength &&
        std::wcsncmp(stations[i].code, station.code, codeLength) == 0)
      return;
  }
  if (stationCount >= kMaxStationCount) return;
  const size_t n = static_cast<size_t>(stationCount) + 1;
  std::unique_ptr<CICAOStation[]> newStations(new (std::nothrow) CICAOStation[n]);
  std::unique_ptr<CWeatherRecord[]> newRecords(new (std::nothrow) CWeatherRecord[n]);
  // Both new arrays must exist before either old one is replaced; a failed allocation leaves the
  // list as it was.
  if (!newStations || !newRecords) return;
  for (int i = 0; i < stationCount; ++i) {
    newStations[i] = stations[i];
    newRecords[i].CopyFrom(stationRecords[i], false);
  }
  newStations[stationCount] = station;
  stations = std::move(newStations);
  stationRecords = std::move(newRecords);
  ++stationCount;
}

// Coordinates of exactly 0,0 stand for "not set", and a time zone id of 0 or below counts as none.
bool CWeatherForecast::HasPosition() const { return (Longitude != 0.0 || Latitude != 0.0) && TimeZoneID > 0; }

bool CWeatherForecast::IsMapEnabled(int mapIndex) const {
  const CNBMapImage* map = GetMap(mapIndex);
  return map != nullptr && map->Enable && !map->RadarImageURL.IsEmpty();
}

CSharedString CWeatherForecast::GetThumbnailFileName(const wchar_t* folder) const {
  CSharedString name;
  // Code ABC gives ABC-thumb.jpg in the folder; a code that IsSafeCityCode rejects gives
  // -thumb.jpg.
  name.Format(L"%s\\%s-%s.jpg", folder ? folder : g_paths.CachePath,
              IsSafeCityCode(CityCode) ? CityCode.GetBuffer() : L"", L"thumb");
  return name;
}

int CWeatherForecast::FindWorldMapImage() const {
  const wchar_t* address = g_isHighDpi ? NB_WORLD_MAP_URL_HIGH_DPI : NB_WORLD_MAP_URL_LOW_DPI;
  const size_t length = std::wcslen(address);
  if (length < 11 || NumberOfMaps <= 0) return -1;
  // Cutting the variant part off lets a map saved for either screen density match, and the length
  // test above keeps this subtraction from going below zero.
  const size_t shared = length - kWorldMapVariantChars;
  for (int i = 0; i < NumberOfMaps; ++i) {
    const CNBMapImage* map = GetMap(i);
    if (map == nullptr || static_cast<size_t>(map->RadarImageURL.GetLength()) < shared) continue;
    if (std::wcsncmp(map->RadarImageURL, address, shared) == 0) return i;
  }
  return -1;
}

void CWeatherForecast::ToLocationTime(SYSTEMTIME* time) const {
  if (time == nullptr || !(Timezone > -kTimezoneLimitHours && Timezone < kTimezoneLimitHours)) return;
  // The cast truncates toward zero, so hours and minutes carry the same sign: 5.5 gives 5 and 30,
  // together 330 minutes; -3.5 gives -3 and -30, together -210.
  const int hours = static_cast<int>(Timezone);
  const int minutes = static_cast<int>((Timezone - static_cast<float>(hours)) * 60.0f);
  AddMinutes(time, hours * 60 + minutes);
}

void CWeatherForecast::CalcSunTimes(const SYSTEMTIME& date) {
  CAutoLock lock(dataLock);
  sunrise = GetSunEventTime(Latitude, Longitude, date, true, kSunriseSunset);
  sunset = GetSunEventTime(Latitude, Longitude, date, false, kSunriseSunset);
  solarNoon = GetSolarNoonTime(Longitude, date);
  // Written as a negated test so that a NaN offset is refused too; the times then stay in UTC.
  if (!(std::fabs(Timezone) <= kSunShiftLimitHours)) return;
  const int shift = static_cast<int>(Timezone * 60.0f);
  for (SYSTEMTIME* t : {&sunrise, &sunset, &solarNoon}) {
    // Year 0 marks an event that does not happen that day. It must stay zero, because IsDaytime
    // tests for it.
    if (t->wYear != 0) AddMinutes(t, shift);
  }
}

// Tells whether it is day at the location for a UTC time, or now when time is null. It compares
// with sunrise and sunset if both exist, and otherwise falls back on the polar season, the all-day
// state of the sun or a fixed span around solar noon.
bool CWeatherForecast::IsDaytime(const SYSTEMTIME* time) {
  CAutoLock lock(dataLock);
  SYSTEMTIME query{};
  if (time)
    query = *time;
  else
    GetSystemTime(&query);
  ToLocationTime(&query);
  // Calculated only when none of the three is held; otherwise the times of an earlier call or of
  // CalcSunTimes serve on.
  if (sunrise.wYear == 0 && sunset.wYear == 0 && solarNoon.wYear == 0) CalcSunTimes(query);
  SYSTEMTIME rise = sunrise;
  SYSTEMTIME set = sunset;
  // After the shift to location time the two events can fall on different dates. Both are then put
  // on the date of the query, so that only the time of day counts.
  if (rise.wDay != set.wDay) {
    TakeDate(&rise, query);
    TakeDate(&set, query);
  } else if (query.wDay != rise.wDay && set.wYear > 2000) {
    // Held times of another day are compared by time of day: with a sunrise on the 3rd, a query
    // for the 5th at 12:00 is treated as the 3rd at 12:00.
    TakeDate(&query, rise);
  }
  if (rise.wYear != 0 && set.wYear != 0) {
    // Both ends belong to the day: the very second of sunrise or sunset is still daytime.
    if (Seconds(query) > Seconds(set)) return false;
    return Seconds(query) >= Seconds(rise);
  }
  // Solar noon is zero for a longitude that cannot be used, and daytime is then assumed.
  if (solarNoon.wYear == 0) return true;
  if (std::fabs(Latitude) > kPolarLatitude) return IsPolarSummer(Latitude, query);
  // Just inside the polar limit the sun may neither rise nor set: the side the hour angle fails
  // on tells whether it stays up or down.
  switch (GetSunAllDay(Latitude, query)) {
    case SunAllDay::kStaysUp:
      return true;
    case SunAllDay::kStaysDown:
      return false;
    case SunAllDay::kRisesAndSets:
      break;
  }
  const std::int64_t noon = Seconds(solarNoon);
  const std::int64_t q = Seconds(query);
  // Twelve hours centred on solar noon: for noon at 12:15 the day runs from 06:15 to 18:15.
  return q >= noon - 6 * 3600 && q <= noon + 6 * 3600;
}

// Reports each change once, because isDay is updated before returning. Reset sets isDay to true,
// so the first check during the night counts as a change.
bool CWeatherForecast::CheckDayNightChange() {
  const bool day = IsDaytime(nullptr);
  if (day == isDay) return false;
  isDay = day;
  Log(day ? L"Day/Night change for %s - now day time" : L"Day/Night change for %s - now night time",
      CityCode.GetBuffer());
  return true;
}

// Hands out pointers into this object, not copies. They hold only while dataLock is held and the
// stations and the key path stay as they are; activeStation lets the receiver change the index
// itself.
WeatherValuesRefs CWeatherForecast::GetWeatherValuesRefs() {
  WeatherValuesRefs refs;
  refs.keyPath = GetRegistryKey();
  refs.cityCode = CityCode.GetBuffer();
  refs.currentConditionsSource = CurrentConditionsSource;
  refs.forecastSource = ForecastSource;
  refs.timezone = Timezone;
  refs.stationRecords = stationRecords.get();
  refs.stationCount = stationCount;
  refs.primary = &primaryRecord;
  refs.forecast = &forecast;
  refs.historical = &historical;
  refs.activeStation = &ActiveICAOStation;
  refs.stamps = stamps;
  return refs;
}

bool CWeatherForecast::LoadWeatherData(bool onlyIfNotLoaded) {
  CAutoLock lock(dataLock);
  // Skipping a location without automatic update, or one already loaded, also counts as success.
  if (!AutoUpdate || (onlyIfNotLoaded && loaded)) return true;
  ClearWeatherData();
  const WeatherValuesRefs refs = GetWeatherValuesRefs();
  LoadWeatherValues(refs);
  SortWeatherValues(refs);
  loaded = true;
  // ClearWeatherData already gave the emptied records a number; the filled ones need a new one so
  // that readers who saw the empty state look again.
  NoteRecordsChanged();
  return true;
}

bool CWeatherForecast::SortWeatherData() {
  CAutoLock lock(dataLock);
  const bool sorted = SortWeatherValues(GetWeatherValuesRefs());
  NoteRecordsChanged();
  return sorted;
}

// Takes no lock and returns a pointer into the records, so the caller should hold dataLock while
// using it. The index is passed by address and may be altered by the call.
CWeatherRecord* CWeatherForecast::GetActiveCurrentRecord() {
  return ::GetActiveCurrentRecord(CurrentConditionsSource, &ActiveICAOStation, stationRecords.get(),
                                  stationCount, &primaryRecord);
}

CICAOStation* CWeatherForecast::GetActiveStation() { return GetStation(ActiveICAOStation); }

CWeatherRecord* CWeatherForecast::GetHistoricalForMonth(const SYSTEMTIME* date) {
  return ::GetHistoricalForMonth(historical, date);
}

// Looks the time up in the current record and the forecast of the location; a null location gives
// null.
CWeatherRecord* GetWeatherRecordAt(CWeatherForecast* location, const SYSTEMTIME& time) {
  if (location == nullptr) return nullptr;
  return GetWeatherRecordAt(location->GetActiveCurrentRecord(), location->forecast, time);
}
