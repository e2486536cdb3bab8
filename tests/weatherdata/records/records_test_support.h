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
#include "tests/support/reg_text.h"
#include "tests/support/system_time.h"
#include "tests/support/temp_folders.h"
#include "tools/nbreg/reg_file.h"
#include "weatherdata/weather_record.h"

namespace nbtest {

inline SYSTEMTIME At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return nbtest::MakeSystemTime(year, month, day, hour, minute, second);
}

inline const SYSTEMTIME kNow = At(2009, 7, 12, 12, 0, 0);

// A valid record with a temperature: timed when hour >= 0, a day record otherwise.
inline CWeatherRecord Rec(int year, int month, int day, int hour = -1, double temperature = 20.0) {
  CWeatherRecord r;
  // A day record still gets a full time, at midnight, so hasTime is what separates it from a timed
  // record at 0:00.
  r.time = At(year, month, day, hour < 0 ? 0 : hour);
  r.hasTime = hour >= 0;
  // Forecast is the default here; a test that needs an observation must clear the flag itself.
  r.isForecast = true;
  r.temperature.Set(temperature, 0);
  r.valid = true;
  return r;
}

// A monthly climate record.
inline CWeatherRecord Climate(int month, double high) {
  CWeatherRecord r;
  r.time.wMonth = static_cast<WORD>(month);
  // A high of -9999 or less leaves the field unset, which gives a valid climate record without a
  // high.
  if (high > -9999) r.high.Set(high, 0);
  r.isForecast = true;
  r.valid = true;
  return r;
}

// A record as day x 100 + hour, hour 99 for a whole-day record; -1 for none.
inline int Stamp(const CWeatherRecord* r) {
  // The 12th at 06:00 gives 1206 and the whole day of the 12th gives 1299. Month and year are not
  // part of the number, so lists that span months can hold equal stamps.
  return r ? r->time.wDay * 100 + (r->hasTime ? r->time.wHour : 99) : -1;
}
template <class List>
std::vector<int> Stamps(const List& list) {
  std::vector<int> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(Stamp(list.At(i)));
  return out;
}

// Clock, time zone and update options are process-wide, so each test sets them afresh in SetUp,
// and TearDown puts the clock and zone back before it removes the device root.
class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = nbtest::MakeTestDeviceRoot("nb_records");
    plat::SetClockForTesting(kNow);
    // With a zone of 0 the local date equals the UTC date of kNow, so tests can expect 12 July for
    // either.
    plat::SetTimeZoneForTesting(0);
    // The 240 is the age in minutes after which current conditions expire; the expiry test relies
    // on it with a record 241 minutes old.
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
    plat::ResetClockForTesting();
    plat::ResetTimeZoneForTesting();
    nbtest::RemoveTestDeviceRoot(root_);
  }

  void ApplyReg(const std::string& text) const { nbtest::ApplyRegText(text); }
  void ApplyRegFixture(const std::string& name) const {
    nbtest::ApplyRegFile(std::filesystem::path(NB_TEST_FIXTURES) / "weatherdata" / name);
  }

  static constexpr const wchar_t* kKey = L"SOFTWARE\\QORV\\Nimbrel\\T";
  // A fatal assertion in a helper returns from the helper alone: the test is marked failed but
  // goes on running after the call.
  void Put(const wchar_t* name, const wchar_t* text) const {
    ASSERT_TRUE(RegCreateWriteString(kKey, name, text));
  }
  void PutDword(const wchar_t* name, DWORD v) const { ASSERT_TRUE(RegCreateWriteDword(kKey, name, v)); }

  std::filesystem::path root_;
};

}  // namespace nbtest
