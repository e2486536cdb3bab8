/*
 * Works out a place's offset from UTC, turns map pixels into coordinates and creates a source by
 * name. Daylight saving is computed from the calendar for the year of the given time, with
 * SundayOf finding the Sundays through the demo model's epoch conversions. The functions keep no
 * state.
 */
#include "tools/nbupdater/sources/data_source.h"

#include <cmath>

#include "platform/sys/wformat.h"
#include "tools/nbupdater/sources/demo_model.h"
#include "tools/nbupdater/sources/demo_source.h"

namespace nbupdater {

namespace {

// Epoch of the n-th (1-based) Sunday of a month, or of the last one for n = 0, at a time of day.
std::int64_t SundayOf(int year, int month, int n, int hour) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = 1;
  std::int64_t first = demo::ToEpoch(t);
  const int dow = demo::FromEpoch(first).wDayOfWeek;
  // wDayOfWeek counts from Sunday as 0, so a month that starts on a Friday (5) has its first
  // Sunday on the 3rd.
  std::int64_t day = first + ((7 - dow) % 7) * 86400ll;
  if (n > 1) day += (n - 1) * 7 * 86400ll;
  if (n == 0) {
    while (demo::FromEpoch(day + 7 * 86400ll).wMonth == month) day += 7 * 86400ll;
  }
  return day + hour * 3600ll;
}

}  // namespace

double PlaceOffsetHours(const PlaceInfo& place, const SYSTEMTIME& utc) {
  const std::int64_t now = demo::ToEpoch(utc);
  // Transition times in local standard time, compared with UTC moved by the standard offset.
  const std::int64_t local = now + static_cast<std::int64_t>(place.standardOffsetHours * 3600.0);
  const int year = utc.wYear;
  bool daylight = false;
  switch (place.daylight) {
    case DaylightRule::None:
      break;
    case DaylightRule::Europe: {
      // The change comes at 01:00 UTC in all zones; adding the offset here cancels the one in
      // local.
      const std::int64_t start =
          SundayOf(year, 3, 0, 1) + static_cast<std::int64_t>(place.standardOffsetHours * 3600.0);
      const std::int64_t end =
          SundayOf(year, 10, 0, 1) + static_cast<std::int64_t>(place.standardOffsetHours * 3600.0);
      daylight = local >= start && local < end;
      break;
    }
    case DaylightRule::NorthAmerica:
      // Both times are standard time, so the autumn change at 02:00 daylight time is written as
      // 01:00.
      daylight = local >= SundayOf(year, 3, 2, 2) && local < SundayOf(year, 11, 1, 1);
      break;
    case DaylightRule::SouthernAustralia:
      // Summer spans the new year, so the winter between April and October is tested and negated.
      daylight = !(local >= SundayOf(year, 4, 1, 2) && local < SundayOf(year, 10, 1, 2));
      break;
  }
  return place.standardOffsetHours + (daylight ? 1.0 : 0.0);
}

std::wstring RegistryTimeText(const SYSTEMTIME& t) {
  return plat::FormatString(L"%04d/%02d/%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                            t.wSecond);
}

std::unique_ptr<CDataSource> CreateDataSource(const std::wstring& name, std::uint32_t seed) {
  if (name == L"demo") return std::make_unique<demo::CDemoSource>(seed);
  return nullptr;
}

double MapLatitudeAt(const MapInfo& map, double y) {
  // The picture's height must not be zero.
  const double v = y / map.height;
  if (map.mercator) {
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    auto stretch = [](double lat) { return std::log(std::tan((45.0 + lat / 2) * kRad)); };
    const double m = stretch(map.north) - v * (stretch(map.north) - stretch(map.south));
    return 2.0 * std::atan(std::exp(m)) / kRad - 90.0;
  }
  return map.north - v * (map.north - map.south);
}

double MapLongitudeWestAt(const MapInfo& map, double x) {
  // West is positive, so values fall to the right and may pass -180: edges 170 and -190 give -10
  // at mid-width.
  return map.westLongitudeWest - x / map.width * (map.westLongitudeWest - map.eastLongitudeWest);
}

void MapPointToLatLon(const MapInfo& map, double x, double y, double* latitude, double* longitudeWest) {
  *latitude = MapLatitudeAt(map, y);
  *longitudeWest = MapLongitudeWestAt(map, x);
}

}  // namespace nbupdater
