// The view list: its order, the custom views taken from the settings and the command line, view
// kinds to indices, and the whole-list operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/language.h"
#include "core/update_options.h"
#include "shell/tab_strip.h"
#include "tests/shell/shell_test_support.h"
#include "views/nb_placeholder_custom_view.h"
#include "views/nb_placeholder_view.h"

namespace shelltest {
namespace {

// Builds the global view array with CreateViews and checks what came out: the order of the
// entries, the index kept for each view kind, and what SaveAllStates, ResetAllViews and ClearUp do
// to the list. SetUp installs a maker of fake views and starts no window, so a test first prepares
// the settings or the maker's log and then calls CreateViews itself. The fakes log the calls made
// on them, and the maker logs the requests it gets. The last test removes the maker to see the
// program's own views.
class ViewListTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SetConsoleViewMaker(&MakeFakeView);
  }
  // Kinds of the list in order (custom views as 0).
  static std::vector<int> Kinds() {
    std::vector<int> kinds;
    // An entry that Fake gives null for becomes -9, which no expected list contains, so the
    // comparison fails instead of following a null pointer.
    for (int i = 0; i < g_viewCount; ++i) kinds.push_back(Fake(g_views[i]) ? Fake(g_views[i])->kind : -9);
    return kinds;
  }
  // Registers the paths of s0.nbc, s1.nbc and so on in the settings. The file numbered missing is
  // created for its path and then deleted, so its entry stays configured without a file; -1
  // deletes none.
  void ConfigureSkins(int count, int missing) {
    for (int i = 0; i < count; ++i) {
      const std::string name = "skins/s" + std::to_string(i) + ".nbc";
      std::wstring path = MakeDeviceFile(name);
      if (i == missing) std::filesystem::remove(root_ / name);
      g_viewSettings.SetCustomView(path.c_str(), -1);
    }
  }
};

