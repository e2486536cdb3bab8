/*
 * Exercises a resource library container from three sides: the Win32-style calls that read it, the
 * functions that build and parse its bytes, and the parser of the text source for string tables.
 * The fixture builds one small library, writes it below a temporary device root, and its tests
 * open that file by device path and compare what comes back with the bytes put in. The container
 * tests work in memory instead: they build a valid container, change chosen bytes, set the
 * checksum right again and expect a particular error. Module counts, the last error and the
 * program's own resources are state outside the fixture, so the order of calls within a test
 * matters.
 */
#include "platform/res/res.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/gdi.h"
#include "tests/platform/imaging/image_test_util.h"

using namespace nbtest;
using plat::ContainerError;
using plat::ResourceItem;

namespace {

// A type is either a number with an empty name, or type 0 with a name such as "PNG". Nothing is
// checked here, so the builder tests can use it to make bad items too.
ResourceItem Item(std::uint32_t type, const std::string& name, std::uint32_t id,
                  std::vector<std::uint8_t> data) {
  ResourceItem item;
  item.key.type = type;
  item.key.typeName = name;
  item.key.id = id;
  item.data = std::move(data);
  return item;
}

// Type 6 is RT_STRING. Each item holds one string under its full id, as plain UTF-8 with no length
// and no terminator.
ResourceItem Text(std::uint32_t id, const std::string& utf8) {
  return Item(6, "", id, std::vector<std::uint8_t>(utf8.begin(), utf8.end()));
}

std::vector<std::uint8_t> Build(std::vector<ResourceItem> items) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  // EXPECT, because ASSERT cannot be used in a function that returns a value. After a failure the
  // test goes on with whatever bytes there are.
  EXPECT_TRUE(plat::BuildContainer(std::move(items), &bytes, &error)) << error;
  return bytes;
}

// Reads little-endian; at + 3 must lie inside the buffer. The top byte is widened before the shift
// because a value of 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}
void Set32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// After editing the directory, so that only the structure check can object.
void FixChecksum(std::vector<std::uint8_t>& b) {
  // The sum runs over the whole buffer, its own field at byte 20 included, so that field has to be
  // zero while it is computed. Call this after the last edit, or the new sum is stale.
  Set32(b, 20, 0);
  Set32(b, 20, plat::Crc32(b));
}

// PNG and TARGA share id 1001 on purpose: a lookup that ignored the type could return the wrong
// data.
class ResourceLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    png = ReadBytes(Fixture("rgba.png"));
    bmp = ReadBytes(Fixture("rgb24.bmp"));
    WriteBytes(root.path() / "program files" / "lib" / "NB_ENU.dll",
               Build({Text(30001, "Forecast"),
                      Text(30002,
                           "Gr\xC3\xBC\xC3\x9F"
                           "e\n\tzwei"),
                      Text(30003, ""), Item(0, "PNG", 1001, png), Item(2, "", 108, bmp),
                      Item(0, "TARGA", 1001, {1, 2, 3}), Item(10, "", 7, {9, 8, 7, 6})}));
  }
  // Each successful call adds a count to the module, which the test gives back with FreeLibrary.
  // The result can be null, so callers assert on it first.
  HMODULE Open() { return LoadLibraryW(L"\\program files\\lib\\NB_ENU.dll"); }

  TempDeviceRoot root;
  // Kept after SetUp as the expected contents for the byte comparisons.
  std::vector<std::uint8_t> png, bmp;
};

}  // namespace

