// The objects that steer the painter rather than draw: the record selections (kind 3 current
// conditions, 4 forecast periods, 5 historical months), the skip-first marker (6) and the
// cursor mover (12, ";CUSTOM"). The painter (skin_display.cpp) reads their fields and repeats
// the blocks they start.
#pragma once

#include "skin/skin_object.h"

class CWeatherForecast;
class CWeatherRecord;
struct CSkinCursor;

// A kind whose object draws nothing and keeps its step in the base width (step x) and height
// (step y).
class CSkinObjectSteering : public CSkinObject {
 public:
  CSkinObjectSteering(CSkinLayout* owner, int skinLine) : CSkinObject(owner, skinLine) {}
  void Paint(HDC, RECT&, RECT*, const SYSTEMTIME&, const SYSTEMTIME&, CWeatherForecast*, CWeatherRecord*,
             CSkinCursor*, bool, bool, bool, bool, CTouchRegionList*, bool, bool, bool) override {}
  void Dump(int number) override;
};

class CSkinObjectSelectCurrent : public CSkinObjectSteering {
 public:
  CSkinObjectSelectCurrent(CSkinLayout* owner, int skinLine);
  int GetType() const override { return kSkinKindSelectCurrent; }
  bool Parse(CSkinLineReader* file, int phase, const wchar_t* line, const wchar_t* skinFolder,
             RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int& lineCounter) override;
};

class CSkinObjectSkipFirstForecast : public CSkinObjectSteering {
 public:
  using CSkinObjectSteering::CSkinObjectSteering;
  int GetType() const override { return kSkinKindSkipFirstForecast; }
  bool Parse(CSkinLineReader*, int, const wchar_t*, const wchar_t*, RECT&, bool&, bool&, CSkinLayout*,
             int&) override {
    return false;
  }
};

class CSkinObjectSelectForecast : public CSkinObjectSteering {
 public:
  CSkinObjectSelectForecast(CSkinLayout* owner, int skinLine);
  int GetType() const override { return kSkinKindSelectForecast; }
  bool Parse(CSkinLineReader* file, int phase, const wchar_t* line, const wchar_t* skinFolder,
             RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int& lineCounter) override;

  // The first period of the block (none when the list has no such period).
  CWeatherRecord* SelectPeriod(CWeatherForecast* location, CSkinCursor* cursor, const SYSTEMTIME& shownTime,
                               const SYSTEMTIME& now);
  // The period after the list's current one, at least the minimum step later.
  CWeatherRecord* NextHourlyPeriod(CWeatherForecast* location);

  int m_period = -1;  // -1 repeating, else the n-th period
  bool m_hourly = false;
  bool m_endMarker = false;
  int m_count = 99999;
  int m_minimumStep = 1;
  int m_start = -1;
};

class CSkinObjectSelectHistorical : public CSkinObjectSteering {
 public:
  CSkinObjectSelectHistorical(CSkinLayout* owner, int skinLine);
  int GetType() const override { return kSkinKindSelectHistorical; }
  bool Parse(CSkinLineReader* file, int phase, const wchar_t* line, const wchar_t* skinFolder,
             RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int& lineCounter) override;

  CWeatherRecord* SelectMonth(CWeatherForecast* location, CSkinCursor* cursor, const SYSTEMTIME& shownTime);

  int m_period = -1;  // month offset; -1 repeating
  bool m_endMarker = false;
  int m_count = 99999;
};

class CSkinObjectCustom : public CSkinObject {
 public:
  CSkinObjectCustom(CSkinLayout* owner, int skinLine) : CSkinObject(owner, skinLine) {}
  int GetType() const override { return kSkinKindCustom; }
  bool Parse(CSkinLineReader* file, int phase, const wchar_t* line, const wchar_t* skinFolder,
             RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int& lineCounter) override;
  bool CanPaintAt(const RECT&, RECT*, bool, bool) override { return true; }
  bool CanPaintHere(const RECT&, const RECT&, RECT*, bool, bool) override { return true; }
  void Paint(HDC dc, RECT& origin, RECT* clip, const SYSTEMTIME& now, const SYSTEMTIME& shownTime,
             CWeatherForecast* location, CWeatherRecord* record, CSkinCursor* cursor, bool highlighted,
             bool forecast, bool day, bool highRes, CTouchRegionList* touchRegions, bool debugObjects,
             bool debugTextPositions, bool debugExtra) override;
  void Dump(int number) override;

  bool m_absolute = false;
};
