// Sitepick: the locations in a list (up and down choose one), with a menu to make the chosen one
// home, remove it or add the location at the GPS position. From the command line:
//   Sitepick --list | --rename N NAME | --remove N | --home N | --add LAT LON (longitude positive west)
#include <cstdio>
#include <string>
#include <vector>

#include "core/nb_paths.h"
#include "core/updater_contract.h"
#include "core/window_messages.h"
#include "platform/gdi/scoped_gdi.h"
#include "platform/ipc/process.h"
#include "platform/sys/numbers.h"
#include "platform/sys/utf.h"
#include "platform/sys/wformat.h"
#include "platform/win/backend.h"
#include "platform/win/menu.h"
#include "platform/win/msgbox.h"
#include "platform/win/scoped_paint.h"
#include "platform/win/shell.h"
#include "platform/win/winuser.h"
#include "tools/sitepick/sitepick_ops.h"

namespace {

// These ids arrive in LOWORD(wParam) of WM_COMMAND. kExit has the same value as IDOK, so a
// standard OK command closes the window as well.
constexpr UINT kExit = 1, kHome = 40101, kRemove = 40102, kAddGps = 40103, kReload = 40104;

// Snapshot of the locations that Paint draws. g_current indexes it and is also the index handed to
// the sitepick operations, so the list is reloaded after a command that may have changed it.
std::vector<sitepick::Location> g_list;
int g_current = 0;

// Scales a length given at 96 dpi to the active profile. Adding 48, half of 96, rounds to nearest
// for non-negative lengths: at 120 dpi, 22 gives (2640 + 48) / 96 = 28.
int Px(int n) { return (n * plat::win::ActiveProfile().dpi + 48) / 96; }

void Paint(HWND hwnd) {
  const plat::ScopedPaint paint(hwnd);
  const HDC hdc = paint.Dc();
  RECT r;
  GetClientRect(hwnd, &r);
  const plat::ScopedGdiObject<HBRUSH> bg(CreateSolidBrush(RGB(255, 255, 255)));
  FillRect(hdc, &r, bg.Get());
  SetBkMode(hdc, TRANSPARENT);
  const int row = Px(22);
  RECT title{r.left + Px(4), r.top, r.right, r.top + row};
  DrawTextW(hdc, L"Locations", -1, &title, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  for (size_t i = 0; i < g_list.size(); ++i) {
    // Row 0 holds the title, so entry i takes row i + 1. At 96 dpi a row is 22 high and entry 0
    // spans 22 to 44 below the top.
    RECT line{r.left, r.top + row * static_cast<int>(i + 1), r.right, r.top + row * static_cast<int>(i + 2)};
    if (static_cast<int>(i) == g_current) {
      const plat::ScopedGdiObject<HBRUSH> selected(CreateSolidBrush(RGB(30, 90, 170)));
      FillRect(hdc, &line, selected.Get());
      SetTextColor(hdc, RGB(255, 255, 255));
    } else {
      SetTextColor(hdc, RGB(0, 0, 0));
    }
    // Indented only after the fill, so the highlight of the chosen entry still spans the full
    // width.
    line.left += Px(6);
    const sitepick::Location& l = g_list[i];
    // An unnamed location shows its code instead. Name "Oslo" with country "Norway" as home gives
    // "Oslo, Norway  (home)".
    const std::wstring text = (l.name.empty() ? l.code : l.name) +
                              (l.country.empty() ? L"" : L", " + l.country) + (l.home ? L"  (home)" : L"");
    DrawTextW(hdc, text.c_str(), -1, &line, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
}

void Reload(HWND hwnd) {
  g_list = sitepick::ListLocations();
  // Keeps the choice inside a list that may have shrunk: index 2 with two entries left becomes 1.
  // An empty list gives -1, which the next line raises to 0, so g_current can be 0 with no entry
  // behind it.
  if (g_current >= static_cast<int>(g_list.size())) g_current = static_cast<int>(g_list.size()) - 1;
  if (g_current < 0) g_current = 0;
  // No background erase is needed, because Paint fills the whole client area itself.
  InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      HMENU desc = CreateMenu();
      HMENU menu = CreatePopupMenu();
      AppendMenuW(menu, MF_STRING, kHome, L"Make home location");
      AppendMenuW(menu, MF_STRING, kRemove, L"Remove location");
      AppendMenuW(menu, MF_STRING, kAddGps, L"Add location at GPS position");
      AppendMenuW(menu, MF_STRING, kReload, L"Refresh list");
      AppendMenuW(desc, MF_STRING, kExit, L"Done");
      AppendMenuW(desc, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(menu), L"Menu");
      SHMENUBARINFO mb{};
      mb.cbSize = sizeof(mb);
      mb.hwndParent = hwnd;
      mb.dwFlags = SHCMBF_HMENU | SHCMBF_HIDESIPBUTTON;
      mb.nToolBarId = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(desc));
      const BOOL ok = SHCreateMenuBar(&mb);
      // DestroyMenu is recursive and frees the attached popup too. It runs before the result is
      // checked so that the failure path releases both menus.
      DestroyMenu(desc);
      // Returning -1 from WM_CREATE makes CreateWindowW return null, which main turns into exit
      // code 1.
      if (!ok) return -1;
      SHINITDLGINFO di{SHIDIM_FLAGS, hwnd, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
      SHInitDialog(&di);
      Reload(hwnd);
      return 0;
    }
    case WM_COMMAND:
      // Cases that break go on to the shared Reload below; those that return skip it.
      switch (LOWORD(wParam)) {
        case kExit:
          DestroyWindow(hwnd);
          return 0;
        case kHome:
          sitepick::SetHomeLocation(g_current);
          break;
        case kRemove:
          // With a single entry the command does not even ask, so the menu cannot empty the list.
          if (g_list.size() > 1 &&
              MessageBoxW(hwnd, L"Remove this location?", L"Sitepick", MB_YESNO | MB_ICONQUESTION) == IDYES)
            sitepick::RemoveLocation(g_current);
          break;
        case kAddGps:
          StartUpdater(NB_SW_ADDLOCATIONFROMGPSPOSITION, nullptr, true);
          break;
        case kReload:
          break;
        default:
          return DefWindowProcW(hwnd, message, wParam, lParam);
      }
      Reload(hwnd);
      return 0;
    case WM_KEYDOWN:
      // Both tests stop at the ends without wrapping. With an empty list neither holds and
      // g_current stays 0.
      if (wParam == VK_UP && g_current > 0) --g_current;
      if (wParam == VK_DOWN && g_current + 1 < static_cast<int>(g_list.size())) ++g_current;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      // The id is a runtime variable, so it cannot be a case label. The zero test keeps an id that
      // was never set from matching WM_NULL, which is 0.
      if (message == m_NB_Msg_Options_Changed && message != 0) Reload(hwnd);
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Runs one switch without a window; args must not be empty. Returns 0 on success, 1 when the
// operation fails and 2 after printing the usage, which is also where missing or unparsable
// numbers end up.
int CommandLine(const std::vector<std::wstring>& args) {
  const std::wstring& what = args[0];
  LONGLONG index = -1;
  if (what == L"--list") {
    int i = 0;
    for (const sitepick::Location& l : sitepick::ListLocations())
      std::printf("%d %s %s%s\n", i++, plat::WideToUtf8(l.code).c_str(), plat::WideToUtf8(l.name).c_str(),
                  l.home ? " (home)" : "");
    return 0;
  }
  if (args.size() >= 2 && (what == L"--remove" || what == L"--home" || what == L"--rename") &&
      plat::TryParseInt(args[1], &index)) {
    if (what == L"--remove") return sitepick::RemoveLocation(static_cast<int>(index)) ? 0 : 1;
    if (what == L"--home") return sitepick::SetHomeLocation(static_cast<int>(index)) ? 0 : 1;
    std::wstring name;
    // Joins the remaining arguments with single spaces, so an unquoted name works: "--rename 2 New
    // York" passes "New York".
    for (size_t i = 2; i < args.size(); ++i) name += (i > 2 ? L" " : L"") + args[i];
    return sitepick::RenameLocation(static_cast<int>(index), name) ? 0 : 1;
  }
  double latitude = 0, longitude = 0;
  if (what == L"--add" && args.size() >= 3 && plat::TryParseDouble(args[1], &latitude) &&
      plat::TryParseDouble(args[2], &longitude))
    return sitepick::AddLocationNear(latitude, longitude) ? 0 : 1;
  std::fprintf(stderr,
               "usage: Sitepick [--list | --rename N NAME | --remove N | --home N | --add LAT LON]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  g_paths.Load();
  RegisterNimbrelMessages();
  std::string error;
  const plat::win::WindowingOptions options = plat::win::OptionsFromArgs(&argc, argv, &error);
  // Built after OptionsFromArgs, which receives argc by address and can change it. CommandLine
  // expects the switch itself in args[0].
  const std::vector<std::wstring> args = plat::SplitArguments(plat::JoinArguments(argc, argv));
  if (!args.empty()) return CommandLine(args);
  plat::win::InitializeWindowing(options);
  WNDCLASSW wc{};
  wc.lpfnWndProc = WndProc;
  wc.lpszClassName = L"Sitepick";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowW(L"Sitepick", L"Sitepick", WS_VISIBLE, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                            nullptr, nullptr, nullptr);
  if (hwnd == nullptr) return 1;
  ShowWindow(hwnd, SW_SHOW);
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT, posted from WM_DESTROY, and -1 on error; comparing with > 0
  // ends the loop in both cases.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  plat::win::ShutdownWindowing();
  return 0;
}
