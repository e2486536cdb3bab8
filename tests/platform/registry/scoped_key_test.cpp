// A scoped key is closed with the store's own call at the end of its scope.
#include "platform/registry/scoped_key.h"

#include <gtest/gtest.h>

#include "tests/support/registry_root_test.h"

namespace {

using nbtest::RegistryRootTest;

TEST_F(RegistryRootTest, AScopedKeyIsClosedAtTheEndOfItsScope) {
  HKEY held = nullptr;
  {
    plat::ScopedKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Scoped", 0, nullptr, 0, KEY_WRITE, nullptr, key.Receive(),
                              nullptr),
              ERROR_SUCCESS);
    held = key.Get();
    const DWORD one = 1;
    EXPECT_EQ(RegSetValueExW(key.Get(), L"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
              ERROR_SUCCESS);
  }
  EXPECT_EQ(RegCloseKey(held), ERROR_INVALID_HANDLE);  // closed already

  plat::ScopedKey missing;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Missing", 0, KEY_READ, missing.Receive()),
            ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(missing);
}

}  // namespace
