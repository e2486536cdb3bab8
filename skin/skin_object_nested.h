// CSkinObjectNested (kind 8): a nested window, a rectangle that shows one of several page
// layouts. Made by the ";WINDOW" blocks of a skin (kept in the layout's nested-window array,
// never in its object slots); its x and y come from the first page's position line.
#pragma once

#include <memory>
#include <vector>

#include "skin/skin_layout.h"
#include "skin/skin_object.h"

class CSkinObjectNested : public CSkinObject {
 public:
  CSkinObjectNested(CSkinLayout* owner, int skinLine);
  ~CSkinObjectNested() override;

  int GetType() const override { return kSkinKindNested; }
  bool Parse(CSkinLineReader* file, int phase, const wchar_t* line, const wchar_t* skinFolder,
             RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int& lineCounter) override;
  void Paint(HDC dc, RECT& origin, RECT* clip, const SYSTEMTIME& now, const SYSTEMTIME& shownTime,
             CWeatherForecast* location, CWeatherRecord* record, CSkinCursor* cursor, bool highlighted,
             bool forecast, bool day, bool highRes, CTouchRegionList* touchRegions, bool debugObjects,
             bool debugTextPositions, bool debugExtra) override;
  void Dump(int number) override;
  std::wstring DescribeSettings() const override;

  // Refuses (and discards) a missing page, or one whose file name an existing page's file name
  // contains. Otherwise the page is appended and returned; the first page becomes the current
  // one, a later one when initial is set.
  CSkinLayout* AddPage(std::unique_ptr<CSkinLayout> page, bool initial);

  int m_windowId = -1;     // the number after ";WINDOW-"; -1 for ";WINDOW"
  int m_currentPage = -1;  // index of the page shown
  std::vector<std::unique_ptr<CSkinLayout>> m_pages;
};
