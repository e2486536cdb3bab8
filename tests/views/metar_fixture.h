// What the METAR view suites share: a device root at 96 dpi with the English language library,
// a location built in memory with stations and their current records, put into the location
// list as its only entry, and a memory DC to draw on.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/auto_lock.h"
#include "core/language.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/units_options.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "graphics/imaging_factory.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/system_time.h"
#include "platform/win/backend.h"
#include "platform/win/controls.h"
#include "platform/win/winuser.h"
#include "tests/platform/gdi/gdi_fixture.h"
#include "tests/support/reg_text.h"
#include "tests/support/system_time.h"
#include "tests/support/temp_folders.h"
#include "views/nb_console_view.h"
#include "weatherdata/location_list.h"
#include "weatherdata/weather_forecast.h"

namespace metartest {

// The constructor lets a test give just code, name and position: the station is then calm at 10
// degrees with no wind direction and no report texts.
struct StationSpec {
  StationSpec(std::wstring c, std::wstring n, double lat, double lon, double t = 10.0, double w = 0.0,
              int d = -1, std::wstring m = L"", std::wstring f = L"")
      : code(std::move(c)),
        name(std::move(n)),
        latitude(lat),
        longitude(lon),
        celsius(t),
        windMph(w),
        windDirection(d),
        metar(std::move(m)),
        taf(std::move(f)) {}
  std::wstring code;
  std::wstring name;
  double latitude = 0.0;
  double longitude = 0.0;  // positive west
  double celsius = 10.0;
  double windMph = 0.0;  // 0: calm (no exclusion rectangle)
  int windDirection = -1;
  std::wstring metar;
  std::wstring taf;
};

// Sets all the dpi globals together, so that a test can change scale halfway. The high-dpi flag
// starts at 140: 96 leaves it false, 192 sets it. MetarViewTest::SetUp goes back to 96, so a test
// need not undo its own change for the next one.
inline void SetDpi(int dpi) {
  g_dpiX = g_dpiY = dpi;
  g_dpiBase = 96;
  g_isHighDpi = dpi >= 140;
}

// A location of stations: station i with record i, observed at 12:20 UTC on 2024-03-10.
inline void SetStations(CWeatherForecast* location, const std::vector<StationSpec>& specs) {
  const int n = static_cast<int>(specs.size());
  // An empty list still allocates one station and one record, so element 0 exists while
  // stationCount is 0.
  location->stations.reset(new CICAOStation[static_cast<size_t>(n > 0 ? n : 1)]);
  location->stationRecords.reset(new CWeatherRecord[static_cast<size_t>(n > 0 ? n : 1)]);
  location->stationCount = n;
  for (int i = 0; i < n; ++i) {
    const StationSpec& s = specs[static_cast<size_t>(i)];
    CICAOStation& station = location->stations[i];
    station.Reset();
    // wcsncpy writes no terminator when the code has four or more characters, so the next line has
    // to set it. A longer code is cut to four.
    std::wcsncpy(station.code, s.code.c_str(), 4);
    station.code[4] = L'\0';
    station.name = s.name.c_str();
    station.latitude = static_cast<float>(s.latitude);
    station.longitude = static_cast<float>(s.longitude);
    station.elevation = 100.0f;
    station.distance = 12.0f;
    station.bearing = 45.0f;
    CWeatherRecord& r = location->stationRecords[i];
    r.Clear();
    // Ten minutes before the clock that MetarViewTest::SetUp pins at 12:30.
    r.time = nbtest::MakeSystemTime(2024, 3, 10, 12, 20);
    r.hasTime = true;
    r.temperature = CMeasurement(s.celsius, kCelsius);
    // The dew point follows the temperature five degrees below it: 12.4 gives 7.4.
    r.dewPoint = CMeasurement(s.celsius - 5.0, kCelsius);
    r.wind = CMeasurement(s.windMph, kMph);
    r.windDirection = s.windDirection;
    r.pressure = CMeasurement(1013.0, kMillibar);
    r.visibility = CDistance(10.0, kKilometres, 7.0);
    r.humidity = 70;
    r.iconCode = 30;
    r.conditionCode = 30;
    r.valid = true;
    // Texts go in after Clear(), and just when the spec has them, so a station without a report
    // keeps the cleared record's state.
    if (!s.metar.empty()) r.SetMetarText(s.metar.c_str());
    if (!s.taf.empty()) r.SetTafText(s.taf.c_str());
  }
}

// Lends a location to the global list for the length of one test. The fixture owns the location;
// the globals hold plain pointers to it, so SetUp saves their old values and TearDown puts them
// back before the location goes.
class MetarViewTest : public ::testing::Test {
 protected:
  // The highest index MoveToListIndex may be given; cities_ has one entry more.
  static constexpr int kMaxListIndex = 7;
  void SetUp() override {
    root_ = nbtest::MakeTestDeviceRoot("nb_metar_views");
    nbtest::EnsureRuntimeDir("metar_views");
    SetDpi(96);
    g_paths.Load();
    ResetNimbrelMessagesForTest();
    ASSERT_TRUE(CreateImagingFactory());
    // With the clock fixed, the age of the records does not depend on when the tests run.
    plat::SetClockForTesting(nbtest::MakeSystemTime(2024, 3, 10, 12, 30, 0));
    savedViewSettings_ = g_viewSettings.BXViewSettings;
    savedViewSettings2_ = g_viewSettings.BXViewSettings2;
    // Tests start with no option bits; one that needs some sets them before it generates a view.
    g_viewSettings.BXViewSettings = 0;
    g_viewSettings.BXViewSettings2 = 0;
    g_unitsOptions = CNBUnitsOptions{};
    g_unitsOptions.TemperatureUnits = kCelsius;
    // Speeds are given to the specs in mph but shown in km/h, so expected label texts hold
    // converted numbers.
    g_unitsOptions.SpeedUnits = kKmh;
    g_unitsOptions.DistanceUnits = 1;

    location_ = std::make_unique<CWeatherForecast>();
    location_->CityCode = L"TESTVILLE";
    location_->CityName = L"Testville";
    location_->Latitude = 50.0;
    location_->Longitude = 1.0;
    location_->listIndex = 0;
    location_->Timezone = 0.0f;
    location_->TimeZoneID = 1;
    {
      // Pointer, count and selection change under one lock, so that code taking the same lock sees
      // three values that belong together.
      CAutoLock lock(g_csLocations);
      savedCities_ = g_Cities;
      savedCount_ = g_NumCities;
      savedSelected_ = g_CurrentSelectedCity;
      cities_[0] = location_.get();
      g_Cities = cities_;
      g_NumCities = 1;
      g_CurrentSelectedCity = 0;
    }
  }

