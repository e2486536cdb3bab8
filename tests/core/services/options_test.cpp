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
    g_debugLog.SetMaxSize(CDebugLog::kDefaultMaxSize);
    DeviceRootTest::TearDown();
  }
  static void SetScreen(int dpi) {
    plat::SetScreenMetrics(dpi >= 140 ? 480 : 240, dpi >= 140 ? 640 : 320, dpi);
    ResetScreenDpiForTest();
  }
};

TEST_F(OptionsTest, EmptyStoreGivesTheDefaults) {
  g_options.Load();
  EXPECT_FALSE(g_options.DisplayFullTimeStampDate);
  EXPECT_EQ(g_options.TempMaxMinLayout, 7);
  EXPECT_EQ(g_options.Options, 0u);
  EXPECT_EQ(g_options.DownloadedIconSize, 40);
  EXPECT_EQ(g_options.ThumbnailSize, 24);
  EXPECT_FALSE(g_options.Debug);
  EXPECT_STREQ(g_options.DebugFolder, L"\\");
  EXPECT_EQ(g_debugLog.GetPath(), L"\\NB_BX.txt");
  EXPECT_EQ(g_debugLog.GetMaxSize(), 204800u);

  g_unitsOptions.Load();
  EXPECT_EQ(g_unitsOptions.TemperatureUnits, 0);
  EXPECT_EQ(g_unitsOptions.PressureUnits, 0);
  EXPECT_EQ(g_unitsOptions.DistanceUnits, 0);
  EXPECT_EQ(g_unitsOptions.SpeedUnits, 0);
  EXPECT_EQ(g_unitsOptions.ElevationUnits, 4);
  EXPECT_FALSE(g_unitsOptions.WindVector);
  EXPECT_FALSE(g_unitsOptions.DateFormat);

  CGPSOptions gps;
  gps.Load();
  EXPECT_EQ(gps.GPSOptions, 0u);
  EXPECT_DOUBLE_EQ(gps.GPSLongitude, 0.0);
  EXPECT_DOUBLE_EQ(gps.GPSLatitude, 0.0);
  EXPECT_DOUBLE_EQ(gps.GPSElevation, -1000.0);
  EXPECT_TRUE(gps.GPSCommsPort.IsEmpty());
  EXPECT_EQ(gps.GPSTimeStamp.wYear, 0);

  g_paths.Load();
  EXPECT_STREQ(g_paths.InstallPath, L"\\program files\\qorv\\nimbrel");
  EXPECT_STREQ(g_paths.InstallMainMemoryPath, L"\\program files\\qorv\\nimbrel");
  EXPECT_STREQ(g_paths.IconPath, L"\\program files\\qorv\\nimbrel\\bmp");
  EXPECT_STREQ(g_paths.CachePath, L"\\program files\\qorv\\nimbrel\\cache");
  EXPECT_STREQ(g_paths.DataPath, L"\\program files\\qorv\\nimbrel\\citycodes");

  plat::SetUserDefaultLCIDForTesting(0x0809);
  LoadLocaleId();
  EXPECT_EQ(g_LocaleId, 0x0809u);
  plat::SetUserDefaultLCIDForTesting(0);
}

