// The demo round trip of the skin engine: a device filled by the stand-in updater's demo source,
// read back by the system's loaders, and every token, value and condition of the default skins'
// list (resources/skins/default-skin-tokens.txt) checked for each location; then the expand and
// value verbs of nbskin on the same device; and the default skins (resources/skins), checked
// against the list and rendered by nbskin for every demo location on each screen.
#include <gtest/gtest.h>

// GCC 12 warns falsely inside its own <regex> when it optimises with the sanitizers on.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/auto_lock.h"
#include "core/date_time.h"
#include "core/processes.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/imaging/nbimg.h"
#include "platform/ipc/process.h"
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
    // Devices without icon sets ask for them to be installed: no pause for that here.
    SetIconInstallPauseForTest(0);
  }
  void TearDown() override {
    SetIconInstallPauseForTest(kIconInstallPauseMs);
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

// Every "#NAME#" of the default skins' texts, with the skin file and line.
struct SkinToken {
  std::string file;
  int line;
  std::wstring name;
};

std::vector<std::filesystem::path> DefaultSkinFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(NB_DEFAULT_SKINS)) {
    const std::string ext = e.path().extension().string();
    if (ext == ".nbc" || ext == ".nbx") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<SkinToken> DefaultSkinTokens(std::vector<std::pair<std::string, std::wstring>>* conditions) {
  std::vector<SkinToken> tokens;
  const std::wregex token(L"#([A-Z][A-Z0-9-]*)#");
  const std::wregex condition(L"^;IF-(NOT-)?(.*?)(-BEGIN)?$");
  for (const std::filesystem::path& file : DefaultSkinFiles()) {
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::wstring text = plat::Utf8ToWide(line);
      std::wsmatch m;
      if (std::regex_match(text, m, condition)) conditions->push_back({file.filename().string(), m[2].str()});
      if (text.rfind(L";", 0) == 0 || text.rfind(L"//", 0) == 0) continue;
      for (std::wsregex_iterator it(text.begin(), text.end(), token), end; it != end; ++it) {
        // A window tab's "no picture" mark, not a text token.
        if ((*it)[1].str() == L"VOID") continue;
        tokens.push_back({file.filename().string(), number, (*it)[1].str()});
      }
    }
  }
  return tokens;
}

TEST(DefaultSkins, UseOnlyTokensAndConditionsOfTheList) {
  std::set<std::wstring> listed, listedConditions;
  for (const Entry& e : ReadList(NB_DEFAULT_SKIN_TOKENS))
    (e.kind == "condition" ? listedConditions : listed).insert(e.text);
  std::vector<std::pair<std::string, std::wstring>> conditions;
  const std::vector<SkinToken> tokens = DefaultSkinTokens(&conditions);
  ASSERT_GT(tokens.size(), 20u);
  for (const SkinToken& t : tokens)
    EXPECT_TRUE(listed.count(t.name)) << t.file << ":" << t.line << ": #" << plat::WideToUtf8(t.name)
                                      << "# is not in the default skins' token list";
  for (const auto& [file, text] : conditions)
    EXPECT_TRUE(listedConditions.count(text))
        << file << ": condition \"" << plat::WideToUtf8(text) << "\" is not in the list";
}

