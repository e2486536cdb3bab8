/*
 * Shows a child skin inside a rectangle, makes the rectangle a touch area for a command, or does
 * both. Parse gathers the child file, position and command; Paint loads the child when first
 * needed and registers the touch region. While registering, Paint also records how each word of
 * the command was expanded, and ExpandArgument later answers from that record. Its answers
 * therefore match the latest paint that had a touch list, not the current data.
 */
#include "skin/skin_object_subview.h"

#include <algorithm>
#include <new>
#include <string>

#include "graphics/touch_region_list.h"
#include "platform/gdi/scoped_gdi.h"
#include "platform/ipc/process.h"
#include "skin/skin_display.h"
#include "skin/skin_geometry.h"
#include "skin/skin_layout.h"
#include "skin/skin_object_text.h"
#include "skin/skin_tokens.h"

// Paint compares this with the object's index; on a match it fills the background and passes the
// highlight to the child skin.
int g_customFocusObject = -1;

namespace {

constexpr COLORREF kFocusColour = 0xC0C0C0;

// Null or blank input gives an empty string. Once a first character is found, a last one must
// exist too, so the length can't underflow.
std::wstring Trim(const wchar_t* line) {
  std::wstring text(line ? line : L"");
  const size_t first = text.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

}  // namespace

// The allocation may yield null instead of throwing, which is why m_child is tested before each
// use. A touch-only object gets a child as well, but neither names a skin for it nor paints it.
CSkinObjectSubViewWithTouch::CSkinObjectSubViewWithTouch(CSkinLayout* owner, int skinLine, bool touchOnly)
    : CSkinObject(owner, skinLine),
      m_child(new (std::nothrow) CSkinLayout(owner, skinLine, nullptr)),
      m_touchOnly(touchOnly) {}

CSkinObjectSubViewWithTouch::~CSkinObjectSubViewWithTouch() = default;

bool CSkinObjectSubViewWithTouch::HasObjectIndex(int index) {
  // Rejected first so that a query for -1 can't match an object whose index is negative.
  if (index < 0) return false;
  if (index == GetObjectIndex()) return true;
  return m_child && m_child->AnyObjectAccepts(index);
}

bool CSkinObjectSubViewWithTouch::Parse(CSkinLineReader*, int phase, const wchar_t* line, const wchar_t*,
                                        RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference,
                                        int&) {
  if (!line) line = L"";
  // A touch-only object starts at step 1, so its phase 0 is the position and its phase 1 the
  // command.
  const int step = m_touchOnly ? phase + 1 : phase;
  if (step == 0) {
    if (m_child && m_owner) {
      // Folder and file are joined as they are, with no separator added, so the folder has to end
      // with one.
      const std::wstring file =
          std::wstring(m_owner->m_skinFolder.GetBuffer() ? m_owner->m_skinFolder.GetBuffer() : L"") + line;
      m_child->SetSkinFile(file.c_str(), false);
    }
    return true;
  }
  if (step == 1) {
    ParseObjectPosition(this, line, parentRect, highRes, hidpi, reference);
    return true;
  }
  m_command = Trim(line).c_str();
  return false;
}

void CSkinObjectSubViewWithTouch::Paint(HDC dc, RECT& origin, RECT* clip, const SYSTEMTIME&,
                                        const SYSTEMTIME& shownTime, CWeatherForecast* location,
                                        CWeatherRecord* record, CSkinCursor* cursor, bool, bool forecast,
                                        bool day, bool highRes, CTouchRegionList* touchRegions,
                                        bool debugObjects, bool debugTextPositions, bool debugExtra) {
  const RECT rect{origin.left + m_x, origin.top + m_y, origin.left + m_x + std::max(m_width, 0),
                  origin.top + m_y + m_height};
  const bool focused = GetObjectIndex() == g_customFocusObject;
  if (focused) {
    plat::ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(kFocusColour));
    FillRect(dc, &rect, brush.Get());
  }
  if (touchRegions && !m_command.IsEmpty()) {
    // Emptied on each pass so that no pair from an earlier paint survives. Splitting comes before
    // expansion, so a token that becomes "New York" stays a single argument.
    m_paintedWords.clear();
    for (const std::wstring& word : plat::SplitArguments(m_command.GetBuffer())) {
      const CSharedString expanded = ExpandSkinTokens(this, word.c_str(), location, record, day, forecast);
      m_paintedWords.emplace_back(word, expanded.GetBuffer() ? expanded.GetBuffer() : L"");
    }
    // Tokens fill in text only; what the command names is the skin's own text. The region names
    // this object, so a tap runs the command as written (its text is what was shown).
    m_expandedCommand = ExpandSkinTokens(this, m_command.GetBuffer(), location, record, day, forecast);
    if (CTouchRegion* region = touchRegions->AddRect(rect.left, rect.top, rect.right, rect.bottom, 6,
                                                     GetObjectIndex(), -1, -1, -1, false, false))
      region->text = m_expandedCommand;
  }
  if (!m_touchOnly && m_child) {
    // Loading waits until here because it needs the painted rectangle and resolution. While
    // m_loaded remains false, each paint tries again.
    if (!m_child->m_loaded) m_child->LoadSkin(rect, highRes, debugObjects, debugTextPositions, debugExtra);
    // The view takes a pointer to a modifiable time, so it gets a copy rather than the caller's
    // constant one.
    SYSTEMTIME shown = shownTime;
    DisplayCustomView(m_child.get(), dc, rect, clip, focused, highRes, day, &shown, location, record, cursor,
                      touchRegions, debugObjects, debugTextPositions, debugExtra);
  }
  // Outlines come last so the child can't cover them. Red (COLORREF keeps red in the low byte)
  // marks a touch area and takes precedence over the black object outline.
  if (touchRegions && !m_command.IsEmpty() && debugTextPositions)
    DrawRectOutline(dc, rect, 0x0000FF);
  else if (debugObjects)
    DrawRectOutline(dc, rect, 0x000000);
}

// Looks a word up exactly as written in the skin. A word not recorded, or any word before the
// first paint with a touch list, comes back unchanged.
std::wstring CSkinObjectSubViewWithTouch::ExpandArgument(const std::wstring& argument) const {
  for (const auto& [written, shown] : m_paintedWords)
    if (written == argument) return shown;
  return argument;
}

void CSkinObjectSubViewWithTouch::Dump(int number) {
  Log(L"Object #%d: SubViewWithTouch: position %d,%d  size %d %d", number, m_x, m_y, m_width, m_height);
}

std::wstring CSkinObjectSubViewWithTouch::DescribeSettings() const {
  return (m_touchOnly ? L"touch " : L"") + CSkinObject::DescribeSettings();
}
