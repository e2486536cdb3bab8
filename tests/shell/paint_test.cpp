// Painting the main window: the bands' rectangles at both resolutions and orientations, the tab
// strip (measured widths, scrolling, touch regions, pixels), the title bar, the update indicator's
// blink phases, and the paint's sequence of view calls, Done button and low-memory release.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/nimbrel_options.h"
#include "core/view_settings.h"
#include "graphics/my_font.h"
#include "graphics/my_hdc.h"
#include "graphics/resource_library.h"
#include "graphics/update_status_icon.h"
#include "shell/layout.h"
#include "shell/tab_strip.h"
#include "shell/title_bar.h"
#include "shell/update_indicator.h"
#include "tests/shell/shell_test_support.h"
#include "weatherdata/weather_forecast.h"

namespace shelltest {
namespace {

// Bits of g_viewSettings.BXViewSettings that the cases combine: the strip itself, captions on the
// tabs, and large icons.
constexpr DWORD kStrip = 0x80000000u;
constexpr DWORD kCaptions = 0x40000000u;
constexpr DWORD kLarge = 0x00000001u;
constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The screen resolution the layout and the drawing read, put back afterwards.
class ScopedDpi {
 public:
  // From 140 dpi on the screen counts as high resolution, so 96 gives false and 192 true. The
  // three globals change together, since layout and drawing read them side by side.
  explicit ScopedDpi(int dpi) : x_(g_dpiX), y_(g_dpiY), high_(g_isHighDpi) {
    g_dpiX = dpi;
    g_dpiY = dpi;
    g_isHighDpi = dpi >= 140;
  }
  // Runs also when a failed ASSERT leaves the test early, so a changed resolution never reaches
  // the next test.
  ~ScopedDpi() {
    g_dpiX = x_;
    g_dpiY = y_;
    g_isHighDpi = high_;
  }