TEST_F(ResourceLibraryTest, ResourcesReadBackByTypeAndId) {
  HMODULE module = Open();
  ASSERT_NE(module, nullptr);
  // The same resource is asked for in several spellings: "#1001" is the text form of the integer
  // id 1001, and "#2" of RT_BITMAP. Type names match without regard to case, although the
  // container stores them in upper case.
  const struct {
    LPCWSTR name;
    LPCWSTR type;
    const std::vector<std::uint8_t>* bytes;
  } kCases[] = {{MAKEINTRESOURCE(1001), L"PNG", &png},
                {MAKEINTRESOURCE(1001), L"png", &png},
                {L"#1001", L"PNG", &png},
                {MAKEINTRESOURCE(108), RT_BITMAP, &bmp},
                {MAKEINTRESOURCE(108), L"#2", &bmp}};
  for (const auto& c : kCases) {
    HRSRC found = FindResourceW(module, c.name, c.type);
    ASSERT_NE(found, nullptr);
    // Must stop the test on a mismatch, since the memcmp below reads as many bytes as expected and
    // could run past a shorter resource.
    ASSERT_EQ(SizeofResource(module, found), c.bytes->size());
    HGLOBAL loaded = LoadResource(module, found);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::memcmp(LockResource(loaded), c.bytes->data(), c.bytes->size()), 0);
  }
  HRSRC raw = FindResourceW(module, MAKEINTRESOURCE(7), RT_RCDATA);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, raw), 4u);  // a null module finds the resource's own
  EXPECT_EQ(static_cast<const std::uint8_t*>(LockResource(LoadResource(module, raw)))[3], 6);

  // In turn: unknown id, unknown type, an id that exists only under other types, a name that is no
  // number, a type name longer than the 8-byte field, and id 0, which no entry may have.
  const struct {
    LPCWSTR name;
    LPCWSTR type;
  } kMissing[] = {{MAKEINTRESOURCE(1002), L"PNG"},         {MAKEINTRESOURCE(1001), L"JPEG"},
                  {MAKEINTRESOURCE(1001), RT_BITMAP},      {L"name", L"PNG"},
                  {MAKEINTRESOURCE(1001), L"TOOLONGTYPE"}, {MAKEINTRESOURCE(0), L"PNG"}};
  for (const auto& c : kMissing) EXPECT_EQ(FindResourceW(module, c.name, c.type), nullptr);
  EXPECT_EQ(SizeofResource(module, reinterpret_cast<HRSRC>(&png)), 0u);  // not a resource handle
  EXPECT_EQ(LoadResource(module, nullptr), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ResourceLibraryTest, StringsCopyTerminateAndPoint) {
  HMODULE module = Open();
  ASSERT_NE(module, nullptr);
  wchar_t buffer[64];
  EXPECT_EQ(LoadStringW(module, 30001, buffer, 64), 8);
  EXPECT_STREQ(buffer, L"Forecast");
  // The result counts wide characters, not stored bytes: the two umlaut-style letters take two
  // bytes each, so 13 bytes of UTF-8 become 11.
  EXPECT_EQ(LoadStringW(module, 30002, buffer, 64), 11);
  EXPECT_STREQ(buffer, L"Gr\u00fc\u00dfe\n\tzwei");
  // Truncated to the buffer, always terminated.
  EXPECT_EQ(LoadStringW(module, 30001, buffer, 5), 4);
  // A size of 5 leaves room for four characters and the terminator; a size of 1 holds the
  // terminator alone, so the count is 0.
  EXPECT_STREQ(buffer, L"Fore");
  EXPECT_EQ(LoadStringW(module, 30001, buffer, 1), 0);
  EXPECT_STREQ(buffer, L"");
  // Missing and empty texts give 0 and an empty buffer.
  wcscpy(buffer, L"old");
  EXPECT_EQ(LoadStringW(module, 30999, buffer, 64), 0);
  EXPECT_STREQ(buffer, L"");
  EXPECT_EQ(LoadStringW(module, 30003, buffer, 64), 0);
  // A zero size asks for the read-only text itself.
  const wchar_t* text = nullptr;
  // With size 0 the buffer argument is really the address of a pointer, which the call fills in.
  // The text is compared before the module is freed, and the comparison relies on it being
  // null-terminated.
  EXPECT_EQ(LoadStringW(module, 30001, reinterpret_cast<LPWSTR>(&text), 0), 8);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, L"Forecast");
  FreeLibrary(module);
}

