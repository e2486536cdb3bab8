// The built English language library against the named ids and against every id the code uses.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/language.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/shared_string.h"
#include "core/string_ids.h"
#include "platform/ipc/thread.h"
#include "platform/registry/registry.h"
#include "platform/res/res.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/device_root.h"
#include "platform/sys/locale.h"
#include "platform/sys/utf.h"
#include "platform/sys/wformat.h"
#include "tests/support/temp_folders.h"
#include "weatherdata/metar_codes.h"
// Headers that name some of the ids themselves: they must agree with core/string_ids.h.
#include "core/processes.h"
#include "weatherdata/moon_phase.h"
#include "weatherdata/units.h"
#include "weatherdata/weather_record.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

size_t SkipSpaces(const std::string& s, size_t i) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

size_t WordEnd(const std::string& s, size_t i, bool allowColons = false) {
  while (i < s.size() && (IsWordChar(s[i]) || (allowColons && s[i] == ':'))) ++i;
  return i;
}

// The decimal number at i (after blanks), or false.
bool NumberAt(const std::string& s, size_t i, UINT* value) {
  i = SkipSpaces(s, i);
  const size_t end = i;
  size_t j = end;
  while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
  if (j == end || j - end > 9 || (j < s.size() && IsWordChar(s[j]))) return false;
  *value = static_cast<UINT>(std::stoul(s.substr(end, j - end)));
  return true;
}

// Start positions of `word` in s as a whole word.
std::vector<size_t> FindWord(const std::string& s, const std::string& word) {
  std::vector<size_t> at;
  for (size_t i = s.find(word); i != std::string::npos; i = s.find(word, i + 1)) {
    const bool before = i > 0 && IsWordChar(s[i - 1]);
    const bool after = i + word.size() < s.size() && IsWordChar(s[i + word.size()]);
    if (!before && !after) at.push_back(i);
  }
  return at;
}

bool IsIdName(const std::string& name) { return name.starts_with("IDS_") || name.starts_with("kIds"); }

// Every "#define IDS_... <number>" of core/string_ids.h.
std::map<std::string, UINT> NamedIds() {
  const std::string header = ReadAll(fs::path(NB_SOURCE_DIR) / "core" / "string_ids.h");
  std::map<std::string, UINT> ids;
  for (size_t at : FindWord(header, "define")) {
    const size_t name = SkipSpaces(header, at + 6);
    const size_t nameEnd = WordEnd(header, name);
    UINT value = 0;
    if (header.compare(name, 4, "IDS_") == 0 && NumberAt(header, nameEnd, &value)) {
      ids[header.substr(name, nameEnd - name)] = value;
    }
  }
  return ids;
}

// The string table of the built library, read as a container.
std::map<UINT, std::wstring> LibraryTexts() {
  const std::string file = ReadAll(NB_LANGUAGE_LIBRARY_ENU);
  const std::vector<std::uint8_t> bytes(file.begin(), file.end());
  std::vector<plat::ContainerEntry> entries;
  std::map<UINT, std::wstring> texts;
  if (plat::ParseContainer(bytes, &entries) != plat::ContainerError::Ok) return texts;
  for (const plat::ContainerEntry& e : entries) {
    if (e.key.type != 6) continue;
    texts[e.key.id] = plat::Utf8ToWide(std::string_view(file).substr(e.offset, e.size));
  }
  return texts;
}

// The placeholders of a format, in order ("%%" is a literal, not a placeholder).
std::vector<std::wstring> Placeholders(const std::wstring& text) {
  std::vector<std::wstring> found;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'%') continue;
    if (i + 1 < text.size() && text[i + 1] == L'%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    auto digits = [&] {
      if (j < text.size() && text[j] == L'*') ++j;
      while (j < text.size() && std::iswdigit(text[j])) ++j;
    };
    while (j < text.size() && std::wcschr(L"-+ #0", text[j]) && text[j] != 0) ++j;
    digits();
    if (j < text.size() && text[j] == L'.') {
      ++j;
      digits();
    }
    for (const wchar_t* length : {L"I64", L"hh", L"ll", L"h", L"l", L"L", L"z"}) {
      if (text.compare(j, std::wcslen(length), length) == 0) {
        j += std::wcslen(length);
        break;
      }
    }
    if (j < text.size() && std::iswalpha(text[j])) {
      found.push_back(text.substr(i, j + 1 - i));
      i = j;
    } else {
      found.push_back(L"%?");
    }
  }
  return found;
}

