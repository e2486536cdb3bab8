// The skin menus: order, display names, checks, empty and linked folders, the depth cap, the id
// limit, and resolving an item number to the very file the menu showed.
#include "views/skin_file_menus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/core_profile.h"
#include "core/language.h"
#include "core/nb_paths.h"
#include "tests/support/device_root.h"

namespace {

// Writes small skin files into a fresh device root, scans them with BuildSkinMenu and compares the
// menu, flattened to one string by Dump, with the expected text. A SkinMenuScan carries the state
// from call to call: its counter numbers the skin files, and wanted picks one number whose path is
// to be returned. Because numbers run on across calls, resolving has to repeat the calls that
// built the menu, in the same order and with the same excluded folder.
constexpr const wchar_t* kInstall = L"\\program files\\qorv\\nimbrel";

class SkinFileMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCoreProfile(CoreProgram::Brevix);
    root_ = nbsupport::MakeTestDeviceRoot("nb_skin_menus");
    FreeLanguageModule();
    // Loaded once the new root and the profile are in place, so no paths of an earlier test stay
    // behind.
    g_paths.Load();
  }
  void TearDown() override {
    // DestroyMenu takes the popups inside a menu with it, so menus_ lists only the outermost ones.
    for (HMENU menu : menus_) DestroyMenu(menu);
    // The library may have been loaded from the test root, so it is let go before that folder is
    // removed.
    FreeLanguageModule();
    nbsupport::RemoveTestDeviceRoot(root_);
  }

  void Make(const std::string& relative) {
    const std::filesystem::path host = root_ / "program files/qorv/nimbrel" / relative;
    std::filesystem::create_directories(host.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete when Make
    // returns.
    std::ofstream(host) << ";TITLE skin\n";
  }
  void InstallLanguageLibrary() {
    const std::filesystem::path folder = root_ / "program files/qorv/nimbrel";
    std::filesystem::create_directories(folder);
    // copy_file throws when the target exists, so this can run once per test.
    std::filesystem::copy_file(NB_LANGUAGE_LIBRARY_ENU, folder / "NB_ENU.dll");
    FreeLanguageModule();
  }
  HMENU NewMenu() {
    HMENU menu = CreatePopupMenu();
    menus_.push_back(menu);
    return menu;
  }

  // "text [x]" per item, "text {...}" for a popup with its own items inside.
  static std::wstring Dump(HMENU menu) {
    std::wstring out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      wchar_t text[256] = {};
      GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
      if (!out.empty()) out += L", ";
      out += text;
      // For a popup GetMenuState puts the item count in the high byte and the flags in the low
      // byte. MF_CHECKED is a low-byte flag, so one test serves items and popups.
      if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) out += L" [x]";
      // The check mark is written before the braces, as in "Sub [x] {...}".
      if (HMENU sub = GetSubMenu(menu, i)) out += L" {" + Dump(sub) + L"}";
    }
    return out;
  }
  // Gives the device path of a file named as for Make: "Skins/top.nbc" becomes kInstall, a
  // backslash and "Skins\top.nbc". Characters are widened one by one, so names have to be ASCII.
  static std::wstring Path(const char* relative) {
    std::wstring path = std::wstring(kInstall) + L"\\";
    for (const char* c = relative; *c != '\0'; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return path;
  }

  std::filesystem::path root_;
  std::vector<HMENU> menus_;
};

