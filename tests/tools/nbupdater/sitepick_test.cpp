// The location list changes of the set-up program.
#include <gtest/gtest.h>

#include "core/registry_access.h"
#include "core/updater_contract.h"
#include "tests/tools/nbupdater/updater_fixture.h"
#include "tools/sitepick/sitepick_ops.h"

namespace {

class SitepickTest : public nbtest::DemoDeviceTest {
 protected:
  void SetUp() override {
    DemoDeviceTest::SetUp();
    ASSERT_EQ(RunUpdater(NB_SW_CONFIGUREDEFAULTLOCATIONS), 0);
    plat::CloseRegistryStore();
  }
  static std::wstring Codes() {
    std::wstring codes;
    for (const sitepick::Location& l : sitepick::ListLocations()) codes += l.code + (l.home ? L"* " : L" ");
    return codes;
  }
};

TEST_F(SitepickTest, RemovingMovesTheLaterCodesUpAndTheHomeFollows) {
  struct Case {
    int home;
    int remove;
    const wchar_t* after;
  };
  const Case cases[] = {
      {3, 1, L"GBLON AUSYD JPTYO* ISREY ZACPT "},  // the home follows its location
      {1, 3, L"GBLON AUSYD* JPTYO ZACPT "},        // before the removed one: unchanged
      {2, 2, L"GBLON* AUSYD ZACPT "},              // the home itself: the first becomes home
  };
  // Each case works on the list the one before it left.
  for (const Case& c : cases) {
    ASSERT_TRUE(sitepick::SetHomeLocation(c.home));
    ASSERT_TRUE(sitepick::RemoveLocation(c.remove));
    EXPECT_EQ(Codes(), c.after);
  }
  EXPECT_FALSE(sitepick::RemoveLocation(3));
  EXPECT_FALSE(sitepick::RemoveLocation(-1));
  EXPECT_FALSE(sitepick::SetHomeLocation(3));
}

TEST_F(SitepickTest, Rename) {
  ASSERT_TRUE(sitepick::RenameLocation(4, L"Reykjavik harbour"));
  EXPECT_EQ(sitepick::ListLocations()[4].name, L"Reykjavik harbour");
  EXPECT_FALSE(sitepick::RenameLocation(4, L""));
  EXPECT_FALSE(sitepick::RenameLocation(6, L"Nowhere"));
}

}  // namespace
