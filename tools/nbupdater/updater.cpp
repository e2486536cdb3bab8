/*
 * Carries out one updater command: the switch text is looked up in a table, and a CUpdaterRun does
 * the work under a named event that keeps a second run out. A download reads the configured
 * locations from the registry, has pool threads compute the weather and write the pictures into
 * the cache folder, then commits each location's values on the run's own thread in a registry
 * transaction and broadcasts a reload. Pump takes the thread's window messages between steps; once
 * it has seen an abort, the later steps stop before they commit. The end of a run is broadcast
 * whatever its result.
 */
#include "tools/nbupdater/updater.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/connection_state.h"
#include "core/date_time.h"
#include "core/gps_options.h"
#include "core/named_event.h"
#include "core/nb_paths.h"
#include "core/registry_access.h"
#include "core/updater_contract.h"
#include "core/window_messages.h"
#include "platform/imaging/imaging.h"
#include "platform/ipc/ipc.h"
#include "platform/registry/registry.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/numbers.h"
#include "platform/sys/system_time.h"
#include "platform/sys/utf.h"
#include "platform/sys/wcrt.h"
#include "platform/sys/wformat.h"
#include "tools/nbupdater/icon_install.h"
#include "tools/nbupdater/image_files.h"
#include "tools/nbupdater/sources/work_threads.h"
#include "weatherdata/icao_station.h"
#include "weatherdata/weather_forecast.h"

