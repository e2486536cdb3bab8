// The custom skin view over fixture skins painted headless into memory DCs: the cache as large as
// the skin's content, the scroll limits of keys and drags, the touch regions handed to the main
// window (scrolled and clipped to the view), taps reaching their regions, the dirty reasons, the
// tab label, icon and picture from the skin, the heading, and the Skins menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/shell_state.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "graphics/my_hdc.h"
#include "graphics/touch_region_list.h"
#include "platform/gdi/gdi.h"
#include "platform/win/backend.h"
#include "platform/win/menu.h"
#include "skin/skin_layout.h"
#include "skin/skin_object_subview.h"
#include "tests/skin/skin_data_fixture.h"
#include "views/nb_console_view_custom.h"

namespace {

std::vector<MSG> g_posted;
LRESULT CALLBACK RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= 0xC000 || message == WM_COMMAND) {
    g_posted.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// 480 pixels of content in a 320-pixel view: a red band at the top, a blue one at the bottom.
const wchar_t* const kTallSkin =
    L";TITLE\nTall page\n;ICONID\n130\n;ICON\ntall_tab.png\n;ICONVGA\ntall_tab_vga.png\n"
    L";HEAD\n#CITY# now\n\n;HEIGHT\n480\n"
    L";DRAW\nRECT BRUSHCOLOR-255-0-0\n0,0,W,20\n\n"
    L";DRAW\nRECT BRUSHCOLOR-0-0-255\n0,460,W,20\n\n";

// As wide as the view and as high: nothing to scroll.
const wchar_t* const kShortSkin = L";TITLE\n#31102\n;DRAW\nRECT BRUSHCOLOR-255-0-0\n0,0,W,20\n\n";

class CustomViewTest : public nbtest::SkinDataTest {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSW recorder{};
    recorder.lpfnWndProc = &RecorderProc;
    recorder.lpszClassName = L"CustomViewRecorder";
    RegisterClassW(&recorder);
    RegisterNimbrelMessages();
  }
  void SetUp() override {
    SkinDataTest::SetUp();
    location_ = Testville().ListIndex(2).Build();
    window_ =
        CreateWindowExW(0, L"CustomViewRecorder", L"", 0, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    g_posted.clear();
    g_customFocusObject = -1;
    for (int& index : g_viewIndexByKind) index = -1;
    Write("tall.nbc", kTallSkin);
    Write("short.nbc", kShortSkin);
    Write("other.nbc", kShortSkin);
  }
  void TearDown() override {
    view_.reset();
    DestroyWindow(window_);
    plat::win::PumpMessages();
    location_.reset();
    SkinDataTest::TearDown();
  }

  // A view of the skin, its cache generated for a 240 x 320 view at (0, 30).
  CNBConsoleViewCustom& Show(const wchar_t* skin, CTouchRegionList* outer = nullptr) {
    view_ = std::make_unique<CNBConsoleViewCustom>();
    view_->SetSkinPath(skin);
    view_->viewRect = kViewRect;
    Generate(outer);
    return *view_;
  }
  void Generate(CTouchRegionList* outer = nullptr) {
    CWeatherForecast* locations[] = {location_.get()};
    int item = 0;
    view_->GenerateCache(nullptr, window_, nullptr, kViewRect, &item, false, locations, 1, outer);
  }
  // The view as the screen would show it.
  COLORREF Shown(int x, int y) {
    TMyHdc screen(nullptr, 240, 400, true, RGB(0, 255, 0));
    view_->Paint(nullptr, window_, screen.hdc, kViewRect, 0);
    return GetPixel(screen.hdc, x, kViewRect.top + y);
  }
  // The skin with two touch objects at those heights: the first names other.nbc, the second a
  // skin that does not exist.
  CNBConsoleViewCustom& ShowWithTwoTouchObjects(const wchar_t* skin, int firstY, int secondY) {
    Write("keys.nbc", std::wstring(skin) + L";TOUCH\n10," + std::to_wstring(firstY) +
                          L",100,30\nother.nbc\n\n" + L";TOUCH\n10," + std::to_wstring(secondY) +
                          L",100,30\nnothing.nbc\n\n");
    return Show(L"\\skins\\keys.nbc");
  }
  std::vector<MSG> Posted() {
    plat::win::PumpMessages();
    return g_posted;
  }
  bool Tap(int x, int y, bool* handled = nullptr) {
    bool ignored = false;
    int item = 0;
    const bool result = view_->OnStylusDown(window_, POINT{x, y}, &item, handled ? handled : &ignored);
    view_->OnStylusUp(window_, POINT{x, y}, &item);
    return result;
  }

  static constexpr RECT kViewRect{0, 30, 240, 350};
  std::unique_ptr<CWeatherForecast> location_;
  std::unique_ptr<CNBConsoleViewCustom> view_;
  HWND window_ = nullptr;
};

TEST_F(CustomViewTest, TheCacheIsAsHighAsTheSkinAndIsKeptUntilSomethingChanges) {
  CNBConsoleViewCustom& view = Show(L"\\skins\\tall.nbc");
  ASSERT_TRUE(view.HasCache());
  EXPECT_EQ(view.ContentWidth(), 240);
  EXPECT_EQ(view.ContentHeight(), 480);
  EXPECT_FALSE(view.IsDirty());
  EXPECT_EQ(Shown(5, 5), kRed);
  EXPECT_EQ(Shown(5, 100), kWhite);

  // Unchanged: the same bitmap, no second render.
  const HDC first = view.CacheDc();
  Generate();
  EXPECT_EQ(view.CacheDc(), first);
  EXPECT_EQ(Count(ReadLog(), L"CNBConsoleViewCustom::GenerateCache"), 1u);

  // A data change renders again into the kept bitmap; a minute tick keeps it (no clock here).
  view.SetDirty(true, kChangeOneLocationWeather);
  Generate();
  EXPECT_EQ(Count(ReadLog(), L"CNBConsoleViewCustom::GenerateCache"), 2u);
  view.OnMinuteTick();
  EXPECT_TRUE(view.HasCache());

  // Another view size reloads the skin at that size.
  view.cacheWidth = 200;
  Generate();
  EXPECT_EQ(Count(ReadLog(), L"CNBConsoleViewCustom::GenerateCache"), 3u);
  EXPECT_EQ(view.cacheWidth, 240);
}

TEST_F(CustomViewTest, ASkinLoadedBeforeTheViewHadItsSizeIsLoadedAgainAtThatSize) {
  view_ = std::make_unique<CNBConsoleViewCustom>();
  view_->SetSkinPath(L"\\skins\\tall.nbc");
  CSharedString label;
  view_->GetTabLabel(label);
  ASSERT_TRUE(view_->Layout()->m_loaded);
  EXPECT_EQ(view_->Layout()->m_loadWidth, 0);
  Generate();
  EXPECT_EQ(view_->Layout()->m_loadWidth, 240);
  EXPECT_EQ(view_->Layout()->m_loadHeight, 320);
  EXPECT_EQ(Shown(5, 5), kRed);
}

TEST_F(CustomViewTest, ARenderAfterADataChangeStartsFromWhite) {
  CNBConsoleViewCustom& view = Show(L"\\skins\\tall.nbc");
  // Something left in the bitmap by an earlier render where the skin draws nothing now.
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  const RECT stain{0, 100, 240, 120};
  FillRect(view.CacheDc(), &stain, black);
  DeleteObject(black);
  view.SetDirty(true, kChangeEverything);
  Generate();
  EXPECT_EQ(Shown(5, 110), kWhite);
}

TEST_F(CustomViewTest, KeysAndDragsScrollWithinTheContentAndDownAtTheBottomMovesTheFocus) {
  CNBConsoleViewCustom& view = Show(L"\\skins\\tall.nbc");
  int item = 0;
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(view.NavigateDown(&item, 0));
  EXPECT_EQ(view.ScrollY(), -160);
  EXPECT_EQ(Shown(5, 319), kBlue);
  EXPECT_EQ(Shown(5, 5), kWhite);
  // At the bottom Down looks for the next touch object (this skin has none).
  EXPECT_TRUE(view.NavigateDown(&item, 0));
  EXPECT_EQ(view.ScrollY(), -160);
  EXPECT_EQ(g_customFocusObject, -1);

  EXPECT_TRUE(view.NavigateUp(&item, 0));
  EXPECT_EQ(view.ScrollY(), -150);
  for (int i = 0; i < 30; ++i) view.NavigateUp(&item, 0);
  EXPECT_EQ(view.ScrollY(), 0);

  // The content is as wide as the view: Left and Right go back to the main window at once.
  EXPECT_FALSE(view.NavigateLeft(&item, 0));
  EXPECT_FALSE(view.NavigateRight(&item, 0));
  EXPECT_EQ(view.ScrollX(), 0);

  // A drag upwards by 100 scrolls by 100 and never sideways; past the end the paint clamps.
  bool handled = false;
  view.OnStylusDown(window_, POINT{120, 300}, &item, &handled);
  EXPECT_TRUE(view.OnStylusMove(window_, POINT{60, 200}, &item));
  EXPECT_EQ(view.ScrollY(), -100);
  EXPECT_EQ(view.ScrollX(), 0);
  view.OnStylusUp(window_, POINT{60, 0}, &item);
  EXPECT_EQ(view.ScrollY(), -300);
  EXPECT_EQ(Shown(5, 319), kBlue);
  EXPECT_EQ(view.ScrollY(), -160);
  // Without a press, moves do nothing.
  EXPECT_FALSE(view.OnStylusMove(window_, POINT{60, 300}, &item));
  EXPECT_EQ(view.ScrollY(), -160);
}

// The object indexes of the skin's touch objects, in file order.
std::vector<int> TouchObjects(CSkinLayout* layout) {
  std::vector<int> indexes;
  for (const auto& object : layout->m_objects)
    if (object && object->GetType() == kSkinKindSubViewWithTouch) indexes.push_back(object->GetObjectIndex());
  return indexes;
}

TEST_F(CustomViewTest, OnASkinThatFitsDownAndUpMoveTheFocusAndActionPressesIt) {
  CNBConsoleViewCustom& view = ShowWithTwoTouchObjects(kShortSkin, 40, 80);
  const std::vector<int> touch = TouchObjects(view.Layout());
  ASSERT_EQ(touch.size(), 2u);
  int item = 0;
  EXPECT_EQ(Shown(20, 45), kWhite);

  EXPECT_TRUE(view.NavigateDown(&item, 0));
  EXPECT_EQ(view.ScrollY(), 0);
  EXPECT_EQ(g_customFocusObject, touch[0]);
  EXPECT_FALSE(view.HasCache());
  // The next render shows the focused object pressed.
  Generate();
  EXPECT_EQ(Shown(20, 45), RGB(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(Shown(20, 85), kWhite);

  view.NavigateDown(&item, 0);
  EXPECT_EQ(g_customFocusObject, touch[1]);
  Generate();
  // Past the last one the focus goes; Up from there starts again at the last.
  view.NavigateDown(&item, 0);
  EXPECT_EQ(g_customFocusObject, -1);
  EXPECT_FALSE(view.HasCache());
  Generate();
  EXPECT_TRUE(view.NavigateUp(&item, 0));
  EXPECT_EQ(g_customFocusObject, touch[1]);
  view.NavigateUp(&item, 0);
  EXPECT_EQ(g_customFocusObject, touch[0]);

  EXPECT_TRUE(view.Action(window_, &item));
  EXPECT_TRUE(view.linkedSkin);
  EXPECT_EQ(g_customFocusObject, -1);
  EXPECT_EQ(view.Layout()->m_skinFile, L"\\skins\\other.nbc");
}

TEST_F(CustomViewTest, OnASkinThatScrollsTheKeysScrollFirstAndThenMoveTheFocus) {
  CNBConsoleViewCustom& view = ShowWithTwoTouchObjects(kTallSkin, 100, 420);
  const std::vector<int> touch = TouchObjects(view.Layout());
  ASSERT_EQ(touch.size(), 2u);
  int item = 0;
  for (int i = 0; i < 16; ++i) view.NavigateDown(&item, 0);
  EXPECT_EQ(view.ScrollY(), -160);
  EXPECT_EQ(g_customFocusObject, -1);
  EXPECT_TRUE(view.HasCache());

  // At the bottom Down moves the focus: the first touch object, then the next.
  view.NavigateDown(&item, 0);
  EXPECT_EQ(view.ScrollY(), -160);
  EXPECT_EQ(g_customFocusObject, touch[0]);
  view.NavigateDown(&item, 0);
  EXPECT_EQ(g_customFocusObject, touch[1]);
  // Up at the bottom walks back without scrolling; once no object keeps the focus it scrolls.
  view.NavigateUp(&item, 0);
  EXPECT_EQ(g_customFocusObject, touch[0]);
  EXPECT_EQ(view.ScrollY(), -160);
  view.NavigateUp(&item, 0);
  EXPECT_EQ(g_customFocusObject, -1);
  EXPECT_EQ(view.ScrollY(), -150);
}

TEST_F(CustomViewTest, KeyStepsFollowTheScreenResolution) {
  SetScreen(192);
  CNBConsoleViewCustom& view = Show(L"\\skins\\tall.nbc");
  int item = 0;
  ASSERT_GT(view.ContentHeight(), 320);
  view.NavigateDown(&item, 0);
  EXPECT_EQ(view.ScrollY(), -20);
}

TEST_F(CustomViewTest, ClampScrollWithAndWithoutApplying) {
  CNBConsoleViewCustom& view = Show(L"\\skins\\tall.nbc");
  struct Case {
    int x, y;
    bool apply;
    bool result;
    int afterX, afterY;
  };
  const Case cases[] = {
      {0, -100, true, true, 0, -100},  {0, -200, true, false, 0, -160},  {5, 10, true, false, 0, 0},
      {0, -200, false, true, 0, -200}, {5, -200, false, false, 5, -200}, {5, -100, false, true, 5, -100},
  };
  for (const Case& c : cases) {
    view.SetScroll(c.x, c.y);
    EXPECT_EQ(view.ClampScroll(c.apply), c.result) << c.x << "," << c.y << " apply " << c.apply;
    EXPECT_EQ(view.ScrollX(), c.afterX);
    EXPECT_EQ(view.ScrollY(), c.afterY);
  }
}

TEST_F(CustomViewTest, RegionsReachTheMainWindowScrolledAndClippedToTheView) {
  CNBConsoleViewCustom& view = Show(L"\\skins\\tall.nbc");
  CTouchRegionList& own = view.TouchRegions();
  own.Clear();
  own.AddRect(0, 0, 50, 50, 5, -1, -1, -1, -1, false, false);      // scrolled out above
  own.AddRect(0, 90, 50, 150, 1, 2, -1, -1, -1, false, false);     // half out above
  own.AddRect(10, 300, 100, 340, 8, -1, -1, -1, -1, true, false);  // inside
  own.AddRect(0, 400, 240, 480, 5, 99, -1, -1, -1, false, false);  // half out below
  own.AddRect(0, 470, 240, 480, 5, -1, -1, -1, -1, false, false);  // below
  own.AddPoint(20, 200, 3, 4);                                     // inside
  own.AddPoint(20, 20, 5, 6);                                      // out above
  view.SetScroll(0, -100);
  CTouchRegionList outer;
  Generate(&outer);
  ASSERT_EQ(outer.GetCount(), 4);
  const RECT expected[] = {{0, 30, 50, 80}, {10, 230, 100, 270}, {0, 330, 240, 350}};
  for (int i = 0; i < 3; ++i) {
    const RECT& r = outer.GetAt(i)->rect;
    EXPECT_EQ(r.left, expected[i].left) << i;
    EXPECT_EQ(r.top, expected[i].top) << i;
    EXPECT_EQ(r.right, expected[i].right) << i;
    EXPECT_EQ(r.bottom, expected[i].bottom) << i;
  }
  EXPECT_EQ(outer.GetAt(0)->type, 1);
  EXPECT_EQ(outer.GetAt(0)->object, 2);
  EXPECT_TRUE(outer.GetAt(1)->primary);
  EXPECT_EQ(outer.GetAt(2)->object, 99);
  EXPECT_EQ(outer.GetAt(3)->pointX, 20);
  EXPECT_EQ(outer.GetAt(3)->pointY, 130);
  EXPECT_EQ(outer.GetAt(3)->location, 3);
}

TEST_F(CustomViewTest, TheTouchObjectsOfTheSkinGiveTheRegionsOfTheRender) {
  Write("touch.nbc", std::wstring(kTallSkin) + L";TOUCH\n10,400,100,40\nother.nbc\n\n");
  CTouchRegionList outer;
  CNBConsoleViewCustom& view = Show(L"\\skins\\touch.nbc", &outer);
  const CTouchRegion* own = nullptr;
  for (int i = 0; i < view.TouchRegions().GetCount(); ++i) {
    if (view.TouchRegions().GetAt(i)->type == 6) own = view.TouchRegions().GetAt(i);
  }
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->rect.top, 400);
  EXPECT_EQ(own->rect.bottom, 440);
  EXPECT_EQ(own->text, L"other.nbc");
  // Below the view at first; scrolled to the bottom it is handed over 160 px up.
  for (int i = 0; i < outer.GetCount(); ++i) EXPECT_NE(outer.GetAt(i)->type, 6);
  view.SetScroll(0, -160);
  CTouchRegionList scrolled;
  Generate(&scrolled);
  const CTouchRegion* handed = nullptr;
  for (int i = 0; i < scrolled.GetCount(); ++i) {
    if (scrolled.GetAt(i)->type == 6) handed = scrolled.GetAt(i);
  }
  ASSERT_NE(handed, nullptr);
  EXPECT_EQ(handed->rect.top, 30 + 400 - 160);
  EXPECT_EQ(handed->text, L"other.nbc");
}

TEST_F(CustomViewTest, TapsReachTheirRegionsThroughTheScrollOffset) {
  CNBConsoleViewCustom& view = Show(L"\\skins\\tall.nbc");
  g_viewIndexByKind[kViewSlotFirstCustom] = 0;
  g_viewIndexByKind[kViewSlotForecast] = 3;
  g_viewIndexByKind[kViewSlotMaps] = 4;
  CTouchRegionList& own = view.TouchRegions();
  own.Clear();
  own.AddRect(0, 400, 100, 440, 5, -1, -1, -1, -1, false, false);    // refresh: the main window's
  own.AddRect(100, 400, 200, 440, 0, 7, 3, 2, -1, false, false);     // the Forecast tab
  own.AddRect(0, 300, 100, 340, 2, 1, 4, 0x0105, -1, false, false);  // the maps view, map 5
  own.AddRect(100, 300, 200, 340, 0, 1, 0, -1, -1, false, false);    // the first custom view
  view.SetScroll(0, -160);

  EXPECT_FALSE(Tap(50, 250));
  EXPECT_TRUE(Posted().empty());
  EXPECT_TRUE(view.HasCache());

  EXPECT_TRUE(Tap(150, 250));
  std::vector<MSG> posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, m_BX_Msg_LocationAndSelectedTabChanged);
  EXPECT_EQ(posted[0].wParam, static_cast<WPARAM>(7 + (2 << 8)));
  EXPECT_EQ(posted[0].lParam, 2);
  EXPECT_FALSE(view.HasCache());

  g_posted.clear();
  EXPECT_TRUE(Tap(50, 150));
  posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].wParam, static_cast<WPARAM>(1 + (3 << 8)));
  EXPECT_EQ(posted[0].lParam, 0x0105);

  // The first custom view's own index: nothing posted, the view is drawn again.
  g_posted.clear();
  Generate();
  ASSERT_TRUE(view.HasCache());
  view.TouchRegions().AddRect(100, 300, 200, 340, 0, 1, 0, -1, -1, false, false);
  EXPECT_TRUE(Tap(150, 150));
  EXPECT_TRUE(Posted().empty());
  EXPECT_FALSE(view.HasCache());

  // Nothing there: a drag starts.
  EXPECT_TRUE(Tap(230, 10));
}

