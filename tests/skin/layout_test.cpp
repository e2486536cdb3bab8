// The layout container: file names and folders, the tree queries and ancestor setters, nested
// windows and pages, the declared size under ;HIDPI, the debug switches and the skin's fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/nimbrel_options.h"
#include "platform/gdi/gdi.h"
#include "skin/skin_object_nested.h"
#include "skin/skin_view_summary.h"
#include "tests/skin/skin_test_support.h"
#include "weatherdata/weather_forecast.h"

namespace nbtest {
namespace {

// A new name is taken only after its form passes, and a real change marks the layout as not loaded
// and empties its folder, so that the next load derives it again. ".nbc" is part of the current
// name and still refused, which shows that the test of the dot comes before the comparison with
// the current name.
TEST(SkinLayoutFiles, SetSkinFile) {
  const struct {
    const wchar_t* name;
    bool ok;
    const wchar_t* file;  // the file name afterwards
  } cases[] = {
      {L"sky.nbc", true, L"\\skins\\sky.nbc"},            // the current name contains it: nothing changes
      {L"\\skins\\SKY.NBC", false, L"\\skins\\sky.nbc"},  // the extension test is case-sensitive
      {L"\\skins\\a.txt", false, L"\\skins\\sky.nbc"},
      {L"\\skins\\noext", false, L"\\skins\\sky.nbc"},
      {L"a.nbc", false, L"\\skins\\sky.nbc"},  // a dot before index 2
      {L".nbc", false, L"\\skins\\sky.nbc"},
      {L"\\other\\b.xkvdx", true, L"\\other\\b.xkvdx"},
      {nullptr, false, L""},
  };
  // One layout runs through all the rows, so their order matters: each starts with the name the
  // row before left. The null row comes last because it clears the name.
  CSkinLayout layout(nullptr, 0, nullptr);
  ASSERT_TRUE(layout.SetSkinFile(L"\\skins\\sky.nbc", false));
  for (const auto& c : cases) {
    // Set again for each row, since an accepted change resets both.
    layout.m_loaded = 1;
    layout.m_skinFolder = L"\\skins\\";
    EXPECT_EQ(layout.SetSkinFile(c.name, false), c.ok) << (c.name ? plat::WideToUtf8(c.name) : "null");
    EXPECT_EQ(layout.m_skinFile, c.file);
    // The null row empties the name but returns false and does not count as a change: the loaded
    // mark and the folder stay.
    const bool changed = c.ok && std::wstring(c.file) != L"\\skins\\sky.nbc";
    EXPECT_EQ(layout.m_loaded, changed ? 0 : 1);
    EXPECT_EQ(layout.m_skinFolder.IsEmpty(), changed);
  }
}

TEST(SkinLayoutFiles, SetSkinFileCanSwitchTheAncestorsToo) {
  CSkinLayout top(nullptr, 0, nullptr);
  top.SetSkinFile(L"\\skins\\a.nbc", false);
  CSkinLayout child(&top, 0, nullptr);
  // With true the name also goes up to the parent; with false, as for the other child below, the
  // parent keeps what it has.
  EXPECT_TRUE(child.SetSkinFile(L"\\skins\\47002\\b.nbc", true));
  EXPECT_EQ(top.m_skinFile, L"\\skins\\47002\\b.nbc");
  CSkinLayout other(&top, 0, nullptr);
  EXPECT_TRUE(other.SetSkinFile(L"\\skins\\c.nbx", false));
  EXPECT_EQ(top.m_skinFile, L"\\skins\\47002\\b.nbc");
}

TEST(SkinLayoutFiles, TheFolderIsTheFileNameUpToItsLastSeparator) {
  // The folder keeps its closing separator. Even when the result is false the folder is written,
  // with the whole name in it, so the return value alone tells whether a real folder was found.
  const struct {
    const wchar_t* file;
    bool ok;
    const wchar_t* folder;
  } cases[] = {
      {L"\\skins\\47002\\a.nbc", true, L"\\skins\\47002\\"},
      {L"x/y\\z.nbc", true, L"x/y\\"},
      {L"a.nbc", false, L"a.nbc"},      // no folder: the whole name
      {L"\\a.nbc", false, L"\\a.nbc"},  // a separator at index 0 does not count
  };
  for (const auto& c : cases) {
    CSkinLayout layout(nullptr, 0, nullptr);
    EXPECT_EQ(layout.SetSkinDirectoryFromFile(c.file), c.ok) << plat::WideToUtf8(c.file);
    EXPECT_EQ(layout.m_skinFolder, c.folder);
  }
  CSkinLayout layout(nullptr, 0, nullptr);
  EXPECT_FALSE(layout.SetSkinDirectoryFromFile(nullptr));
  CSkinLayout child(&layout, 0, nullptr);
  layout.SetSkinDirectory(L"\\skins\\");
  // Built after the parent's folder was set, because the folder is taken over during construction.
  CSkinLayout page(&layout, 0, nullptr);
  EXPECT_EQ(page.m_skinFolder, L"\\skins\\");  // a child takes its parent's folder
}

TEST(SkinLayoutTree, DepthReferenceSizeAndRootQueries) {
  CSkinLayout top(nullptr, 0, nullptr);
  CSkinLayout child(&top, 0, nullptr);
  CSkinLayout grandchild(&child, 0, nullptr);
  EXPECT_TRUE(top.IsTop());
  EXPECT_FALSE(grandchild.IsTop());
  // The top counts as depth 1.
  EXPECT_EQ(grandchild.GetDepth(), 3);
  EXPECT_EQ(grandchild.GetRoot(), &top);

  int w = 0, h = 0;
  // With no declared width up the chain the answer is -1 and 0, the pair ParseSkinX and ParseSkinY
  // take as no reference size.
  grandchild.GetReferenceSize(&w, &h);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, 0);
  top.m_declaredWidth = 200;
  top.m_declaredHeight = 300;
  grandchild.GetReferenceSize(&w, &h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 300);
  // The nearest ancestor with a declared width supplies both numbers. Taking the height 300 from
  // the top would mix the sizes of two layouts.
  child.m_declaredWidth = 100;  // its height stays 0: the pair is the child's
  grandchild.GetReferenceSize(&w, &h);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 0);

