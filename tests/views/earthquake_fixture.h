// The earthquake views' tests: a headless screen of a device profile, a device root of their own
// with the graphics and language libraries installed, the options loaded as the start-up loads
// them, quakes written into the registry, locations from the stand-in updater's demo source, and
// a view generated and painted into a memory bitmap as the main window does it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/auto_lock.h"
#include "core/language.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/nimbrel_options_icons.h"
#include "core/registry_access.h"
#include "core/units_options.h"
#include "core/update_options.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "graphics/my_hdc.h"
#include "graphics/resource_library.h"
#include "graphics/selected_icon_attributes.h"
#include "graphics/touch_region_list.h"
#include "platform/gdi/gdi.h"
#include "platform/registry/registry.h"
#include "platform/sys/system_time.h"
#include "platform/sys/utf.h"
#include "platform/sys/wformat.h"
#include "platform/win/backend.h"
#include "platform/win/controls.h"
#include "tests/support/reg_text.h"
#include "tests/support/system_time.h"
#include "tests/support/temp_folders.h"
#include "tools/nbupdater/updater.h"
#include "views/nb_console_view.h"
#include "views/nb_console_view_list.h"
#include "weatherdata/earthquake_list.h"
#include "weatherdata/location_list.h"

namespace viewtest {

// The view rectangles of the main window (below the title bar, above the tab strip) per profile.
struct Screen {
  const wchar_t* profile;
  RECT view;
  bool landscape;
};
inline const Screen kQvga{L"qvga", RECT{0, 20, 240, 242}, false};
inline const Screen kVga{L"vga", RECT{0, 40, 480, 494}, false};
inline const Screen kQvgaLandscape{L"qvga-landscape", RECT{0, 16, 320, 162}, true};
inline const Screen kVgaLandscape{L"vga-landscape", RECT{0, 32, 640, 334}, true};

// Headless windowing at the profile (set up again when it changes), with the screen's resolution
// and the graphics library that goes with it.
inline void UseScreen(const Screen& screen) {
  static std::wstring current;
  if (current != screen.profile) {
    if (!current.empty()) plat::win::ShutdownWindowing();
    plat::win::WindowingOptions options;
    plat::win::DeviceProfileByName(screen.profile, &options.device);
    plat::win::InitializeWindowing(options);
    current = screen.profile;
  }
  // Other suites reset the resolution when they end: read it again even on the same screen.
  ResetScreenDpiForTest();
  InitScreenDpi();
  UnloadGraphicsResource();
}

struct Quake {
  double latitude;
  double longitudeEast;
  double magnitude;
  const wchar_t* region = L"TEST REGION";
  double depth = 10;
};

// "YYYYMMDDhhmmss:lat:lon:depth:magnitude:REGION|distance|place|place region|place code", the
// longitude positive west.
inline std::wstring QuakeText(const Quake& q, int minutesAgo = 0, const wchar_t* place = L"") {
  SYSTEMTIME t{};
  GetSystemTime(&t);
  const int total = t.wHour * 60 + t.wMinute - minutesAgo;
  const int minutes = ((total % 1440) + 1440) % 1440;
  return plat::FormatString(L"%04d%02d%02d%02d%02d%02d:%.2f:%.2f:%.1f:%.1f:%s|%s", t.wYear, t.wMonth, t.wDay,
                            minutes / 60, minutes % 60, 0, q.latitude, -q.longitudeEast, q.depth, q.magnitude,
                            q.region, place[0] != L'\0' ? place : L"0|||");
}

// Replaces the quakes of the registry (values "0000", "0001", ...).
inline void WriteQuakes(const std::vector<std::wstring>& texts) {
  RegDeleteKeyW(HKEY_CURRENT_USER, kEarthquakesKey);
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::wstring name = plat::FormatString(L"%04d", static_cast<int>(i));
    RegWriteString(kEarthquakesKey, name.c_str(), texts[i].c_str());
  }
  LoadEarthquakes();
}

