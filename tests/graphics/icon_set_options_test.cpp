#include "graphics/icon_set_options.h"

#include <gtest/gtest.h>

#include <string>

#include "core/nimbrel_options_icons.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/sys/system_time.h"
#include "tests/graphics/icon_fixture.h"

namespace {

class IconClasses : public gfxtest::IconSetTest {
 protected:
  // Registers a loose PNG set of that size under its own folder.
  void LooseSet(const std::string& name, int size) {
    const std::wstring wide(name.begin(), name.end());
    WriteLooseSet(SetFolder(wide), size, L".PNG", {1});
    Register(name, SetFolder(wide), size, 3);
  }
};

TEST_F(IconClasses, UnknownClassesGiveTheNormalSet) {
  EXPECT_EQ(GetIconSet(0), &g_iconSetSmall);
  EXPECT_EQ(GetIconSet(1), &g_iconSetNormal);
  EXPECT_EQ(GetIconSet(2), &g_iconSetLarge);
  EXPECT_EQ(GetIconSet(3), &g_iconSetLargest);
  EXPECT_EQ(GetIconSet(-1), &g_iconSetNormal);
  EXPECT_EQ(GetIconSet(4), &g_iconSetNormal);
  EXPECT_EQ(GetIconSetClass(&g_iconSetLarge), 2);
  CSelectedIconAttributes other;
  EXPECT_EQ(GetIconSetClass(&other), -1);
}

TEST_F(IconClasses, AClassSetIsTemporaryUnlessItsConfiguredNameHoldsTheName) {
  LooseSet("VGA", 64);
  g_iconOptions.SelectedIcons[1] = L"VGA Large";
  ASSERT_TRUE(g_iconSetNormal.Select(L"VGA"));
  EXPECT_FALSE(g_iconSetNormal.IsTemporary());
  g_iconOptions.SelectedIcons[1] = L"Default";
  ASSERT_TRUE(g_iconSetNormal.Select(L"VGA"));
  EXPECT_TRUE(g_iconSetNormal.IsTemporary());
}

TEST_F(IconClasses, StandBySetRevertsToTheConfiguredOneEvery15SecondsAcrossTheWrap) {
  LooseSet("Stand", 32);
  g_iconOptions.SelectedIcons[1] = L"Wanted";
  ASSERT_TRUE(g_iconSetNormal.Select(L"Stand"));
  ASSERT_TRUE(g_iconSetNormal.IsTemporary());

  plat::SetTickCountForTesting(0xFFFF0000u);
  EXPECT_TRUE(g_iconSetNormal.CheckIconSet());  // tries (the revert tick was 0), nothing there yet
  EXPECT_TRUE(g_iconSetNormal.IsTemporary());
  LooseSet("Wanted", 32);
  plat::SetTickCountForTesting(0xFFFF0000u + 14000);
  g_iconSetNormal.CheckIconSet();
  EXPECT_TRUE(g_iconSetNormal.IsTemporary());  // too soon
  plat::SetTickCountForTesting(100);           // wrapped below the revert tick
  TakeLog();
  EXPECT_TRUE(g_iconSetNormal.CheckIconSet());
  EXPECT_FALSE(g_iconSetNormal.IsTemporary());
  EXPECT_EQ(std::wstring(g_iconSetNormal.GetFolder()), L"\\icons\\Wanted");
  EXPECT_EQ(Count(TakeLog(),
                  "Icons were temporary - reverting back to original as they appear to now be available"),
            1);
}

TEST_F(IconClasses, CheckFindsFilesThatCameBackAndElseAStandBySet) {
  LooseSet("Normal", 32);
  g_iconOptions.SelectedIcons[1] = L"Normal";
  ASSERT_TRUE(g_iconSetNormal.Select(L"Normal"));
  g_iconSetNormal.UnloadDll(true);  // as after "Nimbrel Unload DLL Resources"
  EXPECT_FALSE(g_iconSetNormal.IsLooseFiles());
  plat::SetTickCountForTesting(50000);
  EXPECT_TRUE(g_iconSetNormal.CheckIconSet());
  EXPECT_TRUE(g_iconSetNormal.IsLooseFiles());

  // The files go: a set of another size stands in.
  std::filesystem::remove_all(plat::DevicePathToHost(SetFolder(L"Normal")));
  LooseSet("Other", 30);
  g_iconSetNormal.UnloadDll(true);
  plat::SetTickCountForTesting(70000);
  TakeLog();
  EXPECT_TRUE(g_iconSetNormal.CheckIconSet());
  EXPECT_EQ(std::wstring(g_iconSetNormal.GetFolder()), L"\\icons\\Other");
  EXPECT_TRUE(g_iconSetNormal.IsTemporary());
  EXPECT_EQ(Count(TakeLog(), "Could not find configured icons - however found some temporary icons"), 1);
}

TEST_F(IconClasses, SizeSearchWidensStepByStepAndTakesTheFirstInRegistryOrder) {
  LooseSet("Sixty", 60);
  LooseSet("Seventy", 70);
  LooseSet("Fifty", 50);
  CSelectedIconAttributes scratch;
  CSharedString name;
  EXPECT_FALSE(FindIconSetBySize(&scratch, 64, 64, &name));
  EXPECT_TRUE(FindIconSetBySize(&scratch, 72, 48, &name));
  EXPECT_EQ(name, CSharedString(L"Sixty"));
  // Class 2 wants 64: +-4/8 px finds nothing, 8/16 px finds "Sixty" (60) before "Fifty" (50).
  ASSERT_TRUE(g_iconOptions.AutoConfigure(2));
  EXPECT_EQ(std::wstring(g_iconSetLarge.GetFolder()), L"\\icons\\Sixty");
  // Class 0 wants 16: only the last round (16 + 36) reaches "Fifty"; nothing else is that small.
  ASSERT_TRUE(g_iconOptions.AutoConfigure(0));
  EXPECT_EQ(std::wstring(g_iconSetSmall.GetFolder()), L"\\icons\\Fifty");
  // Class 3 wants 96: its rounds go up to 132 and down to 24; "Seventy" is met first (k = 4).
  ASSERT_TRUE(g_iconOptions.AutoConfigure(3));
  EXPECT_EQ(std::wstring(g_iconSetLargest.GetFolder()), L"\\icons\\Seventy");
  // At 192 dpi sizes and steps double: class 2 wants 128 and reaches "Seventy" at 64..160.
  gfxtest::SetDpi(192);
  EXPECT_EQ(WantedIconSize(2), 128);
  ASSERT_TRUE(g_iconOptions.AutoConfigure(2));
  EXPECT_EQ(std::wstring(g_iconSetLarge.GetFolder()), L"\\icons\\Seventy");
}

TEST_F(IconClasses, LoadWithoutSelectionOrSizesFallsBackToTheBuiltInSets) {
  // Registered folders but no Sizes key: selection by size cannot work, the built-in names do.
  WriteLooseSet(SetFolder(L"Tiny"), 16, L".PNG", {1});
  WriteLooseSet(SetFolder(L"Default"), 32, L".PNG", {1});
  WriteLooseSet(SetFolder(L"VGA"), 64, L".PNG", {1});
  Register("Tiny", SetFolder(L"Tiny"), -1, 3);
  Register("Default", SetFolder(L"Default"), -1, 3);
  Register("VGA", SetFolder(L"VGA"), -1, 3);
  g_iconOptions.Load();
  EXPECT_EQ(std::wstring(g_iconSetSmall.GetFolder()), L"\\icons\\Tiny");
  EXPECT_EQ(std::wstring(g_iconSetNormal.GetFolder()), L"\\icons\\Default");
  EXPECT_EQ(std::wstring(g_iconSetLarge.GetFolder()), L"\\icons\\VGA");
  const std::vector<std::string> log = TakeLog();
  EXPECT_EQ(Count(log, "CNimbrelOptionsIcons::Load - auto configuring small icons"), 1);
  EXPECT_EQ(Count(log, "CNimbrelOptionsIcons::Load - auto configure failed for normal icons"), 1);
}

TEST_F(IconClasses, LoadTakesTheStoredNamesAndConfiguresTheOthersBySize) {
  LooseSet("Tiny", 16);
  LooseSet("Default", 32);
  LooseSet("VGA", 64);
  LooseSet("Huge", 96);
  nbtest::ApplyRegBody("[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel]\n\"SelectedIcons1\"=\"VGA\"\n");
  g_iconOptions.Load();
  EXPECT_EQ(std::wstring(g_iconSetSmall.GetFolder()), L"\\icons\\Tiny");
  EXPECT_EQ(std::wstring(g_iconSetNormal.GetFolder()), L"\\icons\\VGA");
  EXPECT_FALSE(g_iconSetNormal.IsTemporary());
  EXPECT_EQ(std::wstring(g_iconSetLarge.GetFolder()), L"\\icons\\VGA");
  EXPECT_EQ(std::wstring(g_iconSetLargest.GetFolder()), L"\\icons\\Huge");
  EXPECT_TRUE(g_iconSetLargest.IsTemporary());  // chosen by size, not by a stored name
  // Large and normal are the same set; largest differs from both; small from normal.
  EXPECT_FALSE(IsIconSetDifferent(2));
  EXPECT_TRUE(IsIconSetDifferent(3));
  EXPECT_TRUE(IsIconSetDifferent(0));
  EXPECT_TRUE(IsIconSetDifferent(1));
}

TEST_F(IconClasses, SameSetsNeedEqualSizeAndTypeAndAContainedFolder) {
  CSelectedIconAttributes a, b;
  a.folder = L"\\bmp\\VGA";
  b.folder = L"\\bmp\\VGA";
  a.size = b.size = 64;
  EXPECT_TRUE(IsSameIconSet(a, b));
  b.folder = L"VGA";
  EXPECT_TRUE(IsSameIconSet(a, b));   // contained
  EXPECT_FALSE(IsSameIconSet(b, a));  // not the other way
  b.folder = a.folder;
  b.type = 2;
  EXPECT_FALSE(IsSameIconSet(a, b));
  b.type = a.type;
  b.size = 32;
  EXPECT_FALSE(IsSameIconSet(a, b));
}

}  // namespace
