// Shared pieces of the windowing tests: a headless qvga screen, a window class that records
// its messages, and clean-up between tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/backend.h"
#include "platform/win/menu.h"
#include "platform/win/msgbox.h"
#include "platform/win/shell.h"
#include "platform/win/winuser.h"

namespace nbtest {

struct Record {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<Record>& Log() {
  static std::vector<Record> log;
  return log;
}

// Messages that the tests look at (the rest is noise such as WM_NCCREATE or WM_GETTEXT).
inline bool Interesting(UINT m) {
  switch (m) {
    case WM_CREATE:
    case WM_DESTROY:
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_COMMAND:
    case WM_TIMER:
    case WM_INITMENUPOPUP:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
    case WM_WINDOWPOSCHANGED:
    case WM_SETTINGCHANGE:
    case WM_USER + 1:
    case 0x3FF:
      return true;
    default:
      return m >= 0xC000;
  }
}

// Fills its client area with the COLORREF kept in GWL_USERDATA when it paints.
inline LRESULT CALLBACK RecordProc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  if (Interesting(m)) Log().push_back(Record{hwnd, m, w, l});
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    COLORREF c = static_cast<COLORREF>(GetWindowLongW(hwnd, GWL_USERDATA));
    if (c != 0) {
      HBRUSH b = CreateSolidBrush(c);
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(hdc, &r, b);
      DeleteObject(b);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, m, w, l);
}

inline void RegisterRecordClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecordProc;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = L"Rec";
  RegisterClassW(&wc);
  wc.style = CS_DBLCLKS;
  wc.lpszClassName = L"RecDbl";
  RegisterClassW(&wc);
  wc.style = 0;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = L"RecBlack";
  RegisterClassW(&wc);
}

// Messages of one window, in order, of the kinds listed.
inline std::vector<UINT> Messages(HWND hwnd, std::vector<UINT> only = {}) {
  std::vector<UINT> out;
  for (auto& r : Log()) {
    if (r.hwnd != hwnd) continue;
    if (!only.empty() && std::find(only.begin(), only.end(), r.message) == only.end()) continue;
    out.push_back(r.message);
  }
  return out;
}

class WinTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    plat::win::WindowingOptions o;
    plat::win::DeviceProfileByName(L"qvga", &o.device);
    plat::win::InitializeWindowing(o);
    RegisterRecordClasses();
  }
  void SetUp() override {
    plat::win::PumpMessages();
    Log().clear();
  }
  void TearDown() override {
    plat::win::SetModalIdleHandler(nullptr);
    for (HWND w : windows_)
      if (IsWindow(w)) DestroyWindow(w);
    plat::win::PumpMessages();
    Log().clear();
  }
  // A visible top-level window over the work area (0, 26, 240, 294), filled with `color`.
  HWND Make(const wchar_t* cls = L"Rec", COLORREF color = 0, DWORD style = WS_VISIBLE, int x = CW_USEDEFAULT,
            int y = CW_USEDEFAULT, int w = CW_USEDEFAULT, int h = CW_USEDEFAULT, HWND parent = nullptr) {
    HWND hwnd = CreateWindowExW(0, cls, L"test", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
    if (color) SetWindowLongW(hwnd, GWL_USERDATA, static_cast<LONG_PTR>(color));
    windows_.push_back(hwnd);
    return hwnd;
  }
  std::vector<HWND> windows_;
};

}  // namespace nbtest

// The suite's older namespace name, kept while tests written against it land.
namespace wintest = nbtest;
