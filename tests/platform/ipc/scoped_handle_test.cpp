// A scoped kernel handle is closed at the end of its scope, and a named event with it.
#include <gtest/gtest.h>

#include "platform/ipc/sync.h"
#include "platform/sys/scoped.h"
#include "tests/platform/ipc/ipc_test_support.h"

namespace {

// Named events need a runtime folder of their own: without one their creation fails.
class ScopedHandle : public nbtest::RuntimeDirTest {};

TEST_F(ScopedHandle, ClosesTheObjectAtTheEndOfItsScope) {
  HANDLE raw = nullptr;
  {
    plat::ScopedHandle event(CreateEventW(nullptr, TRUE, FALSE, L"Nimbrel Scoped Test"));
    ASSERT_TRUE(event);
    raw = event.Get();
    HANDLE again = CreateEventW(nullptr, TRUE, FALSE, L"Nimbrel Scoped Test");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(again);
  }
  EXPECT_FALSE(CloseHandle(raw));  // closed already
  plat::ScopedHandle fresh(CreateEventW(nullptr, TRUE, FALSE, L"Nimbrel Scoped Test"));
  EXPECT_EQ(GetLastError(), 0u);  // no holder is left
}

}  // namespace
