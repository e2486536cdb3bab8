// The locations suite's fixture (temporary store, clock fixed at 2009-07-12 12:00:00 UTC in a UTC
// zone, the Other group's rates in use) with a UK date locale, a small language library and
// builders for a location object whose data counts as loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/language.h"
#include "core/nb_paths.h"
#include "core/string_ids.h"
#include "platform/res/res.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/locale.h"
#include "platform/sys/utf.h"
#include "platform/sys/wformat.h"
#include "tests/weatherdata/locations/locations_test_support.h"
#include "weatherdata/nb_map_image.h"
#include "weatherdata/weather_forecast.h"

namespace nbtest {

// Registry time text of kNow moved by seconds.
inline std::wstring RegStamp(int seconds) {
  SYSTEMTIME t = kNow;
  const int minutes = seconds / 60;
  AddToSystemTime(&t, 0, 0, 0, 0, minutes);
  int s = seconds - minutes * 60;
  if (s < 0) {
    AddToSystemTime(&t, 0, 0, 0, 0, -1);
    s += 60;
  }
  t.wSecond = static_cast<WORD>(s);
  return plat::FormatString(L"%d/%d/%d %d:%d:%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

// kNow moved by minutes.
inline SYSTEMTIME Ago(int minutes) {
  SYSTEMTIME t = kNow;
  AddToSystemTime(&t, 0, 0, 0, 0, -minutes);
  return t;
}

inline std::wstring Text(const SYSTEMTIME& t) {
  return plat::FormatString(L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                            t.wSecond);
}

class FreshnessTest : public LocationsTest {
 protected:
  using LocationsTest::Put;
  using RecordsTest::Put;  // a value of kKey, the location "T"

  void SetUp() override {
    LocationsTest::SetUp();
    plat::SetUserDefaultLCIDForTesting(0x0809);  // dd/MM/yyyy, HH:mm
    FreeLanguageModule();
    g_updateOptions.Other.HistoricalUpdateRate = 1440;
    g_updateOptions.Other.ImageUpdateRate = 30;
    g_updateOptions.ExpireImages = 360;
    g_updateOptions.ExpireEarthquakes = 7;
  }
  void TearDown() override {
    FreeLanguageModule();
    plat::SetUserDefaultLCIDForTesting(0);
    LocationsTest::TearDown();
  }

  void ApplyFreshnessFixture(const std::string& name) const {
    std::ifstream in(std::filesystem::path(NB_TEST_FIXTURES) / "freshness" / name, std::ios::binary);
    ASSERT_TRUE(in.good()) << name;
    ApplyReg(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }

  // The location of key kKey ("T"), active, not the home location, its weather data loaded.
  static std::unique_ptr<CWeatherForecast> Loaded() {
    auto location = std::make_unique<CWeatherForecast>();
    location->CityCode = L"T";
    location->AutoUpdate = true;
    location->listIndex = 3;
    location->loaded = true;
    return location;
  }

  static void AddMap(CWeatherForecast& location, bool enabled) {
    const int n = location.NumberOfMaps + 1;
    auto maps = std::make_unique<std::unique_ptr<CNBMapImage>[]>(static_cast<size_t>(n));
    for (int i = 0; i + 1 < n; ++i)
      maps[static_cast<size_t>(i)] = std::move(location.maps[static_cast<size_t>(i)]);
    auto map = std::make_unique<CNBMapImage>();
    map->Enable = enabled;
    map->RadarImageURL = L"http://maps.example.invalid/radar.jpg";
    maps[static_cast<size_t>(n - 1)] = std::move(map);
    location.maps = std::move(maps);
    location.NumberOfMaps = n;
  }

  // A language library at the install folder holding the three date words.
  static void InstallDateWords() {
    std::vector<plat::ResourceItem> items;
    const std::pair<UINT, const char*> words[] = {
        {IDS_TODAY, "today"}, {IDS_YESTERDAY, "yesterday"}, {IDS_TOMORROW, "tomorrow"}};
    for (const auto& [id, word] : words) {
      const std::string text = word;
      items.push_back({{6, "", id}, std::vector<std::uint8_t>(text.begin(), text.end())});
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(plat::BuildContainer(items, &bytes, &error)) << error;
    const std::wstring path = std::wstring(g_paths.InstallPath) + L"\\NB_ENU.dll";
    const std::filesystem::path host = plat::DevicePathToHost(path);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream out(host, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    FreeLanguageModule();
  }
};

}  // namespace nbtest