 private:
  int x_, y_;
  bool high_;
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// Gives the probe window default behaviour only. The layout needs a window of a given size, not
// the main window's own handling of messages.
LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// ---- layout ------------------------------------------------------------------------------------

class LayoutTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SetConsoleViewMaker(&MakeFakeView);
    WNDCLASSW probe{};
    probe.lpfnWndProc = &ProbeProc;
    probe.lpszClassName = L"NbLayoutProbe";
    RegisterClassW(&probe);
  }
  // The window goes before its class, because a class can't be unregistered while a window of it
  // exists.
  void TearDown() override {
    if (window_ != nullptr) DestroyWindow(window_);
    DestroyViews();
    UnregisterClassW(L"NbLayoutProbe", nullptr);
    ShellTest::TearDown();
  }
  HWND Probe(int width, int height) {
    if (window_ != nullptr) DestroyWindow(window_);
    // A plain popup has no border or caption, so its client area is exactly width by height and
    // the expected rectangles can be written in those numbers.
    window_ = CreateWindowExW(0, L"NbLayoutProbe", L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                              nullptr, nullptr);
    return window_;
  }
  HWND window_ = nullptr;
};

// The location area is half of what the menu square leaves: (240 - 20) / 2 = 110, so it runs from
// 20 to 130. Landscape needs a ratio above 1.3: 320 / 240 = 1.33 counts, 312 / 240 = 1.3 does not.
// Turning the strip off leaves its rectangle as it was; only the view grows, from 294 down to 320.
TEST_F(LayoutTest, BandsAtBothResolutionsAndOrientations) {
  struct Case {
    const char* what;
    int width, height, dpi;
    DWORD options;
    bool viewWantsStrip, headingBar, fullScreen, noView;
    RECT bar, view, title, menu, location;
    bool landscape;
  };
  const RECT kept{1, 2, 3, 4};  // a title or location rectangle the layout leaves alone
  // clang-format off
  const Case cases[] = {
      {"qvga", 240, 320, 96, kStrip, true, true, false, false,
       {0, 294, 240, 320}, {0, 20, 240, 294}, {0, 0, 240, 20}, {0, 0, 20, 20}, {20, 0, 130, 20}, false},
      {"qvga, large tabs", 240, 320, 96, kStrip | kLarge, true, true, false, false,
       {0, 281, 240, 320}, {0, 20, 240, 281}, {0, 0, 240, 20}, {0, 0, 20, 20}, {20, 0, 130, 20}, false},
      {"qvga landscape", 320, 240, 96, kStrip, true, true, false, false,
       {0, 214, 320, 240}, {0, 16, 320, 214}, {0, 0, 320, 16}, {0, 0, 20, 16}, {20, 0, 170, 16}, true},
      {"exactly 1.3 wide is not landscape", 312, 240, 96, kStrip, true, true, false, false,
       {0, 214, 312, 240}, {0, 20, 312, 214}, {0, 0, 312, 20}, {0, 0, 20, 20}, {20, 0, 166, 20}, false},
      {"vga", 480, 640, 192, kStrip, true, true, false, false,
       {0, 598, 480, 640}, {0, 40, 480, 598}, {0, 0, 480, 40}, {0, 0, 40, 40}, {40, 0, 260, 40}, false},
      {"vga, large tabs", 480, 640, 192, kStrip | kLarge, true, true, false, false,
       {0, 577, 480, 640}, {0, 40, 480, 577}, {0, 0, 480, 40}, {0, 0, 40, 40}, {40, 0, 260, 40}, false},
      {"vga landscape", 640, 480, 192, kStrip, true, true, false, false,
       {0, 438, 640, 480}, {0, 32, 640, 438}, {0, 0, 640, 32}, {0, 0, 40, 32}, {40, 0, 340, 32}, true},
      {"strip option off", 240, 320, 96, 0, true, true, false, false,
       {0, 294, 240, 320}, {0, 20, 240, 320}, {0, 0, 240, 20}, {0, 0, 20, 20}, {20, 0, 130, 20}, false},
      {"the view wants no strip", 240, 320, 96, kStrip, false, true, false, false,
       {0, 294, 240, 320}, {0, 20, 240, 320}, {0, 0, 240, 20}, {0, 0, 20, 20}, {20, 0, 130, 20}, false},
      {"no heading bar", 240, 320, 96, kStrip, true, false, false, false,
       {0, 294, 240, 320}, {0, 0, 240, 294}, {0, 0, 240, 0}, {0, 0, 20, 0}, {20, 0, 130, 0}, false},
      {"full screen", 240, 320, 96, kStrip, true, true, true, false,
       {0, 294, 240, 320}, {0, 0, 240, 294}, kept, {0, 0, 20, 20}, kept, false},
      {"no current view", 240, 320, 96, kStrip, true, true, false, true,
       {0, 294, 240, 320}, {0, 0, 240, 320}, kept, {0, 0, 20, 20}, kept, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to come before CreateViews and CalculateLayout, which run under this resolution. It is
    // restored at the end of each round.
    ScopedDpi dpi(c.dpi);
    HWND window = Probe(c.width, c.height);
    CreateViews(window, L"");
    ASSERT_GT(g_viewCount, 0);
    FakeView* view = Fake(g_views[0]);
    view->showsTabStrip = c.viewWantsStrip;
    view->showsHeadingBar = c.headingBar;
    view->fullScreen = c.fullScreen;
    // 99 lies past the last view, so there is no current view although the list is filled.
    g_curView = c.noView ? 99 : 0;
    g_viewSettings.BXViewSettings = c.options;
    // Seeded with values that no layout gives, so the test can tell "left alone" from "computed
    // again".
    g_titleRect = kept;
    g_locationPopupRect = kept;
    CalculateLayout(window);
    EXPECT_TRUE(SameRect(g_tabStripRect, c.bar)) << Text(g_tabStripRect);
    // The indicator is a square at the strip's left end with the strip's height as its side: a bar
    // from 294 to 320 gives (0, 294, 26, 320).
    EXPECT_TRUE(SameRect(g_indicatorRect, RECT{0, c.bar.top, c.bar.bottom - c.bar.top, c.bar.bottom}))
        << Text(g_indicatorRect);
    EXPECT_TRUE(SameRect(g_tabPopupRect, g_indicatorRect));
    EXPECT_TRUE(SameRect(g_viewRect, c.view)) << Text(g_viewRect);
    EXPECT_TRUE(SameRect(g_titleRect, c.title)) << Text(g_titleRect);
    EXPECT_TRUE(SameRect(g_menuPopupRect, c.menu)) << Text(g_menuPopupRect);
    EXPECT_TRUE(SameRect(g_locationPopupRect, c.location)) << Text(g_locationPopupRect);
    EXPECT_EQ(g_landscape, c.landscape);
    // Puts a valid index back, so the 99 of the last case doesn't outlive the loop.
    g_curView = 0;
  }
}

// ---- tab strip ---------------------------------------------------------------------------------

// A strip over views of its own, drawn into a memory DC as wide as a qvga screen.
class TabStripTest : public ::testing::Test {
 protected:
  // This fixture doesn't build on ShellTest, so it saves and restores the globals it changes.
  // Location 0 is the one the tests name in noContentFor.
  void SetUp() override {
    saved_ = g_viewSettings.BXViewSettings;
    savedCity_ = g_CurrentSelectedCity;
    g_CurrentSelectedCity = 0;
    g_viewSettings.BXViewSettings = kStrip;
  }
  void TearDown() override {
    g_viewSettings.BXViewSettings = saved_;
    g_CurrentSelectedCity = savedCity_;
  }
  // n views with these labels (or "Tab"), widths unmeasured.
  void MakeViews(int n, const std::vector<std::wstring>& labels = {}) {
    // The strip keeps plain pointers to the views and views_ owns them, so both are replaced
    // together and nothing may be drawn in between.
    views_.clear();
    strip_ = std::make_unique<CNBTabStrip>();
    for (int i = 0; i < n; ++i) {
      views_.push_back(std::make_unique<FakeView>(kViewKindMetar));
      views_.back()->tabLabel = i < static_cast<int>(labels.size()) ? labels[static_cast<size_t>(i)] : L"Tab";
      strip_->views[i] = views_.back().get();
    }
    strip_->count = n;
    // Keeps a square at the left end free for the indicator, so the first tab starts at x 26.
    strip_->inset = kHeight;
  }
  void Draw(int selected, int width = kWidth) {
    // The target is kept while the width stays the same, so a later Draw paints over the pixels of
    // the earlier one.
    if (!target_ || target_->width != width) target_ = std::make_unique<TMyHdc>(nullptr, width, kHeight);
    // The strip only adds regions; clearing first makes the count that of this one drawing.
    regions_.Clear();
    strip_->Draw(nullptr, target_->hdc, RECT{0, 0, width, kHeight}, selected, &location_, &regions_);
  }
  // Measures the caption with the same font code and weight as the strip, so the expected widths
  // hold whichever font is installed.
  int CaptionWidth(const wchar_t* text, float code) {
    TMyHdc dc(nullptr, 10, 10);
    TMyFont font(dc.hdc, code, 400);
    RECT box{0, 0, 200, 26};
    DrawTextW(dc.hdc, text, -1, &box, DT_SINGLELINE | DT_CALCRECT);
    return box.right - box.left;
  }
  COLORREF Pixel(int x, int y) { return GetPixel(target_->hdc, x, y); }

  static constexpr int kWidth = 240;
  static constexpr int kHeight = 26;
  // Holds 96 dpi for the whole test. A test that needs another value nests its own ScopedDpi,
  // which falls back to this one.
  ScopedDpi dpi_{96};
  DWORD saved_ = 0;
  int savedCity_ = -1;
  CWeatherForecast location_;
  // Declared before strip_, so it is destroyed after it and the strip's pointers stay valid until
  // the strip is gone.
  std::vector<std::unique_ptr<FakeView>> views_;
  std::unique_ptr<CNBTabStrip> strip_;
  std::unique_ptr<TMyHdc> target_;
  CTouchRegionList regions_;
};

TEST_F(TabStripTest, MeasuredWidthsByCaptionsSizeAndResolution) {
  struct Case {
    const char* what;
    DWORD options;
    int dpi;
    const wchar_t* caption;
    // Where extra is 0 or more the width follows the caption: at 96 dpi "Maps" beside the icon
    // takes its own width + 4 + 23. With -1 the fixed iconOnly width applies, as for a caption too
    // short to widen a large tab.
    int extra;  // expected width beyond the caption's own (-1: the caption does not count)
    int iconOnly;
  };
  const Case cases[] = {
      {"icon only", 0, 96, L"Maps", -1, 25},
      {"icon only, high resolution", 0, 192, L"Maps", -1, 38},
      {"large icon only", kLarge, 96, L"Maps", -1, 46},
      {"large icon only, high resolution", kLarge, 192, L"Maps", -1, 68},
      {"caption beside the icon", kCaptions, 96, L"Maps", 4 + 23, 0},
      {"caption beside the icon, high resolution", kCaptions, 192, L"Maps", 8 + 34, 0},
      {"short caption below a large icon", kCaptions | kLarge, 96, L"M", -1, 46},
      {"long caption below a large icon", kCaptions | kLarge, 96, L"All the places there are", 4 + 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedDpi dpi(c.dpi);
    g_viewSettings.BXViewSettings = kStrip | c.options;
    MakeViews(1);
    const float code = c.dpi >= 140 ? -7.0f : -8.0f;
    TMyHdc dc(nullptr, 10, 10);
    TMyFont font(dc.hdc, code, 400);
    strip_->MeasureTab(dc.hdc, 0, c.caption, c.dpi >= 140);
    const int expected = c.extra >= 0 ? CaptionWidth(c.caption, code) + c.extra : c.iconOnly;
    EXPECT_EQ(strip_->widths[0], expected);
    // A width already measured isn't measured again, even for another caption. This is why a
    // change of options has to drop the strip.
    strip_->MeasureTab(dc.hdc, 0, L"another caption", c.dpi >= 140);  // measured once
    EXPECT_EQ(strip_->widths[0], expected);
  }
}

// Tab 5 of 10 starts at 26 + 5 * 25 = 151. Scrolling by one tab leaves it at 126, still past the
// middle at 120; a second would put it at 101, so the offset is 25. Tab 8 starts at 226 and would
// allow 100, but the bitmap is 276 wide and stops the scroll at 276 - 240 - 2 = 34.
TEST_F(TabStripTest, TheSelectedTabScrollsIntoView) {
  struct Case {
    const char* what;
    int tabs;
    int selected;
    std::vector<int> noContent;
    int offset;
  };
  // Tabs of 25 px after an inset of 26 px on a 240-px strip.
  const Case cases[] = {
      {"the first tab", 10, 0, {}, 0},
      {"the last tab ends past the strip's right end", 10, 9, {}, 225 + 25 + 26 - 240 - 2},
      {"a middle tab: tabs before it leave while it stays past the middle", 10, 5, {}, 25},
      {"near the end the strip stops at the bitmap's end", 10, 8, {}, 276 - 240 - 2},
      {"a tab without content takes no room", 10, 9, {1}, 200 + 25 + 26 - 240 - 2},
      {"few tabs never scroll", 3, 2, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeViews(c.tabs);
    // 0 is the selected location, so these tabs count as unusable: they get neither width nor
    // region.
    for (int index : c.noContent) views_[static_cast<size_t>(index)]->noContentFor = {0};
    Draw(c.selected);
    EXPECT_EQ(strip_->drawnOffset, c.offset);
    EXPECT_EQ(strip_->scrollOffset, c.offset);
    ASSERT_NE(strip_->bitmap, nullptr);
    // The bitmap is never narrower than the strip: ten tabs give 26 + 250 = 276, three would give
    // 101 and get 240.
    EXPECT_EQ(strip_->bitmap->width,
              std::max(kWidth, 26 + 25 * (c.tabs - static_cast<int>(c.noContent.size()))));
  }
}

TEST_F(TabStripTest, AWideTabBeforeTheSelectedOneNeverScrollsPastTheBitmapsEnd) {
  g_viewSettings.BXViewSettings = kStrip | kCaptions;
  MakeViews(4, {L"a", L"A caption as long as half the strip", L"b", L"c"});
  Draw(2);
  // Makes sure the case is the intended one: the scroll moves by whole tabs, and only a tab this
  // wide can carry it past the end in a single step.
  ASSERT_GE(strip_->widths[1], kWidth / 2);
  EXPECT_EQ(strip_->drawnOffset, strip_->bitmap->width - kWidth - 2);
  // The strip's right end still shows the strip, not what was under it.
  EXPECT_EQ(Pixel(kWidth - 1, kHeight - 2), kGrey);
}

TEST_F(TabStripTest, EveryUsableTabButTheSelectedOneGetsARegion) {
  MakeViews(10);
  views_[3]->noContentFor = {0};
  Draw(5);
  // Ten tabs less the one without content and the selected one, which needs no region because it
  // is already shown.
  ASSERT_EQ(regions_.GetCount(), 8);
  // Regions lie where the tabs are drawn, so the scroll offset is taken off the inset. Tab 3 adds
  // nothing to x, while the selected tab 5 adds its 25 px but has no region.
  int x = 26 - strip_->drawnOffset;
  int region = 0;
  for (int tab = 0; tab < 10; ++tab) {
    if (tab == 3) continue;
    if (tab != 5) {
      const CTouchRegion* r = regions_.GetAt(region++);
      SCOPED_TRACE(tab);
      EXPECT_EQ(r->tab, tab);
      EXPECT_EQ(r->type, 0);
      EXPECT_EQ(r->object, -1);
      EXPECT_EQ(r->location, 0);
      EXPECT_EQ(r->sub, 0);
      EXPECT_TRUE(r->primary);
      EXPECT_FALSE(r->flag);
      EXPECT_TRUE(SameRect(r->rect, RECT{x, 0, x + 25, kHeight})) << Text(r->rect);
    }
    x += 25;
  }
}

TEST_F(TabStripTest, GreyStripWhiteSelectedTabBlackLines) {
  MakeViews(3);
  Draw(1);
  // Inset 26: the indicator's line at x 25, then tabs of 25 px whose right lines are at 50 and 75.
  EXPECT_EQ(Pixel(200, 13), kGrey);
  // The line along the top breaks only at the selected tab, which is white up to row 0 in the
  // checks below.
  EXPECT_EQ(Pixel(200, 0), kBlack);  // the top line
  EXPECT_EQ(Pixel(25, 13), kBlack);
  EXPECT_EQ(Pixel(50, 13), kBlack);
  EXPECT_EQ(Pixel(75, 13), kBlack);
  EXPECT_EQ(Pixel(40, 24), kGrey);   // tab 0
  EXPECT_EQ(Pixel(52, 24), kWhite);  // tab 1, selected: open at the top too
  EXPECT_EQ(Pixel(52, 0), kWhite);
  EXPECT_EQ(Pixel(80, 24), kGrey);
}

TEST_F(TabStripTest, OnAHighResolutionScreenTheTopLineIsOneRowDown) {
  ScopedDpi dpi(192);
  MakeViews(3);
  // MakeViews sets the inset for a 26-px strip, so it is replaced after that call. The Draw helper
  // has the same fixed height, so the strip is drawn directly here.
  strip_->inset = 42;
  target_ = std::make_unique<TMyHdc>(nullptr, 480, 42);
  strip_->Draw(nullptr, target_->hdc, RECT{0, 0, 480, 42}, 0, &location_, &regions_);
  EXPECT_EQ(Pixel(400, 1), kBlack);
  EXPECT_EQ(Pixel(400, 3), kGrey);
}

TEST_F(TabStripTest, ANewSelectionOrStripSizeRebuildsTheBitmapButKeepsTheWidths) {
  MakeViews(3);
  Draw(0);
  const TMyHdc* first = strip_->bitmap;
  Draw(0);
  // The same pointer means that nothing was rebuilt when selection and size stayed the same.
  EXPECT_EQ(strip_->bitmap, first);
  // 40 is not what measuring would give, so it survives the rebuild only if the stored widths are
  // reused.
  strip_->widths[1] = 40;  // a measured width stays
  Draw(1);
  EXPECT_EQ(strip_->builtFor, 1);
  EXPECT_EQ(strip_->widths[1], 40);
  // The selection is unchanged here, so the wider strip alone causes the rebuild.
  Draw(1, 300);
  EXPECT_EQ(strip_->bitmap->width, 300);
}

TEST_F(TabStripTest, TabsShowTheirPicturesFromTheGraphicsLibrary) {
  const std::filesystem::path root = nbsupport::MakeTestDeviceRoot("nb_tab_pictures");
  const std::filesystem::path install = root / "program files/qorv/nimbrel";
  std::filesystem::create_directories(install);
  std::filesystem::copy_file(NB_TEST_GRAPHICS_LIBRARY_QVGA, install / "NBResQVGA.dll");
  // Drops a library loaded earlier, so the next drawing has to load the one just copied into the
  // test root.
  UnloadGraphicsResource();
  MakeViews(2);
  // Only tab 0 has a picture, and tab 1 is the selected one. Tab 0 therefore stays on grey, and
  // any other colour in its icon box comes from the picture.
  views_[0]->tabIconId = 123;
  Draw(1);
  // The icon box of tab 0 is (29, 3)-(46, 23): something other than the strip's grey is in it.
  int drawn = 0;
  for (int y = 3; y < 23; ++y) {
    for (int x = 29; x < 46; ++x) drawn += Pixel(x, y) != kGrey ? 1 : 0;
  }
  EXPECT_GT(drawn, 20);
  // The library is released before the directory that holds its file is removed.
  UnloadGraphicsResource();
  nbsupport::RemoveTestDeviceRoot(root);
}

// ---- the window's paint ------------------------------------------------------------------------

class PaintTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SetConsoleViewMaker(&MakeFakeView);
    // Set before the window starts, so the very first paint already has a strip. At least four
    // views are needed, because the low-memory test looks at views 0 to 3.
    g_viewSettings.BXViewSettings |= kStrip;
    LoadLocations();
    StartWindow();
    ASSERT_NE(g_hWnd, nullptr);
    ASSERT_GT(g_viewCount, 3);
  }
  void TearDown() override {
    // Goes first, so faked memory figures from a test that ended early don't reach the teardown or
    // the next test.
    SetMemoryStatusReader(nullptr);
    ShellTest::TearDown();
  }
  static FakeView* View(int index) { return Fake(g_views[index]); }
  static void Repaint() {
    // Invalidating only marks the window; the pump delivers the paint, so the results can be read
    // as soon as Repaint returns.
    InvalidateRect(g_hWnd, nullptr, FALSE);
    plat::win::PumpMessages();
  }
  static std::vector<std::string> CallsSince(FakeView* view) { return view->Calls(); }
  static std::uint32_t ClientPixel(int x, int y) {
    POINT p{x, y};
    // The pixels are read from the screen, so the point is moved by the window's position first.
    ClientToScreen(g_hWnd, &p);
    return plat::win::ScreenPixel(p.x, p.y);
  }
};

TEST_F(PaintTest, ATabSwitchSavesAndLeavesTheOldViewBeforeTheNewOneComesInAndPaints) {
  const int before = g_curView;
  for (int i = 0; i < g_viewCount; ++i) View(i)->ClearCalls();
  // Setting the index is all a tab switch takes. The paint compares it with g_lastPaintedView and
  // makes the calls for leaving and entering.
  g_curView = before + 1;
  Repaint();
  EXPECT_EQ(View(before)->Calls(), (std::vector<std::string>{"SaveState", "Deactivate(0)"}));
  std::vector<std::string> calls = View(before + 1)->Calls();
  // How often and when the view is marked dirty is not part of this order, so those calls are
  // dropped before the comparison.
  calls.erase(
      std::remove_if(calls.begin(), calls.end(), [](const std::string& c) { return c == "SetDirty(0,-2)"; }),
      calls.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"Activate(0)", "GenerateCache(1)", "Paint(0)"}));
  EXPECT_EQ(g_lastPaintedView, before + 1);
  // The same view again: no switch, only the cache check and the paint.
  View(before + 1)->ClearCalls();
  Repaint();
  EXPECT_EQ(View(before + 1)->Count("Activate"), 0);
  EXPECT_EQ(View(before + 1)->Count("Paint"), 1);
}