// The library installed where the language search finds it, on a temporary device root.
class LanguageLibraryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = nbtest::MakeTestDeviceRoot("resources");
    g_options.Debug = false;
    const fs::path target = plat::DevicePathToHost(L"\\program files\\qorv\\nimbrel\\NB_ENU.dll");
    fs::create_directories(target.parent_path());
    fs::copy_file(NB_LANGUAGE_LIBRARY_ENU, target, fs::copy_options::overwrite_existing);
    plat::SetUserDefaultLCIDForTesting(0x0409);
    g_paths.Load();
    LoadLocaleId();
    FreeLanguageModule();
  }
  static void TearDownTestSuite() {
    FreeLanguageModule();
    plat::SetUserDefaultLCIDForTesting(0);
    nbtest::RemoveTestDeviceRoot(root_);
  }
  void SetUp() override {
    ASSERT_NE(GetLanguageModule(), nullptr);
    ASSERT_TRUE(std::wstring(GetLanguageFilePath()).ends_with(L"NB_ENU.dll")) << GetLanguageFilePath();
  }

  static std::wstring Text(UINT id) {
    wchar_t buffer[1024] = {};
    return LoadStringRes(id, buffer, 1024) ? buffer : L"";
  }

  static fs::path root_;
};

fs::path LanguageLibraryTest::root_;

TEST_F(LanguageLibraryTest, EveryNamedIdHasText) {
  const auto named = NamedIds();
  ASSERT_FALSE(named.empty());
  for (const auto& [name, id] : named) {
    EXPECT_FALSE(Text(id).empty()) << name << " " << id;
    CSharedString s;
    EXPECT_TRUE(LoadStringResToString(id, s)) << name << " " << id;
  }
  // Sanity of the lookup itself: a known text, and nothing for an id the table lacks.
  EXPECT_EQ(Text(IDS_COMPASS_N), L"N");
  EXPECT_EQ(Text(IDS_COMPASS_NNW), L"NNW");
  EXPECT_EQ(Text(1), L"");
}

TEST_F(LanguageLibraryTest, EveryTextHasAName) {
  std::set<UINT> named;
  for (const auto& [name, id] : NamedIds()) named.insert(id);
  const auto texts = LibraryTexts();
  ASSERT_FALSE(texts.empty());
  for (const auto& [id, text] : texts) {
    EXPECT_TRUE(named.count(id)) << id << " has a text but no name in core/string_ids.h";
    EXPECT_FALSE(text.empty()) << id;
  }
}

// What the code says about string ids: literals passed to the string calls, and the values of
// IDS_ and kIds constants (a name inside a text, such as a log line, is not a definition).
struct IdScan {
  std::vector<std::pair<UINT, std::string>> uses;                 // id, where
  std::map<std::string, std::pair<UINT, std::string>> constants;  // name -> value, where
  std::vector<std::string> conflicts;                             // a constant with two values
};

void AddConstant(const std::string& name, UINT value, const std::string& where, IdScan* scan) {
  auto [at, fresh] = scan->constants.emplace(name, std::make_pair(value, where));
  if (!fresh && at->second.first != value) {
    scan->conflicts.push_back(name + " is " + std::to_string(value) + " in " + where + " but " +
                              std::to_string(at->second.first) + " in " + at->second.second);
  }
  scan->uses.emplace_back(value, where + " (" + name + ")");
}

