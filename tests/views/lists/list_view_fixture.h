// What the list view tests share: a headless qvga screen, a device root with the language and
// graphics libraries, a fixed clock (2009-07-12 12:00 UTC, device zone UTC), fixture locations
// built in code, a host window that hands the list's WM_DRAWITEM, WM_MEASUREITEM and WM_NOTIFY to
// the view under test and keeps what is posted to it, and a recorder of the texts drawn.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/auto_lock.h"
#include "core/date_time.h"
#include "core/nimbrel_options.h"
#include "core/units_options.h"
#include "core/update_options.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/system_time.h"
#include "platform/win/backend.h"
#include "platform/win/controls.h"
#include "tests/support/system_time.h"
#include "tests/support/temp_folders.h"
#include "views/nb_console_view.h"
#include "views/nb_console_view_list.h"
#include "weatherdata/location_list.h"

namespace viewtest {

inline const SYSTEMTIME kNow = nbtest::MakeSystemTime(2009, 7, 12, 12, 0, 0);

// The view the host window serves, and what was posted to the host.
inline CNBConsoleView* g_hostView = nullptr;
inline std::vector<MSG> g_hostPosted;

inline LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (DispatchListParentMessage(g_hostView, hwnd, message, lParam, &result)) return result;
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_COMMAND:
      g_hostPosted.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
      return 0;
    default:
      if (message >= 0xC000) {
        g_hostPosted.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
        return 0;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// One text drawn, as the drawing layer saw it.
struct Drawn {
  std::wstring text;
  RECT rect;
  UINT format;
  COLORREF colour;
};
inline std::vector<Drawn> g_drawn;
// The list header's own titles are left out.
inline void RecordText(const plat::DrawnText& text, void*) {
  if ((text.format & DT_END_ELLIPSIS) != 0) return;
  g_drawn.push_back(Drawn{text.text, text.rect, text.format, text.colour});
}

// A location of the fixture: position, zone and sources; its records are added by the test.
struct LocationSpec {
  const wchar_t* code;
  const wchar_t* name;
  double latitude = 51.5;
  double longitude = 0.1;
  float timezone = 0.0f;
  bool autoUpdate = true;
};

// A day record of date + days (no time of day).
inline CWeatherRecord DayRecord(int days, double high, double low, int icon = 30, int rain = 20) {
  CWeatherRecord r;
  r.time = kNow;
  r.time.wHour = r.time.wMinute = r.time.wSecond = 0;
  AddToSystemTime(&r.time, 0, 0, days, 0, 0);
  r.hasTime = false;
  r.isForecast = true;
  r.high.Set(high, 0);
  r.low.Set(low, 0);
  r.iconCode = icon;
  r.conditionCode = icon;
  r.rainProbability = rain;
  r.humidity = 60;
  r.wind.Set(10.0, 0);
  r.windDirection = 4;
  r.valid = r.IsValid();
  return r;
}

// A timed record hours after now (UTC).
inline CWeatherRecord TimedRecord(int hours, double temperature, int icon = 32) {
  CWeatherRecord r;
  r.time = kNow;
  r.time.wMinute = r.time.wSecond = 0;
  AddToSystemTime(&r.time, 0, 0, 0, hours, 0);
  r.hasTime = true;
  r.isForecast = true;
  r.temperature.Set(temperature, 0);
  r.iconCode = icon;
  r.conditionCode = icon;
  r.humidity = 55;
  r.wind.Set(12.0, 0);
  r.windDirection = 8;
  r.valid = r.IsValid();
  return r;
}

class ListViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    plat::win::WindowingOptions options;
    plat::win::DeviceProfileByName(L"qvga", &options.device);
    plat::win::InitializeWindowing(options);
    WNDCLASSW host{};
    host.lpfnWndProc = &HostProc;
    host.lpszClassName = L"ViewHost";
    RegisterClassW(&host);
    RegisterNimbrelMessages();
  }

