/*
 * Writes small resource libraries under the test's device root and checks which one the string
 * lookups read, what a failed lookup leaves behind, and when the choice is made again. A test
 * first writes its libraries, then calls Configure, which puts the locale and folders into the
 * registry, reloads them and drops the loaded module. The next lookup loads a library and keeps it
 * until FreeLanguageModule, so a changed setting has no effect before that call. The last test
 * sends a German string table through the same path into a message box.
 */
#include "core/language.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/debug_log.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/processes.h"
#include "core/registry_access.h"
#include "core/shared_string.h"
#include "platform/res/res.h"
#include "platform/sys/locale.h"
#include "platform/sys/utf.h"
#include "services_fixture.h"

namespace {

constexpr UINT kToday = 30048;
// Stored with no bytes, so an entry that exists but is blank is tested beside an id that is not
// there at all.
constexpr UINT kEmpty = 30049;

class LanguageTest : public nbtest::DeviceRootTest {
 protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    // The loaded module is shared by the whole process; one left from an earlier test would answer
    // this test's lookups.
    FreeLanguageModule();
    plat::SetUserDefaultLCIDForTesting(0x0409);
  }
  void TearDown() override {
    FreeLanguageModule();
    plat::SetUserDefaultLCIDForTesting(0);
    // Flushed before the path is cleared and the base fixture torn down, so that pending lines do
    // not run into the next test.
    g_debugLog.Flush(10000);
    g_debugLog.SetPath(nullptr);
    DeviceRootTest::TearDown();
  }

  // A language library whose string kToday names the file, so a lookup tells which one loaded.
  void Library(const std::wstring& devicePath) {
    std::vector<plat::ResourceItem> items;
    const std::string text = plat::WideToUtf8(devicePath);
    items.push_back({{6, "", kToday}, std::vector<std::uint8_t>(text.begin(), text.end())});
    items.push_back({{6, "", kEmpty}, {}});
    std::vector<std::uint8_t> bytes;
    std::string error;
    // A failed ASSERT leaves only this helper; the calling test runs on, without the file.
    ASSERT_TRUE(plat::BuildContainer(items, &bytes, &error)) << error;
    WriteFile(devicePath, bytes);
  }

  // Loads the options the search depends on, with LocaleFilename (0: none) and the folders.
  void Configure(LCID localeFilename, const wchar_t* mainMemoryPath = nullptr) {
    // With 0 nothing is written, and a value already in the registry stays in force, so a caller
    // that needs none must clear the key first.
    if (localeFilename != 0) {
      ASSERT_TRUE(RegCreateWriteDword(L"SOFTWARE\\QORV\\Nimbrel", L"LocaleFilename", localeFilename));
    }
    if (mainMemoryPath) {
      ASSERT_TRUE(RegCreateWriteString(L"SOFTWARE\\QORV\\Nimbrel", L"InstallMainMemoryPath", mainMemoryPath));
    }
    // Paths and locale id are read after the registry writes, and the module is dropped last, so
    // the next lookup searches with the new settings.
    g_paths.Load();
    LoadLocaleId();
    FreeLanguageModule();
  }

  static std::wstring Chosen() {
    // The 'x' shows up in the result if a lookup reports success without writing the buffer.
    wchar_t buffer[256] = {L'x'};
    if (!LoadStringRes(kToday, buffer, 256)) return L"";
    return buffer;
  }
};

constexpr const wchar_t* kInstall = L"\\program files\\qorv\\nimbrel\\";
constexpr const wchar_t* kMain = L"\\storage\\nb\\";
constexpr const wchar_t* kMainFolder = L"\\storage\\nb";