TEST_F(PaintTest, TheTitleBackBufferLivesUntilTheViewChanges) {
  Repaint();
  const TMyHdc* buffer = g_backBuffer;
  ASSERT_NE(buffer, nullptr);
  Repaint();
  EXPECT_EQ(g_backBuffer, buffer);
  g_curView = g_curView + 1;
  Repaint();
  EXPECT_EQ(g_lastPaintedView, g_curView.load());
  // Only its existence is checked: a new buffer may get the address of the old one, so comparing
  // the pointers would prove nothing.
  EXPECT_NE(g_backBuffer, nullptr);
}

TEST_F(PaintTest, TheDoneButtonFollowsTheCurrentView) {
  // Set on the neighbouring view first, so the first repaint shows that only the current view's
  // wish counts.
  View(g_curView + 1)->showsDoneButton = true;
  Repaint();
  EXPECT_FALSE(g_doneButtonShown);
  g_curView = g_curView + 1;
  Repaint();
  EXPECT_TRUE(g_doneButtonShown);
  g_curView = g_curView - 1;
  Repaint();
  EXPECT_FALSE(g_doneButtonShown);
}

TEST_F(PaintTest, TheTabStripRegisterstheOtherTabsAndLeavesRoomForTheIndicator) {
  Repaint();
  ASSERT_NE(g_tabStrip, nullptr);
  EXPECT_EQ(g_tabStrip->count, g_viewCount.load());
  EXPECT_EQ(g_tabStrip->inset, g_tabStripRect.bottom - g_tabStripRect.top);
  // The selected tab has no region, and these fake views all have content, which leaves one fewer
  // than the views.
  EXPECT_EQ(g_mainTouchRegions.GetCount(), g_viewCount - 1);
  // The icon starts one row below the strip's top line and ends one column before the inset, where
  // the indicator's vertical line is drawn. Painting it therefore never rubs out either line.
  EXPECT_TRUE(SameRect(g_statusIconRect,
                       RECT{0, g_tabStripRect.top + 1, g_tabStrip->inset - 1, g_tabStripRect.bottom}));
  // Without the option there is neither strip nor regions, and the view reaches the bottom.
  g_viewSettings.BXViewSettings &= ~kStrip;
  // The strip made under the old option is dropped by hand; the repaint must then not build
  // another.
  DeleteTabStrip();
  Repaint();
  EXPECT_EQ(g_tabStrip, nullptr);
  EXPECT_EQ(g_mainTouchRegions.GetCount(), 0);
  RECT client{};
  GetClientRect(g_hWnd, &client);
  EXPECT_EQ(g_viewRect.bottom, client.bottom);
}

