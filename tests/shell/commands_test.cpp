// The main window's commands run once each over the headless window: the updater's command
// lines as a stand-in updater in the install folder records them, the update-option bits as the
// registry holds them, location, tab and custom-view commands, Next and the satellite-pass address.
#include "shell/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/auto_lock.h"
#include "core/gps_options.h"
#include "core/option_store.h"
#include "core/processes.h"
#include "core/update_options.h"
#include "core/update_policy.h"
#include "core/view_settings.h"
#include "graphics/touch_region_list.h"
#include "platform/sys/utf.h"
#include "platform/win/msgbox.h"
#include "tests/shell/shell_test_support.h"

namespace shelltest {
namespace {

class CommandsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    install_ = root_ / "program files" / "qorv" / "nimbrel";
    std::filesystem::create_directories(install_);
    // The copies must exist before a command tries to start them. Each name has its own record,
    // such as nbupdater-args.txt, so launches of different programs do not mix.
    for (const char* program : {"nbupdater.exe", "Sitepick.exe", "about.exe"})
      std::filesystem::copy_file(NB_FAKE_UPDATER, install_ / program);
    // Answers launch message boxes at once, since nobody is there to press a button in a headless
    // run.
    SetLaunchMessageBox([](const wchar_t*, const wchar_t*, UINT) { return IDOK; });
    // Set before StartWindow so that the window's views are fakes, which
    // NextMovesInsideTheViewOrToTheNextUsableTab relies on when it casts them with Fake.
    SetConsoleViewMaker(&MakeFakeView);
    LoadLocations();
    StartWindow();
    plat::win::PumpMessages();
    // City 1 is where the trailing or middle 1 in expected lines such as "/manualdownloadmap 1 99"
    // comes from.
    SelectCity(1);
    g_updateRunning = false;
  }

  // The command lines a program of the install folder was started with so far, waiting for the
  // expected number of them.
  std::vector<std::string> Lines(const char* record, size_t expected) {
    // The programs run as separate processes, so the record is polled for up to 5 seconds. Each
    // poll rereads the whole file into a cleared list; a file that does not exist yet simply
    // counts as no lines. On a timeout the shorter list is returned, so callers compare its size
    // before they use back().
    std::vector<std::string> lines;
    WaitFor(
        [&] {
          lines.clear();
          std::ifstream in(install_ / record);
          for (std::string line; std::getline(in, line);) lines.push_back(line);
          return lines.size() >= expected;
        },
        5000);
    return lines;
  }
  static bool Command(UINT id) { return SendMessageW(g_hWnd, WM_COMMAND, id, 0) == 0 && true; }
  static bool Process(UINT id) { return ProcessCommand(nullptr, g_hWnd, id, 0); }

  std::filesystem::path install_;
};

// The record grows over the whole loop, so the expected size is the running count and the newest
// line belongs to the current command. Waiting for that line before the next launch keeps the
// order fixed.
TEST_F(CommandsTest, EveryUpdaterCommandStartsItWithItsLineAndOnlyDownloadsAnnounceARun) {
  struct Case {
    UINT id;
    const char* line;
    bool download;
  } cases[] = {
      {31401, "/manualdownload", true},
      {31402, "/manualdownloadmap 99 99", true},
      {31403, "/manualdownloadweather 99", true},
      {31404, "/manualdownloadweathercurrentconditions 99", true},
      {31405, "/manualdownloadweatherforecast 99", true},
      {31406, "/manualdownload 1", true},
      {31407, "/manualdownloadmap 1 99", true},
      {31408, "/manualdownloadweather 1", true},
      {31409, "/manualdownloadweathercurrentconditions 1", true},
      {31410, "/manualdownloadweatherforecast 1", true},
      {31411, "/updatesystemtime", true},
      {31412, "/automaticdownload", true},
      {31413, "/earthquakedata", true},
      {31414, "/manualdownloadhistorical 99", true},
      {31415, "/manualdownloadhistorical 1", true},
      {31416, "/timezonedls", true},
      {31430, "/manualdownloadmap 1 1000", true},
      {31419, "/clearearthquakes", false},
      {31421, "/clear", false},
      {31422, "/clearmap 99 99", false},
      {31423, "/clearweather 99", false},
      {31424, "/clear 1", false},
      {31425, "/clearmap 1 99", false},
      {31426, "/clearweather 1", false},
      {31427, "/resetlocation 1", false},
      {30223, "/testcomms", false},
      {30229, "/checkversions", false},
      {34103, "/installicons \\", false},
      {46407, "/addlocationfromgpsposition", false},
      {46420, "/addlocationfromipaddress", false},
  };
  size_t count = 0;
  for (const Case& c : cases) {
    plat::win::PumpMessages();  // the broadcasts of the runs before
    // Cleared after the pump, so neither the previous download nor a late broadcast from it can
    // pass for this command's announcement.
    g_updateRunning = false;
    Process(c.id);
    const std::vector<std::string> lines = Lines("nbupdater-args.txt", ++count);
    ASSERT_EQ(lines.size(), count) << c.id;
    EXPECT_EQ(lines.back(), c.line) << c.id;
    EXPECT_EQ(g_updateRunning, c.download) << c.id;
  }
}

