// What the maps view suites share: a headless qvga screen, a device root per test with the
// language and graphics libraries installed, locations whose map series are written into the
// cache folder as a solid colour per map and frame, a main window for the animation timer, and
// the cache generation and paint of a view into a memory bitmap the size of the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/language.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "graphics/imaging_factory.h"
#include "graphics/my_hdc.h"
#include "graphics/resource_library.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/jpeg_writer.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/wformat.h"
#include "platform/win/backend.h"
#include "tests/support/reg_text.h"
#include "tests/support/temp_folders.h"
#include "views/maps_animation.h"
#include "views/nb_console_view.h"
#include "weatherdata/location_list.h"

namespace mapstest {

// One map of a fixture location.
struct MapSpec {
  bool enabled = true;
  int frames = 1;   // more than one: an animated series
  int newest = -1;  // "AnimateCurrent"; -1 leaves it out
  int width = 120;  // frame size
  int height = 80;
  const char* zoom = nullptr;  // "DisplayZoom"
  bool writeFiles = true;      // frames and thumbnails in the cache folder
  std::vector<int> missingFrames;
};

// The solid colour (0x00BBGGRR) of frame f of map m.
inline COLORREF FrameColour(int map, int frame) {
  return RGB(40 + 60 * (map % 4), 30 + 25 * (frame % 8), 200 - 40 * (map % 5));
}
inline COLORREF ThumbnailColour(int map) { return RGB(250 - 30 * (map % 8), 90, 20 + 25 * (map % 8)); }

// Each channel within tolerance (JPEG keeps solid colours close, not exact).
inline bool Near(COLORREF a, COLORREF b, int tolerance = 6) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

inline LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A suite's headless qvga screen, in a runtime folder of its own (windows, broadcasts and named
// events stay away from the user's programs), and the class of its main window.
inline void StartSuiteScreen(const char* runtimeTag, const wchar_t* mainClass, WNDPROC mainProc) {
  nbtest::EnsureRuntimeDir(runtimeTag);
  plat::win::WindowingOptions options;
  plat::win::DeviceProfileByName(L"qvga", &options.device);
  plat::win::InitializeWindowing(options);
  WNDCLASSW main{};
  main.lpfnWndProc = mainProc;
  main.lpszClassName = mainClass;
  RegisterClassW(&main);
}

class MapsViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartSuiteScreen("maps_view_rt", L"MapsTestMain", &MainProc); }

  void SetUp() override {
    root_ = nbtest::MakeTestDeviceRoot("nb_maps_view");
    SetDpi(96);
    g_paths.Load();
    ResetNimbrelMessagesForTest();
    RegisterNimbrelMessages();
    g_viewSettings = CBXViewSettings();
    g_options.ThumbnailSize = 24;
    g_options.DisplayFullTimeStampDate = false;
    InstallLibraries();
    ASSERT_TRUE(CreateImagingFactory());
    ResetMapsAnimation();
    g_animMap = NBAnimatedMap{};
    window_ =
        CreateWindowExW(0, L"MapsTestMain", L"Brevix", 0, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
  }

  void TearDown() override {
    if (window_ != nullptr) DestroyWindow(window_);
    plat::win::PumpMessages();
    plat::win::SetModalIdleHandler(nullptr);
    ResetMapsAnimation();
    ClearLocationData();
    g_CurrentSelectedCity = -1;
    UnloadGraphicsResource();
    FreeLanguageModule();
    ResetScreenDpiForTest();
    nbtest::RemoveTestDeviceRoot(root_);
  }

  static void SetDpi(int dpi) {
    g_dpiX = g_dpiY = dpi;
    g_dpiBase = 96;
    g_isHighDpi = dpi >= 140;
  }

  void InstallLibraries() {
    const std::filesystem::path folder = plat::DevicePathToHost(g_paths.InstallPath);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(NB_LANGUAGE_LIBRARY_ENU, folder / "NB_ENU.dll",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(NB_BUILT_GRAPHICS_QVGA, folder / "NBResQVGA.dll",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(NB_BUILT_GRAPHICS_VGA, folder / "NBResVGA.dll",
                               std::filesystem::copy_options::overwrite_existing);
  }

  static std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

  // Appends a location with its maps to the store and writes its cache files.
  void AddLocation(const std::string& code, const std::vector<MapSpec>& maps) {
    ++locations_;
    std::string body;
    body += "[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel]\n";
    body += "\"CityCode" + std::to_string(locations_) + "\"=\"" + code + "\"\n";
    body += "[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel\\" + code + "]\n";
    body += "\"CityName\"=\"Place " + code + "\"\n\"AutoUpdate\"=\"1\"\n";
    body += "\"NumberOfMaps\"=\"" + std::to_string(maps.size()) + "\"\n";
    for (size_t m = 0; m < maps.size(); ++m) {
      const MapSpec& spec = maps[m];
      char dword[16];
      body += "[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel\\" + code + "\\Map" + std::to_string(m) + "]\n";
      body += "\"RadarImageURL\"=\"http://maps.test/" + code + "/" + std::to_string(m) + "\"\n";
      std::snprintf(dword, sizeof dword, "%08x", spec.enabled ? 1 : 0);
      body += std::string("\"Enable\"=dword:") + dword + "\n";
      std::snprintf(dword, sizeof dword, "%08x", spec.frames > 1 ? 1 : 0);
      body += std::string("\"Animate\"=dword:") + dword + "\n";
      std::snprintf(dword, sizeof dword, "%08x", static_cast<unsigned>(spec.frames));
      body += std::string("\"AnimateTotalImages\"=dword:") + dword + "\n";
      if (spec.newest >= 0) {
        std::snprintf(dword, sizeof dword, "%08x", static_cast<unsigned>(spec.newest));
        body += std::string("\"AnimateCurrent\"=dword:") + dword + "\n";
      }
      if (spec.zoom != nullptr) body += std::string("\"DisplayZoom\"=\"") + spec.zoom + "\"\n";
      if (spec.writeFiles) WriteMapFiles(code, static_cast<int>(m), spec);
    }
    nbtest::ApplyRegBody(body);
  }

  static std::wstring CacheFile(const std::string& code, const std::wstring& rest) {
    return std::wstring(g_paths.CachePath) + L"\\" + Widen(code) + L"-" + rest;
  }

  static void WriteSolidJpeg(const std::wstring& devicePath, int width, int height, COLORREF colour) {
    std::vector<std::uint32_t> pixels(
        static_cast<size_t>(width) * height,
        0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour));
    std::filesystem::create_directories(plat::DevicePathToHost(devicePath).parent_path());
    ASSERT_EQ(plat::WriteJpegDeviceFile(devicePath.c_str(), reinterpret_cast<const BYTE*>(pixels.data()),
                                        width, height, width * 4, 95),
              S_OK);
  }

  // A PNG picture under a device path (the decoders go by the content, not the name).
  static void WriteSolidPicture(const std::wstring& devicePath, int width, int height, COLORREF colour) {
    TMyHdc picture(nullptr, width, height, true, colour);
    const std::filesystem::path host = plat::DevicePathToHost(devicePath);
    std::filesystem::create_directories(host.parent_path());
    ASSERT_TRUE(plat::SaveBitmapPng(picture.bitmap, host));
  }

  void WriteMapFiles(const std::string& code, int map, const MapSpec& spec) {
    for (int f = 0; f < spec.frames; ++f) {
      bool missing = false;
      for (int m : spec.missingFrames) missing = missing || m == f;
      if (missing) continue;
      const std::wstring name =
          f < 1 ? plat::FormatString(L"%d.jpg", map) : plat::FormatString(L"%d-%d.jpg", map, f);
      WriteSolidJpeg(CacheFile(code, name), spec.width, spec.height, FrameColour(map, f));
      const std::wstring thumb =
          f < 1 ? plat::FormatString(L"thumb%d.bmp", map) : plat::FormatString(L"thumb%d-%d.bmp", map, f);
      WriteSolidPicture(CacheFile(code, thumb), g_options.ThumbnailSize, g_options.ThumbnailSize,
                        ThumbnailColour(map));
    }
  }

  void LoadLocations() {
    LoadCityIDs();
    g_CurrentSelectedCity = 0;
  }

  // The maps view's rectangle in the main window: below the title bar, above the tab strip.
  static RECT ViewRect() { return RECT{0, 20, 240, 242}; }

  // GenerateCache of the location at index, then Paint into the screen bitmap; the item after it.
  int Show(CNBConsoleView& view, int location, int item, const RECT& rect = ViewRect()) {
    if (!screen_.IsValid()) screen_.Create(nullptr, 240, 320, true, 0x808080);
    CWeatherForecast** entry = g_Cities != nullptr && location < g_NumCities ? &g_Cities[location] : nullptr;
    view.GenerateCache(nullptr, window_, screen_.hdc, rect, &item, false, entry, entry ? 1 : 0, nullptr);
    view.Paint(nullptr, window_, screen_.hdc, rect, item);
    return item;
  }

  // A pixel of the screen bitmap, in view coordinates.
  COLORREF ViewPixel(int x, int y, const RECT& rect = ViewRect()) const {
    return GetPixel(screen_.hdc, rect.left + x, rect.top + y) & 0xFFFFFF;
  }

  std::filesystem::path root_;
  HWND window_ = nullptr;
  TMyHdc screen_;
  int locations_ = 0;
};

}  // namespace mapstest
