/*
 * Draws alert events as framed banners in off-screen bitmaps and tracks which one is current.
 * ShowNextAlertPopup copies the event to show, has RenderEventBanner paint it, and stores the
 * result through ReplaceBanner, which keeps the preceding bitmap as well. DismissAlertPopup
 * deletes the event and moves its banner to the previous slot. The globals own both bitmaps until
 * FreeAlertPopupBitmaps deletes them.
 */
#include "shell/alert_popup.h"

#include <string>

#include "core/nimbrel_options.h"
#include "graphics/my_font.h"
#include "graphics/my_hdc.h"
#include "platform/win/winuser.h"
#include "shell/paint.h"

TMyHdc* g_alertPopupBitmap = nullptr;
TMyHdc* g_prevAlertPopupBitmap = nullptr;
// Set to -1 by ShowNextAlertPopup when no event is left to show.
int g_alertEventId = -1;

namespace {

constexpr float kFontCode = -8;
constexpr int kFontWeight = 400;
constexpr int kRightMarginPx = 10;
constexpr int kLeftPx = 20;
constexpr int kTopPx = 2;
constexpr int kMeasureMarginPx = 16;
constexpr int kMeasureHeight = 9999;
constexpr int kHeightMarginPx = 8;
constexpr int kFramePx = 2;
constexpr COLORREF kFrameRed = RGB(255, 0, 0);
constexpr COLORREF kBannerYellow = RGB(252, 246, 221);
constexpr UINT kTextFormat = DT_WORDBREAK | DT_WORD_ELLIPSIS;

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// Takes ownership of banner, which may be null to leave no current one. The outgoing bitmap
// survives until the next replacement.
void ReplaceBanner(TMyHdc* banner) {
  delete g_prevAlertPopupBitmap;
  g_prevAlertPopupBitmap = g_alertPopupBitmap;
  g_alertPopupBitmap = banner;
}

}  // namespace

POINT AlertPopupOrigin(const RECT& viewRect) {
  return POINT{viewRect.left + ScaleX(kLeftPx), viewRect.top + ScaleY(kTopPx)};
}

// Returns a bitmap the caller owns, or null when the id is gone, the view is too narrow or the
// bitmap is invalid.
TMyHdc* RenderEventBanner(CNotificationSlots& events, HDC dc, const RECT& rect, int id) {
  // event points into a slot, not to a copy, so the lock is held until return.
  CNotificationEventsLock lock(events);
  const CNotificationEvent* event = nullptr;
  for (const auto& slot : events.slots) {
    if (slot != nullptr && slot->id == id) {
      event = slot.get();
      break;
    }
  }
  if (event == nullptr) return nullptr;
  const int width = (rect.right - ScaleX(kRightMarginPx)) - ScaleX(kLeftPx) - rect.left;
  if (width <= 0) return nullptr;
  const std::wstring text =
      std::wstring(GetEventCaption(event).GetBuffer()) + L"\n" + event->text.GetBuffer();

  // Measured narrower than it is drawn: if scaling changed nothing, a 240 wide view gives width
  // 210, measured at 194 and drawn at 203.
  RECT measured{0, 0, width - ScaleX(kMeasureMarginPx), kMeasureHeight};
  {
    TMyFont font(dc, kFontCode, kFontWeight);
    DrawTextW(dc, text.c_str(), -1, &measured, kTextFormat | DT_CALCRECT);
  }
  const int height = (measured.bottom - measured.top) + ScaleY(kHeightMarginPx);

  auto* banner = new TMyHdc(dc, width, height);
  if (!banner->IsValid()) {
    delete banner;
    return nullptr;
  }
  HDC out = banner->hdc;
  SetTextColor(out, RGB(0, 0, 0));
  SetBkMode(out, TRANSPARENT);
  RECT box{0, 0, width, height};
  Fill(out, box, kFrameRed);
  box.left += ScaleX(kFramePx);
  box.right -= ScaleX(kFramePx);
  box.top += ScaleY(kFramePx);
  box.bottom -= ScaleY(kFramePx);
  Fill(out, box, kBannerYellow);
  box.left += ScaleX(2);
  box.right -= ScaleX(1);
  box.top += ScaleY(1);
  box.bottom -= ScaleY(1);
  // Must match the font used for measuring, or the height would not fit the text.
  TMyFont font(out, kFontCode, kFontWeight);
  DrawTextW(out, text.c_str(), -1, &box, kTextFormat);
  return banner;
}

void ShowNextAlertPopup(HDC dc, const RECT& viewRect) {
  CNotificationEvent shown;
  if (!CopyEventToShow(&shown)) {
    g_alertEventId = -1;
    delete g_alertPopupBitmap;
    g_alertPopupBitmap = nullptr;
    return;
  }
  g_alertEventId = shown.id;
  ReplaceBanner(RenderEventBanner(g_events, dc, viewRect, shown.id));
  // The touch region spans the whole view, not just the banner.
  g_mainTouchRegions.Clear();
  g_mainTouchRegions.AddRect(viewRect.left, viewRect.top, viewRect.right, viewRect.bottom, shown.a, shown.b,
                             shown.c, shown.d, shown.id, true, true);
}

bool AlertPopupShown() {
  return g_alertPopupBitmap != nullptr && (g_NotificationOptions.load() & kNotificationShellBit) == 0;
}

bool DismissAlertPopup(HWND window) {
  // With kNotificationShellBit set, nothing is dismissed even if a bitmap exists.
  if (!AlertPopupShown()) return false;
  DeleteEventById(g_alertEventId);
  ReplaceBanner(nullptr);
  InvalidateRect(window, nullptr, FALSE);
  return true;
}

void FreeAlertPopupBitmaps() {
  delete g_alertPopupBitmap;
  delete g_prevAlertPopupBitmap;
  g_alertPopupBitmap = nullptr;
  g_prevAlertPopupBitmap = nullptr;
}
