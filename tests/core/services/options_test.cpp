/*
 * Loads the option records from prepared registry contents and checks defaults, limits and values
 * derived from one another. The records are mostly process-wide globals, so each test sets the
 * registry, screen, profile or locale first and then calls Load. Screen resolution is measured
 * once and kept, which is why the fixture resets it along with the metrics. Later tests cover the
 * debug log's limit, the data folder's fallback, the distance test for the GPS position and the
 * lookup of icon folders.
 */
#include <gtest/gtest.h>

#include "core/debug_log.h"
#include "core/gps_options.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/nimbrel_options_icons.h"
#include "core/registry_access.h"
#include "core/units_options.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/locale.h"
#include "services_fixture.h"

namespace {

class OptionsTest : public nbtest::DeviceRootTest {
 protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    SetScreen(96);
  }
  void TearDown() override {
    SetScreen(96);
    g_debugLog.SetPath(nullptr);
    // Loading options also changes the global log's path and size limit, so both are put back for
    // the tests that follow.
    g_debugLog.SetMaxSize(CDebugLog::kDefaultMaxSize);
    DeviceRootTest::TearDown();
  }
  static void SetScreen(int dpi) {
    // From 140 dpi up the screen is 480 by 640, below that 240 by 320. The kept measurement is
    // then dropped, or the old resolution would stay in use.
    plat::SetScreenMetrics(dpi >= 140 ? 480 : 240, dpi >= 140 ? 640 : 320, dpi);
    ResetScreenDpiForTest();
  }
};

// What every record holds after loading one store.
struct LoadedOptions {
  const char* fixture;  // null: an empty store
  bool fullTimeStamp;
  int tempLayout;
  DWORD options;
  int downloadedIcon;
  int thumbnail;
  bool debug;
  const wchar_t* debugFolder;
  const wchar_t* logPath;
  DWORD logMaxSize;
  int units[5];  // temperature, pressure, distance, speed, elevation
  bool windVector;
  bool dateFormat;
  DWORD gpsOptions;
  double gps[3];  // longitude, latitude, elevation
  const wchar_t* gpsPort;
  WORD gpsStamp[5];         // year, month, day, hour, minute
  const wchar_t* paths[5];  // install, main memory, icons, cache, data
  LCID locale;
  const wchar_t* icons0;
};

