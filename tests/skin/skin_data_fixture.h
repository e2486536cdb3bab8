// Skin tests that read location data: a fixed clock (Tuesday 2026-07-14 09:35 UTC), a device in
// UTC+2, English (United Kingdom) dates, the English language library, update rates that keep
// fresh data fresh, and a location built in memory ("Testville", UTC+1) with two stations, its
// forecast and its climate, shown through a text object of a top layout.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/language.h"
#include "core/nb_paths.h"
#include "core/update_options.h"
#include "platform/sys/locale.h"
#include "platform/sys/system_time.h"
#include "skin/skin_kinds.h"
#include "skin/skin_layout.h"
#include "skin/skin_object.h"
#include "skin/skin_object_factory.h"
#include "skin/skin_tokens.h"
#include "tests/skin/skin_test_support.h"
#include "tests/support/location_builder.h"
#include "tests/support/system_time.h"
#include "weatherdata/weather_forecast.h"

namespace nbtest {

// Fixes everything that token expansion takes from its surroundings, so that expected texts can be
// written out literally. SetUp pins the clock, time zone and locale, installs the language library
// below the test root and creates the text object; a test then builds a location from Testville()
// and passes it to Expand or Value. The settings are process-wide, so TearDown has to undo them
// for the tests that follow.
class SkinDataTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    // With the clock at 09:35, the first station's 09:20 observation is 15 minutes old in every
    // run.
    plat::SetClockForTesting(Now());
    // Minutes east of UTC: 120 is UTC+2, so device time and the location's UTC+1 differ and a
    // mix-up of the two shows.
    plat::SetTimeZoneForTesting(120);
    plat::SetUserDefaultLCIDForTesting(0x0809);
    const std::filesystem::path install = root_ / "program files" / "qorv" / "nimbrel";
    std::filesystem::create_directories(install);
    // Has to be in place before the paths are loaded and the language module is dropped, so that a
    // later lookup finds this copy.
    std::filesystem::copy_file(NB_LANGUAGE_LIBRARY_ENU, install / "NB_ENU.dll",
                               std::filesystem::copy_options::overwrite_existing);
    g_paths.Load();
    // Drops a module that an earlier test may have left loaded.
    FreeLanguageModule();
    // Both groups get equal values, so the tests do not depend on the connection in use.
    for (CNBUpdateOptions::Group* g : {&g_updateOptions.Cellular, &g_updateOptions.Other}) {
      g->UpdateRate = 60;
      g->ForecastUpdateRate = 180;
      g->HistoricalUpdateRate = 1440;
      g->ImageUpdateRate = 30;
    }
    g_updateOptions.ExpireCurrentConditions = 240;
    g_updateOptions.ExpireImages = 360;
    // Created last, when locale, paths and rates are already set.
    object_ = CreateSkinObject(kSkinKindText, &layout_, 12, false);
  }

  void TearDown() override {
    // The object goes first, while the layout it was created for and the settings around it are
    // still in place.
    object_.reset();
    FreeLanguageModule();
    for (CNBUpdateOptions::Group* g : {&g_updateOptions.Cellular, &g_updateOptions.Other}) {
      g->UpdateRate = 0;
      g->ForecastUpdateRate = 0;
      g->HistoricalUpdateRate = 0;
      g->ImageUpdateRate = 0;
    }
    plat::SetUserDefaultLCIDForTesting(0);
    plat::ResetTimeZoneForTesting();
    plat::ResetClockForTesting();
    SkinTest::TearDown();
  }

  static SYSTEMTIME Now() { return MakeSystemTime(2026, 7, 14, 9, 35); }
  // A UTC time in July 2026, the month of the fixed clock; At(14, 9, 20) is 15 minutes before
  // Now().
  static SYSTEMTIME At(int day, int hour, int minute = 0) {
    return MakeSystemTime(2026, 7, day, hour, minute);
  }

  // The current conditions of the first station, observed at 09:20 UTC.
  static RecordBuilder Observation() {
    return RecordBuilder::Observation(At(14, 9, 20))
        .Temperature(21.4)
        .DewPoint(12.0)
        .Humidity(56)
        .Wind(18.0, 9)
        .Gust(35.0)
        .Pressure(1016.0, 1013.0)
        .Visibility(10.0)
        .Condition(11)
        .Uv(5)
        .Metar(L"EGLL 140920Z 20010KT 9999 FEW040 21/12 Q1016")
        .Taf(L"TAF EGLL 140500Z 1406/1512 20010KT 9999 SCT040");
  }

  static LocationBuilder Testville() {
    // The times are chosen around the clock of 09:35 on the 14th: observations at 09:20 and 09:00
    // lie behind it, the hourly forecast for 12:00 ahead, the daily forecasts cover today and
    // tomorrow, and the climate record is for July.
    LocationBuilder b(L"GBTST");
    b.Name(L"Testville", L"United Kingdom")
        .Position(51.5, 0.12, 1.0f)
        .TimeZone(L"British Summer Time", 85)
        .Station(L"EGLL", L"Heathrow", Observation().Build(), 22.0f)
        .Station(L"EGLC", L"",
                 RecordBuilder::Observation(At(14, 9, 0))
                     .Temperature(22.0)
                     .Wind(0.5, 16)
                     .Metar(L"EGLC 140900Z 00000KT CAVOK 22/11 Q1015")
                     .Build(),
                 12.0f)
        .Forecast(RecordBuilder::Day(2026, 7, 14)
                      .HighLow(25.0, 14.0)
                      .Rain(20, 1.0)
                      .Condition(22)
                      .Wind(20.0, 8)
                      .Humidity(50)
                      .ForecastText(L"Sunny spells")
                      .Build())
        .Forecast(RecordBuilder::Day(2026, 7, 15).HighLow(27.0, 15.0).Rain(10, 0.0).Condition(24).Build())
        .Forecast(RecordBuilder::Hourly(At(14, 12)).Temperature(23.0).Rain(10, 0.0).Condition(22).Build())
        .Historical(RecordBuilder::Month(7)
                        .HighLow(23.0, 13.0)
                        .Rain(-1, 45.0)
                        .RainDaysAndSunshine(7.5f, 6.25f)
                        .Build())
        .Stamps(At(14, 9, 25))
        .Stamp(kStampHistorical, At(13, 6));
    // Returned unbuilt, so a test can change or add data before it builds the location.
    return b;
  }

  // ExpandSkinTokens through the fixture's text object.
  std::wstring Expand(const wchar_t* text, CWeatherForecast* location, CWeatherRecord* record,
                      bool isDay = true, bool isForecast = false) {
    const CSharedString out = ExpandSkinTokens(object_.get(), text, location, record, isDay, isForecast);
    // The buffer can be null, and constructing a std::wstring from a null pointer is undefined, so
    // null becomes an empty string.
    return out.GetBuffer() ? out.GetBuffer() : L"";
  }
  float Value(const wchar_t* text, CWeatherForecast* location, CWeatherRecord* record) {
    return CSkinObject::GetTokenValue(object_.get(), text, location, record);
  }

  // Declared before object_ and so destroyed after it; the object is created with this layout's
  // address.
  CSkinLayout layout_{nullptr, 0, nullptr};
  std::unique_ptr<CSkinObject> object_;
};

}  // namespace nbtest