TEST_F(OptionsTest, ValuesComeBackFromAFixtureStore) {
  ApplyRegFixture("options.reg");
  g_options.Load();
  EXPECT_TRUE(g_options.DisplayFullTimeStampDate);
  EXPECT_EQ(g_options.TempMaxMinLayout, 3);
  EXPECT_EQ(g_options.Options, 0x105u);
  EXPECT_EQ(g_options.DownloadedIconSize, 16);  // stored 8: the minimum applies
  EXPECT_EQ(g_options.ThumbnailSize, 48);
  EXPECT_TRUE(g_options.Debug);
  EXPECT_STREQ(g_options.DebugFolder, L"\\logs");
  EXPECT_EQ(g_debugLog.GetPath(), L"\\logs\\NB_BX.txt");
  EXPECT_EQ(g_debugLog.GetMaxSize(), 0x1000u);

  g_unitsOptions.Load();
  EXPECT_EQ(g_unitsOptions.TemperatureUnits, 1);
  EXPECT_EQ(g_unitsOptions.PressureUnits, 2);
  EXPECT_EQ(g_unitsOptions.DistanceUnits, 1);
  EXPECT_EQ(g_unitsOptions.SpeedUnits, 3);
  EXPECT_EQ(g_unitsOptions.ElevationUnits, 1);
  EXPECT_TRUE(g_unitsOptions.WindVector);
  EXPECT_TRUE(g_unitsOptions.DateFormat);

  CGPSOptions gps;
  gps.Load();
  EXPECT_EQ(gps.GPSOptions, 0x102u);
  EXPECT_DOUBLE_EQ(gps.GPSLongitude, -0.125);
  EXPECT_DOUBLE_EQ(gps.GPSLatitude, 51.5);
  EXPECT_DOUBLE_EQ(gps.GPSElevation, 35.5);
  EXPECT_STREQ(gps.GPSCommsPort.GetBuffer(), L"COM4:");
  EXPECT_EQ(gps.GPSTimeStamp.wYear, 2009);
  EXPECT_EQ(gps.GPSTimeStamp.wMonth, 7);
  EXPECT_EQ(gps.GPSTimeStamp.wDay, 14);
  EXPECT_EQ(gps.GPSTimeStamp.wHour, 6);
  EXPECT_EQ(gps.GPSTimeStamp.wMinute, 5);

  g_paths.Load();
  EXPECT_STREQ(g_paths.InstallPath, L"\\apps\\nb");
  EXPECT_STREQ(g_paths.InstallMainMemoryPath, L"\\program files\\qorv\\nimbrel");
  EXPECT_STREQ(g_paths.IconPath, L"\\icons");
  EXPECT_STREQ(g_paths.CachePath, L"\\apps\\nb\\cache");
  EXPECT_STREQ(g_paths.DataPath, L"\\apps\\nb\\citycodes");

  LoadLocaleId();
  EXPECT_EQ(g_LocaleId, 0x0407u);

  g_iconOptions.Load();
  EXPECT_STREQ(g_iconOptions.SelectedIcons[0].GetBuffer(), L"Tiny");
  EXPECT_STREQ(g_iconOptions.SelectedIcons[2].GetBuffer(), L"Big Set");
}

TEST_F(OptionsTest, SizesFollowTheScreenResolution) {
  struct Case {
    int dpi;
    int downloadedIcon;
    int thumbnail;
    bool highDpi;
  };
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

TEST_F(OptionsTest, DebugMaxSizeZeroKeepsTheDefaultLimit) {
  ApplyReg("REGEDIT4\n[HKCU\\SOFTWARE\\QORV\\Nimbrel]\n\"DebugMaxSize\"=dword:00000000\n\"DebugFolder\"=\"\"\n");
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
  const Case cases[] = {
      {L"\\storage\\data\\\\", L"\\storage\\data", false, L"\\storage\\data"},
      {L"\\storage\\data\\\\", nullptr, false, kDefault},
      {L"\\sd\\codes\\", L"\\sd\\codes", false, L"\\sd\\codes\\"},  // 10 characters: kept as it is
      {L"\\storage\\data", nullptr, true, L"\\storage\\data"},         // the stub tests no file
  };
  for (const Case& c : cases) {
    std::error_code ignored;
    std::filesystem::remove_all(root_ / "storage", ignored);
    std::filesystem::remove_all(root_ / "sd", ignored);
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
  const Case cases[] = {
      {0x0, 51.5, 0.0, false},    // same place, bit clear
      {0x100, 51.5, 0.0, false},  // another bit only
      {0x2, 51.5, 0.0, true},     {0x2, 52.9, 0.0, true},   // about 156 km
      {0x2, 53.4, 0.0, false},    // about 211 km
      {0x2, 51.5, -2.8, true},    // about 194 km east (longitudes positive west)
  };
  for (const Case& c : cases) {
    gps.GPSOptions = c.options;
    EXPECT_EQ(gps.IsNearPosition(c.latitude, c.longitude), c.near) << c.options << " " << c.latitude;
  }
}

TEST_F(OptionsTest, IconSetFolderFromTheRegistryOrTheIconPath) {
  g_paths.Load();
  EXPECT_STREQ(GetIconSetFolder(L"Tiny").GetBuffer(), L"\\program files\\qorv\\nimbrel\\bmp\\Tiny");
  ASSERT_TRUE(RegCreateWriteString(L"Software\\QORV\\Nimbrel\\Icons", L"Tiny", L"\\sd\\tiny icons"));
  EXPECT_STREQ(GetIconSetFolder(L"Tiny").GetBuffer(), L"\\sd\\tiny icons");
}

}  // namespace
