/*
 * Lays the tabs out side by side in one off-screen bitmap and copies two pieces of it to the
 * screen, the fixed inset and the scrolled rest. Draw drops a bitmap that no longer fits the strip
 * or the selection, lets Build make a new one and then asks ScrollOffsetFor how far to scroll.
 * Build measures before it allocates, because the bitmap's width comes from the sum of the tab
 * widths. Measuring, drawing, scrolling and touch regions all walk the same views and skip those
 * that Usable rejects; a walk that skipped differently would shift every tab after it. The view
 * pointers are borrowed, so the strip must go before the views do.
 */
#include "shell/tab_strip.h"

#include <algorithm>

#include "core/connection_state.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/view_settings.h"
#include "graphics/image_file_drawing.h"
#include "graphics/my_font.h"
#include "graphics/my_hdc.h"
#include "graphics/resource_ids.h"
#include "graphics/resource_library.h"
#include "graphics/selected_icon_attributes.h"
#include "graphics/touch_region_list.h"
#include "platform/sys/wformat.h"
#include "shell/layout.h"
#include "views/nb_console_view.h"
#include "weatherdata/location_list.h"

CNBTabStrip* g_tabStrip = nullptr;

namespace {

constexpr float kFontCode = -8;
constexpr float kFontCodeHighDpi = -7;
constexpr int kFontWeight = 400;
constexpr int kCaptionBoxWidth = 200;
constexpr int kCaptionBoxHeight = 26;
constexpr int kCaptionMarginPx = 4;
constexpr int kIconOnlyMarginPx = 2;
constexpr int kIconWidth = 23;
constexpr int kIconWidthHighDpi = 34;
constexpr int kLastTabGapPx = 2;
// The caption's top below the icon with large tabs, in fixed pixels.
constexpr int kCaptionBelowIconTop = 20;
constexpr UINT kCaptionFormat = DT_SINGLELINE | DT_VCENTER | DT_CENTER;

DWORD ViewOptions() { return g_viewSettings.BXViewSettings; }
bool LargeTabs() { return (ViewOptions() & kViewOptionLargeTabs) != 0; }
bool TabCaptions() { return (ViewOptions() & kViewOptionTabCaptions) != 0; }

// The icon box of a tab whose left edge (after its separator) is x, in fixed pixels.
RECT IconBox(int x, bool highDpi) {
  // With x = 10 the normal box is {13, 3, 30, 23}, 17 by 20 pixels; the high-DPI box is 26 by 34.
  return highDpi ? RECT{x + 4, 4, x + 30, 38} : RECT{x + 3, 3, x + 20, 23};
}

// Adds half the size to the near edge, rounding down: {13, 3, 30, 23} gives (21, 13).
POINT Centre(const RECT& r) { return POINT{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2}; }

void DrawLine(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  // LineTo leaves out its end point, so callers pass the full width or height, one past the last
  // pixel.
  LineTo(dc, x1, y1);
}

}  // namespace

CNBTabStrip::~CNBTabStrip() {
  // Only the bitmap is owned; the views are not deleted here.
  FreeBitmap();
  count = 0;
}

void CNBTabStrip::FreeBitmap() {
  delete bitmap;
  bitmap = nullptr;
}

// Does not check the index; callers keep it from 0 to count - 1.
bool CNBTabStrip::Usable(int index, CWeatherForecast* location) const {
  return views[index] != nullptr && views[index]->HasContent(location, g_CurrentSelectedCity);
}

void CNBTabStrip::MeasureTab(HDC dc, int index, const wchar_t* caption, bool highDpi) {
  // A width of 0 means not yet measured, so a caption that changes later keeps its tab's old width
  // for the life of this strip.
  if (index < 0 || index >= kMaxViews || widths[index] != 0) return;
  int width = 0;
  if (TabCaptions()) {
    RECT box{0, 0, kCaptionBoxWidth, kCaptionBoxHeight};
    // DT_CALCRECT draws nothing and fits the box to the text, so a single line wider than the
    // starting 200 pixels still gets its full width. Without a caption, or on failure, the width
    // stays 0 and the icon's width is used below.
    if (caption != nullptr && DrawTextW(dc, caption, -1, &box, DT_SINGLELINE | DT_CALCRECT) != 0)
      width = (box.right - box.left) + ScaleX(kCaptionMarginPx);
  } else {
    width = ScaleX(kIconOnlyMarginPx);
  }
  int iconWidth = highDpi ? kIconWidthHighDpi : kIconWidth;
  // Large tabs double the icon's width. At normal DPI, if ScaleX changes nothing, the icon takes
  // 46: a 60-pixel caption counts as 64 with its margin, wins and gives 68, while a 30-pixel
  // caption counts as 34 and the tab is 46 wide.
  if (LargeTabs()) {
    iconWidth *= 2;
    // The caption sits below the icon: the wider of the two.
    if (TabCaptions())
      width = width > iconWidth ? width + ScaleX(kCaptionMarginPx) : iconWidth;
    else
      width = iconWidth;
  } else {
    width += iconWidth;
  }
  widths[index] = width;
}

