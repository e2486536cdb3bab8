// The composite tabs: item packing and resolution, the fan-out of resets and cache releases, the
// sub-view switch at paint, the keys that step between sub-views, the view menu and its tab
// changes, and the METAR tab's map-only mode for a location without stations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/string_ids.h"
#include "core/update_options.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "platform/win/backend.h"
#include "platform/win/menu.h"
#include "tests/views/earthquake_fixture.h"
#include "tests/views/fake_sub_view.h"
#include "views/nb_console_view_earthquakes.h"
#include "views/nb_console_view_metar.h"
#include "weatherdata/weather_forecast.h"

namespace {

using viewtest::FakeSubView;

// Drives the earthquake and METAR tabs with fake sub-views that write each call they receive to
// one shared log. A test builds a tab with Earthquakes or Metar, sets the fakes' answers, calls
// the tab, and then compares the log, the packed item and the messages posted to a recorder
// window. Both builders refill fakes_, so the fakes reached through it belong to the tab built
// last, and their flags have to be set after building it. View options and the earthquake expiry
// are globals that SetUp resets.
struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Global because the window procedure gets no pointer to the fixture; SetUp empties it for each
// test.
std::vector<Posted> g_posted;

LRESULT CALLBACK RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Registered messages have ids from 0xC000 up. The tab change is one of these, while the
  // window's own creation and destruction messages fall below and are not recorded.
  if (message >= 0xC000) g_posted.push_back({message, wParam, lParam});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The language library gives the menu items their captions.
class CompositeViewTest : public viewtest::EarthquakeViewTest {
 protected:
  void SetUp() override {
    EarthquakeViewTest::SetUp();
    // Tests change both of these globals, so each one starts again from the default options and
    // with the earthquake list switched on.
    g_viewSettings = CBXViewSettings();
    g_updateOptions.ExpireEarthquakes.store(7);
    RegisterNimbrelMessages();
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecorderProc;
    wc.lpszClassName = L"CompositeTestRecorder";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    g_posted.clear();
  }
  void TearDown() override {
    // The window goes before its class, because a class cannot be unregistered while a window of
    // it exists.
    DestroyWindow(window_);
    UnregisterClassW(L"CompositeTestRecorder", nullptr);
    // GenerateFor sets the count without adding station records, so it is put back to zero before
    // the base class cleans up.
    location_.stationCount = 0;
    EarthquakeViewTest::TearDown();
  }

  // The sub-views (owned by the composite that takes them).
  std::vector<CNBConsoleView*> Fakes(int count) {
    // Three names, so count must not exceed 3.
    static const char* kNames[] = {"s0", "s1", "s2"};
    // Only the pointers are dropped here; the earlier fakes still belong to their own composite.
    // The log is not cleared, so a test that builds a second tab clears it itself where that
    // matters.
    fakes_.clear();
    std::vector<CNBConsoleView*> views;
    for (int i = 0; i < count; ++i) {
      auto* fake = new FakeSubView(&log_, kNames[i]);
      fakes_.push_back(fake);
      views.push_back(fake);
    }
    return views;
  }
  std::unique_ptr<CNBConsoleViewEarthquakes> Earthquakes(int subViews = 2) {
    return std::make_unique<CNBConsoleViewEarthquakes>(Fakes(subViews));
  }
  std::unique_ptr<CNBConsoleViewMetar> Metar() { return std::make_unique<CNBConsoleViewMetar>(Fakes(3)); }

  // The METAR tab's cache for a location with that many stations.
  void GenerateFor(CNBConsoleViewMetar* metar, int stations, int* item, int listIndex = 3) {
    location_.stationCount = stations;
    location_.listIndex = listIndex;
    CWeatherForecast* locations[] = {&location_};
    metar->GenerateCache(nullptr, window_, nullptr, RECT{0, 0, 240, 200}, item, false, locations, 1, nullptr);
  }

  // Posted messages wait in the queue until they are dispatched, so pumping comes first. The swap
  // leaves g_posted empty, and each call returns only what arrived since the last one.
  std::vector<Posted> TakePosted() {
    plat::win::PumpMessages();
    std::vector<Posted> posted;
    posted.swap(g_posted);
    return posted;
  }

