// The graph object (kind 10, ";GRAPH"): forecast graphs of temperature, rain, humidity, pressure
// or icons over a span of hours from now.
#pragma once

#include <string>

#include "skin/skin_object.h"

// Parse sets the fields once from the option line, while the end of the span is worked out again
// at each paint from m_hours.
class CSkinObjectGraph : public CSkinObject {
 public:
  CSkinObjectGraph(CSkinLayout* owner, int skinLine) : CSkinObject(owner, skinLine) {}

  int GetType() const override { return kSkinKindGraph; }
  bool Parse(CSkinLineReader* file, int phase, const wchar_t* line, const wchar_t* skinFolder,
             RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int& lineCounter) override;
  void Paint(HDC dc, RECT& origin, RECT* clip, const SYSTEMTIME& now, const SYSTEMTIME& shownTime,
             CWeatherForecast* location, CWeatherRecord* record, CSkinCursor* cursor, bool highlighted,
             bool forecast, bool day, bool highRes, CTouchRegionList* touchRegions, bool debugObjects,
             bool debugTextPositions, bool debugExtra) override;
  void Dump(int number) override;

  enum Kind {
    kAll = 0,
    kTemperature = 1,
    kRain = 2,
    kHumidity = 3,
    kPressure = 4,
    kIcons = 5,
    kLegendOnly = 6
  };

  // The option line up to its first line break; Paint draws nothing while it is empty.
  std::wstring m_specification;
  int m_kind = kTemperature;
  // Passed to the icon drawing alone; the curves do not use it.
  bool m_hourly = true;
  // Length of the span; day counts are converted to hours.
  int m_hours = 24;
  bool m_legend = true;
  COLORREF m_colour = 0;

 private:
  void ReadSpecification(const std::wstring& line);
};