// 0x00RRGGBB of a bitmap selected into a DC.
inline std::uint32_t Pixel(HDC dc, int x, int y) {
  const COLORREF c = GetPixel(dc, x, y);
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
         GetBValue(c);
}

// Runs the stand-in updater's demo source on the device root and keeps a copy of what it wrote
// (removed at exit).
inline std::filesystem::path MakeDemoDevice(const std::filesystem::path& root) {
  struct Kept {
    std::filesystem::path path = nbtest::MakeTempFolder("nb_views_demo");
    ~Kept() { nbtest::RemoveFolder(path); }
  };
  static Kept kept;
  nbtest::ApplyRegFile(NB_DEMO_DEVICE_REG);
  nbupdater::RunSettings settings;
  EXPECT_EQ(nbupdater::RunUpdater({L"/configuredefaultlocations"}, settings), 0);
  EXPECT_EQ(nbupdater::RunUpdater({L"/manualdownload", L"99"}, settings), 0);
  plat::CloseRegistryStore();
  std::filesystem::copy(root, kept.path, std::filesystem::copy_options::recursive);
  return kept.path;
}

// A registered message posted to the host window.
struct PostedMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
inline std::vector<PostedMessage> g_hostPosted;
// The view whose list the host window serves.
inline CNBConsoleView* g_hostView = nullptr;