TEST_F(PaintTest, RebuildingTheViewsDropsTheStripThatPointsAtThem) {
  Repaint();
  ASSERT_NE(g_tabStrip, nullptr);
  CreateViews(g_hWnd, L"");
  // Checked before any repaint: the strip's pointers are stale as soon as the old views are gone,
  // so CreateViews itself has to drop it.
  EXPECT_EQ(g_tabStrip, nullptr);
  Repaint();
  ASSERT_NE(g_tabStrip, nullptr);
  for (int i = 0; i < g_tabStrip->count; ++i) EXPECT_EQ(g_tabStrip->views[i], g_views[i]) << i;
}

TEST_F(PaintTest, TheIndicatorBlinksOverTheStripsBackgroundAndReusesItsPicture) {
  const std::filesystem::path install = root_ / "program files/qorv/nimbrel";
  std::filesystem::create_directories(install);
  std::filesystem::copy_file(NB_TEST_GRAPHICS_LIBRARY_QVGA, install / "NBResQVGA.dll");
  UnloadGraphicsResource();
  // Counts the pixels in the icon's rectangle that differ from the strip's grey; 0 means only the
  // background shows. 0xC0C0C0 has equal parts, so the order of the colour bytes doesn't matter.
  const auto iconPixels = [] {
    int coloured = 0;
    for (int y = g_statusIconRect.top; y < g_statusIconRect.bottom; ++y) {
      for (int x = g_statusIconRect.left; x < g_statusIconRect.right; ++x)
        coloured += ClientPixel(x, y) != 0xC0C0C0u ? 1 : 0;
    }
    return coloured;
  };
  g_updateIndicatorState = 1;
  Repaint();
  EXPECT_EQ(g_lastIndicatorState, 1);
  const TMyHdc* lit = g_updateIndicatorCache;
  ASSERT_NE(lit, nullptr);
  EXPECT_GT(iconPixels(), 30);

  g_updateIndicatorState = 2;  // dark phase: the strip shows through, the lit picture is kept
  Repaint();
  EXPECT_EQ(iconPixels(), 0);
  EXPECT_EQ(g_updateIndicatorCache, lit);
  // Stays 1, because the dark phase draws no picture of its own and so doesn't replace the one
  // recorded.
  EXPECT_EQ(g_lastIndicatorState, 1);

  g_updateIndicatorState = 1;
  Repaint();
  // The same pointer shows that the lit phase copies the kept picture instead of loading the icon
  // again on each blink.
  EXPECT_EQ(g_updateIndicatorCache, lit);
  EXPECT_GT(iconPixels(), 30);

  g_updateIndicatorState = 0;  // idle: the up-to-date icon
  Repaint();
  EXPECT_EQ(g_lastIndicatorState, 0);
  EXPECT_GT(iconPixels(), 30);
  UnloadGraphicsResource();
}

