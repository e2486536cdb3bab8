// Where the updater's data comes from. A source answers in plain values; the updater alone writes
// them into the registry and the cache folder, so every source produces the same formats.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace nbupdater {

struct StationInfo {
  std::wstring code;  // four characters
  std::wstring name;
  double latitude = 0.0;
  double longitudeWest = 0.0;
  double elevation = -1000.0;  // metres
};

// How a place's local time follows UTC during the year.
enum class DaylightRule { None, Europe, NorthAmerica, SouthernAustralia };

struct MapInfo {
  std::wstring url;
  bool radar = false;
  int frames = 1;
  // The area the image covers: equirectangular, or Mercator (rows evenly spaced in
  // ln(tan(45 degrees + latitude / 2))) when `mercator` is set.
  double north = 0.0, south = 0.0, westLongitudeWest = 0.0, eastLongitudeWest = 0.0;
  bool mercator = false;
  int width = 240, height = 240;
};

// The latitude and longitude (positive west) at point (x, y) of the map's picture, in pixels
// from its top-left corner.
void MapPointToLatLon(const MapInfo& map, double x, double y, double* latitude, double* longitudeWest);
// The same one axis at a time: the latitude of a row depends on y alone, the longitude on x alone.
double MapLatitudeAt(const MapInfo& map, double y);
double MapLongitudeWestAt(const MapInfo& map, double x);

struct PlaceInfo {
  std::wstring code;
  std::wstring name;
  std::wstring country;
  double latitude = 0.0;
  double longitudeWest = 0.0;
  double elevation = -1000.0;
  double standardOffsetHours = 0.0;  // added to UTC outside daylight saving
  DaylightRule daylight = DaylightRule::None;
  int timeZoneId = 0;
  std::wstring timeZoneName;
  std::vector<StationInfo> stations;
  std::vector<MapInfo> maps;
};

// Offset from UTC in hours at the given UTC time.
double PlaceOffsetHours(const PlaceInfo& place, const SYSTEMTIME& utc);

// What a download asks for.
enum FetchKind : unsigned {
  kFetchCurrent = 0x1,
  kFetchForecast = 0x2,
  kFetchHistorical = 0x4,
  kFetchMaps = 0x8,
  kFetchWeather = kFetchCurrent | kFetchForecast | kFetchHistorical,
  kFetchAll = kFetchWeather | kFetchMaps,
};

// One registry value: a REG_SZ text or a DWORD, or (remove) a value to delete.
struct RegValue {
  std::wstring name;
  bool isDword = false;
  DWORD dword = 0;
  std::wstring text;
  bool remove = false;
  bool operator==(const RegValue&) const = default;
};

// Pixels 0xAARRGGBB, rows from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
  bool operator==(const Image&) const = default;
};

struct MapFrames {
  int mapIndex = 0;
  std::vector<Image> frames;        // oldest first; the last one is the current frame
  std::vector<Image> thumbnails;    // one per frame
  std::vector<std::int64_t> times;  // one per frame: when it shows the weather (Unix seconds, UTC)
};

// A location's weather: the values of its key (records, stamps, alerts) and the map frames.
struct WeatherUpdate {
  std::vector<RegValue> values;
  // Numbered record values written from 0 up; everything above them is stale.
  int currentStations = 0;
  int forecastRecords = 0;
  int historicalRecords = 0;
  std::vector<MapFrames> maps;
  Image preview;  // the location's own preview picture
};

struct EventValue {
  int id = 0;
  std::wstring text;
  bool operator==(const EventValue&) const = default;
};

class CDataSource {
 public:
  virtual ~CDataSource() = default;
  virtual const wchar_t* Name() const = 0;
  // Places a fresh device starts with; the first is the home location.
  virtual std::vector<PlaceInfo> DefaultPlaces() = 0;
  // The place nearest to a position (longitude positive west); false when there is none.
  virtual bool PlaceNear(double latitude, double longitudeWest, PlaceInfo* out) = 0;
  // Weather of the kinds asked for; mapIndex limits the maps (-1 all, 1000 the preview only).
  // Called for several places at once, from several threads.
  virtual bool Weather(const PlaceInfo& place, const SYSTEMTIME& nowUtc, unsigned kinds, int mapIndex,
                       WeatherUpdate* out) = 0;
  // Earthquake value texts, "0000" first.
  virtual bool Earthquakes(const SYSTEMTIME& nowUtc, std::vector<std::wstring>* out) = 0;
  // Notices for the places.
  virtual bool Events(const std::vector<PlaceInfo>& places, const SYSTEMTIME& nowUtc,
                      std::vector<EventValue>* out) = 0;
};

// "demo" (the only source for now); null for an unknown name.
std::unique_ptr<CDataSource> CreateDataSource(const std::wstring& name, std::uint32_t seed);

// Registry time text "YYYY/MM/DD hh:mm:ss".
std::wstring RegistryTimeText(const SYSTEMTIME& t);

}  // namespace nbupdater
