/*
 * Draws one string in layers, shadow first, then glow, then the main text, because each DrawTextW
 * paints over the one before.
 */
#include "graphics/styled_text.h"

#include <string>

#include "core/nimbrel_options.h"
#include "platform/sys/wcrt.h"

namespace {

void DrawAt(HDC hdc, const std::wstring& text, const RECT& rect, int dx, int dy, UINT format) {
  RECT moved{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
  DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &moved, format);
}

}  // namespace

void DrawStyledText(HDC hdc, const RECT& rect, const wchar_t* text, const CSkinTextStyle& style, UINT format,
                    bool isToday) {
  // A null text becomes an empty string, since constructing a wstring from null is undefined.
  std::wstring copy = text != nullptr ? text : L"";
  if (style.upperCase) {
    for (wchar_t& c : copy) c = static_cast<wchar_t>(plat::ToUpperChar(c));
  } else if (style.lowerCase) {
    for (wchar_t& c : copy) c = static_cast<wchar_t>(plat::ToLowerChar(c));
  }
  // Without a glow colour the effect uses the complement of the text colour: 0x0000FF gives
  // 0xFFFF00.
  const COLORREF effect =
      style.glowColour != CSkinTextStyle::kNoColour ? style.glowColour : (0xFFFFFFu & ~style.colour);
  const COLORREF original = GetTextColor(hdc);

  if (style.shadow) {
    SetTextColor(hdc, effect);
    // One pixel per 96 dpi, rounded to nearest: 144 dpi gives 192 / 96 = 2.
    const int dx = g_dpiBase >= 1 ? (g_dpiX + 48) / 96 : 1;
    const int dy = g_dpiBase >= 1 ? (g_dpiY + 48) / 96 : 1;
    DrawAt(hdc, copy, rect, dx, dy, format);
  }
  if (style.glow) {
    SetTextColor(hdc, effect);
    const int e = style.glowExpand;
    // An expansion of 1 makes 3 x 3 = 9 draws; a negative one makes none.
    for (int dx = -e; dx <= e; ++dx) {
      for (int dy = -e; dy <= e; ++dy) DrawAt(hdc, copy, rect, dx, dy, format);
    }
  }
  COLORREF main = style.colour;
  if (style.today) main = isToday ? kTodayTextColour : kNotTodayTextColour;
  SetTextColor(hdc, main);
  DrawAt(hdc, copy, rect, 0, 0, format);
  SetTextColor(hdc, original);
}
