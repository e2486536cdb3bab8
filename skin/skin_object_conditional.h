// CSkinObjectConditional (kind 14, ";IF-"): a condition and one or two branch layouts, parsed
// from the lines that follow the keyword by a nested run of the parser. The one-line form
// governs the next object block; the "-BEGIN" form runs to ";END", with ";ELSE" starting the
// second branch. A paint evaluates the condition and paints the chosen branch at the origin.
#pragma once

#include <memory>
#include <string>

#include "core/shared_string.h"
#include "skin/skin_layout.h"
#include "skin/skin_object.h"

class CSkinObjectConditional : public CSkinObject {
 public:
  CSkinObjectConditional(CSkinLayout* owner, int skinLine);
  ~CSkinObjectConditional() override;

  int GetType() const override { return kSkinKindConditional; }
  // Its own index, else whether an object of the active branch answers to it.
  bool HasObjectIndex(int index) override;
  bool Parse(CSkinLineReader* file, int phase, const wchar_t* line, const wchar_t* skinFolder,
             RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int& lineCounter) override;
  // The painter does not ask this kind.
  bool CanPaintAt(const RECT&, RECT*, bool, bool) override { return true; }
  void Paint(HDC dc, RECT& origin, RECT* clip, const SYSTEMTIME& now, const SYSTEMTIME& shownTime,
             CWeatherForecast* location, CWeatherRecord* record, CSkinCursor* cursor, bool highlighted,
             bool forecast, bool day, bool highRes, CTouchRegionList* touchRegions, bool debugObjects,
             bool debugTextPositions, bool debugExtra) override;
  void Dump(int number) override;
  std::wstring DescribeSettings() const override;

  // Tests the condition against one paint's data (skin_condition.h), applies "-NOT-" and keeps
  // the result; no condition is false, whatever "-NOT-" says.
  bool Evaluate(CWeatherForecast* location, CWeatherRecord* record, const SYSTEMTIME* shownTime,
                const RECT& origin, bool highRes);

  // The branch searched for object indexes: thenLayout when the last result held, else
  // elseLayout.
  CSkinLayout* ActiveBranch() const { return m_result ? m_thenLayout.get() : m_elseLayout.get(); }

  std::unique_ptr<CSkinObject> m_inlineObject;  // made from an extra line holding ";TEXT"; no effect
  std::unique_ptr<CSkinLayout> m_thenLayout;
  std::unique_ptr<CSkinLayout> m_elseLayout;
  CSharedString m_condition;  // empty: no condition
  CSharedString m_extraText;  // the last other extra line; no effect
  BYTE m_oneLine = 0;
  BYTE m_negate = 0;
  BYTE m_result = 0;

 private:
  std::unique_ptr<CSkinLayout> ParseBranch(CSkinLineReader* file, RECT& parentRect, bool& highRes,
                                           int& lineCounter, int maxSlots, std::wstring* endLine);
  int m_inlinePhase = 0;
};