TEST_F(ResourceLibraryTest, BitmapResourcesBecomeBitmaps) {
  HMODULE module = Open();
  ASSERT_NE(module, nullptr);
  HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCE(108));
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  ASSERT_NE(GetObjectW(bitmap, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 8);
  EXPECT_EQ(info.bmHeight, 6);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // Opposite corners of the 8 by 6 picture: an image turned by half, or with red and blue swapped,
  // would fail here.
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 7, 5), RGB(255, 255, 255));
  // A bitmap still selected into a device context cannot be deleted, so the old one goes back
  // first.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCE(109)), nullptr);
  FreeLibrary(module);
}

TEST_F(ResourceLibraryTest, ModulesAreCountedAndFreed) {
  HMODULE first = Open();
  HMODULE second = LoadLibraryW(L"/PROGRAM FILES/lib/nb_enu.dll");  // same file, other spelling
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(GetModuleHandleW(L"nb_enu.DLL"), first);
  // Two loads made a count of 2, and GetModuleHandleW added none: this call leaves 1, the next
  // free leaves 0, and a third is refused.
  EXPECT_TRUE(FreeLibrary(second));
  wchar_t buffer[16];
  EXPECT_EQ(LoadStringW(first, 30001, buffer, 16), 8);  // one count left
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(GetModuleHandleW(L"NB_ENU.dll"), nullptr);
  EXPECT_FALSE(FreeLibrary(first));
  EXPECT_EQ(FindResourceW(first, MAKEINTRESOURCE(1001), L"PNG"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ResourceLibraryTest, ProgramModuleAndBareNames) {
  // The program module has a handle even before any resources are set for it; lookups in it then
  // find nothing.
  HMODULE self = GetModuleHandleW(nullptr);
  ASSERT_NE(self, nullptr);
  wchar_t buffer[16] = L"x";
  EXPECT_EQ(LoadStringW(self, 30001, buffer, 16), 0);
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCE(101), RT_BITMAP), nullptr);
  // A bare name is looked for in \windows.
  EXPECT_EQ(LoadLibraryW(L"NB_ENU.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  std::filesystem::create_directories(root.path() / "windows");
  std::filesystem::copy_file(root.path() / "program files" / "lib" / "NB_ENU.dll",
                             root.path() / "windows" / "NB_ENU.dll");
  HMODULE found = LoadLibraryW(L"NB_ENU.dll");
  EXPECT_NE(found, nullptr);
  FreeLibrary(found);
  // A path that climbs above the device root with ".." loads nothing.
  EXPECT_EQ(LoadLibraryW(L"\\..\\etc\\passwd"), nullptr);

  ASSERT_TRUE(plat::SetProgramResources(root.path() / "windows" / "NB_ENU.dll"));
  // Setting resources fills the existing program module, so handles taken earlier stay valid.
  EXPECT_EQ(GetModuleHandleW(nullptr), self);
  EXPECT_EQ(LoadStringW(nullptr, 30001, buffer, 16), 8);
  EXPECT_FALSE(plat::SetProgramResources(root.path() / "missing.dll"));
  // The failed call above also dropped the resources set before it, so the program module is empty
  // again.
  EXPECT_EQ(LoadStringW(self, 30001, buffer, 16), 0);
}

TEST_F(ResourceLibraryTest, DamagedFilesAreRefused) {
  const auto good = ReadBytes(root.path() / "program files" / "lib" / "NB_ENU.dll");
  const auto where = root.path() / "program files" / "lib" / "bad.dll";
  // Lengths below 32 cut into the header, 32 leaves the header without its directory, and the last
  // lacks a single byte.
  const std::size_t cuts[] = {0, 10, 31, 32, good.size() / 2, good.size() - 1};
  for (std::size_t n : cuts) {
    WriteBytes(where, std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
    EXPECT_EQ(LoadLibraryW(L"\\program files\\lib\\bad.dll"), nullptr) << n;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
  }
  // Any flipped bit anywhere breaks the checksum.
  for (std::size_t i = 0; i < good.size(); i += 7) {
    auto bytes = good;
    bytes[i] ^= 0x10;
    std::vector<plat::ContainerEntry> entries;
    // Only "not Ok" is expected, because a flip in a field such as the version may be reported as
    // that field's error instead of a checksum error.
    EXPECT_NE(plat::ParseContainer(bytes, &entries), ContainerError::Ok) << i;
  }
  auto longer = good;
  longer.push_back(0);
  WriteBytes(where, longer);
  EXPECT_EQ(LoadLibraryW(L"\\program files\\lib\\bad.dll"), nullptr);
  WriteBytes(where, ReadBytes(Fixture("rgba.png")));
  EXPECT_EQ(LoadLibraryW(L"\\program files\\lib\\bad.dll"), nullptr);
}

TEST(ResourceContainer, StructureChecks) {
  // Directory entries of a two-entry container begin at 32 and are 24 bytes each.
  const auto base = Build({Text(5, "five"), Item(0, "PNG", 9, {1, 2, 3, 4, 5, 6, 7, 8, 9})});
  struct Edit {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    ContainerError expected;
  };
  // Header words: version at 8, entry count at 12, total size at 16, checksum at 20, reserved at
  // 24. Within an entry: type at 0, name at 4, id at 12, data offset at 16, data size at 20. So 32
  // + 12 is the first entry's id, and 56 is the second entry's type.
  const Edit kEdits[] = {
      {"version 2", 8, 2, ContainerError::BadVersion},
      {"entry count beyond the file", 12, 1000, ContainerError::BadDirectory},
      {"stated size", 16, static_cast<std::uint32_t>(base.size() + 8), ContainerError::BadSize},
      {"reserved word", 24, 1, ContainerError::BadSize},
      {"offset beyond the end", 32 + 16, static_cast<std::uint32_t>(base.size()), ContainerError::BadEntry},
      {"size beyond the end", 32 + 20, 0x7FFFFFFF, ContainerError::BadEntry},
      {"offset and size wrap", 32 + 20, 0xFFFFFFF8u, ContainerError::BadEntry},
      {"offset not aligned", 32 + 16, 89, ContainerError::BadEntry},
      {"offset inside the directory", 32 + 16, 40, ContainerError::BadEntry},
      {"id 0", 32 + 12, 0, ContainerError::BadEntry},
      {"id above 16 bits", 32 + 12, 0x10000, ContainerError::BadEntry},
      {"integer type with a name", 32, 10, ContainerError::BadEntry},
      {"type above 16 bits", 56, 0x10000, ContainerError::BadEntry},
  };
  // The wrapping case needs a sum wider than 32 bits: an offset of 80 plus 0xFFFFFFF8 would come
  // out as 72 and seem to fit. Offset 40 falls in the directory, which spans bytes 32 to 79 for
  // two entries.
  for (const Edit& e : kEdits) {
    auto bytes = base;
    Set32(bytes, e.at, e.value);
    FixChecksum(bytes);
    std::vector<plat::ContainerEntry> entries;
    EXPECT_EQ(plat::ParseContainer(bytes, &entries), e.expected) << e.what;
  }
  // Offsets were checked before the edits: the untouched container reads.
  std::vector<plat::ContainerEntry> entries;
  ASSERT_EQ(plat::ParseContainer(base, &entries), ContainerError::Ok);
  ASSERT_EQ(entries.size(), 2u);
  // The text was passed first, yet PNG leads: the builder sorts, and named types carry type 0,
  // below 6. The edits above depend on this order.
  EXPECT_EQ(entries[0].key.typeName, "PNG");
  EXPECT_EQ(Get32(base, 32 + 20), 9u);

  auto unordered = Build({Text(5, "a"), Text(6, "b")});
  Set32(unordered, 32 + 12, 7);  // the first entry's id above the second's
  FixChecksum(unordered);
  EXPECT_EQ(plat::ParseContainer(unordered, &entries), ContainerError::BadDirectory);

  auto badText = Build({Text(5, "abcd")});
  const std::uint32_t at = Get32(badText, 32 + 16);
  badText[at + 1] = 0xC0;  // an overlong lead byte
  FixChecksum(badText);
  EXPECT_EQ(plat::ParseContainer(badText, &entries), ContainerError::BadString);
  auto badName = Build({Item(0, "PNG", 1, {})});
  badName[32 + 4 + 1] = 'n';  // lower case
  FixChecksum(badName);
  EXPECT_EQ(plat::ParseContainer(badName, &entries), ContainerError::BadEntry);
  // The name field now reads P, zero, G. Zeros may only pad the end of a name.
  badName[32 + 4 + 1] = 0;  // a gap inside the name
  FixChecksum(badName);
  EXPECT_EQ(plat::ParseContainer(badName, &entries), ContainerError::BadEntry);
}

// The builder holds to the same rules as the parser. The bytes ED A0 80 would decode to U+D800, a
// surrogate, which UTF-8 does not allow.
TEST(ResourceContainer, BuilderRefusesBadItems) {
  const struct {
    const char* what;
    ResourceItem item;
  } kCases[] = {
      {"id 0", Item(2, "", 0, {})},
      {"id 65536", Item(2, "", 65536, {})},
      {"lower-case type name", Item(0, "png", 1, {})},
      {"type name too long", Item(0, "PORTABLENG", 1, {})},
      {"name on an integer type", Item(2, "PNG", 1, {})},
      {"string not UTF-8", Item(6, "", 1, {0xFF, 0xFE})},
      {"surrogate in a string", Item(6, "", 1, {0xED, 0xA0, 0x80})},
  };
  for (const auto& c : kCases) {
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_FALSE(plat::BuildContainer({c.item}, &out, &error)) << c.what;
    EXPECT_FALSE(error.empty());
  }
  std::vector<std::uint8_t> out;
  std::string error;
  // Same type and id with different data: the key alone decides what is a duplicate.
  EXPECT_FALSE(plat::BuildContainer({Text(4, "a"), Text(4, "b")}, &out, &error));
  EXPECT_NE(error.find("twice"), std::string::npos);
  EXPECT_TRUE(plat::BuildContainer({}, &out, &error));  // an empty library is still a library
  std::vector<plat::ContainerEntry> entries;
  EXPECT_EQ(plat::ParseContainer(out, &entries), ContainerError::Ok);
}

TEST(StringTableSource, LinesEscapesAndErrors) {
  std::vector<std::pair<std::uint32_t, std::wstring>> table;
  std::string error;
  ASSERT_TRUE(
      plat::ParseStringTable("\xEF\xBB\xBF# comment\r\n30001\tOne\\ttab\r\n\n30002\tTwo\\nlines \\\\ "
                             "done\n65535\t\xE2\x82\xAC\n7\t",
                             &table, &error))
      << error;
  // The byte order mark, the comment and the blank line yield no entries. Both line endings work,
  // the last line needs none, and entries keep their source order, so id 7 comes last.
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0], std::make_pair(30001u, std::wstring(L"One\ttab")));
  EXPECT_EQ(table[1].second, L"Two\nlines \\ done");
  EXPECT_EQ(table[2].second, L"\u20ac");
  EXPECT_EQ(table[3].second, L"");

  const struct {
    const char* source;
    const char* message;
  } kBad[] = {
      {"1 no tab", "line 1: no tab"},
      {"x\ttext", "line 1: id is not a number"},
      {"0\ttext", "line 1: id outside"},
      {"65536\ttext", "line 1: id outside"},
      {"1\ta\n\n1\tb", "line 3: id 1 given twice"},
      {"1\tbad \\q escape", "line 1: unknown escape"},
      {"1\tends in \\", "line 1: '\\'"},
      {"1\t\xC3", "line 1: text is not UTF-8"},
      {"-1\tneg", "line 1: id is not a number"},
  };
  for (const auto& c : kBad) {
    EXPECT_FALSE(plat::ParseStringTable(c.source, &table, &error)) << c.source;
    // Tests that the error starts with the message, so any further detail after it is free to
    // change.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
}
