/*
 * Checks how device paths are split into parts and mapped to host files below a root folder, and
 * back again. The first two tests work on text alone. The others lay out files below the fixture's
 * root_ and compare the resolved host paths with it. A path that climbs above the root is refused
 * at every stage.
 */
#include "platform/sys/device_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_root.h"

namespace {

TEST(DevicePathSplit, SeparatorsDotsAndRefusals) {
  struct Case {
    const wchar_t* path;
    bool ok;
    std::vector<std::wstring> parts;
  };
  // A ".." removes the part before it and is refused when none is left: "\a\..\..\x" adds a, drops
  // it, then fails on the second "..".
  const Case cases[] = {
      {L"\\program files\\qorv\\nimbrel\\cache", true, {L"program files", L"qorv", L"nimbrel", L"cache"}},
      {L"/a/b", true, {L"a", L"b"}},
      {L"a\\\\b//c\\/", true, {L"a", L"b", L"c"}},
      {L"\\a\\.\\b\\..\\c", true, {L"a", L"c"}},
      {L"\\", true, {}},
      {L"", true, {}},
      {L"\\a\\..", true, {}},
      {L"..\\..\\x", false, {}},
      {L"\\a\\..\\..\\x", false, {}},
      {L"/../etc/passwd", false, {}},
      {L"\\a\\...\\b", true, {L"a", L"...", L"b"}},  // "..." is an ordinary name
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> parts;
    EXPECT_EQ(plat::SplitDevicePath(c.path, &parts), c.ok) << c.path;
    if (c.ok) {
      EXPECT_EQ(parts, c.parts) << c.path;
    }
  }
  // The explicit length 4 keeps the embedded NUL and the b after it; from the bare literal the
  // string would end at "\a".
  std::wstring withNul(L"\\a\0b", 4);
  EXPECT_FALSE(plat::SplitDevicePath(withNul, nullptr));
  // The limit is 255 characters for one name, with the leading separator not counted. A null
  // output is accepted when just the verdict is wanted.
  EXPECT_FALSE(plat::SplitDevicePath(L"\\" + std::wstring(256, L'n'), nullptr));
  EXPECT_TRUE(plat::SplitDevicePath(L"\\" + std::wstring(255, L'n'), nullptr));
}

TEST(DevicePathSplit, ParentAndName) {
  EXPECT_EQ(plat::DeviceParentPath(L"\\a\\b\\c.txt"), L"\\a\\b");
  EXPECT_EQ(plat::DeviceFileName(L"\\a\\b\\c.txt"), L"c.txt");
  EXPECT_EQ(plat::DeviceParentPath(L"c.txt"), L"\\");
  EXPECT_EQ(plat::DeviceFileName(L"\\"), L"");
  EXPECT_EQ(plat::DeviceParentPath(L"\\..\\x"), L"");
}

using DevicePathResolve = TempDeviceRoot;

TEST_F(DevicePathResolve, ExactAndCaseInsensitiveNames) {
  MakeFile("Program Files/QORV/Nimbrel/cache/1.PNG");
  MakeFile("Program Files/QORV/Nimbrel/Skins/47002/47139.nbc");
  struct Case {
    const wchar_t* device;
    std::string host;
  };
  // Names found on disk take the disk's case. From the first missing name on, the text is kept as
  // given.
  const Case cases[] = {
      {L"\\program files\\qorv\\nimbrel\\cache\\1.png", "Program Files/QORV/Nimbrel/cache/1.PNG"},
      {L"/PROGRAM FILES/qorv/NIMBREL/skins/47002/47139.NBC",
       "Program Files/QORV/Nimbrel/Skins/47002/47139.nbc"},
      // A new file keeps the existing folders' case and its own.
      {L"\\program files\\qorv\\nimbrel\\cache\\New.Png", "Program Files/QORV/Nimbrel/cache/New.Png"},
      {L"\\program files\\qorv\\missing\\Sub\\f.txt", "Program Files/QORV/missing/Sub/f.txt"},
      {L"\\", ""},
      {L"\\program files\\qorv\\..\\QORV\\.\\nimbrel", "Program Files/QORV/Nimbrel"},
  };
  for (const Case& c : cases) {
    std::filesystem::path host;
    ASSERT_TRUE(plat::ResolveDevicePath(c.device, &host)) << c.device;
    // Appending an empty string to root_ would add a trailing separator and compare unequal, so
    // the root case uses root_ itself.
    EXPECT_EQ(host, c.host.empty() ? root_ : root_ / c.host) << c.device;
  }
}

TEST_F(DevicePathResolve, ExactNameWinsAndAmbiguityIsStable) {
  // Needs a case-sensitive host file system, or the three names would be one file.
  MakeFile("dir/a.txt", "lower");
  MakeFile("dir/A.TXT", "upper");
  MakeFile("dir/A.txt", "mixed");
  EXPECT_EQ(plat::DevicePathToHost(L"\\dir\\a.txt"), root_ / "dir/a.txt");
  EXPECT_EQ(plat::DevicePathToHost(L"\\dir\\A.TXT"), root_ / "dir/A.TXT");
  EXPECT_EQ(plat::DevicePathToHost(L"\\dir\\a.TxT"), root_ / "dir/A.TXT");  // smallest in byte order
}

TEST_F(DevicePathResolve, HostileDotsNeverLeaveTheRoot) {
  // With x present inside the root, a resolver that merely dropped the surplus ".." would find it
  // and fail this test.
  MakeFile("x", "inside");
  const wchar_t* hostile[] = {L"..\\..\\x", L"\\..\\x", L"a\\..\\..\\x", L"/../../../../etc/passwd",
                              L"\\.\\..\\x"};
  for (const wchar_t* p : hostile) {
    std::filesystem::path host;
    EXPECT_FALSE(plat::ResolveDevicePath(p, &host)) << p;
    EXPECT_TRUE(plat::DevicePathToHost(p).empty()) << p;
  }
  // A ".." that stays inside is fine.
  EXPECT_EQ(plat::DevicePathToHost(L"\\a\\..\\x"), root_ / "x");
}

TEST_F(DevicePathResolve, HostPathBackToDevicePath) {
  EXPECT_EQ(plat::HostToDevicePath(root_ / "Program Files" / "QORV" / "x.txt"),
            L"\\Program Files\\QORV\\x.txt");
  EXPECT_EQ(plat::HostToDevicePath(root_), L"\\");
  EXPECT_EQ(plat::HostToDevicePath(root_.string() + "/"), L"\\");
  EXPECT_EQ(plat::HostToDevicePath("/etc/hosts"), L"/etc/hosts");
  // A sibling whose name starts with the root's name is not under the root.
  std::string sibling = root_.string() + "2/f";
  // Comparing bare prefixes would wrongly accept this path; the match has to end at a separator.
  EXPECT_EQ(plat::HostToDevicePath(sibling), std::wstring(sibling.begin(), sibling.end()));
}

}  // namespace