// The limit itself counts as low, for physical and virtual memory alike. Memory is read again
// before each release: in the last case two low reads release views 0 and 1, and the third reports
// 64 MB, which spares view 3.
TEST_F(PaintTest, LowMemoryReleasesHiddenViewsLowestFirstUntilThereIsEnough) {
  struct Case {
    const char* what;
    SIZE_T physical;
    SIZE_T virtualBytes;
    // 100 is more than the number of reads in one paint, so memory stays low throughout and every
    // checked view but the current one is released.
    int lowReads;  // reads that report these figures before memory is plenty again
    std::vector<bool> released;
  };
  // View 2 is on screen and keeps its caches even when memory stays low.
  const int current = 2;
  const SIZE_T four = kLowMemoryBytes;
  const Case cases[] = {
      {"plenty", four + 1, four + 1, 0, {false, false, false, false}},
      {"exactly 4 MB physical is low", four, four + 1, 100, {true, true, false, true}},
      {"exactly 4 MB virtual is low", four + 1, four, 100, {true, true, false, true}},
      {"enough again after two views", 0, 0, 2, {true, true, false, false}},
  };
  // Static, because the reader is a function without captures and can reach the case's figures
  // only this way.
  static int lowReads = 0;
  static SIZE_T physical = 0, virtualBytes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lowReads = c.lowReads;
    physical = c.physical;
    virtualBytes = c.virtualBytes;
    SetMemoryStatusReader([](MEMORYSTATUS* status) {
      // Each read uses up one low answer; once the counter reaches 0 the reads report plenty.
      const bool low = lowReads-- > 0;
      status->dwAvailPhys = low ? physical : SIZE_T{64} << 20;
      status->dwAvailVirtual = low ? virtualBytes : SIZE_T{64} << 20;
    });
    g_curView = current;
    // Clears the calls of earlier cases, so the counts below belong to this paint alone.
    for (int i = 0; i < g_viewCount; ++i) View(i)->ClearCalls();
    Repaint();
    // Removed before the checks, so no later paint runs on the faked figures.
    SetMemoryStatusReader(nullptr);
    for (size_t i = 0; i < c.released.size(); ++i)
      EXPECT_EQ(View(static_cast<int>(i))->Count("ReleaseCaches"), c.released[i] ? 1 : 0) << i;
  }
}

