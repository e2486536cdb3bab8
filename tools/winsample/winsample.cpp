// A small program on the windowing layer: a full-screen window with a soft-key bar, a menu,
// a message box and text. Runs with either backend:
//   winsample [--backend headless|sdl] [--device qvga|vga|...] [--script "..."] [--shot FILE]
//             [--quit-after MS]
// Headless without a script saves the screen (to --shot, default winsample.png) and ends.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gdi/scoped_gdi.h"
#include "platform/sys/system_time.h"
#include "platform/win/backend.h"
#include "platform/win/menu.h"
#include "platform/win/msgbox.h"
#include "platform/win/scoped_paint.h"
#include "platform/win/shell.h"
#include "platform/win/winuser.h"

namespace {

// Command ids shared by the menu built in WM_CREATE and the WM_COMMAND switch; an id missing from
// the switch goes to DefWindowProcW.
constexpr UINT kHello = 40001, kColour = 40002, kRotate = 40003, kAbout = 40004, kQuit = 1;
constexpr UINT_PTR kClockTimer = 10, kQuitTimer = 11;

// The message handlers write the state below and Paint reads it, so a handler that changes it must
// also invalidate the window.
HWND g_bar = nullptr;
bool g_warm = false;
std::wstring g_last = L"(nothing yet)";
// A negative x means that nothing has been tapped yet, and Paint then draws no dot.
POINT g_tap{-1, -1};

// Scales a length given for 96 dpi; the added 48 is half the divisor and rounds to nearest. At 131
// dpi, 24 gives (3144 + 48) / 96 = 33, where plain division would give 32.
int Px(int n) { return (n * plat::win::ActiveProfile().dpi + 48) / 96; }

// The caller owns the font and must delete it.
HFONT Font(int px96, bool bold) {
  LOGFONTW lf{};
  // A negative height asks for the character height; a positive one would mean the cell height,
  // with the internal leading included.
  lf.lfHeight = -Px(px96);
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  std::wcscpy(lf.lfFaceName, L"Tahoma");
  return CreateFontIndirectW(&lf);
}

// Redraws the whole client area from the globals, back to front: background, title band, text,
// then the tap mark.
void Paint(HWND hwnd) {
  const plat::ScopedPaint paint(hwnd);
  const HDC hdc = paint.Dc();
  RECT r;
  GetClientRect(hwnd, &r);
  const plat::ScopedGdiObject<HBRUSH> bg(CreateSolidBrush(g_warm ? RGB(255, 244, 224) : RGB(236, 244, 255)));
  FillRect(hdc, &r, bg.Get());
  RECT title{r.left, r.top, r.right, r.top + Px(24)};
  const plat::ScopedGdiObject<HBRUSH> band(CreateSolidBrush(g_warm ? RGB(200, 90, 20) : RGB(30, 90, 170)));
  FillRect(hdc, &title, band.Get());
  SetBkMode(hdc, TRANSPARENT);
  // Declared before the selections that use them: locals are destroyed in reverse order, so the
  // normal font's selection ends before the font is deleted.
  const plat::ScopedGdiObject<HFONT> bold(Font(13, true)), normal(Font(11, false));
  {
    // The inner block ends the bold selection before the normal font is selected.
    const plat::SelectedObject withBold(hdc, bold.Get());
    SetTextColor(hdc, RGB(255, 255, 255));
    RECT t = title;
    t.left += Px(6);
    DrawTextW(hdc, L"Nimbrel window sample", -1, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
  const plat::SelectedObject withNormal(hdc, normal.Get());
  SetTextColor(hdc, RGB(0, 0, 0));
  auto p = plat::win::ActiveProfile();
  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t text[512];
  // The count is in characters, not bytes, and %ls takes the wide strings.
  std::swprintf(text, 512,
                L"Screen %dx%d at %d dpi (%ls backend).\n\nLeft soft key: Exit. Right soft key: the menu. "
                L"Tap anywhere to mark the spot.\n\nLast: %ls\nClock %02d:%02d:%02d",
                p.width, p.height, p.dpi,
                plat::win::ActiveBackend() == plat::win::BackendKind::Sdl ? L"sdl" : L"headless",
                g_last.c_str(), now.wHour, now.wMinute, now.wSecond);
  RECT body{r.left + Px(8), title.bottom + Px(8), r.right - Px(8), r.bottom - Px(8)};
  DrawTextW(hdc, text, -1, &body, DT_WORDBREAK | DT_LEFT);
  if (g_tap.x >= 0) {
    const plat::ScopedGdiObject<HBRUSH> dot(CreateSolidBrush(RGB(220, 30, 30)));
    const plat::SelectedObject withDot(hdc, dot.Get());
    // The corners lie Px(5) either side of the tap, so at 96 dpi a tap at x 100 fills 95 to 105.
    Ellipse(hdc, g_tap.x - Px(5), g_tap.y - Px(5), g_tap.x + Px(5), g_tap.y + Px(5));
  }
}

// Handlers change the globals and invalidate; the drawing itself happens in WM_PAINT. They
// invalidate without erasing, since Paint fills the full client area anyway, which avoids a flash
// of the class's white brush.
LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // The two top-level entries of desc become the soft keys: first the plain Exit command, then
      // the popup with the rest.
      HMENU desc = CreateMenu();
      HMENU menu = CreatePopupMenu();
      HMENU device = CreatePopupMenu();
      AppendMenuW(device, MF_STRING, kRotate, L"Rotate screen");
      AppendMenuW(menu, MF_STRING, kHello, L"Say hello...");
      AppendMenuW(menu, MF_STRING, kColour, L"Warm colours");
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      // With MF_POPUP the id argument carries the submenu's handle, and the submenu then belongs
      // to its parent.
      AppendMenuW(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(device), L"Device");
      AppendMenuW(menu, MF_STRING, kAbout, L"About");
      AppendMenuW(desc, MF_STRING, kQuit, L"Exit");
      AppendMenuW(desc, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(menu), L"Menu");
      SHMENUBARINFO mb{};
      mb.cbSize = sizeof(mb);
      mb.hwndParent = hwnd;
      mb.dwFlags = SHCMBF_HMENU | SHCMBF_HIDESIPBUTTON;
      // SHCMBF_HMENU makes this field a menu handle instead of a resource id.
      mb.nToolBarId = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(desc));
      BOOL ok = SHCreateMenuBar(&mb);
      // Destroys the attached popups too, and comes before the result check so that both outcomes
      // release them.
      DestroyMenu(desc);
      // Returning -1 from WM_CREATE makes CreateWindowExW give null, and main then ends with 1.
      if (!ok) return -1;
      g_bar = mb.hwndMB;
      SHINITDLGINFO di{SHIDIM_FLAGS, hwnd, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
      SHInitDialog(&di);
      // Each tick repaints the window, which keeps the clock text moving.
      SetTimer(hwnd, kClockTimer, 1000, nullptr);
      return 0;
    }
    case WM_INITMENUPOPUP:
      // The check mark is set as the popup opens, so it follows g_warm without work at each
      // change. A popup that lacks this command is left as it is.
      CheckMenuItem(reinterpret_cast<HMENU>(wParam), kColour,
                    MF_BYCOMMAND | (g_warm ? MF_CHECKED : MF_UNCHECKED));
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kQuit:
          DestroyWindow(hwnd);
          return 0;
        case kHello: {
          int r = MessageBoxW(hwnd, L"Hello from the window sample. Is the weather fine?", L"Sample",
                              MB_YESNO | MB_ICONQUESTION);
          // Any answer but IDYES counts as no.
          g_last = r == IDYES ? L"you said yes" : L"you said no";
          break;
        }
        case kColour:
          g_warm = !g_warm;
          g_last = g_warm ? L"warm colours" : L"cool colours";
          break;
        case kRotate:
          plat::win::RotateScreen();
          g_last = L"rotated";
          break;
        case kAbout:
          MessageBoxW(hwnd, L"Windowing layer sample.", L"About", MB_OK | MB_ICONINFORMATION);
          break;
        default:
          return DefWindowProcW(hwnd, message, wParam, lParam);
      }
      // Reached by the commands that break out of the inner switch; Exit and unknown ids have
      // returned by now.
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_KEYDOWN: {
      wchar_t k[32];
      std::swprintf(k, 32, L"key 0x%02X", static_cast<unsigned>(wParam));
      g_last = k;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_LBUTTONDOWN:
      g_tap = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      g_last = L"tap";
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_TIMER:
      // Two timers share this message: the quit timer closes the window, and any other tick just
      // repaints.
      if (wParam == kQuitTimer) {
        DestroyWindow(hwnd);
        return 0;
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SIZE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_DESTROY:
      // Makes GetMessageW return 0, which ends the loop in main; the 0 given here becomes the exit
      // code.
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string shot = "winsample.png";
  long quitAfter = 0;
  bool hasScript = false;
  // Looked for before the windowing layer gets the arguments, because that call takes argc by
  // address and can shorten the list. Comparing 8 characters also matches "--script=...".
  for (int i = 1; i < argc; ++i) hasScript = hasScript || std::strncmp(argv[i], "--script", 8) == 0;
  plat::win::InitializeWindowingFromArgs(&argc, argv);
  // Stopping one short of the end guarantees each option a value, so a trailing "--shot" is
  // ignored. Text that isn't a number gives a quit time of 0, which sets no timer.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--shot") == 0)
      shot = argv[++i];
    else if (std::strcmp(argv[i], "--quit-after") == 0)
      quitAfter = std::atol(argv[++i]);
  }
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WndProc;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = L"WinSample";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, L"WinSample", L"Window sample", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 1;
  // Paints at once instead of waiting for the message loop.
  UpdateWindow(hwnd);
  if (quitAfter > 0) SetTimer(hwnd, kQuitTimer, static_cast<UINT>(quitAfter), nullptr);
  // Without a script a headless run gets one of its own, such as "wait 10; shot winsample.png;
  // quit", so that it ends by itself.
  if (plat::win::ActiveBackend() == plat::win::BackendKind::Headless && !hasScript) {
    std::wstring script = L"wait 10; shot " + std::wstring(shot.begin(), shot.end()) + L"; quit";
    plat::win::RunScript(script);
  }
  MSG msg;
  // Stops at 0 for WM_QUIT and also at -1 for an error.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
