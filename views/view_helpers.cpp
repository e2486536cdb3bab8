/*
 * Draws the small building blocks of the views with plain GDI calls and makes the off-screen
 * pictures they blit. The drawing routines work straight on the caller's DC and put its text
 * colour back before returning. The two picture routines share one pattern: empty the slot, build
 * the new picture under a unique_ptr, and hand it to the slot only when it is complete. A failure
 * on the way therefore leaves no half-made picture and no pointer to a deleted one.
 */
#include "views/view_helpers.h"

#include <memory>
#include <new>

#include "core/language.h"
#include "core/nimbrel_options.h"
#include "graphics/alpha_image.h"
#include "graphics/my_font.h"
#include "graphics/my_hdc.h"
#include "graphics/resource_library.h"
#include "platform/gdi/scoped_gdi.h"
#include "platform/res/res.h"
#include "platform/sys/wcrt.h"
#include "platform/win/winuser.h"

namespace {

constexpr int kLabelWrapPx = 60;
constexpr int kLabelMeasureHeightPx = 300;
constexpr int kMeasureBox = 1000;
constexpr int kMeasureBoxHeight = 100;
constexpr int kSampleChars = 1024;

// Replaces the slot's picture.
void StorePicture(TMyHdc** slot, TMyHdc* picture) {
  // Deleting null does nothing, so an empty slot is accepted, and passing a null picture simply
  // empties the slot.
  delete *slot;
  *slot = picture;
}

}  // namespace

void DrawFrameRect(HDC dc, const RECT& rect, COLORREF colour) {
  plat::ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, ScaleX(1), colour));
  // Declared after the pen and so destroyed before it; GDI objects should not be deleted while
  // still selected in a DC.
  plat::SelectedObject withPen(dc, pen.Get());
  // Polyline does not close a figure by itself, so the first corner is repeated as the fifth
  // point.
  const POINT corners[] = {{rect.left, rect.top},
                           {rect.right, rect.top},
                           {rect.right, rect.bottom},
                           {rect.left, rect.bottom},
                           {rect.left, rect.top}};
  Polyline(dc, corners, 5);
}

void DrawLabelValue(HDC dc, const RECT& rect, const wchar_t* caption, const wchar_t* value, int captionWidth,
                    bool greyed, int topMargin, bool selected) {
  const bool centred = captionWidth < 0;
  // For a rectangle at 0,0 of 200 x 40 at 96 dpi, a negative captionWidth gives a column of 20:
  // the caption runs from 1 to 19 and the value from 23 to 198.
  const int width = centred ? (rect.bottom - rect.top) / 2 : captionWidth;
  RECT captionRect{rect.left + 1, rect.top + 1 + topMargin, rect.left + 1 + width - ScaleX(2), rect.bottom};
  const COLORREF entry = GetTextColor(dc);
  SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : kViewGreyText);
  if (caption != nullptr) {
    DrawTextW(dc, caption, -1, &captionRect, centred ? DT_CENTER | DT_WORDBREAK : DT_RIGHT | DT_SINGLELINE);
  }
  // Greyed wins over selected, so a greyed value stays grey even in a highlighted row.
  SetTextColor(dc, greyed     ? kViewGreyText
                   : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                              : GetSysColor(COLOR_WINDOWTEXT));
  RECT valueRect{captionRect.right + ScaleX(4), captionRect.top, rect.right - ScaleX(2), captionRect.bottom};
  if (value != nullptr)
    DrawTextW(dc, value, -1, &valueRect, centred ? DT_CENTER | DT_WORDBREAK : DT_WORDBREAK);
  SetTextColor(dc, entry);
}

void DrawBitmapItem(HDC dc, RECT* rect, int imageId, const wchar_t* text, bool greyed, UINT format,
                    COLORREF frameColour) {
  DrawFrameRect(dc, *rect, frameColour);
  CAlphaImage image;
  image.LoadFromResource(GetGraphicsResource(), imageId);
  const int x = rect->left + ScaleX(2);
  // Half the cell less half the image: a 16 px image in a cell from 10 to 50 starts at 10 + 20 - 8
  // = 22.
  const int y = rect->top + (rect->bottom - rect->top) / 2 - (image.height >> 1);
  image.DrawAlpha(dc, x, y);
  rect->left = (format & DT_RIGHT) != 0 ? x : x + image.width + ScaleX(4);
  image.Clear();
  if (text == nullptr || *text == L'\0') return;
  // Both edges shift together, so the text keeps its width; at 96 dpi the gap after the image
  // becomes 3 px instead of 4.
  rect->left -= ScaleX(1);
  rect->right -= ScaleX(1);
  const COLORREF previous = SetTextColor(dc, greyed ? kViewGreyText : RGB(0, 0, 0));
  DrawTextW(dc, text, -1, rect, format);
  SetTextColor(dc, previous);
}