void ScanSource(const std::string& s, const std::string& where, IdScan* scan) {
  UINT value = 0;
  // The id as the first argument.
  for (const char* call : {"LoadStringRes", "LoadStringResToString", "AppendMenuString"}) {
    for (size_t at : FindWord(s, call)) {
      const size_t open = SkipSpaces(s, at + std::strlen(call));
      if (open < s.size() && s[open] == '(' && NumberAt(s, open + 1, &value))
        scan->uses.emplace_back(value, where);
    }
  }
  // The id as the second argument, after the module.
  for (const char* call : {"LoadStringW", "LoadString"}) {
    for (size_t at : FindWord(s, call)) {
      size_t i = SkipSpaces(s, at + std::strlen(call));
      if (i >= s.size() || s[i] != '(') continue;
      int depth = 0;
      for (++i; i < s.size() && s[i] != ';' && !(depth == 0 && (s[i] == ',' || s[i] == ')')); ++i) {
        if (s[i] == '(') ++depth;
        if (s[i] == ')') --depth;
      }
      if (i < s.size() && s[i] == ',' && NumberAt(s, i + 1, &value)) scan->uses.emplace_back(value, where);
    }
  }
  // "#define IDS_X 123" and "const[expr] TYPE IDS_X = 123".
  for (size_t at : FindWord(s, "define")) {
    if (at == 0 || s[at - 1] != '#') continue;
    const size_t name = SkipSpaces(s, at + 6);
    const size_t nameEnd = WordEnd(s, name);
    const std::string id = s.substr(name, nameEnd - name);
    if (IsIdName(id) && NumberAt(s, nameEnd, &value)) AddConstant(id, value, where, scan);
  }
  for (const char* keyword : {"constexpr", "const"}) {
    for (size_t at : FindWord(s, keyword)) {
      const size_t type = SkipSpaces(s, at + std::strlen(keyword));
      const size_t name = SkipSpaces(s, WordEnd(s, type, true));
      const size_t nameEnd = WordEnd(s, name);
      const std::string id = s.substr(name, nameEnd - name);
      const size_t equals = SkipSpaces(s, nameEnd);
      if (IsIdName(id) && equals < s.size() && s[equals] == '=' && NumberAt(s, equals + 1, &value)) {
        AddConstant(id, value, where, scan);
      }
    }
  }
}

TEST(IdScanTest, FindsEveryFormOfUse) {
  const std::string source = R"(
    #define IDS_SAMPLE_FIRST 31151  // + direction
    constexpr UINT kIdsToday = 30048;
    static const UINT IDS_SAMPLE_OTHER = 30325;
    if (!LoadStringRes(30050, label, 33)) Log(L"ProcessCommand - IDS_MENU_REFRESH_ALL");
    LoadStringResToString( 30134, text);
    AppendMenuString(31400, menu, false, false, popup);
    LoadStringW(GetLanguageModule(), 30003, buffer, 64);
    LoadStringRes(IDS_SAMPLE_FIRST + direction, text, 17);
  )";
  IdScan scan;
  ScanSource(source, "sample", &scan);
  std::set<UINT> ids;
  for (const auto& use : scan.uses) ids.insert(use.first);
  EXPECT_EQ(ids, (std::set<UINT>{31151, 30048, 30325, 30050, 30134, 31400, 30003}));
  EXPECT_EQ(scan.constants.count("IDS_MENU_REFRESH_ALL"), 0u);
  EXPECT_TRUE(scan.conflicts.empty());
  ScanSource("#define IDS_SAMPLE_FIRST 31152\n", "other", &scan);
  ASSERT_EQ(scan.conflicts.size(), 1u);
  EXPECT_NE(scan.conflicts[0].find("IDS_SAMPLE_FIRST"), std::string::npos);
}

// Every id the code uses has a text, and a constant defined in two places keeps one value.
TEST_F(LanguageLibraryTest, EveryIdInCodeHasText) {
  const char* const folders[] = {"core",  "platform", "weatherdata", "graphics", "skin",
                                 "views", "shell",    "wake",        "tools"};
  IdScan scan;
  size_t files = 0;
  for (const char* folder : folders) {
    const fs::path dir = fs::path(NB_SOURCE_DIR) / folder;
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      ++files;
      ScanSource(ReadAll(entry.path()), fs::relative(entry.path(), NB_SOURCE_DIR).string(), &scan);
    }
  }
  ASSERT_GT(files, 0u);
  for (const std::string& conflict : scan.conflicts) ADD_FAILURE() << conflict;
  for (const auto& [id, where] : scan.uses) {
    EXPECT_FALSE(Text(id).empty()) << "string id " << id << " used in " << where << " has no text";
  }
}

