// The demo round trip of the skin engine: a device filled by the stand-in updater's demo source,
// read back by the system's loaders, and every token, value and condition of the default skins'
// list (resources/skins/default-skin-tokens.txt) checked for each location; then the expand and
// value verbs of nbskin on the same device.
#include <gtest/gtest.h>

// GCC 12 warns falsely inside its own <regex> when it optimises with the sanitizers on.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/auto_lock.h"
#include "core/date_time.h"
#include "platform/sys/utf.h"
#include "platform/sys/wformat.h"
#include "skin/skin_condition.h"
#include "skin/skin_kinds.h"
#include "skin/skin_layout.h"
#include "skin/skin_object.h"
#include "skin/skin_object_factory.h"
#include "skin/skin_record_usable.h"
#include "skin/skin_tokens.h"
#include "tests/support/system_time.h"
#include "tests/tools/nbupdater/updater_fixture.h"
#include "tools/nbskin/nbskin_cli.h"
#include "tools/nbskin/nbskin_location.h"
#include "weatherdata/location_list.h"
#include "weatherdata/update_data_source.h"
#include "weatherdata/weather_forecast.h"

namespace {

// One line of the list.
struct Entry {
  std::string kind;    // token, value, condition
  std::string record;  // current, day, hour, month
  std::wstring text;
  std::wstring expected;  // a pattern, "LOW HIGH", or true/false/any
  std::wstring when;      // a condition, or empty
  int line = 0;
};

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

// The entries, with the named patterns put in.
std::vector<Entry> ReadList(const std::string& path) {
  std::ifstream in(path);
  std::map<std::string, std::string> patterns;
  std::vector<Entry> entries;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = SplitTabs(line);
    if (f[0] == "pattern" && f.size() == 3) {
      patterns[f[1]] = f[2];
      continue;
    }
    EXPECT_GE(f.size(), 4u) << "line " << number << ": " << line;
    if (f.size() < 4) continue;
    std::string expected = f[3];
    for (const auto& [name, pattern] : patterns) {
      for (size_t at = expected.find(name); at != std::string::npos;
           at = expected.find(name, at + pattern.size()))
        expected.replace(at, name.size(), pattern);
    }
    entries.push_back({f[0], f[1], plat::Utf8ToWide(f[2]), plat::Utf8ToWide(expected),
                       f.size() > 4 ? plat::Utf8ToWide(f[4]) : std::wstring(), number});
  }
  return entries;
}

bool NoUpdater(const wchar_t*) { return false; }
void NoSleep(DWORD) {}