  // The root size is the one the root was loaded with, not its declared 200 by 300.
  top.m_loadWidth = 240;
  top.m_loadHeight = 320;
  grandchild.GetRootSize(&w, &h);
  EXPECT_EQ(w, 240);
  EXPECT_EQ(h, 320);
}

TEST(SkinLayoutTree, SettersReachEveryAncestor) {
  CSkinLayout top(nullptr, 0, nullptr);
  CSkinLayout child(&top, 0, nullptr);
  CSkinLayout grandchild(&child, 0, nullptr);
  grandchild.MarkShowsClock();
  grandchild.MarkHomeSelection();
  // Called on the child, so that the grandchild can be checked below: a mark travels up and does
  // not reach descendants.
  child.MarkSettingsCommand();
  grandchild.ClearIconSetChoice();
  grandchild.SetPressureUnits(3);
  grandchild.SetDeepestNesting(3);
  // Comes after the 3 on purpose; a plain assignment would lower the value again.
  child.SetDeepestNesting(2);
  for (CSkinLayout* l : {&top, &child}) {
    EXPECT_TRUE(l->m_showsClock);
    EXPECT_TRUE(l->m_homeSelectionPresent);
    EXPECT_TRUE(l->m_settingsCommandPresent);
    EXPECT_FALSE(l->m_iconSetChoiceOffered);
    EXPECT_EQ(l->m_pressureUnits, 3);
    EXPECT_EQ(l->m_deepestNesting, 3);  // the deepest wins
  }
  EXPECT_FALSE(grandchild.m_settingsCommandPresent);
  EXPECT_EQ(grandchild.GetRootPressureUnits(), 3);
}

