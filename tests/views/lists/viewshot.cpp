// viewshot [--device qvga|vga|qvga-landscape|vga-landscape] OUT_DIR
// Loads the device in NIMBREL_ROOT as the main program does (options, icon sets, locations and
// their data), then shows the forecast view of the home location in its four modes and the
// forecasts view in its ten, each at the main window's view rectangle (under the title bar and
// above the tab strip) on a headless screen, and saves the screen after each as
// OUT_DIR/<view>_<mode>_<device>.png.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/auto_lock.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/nimbrel_options_icons.h"
#include "core/units_options.h"
#include "core/update_options.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "graphics/icon_set_options.h"
#include "platform/sys/utf.h"
#include "platform/win/backend.h"
#include "platform/win/controls.h"
#include "views/nb_console_view_forecast.h"
#include "views/nb_console_view_forecasts.h"
#include "weatherdata/location_list.h"

namespace {

// Title bar and tab strip heights at 96 dpi.
constexpr int kTitleHeight = 20;
constexpr int kTabStripHeight = 26;

CNBConsoleView* g_shown = nullptr;

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (DispatchListParentMessage(g_shown, hwnd, message, lParam, &result)) return result;
  if (message == WM_PAINT) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd, &paint);
    RECT all{};
    GetClientRect(hwnd, &all);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    EndPaint(hwnd, &paint);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Shows one mode of the view over the locations and saves the screen.
bool Shoot(CNBConsoleView& view, HWND host, const RECT& viewRect, int mode, CWeatherForecast** locations,
           int count, const std::filesystem::path& file) {
  g_shown = &view;
  {
    CAutoLock held(g_csLocations);
    HDC dc = GetDC(host);
    int item = mode;
    view.Activate(nullptr, host, dc, viewRect, item);
    view.GenerateCache(nullptr, host, dc, viewRect, &item, false, locations, count, nullptr);
    ReleaseDC(host, dc);
  }
  InvalidateRect(host, nullptr, TRUE);
  plat::win::PumpMessages();
  const bool saved = plat::win::SaveScreenPng(file);
  view.Deactivate(mode);
  plat::win::PumpMessages();
  g_shown = nullptr;
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  plat::win::InitializeWindowingFromArgs(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: viewshot [--device qvga|vga|qvga-landscape|vga-landscape] OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  const std::string device = plat::WideToUtf8(plat::win::ActiveProfile().name);

  LoadLocaleId();
  g_paths.Load();
  g_options.Load();
  InitScreenDpi();
  InstallIconSetConfigurator();
  g_iconOptions.Load();
  g_unitsOptions.Load();
  g_viewSettings.Load();
  g_updateOptions.Load();
  RegisterNimbrelMessages();

  WNDCLASSW hostClass{};
  hostClass.lpfnWndProc = &HostProc;
  hostClass.lpszClassName = L"ViewshotHost";
  RegisterClassW(&hostClass);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  HWND host =
      CreateWindowExW(0, L"ViewshotHost", L"viewshot", WS_VISIBLE, work.left, work.top,
                      work.right - work.left, work.bottom - work.top, nullptr, nullptr, nullptr, nullptr);
  RECT client{};
  GetClientRect(host, &client);
  const RECT viewRect{0, ScaleY(kTitleHeight), client.right, client.bottom - ScaleY(kTabStripHeight)};

  int home = 0;
  {
    CAutoLock held(g_csLocations);
    LoadCityIDs();
    for (int i = 0; i < g_NumCities; ++i) {
      if (g_Cities[i] != nullptr) g_Cities[i]->LoadWeatherData(false);
    }
    home = GetHomeCityIndex() >= 0 ? GetHomeCityIndex() : 0;
  }
  if (g_NumCities == 0) {
    std::fprintf(stderr, "viewshot: the device has no locations\n");
    return 1;
  }
  int failures = 0;
  {
    auto forecast = std::make_unique<CNBConsoleViewForecast>();
    g_forecastListView = forecast.get();
    for (int mode = 0; mode <= 3; ++mode) {
      const auto file = out / ("forecast_" + std::to_string(mode) + "_" + device + ".png");
      if (!Shoot(*forecast, host, viewRect, mode, &g_Cities[home], 1, file)) ++failures;
    }
    g_forecastListView = nullptr;
  }
  {
    auto forecasts = std::make_unique<CNBConsoleViewForecasts>();
    g_forecastsListView = forecasts.get();
    for (int mode = 0; mode <= kForecastsLastMode; ++mode) {
      const auto file = out / ("forecasts_" + std::to_string(mode) + "_" + device + ".png");
      if (!Shoot(*forecasts, host, viewRect, mode, g_Cities, g_NumCities, file)) ++failures;
    }
    g_forecastsListView = nullptr;
  }
  DestroyWindow(host);
  plat::win::PumpMessages();
  ShutdownLocations();
  return failures == 0 ? 0 : 1;
}