  HWND window_ = nullptr;
  std::vector<std::string> log_;
  // Borrowed pointers: they are valid only while the composite that owns the fakes is alive.
  std::vector<FakeSubView*> fakes_;
  CWeatherForecast location_;
};

TEST_F(CompositeViewTest, TheItemNamesTheSubViewInItsLowByteAndTheSubItemAbove) {
  struct Case {
    int subViews;
    int item;
    int s;
    int subItem;
  };
  // An item is the sub-view in the low byte with the sub-item shifted up by 8. A sub-view past the
  // end becomes the last one: 0x0305 asks for sub-view 5 of 3 and gives 2, with sub-item 3. For -1
  // the low byte is 255, which also gives 2, and the sub-item is the whole mask. With no sub-views
  // the answer is -1.
  const Case cases[] = {
      {3, 7, 2, 0},
      {3, 0x0305, 2, 3},
      {3, 0x0101, 1, 1},
      {2, 1 | (300 << 8), 1, 300},
      {1, 1 | (5 << 8), 0, 5},
      {3, -1, 2, kCompositeSubItemMask},
      {0, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    auto composite = std::make_unique<CNBConsoleViewEarthquakes>(Fakes(c.subViews));
    // A value that no case expects, so an output left unset would show.
    int subItem = -5;
    EXPECT_EQ(composite->Resolve(c.item, &subItem), c.s);
    EXPECT_EQ(subItem, c.subItem);
  }
}

TEST_F(CompositeViewTest, ASubItemOfThreeHundredTravelsWholeThroughTheRepack) {
  auto composite = Earthquakes();
  // A fake that handles a call moves its sub-item on by one, so 299 comes back as 300.
  fakes_[0]->handles = true;
  int item = PackCompositeItem(0, 299);
  EXPECT_TRUE(composite->NavigateDown(&item, 0));
  // 300 needs more than eight bits; cut to a byte it would come back as 44.
  EXPECT_EQ(item, 300 << 8);
  EXPECT_EQ(CompositeSubItem(item), 300);
  // The widest sub-item keeps the item positive.
  EXPECT_EQ(CompositeSubItem(PackCompositeItem(1, kCompositeSubItemMask)), kCompositeSubItemMask);
  // The sign bit has to stay clear because a negative item has a meaning of its own: FreeCache
  // takes -1 to mean every METAR sub-view.
  EXPECT_GT(PackCompositeItem(1, kCompositeSubItemMask), 0);
}

TEST_F(CompositeViewTest, ResetsReleasesAndDirtyFlagsReachEverySubView) {
  auto composite = Metar();
  composite->Reset(-7);
  composite->ReleaseCaches();
  composite->SetDirty(true, 3);
  EXPECT_EQ(log_,
            (std::vector<std::string>{"s0.Reset(-7)", "s1.Reset(-7)", "s2.Reset(-7)", "s0.ReleaseCaches(0)",
                                      "s1.ReleaseCaches(0)", "s2.ReleaseCaches(0)", "s0.SetDirty1(3)",
                                      "s1.SetDirty1(3)", "s2.SetDirty1(3)"}));
  // Holds only because SetDirty above marked the fakes; the composite's own answer follows theirs.
  EXPECT_TRUE(composite->IsDirty());
  // A cache generation clears every flag, whichever sub-view it regenerated.
  int item = 0;
  GenerateFor(composite.get(), 2, &item);
  for (FakeSubView* fake : fakes_) EXPECT_FALSE(fake->IsDirty());
  EXPECT_FALSE(composite->IsDirty());
}

TEST_F(CompositeViewTest, MetarFreeCacheReachesOneSubViewOnlyForAnItemNamingIt) {
  struct Case {
    int item;
    std::vector<std::string> calls;
  };
  // The whole item has to equal a sub-view's number. 0x0101 has 1 in its low byte but also carries
  // sub-item 1, so it names no single sub-view and all three are freed.
  const Case cases[] = {
      {-1, {"s0.FreeCache(-1)", "s1.FreeCache(-1)", "s2.FreeCache(-1)"}},
      {0x0101, {"s0.FreeCache(-1)", "s1.FreeCache(-1)", "s2.FreeCache(-1)"}},
      {1, {"s1.FreeCache(-1)"}},
  };
  for (const Case& c : cases) {
    auto composite = Metar();
    log_.clear();
    composite->FreeCache(-1, c.item);
    EXPECT_EQ(log_, c.calls) << c.item;
  }
  auto earthquakes = Earthquakes();
  log_.clear();
  earthquakes->FreeCache(-1, -1);
  EXPECT_TRUE(log_.empty());
}

TEST_F(CompositeViewTest, PaintSwitchesTheSubViewOnceDeactivatingTheOldBeforeActivatingTheNew) {
  auto earthquakes = Earthquakes();
  earthquakes->Paint(nullptr, window_, nullptr, RECT{}, PackCompositeItem(0, 4));
  earthquakes->Paint(nullptr, window_, nullptr, RECT{}, PackCompositeItem(0, 4));
  earthquakes->Paint(nullptr, window_, nullptr, RECT{}, PackCompositeItem(1, 9));
  // The second paint with the same item activates nothing again. On the switch, the old sub-view
  // is deactivated with the new sub-item, 9, and not with the 4 it was showing.
  EXPECT_EQ(log_, (std::vector<std::string>{"s0.Activate(4)", "s0.Paint(4)", "s0.Paint(4)",
                                            "s0.Deactivate(9)", "s1.Activate(9)", "s1.Paint(9)"}));
  EXPECT_EQ(earthquakes->ActiveSubView(), 1);

  // The METAR tab switches with item 0 and paints the switched-to sub-view with it once.
  auto metar = Metar();
  log_.clear();
  // 0x0302 is sub-view 2 with sub-item 3; the 3 arrives only with the second paint, once the
  // switch is done.
  metar->Paint(nullptr, window_, nullptr, RECT{}, 0x0302);
  metar->Paint(nullptr, window_, nullptr, RECT{}, 0x0302);
  EXPECT_EQ(log_, (std::vector<std::string>{"s2.Activate(0)", "s2.Paint(0)", "s2.Paint(3)"}));
}

TEST_F(CompositeViewTest, LeftRightAndNextStepThroughTheSubViews) {
  struct Case {
    const char* what;
    bool nextOption;
    int item;
    bool handled;  // by the sub-view
    bool answer;
    int itemAfter;
  };
  // A step to another sub-view drops the sub-item: 0x0501 becomes 0 and 0x0500 becomes 1. A key
  // the sub-view takes keeps the sub-view and repacks its new sub-item, 0x0501 to 0x0601. A
  // refused key leaves the item as it was. In the fourth case the map would take the key, yet
  // right still leaves the tab.
  const Case cases[] = {
      {"left on the first sub-view leaves the tab", false, 0x0500, false, false, 0x0500},
      {"left on the list goes to the map", false, 0x0501, false, true, 0},
      {"left taken by the sub-view", false, 0x0501, true, true, 0x0601},
      {"right on the map without the option leaves the tab", false, 0x0500, true, false, 0x0500},
      {"right on the map with the option goes to the list", true, 0x0500, false, true, 1},
      {"right on the last sub-view leaves the tab", true, 0x0501, false, false, 0x0501},
      {"next without the option", false, 0x0500, false, false, 0x0500},
      {"next with the option", true, 0x0500, false, true, 1},
      {"next on the last sub-view", true, 0x0501, false, false, 0x0501},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_viewSettings.BXViewSettings = c.nextOption ? kViewOptionNextThroughSubViews : 0;
    auto composite = Earthquakes();
    for (FakeSubView* fake : fakes_) fake->handles = c.handled;
    int item = c.item;
    const std::string what = c.what;
    bool answer = false;
    // The start of the description picks the key: "left", "right", and anything else runs Next. A
    // new case must be worded to match.
    if (what.rfind("left", 0) == 0) {
      answer = composite->NavigateLeft(&item, 0);
    } else if (what.rfind("right", 0) == 0) {
      answer = composite->NavigateRight(&item, 0);
    } else {
      answer = composite->Next(&item);
    }
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(item, c.itemAfter);
  }
}

TEST_F(CompositeViewTest, BackAndActionReturnToTheFirstSubView) {
  auto composite = Earthquakes();
  int item = PackCompositeItem(0, 3);
  EXPECT_FALSE(composite->Back(&item));
  item = PackCompositeItem(1, 3);
  log_.clear();
  // Going back discards the sub-item, and the sub-view being left is deactivated with the one it
  // had, 3.
  EXPECT_TRUE(composite->Back(&item));
  EXPECT_EQ(item, 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"s1.Deactivate(3)"}));