TEST_F(SkinFileMenusTest, ItemsAreInByteOrderWithoutTheirLowerCaseExtension) {
  for (const char* name : {"Skins/b.nbc", "Skins/A.nbc", "Skins/c.kvl", "Skins/D.NBC", "Skins/e.txt",
                           "Skins/f.nbc.bak", "Skins/.nbc"})
    Make(name);
  HMENU menu = NewMenu();
  SkinMenuScan scan;
  EXPECT_EQ(BuildSkinMenu(menu, L"Skins", nullptr, nullptr, &scan), 4);
  // Upper case sorts before lower case in byte order. D.NBC counts as a skin but keeps its
  // extension, since only the lower-case form is cut off; the other three files, including the
  // bare ".nbc", are left out.
  EXPECT_EQ(Dump(menu), L"A, D.NBC, b, c");
  EXPECT_EQ(scan.counter, 4);
  EXPECT_EQ(scan.added, 4);
  EXPECT_FALSE(scan.containsCurrent);
  // Ids follow the scan (byte order): A, D.NBC, b, c.
  EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(kSkinMenuFirstId));
  EXPECT_EQ(GetMenuItemID(menu, 3), static_cast<UINT>(kSkinMenuFirstId + 3));
}

TEST_F(SkinFileMenusTest, ResolvingANumberGivesTheFileTheMenuShowedUnderThatId) {
  for (const char* name :
       {"Skins/47002/one.nbc", "Skins/47002/Two.nbc", "Skins/top.nbc", "Skins/sub/deep.kvl"})
    Make(name);
  HMENU menu = NewMenu();
  SkinMenuScan shown;
  BuildSkinMenu(menu, L"Skins\\47002", nullptr, nullptr, &shown);
  // Continues with the same scan, so the two files of 47002 keep numbers 0 and 1 and this call
  // goes on at 2. The fourth argument leaves that folder out, or its files would be numbered
  // twice.
  BuildSkinMenu(menu, L"Skins", nullptr, L"47002", &shown);
  EXPECT_EQ(shown.counter, 4);
  const std::wstring expected[] = {Path("Skins/47002/Two.nbc"), Path("Skins/47002/one.nbc"),
                                   Path("Skins/sub/deep.kvl"), Path("Skins/top.nbc")};
  for (int number = 0; number < 4; ++number) {
    // A fresh scan for each number, because the counter has to start at 0 as it did for the menu.
    SkinMenuScan resolve;
    resolve.wanted = number;
    BuildSkinMenu(nullptr, L"Skins\\47002", nullptr, nullptr, &resolve);
    // Runs even when the first call has found the file, and must then leave that path alone.
    BuildSkinMenu(nullptr, L"Skins", nullptr, L"47002", &resolve);
    EXPECT_EQ(std::wstring(resolve.path.GetBuffer()), expected[number]) << number;
    EXPECT_EQ(resolve.added, 0);
  }
  SkinMenuScan none;
  // The four files have numbers 0 to 3, so 4 matches nothing and the path stays empty.
  none.wanted = 4;
  BuildSkinMenu(nullptr, L"Skins", nullptr, L"47002", &none);
  EXPECT_TRUE(none.path.IsEmpty());
}

TEST_F(SkinFileMenusTest, TheCurrentSkinIsCheckedWithItsFoldersWhateverTheCaseOfItsPath) {
  for (const char* name :
       {"Skins/a.nbc", "Skins/Sub/Inner/b.nbc", "Skins/Sub/c.nbc", "Skins/Empty/readme.txt"})
    Make(name);
  HMENU menu = NewMenu();
  SkinMenuScan scan;
  const std::wstring current = L"\\PROGRAM FILES\\QORV\\NIMBREL\\SKINS\\SUB\\INNER\\B.NBC";
  EXPECT_EQ(BuildSkinMenu(menu, L"Skins", current.c_str(), nullptr, &scan), 3);
  // The check runs up through Inner and Sub to the top. Empty holds no skin file, so it gets no
  // popup.
  EXPECT_EQ(Dump(menu), L"Sub [x] {Inner [x] {b [x]}, c}, a");
  EXPECT_TRUE(scan.containsCurrent);
  EXPECT_EQ(scan.added, 2);  // the popup and the top-level item
}

