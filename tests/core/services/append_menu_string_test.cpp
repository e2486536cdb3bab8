// Menu items captioned from the language library.
#include <gtest/gtest.h>

#include "core/language.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "platform/res/res.h"
#include "platform/sys/locale.h"
#include "platform/sys/utf.h"
#include "platform/win/menu.h"
#include "services_fixture.h"

namespace {

constexpr UINT kCaption = 30309;
// No resource is stored under this id, so looking up its text has to fail.
constexpr UINT kMissing = 30310;

// Builds a language library holding a single caption, lets the program load it from its usual
// folder, and gives each test an empty popup menu.
class AppendMenuStringTest : public nbtest::DeviceRootTest {
 protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    plat::SetUserDefaultLCIDForTesting(0x0409);
    std::vector<plat::ResourceItem> items;
    std::string text = "Exit";
    items.push_back({{6, "", kCaption}, std::vector<std::uint8_t>(text.begin(), text.end())});
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(plat::BuildContainer(items, &bytes, &error)) << error;
    WriteFile(L"\\program files\\qorv\\nimbrel\\NB_ENU.dll", bytes);
    // Comes after the library has been written, so the file is in place before anything looks for
    // it.
    g_paths.Load();
    // Freed before and after each test, so a library loaded by one test is not carried over into
    // the next.
    FreeLanguageModule();
    menu_ = CreatePopupMenu();
  }
  void TearDown() override {
    // DestroyMenu also destroys attached submenus, which is why the popup test never frees its
    // own.
    DestroyMenu(menu_);
    FreeLanguageModule();
    plat::SetUserDefaultLCIDForTesting(0);
    DeviceRootTest::TearDown();
  }
  HMENU menu_ = nullptr;
};

TEST_F(AppendMenuStringTest, ItemTakesCaptionIdAndStates) {
  struct Case {
    bool checked, grayed;
    UINT state;
  };
  // All four combinations are appended to the same menu, so each round inspects the last item.
  for (const Case& c : {Case{false, false, 0}, Case{true, false, MF_CHECKED}, Case{false, true, MF_GRAYED},
                        Case{true, true, MF_CHECKED | MF_GRAYED}}) {
    ASSERT_TRUE(AppendMenuString(kCaption, menu_, c.checked, c.grayed, nullptr));
    int last = GetMenuItemCount(menu_) - 1;
    EXPECT_EQ(GetMenuItemID(menu_, last), kCaption);  // the command id is the string id
    // Masked to the two flags under test, since GetMenuState can report others as well.
    EXPECT_EQ(GetMenuState(menu_, static_cast<UINT>(last), MF_BYPOSITION) & (MF_CHECKED | MF_GRAYED),
              c.state);
    wchar_t text[16];
    GetMenuStringW(menu_, static_cast<UINT>(last), text, 16, MF_BYPOSITION);
    EXPECT_STREQ(text, L"Exit");
  }
}

TEST_F(AppendMenuStringTest, PopupItemAndMissingText) {
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuString(kCaption, menu_, false, false, sub));
  EXPECT_EQ(GetSubMenu(menu_, 0), sub);  // owned by the menu from now on
  // The popup item is already there, so a count of 1 afterwards rules out a blank second entry.
  EXPECT_FALSE(AppendMenuString(kMissing, menu_, false, false, nullptr));
  EXPECT_EQ(GetMenuItemCount(menu_), 1);  // nothing appended for a missing text
}

}  // namespace
