/*
 * Draws a line, rectangle or circle, at full size or sized by data. Parse fills the fields in
 * phase 0 and takes the position later, so it has to run before Paint. Values and limits are kept
 * as expression text and worked out anew in Paint, where the resulting fraction shrinks the shape
 * or turns a needle. Paint finishes lines first, then shares one adjusted rectangle between the
 * other two shapes. A colour of -1 means that pen or brush is left out.
 */
#include "skin/skin_object_draw.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>

#include "core/nimbrel_options.h"
#include "graphics/translucent_shapes.h"
#include "platform/gdi/scoped_gdi.h"
#include "platform/sys/wformat.h"
#include "skin/skin_geometry.h"
#include "skin/skin_object_text.h"
#include "skin/skin_position.h"
#include "skin/skin_text_style.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The text after the first dash that follows the word, or null.
const wchar_t* AfterDash(const std::wstring& line, const wchar_t* word) {
  // A shortened word covers several spellings: PENCOLO finds both PENCOLOR- and PENCOLOUR-. The
  // result points into line, so it is good only while that string lives unchanged.
  const size_t at = line.find(word);
  if (at == std::wstring::npos) return nullptr;
  const size_t dash = line.find(L'-', at);
  return dash == std::wstring::npos ? nullptr : line.c_str() + dash + 1;
}

const wchar_t* RestAfter(const std::wstring& line, const wchar_t* wordWithDash) {
  const size_t at = line.find(wordWithDash);
  return at == std::wstring::npos ? nullptr : line.c_str() + at + std::wcslen(wordWithDash);
}

// Pen width scaled by the horizontal resolution, sign kept.
int ScaledPen(int width) {
  // Adding 48, half of 96, rounds to the nearest pixel: width 3 at 144 dpi gives (432 + 48) / 96 =
  // 5.
  const int magnitude = (std::abs(width) * g_dpiX + 48) / 96;
  return width < 0 ? -magnitude : magnitude;
}

}  // namespace

// Phase 0 reads the options and returns true; a later phase sets the position and returns false. A
// number that cannot be read leaves its field as it was.
bool CSkinObjectDraw::Parse(CSkinLineReader*, int phase, const wchar_t* line, const wchar_t*,
                            RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int&) {
  if (!line) line = L"";
  if (phase > 0) {
    ParseObjectPosition(this, line, parentRect, highRes, hidpi, reference);
    return false;
  }
  const std::wstring text(line);
  if (text.rfind(L"LINE", 0) == 0)
    m_shape = kLine;
  else if (text.rfind(L"CIRCLE", 0) == 0)
    m_shape = kCircle;
  bool today = false;
  if (const wchar_t* c = AfterDash(text, L"PENCOLO")) ParseSkinColour(c, &m_penColour, &today);
  if (const wchar_t* c = AfterDash(text, L"BRUSHCOLO")) ParseSkinColour(c, &m_brushColour, &today);
  int n = 0;
  if (const wchar_t* c = AfterDash(text, L"WIDTH"); c && plat::ScanW(c, L"%d", &n) == 1) m_penWidth = n;
  if (const wchar_t* c = AfterDash(text, L"LENGTH"); c && plat::ScanW(c, L"%d", &n) == 1)
    m_length = ScaleSkinX(n, highRes, hidpi);
  // Percent to the 0-255 scale: 50 becomes 127. Nothing is clamped, but Paint treats 255 and above
  // as opaque.
  if (const wchar_t* c = AfterDash(text, L"ALPHA"); c && plat::ScanW(c, L"%d", &n) == 1)
    m_alpha = n * 255 / 100;
  if (const wchar_t* r = RestAfter(text, L"VARIABLEMAX-")) m_valueMax = r;
  if (const wchar_t* r = RestAfter(text, L"VARIABLEMIN-")) m_valueMin = r;
  if (const wchar_t* r = RestAfter(text, L"ROTATIONMAX-")) m_angleMax = r;
  if (const wchar_t* r = RestAfter(text, L"ROTATIONMIN-")) m_angleMin = r;
  if (const wchar_t* r = RestAfter(text, L"VARIABLE-")) m_value = r;
  // Naming a direction replaces the default of growing up. When none of the four words follows,
  // the rest is kept as the expression that turns a line into a needle.
  if (const wchar_t* r = RestAfter(text, L"VARIABLEDIRECTION-")) {
    const std::wstring rest(r);
    m_growUp = rest.find(L"UP") != std::wstring::npos;
    m_growDown = rest.find(L"DOWN") != std::wstring::npos;
    m_growLeft = rest.find(L"LEFT") != std::wstring::npos;
    m_growRight = rest.find(L"RIGHT") != std::wstring::npos;
    if (!m_growUp && !m_growDown && !m_growLeft && !m_growRight) m_directionValue = r;
  }
  return true;
}

