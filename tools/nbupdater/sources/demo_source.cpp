/*
 * Builds weather, map, earthquake and event data from model_, the place and the time the caller
 * passes in, with no download. Weather works through the kinds asked for: it samples the model,
 * turns samples into records or report texts, and appends named values, counts and pictures to the
 * caller's update. Maps are drawn by RenderMap on several threads, so what it calls must stay free
 * of unguarded shared state; the base picture is the one thing loaded lazily, behind a once flag.
 * Weather and Events both take their warnings from AlertText, so the same place and time give the
 * same warning in both.
 */
#include "tools/nbupdater/sources/demo_source.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "core/option_store.h"
#include "platform/imaging/imaging.h"
#include "platform/sys/utf.h"
#include "platform/sys/wformat.h"
#include "platform/win/backend.h"
#include "tools/nbupdater/sources/demo_places.h"
#include "tools/nbupdater/sources/work_threads.h"
#include "weatherdata/geo_math.h"
#include "weatherdata/weather_record.h"

namespace nbupdater::demo {

namespace {

// Also the span AlertText looks ahead, so changing it moves the warnings along with the hourly
// forecast.
constexpr int kHourlyPeriods = 48;
constexpr int kDailyPeriods = 7;
// Earthquakes spreads this many quakes over seven days, so it also sets the spacing between them.
constexpr int kEarthquakeCount = 100;
#define NB_DEMO_BASE_MAP "/usr/share/xplanet/images/earth.jpg"

// Turns a place code into a stable key for Hash01, so that a place draws the same values in each
// run. The multiplication wraps, which is well defined for unsigned numbers, and the final shift
// clears the sign bit so the result is never negative.
std::int64_t CodeHash(const std::wstring& code) {
  std::uint64_t h = 1469598103934665603ull;
  for (wchar_t c : code) h = (h ^ static_cast<std::uint64_t>(c)) * 1099511628211ull;
  return static_cast<std::int64_t>(h >> 1);
}

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
int Round(double v) { return static_cast<int>(std::lround(v)); }

// The world picture the maps are drawn on, decoded once; a plain sea and land picture when the
// file is not there.
const plat::DecodedImage* BaseMap() {
  // The map threads may arrive here together: call_once lets one decode while the others wait, and
  // afterwards the picture is only read. A failed decode is remembered too, so the file is not
  // tried again for each pixel.
  static std::once_flag once;
  static plat::DecodedImage image;
  static bool ok = false;
  std::call_once(once, [] {
    ok = plat::DecodeImageFile(NB_DEMO_BASE_MAP, &image) == plat::DecodeResult::Ok && image.width > 0 &&
         image.height > 0;
  });
  return ok ? &image : nullptr;
}

// Mixes two colours channel by channel: 100 under 200 at alpha 0.5 gives 150. The alpha bytes of
// both inputs are ignored and the result is opaque. The clamp keeps a channel from spilling into
// its neighbour if alpha lies outside 0 to 1.
std::uint32_t Blend(std::uint32_t base, std::uint32_t over, double alpha) {
  auto channel = [&](int shift) {
    const double b = (base >> shift) & 0xFF, o = (over >> shift) & 0xFF;
    return static_cast<std::uint32_t>(std::clamp(b + (o - b) * alpha, 0.0, 255.0)) << shift;
  };
  return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

std::uint32_t BaseColour(const CWeatherModel& model, double latitude, double longitudeEast) {
  if (const plat::DecodedImage* base = BaseMap()) {
    // Bilinear, so that a small area drawn large is not made of blocks.
    double u = (longitudeEast + 180.0) / 360.0;
    // Drops whole turns, so a longitude beyond 180 still lands on the picture: 190 east gives
    // 1.028 and then 0.028, the same column as 170 west.
    u -= std::floor(u);
    // The half pixel is there because a colour belongs to the centre of its pixel. On a picture
    // 360 wide, longitude 0 gives 179.5, an even mix of columns 179 and 180.
    const double fx = u * base->width - 0.5;
    // Rows stop at the poles instead of wrapping. As fy cannot be negative, the plain cast for y0
    // below rounds down correctly, while fx can reach -0.5 and needs floor.
    const double fy = std::clamp((90.0 - latitude) / 180.0 * base->height - 0.5, 0.0, base->height - 1.0);
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(fy);
    const double tx = fx - x0, ty = fy - y0;
    auto at = [&](int x, int y) {
      // Columns wrap round, so the left and right edges of the picture blend into each other at
      // the date line. Adding the width handles x = -1, whose remainder is negative in C++.
      x = ((x % base->width) + base->width) % base->width;
      y = std::clamp(y, 0, base->height - 1);
      return base->argb[static_cast<size_t>(y) * static_cast<size_t>(base->width) + static_cast<size_t>(x)];
    };
    const std::uint32_t top = Blend(at(x0, y0), at(x0 + 1, y0), tx),
                        bottom = Blend(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
    return Blend(top, bottom, ty);
  }
  // Without the picture, each cell of 5 by 5 degrees is wholly land or wholly sea, chosen by a
  // hash of its position, so neighbouring pixels and later frames agree about it.
  const double land = Hash01(model.Seed(), static_cast<std::int64_t>(std::floor(latitude / 5.0)),
                             static_cast<std::int64_t>(std::floor(longitudeEast / 5.0)), 99);
  return land > 0.62 ? 0xFF5A8F3Cu : 0xFF1E4F8Au;
}

// A radar picture's plain ground: the base map's land and sea as two flat colours, so that a
// small area drawn large keeps a sharp coast.
std::uint32_t RadarGround(std::uint32_t base) {
  const int r = (base >> 16) & 0xFF, g = (base >> 8) & 0xFF, b = base & 0xFF;
  // Sea is clearly bluer than it is red and not much greener than it is blue. The fallback colours
  // pass through correctly: 1E4F8A has blue 138 against red 30 and green 79 and is sea, while
  // 5A8F3C has blue 60 against red 90 and is land.
  const bool sea = b > r + 12 && b + 8 >= g;
  return sea ? 0xFFBFD3E6u : 0xFFE4E0D4u;
}

// Green, yellow and red for rising rain. There is no colour for dry ground, so the caller must
// test for rain above zero first.
std::uint32_t RainColour(double rain) {
  if (rain < 0.33) return 0xFF30C040u;
  if (rain < 0.66) return 0xFFE8D020u;
  return 0xFFE03020u;
}

// Reports mark a temperature below zero with M, so -5 is written M05. The sign is tested after
// rounding, which makes -0.4 come out as 00 and not M00.
std::wstring MetarTemperature(double celsius) {
  const int t = Round(celsius);
  return t < 0 ? plat::FormatString(L"M%02d", -t) : plat::FormatString(L"%02d", t);
}

// Each group carries its own leading space and a condition without one gives an empty string, so
// callers can join the result directly without leaving a double space.
std::wstring WeatherGroup(const CWeatherModel::Sample& s) {
  switch (s.condition) {
    case 12:
      return L" RA";
    case 13:
      return L" -RA";
    case 14:
      return L" SHRA";
    case 16:
      return L" SN";
    case 20:
      return L" FG";
    case 38:
      return L" TSRA";
    case 42:
      return L" -SHSN";
    case 43:
      return L" +SN";
    default:
      return L"";
  }
}

std::wstring CloudGroup(const CWeatherModel::Sample& s, double elevation) {
  // The cloud base comes down as cover grows and rises a little with the ground. At sea level a
  // cover of 0.5 gives (8 - 3) * 5 = 25, written 025.
  const int base = std::clamp(Round((8.0 - 6.0 * s.cloud) * 5.0 + elevation / 300.0), 3, 60);
  // Fog is tested before the cover, because the sky is then reported as a vertical visibility
  // whatever the cloud value is.
  if (s.condition == 20) return L" VV001";
  // The thresholds run from the thickest cover down, so the first match is the right one. An
  // overcast layer is drawn lower than the base: cover 0.6 at sea level gives 22, then 22 / 2 + 2
  // = 13, written OVC013.
  if (s.cloud > 0.52) return plat::FormatString(L" OVC%03d", base / 2 + 2);
  if (s.cloud > 0.44) return plat::FormatString(L" BKN%03d", base);
  if (s.cloud > 0.36) return plat::FormatString(L" SCT%03d", base);
  if (s.cloud > 0.28) return plat::FormatString(L" FEW%03d", base + 10);
  return L" NSC";
}

std::wstring WindGroup(const CWeatherModel::Sample& s) {
  const int knots = Round(s.windKmh / 1.852);
  // Directions 0 to 15 are the compass points; anything above means no direction, which is
  // reported as calm, as is a wind that rounds to no knots.
  if (knots < 1 || s.windDirection > 15) return L"00000KT";
  // Each point is 22.5 degrees, kept in integers as 225 tenths and brought to tens of degrees.
  // Point 4 gives 950 / 100 = 9, so 090; point 2 gives 500 / 100 = 5, so 050.
  const int degrees = (s.windDirection * 225 + 50) / 100 % 36 * 10;
  // North is written 360, since 000 is kept for calm.
  const int heading = degrees == 0 ? 360 : degrees;
  if (s.gustKmh > 0.0)
    return plat::FormatString(L"%03d%02dG%02dKT", heading, knots, Round(s.gustKmh / 1.852));
  return plat::FormatString(L"%03d%02dKT", heading, knots);
}

// Station codes that begin with K get statute miles and inches of mercury; the others get metres
// and hectopascals. Visibility and pressure both ask here, so one report never mixes the two.
bool UsesImperialGroups(const std::wstring& code) { return !code.empty() && code[0] == L'K'; }

std::wstring VisibilityGroup(const std::wstring& code, double km) {
  if (UsesImperialGroups(code)) {
    const int miles = std::clamp(Round(km / 1.609), 0, 10);
    return plat::FormatString(L"%dSM", miles);
  }
  if (km >= 10.0) return L"9999";
  // Metres in steps of 100: 2.34 km becomes 2300. The upper limit of 9000 stops 9.96 km from
  // rounding up to 10000, which would need five digits.
  return plat::FormatString(L"%04d", std::clamp(Round(km * 10.0) * 100, 100, 9000));
}

std::wstring PressureGroup(const std::wstring& code, double pa) {
  // 3386.389 Pa is one inch of mercury, and the group holds hundredths of an inch: 101325 Pa gives
  // A2992 here and Q1013 in the other form.
  if (UsesImperialGroups(code)) return plat::FormatString(L"A%04d", Round(pa / 3386.389 * 100.0));
  return plat::FormatString(L"Q%04d", Round(pa / 100.0));
}

// The groups must stay in this order, as a METAR is read by position. The caller passes the time
// the sample was taken for, so the time group and the values agree.
std::wstring MetarText(const StationInfo& station, const SYSTEMTIME& t, const CWeatherModel::Sample& s) {
  return station.code + plat::FormatString(L" %02d%02d%02dZ ", t.wDay, t.wHour, t.wMinute) + WindGroup(s) +
         L" " + VisibilityGroup(station.code, s.visibilityKm) + WeatherGroup(s) +
         CloudGroup(s, station.elevation) + L" " + MetarTemperature(s.temperature) + L"/" +
         MetarTemperature(s.dewPoint) + L" " + PressureGroup(station.code, s.pressurePa);
}

// A terminal forecast, issued at the last six-hour mark, valid for 24 hours; it must begin with
// its issue group.
std::wstring TafText(const CWeatherModel& model, const StationInfo& station, std::int64_t now) {
  // With now at 14:20 this gives 12:00; the validity then starts at 13:00 and runs to 13:00 the
  // next day. Between two six-hour marks the text therefore stays the same.
  const std::int64_t issued = now - now % (6 * 3600);
  const SYSTEMTIME it = FromEpoch(issued);
  const std::int64_t from = issued + 3600;
  const SYSTEMTIME ft = FromEpoch(from), tt = FromEpoch(from + 24 * 3600);
  // The opening conditions are sampled three hours into the validity, so that they stand for its
  // first part and not just its first moment.
  const CWeatherModel::Sample first =
      model.At(station.latitude, station.longitudeWest, station.elevation, from + 3 * 3600);
  // A validity that ends at midnight is written as hour 24 of the day before.
  const SYSTEMTIME end = tt.wHour == 0 ? FromEpoch(from + 23 * 3600) : tt;
  std::wstring text = plat::FormatString(L"%02d%02d%02dZ %02d%02d/%02d%02d ", it.wDay, it.wHour, it.wMinute,
                                         ft.wDay, ft.wHour, end.wDay, tt.wHour == 0 ? 24 : tt.wHour);
  text += WindGroup(first) + L" " + VisibilityGroup(station.code, first.visibilityKm) + WeatherGroup(first) +
          CloudGroup(first, station.elevation);
  // One change group half-way through when the weather turns.
  const std::int64_t later = from + 12 * 3600;
  const CWeatherModel::Sample second =
      model.At(station.latitude, station.longitudeWest, station.elevation, later);
  if (second.condition != first.condition) {
    const SYSTEMTIME a = FromEpoch(later), b = FromEpoch(later + 3 * 3600);
    text += plat::FormatString(L" BECMG %02d%02d/%02d%02d ", a.wDay, a.wHour, b.wDay, b.wHour) +
            WindGroup(second) + L" " + VisibilityGroup(station.code, second.visibilityKm) +
            WeatherGroup(second) + CloudGroup(second, station.elevation);
  }
  return text;
}

// Sets the fields that current and hourly records share. Dew point, earlier pressure, rain, UV,
// time and the valid flag are left to the caller. The gust is set only when there is one, so a
// record without gusts keeps its unset value.
void FillFromSample(const CWeatherModel::Sample& s, CWeatherRecord* r) {
  r->temperature.Set(std::round(s.temperature * 10.0) / 10.0, kCelsius);
  r->conditionCode = s.condition;
  r->iconCode = s.condition;
  r->humidity = Round(s.humidity);
  r->wind.Set(Round(s.windKmh), kKmh);
  if (s.gustKmh > 0.0) r->gust.Set(Round(s.gustKmh), kKmh);
  r->windDirection = s.windDirection;
  r->visibility.Set(std::round(s.visibilityKm * 10.0) / 10.0, kKilometres);
  r->pressure.Set(Round(s.pressurePa), kPascal);
}

int UvIndex(double latitude, int dayOfYear, double cloud, double solarHour) {
  // The height of the sun's path over the year: +23.44 degrees at day 172, the June solstice, and
  // about -23.44 half a year later.
  const double declination = 23.44 * std::cos(2.0 * 3.14159265358979 * (dayOfYear - 172) / 365.25);
  const double noonElevation = 90.0 - std::fabs(latitude - declination);
  // The sun stays below the horizon even at noon, as in a polar winter. Without this exit the
  // squared sine would turn a negative height into a positive index.
  if (noonElevation <= 0.0) return 0;
  // A cosine that peaks at solar noon and falls to zero at 6 and 18 hours in every season.
  const double dayShape = std::max(0.0, std::cos((solarHour - 12.0) / 12.0 * 3.14159265358979));
  // At latitude 40 on day 172 the noon height is 73.44 degrees, so a clear noon gives 12 * 0.919,
  // about 11; with cloud 0.5 the factor 0.7 brings it to 8.
  return std::max(0, Round(12.0 * std::pow(std::sin(noonElevation * 3.14159265358979 / 180.0), 2.0) *
                           dayShape * (1.0 - 0.6 * cloud)));
}

// Three digits with leading zeros, so index 7 after MD is MD007 and the names sort in number
// order.
std::wstring Numbered(const wchar_t* prefix, int index) {
  return plat::FormatString(L"%s%03d", prefix, index);
}

// A stretch where quakes happen, with a nearby town to measure the distance from. Earthquakes
// moves along the straight line between the two points with one fraction for both axes, so the
// points are the ends of a line and not the corners of a filled box.
struct Region {
  const wchar_t* name;
  // Either end may come first. A line across the date line runs past 180, as 178 to 195 does for
  // the Aleutians; writing -165 instead would send it the long way round the globe.
  double lat1, lon1, lat2, lon2;  // longitude east
  // Lets about the top quarter of the depth draws go below 70 km.
  bool deep;
  const wchar_t* place;
  const wchar_t* placeRegion;
  const wchar_t* placeCode;
  double placeLat, placeLon;
};

// A quake picks its row by scaling a hash by the number of rows, so adding or removing one changes
// the region of many quakes, not just those of the new row.
const Region kRegions[] = {
    {L"NEAR EAST COAST OF HONSHU, JAPAN", 34.0, 141.0, 41.0, 143.5, true, L"Sendai", L"Japan", L"SDJ", 38.27,
     140.87},
    {L"KURIL ISLANDS", 43.0, 146.0, 50.0, 157.0, true, L"Yuzhno-Kurilsk", L"Russia", L"DEE", 44.03, 145.86},
    {L"ALEUTIAN ISLANDS, ALASKA", 51.5, 178.0, 53.5, 195.0, true, L"Adak", L"Alaska", L"ADK", 51.88, -176.64},
    {L"SOUTHERN ALASKA", 59.0, -154.0, 61.0, -146.0, true, L"Anchorage", L"Alaska", L"ANC", 61.22, -149.90},
    {L"OFF THE COAST OF OREGON", 40.5, -125.5, 48.0, -127.0, false, L"Eureka", L"California", L"EKA", 40.80,
     -124.16},
    {L"CENTRAL CALIFORNIA", 34.5, -120.0, 38.5, -122.5, false, L"San Francisco", L"California", L"SFO", 37.77,
     -122.42},
    {L"NEAR THE COAST OF GUERRERO, MEXICO", 15.5, -99.0, 18.5, -105.0, true, L"Acapulco", L"Mexico", L"ACA",
     16.85, -99.88},
    {L"NEAR THE COAST OF CENTRAL PERU", -9.0, -80.0, -16.0, -75.0, true, L"Lima", L"Peru", L"LIM", -12.05,
     -77.04},
    {L"CENTRAL CHILE", -30.0, -72.0, -38.0, -73.5, true, L"Santiago", L"Chile", L"SCL", -33.45, -70.67},
    {L"TONGA ISLANDS", -15.0, -173.5, -24.0, -175.5, true, L"Nukualofa", L"Tonga", L"TBU", -21.14, -175.20},
    {L"NORTH ISLAND OF NEW ZEALAND", -37.0, 177.0, -41.0, 175.5, true, L"Wellington", L"New Zealand", L"WLG",
     -41.29, 174.78},
    {L"SOUTHERN SUMATRA, INDONESIA", -1.0, 98.0, -6.0, 104.0, true, L"Padang", L"Indonesia", L"PDG", -0.95,
     100.35},
    {L"JAVA, INDONESIA", -8.5, 106.0, -10.0, 115.0, true, L"Yogyakarta", L"Indonesia", L"JOG", -7.80, 110.36},
    {L"NEPAL", 28.0, 81.0, 27.5, 88.0, false, L"Kathmandu", L"Nepal", L"KTM", 27.70, 85.32},
    {L"WESTERN TURKEY", 38.0, 26.0, 40.5, 30.0, false, L"Izmir", L"Turkey", L"ADB", 38.42, 27.14},
    {L"SOUTHERN GREECE", 36.5, 21.0, 35.0, 27.0, false, L"Athens", L"Greece", L"ATH", 37.98, 23.73},
    {L"NORTHERN MID-ATLANTIC RIDGE", 20.0, -45.5, 45.0, -28.0, false, L"Ponta Delgada", L"Azores", L"PDL",
     37.74, -25.67},
    {L"ICELAND", 63.8, -22.5, 66.2, -17.0, false, L"Reykjavik", L"Iceland", L"RKV", 64.15, -21.94},
    {L"ETHIOPIA", 8.0, 39.0, 13.0, 41.0, false, L"Addis Ababa", L"Ethiopia", L"ADD", 9.03, 38.74},
    {L"MINDANAO, PHILIPPINES", 6.0, 126.5, 14.0, 125.0, true, L"Davao", L"Philippines", L"DVO", 7.19, 125.46},
    {L"TAIWAN REGION", 22.0, 121.0, 25.0, 122.0, true, L"Taipei", L"Taiwan", L"TPE", 25.03, 121.56},
    {L"NEW BRITAIN REGION, PAPUA NEW GUINEA", -5.0, 151.0, -6.5, 147.0, true, L"Rabaul", L"Papua New Guinea",
     L"RAB", -4.20, 152.17},
};

}  // namespace

// Averages the block of source pixels behind each target pixel, which keeps fine detail from
// flickering when a map is shrunk. Going from 10 to 4 columns, target column 1 averages source
// columns 2 to 4. The source must have at least one pixel each way, since each target pixel reads
// at least one.
Image ScaleImage(const Image& source, int width, int height) {
  Image out;
  out.width = width;
  out.height = height;
  out.argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
  for (int y = 0; y < height; ++y) {
    // When enlarging, a block can come out empty: from 2 rows to 4, row 0 spans 0 to 0. Forcing
    // one row, and likewise one column, repeats the nearest pixel and keeps n from being zero in
    // the division.
    const int y0 = y * source.height / height, y1 = std::max(y0 + 1, (y + 1) * source.height / height);
    for (int x = 0; x < width; ++x) {
      const int x0 = x * source.width / width, x1 = std::max(x0 + 1, (x + 1) * source.width / width);
      std::uint64_t r = 0, g = 0, b = 0, n = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const std::uint32_t p = source.argb[static_cast<size_t>(sy) * static_cast<size_t>(source.width) +
                                              static_cast<size_t>(sx)];
          r += (p >> 16) & 0xFF;
          g += (p >> 8) & 0xFF;
          b += p & 0xFF;
          ++n;
        }
      out.argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          0xFF000000u | static_cast<std::uint32_t>(r / n) << 16 | static_cast<std::uint32_t>(g / n) << 8 |
          static_cast<std::uint32_t>(b / n);
    }
  }
  return out;
}

ThumbnailLook DeviceThumbnailLook() {
  const bool high = DemoDeviceIsHighResolution();
  ThumbnailLook look;
  // The stored option wins over the device's default, but a side below 16 is raised to 16. The gap
  // follows the device alone.
  look.side = std::max(16, static_cast<int>(ReadOptionDword(L"ThumbnailSize").value_or(high ? 40 : 24)));
  look.gap = high ? 2 : 1;
  return look;
}

Image SquareThumbnail(const Image& frame, int side) {
  // The middle square of the frame, so that the thumbnail is filled whatever the frame's shape.
  const int square = std::max(1, std::min(frame.width, frame.height));
  Image middle;
  middle.width = middle.height = square;
  middle.argb.resize(static_cast<size_t>(square) * static_cast<size_t>(square));
  // A 640 by 480 frame gives a square of 480 with left 80 and top 0, so only the sides are cut off
  // and the shape is not squeezed.
  const int left = (frame.width - square) / 2, top = (frame.height - square) / 2;
  for (int y = 0; y < square; ++y)
    for (int x = 0; x < square; ++x)
      middle.argb[static_cast<size_t>(y) * static_cast<size_t>(square) + static_cast<size_t>(x)] =
          frame.argb[static_cast<size_t>(y + top) * static_cast<size_t>(frame.width) +
                     static_cast<size_t>(x + left)];
  return ScaleImage(middle, side, side);
}

// Lays the thumbnails left to right on white. Each cell is the side plus the gap, the last one
// included, so three thumbnails of 24 with a gap of 1 make a row 75 wide. No thumbnails give an
// empty image.
Image ThumbnailRow(const std::vector<Image>& thumbnails, const ThumbnailLook& look) {
  Image row;
  if (thumbnails.empty()) return row;
  const int cell = look.side + look.gap;
  row.width = cell * static_cast<int>(thumbnails.size());
  row.height = look.side;
  row.argb.assign(static_cast<size_t>(row.width) * static_cast<size_t>(row.height), 0xFFFFFFFFu);
  for (size_t i = 0; i < thumbnails.size(); ++i) {
    const Image& t = thumbnails[i];
    // A smaller thumbnail leaves white around it and a larger one is cut, so no thumbnail can
    // write into its neighbour's cell.
    for (int y = 0; y < std::min(t.height, row.height); ++y)
      for (int x = 0; x < std::min(t.width, look.side); ++x)
        row.argb[static_cast<size_t>(y) * static_cast<size_t>(row.width) + i * static_cast<size_t>(cell) +
                 static_cast<size_t>(x)] =
            t.argb[static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)];
  }
  return row;
}

// Draws one frame from the map's bounds and the time alone, and changes no member, which is what
// lets Weather run it on several threads at once. The layers go on in order: ground, cloud, then
// rain on top.
Image CDemoSource::RenderMap(const MapInfo& map, std::int64_t epoch) const {
  Image image;
  image.width = map.width;
  image.height = map.height;
  image.argb.resize(static_cast<size_t>(map.width) * static_cast<size_t>(map.height));
  // The cloud field for this moment is set up once per frame and once more per row, so the inner
  // loop has little left to do. Maps hold longitudes as west positive and the cloud frame takes
  // east, hence the minus signs.
  const CCloudFrame clouds(model_, epoch, map.south, map.north, -map.westLongitudeWest,
                           -map.eastLongitudeWest);
  for (int y = 0; y < map.height; ++y) {
    // The latitude is the row's alone, in either projection.
    const double latitude = MapLatitudeAt(map, y + 0.5);
    const CCloudFrame::Row cloudRow = clouds.RowAt(latitude);
    for (int x = 0; x < map.width; ++x) {
      const double longitudeEast = -MapLongitudeWestAt(map, x + 0.5);
      std::uint32_t colour = BaseColour(model_, latitude, longitudeEast);
      // This must come before cloud and rain are blended in, because it tells land from sea by the
      // base colour alone.
      if (map.radar) colour = RadarGround(colour);
      const double cloud = cloudRow.Cloud(x, longitudeEast);
      const double rain = CWeatherModel::RainFromCloud(cloud);
      // Cloud shows above 0.4 and thickens with cover: 0.5 gives an alpha of 0.22. The cap of 0.75
      // leaves the ground faintly visible under the thickest cloud. Radar pictures show rain only.
      if (!map.radar && cloud > 0.4) colour = Blend(colour, 0xFFF4F4F4u, std::min(0.75, (cloud - 0.4) * 2.2));
      if (rain > 0.0) colour = Blend(colour, RainColour(rain), map.radar ? 0.7 : 0.45);
      image.argb[static_cast<size_t>(y) * static_cast<size_t>(map.width) + static_cast<size_t>(x)] = colour;
    }
  }
  return image;
}

std::vector<PlaceInfo> CDemoSource::DefaultPlaces() { return DefaultPlaceTable(); }

bool CDemoSource::PlaceNear(double latitude, double longitudeWest, PlaceInfo* out) {
  // The finite test is needed because NaN fails every comparison and would pass the range checks.
  // A refused position leaves *out untouched.
  if (!std::isfinite(latitude) || !std::isfinite(longitudeWest) || std::fabs(latitude) > 90.0 ||
      std::fabs(longitudeWest) > 180.0)
    return false;
  *out = PlaceNearPosition(model_.Seed(), latitude, longitudeWest);
  return true;
}

// Samples the next 48 hours at two-hour steps and returns the first warning that applies, or an
// empty string for none. Each text has the form "title: details", and Events splits it at that
// colon, so a new message must keep the form.
std::wstring CDemoSource::AlertText(const PlaceInfo& place, std::int64_t now) const {
  double maxGust = 0.0, maxRain = 0.0, minTemp = 100.0, maxTemp = -100.0;
  bool thunder = false;
  for (int h = 0; h < kHourlyPeriods; h += 2) {
    const CWeatherModel::Sample s =
        model_.At(place.latitude, place.longitudeWest, place.elevation, now + h * 3600);
    maxGust = std::max(maxGust, s.gustKmh);
    maxRain = std::max(maxRain, s.rain);
    minTemp = std::min(minTemp, s.temperature);
    maxTemp = std::max(maxTemp, s.temperature);
    thunder = thunder || s.condition == 38;
  }
  // The order is the priority: a place with both thunder and strong gusts reports the thunder
  // only.
  if (thunder) return L"Thunderstorm warning: thunderstorms with heavy rain expected in the next two days";
  if (maxGust >= 65.0)
    return plat::FormatString(L"Wind warning: gusts up to %d km/h expected", Round(maxGust));
  if (maxRain >= 0.85) return L"Heavy rain warning: localised flooding possible";
  if (minTemp <= -3.0) return plat::FormatString(L"Frost warning: temperatures down to %d C", Round(minTemp));
  if (maxTemp >= 32.0) return plat::FormatString(L"Heat advisory: temperatures up to %d C", Round(maxTemp));
  // Now and then an advisory without a cause, so that every device sees one.
  if (Hash01(model_.Seed(), CodeHash(place.code), now / 86400, 11) < 0.2)
    return L"Weather advisory: rapidly changing conditions expected";
  return L"";
}

// Each kind is handled on its own and appends to *out without clearing it. A negative mapIndex
// means all maps. The same nowUtc stamps each section, so the parts of one update carry one time.
bool CDemoSource::Weather(const PlaceInfo& place, const SYSTEMTIME& nowUtc, unsigned kinds, int mapIndex,
                          WeatherUpdate* out) {
  const std::int64_t now = ToEpoch(nowUtc);
  const std::wstring stamp = RegistryTimeText(nowUtc);
  auto text = [&](const std::wstring& name, const std::wstring& value) {
    out->values.push_back({name, false, 0, value});
  };
  // The last field marks the value for removal, so that a message from an earlier update does not
  // stay behind when its cause has gone.
  auto remove = [&](const std::wstring& name) { out->values.push_back({name, false, 0, L"", true}); };
  const double offset = PlaceOffsetHours(place, nowUtc);
  const std::int64_t code = CodeHash(place.code);

  if (kinds & (kFetchCurrent | kFetchForecast)) {
    text(L"Timezone", plat::FormatString(L"%.2f", offset));
    text(L"TimezoneTimeStamp", stamp);
  }

  if (kinds & kFetchCurrent) {
    // Stations report at 20 and 50 minutes past the hour.
    const std::int64_t observed = (now - 20 * 60) / 1800 * 1800 + 20 * 60;
    const SYSTEMTIME ot = FromEpoch(observed);
    int index = 0;
    for (const StationInfo& station : place.stations) {
      const CWeatherModel::Sample s =
          model_.At(station.latitude, station.longitudeWest, station.elevation, observed);
      // Three hours earlier at the same spot, for previousPressure, so a reader of the record can
      // tell whether the pressure is rising or falling.
      const CWeatherModel::Sample before =
          model_.At(station.latitude, station.longitudeWest, station.elevation, observed - 3 * 3600);
      CWeatherRecord r;
      r.time = ot;
      FillFromSample(s, &r);
      r.dewPoint.Set(std::round(s.dewPoint * 10.0) / 10.0, kCelsius);
      r.previousPressure = Round(before.pressurePa);
      r.valid = true;
      // The report has to be in the record before FormatCurrentRecordText turns the record into
      // its stored text.
      r.SetMetarText(MetarText(station, ot, s).c_str());
      text(Numbered(L"MD", index), FormatCurrentRecordText(r));
      text(Numbered(L"TD", index), TafText(model_, station, now));
      std::wstring alert;
      // Ice is tested first, so a station with both frost and fog reports the ice.
      if (s.temperature < 0.0)
        alert = L"8388608|Icy surfaces reported";
      else if (s.visibilityKm < 1.0)
        alert = L"8388608|Dense fog reported";
      if (alert.empty())
        remove(plat::FormatString(L"AlertCurrentMsg%02d", index));
      else
        text(plat::FormatString(L"AlertCurrentMsg%02d", index), alert);
      ++index;
    }
    out->currentStations = index;
    // Clears the message slots up to 15 that this place has no station for, in case an earlier
    // update filled them.
    for (int i = index; i < 16; ++i) remove(plat::FormatString(L"AlertCurrentMsg%02d", i));

    // The place's own conditions change on ten-minute marks: 14:37 uses 14:30. The newest map
    // frame uses the same mark, so picture and values belong to one moment.
    const std::int64_t own = now - now % 600;
    const CWeatherModel::Sample s = model_.At(place.latitude, place.longitudeWest, place.elevation, own);
    const CWeatherModel::Sample before =
        model_.At(place.latitude, place.longitudeWest, place.elevation, own - 3 * 3600);
    CWeatherRecord r;
    r.time = FromEpoch(own);
    FillFromSample(s, &r);
    r.dewPoint.Set(std::round(s.dewPoint * 10.0) / 10.0, kCelsius);
    r.previousPressure = Round(before.pressurePa);
    // Solar time moves one hour per 15 degrees: 18:00 UTC at 75 west gives 13. The 48 keeps the
    // sum positive, because fmod of a negative number stays negative.
    const double solar =
        std::fmod(r.time.wHour + r.time.wMinute / 60.0 - place.longitudeWest / 15.0 + 48.0, 24.0);
    r.uvIndex = UvIndex(place.latitude, DayOfYearOf(r.time), s.cloud, solar);
    r.valid = true;
    text(L"MDC", FormatCurrentRecordText(r));
    text(L"CurrentConditionsDownloadTimeStamp", stamp);
  }

  if (kinds & kFetchForecast) {
    struct Period {
      std::int64_t at;
      bool day;
      CWeatherRecord record;
    };
    std::vector<Period> periods;
    // The first hourly record is the hour already running, so at 14:20 the list starts at 14:00.
    const std::int64_t firstHour = now - now % 3600;
    for (int h = 0; h < kHourlyPeriods; ++h) {
      const std::int64_t at = firstHour + h * 3600;
      const CWeatherModel::Sample s = model_.At(place.latitude, place.longitudeWest, place.elevation, at);
      CWeatherRecord r;
      r.time = FromEpoch(at);
      r.hasTime = true;
      r.isForecast = true;
      FillFromSample(s, &r);
      // Rain becomes possible above a cloud value of 0.4 and certain at 0.8. The integer division
      // cuts down to steps of 5: cloud 0.57 gives about 42, stored as 40.
      r.rainProbability = std::clamp(Round((s.cloud - 0.4) / 0.4 * 100.0), 0, 100) / 5 * 5;
      r.rainfall.Set(Round(s.rain * 4.0), kMillimetres);
      const double solar = std::fmod(r.time.wHour - place.longitudeWest / 15.0 + 48.0, 24.0);
      r.uvIndex = UvIndex(place.latitude, DayOfYearOf(r.time), s.cloud, solar);
      r.valid = true;
      periods.push_back({at, false, r});
    }
    // Days start at the place's own date, which may be a day before or after the UTC date.
    const std::int64_t localNow = now + static_cast<std::int64_t>(offset * 3600.0);
    const std::int64_t today = localNow - localNow % 86400;
    for (int d = 0; d < kDailyPeriods; ++d) {
      const std::int64_t date = today + d * 86400ll;
      // The place's own day: from its local midnight.
      const std::int64_t localStart = date - static_cast<std::int64_t>(offset * 3600.0);
      double high = -100, low = 100, rain = 0, maxProb = 0, wind = 0, gust = 0, cloudSum = 0;
      // A direction of 16 stands until some sample has wind, as real ones run from 0 to 15. The
      // starting value of wettest is never used, since it is read only when the wettest rain is
      // above 0.25.
      int uv = 0, wettest = 24, direction = 16;
      double wettestRain = -1;
      CWeatherModel::Sample midday{};
      for (int h = 0; h < 24; h += 2) {
        const CWeatherModel::Sample s =
            model_.At(place.latitude, place.longitudeWest, place.elevation, localStart + h * 3600);
        high = std::max(high, s.temperature);
        low = std::min(low, s.temperature);
        // Each sample stands for two hours, so this is the same 4 mm an hour at full rain as in
        // the hourly records.
        rain += s.rain * 8.0;
        maxProb = std::max(maxProb, std::clamp((s.cloud - 0.4) / 0.4 * 100.0, 0.0, 100.0));
        cloudSum += s.cloud;
        // Speed and direction are taken from the same sample, so the day's wind is one that really
        // occurs in the model.
        if (s.windKmh > wind) {
          wind = s.windKmh;
          direction = s.windDirection;
        }
        gust = std::max(gust, s.gustKmh);
        if (s.rain > wettestRain) {
          wettestRain = s.rain;
          if (s.rain > 0.0) wettest = s.condition;
        }
        // Noon supplies the humidity, visibility, pressure and dry-weather condition. The loop
        // step must keep hitting 12 exactly, or midday would stay all zero.
        if (h == 12) midday = s;
        const double solar = std::fmod(h + offset - place.longitudeWest / 15.0 + 48.0, 24.0);
        uv = std::max(uv, UvIndex(place.latitude, DayOfYearOf(FromEpoch(date)), s.cloud, solar));
      }
      CWeatherRecord r;
      r.time = FromEpoch(date);
      r.hasTime = false;
      r.isForecast = true;
      r.high.Set(Round(high), kCelsius);
      r.low.Set(Round(low), kCelsius);
      // The wettest sample names the day only when its rain is more than slight; otherwise the
      // weather at noon does.
      r.conditionCode = wettestRain > 0.25 ? wettest : midday.condition;
      r.iconCode = r.conditionCode;
      r.rainProbability = Round(maxProb) / 5 * 5;
      r.rainfall.Set(Round(rain), kMillimetres);
      r.uvIndex = uv;
      r.humidity = Round(midday.humidity);
      r.wind.Set(Round(wind), kKmh);
      if (gust > 0.0) r.gust.Set(Round(gust), kKmh);
      r.windDirection = direction;
      r.visibility.Set(Round(midday.visibilityKm), kKilometres);
      r.pressure.Set(Round(midday.pressurePa), kPascal);
      r.SetForecastText(plat::FormatString(L"%s. High %d C, low %d C. Wind %s %d km/h.",
                                           ConditionWords(r.conditionCode), Round(high), Round(low),
                                           CompassText(direction), Round(wind))
                            .c_str());
      r.valid = true;
      periods.push_back({date, true, r});
    }
    // Mixes days and hours into one time order. On equal times the day goes first, so it stands
    // ahead of its own 00:00 hour.
    std::stable_sort(periods.begin(), periods.end(), [](const Period& a, const Period& b) {
      return a.at != b.at ? a.at < b.at : a.day > b.day;
    });
    int index = 0;
    // The numbers are given after sorting, so they follow the time order: 48 hours and 7 days fill
    // WD000 to WD054.
    for (const Period& p : periods) text(Numbered(L"WD", index++), FormatForecastRecordText(p.record));
    out->forecastRecords = index;
    text(L"ForecastDownloadTimeStamp", stamp);

    const std::wstring alert = AlertText(place, now);
    // The three values are written or removed together, so an expiry time never stands without its
    // message.
    if (alert.empty()) {
      remove(L"AlertMsg00");
      remove(L"AlertForecastMsg");
      remove(L"AlertForecastMsgExpiryUTC");
    } else {
      text(L"AlertMsg00", alert);
      text(L"AlertForecastMsg", L"4194304|" + alert);
      text(L"AlertForecastMsgExpiryUTC", RegistryTimeText(FromEpoch(now + 12 * 3600)));
    }
    remove(L"AlertMsg01");
    remove(L"AlertMsg02");
    // The last argument separates this draw from the one in AlertText; with the same number, both
    // would depend on a single value and appear together.
    if (Hash01(model_.Seed(), code, now / 86400, 12) < 0.5)
      text(L"UserMsg00", L"Demo data: the weather shown for " + place.name + L" is generated, not observed");
    else
      remove(L"UserMsg00");
  }

  if (kinds & kFetchHistorical) {
    for (int month = 1; month <= 12; ++month) {
      // Counts months as 30 days, which is near enough to mid-month for a climate average: January
      // gives day 15 and December 345.
      const int doy = (month - 1) * 30 + 15;
      const double mean = model_.ClimateMean(place.latitude, place.elevation, doy);
      // One draw per place and month drives rain, rainy days, sunshine and condition, so they fit
      // together. With 0.5 the month has 70 mm, 12 rainy days, 6.5 hours of sun and condition 4.
      const double wet = Hash01(model_.Seed(), code, month, 13);
      CWeatherRecord r;
      r.time = SYSTEMTIME{};
      // Only the month is filled in, as the figures belong to no year.
      r.time.wMonth = static_cast<WORD>(month);
      r.isForecast = true;
      r.high.Set(Round(mean + 4.5), kCelsius);
      r.low.Set(Round(mean - 4.5), kCelsius);
      const double mm = 25.0 + 90.0 * wet;
      r.rainfall.Set(Round(mm), kMillimetres);
      r.rainDays = static_cast<float>(Round(mm / 6.0));
      r.sunshineHours = static_cast<float>(std::round(std::clamp(9.0 - 5.0 * wet, 1.0, 12.0) * 2.0) / 2.0);
      r.conditionCode = wet > 0.6 ? 14 : (wet > 0.3 ? 4 : 24);
      r.iconCode = r.conditionCode;
      r.valid = true;
      text(Numbered(L"HD", month - 1), FormatForecastRecordText(r));
    }
    out->historicalRecords = 12;
    text(L"HistoricalTimeStamp", stamp);
  }

  if (kinds & kFetchMaps) {
    const std::int64_t last = now - now % 600;
    const ThumbnailLook look = DeviceThumbnailLook();
    // Every frame asked for is drawn as a job of its own, on as many threads as are free.
    struct FrameJob {
      size_t map;
      int frame;
    };
    std::vector<FrameJob> jobs;
    // Sized in full before the threads start. Each job then writes only its own elements and
    // nothing is moved in memory, so no lock is needed.
    std::vector<MapFrames> drawn(place.maps.size());
    auto wanted = [&](size_t m) { return mapIndex < 0 || mapIndex == static_cast<int>(m); };
    for (size_t m = 0; m < place.maps.size(); ++m) {
      if (!wanted(m)) continue;
      // A negative count is treated as no frames; the resize calls below would otherwise ask for
      // an enormous size.
      const int count = std::max(0, place.maps[m].frames);
      drawn[m].mapIndex = static_cast<int>(m);
      drawn[m].frames.resize(static_cast<size_t>(count));
      drawn[m].thumbnails.resize(static_cast<size_t>(count));
      drawn[m].times.resize(static_cast<size_t>(count));
      for (int f = 0; f < count; ++f) jobs.push_back({m, f});
    }
    ParallelFor(static_cast<int>(jobs.size()), [&](int j) {
      const FrameJob& job = jobs[static_cast<size_t>(j)];
      const MapInfo& info = place.maps[job.map];
      // Frames are 15 minutes apart and the last one is the newest: with 8 frames, frame 0 lies
      // 105 minutes before the last mark and frame 7 is on it.
      const std::int64_t at = last - static_cast<std::int64_t>(info.frames - 1 - job.frame) * 15 * 60;
      Image frame = RenderMap(info, at);
      MapFrames& frames = drawn[job.map];
      // The thumbnail has to be cut before the next line moves the frame's pixels away.
      frames.thumbnails[static_cast<size_t>(job.frame)] = SquareThumbnail(frame, look.side);
      frames.frames[static_cast<size_t>(job.frame)] = std::move(frame);
      frames.times[static_cast<size_t>(job.frame)] = at;
    });
    // The preview holds every map's newest thumbnail, so it is made when all maps are fetched.
    // A location whose first map cannot be drawn gets no preview.
    if ((mapIndex < 0 || mapIndex == 1000) && !place.maps.empty() && place.maps[0].frames > 0) {
      std::vector<Image> newest;
      for (size_t m = 0; m < place.maps.size(); ++m) {
        // The newest frames drawn above are used again when there are any. For a preview alone
        // none were drawn, so each is rendered here and only its thumbnail is kept. A map without
        // frames gets no cell in the row.
        if (!drawn[m].thumbnails.empty())
          newest.push_back(drawn[m].thumbnails.back());
        else if (place.maps[m].frames > 0)
          newest.push_back(SquareThumbnail(RenderMap(place.maps[m], last), look.side));
      }
      out->preview = ThumbnailRow(newest, look);
    }
    for (size_t m = 0; m < place.maps.size(); ++m) {
      // This comes after the preview, because the move empties the thumbnails it is made from. The
      // maps go out in index order, whichever thread finished first.
      if (wanted(m)) out->maps.push_back(std::move(drawn[m]));
    }
    text(L"ImageDownloadTimeStamp", stamp);
  }
  return true;
}

bool CDemoSource::Earthquakes(const SYSTEMTIME& nowUtc, std::vector<std::wstring>* out) {
  const std::int64_t now = ToEpoch(nowUtc);
  const std::int64_t day = now / 86400;
  const std::uint32_t seed = model_.Seed();
  const int regions = static_cast<int>(sizeof(kRegions) / sizeof(kRegions[0]));
  // 604800 / 100 gives 6048 seconds between quakes.
  const std::int64_t spacing = 7 * 86400 / kEarthquakeCount;
  for (int i = 0; i < kEarthquakeCount; ++i) {
    // A quake keeps its values for the day it belongs to; older ones move down the list.
    const std::int64_t slot = day * kEarthquakeCount + i;
    // Scales the hash to a row of the table. The remainder keeps the index inside even if the hash
    // were to return exactly 1.
    const Region& r = kRegions[static_cast<int>(Hash01(seed, slot, 1, 21) * regions) % regions];
    const double u = Hash01(seed, slot, 2, 21);
    double latitude = r.lat1 + (r.lat2 - r.lat1) * u + (Hash01(seed, slot, 3, 21) - 0.5) * 1.2;
    double lonEast = r.lon1 + (r.lon2 - r.lon1) * u + (Hash01(seed, slot, 4, 21) - 0.5) * 1.2;
    // Brings points from a line that crosses the date line back into the usual range: 190 becomes
    // -170.
    if (lonEast > 180.0) lonEast -= 360.0;
    // Small quakes are common and large ones rare: a draw of 0.5 gives 2.9 and one of 0.99 gives
    // 5.3. The cap holds back the very long tail near 1.
    const double magnitude = std::min(8.4, 2.5 - std::log(1.0 - Hash01(seed, slot, 5, 21)) * 0.6);
    const double d = Hash01(seed, slot, 6, 21);
    // In a deep region a draw of 0.8 gives 70 + 230 * 0.05 * 4 = 116 km; elsewhere the same draw
    // gives 49 km.
    const double depth = r.deep && d > 0.75 ? 70.0 + 230.0 * (d - 0.75) * 4.0 : 5.0 + 55.0 * d;
    // The random shift is below 0.8 of the spacing, so neighbours cannot change places and the
    // list stays newest first. The oldest quake still falls within seven days, and the 60 seconds
    // keep the newest in the past.
    const std::int64_t at =
        now - 60 - i * spacing - static_cast<std::int64_t>(Hash01(seed, slot, 7, 21) * spacing * 0.8);
    const SYSTEMTIME t = FromEpoch(at);
    float km = 0, bearing = 0;
    // West-positive longitudes go in, so both east values are negated.
    GetDistanceAndBearing(latitude, -lonEast, r.placeLat, -r.placeLon, &km, &bearing);
    // Colons separate the leading fields and bars the place details, so the names in kRegions must
    // contain neither.
    out->push_back(plat::FormatString(L"%04d%02d%02d%02d%02d%02d:%.2f:%.2f:%.1f:%.1f:%s|%d|%s|%s|%s", t.wYear,
                                      t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, latitude, -lonEast,
                                      depth, std::round(magnitude * 10.0) / 10.0, r.name, Round(km), r.place,
                                      r.placeRegion, r.placeCode));
  }
  return true;
}

bool CDemoSource::Events(const std::vector<PlaceInfo>& places, const SYSTEMTIME& nowUtc,
                         std::vector<EventValue>* out) {
  const std::int64_t now = ToEpoch(nowUtc);
  auto stampOf = [](std::int64_t epoch) {
    const SYSTEMTIME t = FromEpoch(epoch);
    return plat::FormatString(L"%04d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                              t.wSecond);
  };
  // The general event is sent even when no place has a warning. It keeps the number 1, while
  // places count from 101.
  out->push_back(
      {1, stampOf(now) + L":" + stampOf(now + 6 * 3600) + L":7:0:-1:-1:-1:Nimbrel demo|" +
              plat::FormatString(L"Weather generated for %d locations", static_cast<int>(places.size()))});
  int id = 101;
  for (const PlaceInfo& place : places) {
    const std::wstring alert = AlertText(place, now);
    if (!alert.empty()) {
      const size_t colon = alert.find(L':');
      const std::wstring title = alert.substr(0, colon);
      // Skips the colon and the space after it. The title must have no colon of its own, because
      // it follows fields that are split by colons; the body may contain them.
      const std::wstring body = colon == std::wstring::npos ? alert : alert.substr(colon + 2);
      out->push_back({id, stampOf(now) + L":" + stampOf(now + 12 * 3600) + L":1:0:-1:-1:-1:" + title + L"|" +
                              place.name + L": " + body});
    }
    // Counts places without a warning too, so a place's event number depends on its position in
    // the list and not on which other places have warnings.
    ++id;
  }
  return true;
}

}  // namespace nbupdater::demo
