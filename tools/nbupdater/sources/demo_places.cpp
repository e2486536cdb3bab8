/*
 * Builds the demo source's places, with their stations and map areas, from a fixed table of
 * cities. DefaultPlaceTable takes the first six rows; PlaceNearPosition takes the nearest city
 * within 300 km or makes up a place at the position. Both add the maps last, since AddPlaceMaps
 * lays the areas around the place's coordinates. The table's longitudes are positive east and the
 * results positive west, so FromRow changes the sign. Made-up stations are hashed from the seed
 * and the place, so the same input gives the same stations.
 */
#include "tools/nbupdater/sources/demo_places.h"

#include <cmath>
#include <cstdlib>

#include "platform/sys/utf.h"
#include "platform/sys/wformat.h"
#include "platform/win/backend.h"
#include "tools/nbupdater/sources/demo_model.h"
#include "weatherdata/geo_math.h"
#include "weatherdata/weather_forecast.h"

namespace nbupdater::demo {

namespace {

// Its longitude is positive east, the opposite of StationInfo, so a row has to pass through
// FromRow before use.
struct StationRow {
  const wchar_t* code;
  const wchar_t* name;
  double latitude, longitudeEast, elevation;
};

// Rows are filled by position, so the order of the members has to match the table. offset is in
// hours and may be fractional, as 5.5 for Mumbai. An empty station list makes FromRow add made-up
// ones.
struct CityRow {
  const wchar_t* code;
  const wchar_t* name;
  const wchar_t* country;
  double latitude, longitudeEast, elevation;
  double offset;
  DaylightRule daylight;
  int zoneId;
  const wchar_t* zoneName;
  std::vector<StationRow> stations;
};

// The rows are built on the first call and stay until the program ends, so the pointer
// PlaceNearPosition keeps into them remains valid. Their order counts: the first six are the
// default places, and the first of them is the home location, which gets the world map.
const std::vector<CityRow>& Cities() {
  static const std::vector<CityRow> rows = {
      {L"GBLON",
       L"London",
       L"United Kingdom",
       51.5074,
       -0.1278,
       11,
       0,
       DaylightRule::Europe,
       85,
       L"GMT Standard Time",
       {{L"EGLL", L"London Heathrow", 51.4706, -0.4619, 25},
        {L"EGLC", L"London City", 51.5053, 0.0553, 5},
        {L"EGKK", L"London Gatwick", 51.1481, -0.1903, 62},
        {L"EGSS", L"London Stansted", 51.8850, 0.2350, 106},
        {L"EGGW", L"London Luton", 51.8747, -0.3683, 160}}},
      {L"USNYC",
       L"New York",
       L"United States",
       40.7128,
       -74.0060,
       10,
       -5,
       DaylightRule::NorthAmerica,
       35,
       L"Eastern Standard Time",
       {{L"KJFK", L"New York Kennedy", 40.6398, -73.7789, 4},
        {L"KLGA", L"New York La Guardia", 40.7769, -73.8740, 6},
        {L"KEWR", L"Newark Liberty", 40.6925, -74.1687, 5},
        {L"KTEB", L"Teterboro", 40.8501, -74.0608, 3},
        {L"KHPN", L"White Plains", 41.0670, -73.7076, 134}}},
      {L"AUSYD",
       L"Sydney",
       L"Australia",
       -33.8688,
       151.2093,
       58,
       10,
       DaylightRule::SouthernAustralia,
       255,
       L"AUS Eastern Standard Time",
       {{L"YSSY", L"Sydney Kingsford Smith", -33.9461, 151.1772, 6},
        {L"YSBK", L"Bankstown", -33.9244, 150.9883, 9},
        {L"YSRI", L"Richmond", -33.6008, 150.7811, 23},
        {L"YSCN", L"Camden", -34.0403, 150.6872, 70}}},
      {L"JPTYO",
       L"Tokyo",
       L"Japan",
       35.6762,
       139.6503,
       40,
       9,
       DaylightRule::None,
       235,
       L"Tokyo Standard Time",
       {{L"RJTT", L"Tokyo Haneda", 35.5523, 139.7798, 6},
        {L"RJAA", L"Narita", 35.7647, 140.3864, 43},
        {L"RJTY", L"Yokota", 35.7485, 139.3485, 139},
        {L"RJTF", L"Chofu", 35.6717, 139.5281, 43},
        {L"RJAH", L"Hyakuri", 36.1811, 140.4147, 32},
        {L"RJTA", L"Atsugi", 35.4546, 139.4500, 62}}},
      {L"ISREY",
       L"Reykjavik",
       L"Iceland",
       64.1466,
       -21.9426,
       15,
       0,
       DaylightRule::None,
       90,
       L"Greenwich Standard Time",
       {{L"BIRK", L"Reykjavik", 64.1300, -21.9406, 14},
        {L"BIKF", L"Keflavik", 63.9850, -22.6056, 52},
        {L"BIVM", L"Vestmannaeyjar", 63.4243, -20.2789, 99}}},
      {L"ZACPT",
       L"Cape Town",
       L"South Africa",
       -33.9249,
       18.4241,
       25,
       2,
       DaylightRule::None,
       140,
       L"South Africa Standard Time",
       {{L"FACT", L"Cape Town International", -33.9715, 18.6021, 46},
        {L"FAYP", L"Ysterplaat", -33.9002, 18.4983, 16},
        {L"FASH", L"Stellenbosch", -33.9803, 18.8222, 90}}},
      // Further cities; their stations are made up.
      {L"FRPAR",
       L"Paris",
       L"France",
       48.8566,
       2.3522,
       35,
       1,
       DaylightRule::Europe,
       105,
       L"Romance Standard Time",
       {}},
      {L"DEBER",
       L"Berlin",
       L"Germany",
       52.5200,
       13.4050,
       34,
       1,
       DaylightRule::Europe,
       110,
       L"W. Europe Standard Time",
       {}},
      {L"ESMAD",
       L"Madrid",
       L"Spain",
       40.4168,
       -3.7038,
       667,
       1,
       DaylightRule::Europe,
       105,
       L"Romance Standard Time",
       {}},
      {L"ITROM",
       L"Rome",
       L"Italy",
       41.9028,
       12.4964,
       21,
       1,
       DaylightRule::Europe,
       110,
       L"W. Europe Standard Time",
       {}},
      {L"RUMOW",
       L"Moscow",
       L"Russia",
       55.7558,
       37.6173,
       156,
       3,
       DaylightRule::None,
       145,
       L"Russian Standard Time",
       {}},
      {L"EGCAI",
       L"Cairo",
       L"Egypt",
       30.0444,
       31.2357,
       23,
       2,
       DaylightRule::None,
       120,
       L"Egypt Standard Time",
       {}},
      {L"KENBO",
       L"Nairobi",
       L"Kenya",
       -1.2921,
       36.8219,
       1795,
       3,
       DaylightRule::None,
       155,
       L"E. Africa Standard Time",
       {}},
      {L"AEDXB",
       L"Dubai",
       L"United Arab Emirates",
       25.2048,
       55.2708,
       5,
       4,
       DaylightRule::None,
       165,
       L"Arabian Standard Time",
       {}},
      {L"INBOM",
       L"Mumbai",
       L"India",
       19.0760,
       72.8777,
       14,
       5.5,
       DaylightRule::None,
       190,
       L"India Standard Time",
       {}},
      {L"SGSIN",
       L"Singapore",
       L"Singapore",
       1.3521,
       103.8198,
       15,
       8,
       DaylightRule::None,
       215,
       L"Singapore Standard Time",
       {}},
      {L"HKHKG",
       L"Hong Kong",
       L"China",
       22.3193,
       114.1694,
       30,
       8,
       DaylightRule::None,
       210,
       L"China Standard Time",
       {}},
      {L"NZAKL",
       L"Auckland",
       L"New Zealand",
       -36.8485,
       174.7633,
       20,
       12,
       DaylightRule::None,
       290,
       L"New Zealand Standard Time",
       {}},
      {L"USLAX",
       L"Los Angeles",
       L"United States",
       34.0522,
       -118.2437,
       71,
       -8,
       DaylightRule::NorthAmerica,
       4,
       L"Pacific Standard Time",
       {}},
      {L"USCHI",
       L"Chicago",
       L"United States",
       41.8781,
       -87.6298,
       181,
       -6,
       DaylightRule::NorthAmerica,
       20,
       L"Central Standard Time",
       {}},
      {L"BRSAO",
       L"Sao Paulo",
       L"Brazil",
       -23.5505,
       -46.6333,
       760,
       -3,
       DaylightRule::None,
       65,
       L"E. South America Standard Time",
       {}},
      {L"ARBUE",
       L"Buenos Aires",
       L"Argentina",
       -34.6037,
       -58.3816,
       25,
       -3,
       DaylightRule::None,
       70,
       L"Argentina Standard Time",
       {}},
      {L"USANC",
       L"Anchorage",
       L"United States",
       61.2181,
       -149.9003,
       31,
       -9,
       DaylightRule::NorthAmerica,
       3,
       L"Alaskan Standard Time",
       {}},
  };
  return rows;
}

// Three made-up stations around a place (codes beginning with X, which no real station uses).
void AddMadeUpStations(std::uint32_t seed, PlaceInfo* place) {
  // The first hash argument, 71 to 74, keeps the draws for angle, distance, code and height apart,
  // and i keeps the stations apart.
  for (int i = 0; i < 3; ++i) {
    // Clockwise from north, in the sectors 0 to 40, 120 to 160 and 240 to 280 degrees, so the
    // three stations lie on different sides of the place.
    const double angle =
        (i * 120.0 + 40.0 * Hash01(seed, 71, i, static_cast<std::int64_t>(place->latitude * 100))) *
        3.14159265358979 / 180.0;
    const double km =
        12.0 + 25.0 * Hash01(seed, 72, i, static_cast<std::int64_t>(place->longitudeWest * 100));
    StationInfo s;
    wchar_t code[5];
    // i * 3 + c numbers the nine letters of the three codes, so each has its own draw. The hash is
    // below 1, so 26 times it is cut to 0 to 25, A to Z.
    for (int c = 0; c < 3; ++c)
      code[c + 1] = static_cast<wchar_t>(
          L'A' +
          static_cast<int>(26 * Hash01(seed, 73, i * 3 + c, static_cast<std::int64_t>(place->latitude * 1000),
                                       static_cast<std::int64_t>(place->longitudeWest * 1000))));
    code[0] = L'X';
    code[4] = 0;
    s.code = code;
    s.latitude = place->latitude + km / 111.0 * std::cos(angle);
    // Subtracted, because sin(angle) is positive towards the east and the longitude grows to the
    // west. A degree of longitude shrinks with the cosine of the latitude, to 55.5 km at 60
    // degrees. The limit of 0.2 takes over beyond about 78.5 degrees and keeps the quotient
    // bounded near the poles.
    s.longitudeWest =
        place->longitudeWest -
        km / (111.0 * std::max(0.2, std::cos(place->latitude * 3.14159265358979 / 180.0))) * std::sin(angle);
    // From 12 m below the place to just under 28 m above it, cut off at sea level. The place is
    // not in this hash, so for one seed station i draws the same difference everywhere.
    s.elevation = std::max(0.0, place->elevation + 40.0 * (Hash01(seed, 74, i) - 0.3));
    s.name = place->name + plat::FormatString(L" station %d", i + 1);
    place->stations.push_back(s);
  }
}

// The seed matters only for a row without stations. The maps stay empty until the caller runs
// AddPlaceMaps.
PlaceInfo FromRow(std::uint32_t seed, const CityRow& row) {
  PlaceInfo p;
  p.code = row.code;
  p.name = row.name;
  p.country = row.country;
  p.latitude = row.latitude;
  p.longitudeWest = -row.longitudeEast;
  p.elevation = row.elevation;
  p.standardOffsetHours = row.offset;
  p.daylight = row.daylight;
  p.timeZoneId = row.zoneId;
  p.timeZoneName = row.zoneName;
  for (const StationRow& s : row.stations)
    p.stations.push_back({s.code, s.name, s.latitude, -s.longitudeEast, s.elevation});
  if (p.stations.empty()) AddMadeUpStations(seed, &p);
  return p;
}

}  // namespace

// Reads the environment on each call. An unset variable, an unknown device name or a density under
// 140 dpi gives false. The null test has to come first, since the name is converted from that
// pointer.
bool DemoDeviceIsHighResolution() {
  plat::win::DeviceProfile profile;
  const char* device = std::getenv("NIMBREL_DEVICE");
  return device != nullptr && plat::win::DeviceProfileByName(plat::Utf8ToWide(device), &profile) &&
         profile.dpi >= 140;
}

void AddPlaceMaps(PlaceInfo* place, bool withWorldMap) {
  place->maps.clear();
  // The maps view shows a picture at its own size: the same area in as many screen pixels.
  const int scale = DemoDeviceIsHighResolution() ? 2 : 1;
  const double latSpan = 3.0;
  // Widens the span with the latitude so that the square picture covers about as many kilometres
  // across as up: for London 3 / 0.6225 gives 4.82 degrees. The limit of 0.25 holds it to 12
  // degrees near the poles.
  const double lonSpan = latSpan / std::max(0.25, std::cos(place->latitude * 3.14159265358979 / 180.0));
  MapInfo radar;
  radar.url = L"http://radar.example.invalid/demo/" + place->code + L".png";
  radar.radar = true;
  radar.frames = 8;
  radar.north = place->latitude + latSpan / 2;
  radar.south = place->latitude - latSpan / 2;
  radar.westLongitudeWest = place->longitudeWest + lonSpan / 2;
  radar.eastLongitudeWest = place->longitudeWest - lonSpan / 2;
  radar.width = radar.height = 240 * scale;
  place->maps.push_back(radar);

  MapInfo region;
  region.url = L"http://maps.example.invalid/demo/region-" + place->code + L".png";
  region.frames = 1;
  // The limits shorten the area near the poles: at latitude 80 it runs from 65 to 85, so 20
  // degrees instead of 30 fill the same number of rows.
  region.north = std::min(85.0, place->latitude + 15.0);
  region.south = std::max(-85.0, place->latitude - 15.0);
  region.westLongitudeWest = place->longitudeWest + 20.0;
  region.eastLongitudeWest = place->longitudeWest - 20.0;
  // 40 degrees over 320 pixels and 30 over 240 both come to 8 pixels a degree, before scaling.
  region.width = 320 * scale;
  region.height = 240 * scale;
  place->maps.push_back(region);

  if (withWorldMap) {
    // The downloaded world map as the earthquake view's map 2 calibration expects it: Mercator,
    // its left edge at 170 degrees west (XOffset 10), its top and bottom where
    // ln(tan(45 degrees + latitude / 2)) is +2 and -2 (YOffset -2, YScaler -0.25).
    MapInfo world;
    world.url = NB_WORLD_MAP_URL_LOW_DPI;
    world.frames = 1;
    world.mercator = true;
    world.north = 2.0 * std::atan(std::exp(2.0)) * 180.0 / 3.14159265358979323846 - 90.0;
    world.south = -world.north;
    world.westLongitudeWest = 170.0;
    // 170 - 360, left below -180 so that longitudes run evenly from edge to edge and
    // MapLongitudeWestAt needs no wrapping.
    world.eastLongitudeWest = -190.0;
    // Not multiplied by scale, unlike the other two maps. 640 pixels for 2 pi radians are 101.9 a
    // radian, so the 4 units from +2 to -2 take 407 rows.
    world.width = 640;
    world.height = 407;  // one degree as long across as up at the equator
    place->maps.push_back(world);
  }
}

std::vector<PlaceInfo> DefaultPlaceTable() {
  std::vector<PlaceInfo> places;
  for (int i = 0; i < 6; ++i) {
    // The seed has no effect here, as these six rows list their own stations. The index is not
    // checked, so the table must keep at least six rows.
    PlaceInfo p = FromRow(0, Cities()[static_cast<size_t>(i)]);
    AddPlaceMaps(&p, i == 0);
    places.push_back(std::move(p));
  }
  return places;
}

PlaceInfo PlaceNearPosition(std::uint32_t seed, double latitude, double longitudeWest) {
  const CityRow* best = nullptr;
  // The starting value is also the limit: a city 300 km away or more is not taken. On a tie the
  // earlier row stays.
  float bestKm = 300.0f;
  for (const CityRow& row : Cities()) {
    float km = 0, bearing = 0;
    GetDistanceAndBearing(latitude, longitudeWest, row.latitude, -row.longitudeEast, &km, &bearing);
    if (km < bestKm) {
      bestKm = km;
      best = &row;
    }
  }
  PlaceInfo p;
  if (best != nullptr) {
    p = FromRow(seed, *best);
  } else {
    // Rounded tenths of a degree form the code: latitude 12.34 and longitude -45.67 give 123 and
    // -457, so PN123E0457. Positions that round to the same tenths share a code.
    const int latTenths = static_cast<int>(std::lround(latitude * 10));
    const int lonTenths = static_cast<int>(std::lround(longitudeWest * 10));
    p.code = plat::FormatString(L"P%c%03d%c%04d", latTenths < 0 ? L'S' : L'N', std::abs(latTenths),
                                lonTenths < 0 ? L'E' : L'W', std::abs(lonTenths));
    p.name = plat::FormatString(L"Position %.1f%c %.1f%c", std::fabs(latitude), latitude < 0 ? L'S' : L'N',
                                std::fabs(longitudeWest), longitudeWest < 0 ? L'E' : L'W');
    p.country = L"";
    p.latitude = latitude;
    p.longitudeWest = longitudeWest;
    p.elevation = 0;
    // The offset follows from the longitude alone, 15 degrees to the hour: -45.67 gives 3 and the
    // zone name UTC+03:00. The daylight rule keeps its default, None.
    p.standardOffsetHours = std::round(-longitudeWest / 15.0);
    // Longitudes from -180 to 180 give offsets of -12 to 12 and so ids 1000 to 1024, clear of the
    // table's ids, which are below 300.
    p.timeZoneId = 1000 + static_cast<int>(p.standardOffsetHours) + 12;
    p.timeZoneName = plat::FormatString(L"UTC%+03d:00", static_cast<int>(p.standardOffsetHours));
    AddMadeUpStations(seed, &p);
  }
  AddPlaceMaps(&p, false);
  return p;
}

}  // namespace nbupdater::demo