TEST_F(CustomViewTest, ATapOnACommandNamingASkinShowsItAsALinkedSkin) {
  Write("touch.nbc", std::wstring(kTallSkin) + L";TOUCH\n10,400,100,40\nother.nbc\n\n");
  CNBConsoleViewCustom& view = Show(L"\\skins\\touch.nbc");
  view.SetScroll(0, -160);
  bool handled = false;
  EXPECT_TRUE(Tap(20, 400 - 160 + 5, &handled));
  EXPECT_TRUE(handled);
  EXPECT_TRUE(view.linkedSkin);
  EXPECT_EQ(view.Layout()->m_skinFile, L"\\skins\\other.nbc");
  EXPECT_EQ(std::wstring(view.GetSkinPath()), L"\\skins\\touch.nbc");
  EXPECT_TRUE(Posted().empty());
  Generate();
  EXPECT_EQ(view.ContentHeight(), 320);
  EXPECT_EQ(view.ScrollY(), 0);
  HMENU menu = CreatePopupMenu();
  EXPECT_FALSE(view.BuildViewMenu(0, menu));
  DestroyMenu(menu);
}

// A nested window's shown page is pressed like the skin's own objects.
TEST_F(CustomViewTest, ATapOnATouchObjectOfTheShownPageRunsItsCommand) {
  Write("page1.nbx", L";TEXT\nfirst\n0,30\n\n");
  Write("page2.nbx", L";TOUCH\n10,60,100,40\nother.nbc\n\n");
  Write("pages.nbc",
        L";CUSTOM ABSOLUTE\n0,0\n\n"
        L";WINDOW-1\n0,0,50,20\n#VOID#\npage1.nbx\n0,0,W,H\n\n"
        L";WINDOW-1\n50,0,50,20\n#VOID#\npage2.nbx\n0,0,W,H\n\n");
  CNBConsoleViewCustom& view = Show(L"\\skins\\pages.nbc");
  // The first page shows no touch object; the tab of the second selects it.
  EXPECT_TRUE(Tap(70, 10));
  EXPECT_FALSE(view.HasCache());
  Generate();
  bool handled = false;
  EXPECT_TRUE(Tap(20, 70, &handled));
  EXPECT_TRUE(handled);
  EXPECT_TRUE(view.linkedSkin);
  EXPECT_EQ(view.Layout()->m_skinFile, L"\\skins\\other.nbc");
}