TEST_F(PaintTest, ATitleBarShowsTheTitleLeftAndCutsALongSubtitleAtTheRight) {
  FakeView* view = View(g_curView);
  view->titleText = L"Title";
  view->subtitleText = L"A subtitle far too long to fit beside the title in this bar";
  TMyHdc bar(nullptr, 240, 20);
  ASSERT_TRUE(DrawTitleBar(bar.hdc, RECT{0, 0, 240, 20}));
  int titleWidth = 0;
  {
    // Measures the title in the bold font the bar is expected to use, so the columns checked below
    // fit whichever font is installed.
    TMyFont font(bar.hdc, -8, 700);
    RECT box{0, 0, 1000, 1000};
    DrawTextW(bar.hdc, L"Title", -1, &box, DT_SINGLELINE | DT_CALCRECT);
    titleWidth = box.right;
  }
  const auto darkInColumn = [&](int x) {
    // Stops at row 17, because the separator line at the bottom would make every column look dark.
    for (int y = 0; y < 18; ++y) {
      const COLORREF p = GetPixel(bar.hdc, x, y);
      if (GetRValue(p) < 128 && GetGValue(p) < 128 && GetBValue(p) < 128) return true;
    }
    return false;
  };
  // The title from x 4; the subtitle begins 10 px after it and runs off the right end.
  EXPECT_TRUE(darkInColumn(5));
  // Covers the 9 columns between title and subtitle, which must hold no text from either.
  for (int x = 4 + titleWidth + 1; x < 4 + titleWidth + 10; ++x) EXPECT_FALSE(darkInColumn(x)) << x;
  bool subtitle = false;
  // Looks at 6 columns rather than one, because the first letter may leave some space at its left
  // edge.
  for (int x = 4 + titleWidth + 10; x < 4 + titleWidth + 16; ++x) subtitle = subtitle || darkInColumn(x);
  EXPECT_TRUE(subtitle);
  // Text this near the right end shows that the long subtitle is cut at the edge and not dropped
  // or moved.
  EXPECT_TRUE(darkInColumn(237));
  // White bar, and the separator line in its last row.
  EXPECT_EQ(GetPixel(bar.hdc, 230, 2), kWhite);
  EXPECT_NE(GetPixel(bar.hdc, 230, 19), kWhite);
}