TEST(SkinLayoutTree, ClearTakesTheUsersUnitsOnlyAtTheTop) {
  // The options are global and read while a layout is constructed, so they must be set before top
  // exists.
  g_unitsOptions.TemperatureUnits = 1;
  g_unitsOptions.SpeedUnits = 2;
  CSkinLayout top(nullptr, 0, nullptr);
  CSkinLayout child(&top, 0, nullptr);
  EXPECT_EQ(top.m_temperatureUnits, 1);
  EXPECT_EQ(top.m_speedUnits, 2);
  EXPECT_EQ(child.m_temperatureUnits, 0);
  // Puts the defaults back for later tests. The checks above are EXPECT and not ASSERT, so a
  // failure there does not skip this line.
  g_unitsOptions = CNBUnitsOptions();
}

// Window 1 (y 100) with two pages; the first page holds window 2 with two pages of its own.
class NestedTree : public ::testing::Test {
 protected:
  // The heights are picked so that the tallest page lies deepest: window 2 holds pages of 10 and
  // 200, window 1 pages of 70 and 20. Window 2 is added to page p10_, which window 1 shows at
  // first.
  void SetUp() override {
    top_.m_declaredHeight = 50;
    w1_ = top_.AddNestedWindow(1, 1);
    w1_->m_y = 100;
    p10_ = AddPage(w1_, L"\\p10.nbx", 70);
    p11_ = AddPage(w1_, L"\\p11.nbx", 20);
    w2_ = p10_->AddNestedWindow(2, 1);
    w2_->m_y = 5;
    AddPage(w2_, L"\\p20.nbx", 10);
    AddPage(w2_, L"\\p21.nbx", 200);
  }
  // The page's parent is the layout that owns the window, which lets searches climb from a page to
  // the top. The window takes ownership, and the pointer returned is for looking only; it is null
  // when the page is refused.
  CSkinLayout* AddPage(CSkinObjectNested* window, const wchar_t* file, int height) {
    auto page = std::make_unique<CSkinLayout>(window->m_owner, 0, nullptr);
    page->m_skinFile = file;
    page->m_declaredHeight = height;
    return window->AddPage(std::move(page), false);
  }
  CSkinLayout top_{nullptr, 0, nullptr};
  CSkinObjectNested* w1_ = nullptr;
  CSkinObjectNested* w2_ = nullptr;
  CSkinLayout* p10_ = nullptr;
  CSkinLayout* p11_ = nullptr;
};

TEST_F(NestedTree, FindAndAddWindows) {
  // The search looks at the layout itself and then goes up through its parents.
  EXPECT_EQ(p10_->FindNestedWindow(1), w1_);  // found in an ancestor
  EXPECT_EQ(p10_->FindNestedWindow(2), w2_);
  EXPECT_EQ(top_.FindNestedWindow(2), nullptr);  // never in a descendant
  EXPECT_EQ(w1_->m_owner, &top_);
  EXPECT_EQ(w1_->m_windowId, 1);
}

TEST_F(NestedTree, APageIsRefusedWhenAnExistingPageNameContainsIt) {
  // "p10.nbx" is contained in "\p10.nbx", so the page counts as already there. The comparison is
  // by part of the name, not by equality.
  EXPECT_EQ(AddPage(w1_, L"p10.nbx", 1), nullptr);
  EXPECT_NE(AddPage(w1_, L"\\p12.nbx", 1), nullptr);
  EXPECT_EQ(w1_->m_currentPage, 0);
  auto initial = std::make_unique<CSkinLayout>(&top_, 0, nullptr);
  initial->m_skinFile = L"\\p13.nbx";
  w1_->AddPage(std::move(initial), true);
  // The fourth page accepted, so index 3; the refused one took no place. The true passed to
  // AddPage made it current, while the pages added with false left the current page at 0.
  EXPECT_EQ(w1_->m_currentPage, 3);
  EXPECT_EQ(w1_->AddPage(nullptr, true), nullptr);
}