TEST_F(SkinFileMenusTest, NumberedFoldersShowTheirLanguageStringWhenThereIsOne) {
  InstallLanguageLibrary();
  for (const char* name : {"Skins/47002/x.nbc", "Skins/46999/y.nbc", "Skins/49999/z.nbc"}) Make(name);
  HMENU menu = NewMenu();
  SkinMenuScan scan;
  BuildSkinMenu(menu, L"Skins", nullptr, nullptr, &scan);
  // Sorted by the text shown: 47002 would stand between the other two by folder name, but as
  // "Standard" it comes last. The other two numbers have no string and keep their names.
  EXPECT_EQ(Dump(menu), L"46999 {y}, 49999 {z}, Standard {x}");
  EXPECT_EQ(std::wstring(ResolveStringIdName(L"47001").GetBuffer()), L"Extra");
  EXPECT_EQ(std::wstring(ResolveStringIdName(L"name").GetBuffer()), L"name");
}

TEST_F(SkinFileMenusTest, FolderLinksAndFoldersPastTheDepthCapAreNotEntered) {
  Make("Skins/real/a.nbc");
  std::filesystem::create_directory_symlink(root_ / "program files/qorv/nimbrel/Skins/real",
                                            root_ / "program files/qorv/nimbrel/Skins/link");
  // A link back up would otherwise be scanned without end.
  std::filesystem::create_directory_symlink(root_ / "program files/qorv/nimbrel/Skins",
                                            root_ / "program files/qorv/nimbrel/Skins/real/loop");
  std::string deep = "Skins/d";
  // Adds the full cap to the one "d" already there, so deepest.nbc lies one folder too deep.
  for (int level = 1; level <= kMaxSkinFolderDepth; ++level) deep += "/d";
  Make(deep + "/deepest.nbc");
  Make("Skins/d/d/d/d/d/d/d/d/reached.nbc");
  HMENU menu = NewMenu();
  SkinMenuScan scan;
  // Counts a.nbc and reached.nbc once each; neither link adds a file or a popup.
  EXPECT_EQ(BuildSkinMenu(menu, L"Skins", nullptr, nullptr, &scan), 2);
  EXPECT_EQ(Dump(menu), L"d {d {d {d {d {d {d {d {reached}}}}}}}}, real {a}");
}

TEST_F(SkinFileMenusTest, ItemsPastTheIdLimitAreCountedButNotAdded) {
  Make("Skins/a.nbc");
  Make("Skins/b.nbc");
  HMENU menu = NewMenu();
  SkinMenuScan scan;
  // The next id is kSkinMenuFirstId plus the counter, here kSkinMenuIdLimit - 1. File a takes that
  // last id; b would get the limit itself and is only counted.
  scan.counter = kSkinMenuIdLimit - kSkinMenuFirstId - 1;
  EXPECT_EQ(BuildSkinMenu(menu, L"Skins", nullptr, nullptr, &scan), 2);
  EXPECT_EQ(Dump(menu), L"a");
  EXPECT_EQ(scan.added, 1);
  EXPECT_EQ(scan.counter, kSkinMenuIdLimit - kSkinMenuFirstId + 1);
}

TEST_F(SkinFileMenusTest, AMissingFolderGivesNothing) {
  HMENU menu = NewMenu();
  SkinMenuScan scan;
  EXPECT_EQ(BuildSkinMenu(menu, L"Skins", nullptr, nullptr, &scan), 0);
  EXPECT_EQ(GetMenuItemCount(menu), 0);
}

TEST_F(SkinFileMenusTest, SortedInsertionStartsAfterTheItemsAlreadyThere) {
  HMENU menu = NewMenu();
  AppendMenuW(menu, MF_STRING, 1, L"zz first");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  // The 2 is the position where sorting begins. From position 0, "b" would land ahead of "zz
  // first".
  InsertMenuSorted(menu, MF_STRING, 3, L"b", 2);
  InsertMenuSorted(menu, MF_STRING, 4, L"a", 2);
  InsertMenuSorted(menu, MF_STRING, 5, L"B", 2);
  // The empty place between the commas is the separator, which has no text.
  EXPECT_EQ(Dump(menu), L"zz first, , B, a, b");
}

}  // namespace
