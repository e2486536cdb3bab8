/*
 * Holds one weather station and fills it from a line of bar-separated text. Parse reads into
 * locals and stores the code and numbers only after checking them, so a rejected code or number
 * leaves a reset station. It does not set distance or bearing on success.
 */
#include "weatherdata/icao_station.h"

#include <cmath>
#include <cwchar>

#include "platform/sys/wformat.h"

namespace {

constexpr size_t kMinLineChars = 10;
// The code, three numbers and the first character of the name.
constexpr int kItemsWithName = 8;

}  // namespace

CICAOStation::CICAOStation() { Reset(); }

CICAOStation::~CICAOStation() { Reset(); }

CICAOStation::CICAOStation(const CICAOStation& other) {
  // The character arrays have no initialisers, so they are set before the assignment.
  Reset();
  *this = other;
}

CICAOStation& CICAOStation::operator=(const CICAOStation& other) {
  if (this == &other) return *this;
  std::wmemcpy(code, other.code, 4);
  code[4] = L'\0';
  std::wmemcpy(alternativeId, other.alternativeId, 5);
  alternativeId[5] = L'\0';
  longitude = other.longitude;
  latitude = other.latitude;
  elevation = other.elevation;
  distance = other.distance;
  bearing = other.bearing;
  name = other.name;
  return *this;
}

void CICAOStation::Reset() {
  std::wmemset(code, L'\0', 5);
  std::wmemset(alternativeId, L'\0', 6);
  longitude = 0.0f;
  latitude = 0.0f;
  elevation = kStationElevationUnknown;
  distance = kStationDistanceUnknown;
  bearing = 0.0f;
  name = L"";
}

bool CICAOStation::Parse(const wchar_t* line) {
  // Ten characters are enough to read line[10] below, which is then at worst the terminator.
  if (line == nullptr || std::wcslen(line) < kMinLineChars) return false;
  name = L"";
  wchar_t c[4] = {};
  wchar_t alt[5] = {};
  wchar_t first = L'\0';
  // Starting from the current values means a number missing from the line keeps its earlier value.
  float lon = longitude;
  float lat = latitude;
  float elev = elevation;
  int items = 0;
  // A complete line of this form scans 13 items; taking off the five of the alternative id gives
  // 8, the same total as the short form.
  if (line[4] == L':' && line[10] == L'|') {
    items = plat::ScanW(line, L"%c%c%c%c:%c%c%c%c%c|%f|%f|%f|%c", &c[0], &c[1], &c[2], &c[3], &alt[0],
                        &alt[1], &alt[2], &alt[3], &alt[4], &lon, &lat, &elev, &first);
    // The alternative id does not count as read items.
    items = items > 4 ? (items >= 9 ? items - 5 : 4) : items;
  } else {
    items = plat::ScanW(line, L"%c%c%c%c|%f|%f|%f|%c", &c[0], &c[1], &c[2], &c[3], &lon, &lat, &elev, &first);
  }
  if (c[0] == L' ' || c[0] == L'|' || c[0] == L'\0' || c[1] == L'|' || c[2] == L'|' || c[3] == L'|' ||
      !std::isfinite(lon) || !std::isfinite(lat) || !std::isfinite(elev)) {
    Reset();
    return false;
  }
  std::wmemcpy(code, c, 4);
  code[4] = L'\0';
  if (line[4] == L':' && line[10] == L'|' && alt[0] != L' ') {
    // The sixth character is still the terminator set by Reset.
    std::wmemcpy(alternativeId, alt, 5);
  } else {
    std::wmemset(alternativeId, L'\0', 6);
  }
  longitude = lon;
  latitude = lat;
  elevation = elev;
  if (items < kItemsWithName) return true;
  const wchar_t* p = line;
  // Both forms have four bars before the name, since the alternative id follows a colon. The scan
  // only proved that a name begins; here the rest of the line is taken, including blanks and
  // further bars.
  for (int bars = 0; bars < 4; ++bars) {
    p = std::wcschr(p, L'|');
    if (p == nullptr) return true;
    ++p;
  }
  name = p;
  return true;
}