TEST_F(NestedTree, ContentHeightTakesWindowsAndPagesAndIsCached) {
  // Page 1.0: its window 2 at y 5 with a page of 200: 205. The top: 100 + 205.
  EXPECT_EQ(top_.GetContentHeight(), 305);
  // The declared height changes nothing while a cached value exists. Setting m_contentHeight to -1
  // marks it as not computed, and then the larger of 400 and 305 is taken.
  top_.m_declaredHeight = 400;
  EXPECT_EQ(top_.GetContentHeight(), 305);
  top_.m_contentHeight = -1;
  EXPECT_EQ(top_.GetContentHeight(), 400);
}

TEST_F(NestedTree, SelectNestedPageSearchesThroughTheCurrentPages) {
  // Windows of the layout itself are looked at and then those inside each window's current page,
  // so window 2 can be reached from the top as long as page 0 of window 1 is shown.
  EXPECT_TRUE(top_.SelectNestedPage(2, 1));  // inside page 1.0, the current page of window 1
  EXPECT_EQ(w2_->m_currentPage, 1);
  EXPECT_FALSE(top_.SelectNestedPage(1, 5));  // beyond the pages: unchanged
  EXPECT_EQ(w1_->m_currentPage, 0);
  EXPECT_TRUE(top_.SelectNestedPage(1, 1));
  EXPECT_EQ(w1_->m_currentPage, 1);
  // Window 1 now shows page 1, so the search no longer comes to window 2, which keeps the page
  // chosen earlier.
  EXPECT_FALSE(top_.SelectNestedPage(2, 0));  // window 2 is on a page not shown now
  EXPECT_EQ(w2_->m_currentPage, 1);
}

TEST_F(NestedTree, DeleteObjectsDropsWindowsAndPages) {
  top_.m_hidpi = 1;
  top_.m_highResAtLoad = 1;
  // Fills the cache first; otherwise the -1 below would prove nothing.
  top_.GetContentHeight();
  top_.DeleteObjects();
  EXPECT_TRUE(top_.m_nestedWindows.empty());
  EXPECT_EQ(top_.m_contentHeight, -1);
  EXPECT_EQ(top_.m_hidpi, 0);
  EXPECT_EQ(top_.m_highResAtLoad, 0);
}

// Adds nothing to SkinTest but a suite name; its tests write real skin files and load them.
class SkinLayoutLoad : public SkinTest {};

// ;HIDPI keeps the numbers as written and scales them once, whichever keyword came first.
TEST_F(SkinLayoutLoad, DeclaredSizeUnderHidpi) {
  // With ;HIDPI at 192 dpi the 100 stays, and without it doubles to 200. At 131 dpi, which is not
  // high, ;HIDPI brings 131 down to 96, and a width read before the keyword has to be converted
  // afterwards. A negative width is kept, and a missing height stays 0.
  const struct {
    int dpi;
    const wchar_t* skin;
    int width, height;
  } cases[] = {
      {192, L";WIDTH\n100\n;HEIGHT\n50\n;HIDPI\n;TEXT\nx\n", 100, 50},
      {192, L";HIDPI\n;WIDTH\n100\n;HEIGHT\n50\n;TEXT\nx\n", 100, 50},
      {192, L";WIDTH\n100\n;HEIGHT\n50\n;TEXT\nx\n", 200, 100},
      {131, L";WIDTH\n131\n;HIDPI\n;HEIGHT\n131\n;TEXT\nx\n", 96, 96},
      {96, L";WIDTH\n-5\n;TEXT\nx\n", -5, 0},
  };
  for (const auto& c : cases) {
    // Must come before the load, which is given g_isHighDpi as an argument.
    SetScreen(c.dpi);
    Write("h.nbc", c.skin);
    // A new layout for each row, as the file keeps its name and a used layout could hold on to
    // what it loaded before.
    CSkinLayout layout(nullptr, 0, nullptr);
    layout.SetSkinFile(L"\\skins\\h.nbc", false);
    ASSERT_TRUE(layout.LoadSkin(RECT{0, 0, 480, 640}, g_isHighDpi, false, false, false));
    EXPECT_EQ(layout.m_declaredWidth, c.width) << plat::WideToUtf8(c.skin);
    EXPECT_EQ(layout.m_declaredHeight, c.height) << plat::WideToUtf8(c.skin);
    EXPECT_EQ(layout.m_highResAtLoad, g_isHighDpi ? 1 : 0);
  }
}

