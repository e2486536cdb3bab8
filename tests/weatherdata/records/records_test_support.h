// A temporary device root and registry store per test, a clock fixed at 2009-07-12 12:00:00 UTC
// and small record builders.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/registry_access.h"
#include "core/update_options.h"
#include "platform/registry/registry.h"
#include "platform/sys/device_root.h"
#include "platform/sys/system_time.h"
#include "tools/nbreg/reg_file.h"
#include "weatherdata/weather_record.h"

namespace nbtest {

inline SYSTEMTIME At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = static_cast<WORD>(second);
  return t;
}

inline const SYSTEMTIME kNow = At(2009, 7, 12, 12, 0, 0);

// A valid record with a temperature: timed when hour >= 0, a day record otherwise.
inline CWeatherRecord Rec(int year, int month, int day, int hour = -1, double temperature = 20.0) {
  CWeatherRecord r;
  r.time = At(year, month, day, hour < 0 ? 0 : hour);
  r.hasTime = hour >= 0;
  r.isForecast = true;
  r.temperature.Set(temperature, 0);
  r.valid = true;
  return r;
}

// A monthly climate record.
inline CWeatherRecord Climate(int month, double high) {
  CWeatherRecord r;
  r.time.wMonth = static_cast<WORD>(month);
  if (high > -9999) r.high.Set(high, 0);
  r.isForecast = true;
  r.valid = true;
  return r;
}

// A record as day x 100 + hour, hour 99 for a whole-day record; -1 for none.
inline int Stamp(const CWeatherRecord* r) {
  return r ? r->time.wDay * 100 + (r->hasTime ? r->time.wHour : 99) : -1;
}
template <class List>
std::vector<int> Stamps(const List& list) {
  std::vector<int> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(Stamp(list.At(i)));
  return out;
}

class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const unsigned run = std::random_device{}();
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "nb_records_" + std::to_string(run) + "_" + std::to_string(++counter) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    root_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    plat::SetDeviceRoot(root_);
    plat::CloseRegistryStore();
    plat::SetClockForTesting(kNow);
    plat::SetTimeZoneForTesting(0);
    SetUpdateOptions(60, 480, 240);
  }
  // The Other group's rates, always in use.
  static void SetUpdateOptions(DWORD updateRate, DWORD forecastUpdateRate, DWORD expireCurrentConditions) {
    g_updateOptions.UpdateType = NB_UT_DEFAULT | NB_UT_NEVER_CELLULAR;
    g_updateOptions.Other.UpdateRate = updateRate;
    g_updateOptions.Other.ForecastUpdateRate = forecastUpdateRate;
    g_updateOptions.ExpireCurrentConditions = expireCurrentConditions;
  }
  void TearDown() override {
    plat::CloseRegistryStore();
    plat::ResetClockForTesting();
    plat::ResetTimeZoneForTesting();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  void ApplyReg(const std::string& text) const {
    nbreg::ParsedRegFile parsed = nbreg::ParseRegFile(std::vector<std::uint8_t>(text.begin(), text.end()));
    ASSERT_TRUE(parsed.ok) << parsed.error << " at line " << parsed.errorLine;
    std::string error;
    ASSERT_TRUE(nbreg::ApplyRegChanges(parsed.changes, &error)) << error;
  }
  void ApplyRegFixture(const std::string& name) const {
    std::ifstream in(std::filesystem::path(NB_TEST_FIXTURES) / "weatherdata" / name, std::ios::binary);
    ASSERT_TRUE(in.good()) << name;
    ApplyReg(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }

  static constexpr const wchar_t* kKey = L"SOFTWARE\\QORV\\Nimbrel\\T";
  void Put(const wchar_t* name, const wchar_t* text) const { ASSERT_TRUE(RegCreateWriteString(kKey, name, text)); }
  void PutDword(const wchar_t* name, DWORD v) const { ASSERT_TRUE(RegCreateWriteDword(kKey, name, v)); }

  std::filesystem::path root_;
};

}  // namespace nbtest