// The tap at (20, 120) falls inside the added region, 0 to 240 across and 100 to 150 down. Object
// and tab pick the command: -1 and -1 give the full download, object 0 without a tab the weather,
// and object 0 with tab 3 the maps.
TEST_F(CommandsTest, ARefreshRegionStartsTheDownloadItNames) {
  struct Case {
    int object, tab;
    const char* line;
  } cases[] = {
      {-1, -1, "/manualdownload"}, {0, -1, "/manualdownloadweather 99"}, {0, 3, "/manualdownloadmap 99 99"}};
  size_t count = 0;
  for (const Case& c : cases) {
    plat::win::RunFor(250);  // no double tap
    plat::win::PumpMessages();
    g_updateRunning = false;
    g_mainTouchRegions.AddRect(0, 100, 240, 150, 5, c.object, c.tab, -1, -1, true, false);
    SendMessageW(g_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(20, 120));
    SendMessageW(g_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(20, 120));
    const std::vector<std::string> lines = Lines("nbupdater-args.txt", ++count);
    ASSERT_EQ(lines.size(), count);
    EXPECT_EQ(lines.back(), c.line);
    EXPECT_TRUE(g_updateRunning);
  }
}

TEST_F(CommandsTest, SettingsAboutAndLocationSetupStartTheirProgramsAndRegionRefreshesTheUpdater) {
  EXPECT_TRUE(Process(46000));
  EXPECT_TRUE(Process(30151));
  EXPECT_FALSE(Process(30240)) << "location setup lets the window go on";
  std::vector<std::string> sitepick = Lines("Sitepick-args.txt", 3);
  std::sort(sitepick.begin(), sitepick.end());  // the three run side by side
  // Start order is not guaranteed, hence the sorted comparison: two launches without arguments and
  // one with "1". An empty argument line still counts as a record line.
  EXPECT_EQ(sitepick, (std::vector<std::string>{"", "", "1"}));
  EXPECT_TRUE(Process(31650));
  EXPECT_TRUE(Process(30208));
  EXPECT_EQ(Lines("about-args.txt", 2).size(), 2u);
}

// Location commands count up from 29000, so 29003 selects city 3, and tab commands count up from
// 34160, so 34162 shows view 2. Changing the tab also resets the current item, here from 4 to 0.
// An id outside either range returns false.
TEST_F(CommandsTest, LocationAndTabCommandsAndTheirLimits) {
  EXPECT_TRUE(Process(29003));
  EXPECT_EQ(g_CurrentSelectedCity, 3);
  EXPECT_FALSE(Process(29501)) << "past the last location command";
  g_curItem = 4;
  EXPECT_TRUE(Process(34160 + 2));
  EXPECT_EQ(g_curView, 2);
  EXPECT_EQ(g_curItem, 0);
  EXPECT_FALSE(Process(34160 + 6)) << "a tab command past the views";
  // A location command while an all-locations view shows goes back to the first view.
  g_curView = g_firstAllLocationsView;
  EXPECT_TRUE(Process(29000));
  EXPECT_EQ(g_curView, 0);
  EXPECT_TRUE(Process(30038));
  EXPECT_EQ(g_curView, g_firstAllLocationsView);
}