TEST_F(PaintTest, AShortSubtitleSitsAtTheRightAndAViewWithoutTitleDrawsNothing) {
  FakeView* view = View(g_curView);
  view->subtitleText = L"12:30";
  view->titleShowsTime = true;
  // The bitmap starts out nearly black, so a column that the title bar failed to fill would count
  // as dark below and push lastDark past its limit.
  TMyHdc bar(nullptr, 240, 20, true, RGB(1, 2, 3));
  ASSERT_TRUE(DrawTitleBar(bar.hdc, RECT{0, 0, 240, 20}));
  EXPECT_TRUE(g_titleShowsTime);
  int lastDark = 0;
  for (int x = 0; x < 240; ++x) {
    for (int y = 0; y < 18; ++y) {
      if (GetRValue(GetPixel(bar.hdc, x, y)) < 128) lastDark = x;
    }
  }
  // The text ends a few pixels before the edge at 240: its last dark column lies between 230 and
  // 235.
  EXPECT_GE(lastDark, 230);
  EXPECT_LT(lastDark, 236);

  view->givesTitle = false;
  TMyHdc untouched(nullptr, 240, 20, true, RGB(1, 2, 3));
  EXPECT_FALSE(DrawTitleBar(untouched.hdc, RECT{0, 0, 240, 20}));
  // It was true after the first drawing, so this shows that a view without a title clears the flag
  // too.
  EXPECT_FALSE(g_titleShowsTime);
  // The fill colour is still there, so the bar was left untouched and not merely painted blank.
  EXPECT_EQ(GetPixel(untouched.hdc, 100, 10), RGB(1, 2, 3));
}

}  // namespace
}  // namespace shelltest
