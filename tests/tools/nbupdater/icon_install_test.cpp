// The stand-in updater's icon installation over the demo icon sets, as the demo device gets them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/option_store.h"
#include "core/processes.h"
#include "core/registry_access.h"
#include "platform/ipc/process.h"
#include "platform/res/res.h"
#include "tests/tools/nbupdater/updater_fixture.h"

namespace {

namespace fs = std::filesystem;

class IconInstall : public nbtest::DemoDeviceTest {};

TEST_F(IconInstall, DemoSetsAreRegisteredWithTheirSizesAndTypes) {
  // Only the Default folder is looked for, so a build with some of the other sets missing fails in
  // the loop below instead of being skipped.
  if (!fs::exists(fs::path(NB_BUILT_ICON_SETS) / "Default"))
    GTEST_SKIP() << "the demo icon sets are not built (no oxygen icon theme)";
  // The updater is given a device path, so the sets are copied to the host folder behind it. The
  // copy puts the contents of the built folder there, which makes each set a direct subfolder of
  // bmp.
  const fs::path icons = plat::DevicePathToHost(L"\\program files\\qorv\\nimbrel\\bmp");
  fs::create_directories(icons);
  fs::copy(NB_BUILT_ICON_SETS, icons, fs::copy_options::recursive);
  // As the programs ask for it: the folder quoted, one argument.
  const std::wstring line = std::wstring(NB_SW_INSTALLICONSQUIETLY) + L" " +
                            plat::QuoteArgument(L"\\program files\\qorv\\nimbrel\\bmp");
  ASSERT_EQ(RunUpdater(line), 0);
  // The updater wrote these values from a process of its own, so this process closes its registry
  // store before it reads them.
  plat::CloseRegistryStore();
  struct Expected {
    const wchar_t* name;
    DWORD size;
    DWORD type;
  } expected[] = {{L"Tiny", 16, 2}, {L"Default", 32, 3}, {L"VGA", 64, 3}, {L"Huge", 96, 3}};
  // A missing number reads as 0, which no row expects, so it fails the comparison. The string from
  // RegReadString belongs to the caller and is freed with delete[].
  for (const Expected& e : expected) {
    SCOPED_TRACE(testing::Message() << e.name);
    wchar_t* folder = nullptr;
    ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, NB_REG_KEY L"\\Icons", e.name, &folder));
    EXPECT_EQ(std::wstring(folder), std::wstring(L"\\program files\\qorv\\nimbrel\\bmp\\") + e.name);
    delete[] folder;
    EXPECT_EQ(ReadOptionDword(e.name, NB_REG_KEY L"\\Icons\\Sizes").value_or(0), e.size);
    EXPECT_EQ(ReadOptionDword(e.name, NB_REG_KEY L"\\Icons\\TGA").value_or(0), e.type);
  }
}

TEST_F(IconInstall, OnlyTheFirstLibraryByNameIsTried) {
  // The folder's name, blank included, becomes the name of the registered set.
  const fs::path set = plat::DevicePathToHost(L"\\sets\\Broken first");
  fs::create_directories(set);
  std::ofstream(set / "a.dll") << "not a library";
  // A good test icon in the second library and a loose one: the loose one is taken, the second
  // library never is.
  std::vector<std::uint8_t> bytes;
  std::string error;
  plat::ResourceItem item;
  // The icon in the library carries 48 where the loose one carries 20, so the registered size
  // tells which was used: 48 would mean that b.dll had been opened after a.dll failed.
  item.key.typeName = "TARGA";
  item.key.id = 1001;
  item.data = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 48, 0, 48, 0, 32, 8};
  ASSERT_TRUE(plat::BuildContainer({item}, &bytes, &error)) << error;
  std::ofstream(set / "b.dll", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const unsigned char tga[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 20, 0, 32, 8};
  std::ofstream(set / "1.TGA", std::ios::binary).write(reinterpret_cast<const char*>(tga), sizeof tga);
  ASSERT_EQ(RunUpdater(L"/installicons \\sets"), 0);
  plat::CloseRegistryStore();
  EXPECT_EQ(ReadOptionDword(L"Broken first", NB_REG_KEY L"\\Icons\\Sizes").value_or(0), 20u);
  // The loose 1.TGA gives 2 here, whereas a set with a 1.PNG is registered with 3 in
  // process_test.cpp.
  EXPECT_EQ(ReadOptionDword(L"Broken first", NB_REG_KEY L"\\Icons\\TGA").value_or(0), 2u);
}

}  // namespace