  // Refused on the map: the earthquake tab still answers, the METAR tab does not.
  item = PackCompositeItem(0, 3);
  EXPECT_TRUE(composite->Action(window_, &item));
  EXPECT_EQ(item, 0);
  auto metar = Metar();
  item = PackCompositeItem(0, 3);
  EXPECT_FALSE(metar->Action(window_, &item));
  EXPECT_EQ(item, PackCompositeItem(0, 3));
  item = PackCompositeItem(2, 3);
  EXPECT_TRUE(metar->Action(window_, &item));
  EXPECT_EQ(item, 0);
  // Taken by the sub-view: the earthquake tab repacks, the METAR tab keeps its item.
  composite = Earthquakes();
  // Earthquakes() has just refilled fakes_, so the flag reaches the new composite's list; set
  // before that call, it would be lost with the old one.
  fakes_[1]->handles = true;
  item = PackCompositeItem(1, 3);
  EXPECT_TRUE(composite->Action(window_, &item));
  EXPECT_EQ(item, PackCompositeItem(1, 4));
  metar = Metar();
  fakes_[1]->handles = true;
  item = PackCompositeItem(1, 3);
  EXPECT_TRUE(metar->Action(window_, &item));
  EXPECT_EQ(item, PackCompositeItem(1, 3));
}

