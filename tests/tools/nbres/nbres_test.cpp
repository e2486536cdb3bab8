/*
 * Builds small resource libraries from a temporary source tree and checks them from both ends:
 * through the command line program's exit status, and through the library calls it is made of. A
 * successful build is read back with the platform's own resource loaders and with the lister. Each
 * test gets a fresh tree from the fixture, and the failure cases work on copies of it, spoiling
 * one thing at a time.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/res/res.h"
#include "platform/testing/test_os.h"
#include "tests/platform/imaging/image_test_util.h"
#include "tools/nbres/nbres_build.h"

using namespace nbtest;
namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& path, const std::string& text) {
  WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

int RunNbres(const std::string& arguments) {
  // The arguments reach the shell unquoted, so a path with a space in it would split in two.
  // Output is discarded; callers see only the exit status.
  return plat::test_os::ShellExitStatus(std::string(NBRES_EXE) + " " + arguments + " >/dev/null 2>&1");
}

class NbresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = root.path() / "src";
    WriteText(source / "strings.txt", "# English\n30001\tForecast\n30002\tLine one\\nLine two\n");
    // copy_file does not create parent folders, so each type folder has to exist first.
    fs::create_directories(source / "PNG");
    fs::copy_file(Fixture("rgba.png"), source / "PNG" / "1001.png");
    fs::create_directories(source / "bitmap");  // folder names in any case
    fs::copy_file(Fixture("rgb24.bmp"), source / "bitmap" / "108.bmp");
    fs::create_directories(source / "JPEG");
    fs::copy_file(Fixture("blocks.jpg"), source / "JPEG" / "200.jpg");
    WriteText(source / "TARGA" / "1100.tga", std::string(18, '\0'));
    // This file and the README must be passed over: neither has a numeric id, yet the build has to
    // succeed.
    WriteText(source / "PNG" / ".hidden", "skipped");
    WriteText(source / "README.md", "skipped");
  }

  TempDeviceRoot root;
  fs::path source;
};

}  // namespace

TEST_F(NbresTest, FolderBuildsALibraryThatReadsBack) {
  ASSERT_EQ(RunNbres(source.string() + " -o " + (root.path() / "NB_ENU.dll").string()),
            2);  // missing command
  // The output goes to the top of the temporary root, which is why the loader finds it below as
  // "\NB_ENU.dll".
  ASSERT_EQ(RunNbres("build " + source.string() + " -o " + (root.path() / "NB_ENU.dll").string()), 0);
  HMODULE module = LoadLibraryW(L"\\NB_ENU.dll");
  ASSERT_NE(module, nullptr);
  wchar_t text[64];
  // The backslash and n in the table become one newline: 8 + 1 + 8 = 17 characters.
  EXPECT_EQ(LoadStringW(module, 30002, text, 64), 17);
  EXPECT_STREQ(text, L"Line one\nLine two");
  const struct {
    WORD id;
    LPCWSTR type;
    fs::path file;
  } kCases[] = {{1001, L"PNG", Fixture("rgba.png")},
                {108, RT_BITMAP, Fixture("rgb24.bmp")},
                {200, L"JPEG", Fixture("blocks.jpg")},
                {1100, L"TARGA", source / "TARGA" / "1100.tga"}};
  for (const auto& c : kCases) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCE(c.id), c.type);
    ASSERT_NE(found, nullptr) << c.id;
    const auto expected = ReadBytes(c.file);
    // Sizes must match before memcmp, which would otherwise read past the shorter block.
    ASSERT_EQ(SizeofResource(module, found), expected.size());
    EXPECT_EQ(std::memcmp(LockResource(LoadResource(module, found)), expected.data(), expected.size()), 0);
  }
  HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCE(108));
  EXPECT_NE(bitmap, nullptr);
  DeleteObject(bitmap);
  FreeLibrary(module);

  std::string listing, error;
  ASSERT_TRUE(nbres::ListLibrary(root.path() / "NB_ENU.dll", &listing, &error)) << error;
  // The lister turns the newline back into backslash and n, keeping the string on one line, but
  // still counts 17.
  EXPECT_NE(listing.find("STRING 30002 17 Line one\\nLine two\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("PNG 1001 "), std::string::npos);
}

TEST_F(NbresTest, ManifestNamesTheSources) {
  WriteText(
      root.path() / "lib.manifest",
      "# graphics\nstrings src/strings.txt\n\nPNG 117   src/PNG/1001.png  \nBITMAP 108 src/bitmap/108.bmp\n");
  std::vector<plat::ResourceItem> items;
  std::string error;
  ASSERT_TRUE(nbres::CollectSources(root.path() / "lib.manifest", &items, &error)) << error;
  // Two strings, one PNG and one bitmap. The comment, the blank line and the extra spaces add
  // nothing.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[2].key.typeName, "PNG");
  // The id comes from the manifest, not from the file name 1001.png.
  EXPECT_EQ(items[2].key.id, 117u);
  // 2 is the numeric value of RT_BITMAP.
  EXPECT_EQ(items[3].key.type, 2u);
}

TEST_F(NbresTest, BadSourcesFailTheBuild) {
  const struct {
    const char* what;
    fs::path file;
    std::string content;
    const char* message;
  } kCases[] = {
      {"id not a number", "PNG/arrow.png", "", "resource id"},
      {"id too large", "PNG/70000.png", "", "resource id"},
      {"a BMP in the PNG folder", "PNG/5.png", "BM not really", "not a PNG file"},
      {"a bitmap that is not one", "BITMAP/5.bmp", "\x89PNG", "not a BMP file"},
      {"a type folder with a bad name", "TYPE-X/5.bin", "", "not a resource type"},
      {"a type name too long", "PORTABLENG/5.bin", "", "not a resource type"},
      {"a stray file", "notes.txt", "", "unexpected file"},
      {"a bad string table", "strings.txt", "30001 no tab\n", "line 1: no tab"},
      {"two resources with one id", "PNG/1001.x.png", std::string(), "given twice"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const fs::path scratch = root.path() / "bad";
    // Clears the previous case's bad file, which could otherwise cause this case's failure;
    // fs::copy would also stop at files already there.
    fs::remove_all(scratch);
    fs::copy(source, scratch, fs::copy_options::recursive);
    std::string content = c.content;
    // An empty PNG case gets real PNG bytes, so that only its name can be at fault. For example,
    // 1001.x.png is a good picture whose id collides with 1001.png.
    if (content.empty() && c.file.extension() == ".png") {
      const auto png = ReadBytes(Fixture("rgb.png"));
      content.assign(png.begin(), png.end());
    }
    WriteText(scratch / c.file, content);
    std::string error;
    const fs::path out = root.path() / "bad.dll";
    EXPECT_FALSE(nbres::BuildLibrary(scratch, out, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // A failed build must leave no output. The cases share this path, so a leftover would show
    // here.
    EXPECT_FALSE(fs::exists(out));
  }
  std::vector<plat::ResourceItem> items;
  std::string error;
  WriteText(root.path() / "bad.manifest", "PNG x src/PNG/1001.png\n");
  EXPECT_FALSE(nbres::CollectSources(root.path() / "bad.manifest", &items, &error));
  EXPECT_NE(error.find("bad.manifest:1:"), std::string::npos) << error;
  // The line is well formed this time, but its source file does not exist.
  WriteText(root.path() / "bad.manifest", "PNG 7 src/PNG/none.png\n");
  EXPECT_FALSE(nbres::CollectSources(root.path() / "bad.manifest", &items, &error));
  EXPECT_FALSE(nbres::CollectSources(root.path() / "nothing-here", &items, &error));
  // A build that fails exits with 1, unlike the 2 for a wrong command line.
  EXPECT_EQ(RunNbres("build " + (root.path() / "nothing-here").string() + " -o " +
                     (root.path() / "x.dll").string()),
            1);
}
