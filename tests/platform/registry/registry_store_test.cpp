/*
 * Exercises the registry calls within one process, from making, reading, listing and deleting keys
 * and values to snapshots, transactions, threads, symlinks and a change of device root. Small
 * helpers wrap the calls: the setters and Open hand back the error code so that a test can expect
 * a failure, while Create and EnumNames record one themselves. Several tests first put rows into
 * the tables with raw SQL, often rows the calls would not write, and then look at them through the
 * calls. A handle is tied to the store it was opened in and to one life of its key, so the order
 * of closing, deleting and switching roots matters throughout.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/sys/device_root.h"
#include "tests/platform/registry/raw_store.h"
#include "tests/support/registry_root_test.h"

namespace {

using nbtest::RegistryRootTest;

// A failure is recorded but does not stop the test, which then goes on with whatever the call left
// in key. Tests read through these KEY_WRITE handles and write through the KEY_READ ones from
// Open, so they depend on the access mask not being enforced.
HKEY Create(HKEY root, const wchar_t* path, DWORD* disposition = nullptr) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, disposition), ERROR_SUCCESS)
      << path;
  return key;
}

LONG Open(HKEY root, const wchar_t* path, HKEY* key) { return RegOpenKeyExW(root, path, 0, KEY_READ, key); }

LONG SetDword(HKEY key, const wchar_t* name, DWORD value) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// The size is in bytes and counts the terminator: "abcd" is passed as (4 + 1) * 4 = 20.
LONG SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

// The value's text, or "<error N>" / "<type N>".
std::wstring GetText(HKEY key, const wchar_t* name) {
  DWORD type = 0;
  DWORD size = 0;
  // With no buffer the call reports just type and size. A missing value comes back as "<error 2>"
  // and a DWORD as "<type 4>", and the tests compare against these strings.
  LONG rc = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
  if (rc != ERROR_SUCCESS) return L"<error " + std::to_wstring(rc) + L">";
  if (type != REG_SZ) return L"<type " + std::to_wstring(type) + L">";
  // One zeroed element more than the value needs, so the text is terminated whatever was stored:
  // "abc" takes 16 bytes, which gives 4 + 1 elements.
  std::vector<wchar_t> buffer(size / sizeof(WCHAR) + 1);
  rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
  if (rc != ERROR_SUCCESS) return L"<error " + std::to_wstring(rc) + L">";
  // Built from a pointer, so the result ends at the first NUL. A text with a NUL inside has to be
  // checked by its size instead, as ATextWithANulInItIsReadWhole does.
  return buffer.data();
}

// Names in enumeration order, through RegEnumValueW (values) or RegEnumKeyExW (subkeys).
std::vector<std::wstring> EnumNames(HKEY key, bool values) {
  std::vector<std::wstring> names;
  for (DWORD i = 0;; ++i) {
    wchar_t name[300];
    // Set again for each index because the call overwrites the capacity with the length of the
    // name, terminator not counted.
    DWORD cch = 300;
    const LONG rc = values ? RegEnumValueW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr)
                           : RegEnumKeyExW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(rc, ERROR_SUCCESS);
    // The index has no upper bound, so an error that repeats, such as ERROR_KEY_DELETED, would
    // keep the loop running for good.
    if (rc != ERROR_SUCCESS) break;
    names.emplace_back(name, cch);
  }
  return names;
}
std::vector<std::wstring> ValueNames(HKEY key) { return EnumNames(key, true); }
std::vector<std::wstring> SubKeyNames(HKEY key) { return EnumNames(key, false); }

using Names = std::vector<std::wstring>;

TEST_F(RegistryRootTest, CreateMakesMissingParentsAndReportsDisposition) {
  DWORD disposition = 0;
  HKEY key = Create(HKEY_CURRENT_USER, L"SOFTWARE\\QORV\\Nimbrel", &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(key);
  // The same path in another case has to open the first key, not make a second one beside it.
  key = Create(HKEY_CURRENT_USER, L"software\\qorv\\NIMBREL", &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(key);
  key = Create(HKEY_CURRENT_USER, L"Software\\QORV\\Nimbrel\\Update", &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(key);

  HKEY parent = nullptr;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, L"SOFTWARE\\QORV", &parent), ERROR_SUCCESS);
  EXPECT_EQ(SubKeyNames(parent), Names{L"Nimbrel"});  // the case of the first creation stays
  RegCloseKey(parent);
  // The two roots are separate trees.
  HKEY other = nullptr;
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QORV", &other), ERROR_FILE_NOT_FOUND);
  // A failed open leaves no handle behind for the caller to close.
  EXPECT_EQ(other, nullptr);
}

TEST_F(RegistryRootTest, OpenAndCreateRefuseBadArguments) {
  HKEY key = nullptr;
  EXPECT_EQ(Open(HKEY_CURRENT_USER, L"Missing", &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"x", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  // A handle value that no call returned and that is neither of the two roots used here.
  EXPECT_EQ(Open(reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)), L"x", &key),
            ERROR_INVALID_HANDLE);
  // One character over the limit, the shortest name that has to be refused.
  const std::wstring tooLong(NB_REG_MAX_KEY_NAME + 1, L'k');
  EXPECT_EQ(
      RegCreateKeyExW(HKEY_CURRENT_USER, tooLong.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
      ERROR_INVALID_PARAMETER);
  // A key opened from an open key, and the empty path opening the same key again.
  HKEY a = Create(HKEY_CURRENT_USER, L"A\\B");
  HKEY parent = nullptr;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, L"A", &parent), ERROR_SUCCESS);
  HKEY again = nullptr;
  ASSERT_EQ(Open(parent, L"b", &again), ERROR_SUCCESS);
  // Written through one handle and read through another, with both the key and the value named in
  // the other case: the handles share one key and hold no copies of it.
  EXPECT_EQ(SetDword(a, L"v", 7), ERROR_SUCCESS);
  DWORD value = 0;
  DWORD size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(again, L"V", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 7u);
  for (HKEY k : {a, parent, again}) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  // A closed handle is refused for a second close as well as for a write.
  EXPECT_EQ(RegCloseKey(a), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetDword(a, L"v", 1), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryRootTest, DwordAndTextValuesWithTheirSizes) {
  HKEY key = Create(HKEY_CURRENT_USER, L"V");
  ASSERT_EQ(SetDword(key, L"Count", 0xFFFFFFF9u), ERROR_SUCCESS);  // -7 survives
  ASSERT_EQ(SetText(key, L"Name", L"Zürich \U0001F600"), ERROR_SUCCESS);
  ASSERT_EQ(SetText(key, L"Empty", L""), ERROR_SUCCESS);

  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueExW(key, L"Count", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(size, 4u);
  DWORD number = 0;
  size = sizeof number;
  ASSERT_EQ(RegQueryValueExW(key, L"Count", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(static_cast<LONG>(number), -7);

  // Sizes count WCHARs of 4 bytes, terminator included; one wchar_t per code point.
  ASSERT_EQ(RegQueryValueExW(key, L"Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // Seven characters of "Zürich " with its space, one for the emoji and one for the terminator: 9
  // * 4 = 36 bytes.
  EXPECT_EQ(size, 9 * sizeof(WCHAR));
  EXPECT_EQ(GetText(key, L"Name"), L"Zürich \U0001F600");
  ASSERT_EQ(RegQueryValueExW(key, L"Empty", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  // An empty text still has its terminator, so its size is 4 and not 0.
  EXPECT_EQ(size, sizeof(WCHAR));
  EXPECT_EQ(GetText(key, L"Empty"), L"");

  // Existence and type without any buffer.
  EXPECT_EQ(RegQueryValueExW(key, L"Count", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExW(key, L"Nope", nullptr, &type, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  // A buffer without a size is an error, since the call could not know how much fits.
  EXPECT_EQ(RegQueryValueExW(key, L"Count", nullptr, &type, reinterpret_cast<BYTE*>(&number), nullptr),
            ERROR_INVALID_PARAMETER);

  // A rewrite may change the type.
  ASSERT_EQ(SetText(key, L"Count", L"3"), ERROR_SUCCESS);
  EXPECT_EQ(GetText(key, L"Count"), L"3");
  RegCloseKey(key);
}

TEST_F(RegistryRootTest, SmallBufferGivesMoreDataWithTheNeededSize) {
  HKEY key = Create(HKEY_CURRENT_USER, L"V");
  ASSERT_EQ(SetText(key, L"T", L"abcd"), ERROR_SUCCESS);  // 20 bytes
  ASSERT_EQ(SetDword(key, L"D", 5), ERROR_SUCCESS);
  struct Case {
    const wchar_t* name;
    DWORD capacity;
    LONG result;
    DWORD size;
    DWORD type;
  };
  // "abcd" needs (4 + 1) * 4 = 20 bytes, so 19 is one short and 20 just fits. A capacity of 0 with
  // a real buffer counts as too small, unlike a null buffer, which is a question about the size.
  const Case cases[] = {
      {L"T", 1, ERROR_MORE_DATA, 20, REG_SZ},  {L"T", 0, ERROR_MORE_DATA, 20, REG_SZ},
      {L"T", 19, ERROR_MORE_DATA, 20, REG_SZ}, {L"T", 20, ERROR_SUCCESS, 20, REG_SZ},
      {L"T", 64, ERROR_SUCCESS, 20, REG_SZ},   {L"D", 3, ERROR_MORE_DATA, 4, REG_DWORD},
      {L"D", 4, ERROR_SUCCESS, 4, REG_DWORD},
  };
  for (const Case& c : cases) {
    // The fill pattern shows whether a refused read touched the buffer. Its 64 bytes cover the
    // largest capacity in the table.
    std::vector<BYTE> buffer(64, 0xAB);
    DWORD type = 0;
    // Goes in as the capacity and comes out as the size of the value, on success and on
    // ERROR_MORE_DATA alike.
    DWORD size = c.capacity;
    EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, buffer.data(), &size), c.result) << c.capacity;
    EXPECT_EQ(size, c.size) << c.capacity;
    EXPECT_EQ(type, c.type) << c.capacity;
    if (c.result == ERROR_MORE_DATA) {
      EXPECT_EQ(buffer[0], 0xAB) << "buffer written on ERROR_MORE_DATA";
    }
  }
  RegCloseKey(key);
}

TEST_F(RegistryRootTest, OnlyDwordAndTextAreStored) {
  HKEY key = Create(HKEY_CURRENT_USER, L"V");
  const BYTE bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The refusals are expected to be logged to stderr. The capture has to be ended by
  // GetCapturedStderr before another one can start.
  testing::internal::CaptureStderr();
  for (DWORD type : {REG_BINARY, REG_MULTI_SZ, REG_EXPAND_SZ, REG_QWORD, REG_NONE}) {
    EXPECT_EQ(RegSetValueExW(key, L"X", 0, type, bytes, sizeof bytes), ERROR_NOT_SUPPORTED) << type;
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("not supported"), std::string::npos) << log;
  // None of the refused types left a value behind.
  EXPECT_EQ(RegQueryValueExW(key, L"X", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  // A DWORD is exactly four bytes.
  EXPECT_EQ(RegSetValueExW(key, L"X", 0, REG_DWORD, bytes, 2), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExW(key, L"X", 0, REG_DWORD, bytes, 8), ERROR_INVALID_PARAMETER);
  // Text stops at its terminator and needs none within the given size.
  const wchar_t unterminated[3] = {L'a', L'b', L'c'};
  EXPECT_EQ(
      RegSetValueExW(key, L"U", 0, REG_SZ, reinterpret_cast<const BYTE*>(unterminated), sizeof unterminated),
      ERROR_SUCCESS);
  EXPECT_EQ(GetText(key, L"U"), L"abc");
  // Six characters are passed, both NULs included, but what follows the first NUL is dropped.
  const wchar_t early[] = L"ab\0cd";
  EXPECT_EQ(RegSetValueExW(key, L"E", 0, REG_SZ, reinterpret_cast<const BYTE*>(early), sizeof early),
            ERROR_SUCCESS);
  EXPECT_EQ(GetText(key, L"E"), L"ab");
  RegCloseKey(key);
}

TEST_F(RegistryRootTest, DefaultValueIsTheEmptyName) {
  HKEY key = Create(HKEY_CURRENT_USER, L"V");
  // A null name and an empty one mean the same value: it is set through one, read through the
  // other, and gone for both after the delete.
  ASSERT_EQ(SetText(key, nullptr, L"dflt"), ERROR_SUCCESS);
  EXPECT_EQ(GetText(key, L""), L"dflt");
  EXPECT_EQ(ValueNames(key), Names{L""});
  EXPECT_EQ(RegDeleteValueW(key, L""), ERROR_SUCCESS);
  EXPECT_EQ(GetText(key, nullptr), L"<error 2>");
  RegCloseKey(key);
}

TEST_F(RegistryRootTest, NamesCompareWithoutCaseAndKeepTheirCase) {
  HKEY key = Create(HKEY_CURRENT_USER, L"Software\\QORV\\Nimbrel");
  ASSERT_EQ(SetDword(key, L"DebugMaxSize", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, L"DEBUGMAXSIZE", 2), ERROR_SUCCESS);  // the same value
  ASSERT_EQ(SetText(key, L"Straße Ä Ω Ж", L"x"), ERROR_SUCCESS);
  // Letters outside ASCII are matched without case too, so folding a to z alone would fail here.
  EXPECT_EQ(GetText(key, L"straße ä ω ж"), L"x");
  // Two values and not three: the second spelling changed the number but not the stored name.
  EXPECT_EQ(ValueNames(key), (Names{L"DebugMaxSize", L"Straße Ä Ω Ж"}));
  RegCloseKey(key);

  HKEY same = nullptr;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, L"SOFTWARE\\qorv\\nimbrel", &same), ERROR_SUCCESS);
  DWORD value = 0;
  DWORD size = sizeof value;
  ASSERT_EQ(RegQueryValueExW(same, L"debugmaxsize", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 2u);
  RegCloseKey(same);

  // Different letters stay different keys.
  HKEY a = Create(HKEY_CURRENT_USER, L"Case\\Ä");
  HKEY b = Create(HKEY_CURRENT_USER, L"Case\\A");
  HKEY parent = nullptr;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, L"CASE", &parent), ERROR_SUCCESS);
  // Folding case must not strip accents, or the second Create would have opened the first key and
  // the list would hold one name.
  EXPECT_EQ(SubKeyNames(parent), (Names{L"Ä", L"A"}));
  for (HKEY k : {a, b, parent}) RegCloseKey(k);
}

TEST_F(RegistryRootTest, EnumerationKeepsInsertionOrder) {
  HKEY key = Create(HKEY_CURRENT_USER, L"Order");
  for (const wchar_t* name : {L"zeta", L"alpha", L"Mid", L"beta"})
    ASSERT_EQ(SetDword(key, name, 1), ERROR_SUCCESS);
  ASSERT_EQ(SetText(key, L"ALPHA", L"rewritten"), ERROR_SUCCESS);  // keeps its place and first spelling
  EXPECT_EQ(ValueNames(key), (Names{L"zeta", L"alpha", L"Mid", L"beta"}));
  // Deleting and setting again is not a rewrite: the value loses its place and takes the new
  // spelling.
  ASSERT_EQ(RegDeleteValueW(key, L"mid"), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, L"mid", 2), ERROR_SUCCESS);  // a new value goes last
  EXPECT_EQ(ValueNames(key), (Names{L"zeta", L"alpha", L"beta", L"mid"}));

  // The last path goes through the existing k1, so Order gets three subkeys. "deep" belongs to k1
  // and must not be listed here.
  for (const wchar_t* sub : {L"Order\\k3", L"Order\\k1", L"Order\\K2", L"Order\\K1\\deep"})
    RegCloseKey(Create(HKEY_CURRENT_USER, sub));
  EXPECT_EQ(SubKeyNames(key), (Names{L"k3", L"k1", L"K2"}));

  // Enumeration hands over type and data too, and names what a short buffer misses.
  wchar_t name[8];
  DWORD cch = 8, type = 0, size = 0;
  // With a null data pointer the size comes back as what the data needs: "rewritten" has 9
  // characters, and with the terminator that makes 10.
  ASSERT_EQ(RegEnumValueW(key, 1, name, &cch, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(name, cch), L"alpha");
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 10 * sizeof(WCHAR));
  BYTE small[4];
  cch = 8;
  size = sizeof small;
  EXPECT_EQ(RegEnumValueW(key, 1, name, &cch, nullptr, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 10 * sizeof(WCHAR));
  cch = 5;  // "alpha" needs 6 with its terminator
  EXPECT_EQ(RegEnumValueW(key, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  cch = 8;
  // The three subkeys have the indexes 0 to 2, so 3 is the first one past the end.
  EXPECT_EQ(RegEnumKeyExW(key, 3, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxName,
                             &maxData, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  // Name lengths leave out the terminator ("k3" is 2, "alpha" is 5), while the data size below is
  // in bytes and includes it: 10 * 4 = 40 for "rewritten".
  EXPECT_EQ(maxSubKey, 2u);
  EXPECT_EQ(values, 4u);
  EXPECT_EQ(maxName, 5u);
  EXPECT_EQ(maxData, 10 * sizeof(WCHAR));
  RegCloseKey(key);
}

TEST_F(RegistryRootTest, QuotesPercentAndSqlAreStoredLiterally) {
  const std::wstring names[] = {
      L"it's",         L"say \"hi\"",
      L"100%",         L"%s%n%d%%",
      L"a_b%c",        L"'; DROP TABLE vals; --",
      L"x' OR '1'='1", L"Robert'); DELETE FROM keys; --",
      L"back\\slash",
  };
  HKEY key = Create(HKEY_CURRENT_USER, L"Literal");
  for (const std::wstring& name : names)
    ASSERT_EQ(SetText(key, name.c_str(), name + L" value"), ERROR_SUCCESS);
  for (const std::wstring& name : names) EXPECT_EQ(GetText(key, name.c_str()), name + L" value");
  EXPECT_EQ(ValueNames(key), Names(std::begin(names), std::end(names)));
  // A pattern character matches only itself.
  EXPECT_EQ(GetText(key, L"a_b_c"), L"<error 2>");
  // Taken as an SQL LIKE pattern, this would match the stored "100%", and the one before it would
  // match "a_b%c".
  EXPECT_EQ(GetText(key, L"100_"), L"<error 2>");
  RegCloseKey(key);

  for (const std::wstring& name : names) {
    if (name.find(L'\\') != std::wstring::npos) continue;  // a key name cannot hold a separator
    const std::wstring path = L"Literal\\" + name;
    HKEY sub = Create(HKEY_CURRENT_USER, path.c_str());
    ASSERT_EQ(SetDword(sub, name.c_str(), 42), ERROR_SUCCESS);
    RegCloseKey(sub);
    // Opened again by path, so that the odd name also goes through a lookup and not just through
    // the creation.
    ASSERT_EQ(Open(HKEY_CURRENT_USER, path.c_str(), &sub), ERROR_SUCCESS) << path.size();
    DWORD value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(sub, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 42u);
    RegCloseKey(sub);
  }
  HKEY parent = nullptr;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, L"Literal", &parent), ERROR_SUCCESS);
  // One fewer than the names, because "back\slash" was skipped as a key. As a value name it is
  // allowed, so all nine values are there.
  EXPECT_EQ(SubKeyNames(parent).size(), std::size(names) - 1);
  EXPECT_EQ(ValueNames(parent).size(), std::size(names));
  RegCloseKey(parent);
}

TEST_F(RegistryRootTest, DeleteKeyRemovesTheTreeAndOldHandlesSeeItGone) {
  HKEY deep = Create(HKEY_CURRENT_USER, L"Tree\\A\\B");
  ASSERT_EQ(SetDword(deep, L"v", 1), ERROR_SUCCESS);
  HKEY keep = Create(HKEY_CURRENT_USER, L"Tree\\Keep");
  ASSERT_EQ(SetDword(keep, L"v", 2), ERROR_SUCCESS);
  // This handle is on the key that gets deleted and deep is on a key below it. Both must notice
  // the delete.
  HKEY a = nullptr;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, L"Tree\\A", &a), ERROR_SUCCESS);

  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"tree\\a"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Tree\\A"), ERROR_FILE_NOT_FOUND);
  HKEY probe = nullptr;
  EXPECT_EQ(Open(HKEY_CURRENT_USER, L"Tree\\A\\B", &probe), ERROR_FILE_NOT_FOUND);

  // Every use of a handle to a deleted key fails cleanly.
  DWORD type = 0, size = 0;
  wchar_t name[16];
  DWORD cch = 16;
  EXPECT_EQ(RegQueryValueExW(deep, L"v", nullptr, &type, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(SetDword(deep, L"v", 3), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteValueW(deep, L"v"), ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumValueW(deep, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumKeyExW(a, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegQueryInfoKeyW(a, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_KEY_DELETED);
  EXPECT_EQ(RegCreateKeyExW(a, L"New", 0, nullptr, 0, KEY_WRITE, nullptr, &probe, nullptr),
            ERROR_KEY_DELETED);
  // The deleted parent is reported, not a missing child: ERROR_FILE_NOT_FOUND would suggest that
  // the handle itself still works.
  EXPECT_EQ(Open(a, L"B", &probe), ERROR_KEY_DELETED);

  // A key made again under the same name is a new key: the old handle does not reach it.
  HKEY again = Create(HKEY_CURRENT_USER, L"Tree\\A\\B");
  // The new key starts empty; the value of the deleted one does not come back with the name.
  EXPECT_EQ(RegQueryValueExW(again, L"v", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(SetDword(deep, L"v", 3), ERROR_KEY_DELETED);
  // The sibling outside the deleted tree keeps its DWORD.
  EXPECT_EQ(GetText(keep, L"v"), L"<type 4>");

  // The empty path means the root itself, which cannot be deleted. A null path is a bad argument
  // instead.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteValueW(keep, L"missing"), ERROR_FILE_NOT_FOUND);
  // Handles to deleted keys still have to be closed, and closing them succeeds.
  for (HKEY k : {deep, keep, a, again}) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}

// Rows another program may write that no name opens as themselves: listing them would send a
// walk by names round in circles or to the wrong key.
TEST_F(RegistryRootTest, KeyRowsThatNoNameOpensAreNotListed) {
  RegCloseKey(Create(HKEY_CURRENT_USER, L"Walk\\Good"));
  {
    nbtest::RawStore raw;
    const long long walk = raw.KeyId("Walk");
    ASSERT_GT(walk, 0);
    const std::string w = std::to_string(walk);
    // An empty name: opening it would lead back to Walk itself.
    raw.Exec("INSERT INTO keys(parent,name,fold) VALUES(" + w + ",'','')");
    // After C++ escaping the name is two backslashes, so it consists of nothing but separators.
    raw.Exec("INSERT INTO keys(parent,name,fold) VALUES(" + w + ",'\\\\','\\\\')");
    // A separator inside the name: as a path it means Deeper below Good, which is a different key.
    raw.Exec("INSERT INTO keys(parent,name,fold) VALUES(" + w + ",'Good\\Deeper','good\\deeper')");
    // The text is a NUL followed by "A", so as a C string the name is already over before its
    // letter.
    raw.Exec("INSERT INTO keys(parent,name,fold) VALUES(" + w +
             ",CAST(x'0041' AS TEXT),CAST(x'0061' AS TEXT))");
    // The fold does not belong to the name, so a lookup that folds "Bad" misses this row.
    raw.Exec("INSERT INTO keys(parent,name,fold) VALUES(" + w + ",'Bad','zzz')");
    // Too long for a key name. It would not fit the 300 characters of EnumNames either, once the
    // terminator is counted.
    raw.Exec("INSERT INTO keys(parent,name,fold) VALUES(" + w + ",'" + std::string(300, 'L') + "','" +
             std::string(300, 'l') + "')");
    raw.Exec("INSERT INTO keys(id,parent,name,fold) VALUES(900," + w + ",'Self','self')");
    raw.Exec("UPDATE keys SET parent=900 WHERE id=900");
    // HKLM made a child of Walk: walking down from HKCU would come back to a root.
    raw.Exec("UPDATE keys SET parent=" + w + " WHERE id=2");
  }
  HKEY walk = nullptr;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, L"Walk", &walk), ERROR_SUCCESS);
  EXPECT_EQ(SubKeyNames(walk), Names{L"Good"});
  DWORD subKeys = 0, maxSubKey = 0;
  ASSERT_EQ(RegQueryInfoKeyW(walk, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 1u);
  // The length of "Good". The counts must leave out the same rows as the listing, or the long name
  // would show up here as 300.
  EXPECT_EQ(maxSubKey, 4u);
  RegCloseKey(walk);
}

TEST_F(RegistryRootTest, DeletingATreeEndsWhateverParentLinksTheStoreHolds) {
  HKEY leaf = Create(HKEY_CURRENT_USER, L"Cycle\\A\\B");
  ASSERT_EQ(SetDword(leaf, L"v", 1), ERROR_SUCCESS);
  RegCloseKey(leaf);
  RegCloseKey(Create(HKEY_CURRENT_USER, L"Kept"));
  {
    nbtest::RawStore raw;
    const long long b = raw.KeyId("Cycle\\A\\B");
    ASSERT_GT(b, 0);
    // The root below its own descendant, and a row that is its own child, under the tree.
    raw.Exec("UPDATE keys SET parent=" + std::to_string(b) + " WHERE id=1");
    raw.Exec("INSERT INTO keys(id,parent,name,fold) VALUES(901," + std::to_string(b) + ",'Loop','loop')");
    raw.Exec("INSERT INTO keys(id,parent,name,fold) VALUES(902,901,'Back','back')");
    // Rows 901 and 902 are now each other's parent, so going up from either one goes round in a
    // circle and reaches no root.
    raw.Exec("UPDATE keys SET parent=902 WHERE id=901");
  }
  // The delete has to finish and still take Cycle away, although the root is now among its
  // descendants.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Cycle"), ERROR_SUCCESS);
  HKEY probe = nullptr;
  EXPECT_EQ(Open(HKEY_CURRENT_USER, L"Cycle", &probe), ERROR_FILE_NOT_FOUND);
  // The root stays, with what else it holds, and takes writes at once.
  ASSERT_EQ(Open(HKEY_CURRENT_USER, L"Kept", &probe), ERROR_SUCCESS);
  RegCloseKey(probe);
  HKEY after = Create(HKEY_CURRENT_USER, L"After");
  EXPECT_EQ(SetDword(after, L"v", 2), ERROR_SUCCESS);
  RegCloseKey(after);
}

TEST_F(RegistryRootTest, ATextWithANulInItIsReadWhole) {
  RegCloseKey(Create(HKEY_CURRENT_USER, L"Nul"));
  {
    nbtest::RawStore raw;
    // The bytes are "ab", a NUL and "cdef". The cast makes SQLite store them as text and not as a
    // blob, and type 1 is REG_SZ.
    raw.Exec("INSERT INTO vals(key,name,fold,type,data) VALUES(" + std::to_string(raw.KeyId("Nul")) +
             ",'t','t',1,CAST(x'61620063646566' AS TEXT))");
  }
  HKEY key = nullptr;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, L"Nul", &key), ERROR_SUCCESS);
  DWORD maxData = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             &maxData, nullptr, nullptr),
            ERROR_SUCCESS);
  // "ab", NUL, "cdef" and the terminator.
  EXPECT_GE(maxData, 8 * sizeof(WCHAR));
  std::vector<BYTE> data(maxData);
  wchar_t name[4];
  DWORD cch = 4, type = 0, size = maxData;
  ASSERT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 8 * sizeof(WCHAR));
  // The length 7 is given on both sides, because a string built from the pointer alone would stop
  // after "ab" and hide a cut value.
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(data.data()), 7), std::wstring(L"ab\0cdef", 7));
  RegCloseKey(key);
}

TEST_F(RegistryRootTest, ASnapshotHoldsOneStateWithoutStoppingWriters) {
  HKEY key = Create(HKEY_CURRENT_USER, L"Snap");
  ASSERT_EQ(SetDword(key, L"v", 1), ERROR_SUCCESS);
  RegCloseKey(key);
  nbtest::RawStore raw;
  {
    // Another program is in the middle of a write (the raw connection, used directly so that the
    // registry's own connection stays open through the snapshot).
    ASSERT_EQ(raw.Run("BEGIN IMMEDIATE"), "");
    // Begun while the raw connection holds the write lock, so a snapshot that needed that lock
    // itself could not start here.
    plat::RegistrySnapshot snapshot;
    ASSERT_EQ(snapshot.Status(), ERROR_SUCCESS);
    ASSERT_EQ(Open(HKEY_CURRENT_USER, L"Snap", &key), ERROR_SUCCESS);
    ASSERT_EQ(raw.Run("UPDATE vals SET data=2 WHERE name='v'; COMMIT"), "");
    DWORD value = 0, size = sizeof value;
    ASSERT_EQ(RegQueryValueExW(key, L"v", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 1u) << "a change after the snapshot began does not show in it";
    // The snapshot holds no write lock: a writer that does not wait at all gets it.
    raw.SetBusyTimeout(0);
    // With no busy timeout this fails at once if anyone else holds the write lock, so the empty
    // error text proves that the snapshot does not.
    EXPECT_EQ(raw.Run("BEGIN IMMEDIATE; UPDATE vals SET data=2 WHERE name='v'; COMMIT"), "");
    // Other programs may write during the snapshot, but the thread that holds it may not.
    EXPECT_EQ(SetDword(key, L"w", 3), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
  }
  ASSERT_EQ(Open(HKEY_CURRENT_USER, L"Snap", &key), ERROR_SUCCESS);
  DWORD value = 0, size = sizeof value;
  ASSERT_EQ(RegQueryValueExW(key, L"v", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 2u);
  // The refused write of "w" was not kept for later; the same call succeeds once the snapshot is
  // over.
  EXPECT_EQ(ValueNames(key), Names{L"v"});
  EXPECT_EQ(SetDword(key, L"w", 3), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryRootTest, TheWriteStampIsNeverWrittenThroughALink) {
  // Closed first, so that the next call opens the store anew and finds the link already in place.
  plat::CloseRegistryStore();
  const std::filesystem::path victim = root_ / "victim.txt";
  std::ofstream(victim) << "precious";
  std::filesystem::create_symlink(victim, root_ / "registry.db-gen");
  HKEY key = Create(HKEY_CURRENT_USER, L"Stamp");
  // The store must go on working when the stamp file cannot be used.
  EXPECT_EQ(SetDword(key, L"v", 1), ERROR_SUCCESS);
  EXPECT_EQ(GetText(key, L"v"), L"<type 4>");
  RegCloseKey(key);
  plat::CloseRegistryStore();
  std::ifstream in(victim);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "precious");

  // A link to nowhere makes no file there either.
  std::filesystem::remove(root_ / "registry.db-gen");
  std::filesystem::create_symlink(root_ / "made-by-a-link", root_ / "registry.db-gen");
  key = Create(HKEY_CURRENT_USER, L"Stamp");
  RegCloseKey(key);
  plat::CloseRegistryStore();
  // Asks about the target, which a create that followed the dangling link would have made.
  EXPECT_FALSE(std::filesystem::exists(root_ / "made-by-a-link"));
}

TEST_F(RegistryRootTest, ANewDeviceRootIsANewStore) {
  HKEY key = Create(HKEY_CURRENT_USER, L"Root");
  ASSERT_EQ(SetDword(key, L"v", 1), ERROR_SUCCESS);
  const std::filesystem::path other = nbtest::MakeTempFolder("other");
  plat::SetDeviceRoot(other);
  HKEY probe = nullptr;
  EXPECT_EQ(Open(HKEY_CURRENT_USER, L"Root", &probe), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(SetDword(key, L"v", 2), ERROR_INVALID_HANDLE);  // belongs to the other store
  // Under the new root there have been just two failing calls so far, and they were enough to
  // create the database file.
  EXPECT_TRUE(std::filesystem::exists(other / "registry.db"));
  plat::SetDeviceRoot(root_);
  ASSERT_EQ(Open(HKEY_CURRENT_USER, L"Root", &probe), ERROR_SUCCESS);
  // Still the DWORD in the first store, so the refused write did not disturb it and switching
  // roots lost nothing.
  EXPECT_EQ(GetText(probe, L"v"), L"<type 4>");
  RegCloseKey(probe);
  RegCloseKey(key);
  // Removed after the switch back, when the registry no longer uses this folder.
  std::filesystem::remove_all(other);
}

TEST_F(RegistryRootTest, TransactionAppliesAllOrNothing) {
  {
    plat::RegistryTransaction transaction;
    ASSERT_EQ(transaction.Status(), ERROR_SUCCESS);
    HKEY key = Create(HKEY_CURRENT_USER, L"Tx\\Dropped");
    ASSERT_EQ(SetDword(key, L"v", 1), ERROR_SUCCESS);
    // A failing call inside leaves the transaction usable.
    EXPECT_EQ(RegSetValueExW(key, L"bad", 0, REG_BINARY, nullptr, 0), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Tx\\Missing"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(SetDword(key, L"w", 2), ERROR_SUCCESS);
    RegCloseKey(key);
  }  // not committed
  HKEY probe = nullptr;
  EXPECT_EQ(Open(HKEY_CURRENT_USER, L"Tx\\Dropped", &probe), ERROR_FILE_NOT_FOUND);
  // The parent that Create made on the way is rolled back too, not just the key that was asked
  // for.
  EXPECT_EQ(Open(HKEY_CURRENT_USER, L"Tx", &probe), ERROR_FILE_NOT_FOUND);

  {
    plat::RegistryTransaction transaction;
    HKEY key = Create(HKEY_CURRENT_USER, L"Tx\\Kept");
    ASSERT_EQ(SetDword(key, L"v", 1), ERROR_SUCCESS);
    RegCloseKey(key);
    // Without this call the end of the block would drop everything, as it does above.
    EXPECT_EQ(transaction.Commit(), ERROR_SUCCESS);
  }
  ASSERT_EQ(Open(HKEY_CURRENT_USER, L"Tx\\Kept", &probe), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(probe), Names{L"v"});
  RegCloseKey(probe);
}

TEST_F(RegistryRootTest, ThreadsShareTheStore) {
  constexpr int kThreads = 4;
  constexpr int kEach = 300;
  std::vector<std::thread> threads;
  // Counted here and checked after the join, so that the threads share nothing but this atomic and
  // the store.
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it. failures may be a reference,
    // since the threads are joined before it goes out of scope.
    threads.emplace_back([t, &failures] {
      const std::wstring path = L"Threads\\T" + std::to_wstring(t);
      for (int n = 0; n < kEach; ++n) {
        // A fresh handle for each write and each read, so the threads also compete over opening
        // and closing handles.
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr) != ERROR_SUCCESS ||
            SetDword(key, (L"v" + std::to_wstring(n)).c_str(), static_cast<DWORD>(n)) != ERROR_SUCCESS) {
          ++failures;
        }
        RegCloseKey(key);
        HKEY shared = nullptr;
        DWORD value = 0, size = sizeof value;
        // The read follows the thread's own write straight away and asks for "V" where "v" was
        // written, so it must see that write and match without case.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &shared) != ERROR_SUCCESS ||
            RegQueryValueExW(shared, (L"V" + std::to_wstring(n)).c_str(), nullptr, nullptr,
                             reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
            value != static_cast<DWORD>(n)) {
          ++failures;
        }
        RegCloseKey(shared);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  HKEY parent = nullptr;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, L"Threads", &parent), ERROR_SUCCESS);
  // All four threads may try to create the shared parent at once. It must end up as one key with
  // one child for each thread.
  EXPECT_EQ(SubKeyNames(parent).size(), static_cast<size_t>(kThreads));
  RegCloseKey(parent);
}

}  // namespace