TEST_F(CompositeViewTest, WithoutTheListTheEarthquakeTabIsOnlyItsMap) {
  g_viewSettings.BXViewSettings = kViewOptionNextThroughSubViews;
  // An expiry of 0 turns the list off, so the tab is built with the map alone. The option to step
  // through sub-views stays on, to show that it has nothing to step to.
  g_updateOptions.ExpireEarthquakes.store(0);
  auto composite = Earthquakes(1);
  // Items whose low byte is 1 or 5 could be left from a time when the list was shown; they must
  // behave like the map's own.
  for (int item : {0, 1, 0x0101, 0x0205}) {
    SCOPED_TRACE(item);
    EXPECT_FALSE(composite->IsOnSubView(item));
    EXPECT_FALSE(composite->ShowsCloseKey(item));
    EXPECT_FALSE(composite->ShowsDoneButton(item));
    EXPECT_TRUE(composite->ShowsTabStrip(item));
    int moved = item;
    EXPECT_FALSE(composite->NavigateRight(&moved, 0));
    EXPECT_FALSE(composite->Next(&moved));
  }
  HMENU menu = CreatePopupMenu();
  // The menu counts as built even though the single sub-view adds no entries.
  EXPECT_TRUE(composite->BuildViewMenu(0, menu));
  EXPECT_EQ(GetMenuItemCount(menu), 0);
  DestroyMenu(menu);
}

TEST_F(CompositeViewTest, TheViewMenuOffersTheSubViewsAndPostsTheTabChange) {
  auto composite = Earthquakes();
  HMENU menu = CreatePopupMenu();
  EXPECT_TRUE(composite->BuildViewMenu(PackCompositeItem(1, 2), menu));
  ASSERT_EQ(GetMenuItemCount(menu), 2);
  EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(IDS_EQ_MAP));
  // The check mark follows the sub-view in the item, here 1, the list.
  EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION) & MF_CHECKED, 0u);
  DestroyMenu(menu);
  EXPECT_EQ(log_.back(), "s1.BuildViewMenu(2)");

  // The list can be chosen by 31121 or by its string id; both post lParam 1, the sub-view's
  // number, and 31120 posts 0 for the map.
  for (UINT command : {31121u, static_cast<UINT>(IDS_EQ_LIST), 31120u}) {
    EXPECT_TRUE(composite->OnViewCommand(0, window_, command, 0));
    const std::vector<Posted> posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, m_BX_Msg_LocationAndSelectedTabChanged);
    EXPECT_EQ(posted[0].wParam, 0x600u);
    EXPECT_EQ(posted[0].lParam, command == 31120u ? 0 : 1);
  }
  EXPECT_FALSE(composite->OnViewCommand(0, window_, 30001, 0));
  // A command the sub-view takes goes no further.
  fakes_[0]->handles = true;
  // The sub-view is asked first: the same 31121 that posted a tab change above now posts nothing.
  EXPECT_TRUE(composite->OnViewCommand(0, window_, 31121, 0));
  EXPECT_TRUE(TakePosted().empty());
}

