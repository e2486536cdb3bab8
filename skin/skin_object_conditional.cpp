/*
 * Parses a condition with its branches and, at each paint, runs the branch the condition selects.
 * Parse reads the branches itself at phase 0: ParseBranch passes the same reader and line counter
 * to a nested ProcessSkin, so the outer parser goes on after the body. Paint calls Evaluate, which
 * stores m_result, and HasObjectIndex later reads it through ActiveBranch. Index lookups thus
 * follow the last evaluation, and before the first one they search the else branch.
 */
#include "skin/skin_object_conditional.h"

#include <cwchar>
#include <new>

#include "platform/sys/wformat.h"
#include "skin/skin_condition.h"
#include "skin/skin_display.h"
#include "skin/skin_object_factory.h"
#include "skin/skin_parser.h"

CSkinObjectConditional::CSkinObjectConditional(CSkinLayout* owner, int skinLine)
    : CSkinObject(owner, skinLine) {}

CSkinObjectConditional::~CSkinObjectConditional() = default;

bool CSkinObjectConditional::HasObjectIndex(int index) {
  if (index == GetObjectIndex()) return true;
  CSkinLayout* branch = ActiveBranch();
  return branch && branch->AnyObjectAccepts(index);
}

std::unique_ptr<CSkinLayout> CSkinObjectConditional::ParseBranch(CSkinLineReader* file, RECT& parentRect,
                                                                 bool& highRes, int& lineCounter,
                                                                 int maxSlots, std::wstring* endLine) {
  // Passing this makes the conditional the branch's owning object, on whose index the indexes of
  // the objects inside are built.
  std::unique_ptr<CSkinLayout> branch(new (std::nothrow) CSkinLayout(m_owner, m_skinLine, this));
  if (!branch) return nullptr;
  if (m_owner) {
    // Set before ProcessSkin runs, so that lines parsed into the branch see the same skin file and
    // folder as the owner's.
    branch->m_skinFile = m_owner->m_skinFile;
    branch->SetSkinDirectory(m_owner->m_skinFolder);
  }
  ProcessSkin(branch.get(), file, parentRect, highRes, lineCounter, maxSlots, endLine);
  return branch;
}

bool CSkinObjectConditional::Parse(CSkinLineReader* file, int phase, const wchar_t* line, const wchar_t*,
                                   RECT& parentRect, bool& highRes, bool&, CSkinLayout*, int& lineCounter) {
  if (!line) line = L"";
  if (phase > 0) {
    // Lines after a block's ";END" up to the next empty line: kept, never painted.
    if (m_inlineObject) {
      // A local copy, because Parse takes a reference; a change made to it is dropped.
      bool hidpi = m_owner && m_owner->m_hidpi;
      m_inlineObject->Parse(file, m_inlinePhase++, line, m_owner ? m_owner->m_skinFolder.GetBuffer() : L"",
                            parentRect, highRes, hidpi, m_owner ? m_owner->m_parent : nullptr, lineCounter);
    } else if (std::wcsstr(line, L";TEXT")) {
      // This line only creates the object; the next one reaches it as its phase 0.
      m_inlineObject = CreateSkinObject(kSkinKindText, m_owner, lineCounter, false);
    } else {
      m_extraText = line;
    }
    return true;
  }

  std::wstring text(line);
  // A line of four characters or fewer stays in the one-line form with an empty condition, which
  // Evaluate takes as false.
  m_oneLine = 1;
  if (text.size() > 4) {
    if (const size_t at = text.find(L"-NOT-"); at != std::wstring::npos) {
      m_negate = 1;
      // ";IF-NOT-DAY" has the match at 3 and becomes ";IF-DAY", from which substr(4) takes "DAY".
      // Erasing all five characters would leave ";IFDAY" and lose the "D".
      text.erase(at, 4);  // the trailing "-" stays
    }
    if (const size_t begin = text.find(L"-BEGIN"); begin != std::wstring::npos) {
      m_oneLine = 0;
      // In ";IF-DAY-BEGIN" the first dash is at 3 and "-BEGIN" at 7, so 7 - 3 - 1 = 3 characters
      // from 4 on give "DAY".
      const size_t dash = text.find(L'-');
      m_condition = text.substr(dash + 1, begin - dash - 1).c_str();
    } else {
      m_condition = text.substr(4).c_str();
    }
  }

  std::wstring endLine;
  // A limit of one slot makes the one-line form govern a single object. For a block, endLine
  // receives the line that stopped the parser; if that was ";ELSE", the reader already stands at
  // the second branch, so the two calls must keep this order.
  m_thenLayout = ParseBranch(file, parentRect, highRes, lineCounter, m_oneLine ? 1 : kSkinMaxSlots, &endLine);
  if (!m_oneLine && endLine.find(L";ELSE") != std::wstring::npos)
    m_elseLayout = ParseBranch(file, parentRect, highRes, lineCounter, kSkinMaxSlots, nullptr);
  // The one-line form is complete and closes; a block stays open to take the lines after its end.
  return !m_oneLine;
}

