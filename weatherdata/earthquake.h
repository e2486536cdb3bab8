// One reported earthquake, as the updater writes it into the earthquake key.
#pragma once

#include "core/shared_string.h"
#include "platform/types.h"
#include "weatherdata/array_element.h"

// The region text is cut at this many characters.
constexpr int kMaxEarthquakeRegionChars = 1023;

class CEarthquake : public CArrayElement {
 public:
  CEarthquake() = default;

  // Two reports of one quake: times less than 1 minute apart, latitudes and longitudes each less
  // than 1 degree apart.
  bool IsSame(const CArrayElement& other) const override;
  void Assign(const CArrayElement& other) override;
  void Clear() override;
  // Year 0, an empty region, a magnitude below 0.1, or a position, depth or magnitude that is not
  // a finite number.
  bool IsInvalid() const override;

  // Parses one registry text
  //   "YYYYMMDDhhmmss:lat:lon:depth:magnitude:REGION|distance|place|place region|place code"
  // into this (cleared first). The time, the four numbers, the region and the distance are taken
  // as far as the scan got; the region is the run of characters of the set A-Z, blank, ',', '.'
  // to 'a', '-' and 'z', cut at kMaxEarthquakeRegionChars. When at least the region was read, the
  // three place texts follow the second, third and fourth '|' of the text. Returns the number of
  // fields scanned (12 for a complete text).
  int Parse(const wchar_t* text);

  SYSTEMTIME time{};  // UTC
  float latitude = 0;
  float longitude = 0;  // positive to the west
  float depth = 0;      // km
  float magnitude = 0;
  CSharedString region;
  CSharedString nearestPlace;
  CSharedString nearestPlaceRegion;
  // The views show the nearest-place line only when this is not empty.
  CSharedString nearestPlaceCode;
  int distance = 0;  // from the quake to the nearest place
};
