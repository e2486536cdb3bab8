// The location object (kind 15, ";LOCATION[-NEXT|-PREV|-HOME|-n|-name]"): the objects after it
// show another location's data. It paints nothing; the painter asks SelectLocation.
#pragma once

#include "skin/skin_object.h"

class CSkinObjectLocation : public CSkinObject {
 public:
  CSkinObjectLocation(CSkinLayout* owner, int skinLine) : CSkinObject(owner, skinLine) {}

  int GetType() const override { return kSkinKindLocation; }
  // Reads the location list under g_csLocations.
  bool Parse(CSkinLineReader* file, int phase, const wchar_t* line, const wchar_t* skinFolder,
             RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int& lineCounter) override;
  void Paint(HDC, RECT&, RECT*, const SYSTEMTIME&, const SYSTEMTIME&, CWeatherForecast*, CWeatherRecord*,
             CSkinCursor*, bool, bool, bool, bool, CTouchRegionList*, bool, bool, bool) override {}
  void Dump(int number) override;

  // The location for the following objects: *location (the one they would use) replaced by the
  // choice's. Caller holds g_csLocations.
  void SelectLocation(CSkinCursor* cursor, CWeatherForecast** location, bool log);

  enum Choice { kViewLocation = 0, kNext = 1, kPrevious = 2, kHome = 3, kByNumber = 4 };
  int m_choice = kViewLocation;
  int m_number = -1;
};
