// Everything known about one configured location: identity, position and time zone, data
// sources, METAR stations with one record each, its own record, forecast and historical lists,
// the five download time stamps, map image series, sun times and the day flag.
//
// Locks: the location list lock g_csLocations is taken before this object's data lock; the
// data lock is never held while taking the list lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/shared_string.h"
#include "platform/sys/critical_section.h"
#include "platform/types.h"
#include "weatherdata/icao_station.h"
#include "weatherdata/named_value.h"
#include "weatherdata/nb_map_image.h"
#include "weatherdata/weather_record.h"
#include "weatherdata/weather_record_list.h"
#include "weatherdata/weather_values.h"

#define NB_LOCATION_KEY_ROOT L"SOFTWARE\\QORV\\Nimbrel"
#define NB_LOCATION_KEY_DEFAULT L"SOFTWARE\\QORV\\Nimbrel\\default"
#define NB_LOCATION_KEY_EMPTY_CODE L"Dummy"

// Longest location code accepted as a key and file name part.
constexpr int kMaxCityCodeChars = 64;
// A code that could name another key or a file outside the cache folder: "\", "/", "..", a
// control character, or more than kMaxCityCodeChars characters.
bool IsSafeCityCode(const wchar_t* code);

// Data-age state slots.
enum LocationAgeState { kAgeCurrentConditions = 0, kAgeForecast = 1, kAgeImages = 2, kAgeHistorical = 3 };

class CWeatherForecast {
 public:
  CWeatherForecast();
  ~CWeatherForecast();
  CWeatherForecast(const CWeatherForecast&) = delete;
  CWeatherForecast& operator=(const CWeatherForecast&) = delete;

  // Weather data cleared; identity, position, time zone, list index, AutoUpdate, day flag and
  // key path back to their starting values. Sources, stations and maps are left alone.
  void Reset();
  // Under the data lock: lists, station records, primary record, time stamps (2000-01-01), sun
  // times, ActiveICAOStation and the loaded flag.
  void ClearWeatherData();
  // HKCU key of the location: "SOFTWARE\QORV\Nimbrel\<CityCode>" ("Dummy" for an empty code).
  const wchar_t* GetRegistryKey();
  // Identity, sources, stations and maps from the registry. With autoUpdateOnly an inactive
  // location stops after AutoUpdate. Always true.
  bool Load(bool autoUpdateOnly);
  void FreeMapImages();
  void FreeStations();
  // Appends a copy with an empty record unless a station of that code is there already.
  void AddICAOStation(const CICAOStation& station);
  bool HasPosition() const;
  bool IsMapEnabled(int mapIndex) const;
  // "<folder>\<CityCode>-thumb.jpg".
  CSharedString GetThumbnailFileName(const wchar_t* folder) const;
  // Index of the first map whose address is the built-in world map's; -1 for none.
  int FindWorldMapImage() const;
  // UTC to location time (only for a Timezone strictly between -14 and 14 hours).
  void ToLocationTime(SYSTEMTIME* time) const;
  // Sunrise, sunset and solar noon of the date, in location time.
  void CalcSunTimes(const SYSTEMTIME& date);
  // time (UTC) or now when null. Without sunrise and sunset: beyond 66.4 degrees the polar summer
  // rule, inside it the side the sun stays on (GetSunAllDay), else solar noon +- 6 hours.
  bool IsDaytime(const SYSTEMTIME* time = nullptr);
  // Flips isDay (and logs) when IsDaytime() now differs; true when it did.
  bool CheckDayNightChange();

  // Weather values (weather_values.h).
  bool LoadWeatherData(bool onlyIfNotLoaded);
  bool SortWeatherData();
  CWeatherRecord* GetActiveCurrentRecord();
  CICAOStation* GetActiveStation();
  CWeatherRecord* GetHistoricalForMonth(const SYSTEMTIME* date = nullptr);

  // Freshness, newer data and next update time (defined with those rules).
  bool IsThereAlreadyNewerDataAvailableWhichWeHaveNotLoaded();
  int GetCurrentConditionsState(const SYSTEMTIME& now, bool useObservationTime);
  int GetForecastState(const SYSTEMTIME& now);
  int GetHistoricalState(const SYSTEMTIME& now);
  int GetImagesState(const SYSTEMTIME& now);
  void GetLastUpdateTime(SYSTEMTIME* out);
  void GetNextUpdateTime(SYSTEMTIME* out);