// The report code tables hold their condition text ids as data, out of reach of the scan.
TEST_F(LanguageLibraryTest, ReportCodeTablesHaveTexts) {
  for (const MetarCodeRow* table : {g_metarSkyCodes, g_metarObscurationCodes, g_metarPrecipitationCodes}) {
    for (const MetarCodeRow* row = table; row->code; ++row) {
      for (int form : {kMetarNormal, kMetarLight, kMetarHeavy, kMetarAlternative}) {
        const int id = row->textId[form];
        EXPECT_GT(id, 0) << plat::WideToUtf8(row->code) << " form " << form;
        if (id > 0) {
          EXPECT_FALSE(Text(static_cast<UINT>(id)).empty()) << plat::WideToUtf8(row->code) << " " << id;
        }
      }
    }
  }
}

TEST_F(LanguageLibraryTest, FormatsCarryTheCallersPlaceholders) {
  // Texts that callers use as formats, with what they pass; every other text is used as it
  // is and must hold no '%' at all.
  const std::map<UINT, std::vector<std::wstring>> formats = {
      {IDS_NEXT_DOWNLOAD_AFTER, {L"%s"}}, {IDS_COUNTER_CELLULAR_LATEST, {L"%s"}},
      {IDS_COUNTER_LATEST, {L"%s"}},      {IDS_COUNTER_CELLULAR_TODAY, {L"%s"}},
      {IDS_COUNTER_TODAY, {L"%s"}},       {IDS_COUNTER_CELLULAR_TOTAL, {L"%s"}},
      {IDS_COUNTER_TOTAL, {L"%s"}},
  };
  for (const auto& [id, text] : LibraryTexts()) {
    const auto found = formats.find(id);
    if (found == formats.end()) {
      EXPECT_EQ(text.find(L'%'), std::wstring::npos) << id << ": " << plat::WideToUtf8(text);
      continue;
    }
    EXPECT_EQ(Placeholders(text), found->second) << id << ": " << plat::WideToUtf8(text);
    const std::wstring formatted = plat::FormatString(text.c_str(), L"<arg>");
    EXPECT_NE(formatted.find(L"<arg>"), std::wstring::npos) << id;
  }
  // The placeholder reader itself.
  EXPECT_EQ(Placeholders(L"%d%% %s"), (std::vector<std::wstring>{L"%d", L"%s"}));
  EXPECT_EQ(Placeholders(L"%3.1lf and %-5ls"), (std::vector<std::wstring>{L"%3.1lf", L"%-5ls"}));
}

// Callers read some texts into small buffers; a longer text would be cut.
TEST_F(LanguageLibraryTest, TextsFitTheirCallersBuffers) {
  struct Limit {
    UINT first, last;
    size_t maxChars;
  };
  const Limit limits[] = {
      {IDS_WIND_DIRECTION_FIRST, IDS_WIND_VARIABLE, 16},  // wind direction buffer of 17
      {IDS_DEW_POINT_LABEL, IDS_DEW_POINT_LABEL, 32},
      {IDS_EQ_MAGNITUDE, IDS_EQ_MAGNITUDE, 32},
      {IDS_NEAR, IDS_NEAR, 32},
      {IDS_TODAY, IDS_TODAY, 63},
      {IDS_TOMORROW, IDS_TOMORROW, 63},
      {IDS_YESTERDAY, IDS_YESTERDAY, 63},
      {IDS_UNIT_MBAR, IDS_UNIT_HPA, 5},  // a pressure unit buffer holds at least 6
  };
  const auto texts = LibraryTexts();
  for (const Limit& l : limits) {
    for (UINT id = l.first; id <= l.last; ++id) {
      const auto it = texts.find(id);
      ASSERT_NE(it, texts.end()) << id;
      EXPECT_LE(it->second.size(), l.maxChars) << id << ": " << plat::WideToUtf8(it->second);
    }
  }
}

}  // namespace
