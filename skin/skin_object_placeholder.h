// A stand-in for the object kinds whose own classes are not built yet: it takes the lines its
// kind takes, with the kind's answers, so that a skin parses into the same blocks; it applies
// the position and style lines to the base and keeps its lines for the dump. It paints nothing.
#pragma once

#include <string>
#include <vector>

#include "skin/skin_object.h"

class CSkinObjectPlaceholder : public CSkinObject {
 public:
  // touchOnly: a ";TOUCH" object (kind 7 without a child skin).
  CSkinObjectPlaceholder(int kind, CSkinLayout* owner, int skinLine, bool touchOnly);

  int GetType() const override { return m_kind; }
  bool Parse(CSkinLineReader* file, int phase, const wchar_t* line, const wchar_t* skinFolder,
             RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int& lineCounter) override;
  void Paint(HDC dc, RECT& origin, RECT* clip, const SYSTEMTIME& now, const SYSTEMTIME& shownTime,
             CWeatherForecast* location, CWeatherRecord* record, CSkinCursor* cursor, bool highlighted,
             bool forecast, bool day, bool highRes, CTouchRegionList* touchRegions, bool debugObjects,
             bool debugTextPositions, bool debugExtra) override;
  void Dump(int number) override;
  std::wstring DescribeSettings() const override;

  // What the skin tool and the log call the kind.
  static const wchar_t* KindName(int kind);

 private:
  bool ParsePosition(const wchar_t* line, const RECT& parentRect, bool highRes, bool hidpi,
                     CSkinLayout* reference);

  int m_kind;
  bool m_touchOnly;
  bool m_imageSlotFilled[3] = {false, false, false};  // command objects
};