class DemoSkinTokensTest : public nbtest::DemoDeviceTest {
 protected:
  void SetUp() override {
    DemoDeviceTest::SetUp();
    FixClock(nbtest::MakeSystemTime(2026, 1, 14, 9, 35), "2026/01/14 09:35:00");
    std::filesystem::copy_file(NB_LANGUAGE_LIBRARY_ENU, install_ / "NB_ENU.dll",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(RunUpdater(L"/configuredefaultlocations"), 0);
    ASSERT_EQ(RunUpdater(L"/manualdownload 99"), 0);
    plat::CloseRegistryStore();
    LocationListServices services;
    services.startUpdater = &NoUpdater;
    services.sleep = &NoSleep;
    SetLocationListServices(services);
  }
  void TearDown() override {
    ShutdownLocations();
    UninstallWeatherUpdateDataSource();
    SetLocationListServices(LocationListServices{});
    DemoDeviceTest::TearDown();
  }
};

// The records a page shows, as its selection objects would choose them.
struct PageRecords {
  CWeatherRecord* current = nullptr;
  bool currentIsForecast = false;
  CWeatherRecord* day = nullptr;
  CWeatherRecord* hour = nullptr;
  CWeatherRecord* month = nullptr;
};

PageRecords ChooseRecords(CWeatherForecast* l, const SYSTEMTIME& now) {
  PageRecords p;
  SYSTEMTIME shown = now;
  l->ToLocationTime(&shown);
  p.current = ChooseSkinStartRecord(l, shown, now, &p.currentIsForecast);
  p.day = l->forecast.FindFirstForDate(&shown);
  for (int i = 0; i < l->forecast.Count() && !p.hour; ++i) {
    CWeatherRecord* r = l->forecast.At(i);
    if (r->hasTime && HoursBetween(&r->time, &now) >= 0.0f) p.hour = r;
  }
  p.month = l->GetHistoricalForMonth(&shown);
  return p;
}

TEST_F(DemoSkinTokensTest, EveryDefaultSkinTokenShowsForEveryDemoLocation) {
  const std::vector<Entry> entries = ReadList(NB_DEFAULT_SKIN_TOKENS);
  ASSERT_GT(entries.size(), 50u);
  nbskin::LoadDeviceOptions();
  InstallWeatherUpdateDataSource();
  CAutoLock lock(&g_csLocations);
  LoadCityIDs();
  ASSERT_EQ(g_NumCities, 6);
  SYSTEMTIME now{};
  GetSystemTime(&now);
  // Lines checked only where their condition holds, by how many locations they were checked at.
  std::map<int, int> guardedChecks;
  for (int i = 0; i < g_NumCities; ++i) {
    CWeatherForecast* l = g_Cities[i];
    l->LoadWeatherData(false);
    l->CalcSunTimes(now);
    SCOPED_TRACE(plat::WideToUtf8(l->CityName.GetBuffer()));
    const PageRecords page = ChooseRecords(l, now);
    ASSERT_NE(page.current, nullptr);
    EXPECT_FALSE(page.currentIsForecast) << "the demo's current conditions are fresh";
    ASSERT_NE(page.day, nullptr);
    ASSERT_NE(page.hour, nullptr);
    ASSERT_NE(page.month, nullptr);

    CSkinLayout layout(nullptr, 0, nullptr);
    const std::unique_ptr<CSkinObject> object = CreateSkinObject(kSkinKindText, &layout, 1, false);
    for (const Entry& e : entries) {
      SCOPED_TRACE("list line " + std::to_string(e.line) + ": " + plat::WideToUtf8(e.text));
      CWeatherRecord* record = e.record == "current" ? page.current
                               : e.record == "day"   ? page.day
                               : e.record == "hour"  ? page.hour
                                                     : page.month;
      const bool isForecast = record != page.current || page.currentIsForecast;
      const bool day = e.record == "hour" ? l->IsDaytime(&record->time) : l->IsDaytime(&now);
      SkinConditionInputs in;
      in.object = object.get();
      in.location = l;
      in.record = record;
      in.origin = RECT{0, 0, 240, 320};
      if (!e.when.empty()) {
        guardedChecks[e.line];
        if (!EvaluateSkinCondition(e.when.c_str(), in)) continue;
        ++guardedChecks[e.line];
      }
      if (e.kind == "token") {
        const std::wstring text = L"#" + e.text + L"#";
        const CSharedString out = ExpandSkinTokens(object.get(), text.c_str(), l, record, day, isForecast);
        const std::wstring shown = out.GetBuffer() ? out.GetBuffer() : L"";
        EXPECT_FALSE(shown.empty());
        EXPECT_TRUE(std::regex_match(shown, std::wregex(e.expected)))
            << '"' << plat::WideToUtf8(shown) << '"';
      } else if (e.kind == "value") {
        double low = 0, high = 0;
        ASSERT_EQ(plat::ScanW(e.expected.c_str(), L"%lf %lf", &low, &high), 2);
        const float value = CSkinObject::GetTokenValue(object.get(), e.text.c_str(), l, record);
        EXPECT_GE(value, low);
        EXPECT_LE(value, high);
      } else if (e.kind == "condition") {
        const bool result = EvaluateSkinCondition(e.text.c_str(), in);
        if (e.expected != L"any") {
          EXPECT_EQ(result, e.expected == L"true");
        }
      } else {
        ADD_FAILURE() << "unknown kind " << e.kind;
      }
    }
  }
  for (const auto& [line, checks] : guardedChecks)
    EXPECT_GT(checks, 0) << "list line " << line << ": its condition holds for no demo location";
}

TEST_F(DemoSkinTokensTest, ExpandAndValueVerbs) {
  nbskin::CliResult r = nbskin::RunNbskin({"expand", "#CITY#, #CITYCOUNTRY#: #CITYCODE#", "--location", "0"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "London, United Kingdom: GBLON\n");
  r = nbskin::RunNbskin({"expand", "#CITYID# #TEMP#", "--location=3"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::regex_match(r.out, std::regex("3 -?[0-9]{1,2}\n"))) << r.out;
  r = nbskin::RunNbskin({"value", "CITYID", "--location", "5"});
  EXPECT_EQ(r.out, "5\n");
  r = nbskin::RunNbskin({"value", "HUMIDITY", "--location", "1"});
  EXPECT_TRUE(std::regex_match(r.out, std::regex("[0-9]{1,3}\n"))) << r.out;
  r = nbskin::RunNbskin({"value", "12.5", "--location", "1"});
  EXPECT_EQ(r.out, "12.5\n");

  r = nbskin::RunNbskin({"expand", "#CITY#", "--location", "6"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "nbskin: no location 6 on the device (it has 6, counted from 0)\n");
}

}  // namespace