// The LoadSkin arguments are kept apart from the ;DEBUG keywords, so that a reload test can
// compare them; either one switches a debug aid on.
TEST_F(SkinLayoutLoad, DebugArgumentsAndKeywordsAreKeptApart) {
  Write("d.nbc", L";DEBUGTO\n;TEXT\nx\n");
  CSkinLayout layout(nullptr, 0, nullptr);
  layout.SetSkinFile(L"\\skins\\d.nbc", false);
  // The second argument after the rectangle asks for the object aid, while the file's ;DEBUGTO
  // asks for text positions. Each sets its own field, and DebugObjects and DebugTextPositions
  // combine the two sources.
  ASSERT_TRUE(layout.LoadSkin(RECT{0, 0, 240, 320}, false, true, false, false));
  EXPECT_EQ(layout.m_loadDebugObjects, 1);
  EXPECT_EQ(layout.m_loadDebugTextPositions, 0);
  EXPECT_EQ(layout.m_debugObjects, 0);
  EXPECT_EQ(layout.m_debugTextPositions, 1);
  EXPECT_TRUE(layout.DebugObjects());
  EXPECT_TRUE(layout.DebugTextPositions());
  EXPECT_FALSE(layout.DebugExtra());
  EXPECT_EQ(layout.m_loadWidth, 240);
  EXPECT_EQ(layout.m_loadHeight, 320);
  EXPECT_EQ(layout.m_lastRect.right, 240);
}

TEST_F(SkinLayoutLoad, PagesAreLoadedWithTheLayoutsDebugSwitches) {
  Write("p.nbx", L";TEXT\nx\n");
  Write("w.nbc", L";DEBUGEX\n;WINDOW-1\n0,0,1,1\n#VOID#\np.nbx\n0,0,10,10\n\n;TEXT\nx\n");
  CSkinLayout layout(nullptr, 0, nullptr);
  LoadInto(&layout, "w.nbc");
  ASSERT_EQ(layout.m_nestedWindows.size(), 1u);
  ASSERT_EQ(layout.m_nestedWindows[0]->m_pages.size(), 1u);
  // The layout's keyword arrives at the page as a load argument, so the page shows the aid
  // although its own file has no debug keyword.
  EXPECT_EQ(layout.m_nestedWindows[0]->m_pages[0]->m_loadDebugExtra, 1);
  EXPECT_EQ(layout.m_nestedWindows[0]->m_pages[0]->m_loadDebugObjects, 0);
}

TEST_F(SkinLayoutLoad, AReloadKeepsTheFolderAndANewFileDerivesItAgain) {
  Write("one/a.nbc", L";TEXT\nx\n");
  Write("two/b.nbc", L";TEXT\ny\n");
  CSkinLayout layout(nullptr, 0, nullptr);
  LoadInto(&layout, "one/a.nbc");
  EXPECT_EQ(layout.m_skinFolder, L"\\skins\\one\\");
  // A folder that no file name would give, so it shows whether the reload wrote to it. The load
  // derives a folder when a new name has emptied it.
  layout.m_skinFolder = L"\\kept\\";  // a reload does not derive it again
  layout.LoadSkin(RECT{0, 0, 240, 320}, false, false, false, false);
  EXPECT_EQ(layout.m_skinFolder, L"\\kept\\");
  LoadInto(&layout, "two/b.nbc");
  EXPECT_EQ(layout.m_skinFolder, L"\\skins\\two\\");
  EXPECT_TRUE(layout.m_loaded);
}