TEST_F(OptionsTest, LoadFromAnEmptyAndAFixtureStore) {
  const wchar_t* kInstall = L"\\program files\\qorv\\nimbrel";
  // Some values follow from others: the log path is the debug folder plus NB_BX.txt, with a
  // backslash added only where needed, so "\" gives "\NB_BX.txt" and "\logs" gives
  // "\logs\NB_BX.txt". Cache and data folders move with the install path: "\apps\nb" leads to
  // "\apps\nb\cache". The main memory path does not move and keeps its default in both rows.
  const LoadedOptions cases[] = {
      {nullptr,
       false,
       7,
       0,
       40,
       24,
       false,
       L"\\",
       L"\\NB_BX.txt",
       204800,
       {0, 0, 0, 0, 4},
       false,
       false,
       0,
       {0.0, 0.0, -1000.0},
       L"",
       {0, 0, 0, 0, 0},
       {kInstall, kInstall, L"\\program files\\qorv\\nimbrel\\bmp", L"\\program files\\qorv\\nimbrel\\cache",
        L"\\program files\\qorv\\nimbrel\\citycodes"},
       0x0809,
       L""},
      // DownloadedIconSize is stored as 8: the minimum of 16 applies.
      {"options.reg",
       true,
       3,
       0x105,
       16,
       48,
       true,
       L"\\logs",
       L"\\logs\\NB_BX.txt",
       0x1000,
       {1, 2, 1, 3, 1},
       true,
       true,
       0x102,
       {-0.125, 51.5, 35.5},
       L"COM4:",
       {2009, 7, 14, 6, 5},
       {L"\\apps\\nb", kInstall, L"\\icons", L"\\apps\\nb\\cache", L"\\apps\\nb\\citycodes"},
       0x0407,
       L"Tiny"},
  };
  plat::SetUserDefaultLCIDForTesting(0x0809);
  // Names left from earlier loads would break the empty-store row, which expects no icon set.
  for (CSharedString& name : g_iconOptions.SelectedIcons) name.Release();
  for (const LoadedOptions& c : cases) {
    SCOPED_TRACE(c.fixture ? c.fixture : "empty store");
    // Deletes the whole key before each row, so the fixture's values stand alone.
    ApplyReg("REGEDIT4\n[-HKCU\\SOFTWARE\\QORV\\Nimbrel]\n");
    if (c.fixture) ApplyRegFixture(c.fixture);
    g_options.Load();
    g_unitsOptions.Load();
    // A fresh record for each row, unlike the globals around it, which still hold the previous
    // row's values and must be overwritten by Load.
    CGPSOptions gps;
    gps.Load();
    g_paths.Load();
    LoadLocaleId();
    g_iconOptions.Load();

    EXPECT_EQ(g_options.DisplayFullTimeStampDate, c.fullTimeStamp);
    EXPECT_EQ(g_options.TempMaxMinLayout, c.tempLayout);
    EXPECT_EQ(g_options.Options, c.options);
    EXPECT_EQ(g_options.DownloadedIconSize, c.downloadedIcon);
    EXPECT_EQ(g_options.ThumbnailSize, c.thumbnail);
    EXPECT_EQ(g_options.Debug.load(), c.debug);
    EXPECT_STREQ(g_options.DebugFolder, c.debugFolder);
    EXPECT_EQ(g_debugLog.GetPath(), c.logPath);
    EXPECT_EQ(g_debugLog.GetMaxSize(), c.logMaxSize);

    const int units[5] = {g_unitsOptions.TemperatureUnits, g_unitsOptions.PressureUnits,
                          g_unitsOptions.DistanceUnits, g_unitsOptions.SpeedUnits,
                          g_unitsOptions.ElevationUnits};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(units[i], c.units[i]) << "unit " << i;
    EXPECT_EQ(g_unitsOptions.WindVector, c.windVector);
    EXPECT_EQ(g_unitsOptions.DateFormat, c.dateFormat);

    EXPECT_EQ(gps.GPSOptions, c.gpsOptions);
    EXPECT_DOUBLE_EQ(gps.GPSLongitude, c.gps[0]);
    EXPECT_DOUBLE_EQ(gps.GPSLatitude, c.gps[1]);
    EXPECT_DOUBLE_EQ(gps.GPSElevation, c.gps[2]);
    EXPECT_STREQ(gps.GPSCommsPort.GetBuffer(), c.gpsPort);
    const WORD stamp[5] = {gps.GPSTimeStamp.wYear, gps.GPSTimeStamp.wMonth, gps.GPSTimeStamp.wDay,
                           gps.GPSTimeStamp.wHour, gps.GPSTimeStamp.wMinute};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stamp[i], c.gpsStamp[i]) << "stamp field " << i;

    const wchar_t* paths[5] = {g_paths.InstallPath, g_paths.InstallMainMemoryPath, g_paths.IconPath,
                               g_paths.CachePath, g_paths.DataPath};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(paths[i], c.paths[i]) << "path " << i;
    EXPECT_EQ(g_LocaleId, c.locale);
    EXPECT_STREQ(g_iconOptions.SelectedIcons[0].GetBuffer(), c.icons0);
  }
  // Checked after the loop, so it sees the last row, the fixture.
  EXPECT_STREQ(g_iconOptions.SelectedIcons[2].GetBuffer(), L"Big Set");
  plat::SetUserDefaultLCIDForTesting(0);
}

TEST_F(OptionsTest, SizesFollowTheScreenResolution) {
  struct Case {
    int dpi;
    int downloadedIcon;
    int thumbnail;
    bool highDpi;
  };
  // The icon size grows with the resolution and is rounded: 40 * 131 / 96 is 54.6, which gives 55.
  // The thumbnail only switches between two sizes, 24 and 40, and 131 dpi still counts as low.
  for (const Case& c : {Case{96, 40, 24, false}, Case{192, 80, 40, true}, Case{131, 55, 24, false}}) {
    SetScreen(c.dpi);
    g_options.Load();
    EXPECT_EQ(g_dpiX, c.dpi);
    EXPECT_EQ(g_isHighDpi, c.highDpi) << c.dpi;
    EXPECT_EQ(g_options.DownloadedIconSize, c.downloadedIcon) << c.dpi;
    EXPECT_EQ(g_options.ThumbnailSize, c.thumbnail) << c.dpi;
  }
  // Measured once: a later screen change does not move it.
  plat::SetScreenMetrics(480, 640, 192);
  InitScreenDpi();
  EXPECT_EQ(g_dpiX, 131);
}

