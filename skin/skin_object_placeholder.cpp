/*
 * Consumes the lines of a skin object according to its kind, without drawing anything. The phase
 * counts the object's lines from 0, and the result of Parse says whether another line belongs to
 * it, so a wrong answer would shift the lines of the objects that follow. Position and style lines
 * are stored in the base fields, which Dump then prints.
 */
#include "skin/skin_object_placeholder.h"

#include <algorithm>

#include "platform/sys/wformat.h"
#include "skin/skin_layout.h"
#include "skin/skin_position.h"
#include "skin/skin_text_style.h"

CSkinObjectPlaceholder::CSkinObjectPlaceholder(int kind, CSkinLayout* owner, int skinLine, bool touchOnly)
    : CSkinObject(owner, skinLine), m_kind(kind), m_touchOnly(touchOnly) {}

// The selection objects use this for their dumps too. The results are string literals, so callers
// may keep the pointer.
const wchar_t* CSkinObjectPlaceholder::KindName(int kind) {
  switch (kind) {
    case kSkinKindTime:
      return L"Time";
    case kSkinKindText:
      return L"Text";
    case kSkinKindSelectCurrent:
      return L"Select Current";
    case kSkinKindSelectForecast:
      return L"Select Forecast";
    case kSkinKindSelectHistorical:
      return L"Select Historical";
    case kSkinKindSkipFirstForecast:
      return L"Skip First Forecast";
    case kSkinKindSubViewWithTouch:
      return L"SubViewWithTouch";
    case kSkinKindNested:
      return L"Nested";
    case kSkinKindImage:
      return L"Image";
    case kSkinKindGraph:
      return L"Graph";
    case kSkinKindCommand:
      return L"Command";
    case kSkinKindCustom:
      return L"Custom";
    case kSkinKindDraw:
      return L"Draw";
    case kSkinKindConditional:
      return L"Conditional";
    case kSkinKindLocation:
      return L"Location";
    default:
      return L"Unknown";
  }
}

// Without a reference layout the size stays at -1 by 0. The result tells whether the line parsed
// as a position; only the command kind uses it to decide how to go on.
bool CSkinObjectPlaceholder::ParsePosition(const wchar_t* line, const RECT& parentRect, bool highRes,
                                           bool hidpi, CSkinLayout* reference) {
  int refWidth = -1, refHeight = 0;
  if (reference) reference->GetReferenceSize(&refWidth, &refHeight);
  return ParseSkinPosition(line, parentRect, highRes, hidpi, refWidth, refHeight, &m_x, &m_y, &m_width,
                           &m_height, &m_textFormat);
}

bool CSkinObjectPlaceholder::Parse(CSkinLineReader*, int phase, const wchar_t* line, const wchar_t*,
                                   RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference,
                                   int&) {
  // The view below can't be built from a null pointer, so a missing line is treated as an empty
  // one.
  if (!line) line = L"";
  const std::wstring_view text(line);
  // Drops the result on purpose of line counting: for the kinds that call it, a malformed position
  // line still uses up its phase.
  auto position = [&] { return ParsePosition(line, parentRect, highRes, hidpi, reference); };
  switch (m_kind) {
    case kSkinKindTime:  // the keyword line, position, style
      if (phase == 1) position();
      if (phase == 2) ParseTextStyle(line, &m_style);
      return phase < 2;
    // Four lines are taken, phases 0 to 3; the last is consumed without being applied.
    case kSkinKindText:  // text, position, style, a fourth line
      if (phase == 1) position();
      if (phase == 2) ParseTextStyle(line, &m_style);
      return phase < 3;
    case kSkinKindSelectCurrent:  // the step line
    case kSkinKindSkipFirstForecast:
    case kSkinKindLocation:
      return false;
    // An end marker has no steps line, so it finishes at phase 0; any other keyword line asks for
    // one more.
    case kSkinKindSelectForecast:  // the keyword line, then the steps unless it ends a block
      if (phase == 0)
        return text.find(L";FORECAST-HOURLY-END") == std::wstring_view::npos &&
               text.find(L";FORECAST-END") == std::wstring_view::npos;
      return false;
    case kSkinKindSelectHistorical:
      if (phase == 0) return text.find(L";HISTORICAL-END") == std::wstring_view::npos;
      return false;
    // A touch-only object has no child file line, so everything moves up by one: position at phase
    // 0 and command at phase 1, instead of 1 and 2.
    case kSkinKindSubViewWithTouch:  // child file, position, command; ;TOUCH starts at the position
      if (phase == (m_touchOnly ? 0 : 1)) position();
      return phase < (m_touchOnly ? 1 : 2);
    case kSkinKindImage:  // name, position, options
      if (phase == 1) position();
      return phase < 2;
    case kSkinKindGraph:  // specification, position
    case kSkinKindDraw:   // options, position
      if (phase == 1) position();
      return phase < 1;
    case kSkinKindCustom:  // the keyword line, position
      if (phase == 1) position();
      return phase < 1;
    // Phases 1 to 4 use slots 0, 1, 2 and 2. A line that is not a position fills its slot, while a
    // position leaves it open. If phase 3 was an image line, slot 2 is filled and phase 4 ends the
    // object whatever it holds; if phase 3 was a position, phase 4 may still be followed by a call
    // at phase 5, which returns false.
    case kSkinKindCommand: {  // the keyword line, then up to four position or image lines
      if (phase == 0) return true;
      if (phase > 4) return false;
      bool& filled = m_imageSlotFilled[std::min(phase - 1, 2)];
      if (ParsePosition(line, parentRect, highRes, hidpi, reference)) return !filled;
      if (filled) return false;
      filled = true;
      return true;
    }
    default:
      return false;
  }
}

void CSkinObjectPlaceholder::Paint(HDC, RECT&, RECT*, const SYSTEMTIME&, const SYSTEMTIME&, CWeatherForecast*,
                                   CWeatherRecord*, CSkinCursor*, bool, bool, bool, bool, CTouchRegionList*,
                                   bool, bool, bool) {}

void CSkinObjectPlaceholder::Dump(int number) {
  Log(L"Object #%d: %s: position %d,%d  size %d %d", number, KindName(m_kind), m_x, m_y, m_width, m_height);
}

// The prefix tells a ";TOUCH" object from one with a child skin, as both report the same kind.
std::wstring CSkinObjectPlaceholder::DescribeSettings() const {
  return (m_touchOnly ? L"touch " : L"") + CSkinObject::DescribeSettings();
}
