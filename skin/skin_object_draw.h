// The draw object (kind 13, ";DRAW"): a line, rectangle or circle in fixed colours, or a gauge
// or needle driven by data values.
#pragma once

#include "core/shared_string.h"
#include "skin/skin_object.h"

// Parse fills the fields and Paint reads them. The defaults describe an opaque rectangle with no
// colours, so an option line that names no colour draws nothing.
class CSkinObjectDraw : public CSkinObject {
 public:
  CSkinObjectDraw(CSkinLayout* owner, int skinLine) : CSkinObject(owner, skinLine) {}

  int GetType() const override { return kSkinKindDraw; }
  bool Parse(CSkinLineReader* file, int phase, const wchar_t* line, const wchar_t* skinFolder,
             RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int& lineCounter) override;
  void Paint(HDC dc, RECT& origin, RECT* clip, const SYSTEMTIME& now, const SYSTEMTIME& shownTime,
             CWeatherForecast* location, CWeatherRecord* record, CSkinCursor* cursor, bool highlighted,
             bool forecast, bool day, bool highRes, CTouchRegionList* touchRegions, bool debugObjects,
             bool debugTextPositions, bool debugExtra) override;
  void Dump(int number) override;

  enum Shape { kRectangle = 0, kLine = 1, kCircle = 2 };

  COLORREF m_penColour = static_cast<COLORREF>(-1);
  COLORREF m_brushColour = static_cast<COLORREF>(-1);
  int m_penWidth = 1;
  // Needle length, already scaled; negative means no needle.
  int m_length = -1;
  int m_alpha = 255;
  int m_shape = kRectangle;
  // Expression text, evaluated while painting; empty means not given.
  CSharedString m_value, m_valueMax, m_valueMin, m_angleMax, m_angleMin, m_directionValue;
  // Which way a gauge grows from its fixed edge; opposite directions together grow from the
  // middle.
  bool m_growUp = true, m_growDown = false, m_growLeft = false, m_growRight = false;
};