  void SetUp() override {
    root_ = nbtest::MakeTestDeviceRoot("nb_views");
    const std::filesystem::path install = root_ / "program files" / "qorv" / "nimbrel";
    std::filesystem::create_directories(install);
    std::filesystem::copy_file(NB_LANGUAGE_LIBRARY_ENU, install / "NB_ENU.dll");
    std::filesystem::copy_file(NB_GRAPHICS_LIBRARY_QVGA_FILE, install / "NBResQVGA.dll");
    plat::SetClockForTesting(kNow);
    plat::SetTimeZoneForTesting(0);
    g_dpiX = g_dpiY = 96;
    g_dpiBase = 96;
    g_isHighDpi = false;
    g_viewSettings = CBXViewSettings();
    g_unitsOptions = CNBUnitsOptions();
    g_updateOptions.Load();  // the defaults: forecasts stay live for their update rate
    g_hostPosted.clear();
    g_drawn.clear();
    host_ = CreateWindowExW(0, L"ViewHost", L"host", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr,
                            nullptr);
  }

  void TearDown() override {
    plat::SetDrawTextObserverForTesting(nullptr, nullptr);
    g_hostView = nullptr;
    DestroyWindow(host_);
    plat::win::PumpMessages();
    ClearLocationData();
    g_CurrentSelectedCity = -1;
    plat::ResetClockForTesting();
    plat::ResetTimeZoneForTesting();
    ResetScreenDpiForTest();
    nbtest::RemoveTestDeviceRoot(root_);
  }

  // The locations become the location list (index = list position).
  static std::vector<CWeatherForecast*> InstallLocations(const std::vector<LocationSpec>& specs) {
    CAutoLock locations(g_csLocations);
    ClearLocationData();
    std::vector<CWeatherForecast*> made;
    g_Cities = new CWeatherForecast*[specs.size()];
    g_NumAutoUpdateCities = 0;
    for (size_t i = 0; i < specs.size(); ++i) {
      auto* location = new CWeatherForecast();
      location->CityCode = specs[i].code;
      location->CityName = specs[i].name;
      location->Latitude = specs[i].latitude;
      location->Longitude = specs[i].longitude;
      location->Timezone = specs[i].timezone;
      location->TimeZoneID = 1;
      location->AutoUpdate = specs[i].autoUpdate;
      location->listIndex = static_cast<int>(i);
      location->loaded = true;
      g_Cities[i] = location;
      if (specs[i].autoUpdate) ++g_NumAutoUpdateCities;
      made.push_back(location);
    }
    g_NumCities = static_cast<int>(specs.size());
    return made;
  }

  static void AddRecord(CWeatherForecast* location, const CWeatherRecord& record) {
    CAutoLock locations(g_csLocations);
    location->forecast.AddOrMerge(record, &kNow, false);
    location->NoteRecordsChanged();
  }

  // The texts drawn from now on are kept in g_drawn.
  static void RecordTexts() {
    g_drawn.clear();
    plat::SetDrawTextObserverForTesting(&RecordText, nullptr);
  }
  static bool WasDrawn(const std::wstring& text) {
    for (const Drawn& d : g_drawn) {
      if (d.text == text) return true;
    }
    return false;
  }
  static const Drawn* FindDrawn(const std::wstring& text) {
    for (const Drawn& d : g_drawn) {
      if (d.text == text) return &d;
    }
    return nullptr;
  }

  // Cache generation as the shell's paint does it, under g_csLocations.
  void Generate(CNBConsoleView& view, int* item, CWeatherForecast** locations, int count) {
    CAutoLock held(g_csLocations);
    HDC dc = GetDC(host_);
    view.GenerateCache(nullptr, host_, dc, viewRect_, item, false, locations, count, nullptr);
    ReleaseDC(host_, dc);
  }
  // Paints the list (its rows through the host) and dispatches what was posted.
  static void PaintList(HWND list) {
    if (list != nullptr) {
      InvalidateRect(list, nullptr, FALSE);
      UpdateWindow(list);
    }
    plat::win::PumpMessages();
  }

  std::filesystem::path root_;
  HWND host_ = nullptr;
  RECT viewRect_{0, 20, 240, 294};
};

}  // namespace viewtest