// The pixels of a PNG that are not the white paper; -1 when it does not decode.
int InkedPixels(const std::filesystem::path& png) {
  std::ifstream in(png, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CxImage image;
  if (bytes.empty() || !image.Decode(reinterpret_cast<const BYTE*>(bytes.data()),
                                     static_cast<DWORD>(bytes.size()), NBIMG_FORMAT_PNG))
    return -1;
  const std::uint32_t* bits = image.GetBits();
  int inked = 0;
  for (DWORD i = 0; bits && i < image.GetWidth() * image.GetHeight(); ++i)
    inked += (bits[i] & 0xFFFFFF) != 0xFFFFFF;
  return inked;
}

// London by day, New York before dawn, Sydney in the evening (the fixture's clock), each on the
// three screen forms; the pictures stay in the build folder (default-skins/) to be looked at.
TEST_F(DemoSkinTokensTest, EveryDefaultSkinRendersForDemoLocationsOnEachScreen) {
  std::filesystem::copy(
      NB_DEFAULT_SKINS, install_ / "Skins",
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  if (std::filesystem::exists(std::filesystem::path(NB_BUILT_ICON_SETS) / "Default")) {
    std::filesystem::copy(NB_BUILT_ICON_SETS, install_ / "bmp", std::filesystem::copy_options::recursive);
    ASSERT_EQ(RunUpdater(std::wstring(NB_SW_INSTALLICONSQUIETLY) + L" " +
                         plat::QuoteArgument(L"\\program files\\qorv\\nimbrel\\bmp")),
              0);
    plat::CloseRegistryStore();
  }
  const std::filesystem::path pictures = std::filesystem::path(NB_BINARY_DIR) / "default-skins";
  std::filesystem::create_directories(pictures);
  for (const std::filesystem::path& file : DefaultSkinFiles()) {
    if (file.extension() != ".nbc") continue;
    const std::filesystem::path onDevice =
        install_ / "Skins" / file.parent_path().filename() / file.filename();
    for (const char* device : {"qvga", "vga", "qvga-landscape"}) {
      for (int location = 0; location < 3; ++location) {
        const std::filesystem::path out =
            pictures / (file.stem().string() + "-" + device + "-" + std::to_string(location) + ".png");
        const nbskin::CliResult r =
            nbskin::RunNbskin({"render", onDevice.string(), "--location", std::to_string(location),
                               "--device", device, "--out", out.string()});
        EXPECT_EQ(r.exitCode, 0) << file << " " << device << " " << location << ": " << r.err;
        // A filled page, not a bare error screen: bands, texts and the forecast columns.
        EXPECT_GT(InkedPixels(out), 5000) << out;
      }
    }
  }
}

// Summary is five pages behind a row of tabs: the page shown first (now) leaves the other four
// tabs to tap, a fifth of the width each, naming window 1 and their page.
TEST_F(DemoSkinTokensTest, SummaryShowsItsFirstPageWithTheOtherPagesTabs) {
  std::filesystem::copy(
      NB_DEFAULT_SKINS, install_ / "Skins",
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  const std::filesystem::path out = std::filesystem::path(NB_BINARY_DIR) / "summary-tabs.png";
  for (const auto& [device, tab] : {std::pair<std::string, int>{"qvga", 48}, {"qvga-landscape", 64}}) {
    const nbskin::CliResult r =
        nbskin::RunNbskin({"render", (install_ / "Skins/47002/47139.nbc").string(), "--location", "0",
                           "--device", device, "--out", out.string()});
    ASSERT_EQ(r.exitCode, 0) << device << ": " << r.err;
    std::string expected;
    for (int page = 1; page < 5; ++page)
      expected += "region " + std::to_string(page * tab) + ",0," + std::to_string((page + 1) * tab) +
                  ",22 type 7 object -1 tab -1 location " + std::to_string(256 + page) + " sub -1\n";
    EXPECT_NE(r.out.find(expected), std::string::npos) << device << ":\n" << r.out;
    // A filled first page: the current conditions with the next hours and five days.
    EXPECT_GT(InkedPixels(out), 20000) << device;
  }
}

// Together the default skins show what the skin language can do: every object kind appears in
// one of them (nested windows as "window" lines of the dump, their pages' objects under them).
TEST_F(DemoSkinTokensTest, TheDefaultSkinsTogetherUseEveryObjectKind) {
  std::filesystem::copy(
      NB_DEFAULT_SKINS, install_ / "Skins",
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  std::set<int> kinds;
  const std::regex object(R"(^\s*([0-9]+) line )");
  const std::regex window(R"(^\s*window )");
  for (const std::filesystem::path& file : DefaultSkinFiles()) {
    if (file.extension() != ".nbc") continue;
    const std::filesystem::path onDevice =
        install_ / "Skins" / file.parent_path().filename() / file.filename();
    const nbskin::CliResult r = nbskin::RunNbskin({"dump", onDevice.string()});
    ASSERT_EQ(r.exitCode, 0) << file << ": " << r.err;
    std::istringstream lines(r.out);
    std::smatch m;
    for (std::string line; std::getline(lines, line);) {
      if (std::regex_search(line, m, object)) kinds.insert(std::stoi(m[1].str()));
      if (std::regex_search(line, window)) kinds.insert(kSkinKindNested);
    }
  }
  for (int kind = kSkinKindTime; kind <= kSkinKindLocation; ++kind)
    EXPECT_TRUE(kinds.count(kind)) << "no default skin uses object kind " << kind;
}

TEST_F(DemoSkinTokensTest, RenderShowsTheErrorScreenOfASkinThatDoesNotLoad) {
  const std::filesystem::path bad = install_ / "Skins" / "bad.nbc";
  std::filesystem::create_directories(bad.parent_path());
  std::ofstream(bad) << ";TITLE\nnothing to show\n";
  const std::filesystem::path out = std::filesystem::path(NB_BINARY_DIR) / "bad-skin.png";
  nbskin::CliResult r = nbskin::RunNbskin({"render", bad.string(), "--location", "0", "--out", out.string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("did not load"), std::string::npos) << r.err;
  EXPECT_GT(InkedPixels(out), 50) << "the error text";
  r = nbskin::RunNbskin({"render", "/elsewhere/x.nbc", "--location", "0", "--out", out.string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("not under the device root"), std::string::npos) << r.err;
}

}  // namespace