// A skin folder with a TrueType font: registered once however often and by however many top
// layouts it loads, removed when the last layout using it loads another folder's skin.
TEST_F(SkinLayoutLoad, SkinFontsAreRegisteredOnceAndRemovedOnSwitchingFolders) {
  const std::filesystem::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(font)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  Write("fonts/a.nbc", L";TEXT\nx\n");
  Write("fonts/c.nbc", L";TEXT\nz\n");
  Write("plain/b.nbc", L";TEXT\ny\n");
  // The capital extension checks that fonts are found whatever its case. The directory and the
  // junk file beside it must not stop the font from being registered.
  std::filesystem::copy_file(font, root_ / "skins" / "fonts" / "Face.TTF");
  std::filesystem::create_directories(root_ / "skins" / "fonts" / "folder.ttf");
  std::ofstream(root_ / "skins" / "fonts" / "junk.ttf") << "not a font";
  // The count is asked for by the name the font was registered under, which has a doubled
  // separator after the folder.
  const wchar_t* face = L"\\skins\\fonts\\\\Face.TTF";

  {
    CSkinLayout first(nullptr, 0, nullptr);
    LoadInto(&first, "fonts/a.nbc");
    EXPECT_EQ(plat::FontResourceCount(face), 1);
    // A reload must not add a second registration.
    first.LoadSkin(RECT{0, 0, 240, 320}, false, false, false, false);
    LoadInto(&first, "fonts/c.nbc");  // another skin of the same folder
    EXPECT_EQ(plat::FontResourceCount(face), 1);

    CSkinLayout second(nullptr, 0, nullptr);
    LoadInto(&second, "fonts/a.nbc");
    EXPECT_EQ(plat::FontResourceCount(face), 1);

    // Leaving the folder gives up just this layout's share of the font. It is removed when the
    // second layout leaves as well, and loading the folder once more registers it again.
    LoadInto(&first, "plain/b.nbc");
    EXPECT_EQ(plat::FontResourceCount(face), 1);  // the second layout still shows it
    LoadInto(&second, "plain/b.nbc");
    EXPECT_EQ(plat::FontResourceCount(face), 0);

    LoadInto(&second, "fonts/a.nbc");
    EXPECT_EQ(plat::FontResourceCount(face), 1);
  }
  // Checked outside the block, after both destructors have run.
  EXPECT_EQ(plat::FontResourceCount(face), 0);  // destroyed layouts let go of their fonts
  const std::wstring log = ReadLog();
  // One failure for each time the folder's fonts were registered: at the very first load and at
  // the last one, after the removal. The loads between them found the fonts in place and did not
  // try again.
  EXPECT_EQ(Count(log, L"Failed to load custom font \"junk.ttf\" - error"), 2u);
  // A directory is passed over without an attempt to load it, even when its name ends like a
  // font's.
  EXPECT_EQ(Count(log, L"folder.ttf"), 0u);
}

TEST_F(SkinLayoutLoad, ViewSummaryLinesComeFromTheHeadTemplates) {
  CWeatherForecast location;
  CSkinLayout layout(nullptr, 0, nullptr);
  // The old texts reveal whether a call wrote its outputs; with no heading set it returns false
  // and leaves the title as it was.
  CSharedString title = L"old", subtitle = L"old";
  EXPECT_FALSE(FormatViewSummaryLines(&layout, &location, &title, &subtitle));
  EXPECT_EQ(title, L"old");
  layout.m_heading2 = L"second";
  // A null location also gives false, although there is now a heading to format.
  EXPECT_FALSE(FormatViewSummaryLines(&layout, nullptr, &title, &subtitle));
  EXPECT_TRUE(FormatViewSummaryLines(&layout, &location, &title, &subtitle));
  // One heading is enough for success, and then both lines are written: the title, having no
  // template, becomes empty instead of keeping its old text.
  EXPECT_EQ(title, L"");
  EXPECT_EQ(subtitle, L"second");
}

}  // namespace
}  // namespace nbtest