  // Alerts and user messages of the location key (defined with those rules). A mask selects
  // alerts by flag bits: 0 none, -1 all, else those sharing a bit of 0xC00000 with the mask.
  // Index 0..2 (0..15): that message; any other index: all non-empty ones joined by "\n".
  CSharedString GetAlertMsg(int index);
  CSharedString GetUserMsg(int index);
  // Empty unless the expiry is still ahead (an expired or unreadable one deletes the alert).
  CSharedString GetAlertForecastMsg(bool replaceDates, int mask = -1);
  bool CheckAlertForecastMsgExpiry();
  // Null or empty deletes "AlertForecastMsg" and its expiry; other text is stored as the alert.
  void SetAlertForecastMsg(const wchar_t* text);
  // Yesterday's, today's and tomorrow's dates replaced by their words, a repeat of the same
  // date dropped.
  CSharedString ReplaceDateWords(const wchar_t* text);
  // Station index inside the list: that station's alert (time: its report time, set only with
  // a message). Any other index: every station's alert as "time:name: text" lines (time: the
  // latest of them, all zero when none).
  CSharedString GetAlertCurrentMsg(int stationIndex, SYSTEMTIME* time = nullptr, int mask = -1);

  // Bounds-checked access; null outside the range or for an empty map slot.
  CICAOStation* GetStation(int index) const {
    return index >= 0 && index < stationCount && stations ? &stations[index] : nullptr;
  }
  CWeatherRecord* GetStationRecord(int index) const {
    return index >= 0 && index < stationCount && stationRecords ? &stationRecords[index] : nullptr;
  }
  CNBMapImage* GetMap(int index) const {
    return index >= 0 && index < NumberOfMaps && maps ? maps[index].get() : nullptr;
  }
  // The pointers D's value load works on.
  WeatherValuesRefs GetWeatherValuesRefs();

  // Changes whenever the records may have moved or gone (a clear, a load, a purge that removed
  // any). Values come from one counter for all locations, so an object made later at the same
  // address never repeats an earlier object's value. Rows that keep record or location pointers
  // compare it, under g_csLocations, with the value they saw when they took the pointers.
  std::uint64_t GetLoadCount() const { return loadCount.load(std::memory_order_acquire); }
  void NoteRecordsChanged();

  int ageStates[4] = {4, 4, 4, 4};
  std::unique_ptr<CWeatherRecord[]> stationRecords;  // stationCount, beside the stations
  CWeatherRecord primaryRecord;
  CWeatherRecordList forecast;
  CWeatherRecordList historical;
  mutable CRITICAL_SECTION dataLock;
  int stationCount = 0;
  int MaxICAOStations = 4;
  std::unique_ptr<CICAOStation[]> stations;
  int ActiveICAOStation = 0;
  SYSTEMTIME sunrise{};
  SYSTEMTIME sunset{};
  SYSTEMTIME solarNoon{};
  bool isDay = true;
  int NumberOfMaps = 0;
  std::unique_ptr<std::unique_ptr<CNBMapImage>[]> maps;
  int radarMapCount = 0;
  int listIndex = -1;
  bool AutoUpdate = false;
  CSharedString CityCode;
  CSharedString CityName;
  CSharedString CityCountry;
  int CurrentConditionsSource = 1;
  int ForecastSource = 1;
  int HistoricalSource = 1;
  // Degrees; a stored position outside -180..180 / -90..90 loads as 0, 0 (no position).
  double Longitude = 0.0;  // positive west
  double Latitude = 0.0;
  float Elevation = -1000.0f;
  float Timezone = 0.0f;  // hours added to UTC
  int TimeZoneID = -1;
  CSharedString TimeZoneName;
  SYSTEMTIME stamps[kStampCount]{};  // DownloadStamp order, UTC
  bool loaded = false;
  CNamedInt currentConditionsSourceValue;
  CNamedInt forecastSourceValue;
  CNamedInt historicalSourceValue;
  CNamedInt icaoStationsValue;
  CNamedInt maxIcaoStationsValue;
  DWORD BXViewSettings = 0;
  std::atomic<std::uint64_t> loadCount{0};

 private:
  void ReadSources(const wchar_t* key);
  void ReadStations(const wchar_t* key, int count);
  void ReadMaps(const wchar_t* key);

  std::unique_ptr<wchar_t[]> m_keyPath;
};

// GetWeatherRecordAt of the location's active current record and forecast.
CWeatherRecord* GetWeatherRecordAt(CWeatherForecast* location, const SYSTEMTIME& time);

// The built-in world map addresses (912 and 640 pixels wide).
#define NB_WORLD_MAP_URL_HIGH_DPI L"http://maps.example.invalid/world/mercator-0912.jpg"
#define NB_WORLD_MAP_URL_LOW_DPI L"http://maps.example.invalid/world/mercator-0640.jpg"
