/*
 * Paints a white background, a picture and a centred, word-wrapped text, in one of two
 * arrangements picked by the height of the rectangle. A tall area has the picture above the text;
 * a short one has the picture at the left and the text beside it.
 */
#include "shell/loading_screen.h"

#include <algorithm>

#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/string_ids.h"
#include "graphics/my_font.h"
#include "graphics/resource_ids.h"
#include "graphics/resource_library.h"
#include "platform/sys/wcrt.h"
#include "platform/win/winuser.h"

namespace {

constexpr float kFontCode = -10;
constexpr int kTextChars = 256;
constexpr int kTallPx = 150;
constexpr int kPictureAbovePx = 80;
constexpr int kPictureLeftPx = 32;
constexpr int kPictureTopMinPx = 30;
constexpr int kTextBelowPicturePx = 30;
constexpr int kTallMarginPx = 1;
constexpr int kShortLeftPx = 50;
constexpr int kMeasureHeightPx = 1000;
constexpr int kUnmeasuredTopPx = 6;
constexpr UINT kTextFormat = DT_WORDBREAK | DT_CENTER;

}  // namespace

void DrawLoadingScreen(HDC dc, const RECT& rect) {
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  wchar_t text[kTextChars];
  if (!LoadStringRes(IDS_LOADING, text, kTextChars))
    plat::CopyBounded(text, kTextChars, L"Nimbrel loading...");
  TMyFont font(dc, kFontCode);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  const int height = rect.bottom - rect.top;
  const int half = height / 2;
  const bool tall = height > ScaleY(kTallPx);
  POINT picture = tall ? POINT{(rect.left + rect.right) / 2, rect.top + half - ScaleY(kPictureAbovePx)}
                       : POINT{rect.left + ScaleX(kPictureLeftPx), rect.top + half};
  // Keeps the picture off the top edge: unscaled, a height of 200 gives 100 - 80 = 20, which is
  // raised to 30, and the text then starts at 60.
  picture.y = std::max<LONG>(picture.y, ScaleY(kPictureTopMinPx));
  RECT box{rect.left + (tall ? ScaleX(kTallMarginPx) : ScaleX(kShortLeftPx)), 0,
           rect.right - ScaleX(kTallMarginPx), rect.bottom};
  if (tall) {
    box.top = picture.y + ScaleY(kTextBelowPicturePx);
  } else {
    RECT measured{box.left, 0, box.right, ScaleY(kMeasureHeightPx)};
    // DT_CALCRECT draws nothing and only shrinks the rectangle to the wrapped text, so a text 32
    // high in a height of 100 starts at 50 - 16 = 34.
    box.top = DrawTextW(dc, text, -1, &measured, kTextFormat | DT_CALCRECT) != 0
                  ? rect.top + half - (measured.bottom - measured.top) / 2
                  : rect.top + ScaleY(kUnmeasuredTopPx);
  }
  DrawTextW(dc, text, -1, &box, kTextFormat);
  DrawResourceImage(dc, picture.x, picture.y, IDR_LOADING, false);
  // Drawn again after the picture, so the text lies on top where the two overlap.
  DrawTextW(dc, text, -1, &box, kTextFormat);
}
