/*
 * Checks how CBXViewSettings moves view options between its public fields and the registry, and
 * how it builds its list of custom skin paths. A test stores registry values and, where a path
 * must resolve, a skin file below the temporary root, then calls Load and compares the fields.
 * Several tests load the same object twice, so Load has to rebuild the list from the store instead
 * of adding to it. The last tests go the other way, through Save and the setters.
 */
#include "core/view_settings.h"

#include <gtest/gtest.h>

#include "core/nb_paths.h"
#include "core/option_store.h"
#include "core/registry_access.h"
#include "platform/sys/wformat.h"
#include "services_fixture.h"

namespace {

// Relative to HKEY_CURRENT_USER: the same key that the .reg texts below spell out in full.
constexpr const wchar_t* kKey = L"SOFTWARE\\QORV\\Nimbrel\\Brevix";

class ViewSettingsTest : public nbtest::DeviceRootTest {
 protected:
  // The paths are loaded after the base class has made the root. With no install path stored, the
  // tests expect skins below \program files\qorv\nimbrel.
  void SetUp() override {
    DeviceRootTest::SetUp();
    g_paths.Load();
  }
  // The value name carries a zero-based index, so index 0 is stored as BXCustView0. The scan tests
  // depend on these numbers.
  void StorePath(int index, const std::wstring& path) {
    ASSERT_TRUE(RegCreateWriteString(kKey, plat::FormatString(L"BXCustView%d", index).c_str(), path.c_str()));
  }
  // Creates a one-byte file as well as the path, because Load leaves out stored paths whose file
  // does not exist.
  std::wstring Skin(const std::wstring& name) {
    const std::wstring path = L"\\skins\\" + name;
    WriteFile(path, {1});
    return path;
  }
};

TEST_F(ViewSettingsTest, FreshLoadAppliesTheDefaults) {
  CBXViewSettings settings;
  settings.Load();
  EXPECT_EQ(settings.BXViewSettings, 0x11D5000Au);
  EXPECT_EQ(settings.BXViewSettings2, 0u);
  EXPECT_EQ(settings.BXSelectedIcons, 1);
  EXPECT_EQ(settings.BXMETARMapSelectedIcons, 0);
  EXPECT_EQ(settings.BXEarthquakeMapSelectedIcons, 0);
  EXPECT_EQ(settings.BXEarthquakeMapSelectedMap, 0);
  EXPECT_EQ(settings.AnimatedDelay, 500);
  EXPECT_EQ(settings.customViewCount, 0);
  const CEarthquakeMapCalibration expected[3] = {
      {11.0f, 1.0f, -2.55f, -0.197f, 0}, {12.5f, 1.0f, -2.27f, -0.232f, 0}, {10.0f, 1.0f, -2.0f, -0.25f, 0}};
  for (int map = 0; map < 3; ++map) {
    EXPECT_FLOAT_EQ(settings.calibration[map].XOffset, expected[map].XOffset);
    EXPECT_FLOAT_EQ(settings.calibration[map].XScaler, expected[map].XScaler);
    EXPECT_FLOAT_EQ(settings.calibration[map].YOffset, expected[map].YOffset);
    EXPECT_FLOAT_EQ(settings.calibration[map].YScaler, expected[map].YScaler);
    EXPECT_EQ(settings.calibration[map].Projection, 0);
  }
}

// Map numbers in value names start at one, so BXEarthquakeMap1XOffset lands in calibration[0].
// Each calibration value is overridden on its own: map 1 gets a new XOffset but keeps its default
// YScaler of -0.197.
TEST_F(ViewSettingsTest, StoredOptionWordsAndCalibrationOverrides) {
  ApplyReg(
      "REGEDIT4\n[HKCU\\SOFTWARE\\QORV\\Nimbrel\\Brevix]\n"
      "\"BXViewSettings\"=dword:8C000001\n\"BXViewSettings2\"=dword:00000006\n"
      "\"BXSelectedIcons\"=dword:00000002\n\"BXEarthquakeMapSelectedMap\"=dword:00000002\n"
      "\"AnimatedDelay\"=dword:000003E8\n"
      "\"BXEarthquakeMap1XOffset\"=\"9.500000\"\n\"BXEarthquakeMap2YScaler\"=\"-0.3\"\n"
      "\"BXEarthquakeMap2Projection\"=dword:00000001\n");
  CBXViewSettings settings;
  settings.Load();
  EXPECT_EQ(settings.BXViewSettings, 0x88000001u);  // 0x04000000 cleared after every load
  EXPECT_EQ(settings.BXViewSettings2, 6u);
  EXPECT_EQ(settings.BXSelectedIcons, 2);
  EXPECT_EQ(settings.BXEarthquakeMapSelectedMap, 2);
  EXPECT_EQ(settings.AnimatedDelay, 1000);
  EXPECT_FLOAT_EQ(settings.calibration[0].XOffset, 9.5f);
  EXPECT_FLOAT_EQ(settings.calibration[0].YScaler, -0.197f);
  EXPECT_FLOAT_EQ(settings.calibration[1].YScaler, -0.3f);
  EXPECT_EQ(settings.calibration[1].Projection, 1);
  EXPECT_EQ(settings.calibration[2].Projection, 0);

  // Index 3 is one past the last of the three calibration records, so the load falls back to map 0
  // instead of keeping the number.
  ApplyReg(
      "REGEDIT4\n[HKCU\\SOFTWARE\\QORV\\Nimbrel\\Brevix]\n\"BXEarthquakeMapSelectedMap\"=dword:00000003\n");
  settings.Load();
  EXPECT_EQ(settings.BXEarthquakeMapSelectedMap, 0) << "no fourth map to calibrate";
}

// With nothing stored, Load works on the bits already in the object. In the first word 0x80000001
// loses its top bit, keeps bit 0 and gains 0x11D5000A, which gives 0x11D5000B. In the second word
// only the bit 0x2 is cleared, so 0x7 becomes 0x5.
TEST_F(ViewSettingsTest, MissingWordsKeepTheCurrentBitsWithTheDefaultRule) {
  CBXViewSettings settings;
  settings.BXViewSettings = 0x80000001u;
  settings.BXViewSettings2 = 0x7u;
  settings.Load();
  EXPECT_EQ(settings.BXViewSettings, 0x11D5000Bu);
  EXPECT_EQ(settings.BXViewSettings2, 0x5u);
}

TEST_F(ViewSettingsTest, CustomViewScan) {
  // Nine existing skins: eight are kept.
  for (int i = 0; i < 9; ++i) StorePath(i, Skin(plat::FormatString(L"s%d.nbc", i)));
  CBXViewSettings settings;
  settings.Load();
  // The path at index 8 is valid too, but the list is full after index 7.
  EXPECT_EQ(settings.customViewCount, 8);
  EXPECT_EQ(std::wstring(settings.GetCustomView(7)), L"\\skins\\s7.nbc");
}

// Nothing is stored at index 2, so the scan ends there and never sees index 3, although that skin
// exists. The result is two views, not three.
TEST_F(ViewSettingsTest, CustomViewScanStopsAtAGapAndTriesTheSkinsFolder) {
  StorePath(0, Skin(L"a.nbc"));
  StorePath(1, L"b.nbc");  // found under InstallPath\Skins\47002
  WriteFile(L"\\program files\\qorv\\nimbrel\\Skins\\47002\\b.nbc", {1});
  StorePath(3, Skin(L"d.nbc"));
  CBXViewSettings settings;
  settings.Load();
  ASSERT_EQ(settings.customViewCount, 2);
  EXPECT_EQ(std::wstring(settings.GetCustomView(0)), L"\\skins\\a.nbc");
  EXPECT_EQ(std::wstring(settings.GetCustomView(1)), L"\\program files\\qorv\\nimbrel\\Skins\\47002\\b.nbc");
}

// A missing file is skipped and counted, and the sixth one ends the scan. Indexes 0 to 5 all fail
// here, so the good path at index 6 is not reached.
TEST_F(ViewSettingsTest, CustomViewScanStopsAtTheSixthMissingFile) {
  for (int i = 0; i < 6; ++i) StorePath(i, plat::FormatString(L"\\nowhere\\m%d.nbc", i));
  StorePath(6, Skin(L"late.nbc"));
  CBXViewSettings settings;
  settings.Load();
  EXPECT_EQ(settings.customViewCount, 0);

  // Indexes 0 to 4 still fail, while 5 and 6 now both resolve. The kept paths are packed together,
  // so the count is 2.
  StorePath(5, Skin(L"fifth.nbc"));  // five failures only: the scan reaches index 6
  settings.Load();
  EXPECT_EQ(settings.customViewCount, 2);
}

// The default skin is added only when its file exists: the first load leaves the list empty, and
// the second finds the file written in between.
TEST_F(ViewSettingsTest, DefaultSkinWhenNothingIsStored) {
  CBXViewSettings settings;
  settings.Load();
  EXPECT_EQ(settings.customViewCount, 0);
  WriteFile(L"\\program files\\qorv\\nimbrel\\Skins\\47002\\47139.nbc", {1});
  settings.Load();
  ASSERT_EQ(settings.customViewCount, 1);
  EXPECT_EQ(std::wstring(settings.GetCustomView(0)),
            L"\\program files\\qorv\\nimbrel\\Skins\\47002\\47139.nbc");
}

TEST_F(ViewSettingsTest, SaveWritesTheWordsAndDropsTheOldLastPath) {
  for (int i = 0; i < 3; ++i) StorePath(i, Skin(plat::FormatString(L"s%d.nbc", i)));
  CBXViewSettings settings;
  settings.Load();
  ASSERT_EQ(settings.customViewCount, 3);
  // The path and the count are changed together by hand, which shortens the list from three
  // entries to two before Save.
  settings.customViewPath[2].Release();
  settings.customViewCount = 2;
  settings.BXViewSettings2 = 0x40;
  settings.AnimatedDelay = 750;
  settings.Save();
  // The skin file of the removed entry still exists, so a value left at index 2 would bring the
  // view back on the next load.
  EXPECT_FALSE(ReadOptionString(L"BXCustView2", kKey).has_value());
  EXPECT_EQ(ReadOptionString(L"BXCustView1", kKey).value_or(L""), L"\\skins\\s1.nbc");
  EXPECT_EQ(ReadOptionDword(L"BXViewSettings2", kKey).value_or(0), 0x40u);
  EXPECT_EQ(ReadOptionDword(L"AnimatedDelay", kKey).value_or(0), 750u);
  EXPECT_EQ(ReadOptionDword(L"BXViewSettings", kKey).value_or(0), 0x11D5000Au);

  // Only three calibration records exist: a map that names none is stored as map 0, as the load
  // reads it.
  struct MapCase {
    int map;
    int stored;
  };
  // SetEarthquakeMap writes to the registry at once, without a call to Save. The fallback of 99
  // matches no expected value, so a value that was never written fails the check.
  for (const MapCase& c : {MapCase{1, 1}, MapCase{2, 2}, MapCase{3, 0}, MapCase{-1, 0}, MapCase{1000, 0}}) {
    settings.SetEarthquakeMap(c.map);
    EXPECT_EQ(settings.BXEarthquakeMapSelectedMap, c.stored) << c.map;
    EXPECT_EQ(ReadOptionDword(L"BXEarthquakeMapSelectedMap", kKey).value_or(99), static_cast<DWORD>(c.stored))
        << c.map;
  }
}

// An index of -1 or one equal to the count appends, a smaller one replaces, and a larger one is
// refused so that the list has no holes. Reading outside the list gives null.
TEST_F(ViewSettingsTest, SetAndGetCustomViewIndexes) {
  CBXViewSettings settings;
  EXPECT_TRUE(settings.SetCustomView(L"a", -1));
  EXPECT_TRUE(settings.SetCustomView(L"b", 1));   // the count: appends
  EXPECT_TRUE(settings.SetCustomView(L"B", 1));   // within: replaces
  EXPECT_FALSE(settings.SetCustomView(L"x", 3));  // past the count
  EXPECT_EQ(settings.customViewCount, 2);
  EXPECT_EQ(std::wstring(settings.GetCustomView(1)), L"B");
  EXPECT_EQ(settings.GetCustomView(2), nullptr);
  EXPECT_EQ(settings.GetCustomView(-1), nullptr);

  // While the first view comes from the command line, index 0 has no stored path and the stored
  // entries move up by one. Index 1 therefore reads and replaces entry 0, which turns "a" into
  // "A".
  settings.firstViewFromCommandLine = true;
  EXPECT_EQ(settings.GetCustomView(0), nullptr);
  EXPECT_EQ(std::wstring(settings.GetCustomView(1)), L"a");
  EXPECT_TRUE(settings.SetCustomView(L"A", 1));
  EXPECT_EQ(std::wstring(settings.GetCustomView(1)), L"A");

  // Two entries exist already, so six more fill the list of eight and the ninth is refused.
  for (int i = 2; i < 8; ++i) EXPECT_TRUE(settings.SetCustomView(L"n", -1));
  EXPECT_FALSE(settings.SetCustomView(L"ninth", -1));
}

}  // namespace