// A stored 0 is treated like no value, not as a log without room or without limit, and an empty
// folder likewise falls back to the root.
TEST_F(OptionsTest, DebugMaxSizeZeroKeepsTheDefaultLimit) {
  ApplyReg(
      "REGEDIT4\n[HKCU\\SOFTWARE\\QORV\\Nimbrel]\n\"DebugMaxSize\"=dword:00000000\n\"DebugFolder\"=\"\"\n");
  g_options.Load();
  EXPECT_EQ(g_debugLog.GetMaxSize(), 204800u);
  EXPECT_EQ(g_debugLog.GetPath(), L"\\NB_BX.txt");
}

TEST_F(OptionsTest, DataPathLosesTrailingBackslashesAndNeedsTheLocationsFile) {
  struct Case {
    const wchar_t* stored;
    const wchar_t* folderWithFile;  // null: no locations file anywhere
    bool stub;
    const wchar_t* expected;
  };
  const wchar_t* kDefault = L"\\program files\\qorv\\nimbrel\\citycodes";
  // In the first row both trailing backslashes go and the file is found in \storage\data. The
  // second stores the same text without the file and gets the default. The short third value keeps
  // its backslash, and the fourth is accepted without a file because of the profile.
  const Case cases[] = {
      {L"\\storage\\data\\\\", L"\\storage\\data", false, L"\\storage\\data"},
      {L"\\storage\\data\\\\", nullptr, false, kDefault},
      {L"\\sd\\codes\\", L"\\sd\\codes", false, L"\\sd\\codes\\"},  // 10 characters: kept as it is
      {L"\\storage\\data", nullptr, true, L"\\storage\\data"},      // the stub tests no file
  };
  for (const Case& c : cases) {
    std::error_code ignored;
    // The second row depends on this: the first has just put a locations file into the same
    // folder.
    std::filesystem::remove_all(root_ / "storage", ignored);
    std::filesystem::remove_all(root_ / "sd", ignored);
    // An empty file is enough, since only its presence counts.
    if (c.folderWithFile) WriteFile(std::wstring(c.folderWithFile) + L"\\locations.zrd", {});
    ASSERT_TRUE(RegCreateWriteString(L"SOFTWARE\\QORV\\Nimbrel", L"DataPath", c.stored));
    SetCoreProfile(c.stub ? CoreProgram::NbWake : CoreProgram::Brevix);
    g_paths.Load();
    EXPECT_STREQ(g_paths.DataPath, c.expected) << c.stored;
  }
}

TEST_F(OptionsTest, GpsNearnessNeedsItsBitAndTwoHundredKilometres) {
  CGPSOptions gps;
  gps.GPSLatitude = 51.5;
  gps.GPSLongitude = 0.0;
  struct Case {
    DWORD options;
    double latitude;
    double longitude;
    bool near;
  };
  // One degree of latitude is about 111 km, so 1.4 degrees give 156 km and 1.9 give 211, on either
  // side of the limit. At latitude 51.5 a degree of longitude shrinks to about 69 km, so 2.8
  // degrees make 194.
  const Case cases[] = {
      {0x0, 51.5, 0.0, false},                            // same place, bit clear
      {0x100, 51.5, 0.0, false},                          // another bit only
      {0x2, 51.5, 0.0, true},    {0x2, 52.9, 0.0, true},  // about 156 km
      {0x2, 53.4, 0.0, false},                            // about 211 km
      {0x2, 51.5, -2.8, true},                            // about 194 km east (longitudes positive west)
  };
  for (const Case& c : cases) {
    gps.GPSOptions = c.options;
    EXPECT_EQ(gps.IsNearPosition(c.latitude, c.longitude), c.near) << c.options << " " << c.latitude;
  }
}

TEST_F(OptionsTest, IconSetFolderFromTheRegistryOrTheIconPath) {
  // The fallback joins the icon path and the set's name, so the paths must be loaded first.
  g_paths.Load();
  EXPECT_STREQ(GetIconSetFolder(L"Tiny").GetBuffer(), L"\\program files\\qorv\\nimbrel\\bmp\\Tiny");
  ASSERT_TRUE(RegCreateWriteString(L"Software\\QORV\\Nimbrel\\Icons", L"Tiny", L"\\sd\\tiny icons"));
  // A value named after the set replaces the whole folder, not just the part before the name. It
  // is found without another Load, so the registry is read at each call.
  EXPECT_STREQ(GetIconSetFolder(L"Tiny").GetBuffer(), L"\\sd\\tiny icons");
}

}  // namespace