// A tap runs the command as the skin wrote it: a token naming the skin (here the location's
// name, which a skin named that way would match) is refused, not expanded into the file to open.
TEST_F(CustomViewTest, ATapNeverLetsATokenNameTheSkinToOpen) {
  Write("Testville.nbc", kShortSkin);
  Write("touch.nbc", std::wstring(kTallSkin) + L";TOUCH\n10,400,100,40\n#CITY#.nbc\n\n");
  CNBConsoleViewCustom& view = Show(L"\\skins\\touch.nbc");
  view.SetScroll(0, -160);
  Tap(20, 400 - 160 + 5, nullptr);
  EXPECT_FALSE(view.linkedSkin);
  EXPECT_EQ(view.Layout()->m_skinFile, L"\\skins\\touch.nbc");
}

TEST_F(CustomViewTest, ActionPressesTheFocusedTouchObject) {
  Write("touch.nbc", std::wstring(kTallSkin) + L";TOUCH\n10,400,100,40\nother.nbc\n\n");
  CNBConsoleViewCustom& view = Show(L"\\skins\\touch.nbc");
  int item = 0;
  EXPECT_FALSE(view.Action(window_, &item));  // nothing focused
  int touch = -1;
  for (const auto& object : view.Layout()->m_objects) {
    if (object && object->GetType() == kSkinKindSubViewWithTouch) touch = object->GetObjectIndex();
  }
  ASSERT_GE(touch, 0);
  g_customFocusObject = touch;
  EXPECT_TRUE(view.Action(window_, &item));
  EXPECT_FALSE(view.HasCache());
  EXPECT_TRUE(view.linkedSkin);
  EXPECT_EQ(g_customFocusObject, -1);
  EXPECT_EQ(view.Layout()->m_skinFile, L"\\skins\\other.nbc");
}