bool CSkinObjectConditional::Evaluate(CWeatherForecast* location, CWeatherRecord* record,
                                      const SYSTEMTIME* shownTime, const RECT& origin, bool highRes) {
  bool result = false;
  if (!m_condition.IsEmpty()) {
    SkinConditionInputs in;
    in.object = this;
    in.location = location;
    in.record = record;
    in.shownTime = shownTime;
    in.origin = origin;
    in.highRes = highRes;
    // Comparing with != inverts the answer when m_negate is set: a true condition gives true !=
    // true, which is false.
    result = EvaluateSkinCondition(m_condition, in) != (m_negate != 0);
  }
  m_result = result ? 1 : 0;
  return result;
}

void CSkinObjectConditional::Paint(HDC dc, RECT& origin, RECT* clip, const SYSTEMTIME&,
                                   const SYSTEMTIME& shownTime, CWeatherForecast* location,
                                   CWeatherRecord* record, CSkinCursor* cursor, bool highlighted, bool,
                                   bool day, bool highRes, CTouchRegionList* touchRegions, bool debugObjects,
                                   bool debugTextPositions, bool debugExtra) {
  const bool result = Evaluate(location, record, &shownTime, origin, highRes);
  CSkinLayout* branch = result ? m_thenLayout.get() : m_elseLayout.get();
  const int number = result ? 1 : 2;
  if (!branch) {
    if (debugExtra) Log(L"Conditional: Condition %d selected - no body", number);
    return;
  }
  if (debugExtra) Log(L"Conditional: Condition %d selected - executing", number);
  // The branch gets a copy, so nothing done to it there reaches the caller's time.
  SYSTEMTIME time = shownTime;
  // The origin goes on as it came, without the conditional's own m_x and m_y, so objects in a
  // branch are placed as if they stood outside it.
  DisplayCustomView(branch, dc, origin, clip, highlighted, highRes, day, &time, location, record, cursor,
                    touchRegions, debugObjects, debugTextPositions, debugExtra);
  if (debugExtra) Log(L"Conditional: Condition %d selected - execution done", number);
}

void CSkinObjectConditional::Dump(int number) {
  if (m_condition.IsEmpty())
    Log(L"Object #%d: Conditional: position %d,%d  size %d %d", number, m_x, m_y, m_width, m_height);
  else
    Log(L"Object #%d: Conditional %s: position %d,%d  size %d %d", number, m_condition.GetBuffer(), m_x, m_y,
        m_width, m_height);
}

std::wstring CSkinObjectConditional::DescribeSettings() const {
  std::wstring out = plat::FormatString(L"if \"%s\"", m_condition.GetBuffer());
  if (m_negate) out += L" not";
  out += m_oneLine ? L" oneline" : L" block";
  if (m_inlineObject) out += L" inline";
  if (!m_extraText.IsEmpty()) out += plat::FormatString(L" extra \"%s\"", m_extraText.GetBuffer());
  return out;
}