  void TearDown() override {
    {
      // The old list must be back before location_ is reset below; otherwise g_Cities would still
      // lead to a destroyed location.
      CAutoLock lock(g_csLocations);
      g_Cities = savedCities_;
      g_NumCities = savedCount_;
      g_CurrentSelectedCity = savedSelected_;
    }
    location_.reset();
    g_viewSettings.BXViewSettings = savedViewSettings_;
    g_viewSettings.BXViewSettings2 = savedViewSettings2_;
    // The units are not saved by SetUp; they return to their defaults instead.
    g_unitsOptions = CNBUnitsOptions{};
    FreeLanguageModule();
    plat::ResetClockForTesting();
    nbtest::RemoveTestDeviceRoot(root_);
  }

  // The English language library in the install folder.
  void InstallLanguageLibrary() {
    const std::filesystem::path folder = plat::DevicePathToHost(g_paths.InstallPath);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(NB_LANGUAGE_LIBRARY_ENU, folder / "NB_ENU.dll",
                               std::filesystem::copy_options::overwrite_existing);
    // Comes after the copy, so a module loaded earlier is let go once the new file is in place.
    FreeLanguageModule();
  }

  // The location moves to that index of the list; the entries before it are empty.
  void MoveToListIndex(int index) {
    CAutoLock lock(g_csLocations);
    for (CWeatherForecast*& city : cities_) city = nullptr;
    // The index must lie in 0 to kMaxListIndex. Index 3, for example, leaves entries 0 to 2 null,
    // puts the location in entry 3 and makes the count 4.
    cities_[index] = location_.get();
    location_->listIndex = index;
    g_Cities = cities_;
    g_NumCities = index + 1;
    g_CurrentSelectedCity = index;
  }
  // Points at the location's own slot, not at the start of the list, so callers can pass it with a
  // count of 1 wherever the location has been moved.
  CWeatherForecast** Locations() { return &cities_[location_->listIndex]; }
  CWeatherForecast* Location() { return location_.get(); }