TEST_F(CustomViewTest, ACommandThatSwitchesNoSkinOnALinkedSkinAsksForTheViewsAgain) {
  CNBConsoleViewCustom& view = Show(L"\\skins\\tall.nbc");
  CTouchRegion* command = view.TouchRegions().AddRect(0, 0, 100, 100, 6, -1, -1, -1, -1, false, false);
  command->text = L"nothing such";
  bool handled = false;
  EXPECT_TRUE(Tap(10, 10, &handled));
  EXPECT_FALSE(handled);
  EXPECT_TRUE(Posted().empty());

  view.linkedSkin = true;
  EXPECT_TRUE(Tap(10, 10, &handled));
  const std::vector<MSG> posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, m_BX_Msg_LocationAndSkinChanged);
  EXPECT_EQ(posted[0].wParam, 0u);
}

TEST_F(CustomViewTest, OnlyTheReasonsOfThisViewMakeItDirty) {
  CNBConsoleViewCustom& view = Show(L"\\skins\\short.nbc");
  struct Case {
    int reason;
    bool dirty;
  };
  const Case cases[] = {{-7, true},  {-5, true},  {-2, true}, {-1, true}, {-3, false},
                        {-4, false}, {-6, false}, {2, true},  {1, false}, {-8, false}};
  for (const Case& c : cases) {
    view.SetDirty(false, -2);
    view.SetDirty(true, c.reason);
    EXPECT_EQ(view.IsDirty(), c.dirty) << c.reason;
  }
  // Before any render every location's reason counts.
  CNBConsoleViewCustom fresh;
  fresh.SetDirty(false, -2);
  fresh.SetDirty(true, 5);
  EXPECT_TRUE(fresh.IsDirty());
}