// The main window's part for a view's list: its rows' drawing, measuring and notifications go
// to g_hostView; registered messages are kept in g_hostPosted.
inline LRESULT CALLBACK ViewHostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (DispatchListParentMessage(g_hostView, hwnd, message, lParam, &result)) return result;
  if (message >= 0xC000) {
    g_hostPosted.push_back({message, wParam, lParam});
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class EarthquakeViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    UseScreen(kQvga);
    // No icon set is installed: the sets ask the updater for one and need not wait for it.
    SetIconInstallPauseForTest(0);
  }

  void SetUp() override {
    root_ = nbtest::MakeTestDeviceRoot("nb_views");
    plat::SetTimeZoneForTesting(0);
    plat::SetClockForTesting(nbtest::MakeSystemTime(2026, 7, 14, 9, 35), false);
    const std::filesystem::path install = root_ / "program files" / "qorv" / "nimbrel";
    std::filesystem::create_directories(install / "cache");
    for (const char* library : {NB_BUILT_GRAPHICS_QVGA, NB_BUILT_GRAPHICS_VGA, NB_LANGUAGE_LIBRARY_ENU}) {
      const std::filesystem::path from = library;
      std::filesystem::copy_file(from, install / from.filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    FreeLanguageModule();
    UnloadGraphicsResource();
    LoadOptions();
  }

  void TearDown() override {
    g_hostView = nullptr;
    if (host_ != nullptr) {
      DestroyWindow(host_);
      plat::win::PumpMessages();
      host_ = nullptr;
    }
    ShutdownLocations();
    g_earthquakes.Clear();
    g_viewSettings = CBXViewSettings();
    FreeLanguageModule();
    UnloadGraphicsResource();
    plat::ResetClockForTesting();
    plat::ResetTimeZoneForTesting();
    nbtest::RemoveTestDeviceRoot(root_);
  }

  static void LoadOptions() {
    LoadLocaleId();
    g_paths.Load();
    g_options.Load();
    g_iconOptions.Load();
    g_unitsOptions.Load();
    g_viewSettings.Load();
    g_updateOptions.Load();
  }

  // The stand-in updater's demo device: its default locations and one download of everything
  // (made once per run, then copied into each test's device root), loaded as the worker loads it.
  void FillDemoDevice() {
    static const std::filesystem::path demo = MakeDemoDevice(root_);
    plat::CloseRegistryStore();
    std::filesystem::copy(
        demo, root_,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    LoadOptions();
    CAutoLock locations(g_csLocations);
    LoadCityIDs();
    for (int i = 0; i < g_NumCities; ++i) {
      if (g_Cities[i] != nullptr) g_Cities[i]->LoadWeatherData(false);
    }
  }

  // GenerateCache (under g_csLocations, with every location) and Paint into a bitmap of the
  // screen's size, as the main window does; the touch regions go to regions.
  void PaintView(CNBConsoleView* view, const Screen& screen, int* item, CTouchRegionList* regions = nullptr) {
    if (!canvas_.IsValid()) canvas_.Create(nullptr, screen.view.right, screen.view.bottom, true);
    {
      CAutoLock locations(g_csLocations);
      CTouchRegionList own;
      view->GenerateCache(nullptr, nullptr, canvas_.hdc, screen.view, item, screen.landscape, g_Cities,
                          g_NumCities, regions != nullptr ? regions : &own);
    }
    view->Paint(nullptr, nullptr, canvas_.hdc, screen.view, *item);
  }

  // Where the pictures of this test go.
  static std::filesystem::path Shot(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(NB_BINARY_DIR) / "views_test";
    std::filesystem::create_directories(dir);
    return dir / name;
  }
  void SaveView(const std::string& name, const Screen& screen) {
    // Only the view's rectangle.
    TMyHdc view;
    const int w = screen.view.right - screen.view.left;
    const int h = screen.view.bottom - screen.view.top;
    ASSERT_TRUE(view.Create(canvas_.hdc, w, h));
    BitBlt(view.hdc, 0, 0, w, h, canvas_.hdc, screen.view.left, screen.view.top, SRCCOPY);
    ASSERT_TRUE(plat::SaveBitmapPng(view.hdc, Shot(name)));
  }

  // A visible window over the screen's work area, as the main window, that serves view's list
  // (ViewHostProc).
  HWND MakeHost(CNBConsoleView* view) {
    static const bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &ViewHostProc;
      wc.lpszClassName = L"EarthquakeViewHost";
      RegisterClassW(&wc);
      return true;
    }();
    (void)registered;
    g_hostView = view;
    g_hostPosted.clear();
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    host_ =
        CreateWindowExW(0, L"EarthquakeViewHost", L"", WS_VISIBLE, work.left, work.top,
                        work.right - work.left, work.bottom - work.top, nullptr, nullptr, nullptr, nullptr);
    workTop_ = work.top;
    return host_;
  }
  // The registered messages posted to the host since the last call.
  static std::vector<PostedMessage> TakePosted() {
    plat::win::PumpMessages();
    std::vector<PostedMessage> posted;
    posted.swap(g_hostPosted);
    return posted;
  }
  // Paints a list (its rows through the host) and dispatches what was posted.
  static void PaintList(HWND list) {
    if (list == nullptr) return;
    InvalidateRect(list, nullptr, FALSE);
    UpdateWindow(list);
    if (HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0))) {
      InvalidateRect(header, nullptr, FALSE);
      UpdateWindow(header);
    }
    plat::win::PumpMessages();
  }
  // The view rectangle of the host window's client area, as the screen shows it.
  void SaveScreenView(const std::string& name, const Screen& screen) {
    HDC screenDc = GetDC(nullptr);
    ASSERT_NE(screenDc, nullptr);
    TMyHdc view;
    const int w = screen.view.right - screen.view.left;
    const int h = screen.view.bottom - screen.view.top;
    ASSERT_TRUE(view.Create(screenDc, w, h));
    BitBlt(view.hdc, 0, 0, w, h, screenDc, screen.view.left, workTop_ + screen.view.top, SRCCOPY);
    ReleaseDC(nullptr, screenDc);
    ASSERT_TRUE(plat::SaveBitmapPng(view.hdc, Shot(name)));
  }

  std::filesystem::path root_;
  TMyHdc canvas_;
  HWND host_ = nullptr;
  int workTop_ = 0;
};

}  // namespace viewtest
