/*
 * Exercises the registry read, write and delete helpers on a small tree that is seeded afresh for
 * each test. The writers take no root, and what they store is read back under HKEY_CURRENT_USER,
 * while the readers are told which root to use. Results go through the helpers first and are
 * checked with raw Win32 calls where the stored type, the byte size or the mere existence of a key
 * matters.
 */
#include "core/registry_access.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/registry_root_test.h"

namespace {

constexpr const wchar_t* kMain = L"SOFTWARE\\QORV\\Nimbrel";

class RegistryAccessTest : public nbtest::RegistryRootTest {
 protected:
  void SetUp() override {
    nbtest::RegistryRootTest::SetUp();
    // A failed assertion in SetUp keeps the test body from running, so no test works on a
    // half-seeded key. The creating writers are used because the key need not exist yet.
    ASSERT_TRUE(RegCreateWriteDword(kMain, L"Debug", 1));
    ASSERT_TRUE(RegCreateWriteString(kMain, L"DebugFolder", L"\\logs"));
  }

  // Turns a RegReadString result into a plain string. Failure gives "<absent>" and a success
  // without a buffer gives "<null>", so neither can pass for an empty text.
  static std::wstring Read(HKEY root, const wchar_t* path, const wchar_t* name, bool* ok) {
    wchar_t* text = reinterpret_cast<wchar_t*>(0x1);  // must come back null on failure
    *ok = RegReadString(root, path, name, &text);
    // Takes over the new[] array before any return. A failed read that left the 0x1 marker in
    // place would make this delete[] a bogus address.
    std::unique_ptr<wchar_t[]> owned(text);
    if (!*ok) {
      EXPECT_EQ(text, nullptr);
      return L"<absent>";
    }
    EXPECT_NE(text, nullptr);
    // EXPECT_NE does not stop the function, so the null case still has to be handled here.
    return text ? std::wstring(text) : L"<null>";
  }