TEST_F(CustomViewTest, AResetOfAnotherLocationKeepsEverythingAndAFullOneStartsAfresh) {
  CNBConsoleViewCustom& view = Show(L"\\skins\\tall.nbc");
  view.SetScroll(0, -100);
  view.Reset(1);
  EXPECT_TRUE(view.HasCache());
  EXPECT_EQ(view.ScrollY(), -100);
  view.Reset(kChangeEverything);
  EXPECT_FALSE(view.HasCache());
  EXPECT_EQ(view.ScrollY(), 0);
  EXPECT_EQ(view.ContentHeight(), 0);
  EXPECT_FALSE(view.Layout()->m_loaded);
  Generate();
  EXPECT_EQ(view.ContentHeight(), 480);
}

TEST_F(CustomViewTest, ALinkedSkinIsShownUntilAResetBringsBackTheViewsOwn) {
  CNBConsoleViewCustom& view = Show(L"\\skins\\tall.nbc");
  view.Reset(kChangeEverything);
  view.linkedSkin = true;
  view.LoadSkinFile(L"\\skins\\short.nbc", kViewRect, false);
  Generate();
  EXPECT_EQ(view.Layout()->m_skinFile, L"\\skins\\short.nbc");
  EXPECT_EQ(view.ContentHeight(), 320);
  CSharedString label;
  view.GetTabLabel(label);
  CSharedString named;
  LoadStringResToString(31102, named);
  EXPECT_EQ(label, named);
  EXPECT_EQ(std::wstring(view.GetSkinPath()), L"\\skins\\tall.nbc");

  // A reset for another location changes nothing.
  view.Reset(1);
  EXPECT_TRUE(view.linkedSkin);
  view.Reset(kChangeEverything);
  EXPECT_FALSE(view.linkedSkin);
  EXPECT_EQ(view.Layout()->m_skinFile, L"\\skins\\tall.nbc");
  Generate();
  EXPECT_EQ(view.ContentHeight(), 480);
  view.GetTabLabel(label);
  EXPECT_EQ(label, L"Tall page");
}