void CNBTabStrip::Build(HDC dc, const RECT& stripRect, int selected, CWeatherForecast* location) {
  const bool highDpi = g_isHighDpi;
  const float fontCode = highDpi ? kFontCodeHighDpi : kFontCode;
  const int stripWidth = stripRect.right - stripRect.left;
  const int height = stripRect.bottom - stripRect.top;
  int total = inset;
  {
    // Must use the same font code and weight as the drawing font below, or the captions would not
    // match the measured widths.
    TMyFont measuring(dc, fontCode, kFontWeight);
    for (int i = 0; i < count; ++i) {
      if (!Usable(i, location)) continue;
      CSharedString caption;
      views[i]->GetTabLabel(caption);
      MeasureTab(dc, i, caption, highDpi);
      total += widths[i];
    }
  }
  // At least as wide as the strip, so the grey reaches its right end. A narrower bitmap would also
  // fail the width test in Draw and be built again at each paint.
  total = std::max(total, stripWidth);
  FreeBitmap();
  auto* strip = new TMyHdc(dc, total, height);
  // On failure bitmap stays null, so Draw copies nothing and the next Draw tries again.
  if (!strip->IsValid()) {
    delete strip;
    return;
  }
  bitmap = strip;
  HDC out = strip->hdc;
  TMyFont font(out, fontCode, kFontWeight);
  SetBkMode(out, TRANSPARENT);
  SetTextColor(out, RGB(0, 0, 0));
  HPEN pen = CreatePen(PS_SOLID, ScaleX(1), RGB(0, 0, 0));
  HGDIOBJ previousPen = SelectObject(out, pen);
  HBRUSH grey = CreateSolidBrush(kTabStripGrey);
  const RECT all{0, 0, total, height};
  FillRect(out, &all, grey);
  DeleteObject(grey);
  const int topLine = highDpi ? 1 : 0;
  DrawLine(out, 0, topLine, total, topLine);
  if (inset > 0) DrawLine(out, inset - ScaleX(1), 0, inset - ScaleX(1), height);

  // Starts on the inset's separator line, not after it. With inset 20, a scaled line of 1 and a
  // first width of 50, the separator is at 19, the tab fills 20 to 68, its own separator is at 69
  // and the next tab starts at 70.
  int x = inset - ScaleX(1);
  for (int i = 0; i < count; ++i) {
    if (!Usable(i, location)) continue;
    const int right = x + widths[i];
    x += 1;
    const RECT iconBox = IconBox(x, highDpi);
    // The highlight is part of the bitmap, which is why Draw has to rebuild when the selection
    // changes.
    if (i == selected) {
      const RECT tab{x, 0, right, height};
      FillRect(out, &tab, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    DrawLine(out, right, 0, right, height);
    if (TabCaptions()) {
      RECT captionBox{(LargeTabs() ? iconBox.left : iconBox.right) + 1,
                      LargeTabs() ? kCaptionBelowIconTop : 0, right, height};
      CSharedString caption;
      views[i]->GetTabLabel(caption);
      DrawTextW(out, caption, -1, &captionBox, kCaptionFormat);
    }
    DrawTabPicture(out, i, iconBox, highDpi);
    x = right;
  }
  // GDI does not delete a pen that is selected into a device context, so the previous one goes
  // back first.
  SelectObject(out, previousPen);
  DeleteObject(pen);
}

// Tries the sources in turn: the name as a file path, the chosen icon set, the default icon set,
// then the view's resource icon. A file that exists in the chosen set but fails to load leads
// straight to the resource, not to the default set.
void CNBTabStrip::DrawTabPicture(HDC dc, int index, const RECT& iconBox, bool highDpi) {
  CSharedString name;
  HBITMAP loaded = nullptr;
  if (views[index]->GetTabImageName(name) && !name.IsEmpty()) {
    if (PathExists(name) && DrawImageFileCentred(name, dc, Centre(iconBox))) return;
    // Added only after the direct path has been tried, so it affects both icon-set lookups but not
    // that path.
    if (highDpi) name += L"_vga";
    const wchar_t* folder = g_iconSetNormal.GetFolder();
    const std::wstring inSet = plat::FormatString(L"%s\\%s", folder, name.GetBuffer());
    if (*folder != L'\0' && PathExists(inSet.c_str())) {
      LoadDIBitmapFile(inSet.c_str(), &loaded);
    } else {
      const std::wstring inDefault =
          plat::FormatString(L"%s\\default\\%s%s", g_paths.IconPath, name.GetBuffer(), L".BMP");
      if (PathExists(inDefault.c_str())) LoadDIBitmapFile(inDefault.c_str(), &loaded);
    }
  }
  if (loaded != nullptr) {
    BITMAP info{};
    GetObjectW(loaded, sizeof info, &info);
    // Source and target sizes are equal, so the picture is not scaled to the icon box; green
    // pixels stay transparent.
    TransparentImage(dc, iconBox.left, iconBox.top, info.bmWidth, info.bmHeight, loaded, 0, 0, info.bmWidth,
                     info.bmHeight, NB_BITMAP_KEY_GREEN);
    DeleteObject(loaded);
    return;
  }
  int id = 0;
  if (!views[index]->GetTabIconId(id)) return;
  const POINT centre = Centre(iconBox);
  if (DrawResourceImage(dc, centre.x, centre.y, id, false)) return;
  DrawResourceBitmap(dc, iconBox.left, iconBox.top, id, true, NB_BITMAP_KEY_GREEN);
}

int CNBTabStrip::ScrollOffsetFor(int selected, int stripWidth, CWeatherForecast* location) const {
  int before = 0;
  // Sums the usable tabs to the left of the selected one, giving its left edge without the inset.
  for (int i = 0; i < selected && i < count; ++i) {
    if (Usable(i, location)) before += widths[i];
  }
  int offset = 0;
  // The last view in the list is aligned to the strip's right end. With 300 before it, width 80,
  // inset 20, strip 240 and a scaled gap of 2, the offset is 300 + 80 + 20 - 240 - 2 = 158.
  if (selected + 1 == count) {
    offset = before + widths[selected] + inset - stripWidth - ScaleX(kLastTabGapPx);
  } else {
    // Scrolls whole tabs away until the selected tab's left edge is within half a strip of the
    // offset. With a strip of 240, tabs of 60 and 240 before the selected one, the offset goes 60,
    // 120, 180 and stops there, since 240 < 180 + 120.
    for (int i = 0; i < selected && i < count; ++i) {
      if (!Usable(i, location)) continue;
      if (before < offset + stripWidth / 2) break;
      offset += widths[i];
    }
    // Never past the bitmap's end, however the loop ended.
    if (bitmap != nullptr && bitmap->width - offset < stripWidth)
      offset = bitmap->width - stripWidth - ScaleX(kLastTabGapPx);
  }
  // Negative when the tabs need less room than the strip, which then does not scroll.
  return std::max(offset, 0);
}

void CNBTabStrip::Draw(HWND, HDC dc, const RECT& stripRect, int selected, CWeatherForecast* location,
                       CTouchRegionList* touchRegions) {
  if (location == nullptr) return;
  const int stripWidth = stripRect.right - stripRect.left;
  const int height = stripRect.bottom - stripRect.top;
  // The bitmap may be wider than the strip but not narrower, while the height has to match
  // exactly.
  if (bitmap != nullptr && (bitmap->width < stripWidth || bitmap->height != height || builtFor != selected))
    FreeBitmap();
  builtFor = selected;
  if (bitmap == nullptr) Build(dc, stripRect, selected, location);
  if (bitmap == nullptr) return;

  // Has to follow Build, since it reads the measured widths and the bitmap's width.
  scrollOffset = ScrollOffsetFor(selected, stripWidth, location);
  drawnOffset = scrollOffset;
  // The inset is copied unscrolled so that the indicator's place stays put; with inset 20 and
  // offset 180, strip column 20 shows bitmap column 200.
  BitBlt(dc, stripRect.left, stripRect.top, inset, height, bitmap->hdc, 0, 0, SRCCOPY);
  BitBlt(dc, stripRect.left + inset, stripRect.top, stripWidth - inset, height, bitmap->hdc,
         inset + drawnOffset, 0, SRCCOPY);

  if (touchRegions == nullptr) return;
  // Repeats Build's walk, shifted by the scroll, so each region lies over its tab. With inset 20
  // and offset 180 the first tab starts at -160. The selected tab gets no region but still moves x
  // on.
  int x = inset - drawnOffset;
  for (int i = 0; i < count; ++i) {
    if (!Usable(i, location)) continue;
    const int right = x + widths[i];
    if (i != selected)
      touchRegions->AddRect(x, stripRect.top, right, stripRect.bottom, 0, -1, i, 0, 0, true, false);
    x = right;
  }
}

CNBTabStrip* MakeTabStrip() {
  auto* strip = new CNBTabStrip();
  strip->firstIndex = 0;
  // The explicit int makes min read the atomic count as a plain value; the cap keeps the copy
  // within the strip's arrays.
  strip->count = std::min<int>(g_viewCount, kMaxViews);
  for (int i = 0; i < strip->count; ++i) strip->views[i] = g_views[i];
  return strip;
}

void DeleteTabStrip() {
  // Deleting null does nothing, so callers need not check whether a strip exists.
  delete g_tabStrip;
  g_tabStrip = nullptr;
}