  // Opens for reading only, so the probe never creates the key. Any error counts as absent, not
  // just a missing key.
  static bool KeyExists(const wchar_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
};

TEST_F(RegistryAccessTest, ReadDwordOnlyForAnExistingDword) {
  DWORD value = 0;
  EXPECT_TRUE(RegReadDword(HKEY_CURRENT_USER, kMain, L"Debug", &value));
  EXPECT_EQ(value, 1u);
  // Key paths and value names in another case reach the same value.
  value = 0;
  // value was cleared first, so the 1 must come from this second read.
  EXPECT_TRUE(RegReadDword(HKEY_CURRENT_USER, L"Software\\qorv\\NIMBREL", L"debug", &value));
  EXPECT_EQ(value, 1u);

  struct Case {
    const wchar_t* path;
    const wchar_t* name;
  };
  const Case absent[] = {
      {kMain, L"DebugFolder"},        // a text where a DWORD is expected
      {kMain, L"Missing"},            // no such value
      {L"SOFTWARE\\Nope", L"Debug"},  // no such key
  };
  for (const Case& c : absent) {
    // Reset for each case; an untouched 77 then proves that this very call wrote nothing.
    value = 77;
    EXPECT_FALSE(RegReadDword(HKEY_CURRENT_USER, c.path, c.name, &value)) << c.name;
    EXPECT_EQ(value, 77u) << "out written on failure";
  }
  EXPECT_FALSE(RegReadDword(HKEY_LOCAL_MACHINE, kMain, L"Debug", &value));  // the other root
}

// A value of another type counts as absent: the reader does not turn the DWORD 1 into a text.
TEST_F(RegistryAccessTest, ReadStringOnlyForAnExistingText) {
  bool ok = false;
  EXPECT_EQ(Read(HKEY_CURRENT_USER, kMain, L"DebugFolder", &ok), L"\\logs");
  EXPECT_TRUE(ok);
  EXPECT_EQ(Read(HKEY_CURRENT_USER, kMain, L"Debug", &ok), L"<absent>");  // a DWORD
  EXPECT_EQ(Read(HKEY_CURRENT_USER, kMain, L"Missing", &ok), L"<absent>");
  EXPECT_EQ(Read(HKEY_CURRENT_USER, L"SOFTWARE\\Nope", L"X", &ok), L"<absent>");

  // An empty text is present and empty.
  ASSERT_TRUE(RegWriteString(kMain, L"Empty", L""));
  // The empty result alone would not do; ok is what tells an empty text from a failed read.
  EXPECT_EQ(Read(HKEY_CURRENT_USER, kMain, L"Empty", &ok), L"");
  EXPECT_TRUE(ok);

  // Long and non-ASCII texts come back whole and terminated.
  const std::wstring longText = std::wstring(5000, L'x') + L"Ωж\U0001F600|end";
  // The "|end" tail sits behind 5000 fill characters, so a read cut to a fixed buffer would lose
  // it and fail the comparison.
  ASSERT_TRUE(RegWriteString(kMain, L"Long", longText.c_str()));
  EXPECT_EQ(Read(HKEY_CURRENT_USER, kMain, L"Long", &ok), longText);
}

// RegReadStringFromKey has two modes: a non-null key wins over root and path, and a null key makes
// it open root and path itself.
TEST_F(RegistryAccessTest, ReadStringFromAnOpenKeyOrByPath) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kMain, 0, KEY_READ, &key), ERROR_SUCCESS);
  wchar_t* text = nullptr;
  // With an open key the path is not used.
  ASSERT_TRUE(RegReadStringFromKey(key, HKEY_LOCAL_MACHINE, L"Not\\Used", L"DebugFolder", &text));
  EXPECT_STREQ(text, L"\\logs");
  // The buffer comes from new[] and belongs to the caller after a successful read.
  delete[] text;
  // The caller's key stays open.
  DWORD value = 0, size = sizeof value;
  // A raw query through the same handle would fail if the helper had closed it.
  EXPECT_EQ(RegQueryValueExW(key, L"Debug", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  // Root and path may be null when a key is given. The call fails only because Debug holds a
  // DWORD.
  EXPECT_FALSE(RegReadStringFromKey(key, nullptr, nullptr, L"Debug", &text));
  // text still held the address freed above, so null here shows that the failed read cleared it.
  EXPECT_EQ(text, nullptr);
  RegCloseKey(key);

  ASSERT_TRUE(RegReadStringFromKey(nullptr, HKEY_CURRENT_USER, kMain, L"DebugFolder", &text));
  EXPECT_STREQ(text, L"\\logs");
  delete[] text;
}

TEST_F(RegistryAccessTest, WritersToExistingKeysOnly) {
  EXPECT_TRUE(RegWriteDword(kMain, L"Options", 0x200));
  DWORD value = 0;
  EXPECT_TRUE(RegReadDword(HKEY_CURRENT_USER, kMain, L"Options", &value));
  EXPECT_EQ(value, 0x200u);

  // SetUp does not create the Brevix subkey, so both writers must fail, and the check below makes
  // sure they left no empty key behind.
  EXPECT_FALSE(RegWriteDword(L"SOFTWARE\\QORV\\Nimbrel\\Brevix", L"AnimatedDelay", 5));
  EXPECT_FALSE(RegWriteStringExisting(L"SOFTWARE\\QORV\\Nimbrel\\Brevix", L"BXCustView0", L"a.nbc"));
  EXPECT_FALSE(KeyExists(L"SOFTWARE\\QORV\\Nimbrel\\Brevix"));

  // Texts are written with their terminator: (length + 1) WCHARs.
  ASSERT_TRUE(RegWriteStringExisting(kMain, L"GPSTimeStamp", L"2009/7/14 6:05:00"));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kMain, 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  // With a null data pointer the query reports only the type and the size in bytes.
  ASSERT_EQ(RegQueryValueExW(key, L"GPSTimeStamp", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // "2009/7/14 6:05:00" has 9 + 1 + 7 = 17 characters, and the terminator makes 18.
  EXPECT_EQ(size, 18 * sizeof(WCHAR));
  RegCloseKey(key);
}

TEST_F(RegistryAccessTest, CreateWritersMakeTheKeyWithItsParents) {
  // Neither Update nor Cellular exists yet, so two levels have to be made in one call.
  const wchar_t* deep = L"Software\\QORV\\Nimbrel\\Update\\Cellular";
  EXPECT_TRUE(RegCreateWriteDword(deep, L"UpdateRate", 60));
  EXPECT_TRUE(RegCreateWriteString(L"SOFTWARE\\QORV\\Nimbrel\\Brevix", L"BXCustView0", L"a.nbc"));
  DWORD value = 0;
  EXPECT_TRUE(RegReadDword(HKEY_CURRENT_USER, deep, L"UpdateRate", &value));
  EXPECT_EQ(value, 60u);
  bool ok = false;
  EXPECT_EQ(Read(HKEY_CURRENT_USER, L"SOFTWARE\\QORV\\Nimbrel\\Brevix", L"BXCustView0", &ok), L"a.nbc");
  // An existing key is opened, not replaced.
  EXPECT_TRUE(RegCreateWriteDword(kMain, L"Other", 2));
  // Debug still being 1 after Other was added shows that the key kept its earlier values.
  EXPECT_TRUE(RegReadDword(HKEY_CURRENT_USER, kMain, L"Debug", &value));
  EXPECT_EQ(value, 1u);
}

// RegWriteString covers both situations: it overwrites a value in an existing key, and it creates
// the key when there is none, here the two levels New and Key.
TEST_F(RegistryAccessTest, WriteStringFallsBackToCreation) {
  EXPECT_TRUE(RegWriteString(kMain, L"DebugFolder", L"\\"));
  bool ok = false;
  EXPECT_EQ(Read(HKEY_CURRENT_USER, kMain, L"DebugFolder", &ok), L"\\");
  EXPECT_TRUE(RegWriteString(L"SOFTWARE\\QORV\\Nimbrel\\New\\Key", L"T", L"v"));
  EXPECT_EQ(Read(HKEY_CURRENT_USER, L"SOFTWARE\\QORV\\Nimbrel\\New\\Key", L"T", &ok), L"v");
}

TEST_F(RegistryAccessTest, DeleteValueNeedsANameAndAKey) {
  // The default value has the empty name. It must exist, or the empty-name case could not show
  // that it is spared.
  ASSERT_TRUE(RegWriteString(kMain, L"", L"default"));
  struct Case {
    const wchar_t* path;
    const wchar_t* name;
    bool result;
  };
  // The order matters: "DEBUG" removes the value whatever its case, so the "Debug" after it finds
  // nothing and returns false.
  const Case cases[] = {
      {kMain, L"", false},  // empty name: nothing deleted, not even the default
      {kMain, nullptr, false},    {L"SOFTWARE\\Nope", L"Debug", false},  // missing key
      {kMain, L"Missing", false},                                        // missing value
      {kMain, L"DEBUG", true},    {kMain, L"Debug", false},              // already gone
  };
  for (const Case& c : cases)
    EXPECT_EQ(RegDeleteValueHKCU(c.path, c.name), c.result) << (c.name ? c.name : L"null");
  bool ok = false;
  EXPECT_EQ(Read(HKEY_CURRENT_USER, kMain, L"", &ok), L"default");
  // A delete on a missing key must not create that key as a side effect.
  EXPECT_FALSE(KeyExists(L"SOFTWARE\\Nope"));
}

TEST_F(RegistryAccessTest, SystemStateIsReadFromTheMachineRoot) {
  HKEY key = nullptr;
  // The helper writers have no root parameter, so the machine-root value is set up with raw calls.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"System\\State\\Hardware", 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  const DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(key, L"Cradled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
            ERROR_SUCCESS);
  RegCloseKey(key);
  DWORD value = 0;
  EXPECT_TRUE(RegReadDword(HKEY_LOCAL_MACHINE, L"System\\State\\Hardware", L"Cradled", &value));
  EXPECT_EQ(value, 1u);
  // The same path under the user root fails: the reader does not fall back from one root to the
  // other.
  EXPECT_FALSE(RegReadDword(HKEY_CURRENT_USER, L"System\\State\\Hardware", L"Cradled", &value));
}

}  // namespace