TEST_F(CustomViewTest, TabLabelIconAndPictureComeFromTheSkin) {
  struct Case {
    const wchar_t* title;
    const wchar_t* label;
  };
  const Case cases[] = {
      {L"Tall page", L"Tall page"},
      {L"#31102", nullptr},    // the language string
      {L"#4", L"#4"},          // too short to name a string
      {L"#abc", L"#abc"},      // no number
      {L"#47999", L"#47999"},  // no such string
  };
  CSharedString named;
  ASSERT_TRUE(LoadStringResToString(31102, named));
  for (const Case& c : cases) {
    Write("titled.nbc",
          std::wstring(L";TITLE\n") + c.title + L"\n;DRAW\nRECT BRUSHCOLOR-255-0-0\n0,0,W,20\n\n");
    CNBConsoleViewCustom view;
    view.SetSkinPath(L"\\skins\\titled.nbc");
    view.viewRect = kViewRect;
    CSharedString label;
    EXPECT_TRUE(view.GetTabLabel(label));
    EXPECT_EQ(std::wstring(label.GetBuffer()), std::wstring(c.label ? c.label : named.GetBuffer()))
        << c.title;
  }

  // Without a title (or a skin) the view's own label.
  Write("untitled.nbc", L";DRAW\nRECT BRUSHCOLOR-255-0-0\n0,0,W,20\n\n");
  CSharedString summary;
  LoadStringResToString(47101, summary);
  for (const wchar_t* skin : {L"\\skins\\untitled.nbc", L"\\skins\\missing.nbc"}) {
    CNBConsoleViewCustom view;
    view.SetSkinPath(skin);
    CSharedString label;
    view.GetTabLabel(label);
    EXPECT_EQ(label, summary) << skin;
  }

  CNBConsoleViewCustom& view = Show(L"\\skins\\tall.nbc");
  int id = 0;
  EXPECT_TRUE(view.GetTabIconId(id));
  EXPECT_EQ(id, 130);
  CSharedString picture;
  EXPECT_TRUE(view.GetTabImageName(picture));
  EXPECT_EQ(picture, L"\\skins\\tall_tab.png");

  CNBConsoleViewCustom plain;
  plain.SetSkinPath(L"\\skins\\short.nbc");
  EXPECT_TRUE(plain.GetTabIconId(id));
  EXPECT_EQ(id, 122);
  plain.GetTabImageName(picture);
  EXPECT_EQ(picture, L"Summary_tab");
}