  std::filesystem::path root_;
  std::unique_ptr<CWeatherForecast> location_;
  CWeatherForecast* cities_[kMaxListIndex + 1] = {};
  CWeatherForecast** savedCities_ = nullptr;
  int savedCount_ = 0;
  int savedSelected_ = -1;
  DWORD savedViewSettings_ = 0;
  DWORD savedViewSettings2_ = 0;
};

// A top-level window that hosts a view's child control: it hands the control's owner-draw and
// notification messages to the view and keeps the registered messages posted to it.
inline CNBConsoleView*& HostedView() {
  // Returned by reference, so a test assigns the view through the call. While it is null, HostProc
  // answers the three view messages with 0.
  static CNBConsoleView* view = nullptr;
  return view;
}
inline std::vector<MSG>& HostPosts() {
  static std::vector<MSG> posts;
  return posts;
}
inline LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CNBConsoleView* view = HostedView();
  switch (message) {
    case WM_DRAWITEM:
      return view ? view->OnDrawItem(0, window, reinterpret_cast<DRAWITEMSTRUCT*>(lParam)) : 0;
    case WM_MEASUREITEM:
      return view ? view->OnMeasureItem(0, window, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)) : 0;
    case WM_NOTIFY:
      return view ? view->OnNotify(0, window, reinterpret_cast<NMHDR*>(lParam)) : 0;
    default:
      // Registered window messages have identifiers from 0xC000 up. They are recorded and go no
      // further; lower ones get the default handling.
      if (message >= 0xC000) {
        HostPosts().push_back(MSG{window, message, wParam, lParam, 0, {}});
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

class MetarWindowTest : public MetarViewTest {
 protected:
  // The window class is registered once for the suite, before the first SetUp creates a window of
  // it.
  static void SetUpTestSuite() {
    plat::win::WindowingOptions options;
    plat::win::DeviceProfileByName(L"qvga", &options.device);
    plat::win::InitializeWindowing(options);
    WNDCLASSW host{};
    host.lpfnWndProc = &HostProc;
    host.lpszClassName = L"MetarHost";
    RegisterClassW(&host);
  }
  void SetUp() override {
    MetarViewTest::SetUp();
    // Must follow the base SetUp, which resets the registered messages.
    RegisterNimbrelMessages();
    HostPosts().clear();
    host_ = CreateWindowExW(0, L"MetarHost", L"host", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(host_, nullptr);
  }
  void TearDown() override {
    // Cleared first, so that messages sent while the window is destroyed reach no view. The queue
    // is then drained before the base class takes the location away.
    HostedView() = nullptr;
    DestroyWindow(host_);
    plat::win::PumpMessages();
    MetarViewTest::TearDown();
  }
  // The tab changes posted to the host since the last call.
  std::vector<MSG> TabChanges() {
    // Posted messages reach HostPosts only when the queue is pumped through HostProc. The whole
    // list is cleared afterwards, so other registered messages collected so far are dropped too.
    plat::win::PumpMessages();
    std::vector<MSG> changes;
    for (const MSG& m : HostPosts()) {
      if (m.message == m_BX_Msg_LocationAndSelectedTabChanged) changes.push_back(m);
    }
    HostPosts().clear();
    return changes;
  }

  HWND host_ = nullptr;
  gditest::Canvas canvas_{480, 640};
};

}  // namespace metartest
