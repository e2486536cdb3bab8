// Windowing on the headless screen: a full-window paint and present, input to a window, and
// tracking a popup menu by keys.
#include <benchmark/benchmark.h>

#include "platform/gdi/scoped_gdi.h"
#include "platform/win/backend.h"
#include "platform/win/menu.h"
#include "platform/win/scoped_paint.h"
#include "platform/win/winuser.h"

namespace {

// Fills the whole client area and draws one centred line of text, which makes each paint the same
// amount of work. The brush guard is declared after the paint guard, so the brush is released
// first.
LRESULT CALLBACK Proc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    const plat::ScopedPaint paint(hwnd);
    RECT r;
    GetClientRect(hwnd, &r);
    const plat::ScopedGdiObject<HBRUSH> b(CreateSolidBrush(RGB(10, 120, 200)));
    FillRect(paint.Dc(), &r, b.Get());
    // A length of -1 means the text ends at its null. DT_VCENTER takes effect only together with
    // DT_SINGLELINE.
    DrawTextW(paint.Dc(), L"Forecast 12\u00B0C", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    return 0;
  }
  return DefWindowProcW(hwnd, m, w, l);
}

HWND Window() {
  // The initialiser runs once, so windowing is started and the class registered a single time. All
  // benchmarks share the window, which stays open until the process ends.
  static HWND hwnd = [] {
    plat::win::WindowingOptions o;
    plat::win::DeviceProfileByName(L"qvga", &o.device);
    plat::win::InitializeWindowing(o);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = L"Bench";
    RegisterClassW(&wc);
    return CreateWindowExW(0, L"Bench", L"", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  }();
  return hwnd;
}

void BM_InvalidateAndPaint(benchmark::State& state) {
  HWND w = Window();
  for (auto _ : state) {
    // This only marks the whole client area as needing a paint, background included; the paint
    // itself happens when the messages are pumped.
    InvalidateRect(w, nullptr, TRUE);
    plat::win::PumpMessages();
  }
}
BENCHMARK(BM_InvalidateAndPaint);

void BM_KeyPressDelivered(benchmark::State& state) {
  HWND w = Window();
  // Handles what is still waiting, such as the window's first paint, before the timing starts.
  plat::win::PumpMessages();
  for (auto _ : state) {
    plat::win::InjectKeyPress(VK_DOWN);
    benchmark::DoNotOptimize(plat::win::PumpMessages());
  }
  (void)w;
}
BENCHMARK(BM_KeyPressDelivered);

void BM_TrackMenuByKeys(benchmark::State& state) {
  HWND w = Window();
  HMENU m = CreatePopupMenu();
  // The identifiers run from 100 to 111. None is 0, which TrackPopupMenuEx returns when nothing is
  // chosen.
  for (UINT i = 0; i < 12; ++i) AppendMenuW(m, MF_STRING, 100 + i, L"Menu item");
  for (auto _ : state) {
    // Both keys are queued beforehand because TrackPopupMenuEx does not return until the menu
    // closes: Down moves to an item and Return chooses it.
    plat::win::InjectKeyPress(VK_DOWN);
    plat::win::InjectKeyPress(VK_RETURN);
    benchmark::DoNotOptimize(TrackPopupMenuEx(m, TPM_RETURNCMD, 0, 100, w, nullptr));
  }
  // The menu belongs to no window, so nothing else would destroy it.
  DestroyMenu(m);
}
BENCHMARK(BM_TrackMenuByKeys);

}  // namespace

BENCHMARK_MAIN();
