/*
 * Supplies what the object kinds share: the test whether a rectangle may paint, the font's
 * lifetime, text drawing, the object index and the log. Text is drawn in the order PrepareFont,
 * DrawText, DeleteFont, because DrawText does nothing while m_font is null. Positions stay
 * relative in the object and are added to the origin handed to each call. The index is built by
 * asking the owning object for its own index, and so on outwards, and is then cached.
 */
#include "skin/skin_object.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <new>

#include "core/debug_log.h"
#include "core/nimbrel_options.h"
#include "graphics/my_font.h"
#include "graphics/styled_text.h"
#include "platform/sys/wformat.h"
#include "skin/skin_geometry.h"
#include "skin/skin_layout.h"

namespace {

// IntersectRect's answer: both rectangles non-empty and sharing at least one pixel.
bool Overlaps(const RECT& a, const RECT& b) {
  // Right and bottom edges are exclusive, so rectangles that only touch do not overlap: a right
  // edge of 10 against a left edge of 10 tests 10 < 10.
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

}  // namespace

CSkinObject::CSkinObject(CSkinLayout* owner, int skinLine) : m_skinLine(skinLine), m_owner(owner) {}

CSkinObject::~CSkinObject() { DeleteFont(); }

bool CSkinObject::HasObjectIndex(int index) { return index == GetObjectIndex(); }

bool CSkinObject::CanPaintAt(const RECT& origin, RECT* clip, bool update, bool log) {
  RECT rect;
  rect.left = origin.left + m_x;
  rect.top = origin.top + m_y;
  // An unset width of -9999 becomes 0 here, and the base CanPaintHere then refuses the rectangle
  // as empty unless the kind is Draw or Image.
  rect.right = rect.left + std::max(m_width, 0);
  rect.bottom = rect.top + m_height;
  return CanPaintHere(rect, origin, clip, update, log);
}

bool CSkinObject::CanPaintHere(const RECT& rect, const RECT&, RECT* clip, bool update, bool log) {
  const int kind = GetType();
  if (kind == kSkinKindDraw) return true;
  if ((rect.right == rect.left || rect.bottom == rect.top) && kind != kSkinKindImage) {
    if (log)
      Log(L"CanPaintHere - NO! Width and/or height is zero (%d %d %d %d)", rect.left, rect.top, rect.right,
          rect.bottom);
    return false;
  }
  if (clip && clip->left != 0 && clip->top != 0 && clip->right != 0 && clip->bottom != 0) {
    // With clip 10,10,50,50 the rectangle 40,40,60,60 is refused and clip stays as it is. The
    // rectangle 50,50,60,60 shares no pixel with it and passes; with update, clip is zeroed, so
    // the next rectangle admitted with update is stored there.
    if (Overlaps(rect, *clip)) {
      if (log)
        Log(L"CanPaintHere - NO! Out of bounds (Rect = %d %d %d %d - out of bounds = %d %d %d %d)", rect.left,
            rect.top, rect.right, rect.bottom, clip->left, clip->top, clip->right, clip->bottom);
      return false;
    }
    if (update) *clip = RECT{0, 0, 0, 0};
    return true;
  }
  if (update && clip) *clip = rect;
  return true;
}

bool CSkinObject::PrepareFont(HDC dc, const RECT& origin, RECT*, bool debugObjects) {
  DeleteFont();
  // When memory runs out m_font stays null and the result is still true; DrawText then draws
  // nothing.
  m_font = new (std::nothrow) TMyFont(dc, m_style.size, m_style.weight, m_style.face, m_style.angle,
                                      m_style.italic, m_style.underline, &m_keptFont);
  if (debugObjects) {
    const RECT rect{origin.left + m_x, origin.top + m_y, origin.left + m_x + std::max(m_width, 0),
                    origin.top + m_y + m_height};
    DrawRectOutline(dc, rect, 0x000000);
  }
  return true;
}

void CSkinObject::DeleteFont() {
  delete m_font;
  // Clearing the pointer lets the painter, PrepareFont and the destructor each call this without
  // deleting the font twice.
  m_font = nullptr;
}

void CSkinObject::DrawText(HDC dc, const RECT& origin, const wchar_t* text, bool isToday) {
  if (!m_font || !text) return;
  RECT rect{origin.left + m_x, origin.top + m_y, 0, 0};
  if (m_width < 0) {
    // Adding 48, half of 96, rounds to the nearest pixel: at 144 dpi the box is (144000 + 48) / 96
    // = 1500 wide. A zero g_dpiBase leaves the 1000 unscaled.
    const int boxWidth = g_dpiBase > 0 ? (1000 * g_dpiX + 48) / 96 : 1000;
    const int boxHeight = g_dpiBase > 0 ? (1000 * g_dpiY + 48) / 96 : 1000;
    // DT_CALCRECT draws nothing and rewrites box to the text's extent. Only its width and height
    // are taken over, so the text stays anchored at the object's position.
    RECT box{rect.left, rect.top, rect.left + boxWidth, rect.top + boxHeight};
    ::DrawTextW(dc, text, -1, &box, m_textFormat | DT_CALCRECT);
    rect.right = rect.left + (box.right - box.left);
    rect.bottom = rect.top + (box.bottom - box.top);
  } else {
    rect.right = rect.left + m_width;
    rect.bottom = rect.top + m_height;
  }
  DrawStyledText(dc, rect, text, m_style, m_textFormat, isToday);
}

std::wstring CSkinObject::DescribeSettings() const {
  if (m_parsedLines.empty()) return {};
  std::wstring out = L"lines";
  for (const std::wstring& line : m_parsedLines) out += plat::FormatString(L" \"%s\"", line.c_str());
  return out;
}

void CSkinObject::KeepParsedLine(const wchar_t* line) {
  // A null line is kept as an empty one and uses up a place like any other.
  if (m_parsedLines.size() < kKeptLines) m_parsedLines.emplace_back(line ? line : L"");
}

int CSkinObject::GetObjectIndex() {
  if (m_objectIndexKnown) return m_objectIndex;
  std::uint32_t index = static_cast<std::uint32_t>(m_skinLine);
  if (m_owner) {
    CSkinObject* owning = m_owner->m_owningObject;
    const std::uint32_t factor =
        static_cast<std::uint32_t>(owning ? owning->GetObjectIndex() : m_owner->GetDepth());
    index += 256u * factor;
  }
  m_objectIndex = static_cast<int>(index);
  // Known is a flag of its own because the wrapping sum can give any int, -1 included.
  m_objectIndexKnown = true;
  return m_objectIndex;
}

void CSkinObject::Log(const wchar_t* format, ...) const {
  if (!g_options.Debug || !format) return;
  va_list args;
  va_start(args, format);
  const std::wstring text = plat::FormatStringV(format, args);
  va_end(args);
  const int depth = m_owner ? std::min(m_owner->GetDepth(), 20) : 0;
  // Four blanks a level, up to 45: depth 11 gives 44, depth 12 and beyond 45. Limiting the depth
  // first keeps the multiplication small.
  const std::wstring indent(static_cast<size_t>(std::min(4 * depth, 45)), L' ');
  ::Log(L"%d: %s%s", m_skinLine, indent.c_str(), text.c_str());
}

std::wstring CSkinObject::DescribeBase() const {
  std::wstring out = plat::FormatString(L"at %d,%d size %d %d", m_x, m_y, m_width, m_height);
  if (m_textFormat != 0) out += plat::FormatString(L" format 0x%X", m_textFormat);
  const CSkinTextStyle def;
  const CSkinTextStyle& s = m_style;
  std::wstring style;
  if (!s.face.IsEmpty()) style += plat::FormatString(L" face \"%s\"", s.face.GetBuffer());
  if (s.size != def.size) style += plat::FormatString(L" size %.2f", static_cast<double>(s.size));
  if (s.weight != def.weight) style += plat::FormatString(L" weight %d", s.weight);
  if (s.upperCase) style += L" upper";
  if (s.lowerCase) style += L" lower";
  if (s.italic) style += L" italic";
  if (s.underline) style += L" underline";
  if (s.shadow) style += L" shadow";
  if (s.glow) style += plat::FormatString(L" glow 0x%06X", s.glowColour);
  if (s.glowExpand != def.glowExpand) style += plat::FormatString(L" glowexpand %d", s.glowExpand);
  if (s.colour != def.colour) style += plat::FormatString(L" colour 0x%06X", s.colour);
  if (s.today) style += L" today";
  if (s.angle != def.angle) style += plat::FormatString(L" angle %d", s.angle);
  if (!style.empty()) out += L" style" + style;
  return out;
}