TEST_F(LanguageTest, SearchOrder) {
  struct Case {
    LCID localeFilename;
    LCID userDefault;
    std::vector<std::wstring> files;
    std::wstring expected;  // empty: no library, the program's own module
  };
  const std::wstring install = kInstall;
  const std::wstring main = kMain;
  // Language ranks above folder: with 0x0407, NB_DEU.dll in the install folder beats NB_ENU.dll in
  // main memory, but of two NB_DEU.dll files the main memory one wins. 0x0807 shares its primary
  // language, 0x07, with 0x0407 and so also finds NB_DEU.dll. NB_ENG.dll comes last, even after an
  // NB_ENU.dll in \windows.
  const Case cases[] = {
      {0x0407, 0x0409, {install + L"NB_DEU.dll", install + L"NB_ENU.dll"}, install + L"NB_DEU.dll"},
      {0x0407, 0x0409, {install + L"NB_ENU.dll"}, install + L"NB_ENU.dll"},
      {0x0407, 0x0409, {install + L"NB_DEU.dll", main + L"NB_DEU.dll"}, main + L"NB_DEU.dll"},
      {0x0407, 0x0409, {main + L"NB_ENU.dll", install + L"NB_DEU.dll"}, install + L"NB_DEU.dll"},
      {0x0807,
       0x0409,
       {install + L"NB_DEU.dll", install + L"NB_ENU.dll"},
       install + L"NB_DEU.dll"},                                                                 // primary
      {0, 0x040C, {install + L"NB_FRA.dll", install + L"NB_ENU.dll"}, install + L"NB_FRA.dll"},  // user's
      {0x0407, 0x040C, {install + L"NB_FRA.dll"}, install + L"NB_FRA.dll"},
      {0x0407, 0x0409, {install + L"NB_ENG.dll"}, install + L"NB_ENG.dll"},
      {0x0407, 0x0409, {main + L"NB_ENG.dll", L"\\windows\\NB_ENU.dll"}, L"\\windows\\NB_ENU.dll"},
      {0x0407, 0x0409, {}, L""},
  };
  for (const Case& c : cases) {
    std::error_code ignored;
    // Rows must not see each other's files or values: the row with LocaleFilename 0 writes none,
    // so a 0x0407 left in the registry would still steer its search.
    std::filesystem::remove_all(root_ / "program files", ignored);
    std::filesystem::remove_all(root_ / "storage", ignored);
    std::filesystem::remove_all(root_ / "windows", ignored);
    ApplyReg("REGEDIT4\n[-HKCU\\SOFTWARE\\QORV\\Nimbrel]\n");
    for (const std::wstring& file : c.files) Library(file);
    plat::SetUserDefaultLCIDForTesting(c.userDefault);
    Configure(c.localeFilename, kMainFolder);
    EXPECT_EQ(Chosen(), c.expected) << std::hex << c.localeFilename << " " << c.userDefault;
    // A library found by the system's search keeps the bare name it was asked for.
    const std::wstring path = GetLanguageFilePath();
    EXPECT_EQ(path, c.expected.starts_with(L"\\windows\\") ? c.expected.substr(9) : c.expected);
    EXPECT_NE(GetLanguageModule(), nullptr);
  }
}

TEST_F(LanguageTest, LookupsAndTheirFailures) {
  Library(std::wstring(kInstall) + L"NB_ENU.dll");
  Configure(0);
  wchar_t buffer[64];
  EXPECT_TRUE(LoadStringRes(kToday, buffer, 64));
  // Room for 7 characters and the terminator: the text is cut to "\progra" and the lookup still
  // counts as a success.
  wchar_t small[8] = {};
  EXPECT_TRUE(LoadStringRes(kToday, small, 8));
  EXPECT_EQ(std::wstring(small), std::wstring(kInstall).substr(0, 7));
  for (UINT id : {kEmpty, 12345u}) {
    buffer[0] = L'x';
    // A blank entry and an unknown id fail alike, and the caller's buffer is emptied, not left
    // with its old text.
    EXPECT_FALSE(LoadStringRes(id, buffer, 64)) << id;
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_FALSE(LoadStringRes(id, nullptr, 0));
  }
  // A null buffer of size 0 only asks whether the string exists.
  EXPECT_TRUE(LoadStringRes(kToday, nullptr, 0));

  CSharedString text(L"unchanged");
  EXPECT_FALSE(LoadStringResToString(12345, text));
  // Unlike the plain buffer above, a string object keeps its old content when the lookup fails.
  EXPECT_STREQ(text.GetBuffer(), L"unchanged");
  EXPECT_TRUE(LoadStringResToString(kToday, text));
  EXPECT_EQ(std::wstring(text.GetBuffer()), std::wstring(kInstall) + L"NB_ENU.dll");
}