void CSkinObjectDraw::Paint(HDC dc, RECT& origin, RECT*, const SYSTEMTIME&, const SYSTEMTIME&,
                            CWeatherForecast* location, CWeatherRecord* record, CSkinCursor*, bool, bool,
                            bool, bool, CTouchRegionList*, bool, bool, bool) {
  auto value = [&](const CSharedString& e) { return GetTokenValue(this, e.GetBuffer(), location, record); };
  // A gauge needs the value and both limits; if one is missing, the fraction stays 1.
  const bool gauge = !m_value.IsEmpty() && !m_valueMax.IsEmpty() && !m_valueMin.IsEmpty();
  const float fraction =
      gauge ? NormalizeToRange(value(m_value), value(m_valueMax), value(m_valueMin), false) : 1.0f;
  int left = origin.left + m_x, top = origin.top + m_y;
  // A negative height is let through: a line then rises from its start, and the other shapes have
  // their edges swapped further down.
  int width = std::max(m_width, 0), height = m_height;
  const bool noPen = m_penColour == static_cast<COLORREF>(-1);
  const bool noBrush = m_brushColour == static_cast<COLORREF>(-1);

  if (m_shape == kLine) {
    if (noPen) return;
    int endX = left + width, endY = top + height;
    if (gauge) {
      endX = left + static_cast<int>(static_cast<float>(width) * fraction);
      endY = top + static_cast<int>(static_cast<float>(height) * fraction);
    } else if (!m_directionValue.IsEmpty() && m_length >= 0) {
      // The needle turns about the object's top-left point. Its length starts as -1, so without
      // LENGTH the plain line is drawn instead.
      const float d = value(m_directionValue);
      double angle = 0.0;
      if (!m_angleMax.IsEmpty() && !m_angleMin.IsEmpty()) {
        const float max = value(m_angleMax), min = value(m_angleMin);
        // Fraction 0 gives the minimum angle and 1 the maximum: limits 0 and 180 with fraction 0.5
        // give 90 degrees. Equal limits leave the needle pointing straight up.
        if (max != min)
          angle =
              ((max - min) * NormalizeToRange(d, value(m_valueMax), value(m_valueMin), max - min == 360.0f) +
               min) *
              kPi / 180.0;
      } else {
        angle = NormalizeToRange(d, value(m_valueMax), value(m_valueMin), false) * 2.0 * kPi;
      }
      // Angles run clockwise from the top and y grows downwards, hence the subtracted cosine.
      // Length 50 at 90 degrees ends 50 to the right, level with the pivot.
      endX = left + static_cast<int>(m_length * std::sin(angle));
      endY = top - static_cast<int>(m_length * std::cos(angle));
    }
    plat::ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, ScaledPen(m_penWidth), m_penColour));
    // Declared after the pen so that it is destroyed first; GDI wants a pen deselected before it
    // is deleted.
    plat::SelectedObject selected(dc, pen.Get());
    MoveToEx(dc, left, top, nullptr);
    LineTo(dc, endX, endY);
    return;
  }

  if (gauge) {
    // Growing one way holds the opposite edge still: height 100 at 0.25 growing up moves the top
    // down 75 and leaves 25. Up and down together shrink about the middle, moving the top by 37.
    // An axis with no direction keeps its full size.
    const int gh = static_cast<int>(static_cast<float>(height) * fraction);
    const int gw = static_cast<int>(static_cast<float>(width) * fraction);
    if (m_growUp && m_growDown) {
      top += (height - gh) / 2;
      height = gh;
    } else if (m_growUp) {
      top += height - gh;
      height = gh;
    } else if (m_growDown) {
      height = gh;
    }
    if (m_growLeft && m_growRight) {
      left += (width - gw) / 2;
      width = gw;
    } else if (m_growLeft) {
      left += width - gw;
      width = gw;
    } else if (m_growRight) {
      width = gw;
    }
  }
  RECT rect{left, top, left + width, top + height};
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  const int penWidth = ScaledPen(m_penWidth);

  if (m_shape == kRectangle) {
    if (!noBrush) {
      if (m_alpha >= 255) {
        plat::ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(m_brushColour));
        FillRect(dc, &rect, brush.Get());
      } else {
        FillRectTranslucent(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                            m_brushColour, m_alpha);
      }
    }
    if (!noPen && m_penWidth >= 1) {
      plat::ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, penWidth, m_penColour));
      plat::SelectedObject selected(dc, pen.Get());
      // Polyline does not fill, as Rectangle would with the selected brush, and does not close the
      // figure, hence the repeated first corner.
      const POINT points[5] = {{rect.left, rect.top},
                               {rect.right, rect.top},
                               {rect.right, rect.bottom},
                               {rect.left, rect.bottom},
                               {rect.left, rect.top}};
      Polyline(dc, points, 5);
    }
    return;
  }

  // Circle. Without a brush colour it is hollow.
  if (!noBrush && m_alpha < 255)
    DrawTranslucentEllipse(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                           m_brushColour, m_alpha);
  if (noPen || m_penWidth < 1) return;
  plat::ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, penWidth, m_penColour));
  // A solid brush is made just for an opaque fill. Otherwise the hollow stock brush keeps Ellipse
  // from painting over the translucent fill drawn above.
  plat::ScopedGdiObject<HBRUSH> solid(!noBrush && m_alpha >= 255 ? CreateSolidBrush(m_brushColour) : nullptr);
  plat::SelectedObject selectedPen(dc, pen.Get());
  plat::SelectedObject selectedBrush(
      dc, solid ? static_cast<HGDIOBJ>(solid.Get()) : GetStockObject(HOLLOW_BRUSH));
  const int mode = SetBkMode(dc, TRANSPARENT);
  Ellipse(dc, rect.left, rect.top, rect.right, rect.bottom);
  SetBkMode(dc, mode);
}

void CSkinObjectDraw::Dump(int number) {
  Log(L"Object #%d: Draw: position %d,%d  size %d %d", number, m_x, m_y, m_width, m_height);
}