namespace nbupdater {

namespace {

constexpr int kMaxLocations = 200;
// As a location argument this selects the active locations, as a map argument all maps; Download
// hands the latter to the source as -1.
constexpr int kAllLocations = 99;
constexpr int kIconImageOnly = 1000;
// Updater-own values of a location key: the zone's standard offset and its daylight rule, so
// that later runs can follow the daylight changes.
#define NB_VALUE_STANDARD_TIMEZONE L"StandardTimezone"
#define NB_VALUE_DAYLIGHT_RULE L"DaylightRule"
#define NB_EARTHQUAKE_KEY NB_REG_KEY L"\\Earthquakes"
#define NB_EVENTS_KEY NB_REG_KEY L"\\Notifications\\Events"

enum class Mode {
  Download,
  Clear,
  ClearEarthquakes,
  ResetLocation,
  UpdateSystemTime,
  TimeZoneDls,
  Earthquakes,
  TestComms,
  CheckVersions,
  InstallIcons,
  AddFromGps,
  AddFromIp,
  AddNearCoordinates,
  ConfigureDefaults,
};

// Several switches share one mode; kinds and automatic are what tell them apart once the mode's
// code runs.
struct SwitchEntry {
  const wchar_t* name;
  Mode mode;
  unsigned kinds;  // what a download fetches, or what a clear removes
  bool automatic;  // all active locations, whatever the arguments
};

// FindSwitch returns pointers into this table and UsageText lists it in this order, so a new
// switch needs an entry here and, for a new mode, a case in CUpdaterRun::Run.
const SwitchEntry kSwitches[] = {
    {NB_SW_AUTOMATICDOWNLOAD, Mode::Download, kFetchAll, true},
    {NB_SW_AUTOMATICACTIVESYNCDOWNLOAD, Mode::Download, kFetchAll, true},
    {NB_SW_CMDOWNLOAD, Mode::Download, kFetchAll, true},
    {NB_SW_MANUALDOWNLOAD, Mode::Download, kFetchAll, false},
    {NB_SW_MANUALDOWNLOADWEATHER, Mode::Download, kFetchWeather, false},
    {NB_SW_MANUALDOWNLOADWEATHERCURRENTCONDITIONS, Mode::Download, kFetchCurrent, false},
    {NB_SW_MANUALDOWNLOADWEATHERFORECAST, Mode::Download, kFetchForecast, false},
    {NB_SW_MANUALDOWNLOADHISTORICAL, Mode::Download, kFetchHistorical, false},
    {NB_SW_MANUALDOWNLOADMAP, Mode::Download, kFetchMaps, false},
    {NB_SW_CLEAR, Mode::Clear, kFetchAll, false},
    {NB_SW_CLEARWEATHER, Mode::Clear, kFetchWeather, false},
    {NB_SW_CLEARMAP, Mode::Clear, kFetchMaps, false},
    {NB_SW_CLEAREARTHQUAKES, Mode::ClearEarthquakes, 0, false},
    {NB_SW_RESETLOCATION, Mode::ResetLocation, kFetchAll, false},
    {NB_SW_UPDATESYSTEMTIME, Mode::UpdateSystemTime, 0, false},
    {NB_SW_TIMEZONEDLS, Mode::TimeZoneDls, 0, false},
    {NB_SW_EARTHQUAKEDATA, Mode::Earthquakes, 0, false},
    {NB_SW_TESTCOMMS, Mode::TestComms, 0, false},
    {NB_SW_CHECKVERSIONS, Mode::CheckVersions, 0, false},
    {NB_SW_INSTALLICONS, Mode::InstallIcons, 0, false},
    {NB_SW_INSTALLICONSQUIETLY, Mode::InstallIcons, 0, false},
    {NB_SW_ADDLOCATIONFROMGPSPOSITION, Mode::AddFromGps, 0, false},
    {NB_SW_ADDLOCATIONFROMIPADDRESS, Mode::AddFromIp, 0, false},
    {NB_SW_ADDLOCATIONCLOSETOTHESECOORDINATES, Mode::AddNearCoordinates, 0, false},
    {NB_SW_CONFIGUREDEFAULTLOCATIONS, Mode::ConfigureDefaults, 0, false},
};

void Say(const std::wstring& text) {
  std::fprintf(stderr, "nbupdater: %s\n", plat::WideToUtf8(text).c_str());
}

SYSTEMTIME NowUtc() {
  SYSTEMTIME t{};
  GetSystemTime(&t);
  // Times taken from here are whole seconds.
  t.wMilliseconds = 0;
  return t;
}

std::wstring LocationKey(const std::wstring& code) { return std::wstring(NB_REG_KEY) + L"\\" + code; }
std::wstring MapKey(const std::wstring& code, int map) {
  return LocationKey(code) + plat::FormatString(L"\\Map%d", map);
}

// Gives "" both for an absent value and for an empty one; callers that must tell them apart ask
// HasValue. The text arrives in an array that this function has to free, hence the copy before
// delete[].
std::wstring ReadText(const std::wstring& key, const wchar_t* name) {
  wchar_t* text = nullptr;
  if (!RegReadString(HKEY_CURRENT_USER, key.c_str(), name, &text)) return L"";
  std::wstring value = text;
  delete[] text;
  return value;
}

// Asks only whether the value exists, whatever its type or content. The loops over numbered values
// use it to find the first gap, which ends a series.
bool HasValue(const std::wstring& key, const std::wstring& name) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  const bool present = RegQueryValueExW(h, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(h);
  return present;
}

// The fallback stands in for a value that is absent, empty, not a number, infinite or NaN, so
// callers can calculate with the result without testing it.
double ReadNumber(const std::wstring& key, const wchar_t* name, double fallback) {
  const std::wstring text = ReadText(key, name);
  double v = 0;
  return !text.empty() && plat::TryParseDouble(text, &v) && std::isfinite(v) ? v : fallback;
}

std::wstring Trim(const std::wstring& s) {
  const size_t a = s.find_first_not_of(L" \t");
  if (a == std::wstring::npos) return L"";
  const size_t b = s.find_last_not_of(L" \t");
  // Both ends are inclusive, hence the + 1: for two blanks, "AB" and a blank, a is 2 and b is 3,
  // which gives substr(2, 2).
  return s.substr(a, b - a + 1);
}

// The list is CityCode1, CityCode2 and so on, ended by the first number that cannot be read. The
// result counts from 0, so index i stands for CityCode(i + 1). A code that trims to nothing keeps
// its slot, as dropping it would shift the indexes of those behind it; callers skip such entries
// themselves.
std::vector<std::wstring> ReadCodes() {
  std::vector<std::wstring> codes;
  for (int n = 1; n <= kMaxLocations; ++n) {
    wchar_t* text = nullptr;
    if (!RegReadString(HKEY_CURRENT_USER, NB_REG_KEY, plat::FormatString(L"CityCode%d", n).c_str(), &text))
      break;
    codes.push_back(Trim(text));
    delete[] text;
  }
  return codes;
}

bool WriteText(const std::wstring& key, const std::wstring& name, const std::wstring& text) {
  return RegCreateWriteString(key.c_str(), name.c_str(), text.c_str());
}
bool WriteDword(const std::wstring& key, const std::wstring& name, DWORD value) {
  return RegCreateWriteDword(key.c_str(), name.c_str(), value);
}
void DeleteValue(const std::wstring& key, const std::wstring& name) {
  RegDeleteValueHKCU(key.c_str(), name.c_str());
}

// Takes a snapshot of the names. Callers delete from that list, not while enumerating, because a
// deletion would shift the positions that RegEnumValueW counts by.
std::vector<std::wstring> ValueNames(const std::wstring& key) {
  std::vector<std::wstring> names;
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return names;
  for (DWORD i = 0;; ++i) {
    wchar_t name[260];
    // Set anew for each value: the call takes the buffer's size here and puts the name's length in
    // its place.
    DWORD length = 260;
    if (RegEnumValueW(h, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  RegCloseKey(h);
  return names;
}

// Deletes (through remove) every prefix + number value (either name form) numbered index or
// more, gaps or not; names: the key's value names, listed once for several prefixes.
void DeleteNumberedFrom(const std::vector<std::wstring>& names, const wchar_t* prefix, int index,
                        const std::function<void(const std::wstring&)>& remove) {
  const size_t n = std::wcslen(prefix);
  for (const std::wstring& name : names) {
    // One to six characters must follow the prefix, so the number always fits the int that
    // std::stoi returns. The prefix is compared without regard to case.
    if (name.size() <= n || name.size() > n + 6 || _wcsnicmp(name.c_str(), prefix, n) != 0) continue;
    // Only digits may follow: with the prefix MD, MD12 goes on to the number test while MDC is
    // left alone.
    if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(n), name.end(),
                     [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
      continue;
    // Leading zeros do not matter, so WD7 and WD007 both count as 7. With index 5, number 4 stays
    // and 5 is removed.
    if (std::stoi(name.substr(n)) >= index) remove(name);
  }
}

// One key written value after value, opened (made when missing) once.
class KeyWriter {
 public:
  // When the key cannot be opened, key_ stays null and every method does nothing; Names then
  // returns an empty list.
  explicit KeyWriter(const std::wstring& path) {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                        nullptr) != ERROR_SUCCESS)
      key_ = nullptr;
  }
  ~KeyWriter() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  // The destructor closes the handle, so a copy would close the same one twice.
  KeyWriter(const KeyWriter&) = delete;
  KeyWriter& operator=(const KeyWriter&) = delete;

  void Text(const std::wstring& name, const std::wstring& text) {
    // The byte count of a REG_SZ value includes the terminating zero: a text of one character is
    // stored as two.
    if (key_ != nullptr)
      RegSetValueExW(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  void Dword(const std::wstring& name, DWORD value) {
    if (key_ != nullptr)
      RegSetValueExW(key_, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  void Delete(const std::wstring& name) {
    // An empty name would mean the key's default value to RegDeleteValueW, so it is refused.
    if (key_ != nullptr && !name.empty()) RegDeleteValueW(key_, name.c_str());
  }
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    for (DWORD i = 0; key_ != nullptr; ++i) {
      wchar_t name[260];
      DWORD length = 260;
      if (RegEnumValueW(key_, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, length);
    }
    return names;
  }

 private:
  HKEY key_ = nullptr;
};

// Everything that names a place in the registry, as written for a configured location.
void WritePlaceIdentity(const PlaceInfo& place, const SYSTEMTIME& now) {
  // The values below are written one by one; the callers wrap this function in a
  // RegistryTransaction together with the CityCode entry, so that the list never names a
  // half-written location.
  const std::wstring key = LocationKey(place.code);
  // Makes the location active for IsActive, and with that part of downloads of all locations.
  WriteText(key, L"AutoUpdate", L"1");
  WriteText(key, L"CityName", place.name);
  WriteText(key, L"CityCountry", place.country);
  WriteText(key, L"Longitude", plat::FormatString(L"%.4f", place.longitudeWest));
  WriteText(key, L"Latitude", plat::FormatString(L"%.4f", place.latitude));
  WriteText(key, L"Elevation", plat::FormatString(L"%.0f", place.elevation));
  // The offset in force at now, daylight time included. The standard offset and the rule are
  // stored beside it because TimeZoneDls cannot work out the next change from this value alone.
  WriteText(key, L"Timezone", plat::FormatString(L"%.2f", PlaceOffsetHours(place, now)));
  WriteText(key, L"TimeZoneID", plat::FormatString(L"%d", place.timeZoneId));
  WriteText(key, L"TimeZoneName", place.timeZoneName);
  WriteText(key, NB_VALUE_STANDARD_TIMEZONE, plat::FormatString(L"%.2f", place.standardOffsetHours));
  WriteDword(key, NB_VALUE_DAYLIGHT_RULE, static_cast<DWORD>(place.daylight));
  WriteDword(key, L"CurrentConditionsSource", 1);
  WriteDword(key, L"ForecastSource", 1);
  WriteDword(key, L"HistoricalSource", 1);
  const DWORD stations = static_cast<DWORD>(place.stations.size());
  WriteDword(key, L"ICAOStations", stations);
  // At least four slots are announced, more when the place has more stations: 2 stations give 4, 6
  // give 6.
  WriteDword(key, L"MaxICAOStations", std::max<DWORD>(4, stations));
  for (size_t i = 0; i < place.stations.size(); ++i) {
    const StationInfo& s = place.stations[i];
    // The first station's value has no number and the second is ICAOStation1, so n stations end at
    // ICAOStation(n - 1). ReadPlace builds the names in the same way, and the two must stay in
    // step.
    const std::wstring name =
        i == 0 ? std::wstring(L"ICAOStation") : plat::FormatString(L"ICAOStation%d", static_cast<int>(i));
    WriteText(key, name,
              plat::FormatString(L"%s|%.4f|%.4f|%.0f|%s", s.code.c_str(), s.longitudeWest, s.latitude,
                                 s.elevation, s.name.c_str()));
  }
  // Removes what a longer station list left behind. Three stations end at ICAOStation2, so the
  // search starts at ICAOStation3 and stops at the first number that is not there.
  for (int i = static_cast<int>(stations); i < 100; ++i) {
    const std::wstring name = plat::FormatString(L"ICAOStation%d", i);
    if (!HasValue(key, name)) break;
    DeleteValue(key, name);
  }
  WriteDword(key, L"ActiveICAOStation", 0);
  // Stored as text, not as a DWORD; ReadPlace accordingly reads it as a number in text form.
  WriteText(key, L"NumberOfMaps", plat::FormatString(L"%d", static_cast<int>(place.maps.size())));
  for (size_t m = 0; m < place.maps.size(); ++m) {
    const MapInfo& map = place.maps[m];
    const std::wstring mk = MapKey(place.code, static_cast<int>(m));
    WriteDword(mk, L"Enable", 1);
    WriteText(mk, L"RadarImageURL", map.url);
    WriteDword(mk, L"DisplayRadarImage", map.radar ? 1 : 0);
    WriteDword(mk, L"Animate", map.frames > 1 ? 1 : 0);
    WriteDword(mk, L"AnimateTotalImages", static_cast<DWORD>(map.frames));
    // Two corners: top-left and bottom-right of the picture.
    WriteDword(mk, L"CalX1", 0);
    WriteDword(mk, L"CalY1", 0);
    // The first corner belongs to pixel (0, 0) and takes the north and west edges; the second
    // belongs to (width, height) and takes the south and east edges. ReadPlace gets the picture's
    // size back from the second corner.
    WriteText(mk, L"CalLat1", plat::FormatString(L"%.6f", map.north));
    WriteText(mk, L"CalLong1", plat::FormatString(L"%.6f", map.westLongitudeWest));
    WriteDword(mk, L"CalX2", static_cast<DWORD>(map.width));
    WriteDword(mk, L"CalY2", static_cast<DWORD>(map.height));
    WriteText(mk, L"CalLat2", plat::FormatString(L"%.6f", map.south));
    WriteText(mk, L"CalLong2", plat::FormatString(L"%.6f", map.eastLongitudeWest));
  }
}

// A configured location as the registry holds it.
bool ReadPlace(const std::wstring& code, PlaceInfo* place) {
  // Fails only when the location's key cannot be opened. Single values that are absent or
  // unreadable get defaults instead, so true does not mean that the place is complete. Stations
  // and maps are appended, so place should come in empty.
  const std::wstring key = LocationKey(code);
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  place->code = code;
  place->name = ReadText(key, L"CityName");
  place->country = ReadText(key, L"CityCountry");
  place->latitude = ReadNumber(key, L"Latitude", 0);
  place->longitudeWest = ReadNumber(key, L"Longitude", 0);
  place->elevation = ReadNumber(key, L"Elevation", 0);
  // Without a stored standard offset the current Timezone value has to serve as one.
  place->standardOffsetHours = ReadNumber(key, NB_VALUE_STANDARD_TIMEZONE, ReadNumber(key, L"Timezone", 0));
  DWORD rule = 0;
  // Only the numbers 0 to 3 are cast to the enum; with any other, place keeps the rule it came
  // with.
  if (RegReadDword(HKEY_CURRENT_USER, key.c_str(), NB_VALUE_DAYLIGHT_RULE, &rule) && rule <= 3)
    place->daylight = static_cast<DaylightRule>(rule);
  // Used when no count is stored; it equals the smallest MaxICAOStations that WritePlaceIdentity
  // writes.
  DWORD count = 4;
  RegReadDword(HKEY_CURRENT_USER, key.c_str(), L"ICAOStations", &count);
  count = std::min<DWORD>(count, 99);
  for (DWORD i = 0; i < count; ++i) {
    const std::wstring name =
        i == 0 ? std::wstring(L"ICAOStation") : plat::FormatString(L"ICAOStation%d", static_cast<int>(i));
    const std::wstring line = ReadText(key, name.c_str());
    CICAOStation parsed;
    // An empty or unreadable slot is left out and the stations behind it move up, so a position in
    // place->stations can be lower than the number in the value's name.
    if (line.empty() || !parsed.Parse(line.c_str())) continue;
    StationInfo s;
    s.code = parsed.code;
    // A std::wstring must not be built from a null pointer, so a station without a name gets "".
    s.name = parsed.name.GetBuffer() ? parsed.name.GetBuffer() : L"";
    s.latitude = parsed.latitude;
    s.longitudeWest = parsed.longitude;
    s.elevation = parsed.elevation;
    place->stations.push_back(s);
  }
  const int maps = std::clamp(static_cast<int>(ReadNumber(key, L"NumberOfMaps", 0)), 0, 99);
  for (int m = 0; m < maps; ++m) {
    const std::wstring mk = MapKey(code, m);
    MapInfo map;
    map.url = ReadText(mk, L"RadarImageURL");
    DWORD v = 0;
    // An absent value counts as no radar.
    map.radar = RegReadDword(HKEY_CURRENT_USER, mk.c_str(), L"DisplayRadarImage", &v) && v != 0;
    // Without a stored count the map is taken as a single picture.
    v = 1;
    RegReadDword(HKEY_CURRENT_USER, mk.c_str(), L"AnimateTotalImages", &v);
    // Keeps a damaged registry value from asking for an endless number of frames: 0 becomes 1 and
    // 5000 becomes 100.
    map.frames = std::clamp(static_cast<int>(v), 1, 100);
    map.north = ReadNumber(mk, L"CalLat1", 0);
    map.westLongitudeWest = ReadNumber(mk, L"CalLong1", 0);
    map.south = ReadNumber(mk, L"CalLat2", 0);
    map.eastLongitudeWest = ReadNumber(mk, L"CalLong2", 0);
    DWORD w = 0, hgt = 0;
    RegReadDword(HKEY_CURRENT_USER, mk.c_str(), L"CalX2", &w);
    RegReadDword(HKEY_CURRENT_USER, mk.c_str(), L"CalY2", &hgt);
    map.width = std::clamp(static_cast<int>(w), 0, 2048);
    map.height = std::clamp(static_cast<int>(hgt), 0, 2048);
    // A map the updater cannot draw keeps no frames (its address is someone else's).
    if (map.width < 8 || map.height < 8 || map.north <= map.south) map.frames = 0;
    // A map that cannot be drawn is added all the same, because the position in the vector is the
    // number in the MapN key and in the file names.
    place->maps.push_back(map);
  }
  return true;
}

// The home location is active whatever its setting. For the others, an absent AutoUpdate means
// active, while an empty or non-numeric one means inactive; "1" is active and "0" is not.
bool IsActive(const std::wstring& code, int index, int home) {
  if (index == home) return true;
  const std::wstring text = ReadText(LocationKey(code), L"AutoUpdate");
  if (text.empty()) return !HasValue(LocationKey(code), L"AutoUpdate");
  LONGLONG v = 0;
  return plat::TryParseInt(text, &v) && v != 0;
}

// Falls back to the first location when no home is stored or when the stored index lies past the
// end of the list, as it can after the list has become shorter.
int HomeIndex(int count) {
  DWORD home = 0;
  if (!RegReadDword(HKEY_CURRENT_USER, NB_REG_KEY, L"HomeCity", &home) || static_cast<int>(home) >= count)
    return 0;
  return static_cast<int>(home);
}

// args[0] is the switch itself, so the first real argument is at 1. An argument not given yields
// the fallback and counts as success; one that is given but negative, above 100000 or not a number
// fails and leaves *out as it was.
bool ParseIndex(const std::vector<std::wstring>& args, size_t at, int fallback, int* out) {
  if (args.size() <= at) {
    *out = fallback;
    return true;
  }
  LONGLONG v = 0;
  if (!plat::TryParseInt(args[at], &v) || v < 0 || v > 100000) return false;
  *out = static_cast<int>(v);
  return true;
}

// A location's download before its values are written: the values, and the files as written.
struct PreparedLocation {
  // Stays false when the source had no weather, and Commit then writes nothing. It says nothing
  // about the files; each of those has its own written flag.
  bool ok = false;
  WeatherUpdate update;
  struct File {
    std::wstring devicePath;
    bool written = false;
    bool required = true;    // a map frame or thumbnail; the preview is not
    std::int64_t shows = 0;  // a frame's weather time (Unix seconds), its file time; 0: none
  };
  // In Prepare, entry i belongs to picture i of a parallel list, so the two must be filled in the
  // same order.
  std::vector<File> files;
};

// Holds the state of a single run. Prepare is const and runs on pool threads, where it uses only
// the source and the cache path; the window, the messages, aborted_ and the commits belong to the
// thread that called Run.
class CUpdaterRun {
 public:
  CUpdaterRun(const RunSettings& settings, std::unique_ptr<CDataSource> source)
      : settings_(settings), source_(std::move(source)) {}

  int Run(const SwitchEntry& entry, const std::vector<std::wstring>& args);

 private:
  bool Pump();
  bool PacedWait();
  void CreateStopWindow();
  void DestroyStopWindow();
  int Download(const SwitchEntry& entry, const std::vector<std::wstring>& args);
  bool DownloadLocation(int index, const std::wstring& code, unsigned kinds, int mapIndex);
  // What a location's download computes and writes first (its weather; its pictures, drawn,
  // encoded and written into the cache folder), on any thread; Commit writes its values, on the
  // run's own thread.
  PreparedLocation Prepare(const PlaceInfo& place, unsigned kinds, int mapIndex) const;
  bool Commit(int index, const PlaceInfo& place, unsigned kinds, const PreparedLocation& prepared);
  // Says so when a map frame or thumbnail could not be written.
  bool WriteMapFilesDone(const PreparedLocation& prepared) const;
  bool DownloadEarthquakes();
  bool DownloadEvents(const std::vector<std::wstring>& codes);
  void CountDownload(const SYSTEMTIME& now);
  int Clear(const SwitchEntry& entry, const std::vector<std::wstring>& args);
  void ClearLocation(const std::wstring& code, unsigned kinds, bool reset);
  int ClearEarthquakes();
  int TimeZoneDls();
  int InstallIcons(const std::vector<std::wstring>& args);
  int AddPlace(double latitude, double longitudeWest);
  int ConfigureDefaults();
  std::wstring CacheFolder() const { return g_paths.CachePath; }

  RunSettings settings_;
  std::unique_ptr<CDataSource> source_;
  HWND window_ = nullptr;
  // Set by Pump and never cleared, so every later check in the run sees the abort.
  bool aborted_ = false;
};

// Default handling is enough, as Pump compares each queued message with the abort message before
// dispatching it.
LRESULT CALLBACK StopWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Created without a visible style, so it never shows. It gives the run's thread a top-level window
// with the updater's title for as long as the command runs.
void CUpdaterRun::CreateStopWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = StopWindowProc;
  wc.lpszClassName = L"NBUpdaterStandIn";
  RegisterClassW(&wc);
  window_ = CreateWindowW(L"NBUpdaterStandIn", NB_UPDATER_WINDOW_TITLE, 0, 0, 0, 1, 1, nullptr, nullptr,
                          nullptr, nullptr);
}

void CUpdaterRun::DestroyStopWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
  window_ = nullptr;
}

// Takes the waiting messages; false once the run is to stop.
bool CUpdaterRun::Pump() {
  MSG msg{};
  // After an abort nothing more is taken from the queue; the call just reports the stop again.
  while (!aborted_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // The abort message's number is zero until it has been registered. Without the test for zero,
    // a plain WM_NULL, which is also 0, would end the run.
    if (msg.message == WM_QUIT || (m_NB_Msg_AbortDownload != 0 && msg.message == m_NB_Msg_AbortDownload)) {
      aborted_ = true;
      Say(L"abort requested - stopping the run");
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return !aborted_;
}

bool CUpdaterRun::PacedWait() {
  // Unsigned subtraction keeps the elapsed time right when the tick counter wraps: from 0xFFFFFFF6
  // to 0x14 it gives 30 ms. The wait goes in steps of 10 ms so that an abort is noticed soon, and
  // with a pace of 0 it does not sleep at all.
  const DWORD start = GetTickCount();
  while (Pump() && GetTickCount() - start < settings_.paceMs) Sleep(10);
  return Pump();
}

// The frame around every command: it takes the marker, publishes the process id, opens the window,
// does the command, then undoes these steps. The commands return a code instead of leaving early,
// so the clean-up below is reached for each of them.
int CUpdaterRun::Run(const SwitchEntry& entry, const std::vector<std::wstring>& args) {
  g_paths.Load();
  RegisterNimbrelMessages();
  CNamedEvent marker;
  // Create returning true means that the event already existed, so another run holds it. This is
  // decided before anything is broadcast or written, which leaves the other run undisturbed. The
  // marker is held until Run returns.
  if (marker.Create(NB_EVENT_UPDATER)) {
    Say(L"another updater run is under way");
    return kExitBusy;
  }
  CNamedEvent iconSearch;
  // Held until the end of the run as well, so others can tell an icon search from other commands.
  if (entry.mode == Mode::InstallIcons) iconSearch.Create(NB_EVENT_UPDATER_ICONSEARCH);
  const wchar_t* idValue = UpdaterProcessIdValue(entry.name);
  const DWORD pid = GetCurrentProcessId();
  if (idValue != nullptr) WriteDword(NB_REG_KEY, idValue, pid);
  CreateStopWindow();

  int code = kExitOk;
  // Downloads tell the main program they are under way, whoever started them, so that its
  // update indicator blinks until "Update Finished".
  if (entry.mode == Mode::Download || entry.mode == Mode::Earthquakes)
    BroadcastNimbrelMessage(m_NB_Msg_Updating, 0, 0);
  switch (entry.mode) {
    case Mode::Download:
      code = Download(entry, args);
      break;
    case Mode::Earthquakes: {
      // Stamped before the work begins, as Download does.
      WriteText(NB_REG_KEY, NB_REG_LAST_DOWNLOAD_TIMESTAMP, RegistryTimeText(NowUtc()));
      // The abort is looked at only after a failure: data that was committed before the abort
      // still counts as done here.
      code = DownloadEarthquakes() ? kExitOk : (aborted_ ? kExitAborted : kExitFailed);
      if (code == kExitOk) CountDownload(NowUtc());
      break;
    }
    case Mode::Clear:
    case Mode::ResetLocation:
      code = Clear(entry, args);
      break;
    case Mode::ClearEarthquakes:
      code = ClearEarthquakes();
      break;
    case Mode::TimeZoneDls:
      code = TimeZoneDls();
      break;
    case Mode::UpdateSystemTime:
      Say(L"the demo source has no time service; the clock is left as it is");
      break;
    case Mode::TestComms:
      Say(L"communications test: the demo source needs no network");
      break;
    case Mode::CheckVersions:
      Say(L"no newer version available");
      break;
    case Mode::InstallIcons:
      code = InstallIcons(args);
      break;
    case Mode::AddFromGps: {
      g_gpsOptions.Load();
      // Exactly 0, 0 is read as no position having been stored.
      if (g_gpsOptions.GPSLatitude == 0.0 && g_gpsOptions.GPSLongitude == 0.0) {
        Say(L"no GPS position is known");
        code = kExitFailed;
      } else {
        code = AddPlace(g_gpsOptions.GPSLatitude, g_gpsOptions.GPSLongitude);
      }
      break;
    }
    case Mode::AddFromIp: {
      // Without a network service, the device's time zone stands for where it is.
      TIME_ZONE_INFORMATION zone{};
      GetTimeZoneInformation(&zone);
      // Bias is in minutes, positive west of Greenwich, and the earth turns one degree in 4
      // minutes. A bias of 300 gives 75 degrees west with latitude 40.7; a bias of -60 gives -15,
      // that is 15 degrees east, with latitude 51.5.
      code = AddPlace(zone.Bias > 0 ? 40.7 : 51.5, std::clamp(zone.Bias / 4.0, -180.0, 180.0));
      break;
    }
    case Mode::AddNearCoordinates: {
      double latitude = 0, longitude = 0;
      // The switch and both numbers make three arguments; further ones are ignored.
      if (args.size() < 3 || !plat::TryParseDouble(args[1], &latitude) ||
          !plat::TryParseDouble(args[2], &longitude)) {
        Say(L"expected a latitude and a longitude (positive west)");
        code = kExitUsage;
      } else {
        code = AddPlace(latitude, longitude);
      }
      break;
    }
    case Mode::ConfigureDefaults:
      code = ConfigureDefaults();
      break;
  }

  // Sent after failures, usage errors and aborts too, since the indicator started above would
  // otherwise go on blinking.
  BroadcastUpdaterFinished();
  DestroyStopWindow();
  DWORD stored = 0;
  // The id is removed only while it is still this process's own, so an entry that another process
  // has put there survives.
  if (idValue != nullptr && RegReadDword(HKEY_CURRENT_USER, NB_REG_KEY, idValue, &stored) && stored == pid)
    DeleteValue(NB_REG_KEY, idValue);
  // Only a success is turned into an abort; a failure or usage code says more and is kept.
  if (aborted_ && code == kExitOk) code = kExitAborted;
  return code;
}

// Works in three stages: choose the locations and read them, prepare them ahead on the pool while
// committing in list order, then fetch the earthquakes and events that belong to a full run. A
// location that fails does not stop those behind it.
int CUpdaterRun::Download(const SwitchEntry& entry, const std::vector<std::wstring>& args) {
  const SYSTEMTIME start = NowUtc();
  // First, so that the policy never takes a fresh run for one that hangs.
  WriteText(NB_REG_KEY, NB_REG_LAST_DOWNLOAD_TIMESTAMP, RegistryTimeText(start));
  int which = kAllLocations, mapIndex = kAllLocations;
  // Automatic runs do not even look at their arguments, so a stray one cannot make them fail or
  // narrow them down.
  if (!entry.automatic &&
      (!ParseIndex(args, 1, kAllLocations, &which) || !ParseIndex(args, 2, kAllLocations, &mapIndex))) {
    Say(L"expected a location index (99 for all) and, for maps, a map index (99 all, 1000 the icon image)");
    return kExitUsage;
  }
  const std::vector<std::wstring> codes = ReadCodes();
  if (codes.empty()) {
    Say(L"no locations are configured (run /configuredefaultlocations first)");
    return kExitFailed;
  }
  const int home = HomeIndex(static_cast<int>(codes.size()));
  // Other numbers, 1000 for the icon image among them, go to the source as they are.
  const int map = mapIndex == kAllLocations ? -1 : mapIndex;
  // The locations are prepared ahead on helper threads and written here one after the other, in
  // list order, each in its own transaction: an abort stops the run between two of them.
  struct Pending {
    int index;
    PlaceInfo place;
    StartedWork<PreparedLocation> prepared;
  };
  std::vector<Pending> pending;
  for (int i = 0; i < static_cast<int>(codes.size()); ++i) {
    // A location asked for by its index is downloaded even when it is inactive; the activity test
    // applies only to runs over all of them.
    if (which != kAllLocations && which != i) continue;
    if (which == kAllLocations && !IsActive(codes[static_cast<size_t>(i)], i, home)) continue;
    // The code becomes part of a registry key and of file names, so one that fails the check is
    // passed over.
    if (codes[static_cast<size_t>(i)].empty() || !IsSafeCityCode(codes[static_cast<size_t>(i)].c_str()))
      continue;
    Pending p{i, {}, {}};
    if (ReadPlace(codes[static_cast<size_t>(i)], &p.place)) pending.push_back(std::move(p));
  }
  // Paced runs (demonstrations, abort tests) prepare each location only when its turn comes.
  const size_t ahead = settings_.paceMs > 0 ? 1 : 2 + std::thread::hardware_concurrency();
  size_t started = 0;
  int written = 0;
  for (size_t n = 0; n < pending.size() && Pump(); ++n) {
    // The pause comes between written locations, so there is none before the first, and a location
    // that failed does not cause one.
    if (written > 0 && settings_.paceMs > 0 && !PacedWait()) break;
    // Keeps a window of prepared locations in front of the one being committed. With ahead at 6,
    // the first pass starts locations 0 to 5 and each later pass starts one more, which bounds the
    // pictures held in memory.
    for (; started < std::min(n + ahead, pending.size()); ++started) {
      pending[started].prepared =
          StartedWork<PreparedLocation>([this, place = pending[started].place, kinds = entry.kinds, map] {
            return Prepare(place, kinds, map);
          });
    }
    // While the result is not ready, this thread does queued work itself, which may be the
    // preparation of a later location.
    const PreparedLocation prepared = pending[n].prepared.Get();
    if (Commit(pending[n].index, pending[n].place, entry.kinds, prepared)) ++written;
  }
  // Work already queued still runs: wait for it, as it refers to this run.
  for (size_t n = 0; n < started; ++n) {
    // Get uses up the result, so Valid is still true just for the locations the loop never reached
    // after an abort or a break.
    if (pending[n].prepared.Valid()) pending[n].prepared.Get();
  }
  // Such an index matched nothing in the loops above, so no location has been prepared or written
  // by now.
  if (which != kAllLocations && which >= static_cast<int>(codes.size())) {
    Say(plat::FormatString(L"there is no location %d", which));
    return kExitUsage;
  }
  // Every weather bit must have been asked for, so a download of one part of the weather, of maps
  // or of a single location leaves earthquakes and events alone.
  if (!aborted_ && which == kAllLocations && (entry.kinds & kFetchWeather) == kFetchWeather) {
    // Events are fetched only after the earthquakes succeeded. A failure of either does not change
    // the exit code.
    if (DownloadEarthquakes()) DownloadEvents(codes);
  }
  // The whole run counts as one download however many locations it wrote, and it is counted even
  // when an abort came after the first of them.
  if (written > 0) CountDownload(NowUtc());
  if (aborted_) return kExitAborted;
  // A run over all locations succeeds even if nothing was written, for example when none is
  // active. For a single location nothing written means failure.
  return written > 0 || which == kAllLocations ? kExitOk : kExitFailed;
}

// Computes the weather, lists the pictures with their paths, then encodes and writes them in
// parallel. It may run on a pool thread, so it neither pumps messages nor writes registry values.
// The files are outside the later transaction: an abort before Commit leaves the new pictures
// beside the old values.
PreparedLocation CUpdaterRun::Prepare(const PlaceInfo& place, unsigned kinds, int mapIndex) const {
  PreparedLocation out;
  if (!source_->Weather(place, NowUtc(), kinds, mapIndex, &out.update)) return out;
  const std::wstring cache = CacheFolder();
  // Points into out.update, whose maps must not be changed until ParallelFor has returned.
  std::vector<const Image*> images;
  for (const MapFrames& map : out.update.maps) {
    for (size_t f = 0; f < map.frames.size(); ++f) {
      const int frame = static_cast<int>(f);
      images.push_back(&map.frames[f]);
      // A frame without an entry in times gets 0, and its file then keeps the time of writing.
      out.files.push_back({MapFramePath(cache, place.code, map.mapIndex, frame, false), false, true,
                           f < map.times.size() ? map.times[f] : 0});
      // Indexed by the frame's number, so the source must supply a thumbnail for each frame.
      images.push_back(&map.thumbnails[f]);
      out.files.push_back({MapFramePath(cache, place.code, map.mapIndex, frame, true), false, true});
    }
  }
  if (out.update.preview.width > 0) {
    images.push_back(&out.update.preview);
    // Not required: if the preview cannot be written, the location's values are committed all the
    // same.
    out.files.push_back({cache + L"\\" + place.code + L"-thumb.jpg", false, false});
  }
  // Each picture is written as soon as it is encoded: the location's files are all in place
  // before its values are (Commit), as readers of the registry expect.
  std::error_code ec;
  // The error is not looked at here; if the folder is not there, the writes below fail and are
  // recorded file by file.
  std::filesystem::create_directories(plat::DevicePathToHost(cache), ec);
  // Each index touches only its own picture and its own entry in out.files, so no lock is needed.
  ParallelFor(static_cast<int>(images.size()), [&](int i) {
    PreparedLocation::File& file = out.files[static_cast<size_t>(i)];
    // The ending alone chooses the encoder: frames and the preview are .jpg, thumbnails are .bmp.
    const bool jpeg =
        file.devicePath.size() > 4 && file.devicePath.compare(file.devicePath.size() - 4, 4, L".jpg") == 0;
    std::vector<unsigned char> bytes;
    file.written = (jpeg ? EncodeJpegImage(*images[static_cast<size_t>(i)], &bytes)
                         : EncodeBmpImage(*images[static_cast<size_t>(i)], &bytes)) &&
                   WriteFileBytes(bytes, plat::DevicePathToHost(file.devicePath));
    // The maps view shows a frame's file time as the time of its weather.
    if (file.written && file.shows != 0) {
      // The stored time counts Unix seconds, while last_write_time wants the file clock, hence the
      // conversion. If setting it fails, the picture still counts as written.
      const std::chrono::sys_seconds shows{std::chrono::seconds{file.shows}};
      std::error_code timeError;
      std::filesystem::last_write_time(plat::DevicePathToHost(file.devicePath),
                                       std::chrono::file_clock::from_sys(shows), timeError);
    }
  });
  // True even if files failed to be written; Commit finds that out through WriteMapFilesDone.
  out.ok = true;
  return out;
}

bool CUpdaterRun::WriteMapFilesDone(const PreparedLocation& prepared) const {
  for (const PreparedLocation::File& file : prepared.files) {
    if (file.required && !file.written) {
      Say(L"cannot write a map frame into the cache folder " + CacheFolder());
      return false;
    }
  }
  return true;
}

// The plain way for one location, used by AddPlace: it prepares on the calling thread and commits
// at once, without a window of work ahead.
bool CUpdaterRun::DownloadLocation(int index, const std::wstring& code, unsigned kinds, int mapIndex) {
  PlaceInfo place;
  if (!ReadPlace(code, &place)) return false;
  return Commit(index, place, kinds, Prepare(place, kinds, mapIndex));
}

bool CUpdaterRun::Commit(int index, const PlaceInfo& place, unsigned kinds,
                         const PreparedLocation& prepared) {
  if (!prepared.ok) return false;
  const WeatherUpdate& update = prepared.update;
  const std::wstring& code = place.code;
  // Both tests come before the transaction begins, so a lost map frame or an abort leaves the
  // location's old values as they were.
  if (!WriteMapFilesDone(prepared) || !Pump()) return false;

  // One location is written whole or not at all.
  plat::RegistryTransaction transaction;
  {
    // The inner block closes the key before the transaction is committed.
    KeyWriter key(LocationKey(code));
    for (const RegValue& v : update.values) {
      if (v.remove)
        key.Delete(v.name);
      else if (v.isDword)
        key.Dword(v.name, v.dword);
      else
        key.Text(v.name, v.text);
    }
    // Listed after the writes, once for all the prefixes below.
    const std::vector<std::wstring> names = key.Names();
    auto remove = [&](const std::wstring& name) { key.Delete(name); };
    // Only the kinds fetched this time are trimmed; the counts of the others do not describe what
    // is stored. With currentStations at 2, MD0 and MD1 stay while MD2 and higher go, left over
    // from a time with more stations.
    if (kinds & kFetchCurrent) {
      DeleteNumberedFrom(names, L"MD", update.currentStations, remove);
      DeleteNumberedFrom(names, L"TD", update.currentStations, remove);
    }
    if (kinds & kFetchForecast) DeleteNumberedFrom(names, L"WD", update.forecastRecords, remove);
    if (kinds & kFetchHistorical) DeleteNumberedFrom(names, L"HD", update.historicalRecords, remove);
  }
  // Leaves each map on its last frame: with 6 frames the value is 5.
  for (const MapFrames& map : update.maps)
    WriteDword(MapKey(code, map.mapIndex), L"AnimateCurrent", static_cast<DWORD>(map.frames.size() - 1));
  if (!Pump()) return false;  // the transaction ends unapplied
  if (transaction.Commit() != ERROR_SUCCESS) {
    Say(L"cannot write the data of " + code);
    return false;
  }
  // Sent only after the commit, so whoever reloads on it finds the new values.
  BroadcastUpdaterReload(index);
  return true;
}

bool CUpdaterRun::DownloadEarthquakes() {
  std::vector<std::wstring> quakes;
  if (!source_->Earthquakes(NowUtc(), &quakes) || !Pump()) return false;
  plat::RegistryTransaction transaction;
  // The names run 0000, 0001 and so on without gaps, which the loops that delete them rely on.
  for (size_t i = 0; i < quakes.size(); ++i)
    WriteText(NB_EARTHQUAKE_KEY, plat::FormatString(L"%04d", static_cast<int>(i)), quakes[i]);
  // Removes the tail of a longer earlier list: with 12 quakes now, it starts at 0012 and stops at
  // the first number not in use.
  for (int i = static_cast<int>(quakes.size()); i < 100000; ++i) {
    const std::wstring name = plat::FormatString(L"%04d", i);
    if (!HasValue(NB_EARTHQUAKE_KEY, name)) break;
    DeleteValue(NB_EARTHQUAKE_KEY, name);
  }
  WriteText(NB_EARTHQUAKE_KEY, L"EarthquakeDownloadTimeStamp", RegistryTimeText(NowUtc()));
  if (!Pump() || transaction.Commit() != ERROR_SUCCESS) return false;
  // Location indexes start at 0, so the negative number cannot be taken for one; ClearEarthquakes
  // sends the same.
  BroadcastUpdaterReload(-4);
  return true;
}

bool CUpdaterRun::DownloadEvents(const std::vector<std::wstring>& codes) {
  std::vector<PlaceInfo> places;
  // All configured locations take part, the inactive ones too; those whose code or key is unusable
  // are left out.
  for (const std::wstring& code : codes) {
    PlaceInfo place;
    if (!code.empty() && IsSafeCityCode(code.c_str()) && ReadPlace(code, &place)) places.push_back(place);
  }
  std::vector<EventValue> events;
  if (!source_->Events(places, NowUtc(), &events) || !Pump()) return false;
  plat::RegistryTransaction transaction;
  // The notices of the previous run go; those the user has not yet seen are replaced.
  for (int id = 1; id <= 400; ++id) {
    const std::wstring name = plat::FormatString(L"%d", id);
    // Ids that will be written again below need no deletion, so only notices without a successor
    // are removed.
    const bool fresh =
        std::any_of(events.begin(), events.end(), [&](const EventValue& e) { return e.id == id; });
    if (!fresh && HasValue(NB_EVENTS_KEY, name)) DeleteValue(NB_EVENTS_KEY, name);
  }
  for (const EventValue& e : events) WriteText(NB_EVENTS_KEY, plat::FormatString(L"%d", e.id), e.text);
  if (!Pump() || transaction.Commit() != ERROR_SUCCESS) return false;
  BroadcastNimbrelMessage(m_NB_Msg_NotifyAlertsHaveBeenUpdated, 0, 0);
  return true;
}

// Keeps two counters that start again each day. The last access is stored in UTC but the day
// changes at local midnight, so it is converted before the dates are compared. Without a readable
// last access the counters just go on.
void CUpdaterRun::CountDownload(const SYSTEMTIME& now) {
  SYSTEMTIME last{}, today{}, lastLocal{};
  const std::wstring previous = ReadText(NB_REG_KEY, NB_REG_LAST_NETWORK_ACCESS);
  DWORD all = 0, cellular = 0;
  RegReadDword(HKEY_CURRENT_USER, NB_REG_KEY, NB_REG_DOWNLOAD_COUNTER_TODAY, &all);
  RegReadDword(HKEY_CURRENT_USER, NB_REG_KEY, NB_REG_DOWNLOAD_COUNTER_CELLULAR_TODAY, &cellular);
  GetLocalTime(&today);
  if (!previous.empty() && ParseDateTime(previous.c_str(), &last)) {
    lastLocal = last;
    UtcToLocal(&lastLocal);
    if (lastLocal.wYear != today.wYear || lastLocal.wMonth != today.wMonth || lastLocal.wDay != today.wDay) {
      all = 0;
      cellular = 0;
    }
  }
  ++all;
  // A cellular download is counted in both values, so the second is a part of the first.
  if (IsOnCellular()) ++cellular;
  WriteDword(NB_REG_KEY, NB_REG_DOWNLOAD_COUNTER_TODAY, all);
  WriteDword(NB_REG_KEY, NB_REG_DOWNLOAD_COUNTER_CELLULAR_TODAY, cellular);
  WriteText(NB_REG_KEY, NB_REG_LAST_NETWORK_ACCESS, RegistryTimeText(now));
}

// Unlike a download, clearing all locations includes the inactive ones. One location is announced
// by its own index, all of them by a single -1 after the loop.
int CUpdaterRun::Clear(const SwitchEntry& entry, const std::vector<std::wstring>& args) {
  int which = kAllLocations;
  if (!ParseIndex(args, 1, kAllLocations, &which)) {
    Say(L"expected a location index (99 for all)");
    return kExitUsage;
  }
  const std::vector<std::wstring> codes = ReadCodes();
  if (which != kAllLocations && which >= static_cast<int>(codes.size())) {
    Say(plat::FormatString(L"there is no location %d", which));
    return kExitUsage;
  }
  for (int i = 0; i < static_cast<int>(codes.size()); ++i) {
    if (which != kAllLocations && which != i) continue;
    const std::wstring& code = codes[static_cast<size_t>(i)];
    if (code.empty() || !IsSafeCityCode(code.c_str())) continue;
    ClearLocation(code, entry.kinds, entry.mode == Mode::ResetLocation);
    if (which != kAllLocations) BroadcastUpdaterReload(i);
  }
  if (which == kAllLocations) BroadcastUpdaterReload(-1);
  return kExitOk;
}

// Removes the stored data of the given kinds but keeps the location itself; reset also drops its
// view settings. Values go in one transaction, whereas picture files are removed at once.
void CUpdaterRun::ClearLocation(const std::wstring& code, unsigned kinds, bool reset) {
  PlaceInfo place;
  // If the key cannot be read, place has no maps and the map loop below does nothing.
  ReadPlace(code, &place);
  const std::wstring key = LocationKey(code);
  plat::RegistryTransaction transaction;
  if (kinds & kFetchWeather) {
    const std::vector<std::wstring> names = ValueNames(key);
    // Index 0 removes every numbered value of the prefix, with gaps or without.
    for (const wchar_t* prefix : {L"MD", L"TD", L"WD", L"HD"})
      DeleteNumberedFrom(names, prefix, 0, [&](const std::wstring& name) { DeleteValue(key, name); });
    for (const wchar_t* name :
         {L"MDC", L"CurrentConditionsDownloadTimeStamp", L"ForecastDownloadTimeStamp", L"TimezoneTimeStamp",
          L"HistoricalTimeStamp", L"AlertForecastMsg", L"AlertForecastMsgExpiryUTC"})
      DeleteValue(key, name);
    for (int i = 0; i < 16; ++i) {
      DeleteValue(key, plat::FormatString(L"UserMsg%02d", i));
      DeleteValue(key, plat::FormatString(L"AlertCurrentMsg%02d", i));
      // AlertMsg has only the numbers 00 to 02, the other two series run to 15.
      if (i < 3) DeleteValue(key, plat::FormatString(L"AlertMsg%02d", i));
    }
  }
  if (kinds & kFetchMaps) {
    DeleteValue(key, L"ImageDownloadTimeStamp");
    std::error_code ec;
    for (size_t m = 0; m < place.maps.size(); ++m) {
      const int map = static_cast<int>(m);
      DeleteValue(MapKey(code, map), L"AnimateCurrent");
      // A map that cannot be drawn has 0 frames, yet the files of frame 0 are still tried. A file
      // that does not exist is no error for remove.
      for (int f = 0; f < std::max(1, place.maps[m].frames); ++f) {
        std::filesystem::remove(plat::DevicePathToHost(MapFramePath(CacheFolder(), code, map, f, false)), ec);
        std::filesystem::remove(plat::DevicePathToHost(MapFramePath(CacheFolder(), code, map, f, true)), ec);
      }
      if (reset) {
        for (const wchar_t* name :
             {L"DisplayLandscape", L"DisplayX", L"DisplayY", L"DisplayZoom", L"BXMETARMapPanelPositions"})
          DeleteValue(MapKey(code, map), name);
      }
    }
    std::filesystem::remove(plat::DevicePathToHost(CacheFolder() + L"\\" + code + L"-thumb.jpg"), ec);
  }
  if (reset) {
    DeleteValue(key, L"BXViewSettings");
    WriteDword(key, L"ActiveICAOStation", 0);
  }
  transaction.Commit();
}

int CUpdaterRun::ClearEarthquakes() {
  plat::RegistryTransaction transaction;
  // Stops at the first gap, matching the way DownloadEarthquakes numbers the values.
  for (int i = 0; i < 100000; ++i) {
    const std::wstring name = plat::FormatString(L"%04d", i);
    if (!HasValue(NB_EARTHQUAKE_KEY, name)) break;
    DeleteValue(NB_EARTHQUAKE_KEY, name);
  }
  DeleteValue(NB_EARTHQUAKE_KEY, L"EarthquakeDownloadTimeStamp");
  transaction.Commit();
  BroadcastUpdaterReload(-4);
  return kExitOk;
}

// Works out each location's present offset again from its standard offset and daylight rule. Each
// location has its own transaction and its own reload message, so one that cannot be read does not
// hold up the others.
int CUpdaterRun::TimeZoneDls() {
  const SYSTEMTIME now = NowUtc();
  const std::vector<std::wstring> codes = ReadCodes();
  for (size_t i = 0; i < codes.size(); ++i) {
    PlaceInfo place;
    if (codes[i].empty() || !IsSafeCityCode(codes[i].c_str()) || !ReadPlace(codes[i], &place)) continue;
    plat::RegistryTransaction transaction;
    WriteText(LocationKey(codes[i]), L"Timezone", plat::FormatString(L"%.2f", PlaceOffsetHours(place, now)));
    WriteText(LocationKey(codes[i]), L"TimezoneTimeStamp", RegistryTimeText(now));
    transaction.Commit();
    BroadcastUpdaterReload(static_cast<int>(i));
  }
  return kExitOk;
}

// Registers every icon set found in the folder or its subfolders (icon_install.h). The folder is
// one argument; a line that split it at its blanks is joined again.
int CUpdaterRun::InstallIcons(const std::vector<std::wstring>& args) {
  if (args.size() < 2) {
    Say(L"expected the folder to search for icon sets");
    return kExitUsage;
  }
  std::wstring folder = args[1];
  // "My" and "Icons" become "My Icons" again.
  for (size_t i = 2; i < args.size(); ++i) folder += L" " + args[i];
  std::filesystem::path host;
  if (!plat::ResolveDevicePath(folder, &host) || !std::filesystem::is_directory(host)) {
    Say(L"no such folder: " + folder);
    return kExitFailed;
  }
  int found = 0;
  for (const FoundIconSet& set : FindIconSets(host)) {
    // An abort ends the search but keeps the sets registered so far.
    if (!Pump()) break;
    RegisterIconSet(set);
    Say(plat::FormatString(L"icon set \"%s\" (%d pixels) in %s", set.name.c_str(), static_cast<int>(set.size),
                           set.folder.c_str()));
    ++found;
  }
  if (found > 0) BroadcastNimbrelMessage(m_NB_Msg_Options_Changed, 0, 0);
  return found > 0 ? kExitOk : kExitFailed;
}

// Finds the place nearest to hand in the source, appends it to the list unless its code is already
// there, then downloads it in either case.
int CUpdaterRun::AddPlace(double latitude, double longitudeWest) {
  PlaceInfo place;
  if (!source_->PlaceNear(latitude, longitudeWest, &place)) {
    Say(L"no place is known near that position");
    return kExitFailed;
  }
  std::vector<std::wstring> codes = ReadCodes();
  // When the code is not found, index equals the size of the list, which is also the index the new
  // location will get.
  int index = static_cast<int>(std::find(codes.begin(), codes.end(), place.code) - codes.begin());
  if (index == static_cast<int>(codes.size())) {
    if (codes.size() >= static_cast<size_t>(kMaxLocations)) {
      Say(L"the location list is full");
      return kExitFailed;
    }
    plat::RegistryTransaction transaction;
    WritePlaceIdentity(place, NowUtc());
    // Value names count from 1: the location at index 4 is CityCode5.
    WriteText(NB_REG_KEY, plat::FormatString(L"CityCode%d", index + 1), place.code);
    transaction.Commit();
    Say(L"added " + place.name + L" (" + place.code + L")");
  } else {
    Say(place.name + L" is already location " + std::to_wstring(index));
  }
  BroadcastNimbrelMessage(m_NB_Msg_Options_Changed, 0, 0);
  WriteText(NB_REG_KEY, NB_REG_LAST_DOWNLOAD_TIMESTAMP, RegistryTimeText(NowUtc()));
  if (DownloadLocation(index, place.code, kFetchAll, -1)) CountDownload(NowUtc());
  // A failed download does not make the command fail, since the place is in the list by then.
  return aborted_ ? kExitAborted : kExitOk;
}

// Replaces the whole list in one transaction. Locations no longer listed lose only their CityCode
// entry; their own keys are not touched.
int CUpdaterRun::ConfigureDefaults() {
  const std::vector<PlaceInfo> places = source_->DefaultPlaces();
  const SYSTEMTIME now = NowUtc();
  plat::RegistryTransaction transaction;
  for (size_t i = 0; i < places.size(); ++i) {
    WritePlaceIdentity(places[i], now);
    WriteText(NB_REG_KEY, plat::FormatString(L"CityCode%d", static_cast<int>(i + 1)), places[i].code);
  }
  // Needed because ReadCodes goes on until the first gap: after 3 defaults, an old CityCode4 would
  // otherwise still belong to the list.
  for (int n = static_cast<int>(places.size()) + 1; n <= kMaxLocations; ++n) {
    const std::wstring name = plat::FormatString(L"CityCode%d", n);
    if (!HasValue(NB_REG_KEY, name)) break;
    DeleteValue(NB_REG_KEY, name);
  }
  WriteDword(NB_REG_KEY, L"HomeCity", 0);
  if (transaction.Commit() != ERROR_SUCCESS) {
    Say(L"cannot write the default locations");
    return kExitFailed;
  }
  for (const PlaceInfo& p : places) Say(L"configured " + p.name + L" (" + p.code + L")");
  BroadcastNimbrelMessage(m_NB_Msg_Options_Changed, 0, 0);
  return kExitOk;
}

// Compares without regard to case and returns an entry of the static table, valid until the
// process ends, or nullptr for an unknown switch.
const SwitchEntry* FindSwitch(const std::wstring& text) {
  for (const SwitchEntry& e : kSwitches)
    if (_wcsicmp(e.name, text.c_str()) == 0) return &e;
  return nullptr;
}

}  // namespace

std::wstring MapFramePath(const std::wstring& cacheFolder, const std::wstring& code, int mapIndex, int frame,
                          bool thumbnail) {
  std::wstring path = cacheFolder;
  // Adds the separator only when the folder does not already end in one.
  if (path.empty() || path.back() != L'\\') path += L"\\";
  const wchar_t* prefix = thumbnail ? L"thumb" : L"";
  const wchar_t* ext = thumbnail ? L"bmp" : L"jpg";
  // Frame 0 carries no frame number. For code AB and map 1, frame 0 is AB-1.jpg, frame 2 is
  // AB-1-2.jpg, and the latter's thumbnail is AB-thumb1-2.bmp. Prepare writes and ClearLocation
  // deletes by these names.
  if (frame < 1) return path + plat::FormatString(L"%s-%s%d.%s", code.c_str(), prefix, mapIndex, ext);
  return path + plat::FormatString(L"%s-%s%d-%d.%s", code.c_str(), prefix, mapIndex, frame, ext);
}

std::wstring UsageText() {
  std::wstring text = L"usage: nbupdater <switch> [arguments]\nswitches:";
  for (const SwitchEntry& e : kSwitches) text += std::wstring(L"\n  ") + e.name;
  return text;
}

// A variable that is not set or is empty leaves the default in place.
RunSettings SettingsFromEnvironment() {
  RunSettings s;
  if (const char* v = std::getenv("NIMBREL_UPDATER_SOURCE"); v && *v) s.source = plat::Utf8ToWide(v);
  if (const char* v = std::getenv("NIMBREL_DEMO_SEED"); v && *v)
    s.seed = static_cast<std::uint32_t>(std::strtoul(v, nullptr, 10));
  // At most a minute per pause; text that does not start with a number gives 0, that is, no
  // pacing.
  if (const char* v = std::getenv("NIMBREL_UPDATER_PACE_MS"); v && *v)
    s.paceMs = static_cast<unsigned>(std::min(60000ul, std::strtoul(v, nullptr, 10)));
  if (const char* v = std::getenv("NIMBREL_DEMO_CLOCK"); v && *v) {
    SYSTEMTIME t{};
    // Text that cannot be read as a date leaves the clock alone.
    if (ParseDateTime(plat::Utf8ToWide(v).c_str(), &t)) plat::SetClockForTesting(t, true);
  }
  return s;
}

// Checks the switch and the source before the run object exists, so a mistyped command neither
// takes the marker nor broadcasts anything. args[0] is the switch, and the whole list is passed on
// with it.
int RunUpdater(const std::vector<std::wstring>& args, const RunSettings& settings) {
  if (args.empty()) {
    Say(L"no switch given\n" + UsageText());
    return kExitUsage;
  }
  const SwitchEntry* entry = FindSwitch(args[0]);
  if (entry == nullptr) {
    Say(L"unknown switch \"" + args[0] + L"\"\n" + UsageText());
    return kExitUsage;
  }
  std::unique_ptr<CDataSource> source = CreateDataSource(settings.source, settings.seed);
  if (!source) {
    Say(L"unknown data source \"" + settings.source + L"\"");
    return kExitUsage;
  }
  CUpdaterRun run(settings, std::move(source));
  return run.Run(*entry, args);
}

}  // namespace nbupdater