TEST_F(CustomViewTest, OnAHighResolutionScreenTheTabPictureIsTheVgaOne) {
  SetScreen(192);
  CNBConsoleViewCustom view;
  view.SetSkinPath(L"\\skins\\tall.nbc");
  CSharedString picture;
  view.GetTabImageName(picture);
  EXPECT_EQ(picture, L"\\skins\\tall_tab_vga.png");
}

TEST_F(CustomViewTest, TheHeadingComesFromTheSkinsTemplatesOrTheLocation) {
  CNBConsoleViewCustom& view = Show(L"\\skins\\tall.nbc");
  CSharedString title, subtitle, file;
  bool showsTime = false;
  int icon = 0, right = 0;
  EXPECT_TRUE(view.GetTitle(0, title, subtitle, showsTime, icon, file, right));
  EXPECT_EQ(title, L"Testville now");
  EXPECT_TRUE(showsTime);
  EXPECT_EQ(icon, 130);
  EXPECT_EQ(right, -1);
  // An empty second template: the day and time of the location (UTC+1 at 09:35 UTC), in the
  // clock format the suite's other tests may have switched to 12 hours.
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(subtitle)).rfind(L"Tue 10:35", 0), 0u)
      << std::wstring(static_cast<const wchar_t*>(subtitle)).size();

  CNBConsoleViewCustom& plain = Show(L"\\skins\\short.nbc");
  EXPECT_TRUE(plain.GetTitle(0, title, subtitle, showsTime, icon, file, right));
  EXPECT_EQ(title, L"Testville");

  Write("bare.nbc", L";NODRAWTOPHEADINGBAR\n;DRAW\nRECT BRUSHCOLOR-255-0-0\n0,0,W,20\n\n");
  CNBConsoleViewCustom& bare = Show(L"\\skins\\bare.nbc");
  EXPECT_FALSE(bare.ShowsTopHeadingBar(0));
  EXPECT_FALSE(bare.GetTitle(0, title, subtitle, showsTime, icon, file, right));
  EXPECT_TRUE(title.IsEmpty());
}

TEST_F(CustomViewTest, HasContentWithoutALocationAsksWhetherTheSkinExists) {
  CNBConsoleViewCustom present;
  present.SetSkinPath(L"\\skins\\tall.nbc");
  EXPECT_TRUE(present.HasContent(nullptr, -1));
  CNBConsoleViewCustom missing;
  missing.SetSkinPath(L"\\skins\\missing.nbc");
  EXPECT_FALSE(missing.HasContent(nullptr, -1));
  EXPECT_TRUE(missing.HasContent(location_.get(), 0));
}

