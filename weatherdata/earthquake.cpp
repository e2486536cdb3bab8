/*
 * Turns one registry text into an earthquake record, and compares, copies and validates such
 * records for the list that stores them. Parse scans the leading fields in one pass and then finds
 * the place texts by their bars, so the scan's character set does not limit them. Clear leaves a
 * state that IsInvalid reports, so a text that yields nothing can still be recognised.
 */
#include "weatherdata/earthquake.h"

#include <cfloat>
#include <cmath>
#include <cwchar>

#include "core/date_time.h"
#include "platform/sys/wformat.h"

namespace {

// Out-of-range values become infinities (invalid) instead of an undefined narrowing.
float ToFloat(double v) {
  // 1e39 is above FLT_MAX (about 3.4e38) and becomes infinity, which IsInvalid then reports. NaN
  // and values already infinite take the plain cast.
  if (std::isfinite(v) && std::fabs(v) > FLT_MAX) return v > 0 ? HUGE_VALF : -HUGE_VALF;
  return static_cast<float>(v);
}

// The text from `from` up to the next '|' (or the end); *next is that '|' or null.
CSharedString Field(const wchar_t* from, const wchar_t** next) {
  const wchar_t* bar = std::wcschr(from, L'|');
  *next = bar;
  return CSharedString(from, bar ? static_cast<int>(bar - from) : -1);
}

}  // namespace

bool CEarthquake::IsSame(const CArrayElement& other) const {
  const auto* quake = dynamic_cast<const CEarthquake*>(&other);
  if (!quake) return false;
  return std::fabs(MinutesBetween(&time, &quake->time)) < 1.0f &&
         std::fabs(latitude - quake->latitude) < 1.0f && std::fabs(longitude - quake->longitude) < 1.0f;
}

void CEarthquake::Assign(const CArrayElement& other) {
  const auto* quake = dynamic_cast<const CEarthquake*>(&other);
  // An element of another type leaves this one unchanged.
  if (!quake || quake == this) return;
  time = quake->time;
  latitude = quake->latitude;
  longitude = quake->longitude;
  depth = quake->depth;
  magnitude = quake->magnitude;
  region = quake->region;
  nearestPlace = quake->nearestPlace;
  nearestPlaceRegion = quake->nearestPlaceRegion;
  nearestPlaceCode = quake->nearestPlaceCode;
  distance = quake->distance;
}

void CEarthquake::Clear() {
  time = SYSTEMTIME{};
  latitude = longitude = depth = magnitude = 0;
  region = L"";
  nearestPlace = L"";
  nearestPlaceRegion = L"";
  nearestPlaceCode = L"";
  distance = 0;
}

bool CEarthquake::IsInvalid() const {
  // Comparisons with NaN are false, so without this test a NaN magnitude would pass the 0.1 limit
  // below.
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(depth) ||
      !std::isfinite(magnitude))
    return true;
  return time.wYear == 0 || region.IsEmpty() || magnitude < 0.1f;
}

int CEarthquake::Parse(const wchar_t* text) {
  Clear();
  if (!text) return 0;
  int date[6] = {0, 0, 0, 0, 0, 0};
  double numbers[4] = {0, 0, 0, 0};
  wchar_t scannedRegion[kMaxEarthquakeRegionChars + 1] = {};
  int scannedDistance = 0;
  // The width keeps the region inside its buffer; "%lg" keeps the float narrowing in our hands.
  const int items = plat::ScanW(text, L"%04d%02d%02d%02d%02d%02d:%lg:%lg:%lg:%lg:%1023[A-Z ,.-a-z]|%d",
                                &date[0], &date[1], &date[2], &date[3], &date[4], &date[5], &numbers[0],
                                &numbers[1], &numbers[2], &numbers[3], scannedRegion, &scannedDistance);
  if (items <= 0) return 0;
  time.wYear = static_cast<WORD>(date[0]);
  time.wMonth = static_cast<WORD>(date[1]);
  time.wDay = static_cast<WORD>(date[2]);
  time.wHour = static_cast<WORD>(date[3]);
  time.wMinute = static_cast<WORD>(date[4]);
  time.wSecond = static_cast<WORD>(date[5]);
  latitude = ToFloat(numbers[0]);
  longitude = ToFloat(numbers[1]);
  depth = ToFloat(numbers[2]);
  magnitude = ToFloat(numbers[3]);
  distance = scannedDistance;
  // Six date parts and four numbers make ten items; the region is the eleventh and the distance
  // the twelfth.
  if (items <= 10) return items;

  region = scannedRegion;
  // The first '|' ends the region and the second the distance; the place texts follow.
  const wchar_t* bar = std::wcschr(text, L'|');
  // In "REGION|12|TOWN|STATE|CODE" this finds the bar after 12; the Field calls then take TOWN and
  // STATE, and the rest is the code. Searching the text itself works even when the scan stopped
  // inside the region.
  if (bar) bar = std::wcschr(bar + 1, L'|');
  if (!bar) return items;
  nearestPlace = Field(bar + 1, &bar);
  if (!bar) return items;
  nearestPlaceRegion = Field(bar + 1, &bar);
  if (!bar) return items;
  nearestPlaceCode = bar + 1;
  return items;
}
