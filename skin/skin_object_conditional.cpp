#include "skin/skin_object_conditional.h"

#include <cwchar>
#include <new>

#include "platform/sys/wformat.h"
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
  std::unique_ptr<CSkinLayout> branch(new (std::nothrow) CSkinLayout(m_owner, m_skinLine, this));
  if (!branch) return nullptr;
  if (m_owner) {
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
      bool hidpi = m_owner && m_owner->m_hidpi;
      m_inlineObject->Parse(file, m_inlinePhase++, line, m_owner ? m_owner->m_skinFolder.GetBuffer() : L"",
                            parentRect, highRes, hidpi, m_owner ? m_owner->m_parent : nullptr, lineCounter);
    } else if (std::wcsstr(line, L";TEXT")) {
      m_inlineObject = CreateSkinObject(kSkinKindText, m_owner, lineCounter, false);
    } else {
      m_extraText = line;
    }
    return true;
  }

  std::wstring text(line);
  m_oneLine = 1;
  if (text.size() > 4) {
    if (const size_t at = text.find(L"-NOT-"); at != std::wstring::npos) {
      m_negate = 1;
      text.erase(at, 4);  // the trailing "-" stays
    }
    if (const size_t begin = text.find(L"-BEGIN"); begin != std::wstring::npos) {
      m_oneLine = 0;
      const size_t dash = text.find(L'-');
      m_condition = text.substr(dash + 1, begin - dash - 1).c_str();
    } else {
      m_condition = text.substr(4).c_str();
    }
  }

  std::wstring endLine;
  m_thenLayout = ParseBranch(file, parentRect, highRes, lineCounter, m_oneLine ? 1 : kSkinMaxSlots, &endLine);
  if (!m_oneLine && endLine.find(L";ELSE") != std::wstring::npos)
    m_elseLayout = ParseBranch(file, parentRect, highRes, lineCounter, kSkinMaxSlots, nullptr);
  return !m_oneLine;
}

void CSkinObjectConditional::Paint(HDC, RECT&, RECT*, const SYSTEMTIME&, const SYSTEMTIME&, CWeatherForecast*,
                                   CWeatherRecord*, CSkinCursor*, bool, bool, bool, bool, CTouchRegionList*,
                                   bool, bool, bool) {}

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
