// Several processes on one store. The children are forked: each opens its own connection.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/testing/test_os.h"
#include "tests/support/registry_root_test.h"

namespace {

using nbtest::RegistryRootTest;

using plat::test_os::SpawnChild;
using plat::test_os::WaitForChild;

constexpr int kWriters = 4;
constexpr int kValuesEach = 2000;

std::wstring ValueName(int writer, int n) {
  return L"w" + std::to_wstring(writer) + L"_" + std::to_wstring(n);
}

// Each value is its own call, so the writers interleave transaction by transaction.
int WriteValues(int writer) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Stress\\Shared", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return 2;
  }
  int failures = 0;
  for (int n = 0; n < kValuesEach; ++n) {
    const DWORD value = static_cast<DWORD>(writer * 100000 + n);
    if (RegSetValueExW(key, ValueName(writer, n).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value) != ERROR_SUCCESS) {
      ++failures;
    }
  }
  RegCloseKey(key);
  return failures == 0 ? 0 : 1;
}

TEST_F(RegistryRootTest, FourProcessesWritingAtOnceLoseNothing) {
  // The store does not exist yet: the children also race to create it.
  std::vector<long> children;
  for (int w = 0; w < kWriters; ++w) children.push_back(SpawnChild(WriteValues, w));
  for (long pid : children) EXPECT_EQ(WaitForChild(pid), 0);

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Stress\\Shared", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, static_cast<DWORD>(kWriters * kValuesEach));
  int wrong = 0;
  for (int w = 0; w < kWriters; ++w) {
    for (int n = 0; n < kValuesEach; ++n) {
      DWORD value = 0, size = sizeof value, type = 0;
      if (RegQueryValueExW(key, ValueName(w, n).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value),
                           &size) != ERROR_SUCCESS ||
          type != REG_DWORD || value != static_cast<DWORD>(w * 100000 + n)) {
        ++wrong;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  RegCloseKey(key);
}

int DeleteAndRemake(int) {
  if (RegDeleteKeyW(HKEY_CURRENT_USER, L"Shared") != ERROR_SUCCESS) return 1;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Shared\\Key", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return 2;
  }
  const DWORD value = 2;
  const LONG rc =
      RegSetValueExW(key, L"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? 0 : 3;
}

TEST_F(RegistryRootTest, AKeyDeletedByAnotherProcess) {
  HKEY key = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_CURRENT_USER, L"Shared\\Key", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  const DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(key, L"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
            ERROR_SUCCESS);
  // Opened once more so that this process knows the path well.
  HKEY reopened = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Shared\\Key", 0, KEY_READ, &reopened), ERROR_SUCCESS);
  RegCloseKey(reopened);

  ASSERT_EQ(WaitForChild(SpawnChild(DeleteAndRemake, 0)), 0);

  DWORD value = 0, size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(key, L"v", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_KEY_DELETED);
  // Opening by path again reaches the key the other process made.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Shared\\Key", 0, KEY_READ, &reopened), ERROR_SUCCESS);
  size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(reopened, L"v", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 2u);
  RegCloseKey(reopened);
  RegCloseKey(key);
}

DWORD ReadDword(const wchar_t* name, LONG* rc) {
  HKEY key = nullptr;
  *rc = RegOpenKeyExW(HKEY_CURRENT_USER, L"Cache", 0, KEY_READ, &key);
  DWORD value = 0, size = sizeof value;
  if (*rc == ERROR_SUCCESS)
    *rc = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return value;
}

int WriteCacheValues(int value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Cache", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return 1;
  }
  const DWORD v = static_cast<DWORD>(value);
  LONG rc = RegSetValueExW(key, L"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  if (rc == ERROR_SUCCESS)
    rc = RegSetValueExW(key, L"late", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? 0 : 2;
}

// Dies in the middle of a write: nothing of it lands, and other processes must not be left
// trusting what they read before.
int DieWhileWriting(int value) {
  plat::RegistryTransaction transaction;
  if (WriteCacheValues(value) != 0) return 1;
  std::_Exit(0);  // no destructors: the transaction is never ended
}

TEST_F(RegistryRootTest, ReadsSeeEveryWriteOfOtherProcesses) {
  ASSERT_EQ(WriteCacheValues(1), 0);
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Cache\none"), ERROR_FILE_NOT_FOUND);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Cache", 0, KEY_WRITE, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteValueW(key, L"late"), ERROR_SUCCESS);
  RegCloseKey(key);
  LONG rc = 0;
  // Read twice, so that this process has the value and the missing one at hand.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(ReadDword(L"v", &rc), 1u);
    ReadDword(L"late", &rc);
    EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
  }

  ASSERT_EQ(WaitForChild(SpawnChild(WriteCacheValues, 2)), 0);
  EXPECT_EQ(ReadDword(L"v", &rc), 2u);
  EXPECT_EQ(ReadDword(L"late", &rc), 2u);
  EXPECT_EQ(rc, ERROR_SUCCESS);

  ASSERT_EQ(WaitForChild(SpawnChild(DieWhileWriting, 3)), 0);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(ReadDword(L"v", &rc), 2u);
  ASSERT_EQ(WaitForChild(SpawnChild(WriteCacheValues, 4)), 0);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(ReadDword(L"v", &rc), 4u);
  ASSERT_EQ(WaitForChild(SpawnChild(WriteCacheValues, 5)), 0);
  EXPECT_EQ(ReadDword(L"v", &rc), 5u);
}

// ERROR_SUCCESS with the value, else ERROR_FILE_NOT_FOUND (a handle opened from what was known of
// a key that another process has since deleted reports ERROR_KEY_DELETED at its first use).
LONG ReadMissing(DWORD* value) {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, L"Late\\Made", 0, KEY_READ, &key);
  if (rc != ERROR_SUCCESS) return rc;
  DWORD size = sizeof *value;
  rc = RegQueryValueExW(key, L"v", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return rc == ERROR_KEY_DELETED ? ERROR_FILE_NOT_FOUND : rc;
}

int MakeLateKey(int value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Late\\Made", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return 1;
  const DWORD v = static_cast<DWORD>(value);
  const LONG rc = RegSetValueExW(key, L"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? 0 : 2;
}

int DeleteLateKey(int) {
  if (RegDeleteKeyW(HKEY_CURRENT_USER, L"Late\\Made") != ERROR_SUCCESS) return 1;
  return 0;
}

// A key found missing is remembered as missing (reads of settings never written cost no lookup),
// but only until any process writes: the key another process makes, or this one, is found.
TEST_F(RegistryRootTest, AKeyFoundMissingIsFoundOnceAnyProcessMakesIt) {
  ASSERT_EQ(WriteCacheValues(1), 0);  // the store exists
  DWORD value = 0;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadMissing(&value), ERROR_FILE_NOT_FOUND);

  ASSERT_EQ(WaitForChild(SpawnChild(MakeLateKey, 7)), 0);
  EXPECT_EQ(ReadMissing(&value), ERROR_SUCCESS);
  EXPECT_EQ(value, 7u);

  ASSERT_EQ(WaitForChild(SpawnChild(DeleteLateKey, 0)), 0);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(ReadMissing(&value), ERROR_FILE_NOT_FOUND);

  ASSERT_EQ(MakeLateKey(9), 0);
  EXPECT_EQ(ReadMissing(&value), ERROR_SUCCESS);
  EXPECT_EQ(value, 9u);
  ASSERT_EQ(DeleteLateKey(0), 0);
  EXPECT_EQ(ReadMissing(&value), ERROR_FILE_NOT_FOUND);

  // A writer that dies mid-write leaves the stamp odd: nothing is trusted, the key still found.
  ASSERT_EQ(WaitForChild(SpawnChild(DieWhileWriting, 3)), 0);
  EXPECT_EQ(ReadMissing(&value), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(WaitForChild(SpawnChild(MakeLateKey, 11)), 0);
  EXPECT_EQ(ReadMissing(&value), ERROR_SUCCESS);
  EXPECT_EQ(value, 11u);

  // Inside a transaction of this process, its own new key is found at once.
  ASSERT_EQ(DeleteLateKey(0), 0);
  EXPECT_EQ(ReadMissing(&value), ERROR_FILE_NOT_FOUND);
  {
    plat::RegistryTransaction transaction;
    EXPECT_EQ(ReadMissing(&value), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(MakeLateKey(12), 0);
    EXPECT_EQ(ReadMissing(&value), ERROR_SUCCESS);
    EXPECT_EQ(transaction.Commit(), ERROR_SUCCESS);
  }
  EXPECT_EQ(ReadMissing(&value), ERROR_SUCCESS);
  EXPECT_EQ(value, 12u);
}

}  // namespace
