/*
 * Asks the current view for its title, subtitle and icons and paints them over a white background
 * with a line at the bottom. The view is asked before anything is painted, so a refusal leaves the
 * target untouched. The icons come first because their indexes decide the text margins, and both
 * texts are then measured and drawn with the same font.
 */
#include "shell/title_bar.h"

#include "core/connection_state.h"
#include "core/nimbrel_options.h"
#include "graphics/image_file_drawing.h"
#include "graphics/my_font.h"
#include "graphics/resource_ids.h"
#include "graphics/resource_library.h"
#include "platform/win/winuser.h"
#include "shell/paint.h"
#include "shell/view_list.h"
#include "views/nb_console_view.h"
#include "views/view_drawing.h"

namespace {

constexpr float kTitleFontCode = -8;
constexpr int kTitleFontWeight = 700;
constexpr int kLeftIconCentrePx = 10;
constexpr int kRightIconCentrePx = 7;
constexpr int kMarginWithIconPx = 20;
constexpr int kMarginWithRightIconPx = 14;
constexpr int kMarginPx = 4;
constexpr int kTitleGapPx = 10;
constexpr int kMeasureBox = 1000;
constexpr UINT kTitleFormat = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
constexpr UINT kSubtitleFormat = DT_SINGLELINE | DT_VCENTER | DT_RIGHT;

// Measures with the font selected in dc, so the title font must be in place before the call. The
// box is only a starting value; DT_CALCRECT fits it to the text.
int MeasuredWidth(HDC dc, const wchar_t* text) {
  RECT box{0, 0, kMeasureBox, kMeasureBox};
  DrawTextW(dc, text, -1, &box, DT_SINGLELINE | DT_CALCRECT);
  return box.right - box.left;
}

void DrawLeftIcon(HDC dc, const RECT& rect, const CSharedString& file, int id) {
  const POINT centre{rect.left + ScaleX(kLeftIconCentrePx), rect.top + (rect.bottom - rect.top) / 2};
  // A file that is missing or cannot be drawn falls back to the resource, and an id of 0 or less
  // draws no icon.
  if (!file.IsEmpty() && PathExists(file) && DrawImageFileCentred(file, dc, centre)) return;
  if (id > 0) DrawResourceImage(dc, centre.x, centre.y, id, false);
}

}  // namespace

bool DrawTitleBar(HDC dc, const RECT& rect) {
  // Cleared first so that an early return does not leave the last view's value, which the minute
  // timer reads to decide whether to drop the title buffer.
  g_titleShowsTime = false;
  CNBConsoleView* view = CurrentView();
  if (view == nullptr) return false;
  CSharedString title, subtitle, iconFile;
  bool showsTime = false;
  int iconIndex = -1;
  int rightIconIndex = -1;
  if (!view->GetTitle(g_curItem, title, subtitle, showsTime, iconIndex, iconFile, rightIconIndex))
    return false;
  g_titleShowsTime = showsTime;

  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawSeparatorLine(dc, rect.bottom, rect.left, rect.right, GetSysColor(COLOR_GRAYTEXT));
  DrawLeftIcon(dc, rect, iconFile, iconIndex);
  if (rightIconIndex > 0) {
    DrawResourceBitmap(dc, rect.right - ScaleX(kRightIconCentrePx), rect.top + (rect.bottom - rect.top) / 2,
                       rightIconIndex, false, NB_BITMAP_KEY_RED);
  }

  TMyFont font(dc, kTitleFontCode, kTitleFontWeight);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  RECT text = rect;
  text.left += iconIndex > 0 ? ScaleX(kMarginWithIconPx) : ScaleX(kMarginPx);
  text.right -= rightIconIndex > 0 ? ScaleX(kMarginWithRightIconPx) : ScaleX(kMarginPx);
  DrawTextW(dc, title, -1, &text, kTitleFormat);
  if (!subtitle.IsEmpty()) {
    // A subtitle that does not fit beside the title is cut off at the right, never drawn over it.
    const int spare = (text.right - text.left - ScaleX(kTitleGapPx)) - MeasuredWidth(dc, subtitle) -
                      MeasuredWidth(dc, title);
    // Subtracting a negative value moves the right edge outwards. With 200 pixels of room, a gap
    // of 10, a title of 120 and a subtitle of 90, spare is -20, the edge moves to 220 and the
    // right-aligned subtitle starts at 130, 10 after the title.
    if (spare < 0) text.right -= spare;
    DrawTextW(dc, subtitle, -1, &text, kSubtitleFormat);
  }
  return true;
}