TEST_F(CommandsTest, CustomViewsAreAddedRemovedAndRebuilt) {
  const int before = g_viewCount;
  Process(31133);
  // The setting and its registry value are kept even though no view could be made, so
  // customViewCount and g_viewCount are checked separately.
  EXPECT_EQ(g_viewCount, before) << "the added skin file does not exist: no view for it";
  ASSERT_EQ(g_viewSettings.customViewCount, 1);
  EXPECT_EQ(ReadOptionString(L"BXCustView0", NB_REG_KEY_BREVIX).value_or(L""),
            std::wstring(L"\\program files\\qorv\\nimbrel\\Skins\\47002\\47139.nbc"));
  // Index -1 appends, which makes two custom skins.
  g_viewSettings.SetCustomView(L"\\second.nbc", -1);
  g_curView = 1;
  Process(31134);
  EXPECT_EQ(g_viewSettings.customViewCount, 1) << "skin index 1 removed";
  g_curView = 1;
  // A first view from the command line shifts the mapping from view to skin by one: view 1 meant
  // skin 1 a moment ago and now means skin 0, which the remove command leaves alone.
  g_viewSettings.firstViewFromCommandLine = true;
  Process(31134);
  EXPECT_EQ(g_viewSettings.customViewCount, 1) << "skin index 0 stays";
}

// The command first offers the move to the current view, and the tab changes only when that view
// has no next. View 1 has no content for the selected city, so the step from view 0 lands on view
// 2; from view 5 it wraps to 0.
TEST_F(CommandsTest, NextMovesInsideTheViewOrToTheNextUsableTab) {
  g_curView = 0;
  Fake(g_views[0])->next = true;
  EXPECT_TRUE(Process(31680));
  EXPECT_EQ(g_curView, 0);
  Fake(g_views[0])->next = false;
  Fake(g_views[1])->noContentFor = {g_CurrentSelectedCity};
  EXPECT_TRUE(Process(31680));
  EXPECT_EQ(g_curView, 2);
  g_curView = 5;
  EXPECT_TRUE(Process(31680));
  EXPECT_EQ(g_curView, 0) << "wraps";
}

// Turning a category on in a disabled group clears the disabled bit and drops the categories
// stored there, leaving just the new one. Home only also clears that bit but keeps the categories.
TEST_F(CommandsTest, UpdateOptionCommandsChangeTheirBitsAndWriteThem) {
  struct Case {
    const char* what;
    DWORD before;
    UINT id;
    DWORD after;
  } cases[] = {
      {"forecast off", NB_UT_FORECAST_CELLULAR | NB_UT_CURRENT_CELLULAR, 31632, NB_UT_CURRENT_CELLULAR},
      {"forecast on in a disabled group: only it", NB_UT_DISABLED_CELLULAR | NB_UT_CURRENT_CELLULAR, 31632,
       NB_UT_FORECAST_CELLULAR},
      {"other images on", 0, 31643, NB_UT_IMAGES_OTHER},
      {"historical", 0, 31654, NB_UT_HISTORICAL_CELLULAR},
      {"home only in a disabled group", NB_UT_DISABLED_OTHER | NB_UT_IMAGES_OTHER, 31648,
       NB_UT_IMAGES_OTHER | NB_UT_HOME_ONLY_OTHER},
      {"all on", NB_UT_DISABLED_CELLULAR, 31636,
       NB_UT_CURRENT_CELLULAR | NB_UT_FORECAST_CELLULAR | NB_UT_IMAGES_CELLULAR | NB_UT_EARTHQUAKES_CELLULAR |
           NB_UT_CATEGORY20_CELLULAR | NB_UT_HISTORICAL_CELLULAR},
      {"disable keeps the categories", NB_UT_CURRENT_OTHER, 31647,
       NB_UT_CURRENT_OTHER | NB_UT_DISABLED_OTHER},
      {"connect if required", 0, 31638, NB_UT_CONNECT_CELLULAR},
      {"connect if required off", NB_UT_CONNECT_OTHER, 31649, 0},
  };
  for (const Case& c : cases) {
    g_updateOptions.UpdateType = c.before;
    EXPECT_TRUE(Process(c.id)) << c.what;
    EXPECT_EQ(g_updateOptions.UpdateType.load(), c.after) << c.what;
    // The fallback ~0u matches none of the expected values, so a value that was never written
    // fails even where 0 is expected.
    EXPECT_EQ(ReadOptionDword(L"UpdateType", NB_REG_UPDATE_KEY).value_or(~0u), c.after) << c.what;
  }
}