TEST_F(ViewListTest, BuiltInViewsFollowTheCustomViewsInTabOrder) {
  ConfigureSkins(2, -1);
  CreateViews(nullptr, L"");
  EXPECT_EQ(Kinds(), (std::vector<int>{0, 0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(g_viewIndexByKind[kViewSlotFirstCustom], 0);
  EXPECT_EQ(g_viewIndexByKind[kViewSlotMetar], 2);
  EXPECT_EQ(g_viewIndexByKind[kViewSlotForecast], 3);
  EXPECT_EQ(g_viewIndexByKind[kViewSlotMaps], 4);
  EXPECT_EQ(g_viewIndexByKind[kViewSlotForecasts], 5);
  EXPECT_EQ(g_viewIndexByKind[kViewSlotMapsOverview], 6);
  EXPECT_EQ(g_viewIndexByKind[kViewSlotEarthquakes], 7);
  EXPECT_EQ(g_firstAllLocationsView, 5);  // right after the maps view
  EXPECT_EQ(g_views[1]->tabSlot, 1);
  EXPECT_FALSE(g_viewSettings.firstViewFromCommandLine);
}

TEST_F(ViewListTest, TheFirstMissingConfiguredSkinEndsTheCustomViews) {
  // Only s2.nbc is absent, yet s3 to s7 are dropped with it, leaving the same list that two skins
  // give.
  ConfigureSkins(8, 2);
  CreateViews(nullptr, L"");
  EXPECT_EQ(Kinds(), (std::vector<int>{0, 0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(ViewListTest, EightSkinsAndACommandLineSkinMakeFifteenViews) {
  ConfigureSkins(8, -1);
  const std::wstring handed = MakeDeviceFile("handed.nbc");
  CreateViews(nullptr, handed.c_str());
  // One command line view, eight configured ones and six built-in ones: indices 0, 1 to 8 and 9 to
  // 14.
  ASSERT_EQ(g_viewCount, 15);
  auto* first = dynamic_cast<FakeCustomView*>(g_views[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->skinPath, handed);
  EXPECT_TRUE(first->linkedSkin);
  EXPECT_EQ(first->tabSlot, 0);
  EXPECT_TRUE(g_viewSettings.firstViewFromCommandLine);
  // The settings' entries shift by one behind the command line's view.
  EXPECT_EQ(dynamic_cast<FakeCustomView*>(g_views[1])->skinPath,
            std::wstring(g_viewSettings.customViewPath[0]));
  EXPECT_EQ(g_viewIndexByKind[kViewSlotEarthquakes], 14);
}

TEST_F(ViewListTest, TheEarthquakeListComesOnlyWhileEarthquakesExpire) {
  for (DWORD expiry : {7u, 0u}) {
    g_updateOptions.ExpireEarthquakes = expiry;
    // Emptied in each pass so that back() belongs to this CreateViews call.
    MakerLog().requests.clear();
    CreateViews(nullptr, L"");
    ASSERT_FALSE(MakerLog().requests.empty());
    EXPECT_EQ(MakerLog().requests.back().kind, kViewKindEarthquakes);
    // With an expiry of 0 the earthquake view is still requested; only its list flag goes off.
    EXPECT_EQ(MakerLog().requests.back().withEarthquakeList, expiry != 0);
  }
}

TEST_F(ViewListTest, AViewThatCouldNotBeMadeLeavesAnInvalidEntry) {
  MakerLog().failKind = kViewKindForecast;
  CreateViews(nullptr, L"");
  // The failed forecast view still counts, so the maps view behind it keeps its place and index 6
  // is the first one past the end.
  EXPECT_EQ(g_viewCount, 6);
  EXPECT_FALSE(IsValidView(g_viewIndexByKind[kViewSlotForecast]));
  EXPECT_TRUE(IsValidView(g_viewIndexByKind[kViewSlotMaps]));
  EXPECT_FALSE(IsValidView(-1));
  EXPECT_FALSE(IsValidView(6));
}

TEST_F(ViewListTest, ViewKindsToIndices) {
  ConfigureSkins(3, -1);
  CreateViews(nullptr, L"");
  // With three custom views, built-in kind k sits at index k + 2 and the item is ignored. Other
  // kinds take the item as a custom view's index, and an item outside 0 to 2 falls back to 0.
  struct {
    int kind, item, index;
  } cases[] = {
      {1, 0, 3}, {2, 5, 4}, {3, 0, 5}, {4, 0, 6},  {5, 0, 7}, {6, 0, 8},
      {0, 0, 0}, {0, 2, 2}, {0, 3, 0}, {0, -4, 0}, {7, 1, 1}, {-1, 2, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetTabIndex(c.kind, c.item), c.index) << "kind " << c.kind << " item " << c.item;
  }
}

TEST_F(ViewListTest, WholeListOperationsReachEveryView) {
  CreateViews(nullptr, L"");
  SaveAllStates();
  ResetAllViews();
  for (int i = 0; i < g_viewCount; ++i) {
    // The whole log is compared, so the order counts and an extra call would fail too.
    EXPECT_EQ(Fake(g_views[i])->Calls(), (std::vector<std::string>{"SaveState", "Reset(-1)"}));
  }
}

TEST_F(ViewListTest, ClearUpIsSafeBeforeAnythingExistsAndWhenRepeated) {
  ClearUp();
  CreateViews(nullptr, L"");
  g_tabStrip = new CNBTabStrip();
  ClearUp();
  ClearUp();
  EXPECT_EQ(g_viewCount, 0);
  EXPECT_EQ(g_tabStrip, nullptr);
  EXPECT_EQ(g_views[0], nullptr);
  EXPECT_EQ(CurrentView(), nullptr);
}

TEST_F(ViewListTest, PlaceholdersNameTheirKindAndACustomOneNeedsItsSkin) {
  SetConsoleViewMaker(nullptr);
  // The views that are written take their labels from the language library.
  InstallLanguageLibrary();
  FreeLanguageModule();
  const std::wstring skin = MakeDeviceFile("one.nbc");
  g_viewSettings.SetCustomView(skin.c_str(), -1);
  // This path has no file, so one custom view and six built-in ones make 7.
  g_viewSettings.SetCustomView(L"\\missing.nbc", -1);
  CreateViews(nullptr, L"");
  ASSERT_EQ(g_viewCount, 7);
  std::vector<std::wstring> labels;
  for (int i = 0; i < g_viewCount; ++i) {
    CSharedString label;
    g_views[i]->GetTabLabel(label);
    labels.push_back(label.GetBuffer());
  }
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"Summary", L"METAR", L"Forecast", L"Maps", L"Forecasts",
                                               L"All maps", L"Quakes"}));
  EXPECT_FALSE(g_views[0]->ShowsAllLocations());
  EXPECT_TRUE(g_views[g_firstAllLocationsView]->ShowsAllLocations());
  EXPECT_EQ(std::wstring(dynamic_cast<CNBPlaceholderCustomView*>(g_views[0])->GetSkinPath()), skin);
}

}  // namespace
}  // namespace shelltest
