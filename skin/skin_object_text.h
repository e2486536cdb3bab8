// The text object (kind 2, ";TEXT"): a text with weather tokens; and the time object (kind 1,
// ";TIME"): the clock or a part of the date, chosen by the words of its keyword line.
#pragma once

#include "core/shared_string.h"
#include "skin/skin_object.h"

class CSkinObjectText : public CSkinObject {
 public:
  CSkinObjectText(CSkinLayout* owner, int skinLine) : CSkinObject(owner, skinLine) {}

  int GetType() const override { return kSkinKindText; }
  bool Parse(CSkinLineReader* file, int phase, const wchar_t* line, const wchar_t* skinFolder,
             RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int& lineCounter) override;
  void Paint(HDC dc, RECT& origin, RECT* clip, const SYSTEMTIME& now, const SYSTEMTIME& shownTime,
             CWeatherForecast* location, CWeatherRecord* record, CSkinCursor* cursor, bool highlighted,
             bool forecast, bool day, bool highRes, CTouchRegionList* touchRegions, bool debugObjects,
             bool debugTextPositions, bool debugExtra) override;
  void Dump(int number) override;

  CSharedString m_text;  // trimmed of white space at both ends
};

class CSkinObjectTime : public CSkinObject {
 public:
  CSkinObjectTime(CSkinLayout* owner, int skinLine) : CSkinObject(owner, skinLine) {}

  int GetType() const override { return kSkinKindTime; }
  bool Parse(CSkinLineReader* file, int phase, const wchar_t* line, const wchar_t* skinFolder,
             RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int& lineCounter) override;
  void Paint(HDC dc, RECT& origin, RECT* clip, const SYSTEMTIME& now, const SYSTEMTIME& shownTime,
             CWeatherForecast* location, CWeatherRecord* record, CSkinCursor* cursor, bool highlighted,
             bool forecast, bool day, bool highRes, CTouchRegionList* touchRegions, bool debugObjects,
             bool debugTextPositions, bool debugExtra) override;
  void Dump(int number) override;

  // The text for a clock reading (device local or location time, as the keyword line asks).
  std::wstring FormatFor(const SYSTEMTIME& time) const;

  CSharedString m_keywordLine;
};

// Reads a position line into the object with the reference size of the reference layout.
bool ParseObjectPosition(CSkinObject* object, const wchar_t* line, const RECT& parentRect, bool highRes,
                         bool hidpi, CSkinLayout* reference);