// The fallback 9 differs from the expected counters, so a missing value fails too. 30498 clears
// today's counter and leaves the total at 7; 30508 clears the total. The GPS toggle adds 0x100 and
// keeps the 0x2 already set, giving 0x102.
TEST_F(CommandsTest, CounterResetsAndTheGpsMenuToggleWriteTheRegistry) {
  WriteOptionDword(NB_REG_KEY, L"DownloadCounterToday", 5);
  WriteOptionDword(NB_REG_KEY, L"DownloadCounterTotal", 7);
  EXPECT_TRUE(Process(30498));
  EXPECT_EQ(ReadOptionDword(L"DownloadCounterToday", NB_REG_KEY).value_or(9), 0u);
  EXPECT_EQ(ReadOptionDword(L"DownloadCounterTotal", NB_REG_KEY).value_or(9), 7u);
  EXPECT_TRUE(Process(30508));
  EXPECT_EQ(ReadOptionDword(L"DownloadCounterTotal", NB_REG_KEY).value_or(9), 0u);
  g_gpsOptions.GPSOptions = 0x2;
  Process(46411);
  EXPECT_EQ(ReadOptionDword(L"GPSOptions", NB_REG_KEY).value_or(0), 0x102u);
}

// The time zone's sign is turned round in the address, with "m" standing for minus: 5 becomes
// UCTm5 and -3 becomes UCT3. Longitude 0.25 likewise becomes -0.250000.
TEST_F(CommandsTest, ASatellitePassAddressEncodesItsValuesAndNegatesTheLongitude) {
  {
    // The cities are shared under g_csLocations; the inner scope releases the lock before the
    // address is built.
    CAutoLock locations(g_csLocations);
    g_Cities[1]->CityName = L"Rock & Roll?";
    g_Cities[1]->Latitude = 51.5;
    g_Cities[1]->Longitude = 0.25;
    g_Cities[1]->Timezone = 5;
  }
  EXPECT_EQ(
      SatellitePassAddress(1, false),
      L"https://www.heavens-above.com/allsats.asp?lat=51.500000&lng=-0.250000&alt=0&loc=Rock%20%26%20Roll%3F"
      L"&TZ=UCTm5&Mag=3.5");
  {
    CAutoLock locations(g_csLocations);
    g_Cities[1]->Timezone = -3;
  }
  EXPECT_EQ(SatellitePassAddress(1, true),
            L"https://www.heavens-above.com/"
            L"iridium.asp?lat=51.500000&lng=-0.250000&loc=Rock%20%26%20Roll%3F&TZ=UCT3"
            L"&Dur=7");
  EXPECT_EQ(SatellitePassAddress(99, false), L"");
  // Letters and "-._~" pass unchanged, while other characters are encoded byte by byte from UTF-8,
  // so U+00E9 gives two escapes, %C3%A9.
  EXPECT_EQ(PercentEncode(L"a-b.c_d~e f\u00e9"), L"a-b.c_d~e%20f%C3%A9");
}

}  // namespace
}  // namespace shelltest