TEST_F(LanguageTest, FreeingMakesTheNextLookupLoadAndLogAgain) {
  Library(std::wstring(kInstall) + L"NB_ENU.dll");
  g_options.Debug = true;
  g_debugLog.SetPath(L"\\");
  Configure(0);
  EXPECT_FALSE(Chosen().empty());
  Library(std::wstring(kInstall) + L"NB_DEU.dll");
  ASSERT_TRUE(RegCreateWriteDword(L"SOFTWARE\\QORV\\Nimbrel", L"LocaleFilename", 0x0407));
  LoadLocaleId();
  // The better match is on disk and the new locale id is loaded, yet the lookup does not search
  // again while a module is held.
  EXPECT_EQ(Chosen(), std::wstring(kInstall) + L"NB_ENU.dll") << "still the loaded library";
  FreeLanguageModule();
  EXPECT_EQ(Chosen(), std::wstring(kInstall) + L"NB_DEU.dll");
  // The log is read back as a file, so pending lines have to be written out first.
  ASSERT_TRUE(g_debugLog.Flush(10000));
  std::vector<std::uint8_t> bytes = ReadFile(L"\\NB_BX.txt");
  const std::wstring log = plat::Utf16LeToWide(bytes.data(), bytes.size());
  EXPECT_NE(log.find(L": Using language file: \\program files\\qorv\\nimbrel\\NB_ENU.dll\n"),
            std::wstring::npos);
  EXPECT_NE(log.find(L": Using language file: \\program files\\qorv\\nimbrel\\NB_DEU.dll\n"),
            std::wstring::npos);
}

std::wstring g_boxText;
std::wstring g_boxCaption;
// Takes the place of the real box; the hook is a plain function without a context argument, so the
// texts go into globals.
int RecordingBox(const wchar_t* text, const wchar_t* caption, UINT) {
  g_boxText = text;
  g_boxCaption = caption;
  return 1;
}

TEST_F(LanguageTest, MissingComponentBoxTakesTheLibraryTexts) {
  std::ifstream in(std::filesystem::path(NB_TEST_FIXTURES) / "core" / "lang_deu_strings.txt",
                   std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::pair<std::uint32_t, std::wstring>> table;
  std::string error;
  ASSERT_TRUE(plat::ParseStringTable(source, &table, &error)) << error;
  std::vector<plat::ResourceItem> items;
  for (const auto& [id, text] : table) {
    const std::string utf8 = plat::WideToUtf8(text);
    items.push_back({{6, "", id}, std::vector<std::uint8_t>(utf8.begin(), utf8.end())});
  }
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(plat::BuildContainer(items, &bytes, &error)) << error;
  WriteFile(std::wstring(kInstall) + L"NB_DEU.dll", bytes);
  Configure(0x0407);

  SetLaunchMessageBox(&RecordingBox);
  // No nbupdater.exe was put into the install folder, so the requested check fails and brings up
  // the box.
  EXPECT_FALSE(
      LaunchApplication(L"\\program files\\qorv\\nimbrel\\nbupdater.exe", L"/automaticdownload", true));
  SetLaunchMessageBox(nullptr);
  EXPECT_EQ(g_boxCaption, L"Nimbrel-Fehler");
  EXPECT_EQ(g_boxText, L"Komponente fehlt.\nBitte Nimbrel neu installieren");
}

}  // namespace