void CreateLabelBitmap(HDC reference, TMyHdc** slot, const wchar_t* text, bool bright) {
  if (slot == nullptr) return;
  // The picture's size comes from the font selected on the reference DC, but the text is later
  // drawn in the small font made below. The caller should have a matching font selected, or
  // wrapping and fit will differ.
  RECT measured{0, 0, ScaleX(kLabelWrapPx), ScaleY(kLabelMeasureHeightPx)};
  DrawTextW(reference, text, -1, &measured, DT_CALCRECT | DT_WORDBREAK);
  // Emptied before anything is allocated, so the early return below leaves null in the slot.
  StorePicture(slot, nullptr);
  const int width = measured.right - measured.left + ScaleX(4);
  const int height = measured.bottom - measured.top + ScaleY(2);
  auto picture = std::unique_ptr<TMyHdc>(new (std::nothrow) TMyHdc());
  if (!picture || !picture->Create(reference, width, height, false)) return;
  HDC dc = picture->hdc;
  SetBkMode(dc, TRANSPARENT);
  const RECT all{0, 0, width, height};
  {
    plat::ScopedGdiObject<HBRUSH> frame(CreateSolidBrush(bright ? RGB(255, 255, 255) : RGB(0, 0, 0)));
    FillRect(dc, &all, frame.Get());
  }
  // Text measured as 40 x 26 gives a 44 x 28 picture at 96 dpi; this rectangle is then 42 x 26,
  // which leaves one spare pixel on either side of the text.
  RECT inner{ScaleX(1), ScaleY(1), width - ScaleX(1), height - ScaleY(1)};
  {
    plat::ScopedGdiObject<HBRUSH> fill(CreateSolidBrush(bright ? kLabelInnerBright : kLabelInnerDark));
    FillRect(dc, &inner, fill.Get());
  }
  TMyFont font(dc, g_isHighDpi ? -6.0f : -7.0f, FW_NORMAL);
  const COLORREF previous = SetTextColor(dc, GetSysColor(bright ? COLOR_WINDOWTEXT : COLOR_HIGHLIGHTTEXT));
  DrawTextW(dc, text, -1, &inner, DT_CENTER | DT_WORDBREAK);
  SetTextColor(dc, previous);
  font.Release();
  *slot = picture.release();
}

bool LoadBitmapResourceToHdc(HDC reference, TMyHdc** slot, int bitmapId) {
  if (slot == nullptr) return false;
  StorePicture(slot, nullptr);
  HMODULE library = GetGraphicsResource();
  if (library == nullptr) return false;
  try {
    HBITMAP bitmap = LoadBitmapW(library, MAKEINTRESOURCEW(static_cast<WORD>(bitmapId)));
    if (bitmap == nullptr) {
      auto blank = std::unique_ptr<TMyHdc>(new (std::nothrow) TMyHdc());
      // If even the blank picture cannot be made, the slot stays null.
      if (blank && blank->Create(reference, 1, 1, true, RGB(255, 255, 255))) *slot = blank.release();
      return false;
    }
    plat::ScopedGdiObject<HBITMAP> owned(bitmap);
    plat::ScopedDC source(CreateCompatibleDC(reference));
    // Last declared, first destroyed: the bitmap leaves the source DC before that DC and the
    // bitmap itself are deleted.
    plat::SelectedObject withBitmap(source.Get(), bitmap);
    BITMAP size{};
    // The picture takes the bitmap's own size, so the copy below is one to one without stretching.
    GetObjectW(bitmap, sizeof(size), &size);
    auto picture = std::unique_ptr<TMyHdc>(new (std::nothrow) TMyHdc());
    if (!picture || !picture->Create(reference, size.bmWidth, size.bmHeight, false)) return false;
    BitBlt(picture->hdc, 0, 0, size.bmWidth, size.bmHeight, source.Get(), 0, 0, SRCCOPY);
    *slot = picture.release();
    return true;
  } catch (...) {
    // The slot is still null here, because it is filled only after the last step that can fail.
    return false;
  }
}

int MeasureColumnWidth(HDC dc, const wchar_t* title, int stringId, const wchar_t* fallback) {
  int width = 0;
  RECT box{0, 0, kMeasureBox, kMeasureBoxHeight};
  if (title != nullptr && DrawTextW(dc, title, -1, &box, DT_CALCRECT) != 0) {
    width = box.right - box.left + ScaleX(8);
  }
  wchar_t sample[kSampleChars] = {};
  // An id below 1 is never looked up; it goes straight to the fallback, as does a string that
  // cannot be loaded.
  const bool loaded = stringId >= 1 && LoadStringRes(static_cast<UINT>(stringId), sample, kSampleChars);
  if (!loaded && fallback != nullptr) plat::CopyBounded(sample, kSampleChars, fallback);
  // DrawTextW has overwritten the box with the title's size, so it is reset before the sample is
  // measured.
  box = RECT{0, 0, kMeasureBox, kMeasureBoxHeight};
  // The sample counts only when it is wider: at 96 dpi a title of 50 px and a sample of 70 px give
  // 58, then 78, and 82 is returned. With neither measured, the result is just the final 4 px.
  if (DrawTextW(dc, sample, -1, &box, DT_CALCRECT) != 0 && box.right - box.left + ScaleX(8) > width) {
    width = box.right - box.left + ScaleX(8);
  }
  return width + ScaleX(4);
}
