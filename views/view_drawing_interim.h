// Stand-ins for the shared view drawing helpers until they land from their branch.
#pragma once

#include "core/nimbrel_options.h"
#include "graphics/my_font.h"
#include "graphics/my_hdc.h"
#include "platform/win/winuser.h"

namespace interim {

// The constructor shows the wait cursor at once and keeps the handle it replaced. Restore puts
// that handle back one time: active_ turns false, so the destructor does nothing after an early
// call.
class CWaitCursor {
 public:
  CWaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~CWaitCursor() { Restore(); }
  void Restore() {
    if (active_) SetCursor(previous_);
    active_ = false;
  }

 private:
  HCURSOR previous_;
  bool active_ = true;
};

inline void CreateLabelBitmap(HDC dc, TMyHdc** slot, const wchar_t* text, bool bright) {
  if (slot == nullptr) return;
  // DT_CALCRECT draws nothing; it fits this rectangle to the text, wrapped at 60 px.
  RECT measured{0, 0, ScaleX(60), ScaleY(300)};
  DrawTextW(dc, text, -1, &measured, DT_CALCRECT | DT_WORDBREAK);
  delete *slot;
  *slot =
      new TMyHdc(dc, measured.right - measured.left + ScaleX(4), measured.bottom - measured.top + ScaleY(2));
  TMyHdc* label = *slot;
  SetBkMode(label->hdc, TRANSPARENT);
  RECT all{0, 0, label->width, label->height};
  HBRUSH outer = CreateSolidBrush(bright ? 0xFFFFFF : 0);
  // Filling everything and then the smaller inner rectangle leaves the outer colour showing as a
  // frame.
  FillRect(label->hdc, &all, outer);
  DeleteObject(outer);
  RECT inner{ScaleX(1), ScaleY(1), label->width - ScaleX(1), label->height - ScaleY(1)};
  // A COLORREF holds blue, green and red from its high byte down, so 0xD3BE63 is red 99, green
  // 190, blue 211.
  HBRUSH fill = CreateSolidBrush(bright ? 0xD3BE63 : 0x634906);
  FillRect(label->hdc, &inner, fill);
  DeleteObject(fill);
  TMyFont font(label->hdc, g_isHighDpi ? -6.0f : -7.0f);
  const COLORREF previous =
      SetTextColor(label->hdc, GetSysColor(bright ? COLOR_WINDOWTEXT : COLOR_HIGHLIGHTTEXT));
  DrawTextW(label->hdc, text, -1, &inner, DT_CENTER | DT_WORDBREAK);
  SetTextColor(label->hdc, previous);
}

}  // namespace interim

using interim::CreateLabelBitmap;
using interim::CWaitCursor;