TEST_F(CompositeViewTest, AMetarLocationWithoutStationsKeepsToTheMap) {
  auto metar = Metar();
  // The menu posts the tab change to the table all the same.
  int item = PackCompositeItem(2, 3);
  // Without stations the generation rewrites the caller's item: sub-view 2 becomes 0 while
  // sub-item 3 is kept.
  GenerateFor(metar.get(), 0, &item);
  EXPECT_EQ(item, PackCompositeItem(0, 3));
  EXPECT_EQ(log_[0], "s0.GenerateCache(3)");
  EXPECT_TRUE(metar->OnViewCommand(item, window_, IDS_METAR_TABLE, 0));
  std::vector<Posted> posted = TakePosted();
  ASSERT_EQ(posted.size(), 1u);
  // 0x103 carries the location's listIndex, 3 from GenerateFor's default, in its low byte. The tab
  // remembers the location from the generation, so GenerateFor has to run before the command.
  EXPECT_EQ(posted[0].wParam, 0x103u);
  EXPECT_EQ(posted[0].lParam, 2);
  // The next generation turns the table item back into the map.
  item = 2;
  GenerateFor(metar.get(), 0, &item);
  EXPECT_EQ(item, 0);
  g_viewSettings.BXViewSettings = kViewOptionNextThroughSubViews;
  // The option is on, so it is the missing stations that stop the step. It remains on for the case
  // with stations below, where Next does move.
  EXPECT_FALSE(metar->NavigateRight(&item, 0));
  EXPECT_FALSE(metar->Next(&item));
  EXPECT_EQ(item, 0);

  // With stations the table stays and the keys step on.
  item = 2;
  GenerateFor(metar.get(), 4, &item);
  EXPECT_EQ(item, 2);
  item = 0;
  EXPECT_TRUE(metar->Next(&item));
  EXPECT_EQ(item, 1);
  // Without a location the menu cannot name one.
  auto fresh = Metar();
  // This tab has generated no cache, so it has been given no location to put in the message and
  // refuses the command.
  EXPECT_FALSE(fresh->OnViewCommand(0, window_, IDS_METAR_DETAILS, 0));
}

TEST_F(CompositeViewTest, AStylusPressIsTrackedByTheCompositeAndForwarded) {
  auto composite = Earthquakes();
  fakes_[1]->handles = true;
  int item = PackCompositeItem(1, 7);
  bool handled = false;
  EXPECT_TRUE(composite->OnStylusDown(window_, POINT{30, 40}, &item, &handled));
  EXPECT_TRUE(composite->tracking);
  EXPECT_EQ(composite->pressPoint.x, 30);
  // The fake is given sub-item 7 and answers 8, and the composite packs that back into the
  // caller's item. The log shows the 7 that was passed in.
  EXPECT_EQ(item, PackCompositeItem(1, 8));
  EXPECT_EQ(log_.back(), "s1.OnStylusDown(7)");
}

TEST_F(CompositeViewTest, TheTabsDescribeThemselves) {
  auto earthquakes = Earthquakes();
  auto metar = Metar();
  int id = 0;
  EXPECT_TRUE(earthquakes->GetTabIconId(id));
  EXPECT_EQ(id, 121);
  EXPECT_TRUE(metar->GetTabIconId(id));
  EXPECT_EQ(id, 123);
  CSharedString name;
  EXPECT_TRUE(earthquakes->GetTabImageName(name));
  EXPECT_EQ(name, CSharedString(L"earthquakes_tab"));
  EXPECT_TRUE(metar->GetTabImageName(name));
  EXPECT_EQ(name, CSharedString(L"METAR_tab"));
  EXPECT_TRUE(earthquakes->ShowsAllLocations());
  EXPECT_FALSE(metar->ShowsAllLocations());
  EXPECT_FALSE(earthquakes->HasLocationMenu());
  EXPECT_TRUE(metar->HasLocationMenu());
  CWeatherForecast location;
  // Both ends of the accepted range, 1 and 4, and the values just outside it.
  for (int source : {0, 1, 4, 5}) {
    location.CurrentConditionsSource = source;
    EXPECT_EQ(metar->HasContent(&location, 0), source >= 1 && source <= 4) << source;
  }
  EXPECT_FALSE(metar->HasContent(nullptr, -1));
}

}  // namespace