TEST_F(CustomViewTest, AClockSkinIsRenderedAgainEveryMinuteAndAMissingSkinShowsItsErrorScreen) {
  Write("clock.nbc", L";TIME-LOCAL\n10,10,100,20,L\nTahoma,9,NORMAL,0-0-0\n\n");
  CNBConsoleViewCustom& clock = Show(L"\\skins\\clock.nbc");
  ASSERT_TRUE(clock.HasCache());
  clock.OnMinuteTick();
  EXPECT_FALSE(clock.HasCache());

  CNBConsoleViewCustom& missing = Show(L"\\skins\\missing.nbc");
  ASSERT_TRUE(missing.HasCache());
  EXPECT_EQ(missing.ContentHeight(), 320);
  int dark = 0;
  for (int y = 0; y < 320; y += 2)
    for (int x = 0; x < 240; x += 2) dark += Shown(x, y) != kWhite ? 1 : 0;
  EXPECT_GT(dark, 20);
}

class CustomViewMenuTest : public CustomViewTest {
 protected:
  void SetUp() override {
    CustomViewTest::SetUp();
    for (const char* name : {"Skins/47002/47139.nbc", "Skins/47002/Alpine.nbc", "Skins/Beach.nbc"}) {
      const std::filesystem::path host = root_ / "program files/qorv/nimbrel" / name;
      std::filesystem::create_directories(host.parent_path());
      std::ofstream(host, std::ios::binary) << nbtest::EncodeSkin(kShortSkin, nbtest::SkinEncoding::Utf16);
    }
    g_viewSettings = CBXViewSettings();
    g_viewSettings.SetCustomView(kAlpine, 0);
  }
  void TearDown() override {
    for (HMENU menu : menus_) DestroyMenu(menu);
    g_viewSettings = CBXViewSettings();
    CustomViewTest::TearDown();
  }
  HMENU NewMenu() {
    menus_.push_back(CreatePopupMenu());
    return menus_.back();
  }
  static std::wstring Dump(HMENU menu) {
    std::wstring out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      wchar_t text[256] = {};
      GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
      const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
      if (!out.empty()) out += L", ";
      out += (state & MF_SEPARATOR) ? L"-" : text;
      if (state & MF_CHECKED) out += L" [x]";
      if (state & MF_GRAYED) out += L" (grey)";
      if (HMENU sub = GetSubMenu(menu, i)) out += L" {" + Dump(sub) + L"}";
    }
    return out;
  }

  static constexpr const wchar_t* kAlpine = L"\\program files\\qorv\\nimbrel\\Skins\\47002\\Alpine.nbc";
  static constexpr const wchar_t* kBeach = L"\\program files\\qorv\\nimbrel\\Skins\\Beach.nbc";
  std::vector<HMENU> menus_;
};

TEST_F(CustomViewMenuTest, TheSkinsMenuListsTheDefaultFolderThenTheOthersWithTheCurrentOneChecked) {
  CNBConsoleViewCustom& view = Show(kAlpine);
  view.tabSlot = 0;
  HMENU menu = NewMenu();
  ASSERT_TRUE(view.BuildViewMenu(0, menu));
  EXPECT_EQ(Dump(menu),
            L"Skins {Alpine [x], Summary, -, Beach, -, New custom view, Remove this view (grey)}");
  view.tabSlot = 1;
  HMENU second = NewMenu();
  view.BuildViewMenu(0, second);
  EXPECT_EQ(Dump(second).find(L"(grey)"), std::wstring::npos);

  // A linked skin offers no menu.
  view.linkedSkin = true;
  EXPECT_FALSE(view.BuildViewMenu(0, NewMenu()));
  EXPECT_FALSE(view.BuildViewMenu(0, nullptr));
}

TEST_F(CustomViewMenuTest, ChoosingASkinStoresItForTheTabAndRebuildsTheViews) {
  CNBConsoleViewCustom& view = Show(kAlpine);
  view.tabSlot = 0;
  // Items count from the default folder on: Alpine 0, Summary 1, Beach 2.
  EXPECT_TRUE(view.OnViewCommand(0, window_, 34500 + 2, 0));
  EXPECT_EQ(std::wstring(g_viewSettings.GetCustomView(0)), kBeach);
  EXPECT_EQ(view.Layout()->m_skinFile, kBeach);
  EXPECT_FALSE(view.HasCache());
  const std::vector<MSG> posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(posted[0].wParam, 31135u);

  // Past the last file, and outside the skin ids: nothing.
  g_posted.clear();
  EXPECT_FALSE(view.OnViewCommand(0, window_, 34500 + 3, 0));
  EXPECT_FALSE(view.OnViewCommand(0, window_, 45999, 0));
  EXPECT_FALSE(view.OnViewCommand(0, window_, 34499, 0));
  EXPECT_TRUE(Posted().empty());
}

}  // namespace
