// about: shows the product name and version until the soft key or the close key. Records its
// process id (ProcID_About), so that an abort of the updater ends it too.
#include <string>

#include "core/nb_paths.h"
#include "core/option_store.h"
#include "core/registry_access.h"
#include "core/updater_contract.h"
#include "core/window_messages.h"
#include "platform/gdi/scoped_gdi.h"
#include "platform/ipc/ipc.h"
#include "platform/win/backend.h"
#include "platform/win/menu.h"
#include "platform/win/scoped_paint.h"
#include "platform/win/shell.h"
#include "platform/win/winuser.h"

#define NB_PRODUCT_NAME L"Nimbrel"
#define NB_PRODUCT_VERSION L"1.0 for Linux"

namespace {

// Command id shared by the OK item of the menu bar and the WM_COMMAND handler.
constexpr UINT kDone = 1;

LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      HMENU desc = CreateMenu();
      AppendMenuW(desc, MF_STRING, kDone, L"OK");
      SHMENUBARINFO mb{};
      mb.cbSize = sizeof(mb);
      mb.hwndParent = hwnd;
      mb.dwFlags = SHCMBF_HMENU | SHCMBF_HIDESIPBUTTON;
      mb.nToolBarId = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(desc));
      const BOOL ok = SHCreateMenuBar(&mb);
      // The menu serves just as a description for the call above. Destroying it before the result
      // is tested frees it on both paths.
      DestroyMenu(desc);
      // Returning -1 from WM_CREATE makes CreateWindowW return null, so main skips the message
      // loop and exits with 1.
      if (!ok) return -1;
      SHINITDLGINFO di{SHIDIM_FLAGS, hwnd, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
      SHInitDialog(&di);
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kDone) {
        DestroyWindow(hwnd);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_PAINT: {
      const plat::ScopedPaint paint(hwnd);
      RECT r;
      GetClientRect(hwnd, &r);
      const plat::ScopedGdiObject<HBRUSH> bg(CreateSolidBrush(RGB(236, 244, 255)));
      FillRect(paint.Dc(), &r, bg.Get());
      // Without this the text would be drawn on boxes of the device context's background colour
      // instead of on the fill.
      SetBkMode(paint.Dc(), TRANSPARENT);
      const std::wstring text = std::wstring(NB_PRODUCT_NAME) + L"\nVersion " + NB_PRODUCT_VERSION +
                                L"\n\nWeather for your locations, with maps, METAR reports and earthquakes.";
      DrawTextW(paint.Dc(), text.c_str(), -1, &r, DT_CENTER | DT_WORDBREAK);
      return 0;
    }
    case WM_DESTROY:
      // Posts the quit message that makes GetMessageW return 0, which ends the loop in main.
      PostQuitMessage(0);
      return 0;
    default:
      // These ids are compared here because they are set at run time by RegisterNimbrelMessages
      // and cannot be case labels. The test for 0 keeps a WM_NULL from closing the window if an id
      // is still 0.
      if (message != 0 && (message == m_NB_Msg_ShutdownNow || message == m_NB_Msg_AbortDownload)) {
        DestroyWindow(hwnd);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  plat::win::InitializeWindowingFromArgs(&argc, argv);
  g_paths.Load();
  // Has to run before the window exists, as WndProc compares incoming messages with these ids.
  RegisterNimbrelMessages();
  const DWORD pid = GetCurrentProcessId();
  WriteOptionDword(NB_REG_KEY, NB_PROCID_ABOUT, pid);
  WNDCLASSW wc{};
  wc.lpfnWndProc = WndProc;
  wc.lpszClassName = L"NimbrelAbout";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowW(L"NimbrelAbout", L"About Nimbrel", WS_VISIBLE, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                            nullptr, nullptr, nullptr, nullptr);
  if (hwnd != nullptr) {
    ShowWindow(hwnd, SW_SHOW);
    MSG msg;
    // GetMessageW returns -1 on an error, so testing for more than 0 ends the loop then as well as
    // on quit.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // A second instance may have stored its own id since. The entry is deleted only while it still
  // holds this process's id, so that the other one can still be found.
  if (ReadOptionDword(NB_PROCID_ABOUT).value_or(0) == pid) RegDeleteValueHKCU(NB_REG_KEY, NB_PROCID_ABOUT);
  plat::win::ShutdownWindowing();
  return hwnd != nullptr ? 0 : 1;
}
