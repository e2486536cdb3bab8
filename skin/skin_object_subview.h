// The sub-view object (kind 7, ";SUBVIEW"): another skin file painted in a rectangle, with an
// optional tap command; and the touch object (";TOUCH"), the same without a child skin. The tap
// region carries the command as expanded at the last paint.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/shared_string.h"
#include "skin/skin_object.h"

// The object index of the custom view's focused touch object; -1 for none. Set by the view.
extern int g_customFocusObject;

class CSkinObjectSubViewWithTouch : public CSkinObject {
 public:
  CSkinObjectSubViewWithTouch(CSkinLayout* owner, int skinLine, bool touchOnly);
  ~CSkinObjectSubViewWithTouch() override;

  int GetType() const override { return kSkinKindSubViewWithTouch; }
  bool HasObjectIndex(int index) override;
  bool Parse(CSkinLineReader* file, int phase, const wchar_t* line, const wchar_t* skinFolder,
             RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int& lineCounter) override;
  void Paint(HDC dc, RECT& origin, RECT* clip, const SYSTEMTIME& now, const SYSTEMTIME& shownTime,
             CWeatherForecast* location, CWeatherRecord* record, CSkinCursor* cursor, bool highlighted,
             bool forecast, bool day, bool highRes, CTouchRegionList* touchRegions, bool debugObjects,
             bool debugTextPositions, bool debugExtra) override;
  void Dump(int number) override;
  std::wstring DescribeSettings() const override;

  // One word of the command with its tokens expanded as the last paint showed it (the word as
  // written when that paint did not show it).
  std::wstring ExpandArgument(const std::wstring& argument) const;

  std::unique_ptr<CSkinLayout> m_child;
  CSharedString m_command;          // as written, trimmed
  CSharedString m_expandedCommand;  // at the last paint
  bool m_touchOnly;

 private:
  // The command's words as written and as the last paint expanded them.
  std::vector<std::pair<std::wstring, std::wstring>> m_paintedWords;
};
