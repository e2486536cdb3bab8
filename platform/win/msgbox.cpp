// The drawn modal message box.
#include "platform/win/msgbox.h"

#include <algorithm>

#include "platform/win/win_internal.h"

using namespace plat::win;
using plat::QueryWindow;
using plat::WakeQueue;
using plat::WindowInfo;

namespace {

// Shows a message box as a window it draws itself and returns the id of the button that ended it.
// MessageBoxW fills a Box on its stack, measures the text, hangs the Box on the window's user
// data, disables the owner and runs a modal loop until done is set. BoxProc reads that Box for
// painting and turns keys, soft keys and taps into a result, through Press or CancelResult.
// ButtonRect and TextRect hold the layout, so drawing, hit testing and measuring agree.
struct Box {
  std::wstring text, caption;
  UINT type = 0;
  // Result id and label, from left to right. The labels are string literals, so the stored
  // pointers stay valid.
  std::vector<std::pair<int, const wchar_t*>> buttons;
  int focused = 0;
  int result = 0;
  bool done = false;
  // Index of the button the pen went down on, or -1; it is what a release is compared with.
  int pressed = -1;
};

// A type not listed here, MB_OK among them, gets the single OK button, so the list is never empty
// and focused has something to point at.
std::vector<std::pair<int, const wchar_t*>> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, L"Abort"}, {IDRETRY, L"Retry"}, {IDIGNORE, L"Ignore"}};
    case MB_YESNOCANCEL:
      return {{IDYES, L"Yes"}, {IDNO, L"No"}, {IDCANCEL, L"Cancel"}};
    case MB_YESNO:
      return {{IDYES, L"Yes"}, {IDNO, L"No"}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, L"Retry"}, {IDCANCEL, L"Cancel"}};
    default:
      return {{IDOK, L"OK"}};
  }
}

// What Escape, or a box nobody answers, gives.
int CancelResult(const Box& b) {
  // Cancel is preferred, then No. Otherwise a lone button counts as the answer, so Escape on an OK
  // box gives IDOK, and Abort, Retry, Ignore gives IDCANCEL.
  for (auto& [id, text] : b.buttons)
    if (id == IDCANCEL) return IDCANCEL;
  for (auto& [id, text] : b.buttons)
    if (id == IDNO) return IDNO;
  return b.buttons.size() == 1 ? b.buttons[0].first : IDCANCEL;
}

int Margin() { return Scale(8); }
int ButtonHeight() { return Scale(24); }
int CaptionHeight() { return Scale(22); }

RECT ButtonRect(const Box& b, const RECT& client, int i) {
  int n = static_cast<int>(b.buttons.size());
  int gap = Scale(6);
  // Buttons shrink when the row is too narrow. At a scale of 1 and 3 buttons, a client 228 wide
  // leaves (228 - 16 - 12) / 3 = 66, capped at 64, and the row starts at 12; a client 200 wide
  // gives 57 each.
  int w = std::min(Scale(64), (client.right - 2 * Margin() - (n - 1) * gap) / std::max(1, n));
  int total = n * w + (n - 1) * gap;
  int left = (client.right - total) / 2 + i * (w + gap);
  int top = client.bottom - Margin() - ButtonHeight();
  return RECT{left, top, left + w, top + ButtonHeight()};
}

// Draws a colored disc with a letter on it; a question shares the blue of the information icon.
// The text color is left white, so the caller must set its own afterwards.
void DrawIcon(HDC hdc, UINT type, const RECT& r) {
  UINT icon = type & MB_ICONMASK;
  if (!icon) return;
  COLORREF color = icon == MB_ICONHAND          ? RGB(200, 30, 30)
                   : icon == MB_ICONEXCLAMATION ? RGB(230, 170, 0)
                                                : RGB(30, 90, 200);
  const wchar_t* glyph = icon == MB_ICONHAND          ? L"x"
                         : icon == MB_ICONQUESTION    ? L"?"
                         : icon == MB_ICONEXCLAMATION ? L"!"
                                                      : L"i";
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ ob = SelectObject(hdc, brush);
  HGDIOBJ op = SelectObject(hdc, GetStockObject(NULL_PEN));
  Ellipse(hdc, r.left, r.top, r.right, r.bottom);
  // The brush must be out of the DC before it is deleted, as GDI does not delete a selected
  // object.
  SelectObject(hdc, ob);
  SelectObject(hdc, op);
  DeleteObject(brush);
  SetTextColor(hdc, RGB(255, 255, 255));
  HGDIOBJ of = SelectObject(hdc, UiFont(true));
  RECT t = r;
  DrawTextW(hdc, glyph, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
  SelectObject(hdc, of);
}

RECT TextRect(const Box& b, const RECT& client) {
  // An icon takes Scale(36) from the text: its own Scale(28) and a gap.
  int left = Margin() + ((b.type & MB_ICONMASK) ? Scale(36) : 0);
  return RECT{left, CaptionHeight() + Margin(), client.right - Margin(),
              client.bottom - 2 * Margin() - ButtonHeight()};
}

void Press(Box* b, int i) {
  // An index outside the buttons is ignored, so the box stays open.
  if (i < 0 || static_cast<size_t>(i) >= b->buttons.size()) return;
  b->result = b->buttons[static_cast<size_t>(i)].first;
  b->done = true;
}

LRESULT CALLBACK BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until MessageBoxW attaches the Box and again once it detaches it, while messages such as
  // those of creation and destruction still arrive; hence the checks below.
  Box* b = reinterpret_cast<Box*>(GetWindowLongW(hwnd, GWL_USERDATA));
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (b) {
        RECT r;
        GetClientRect(hwnd, &r);
        FillSolid(hdc, r, RGB(255, 255, 255));
        FillSolid(hdc, RECT{r.left, r.top, r.right, r.top + CaptionHeight()}, GetSysColor(COLOR_HIGHLIGHT));
        DrawFrame(hdc, r, RGB(0, 0, 0));
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, RGB(255, 255, 255));
        HGDIOBJ old = SelectObject(hdc, UiFont(true));
        RECT cap{r.left + Margin(), r.top, r.right - Margin(), r.top + CaptionHeight()};
        DrawTextW(hdc, b->caption.c_str(), -1, &cap,
                  DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
        int iconSize = Scale(28);
        RECT icon{Margin(), CaptionHeight() + Margin(), Margin() + iconSize,
                  CaptionHeight() + Margin() + iconSize};
        DrawIcon(hdc, b->type, icon);
        SelectObject(hdc, UiFont(false));
        SetTextColor(hdc, RGB(0, 0, 0));
        RECT tr = TextRect(*b, r);
        DrawTextW(hdc, b->text.c_str(), -1, &tr, DT_WORDBREAK | DT_LEFT | DT_NOPREFIX);
        for (size_t i = 0; i < b->buttons.size(); ++i) {
          RECT br = ButtonRect(*b, r, static_cast<int>(i));
          bool focused = static_cast<int>(i) == b->focused;
          FillSolid(hdc, br, focused ? RGB(220, 230, 250) : RGB(236, 236, 236));
          DrawFrame(hdc, br, focused ? GetSysColor(COLOR_HIGHLIGHT) : RGB(120, 120, 120));
          DrawTextW(hdc, b->buttons[i].second, -1, &br, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        }
        SelectObject(hdc, old);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_KEYDOWN:
      if (!b) return 0;
      if (wParam == VK_LEFT || wParam == VK_UP || wParam == VK_RIGHT || wParam == VK_DOWN) {
        int n = static_cast<int>(b->buttons.size());
        int d = (wParam == VK_LEFT || wParam == VK_UP) ? -1 : 1;
        // Adding n keeps the remainder from going negative: left from button 0 of 3 gives (0 - 1 +
        // 3) % 3 = 2.
        b->focused = (b->focused + d + n) % n;
        InvalidateRect(hwnd, nullptr, FALSE);
      } else if (wParam == VK_RETURN || wParam == VK_SPACE) {
        Press(b, b->focused);
      } else if (wParam == VK_ESCAPE || wParam == VK_BACK) {
        b->result = CancelResult(*b);
        b->done = true;
      }
      return 0;
    case plat::win::kMsgSoftKey:
      // A soft key beyond the last button presses the last one, so in a box with just OK both key
      // 0 and key 1 give OK.
      if (b) Press(b, std::min<int>(static_cast<int>(wParam), static_cast<int>(b->buttons.size()) - 1));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
      if (!b) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      for (size_t i = 0; i < b->buttons.size(); ++i) {
        RECT br = ButtonRect(*b, r, static_cast<int>(i));
        if (pt.x >= br.left && pt.x < br.right && pt.y >= br.top && pt.y < br.bottom) {
          if (message == WM_LBUTTONDOWN) {
            b->pressed = static_cast<int>(i);
            b->focused = static_cast<int>(i);
            InvalidateRect(hwnd, nullptr, FALSE);
          } else if (b->pressed == static_cast<int>(i)) {
            Press(b, static_cast<int>(i));
          }
        }
      }
      if (message == WM_LBUTTONUP) b->pressed = -1;
      return 0;
    }
    case WM_CLOSE:
      if (b) {
        // The window is not destroyed here: the loop sees done and MessageBoxW does the cleanup,
        // including enabling the owner.
        b->result = CancelResult(*b);
        b->done = true;
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  EnsureInitialized();
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = BoxProc;
    wc.lpszClassName = L"Dialog";
    RegisterClassW(&wc);
    registered = true;
  }
  Box box;
  box.text = text ? text : L"";
  box.caption = caption ? caption : L"Error";
  box.type = type;
  box.buttons = ButtonsOf(type);
  // The second button takes the focus only if there is one; a lone OK keeps index 0.
  box.focused = (type & MB_DEFBUTTON2) && box.buttons.size() > 1 ? 1 : 0;
  owner = owner ? TopLevelOf(owner) : nullptr;

  // Height from the wrapped text.
  RECT work;
  {
    Lock lock(S().mu);
    work = WorkAreaLocked();
  }
  int width = work.right - work.left - 2 * Scale(6);
  RECT measure{0, 0, width, 0};
  // Only the width of this rectangle is used, so the 10000 is just a tall placeholder. Taking it
  // from TextRect makes the text wrap here as it will when painted.
  RECT tr = TextRect(box, RECT{0, 0, width, 10000});
  HDC hdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, UiFont(false));
  RECT calc{0, 0, tr.right - tr.left, 0};
  DrawTextW(hdc, box.text.c_str(), -1, &calc, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
  SelectObject(hdc, old);
  DeleteDC(hdc);
  // At a scale of 1, text 40 high gives 22 + 8 + 40 + 16 + 24 + 8 = 118, and TextRect then spans
  // 30 to 78, enough for the 40. A short text beside an icon counts as the icon's height.
  int height = CaptionHeight() + Margin() + std::max<int>(calc.bottom, (type & MB_ICONMASK) ? Scale(28) : 0) +
               2 * Margin() + ButtonHeight() + Margin();
  height = std::min<int>(height, work.bottom - work.top);
  (void)measure;
  int x = work.left + Scale(6);
  int y = work.top + (work.bottom - work.top - height) / 2;

  SetPendingRole(Role::MessageBox);
  // Created without WS_VISIBLE, so the Box is attached and the owner disabled before anything is
  // shown.
  HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, L"Dialog", box.caption.c_str(), WS_POPUP, x, y, width, height,
                              nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 0;
  SetWindowLongW(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&box));
  // An owner that was already disabled, say by an outer box, is left so, and this call does not
  // enable it on the way out.
  bool ownerEnabled = owner && IsWindowEnabled(owner);
  if (ownerEnabled) EnableWindow(owner, FALSE);
  ShowWindow(hwnd, SW_SHOW);
  // If the loop ends without an answer, the result is what Escape would have given rather than 0.
  if (!RunModalLoop(hwnd, &box.done) && !box.done) box.result = CancelResult(box);
  // Enabled before the box is destroyed, so the owner can take activation back. The owner may have
  // been destroyed during the loop, hence IsWindow.
  if (ownerEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  // Detached first, so messages sent by DestroyWindow do not reach the Box.
  SetWindowLongW(hwnd, GWL_USERDATA, 0);
  DestroyWindow(hwnd);
  if (owner && IsWindow(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
  return box.result;
}
