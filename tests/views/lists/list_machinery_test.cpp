// The owner-drawn list machinery shared by the list views: where keys and stylus input go, the
// header guard, the row pictures (painted once per state, freed at a count change or a header
// change, left blank while the columns are set up or the row's data went), the column set-up
// envelope and the icon size setting.
#include <algorithm>

#include "core/registry_access.h"
#include "tests/views/lists/list_view_fixture.h"
#include "views/nb_console_view_list.h"

namespace viewtest {
namespace {

// Tests the shared list code through a minimal view whose rows carry no data. TestListView fills
// in the required overrides, keeps a log of each row it is asked to paint, and has a switch that
// makes its rows look stale. Messages to the list window go to TestListWndProc, which hands them
// with the global view pointer to the shared subclass procedure. The fixture therefore sets that
// pointer before it creates the list, then sets the columns and paints once, so that each test
// starts with five painted rows.
class TestListView;
// The constructor gives the base class the address of this variable, and the subclass procedure
// passes its value on as the list's former window procedure.
WNDPROC g_testListOldProc = nullptr;
TestListView* g_testListView = nullptr;
LRESULT CALLBACK TestListWndProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

constexpr int kRowHeight = 30;

class TestListView : public CNBConsoleViewList {
 public:
  TestListView()
      : CNBConsoleViewList(ListShape{0x5000840Du, 6, true, false, &TestListWndProc, &g_testListOldProc}) {}
  // Destroying the list here, before the base destructor runs, keeps this class's overrides in
  // force while the window goes.
  ~TestListView() override { DestroyChildList(); }

  bool GetTitle(int, CSharedString&, CSharedString&, bool&, int&, CSharedString&, int&) override {
    return true;
  }
  bool GetTabLabel(CSharedString&) override { return true; }
  bool GetTabIconId(int&) override { return true; }
  void GenerateCache(HINSTANCE, HWND, HDC, const RECT&, int*, bool, CWeatherForecast**, int,
                     CTouchRegionList*) override {}
  bool HasContent(CWeatherForecast*, int) override { return true; }
  // The guard's result is returned as it is: 1 refuses a header change and 0 lets it through.
  LRESULT OnNotify(int, HWND, NMHDR* header) override {
    bool handled = false;
    return GuardHeaderChange(header, true, &handled);
  }
  // The list takes the height from the structure and the view from rowHeight, so both must be
  // given the same value.
  LRESULT OnMeasureItem(int, HWND, MEASUREITEMSTRUCT* measure) override {
    measure->itemHeight = kRowHeight;
    rowHeight = kRowHeight;
    return 1;
  }

  // Stands in for GenerateCache, which is empty here. Setting columnsBuiltFor to 0 matches the
  // mode shown; with another value the rows would stay blank.
  void Make(HWND host, const RECT& rect, int rows) {
    CAutoLock guard(lock);
    CreateList(nullptr, host, rect);
    for (int i = 0; i < rows; ++i) AddRow();
    columnsBuiltFor = 0;
  }
  // Appends at the end, since the current count is the next free index. It takes no lock itself:
  // both callers already hold the view's lock.
  void AddRow() {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(SendMessageW(child, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<LPWSTR>(L"Test");
    SendMessageW(child, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  // Returns the item states one row was painted with, in paint order. A row that was only copied
  // adds nothing.
  std::vector<UINT> PaintedStates(int row) const {
    std::vector<UINT> out;
    for (const auto& p : painted) {
      if (p.first == row) out.push_back(p.second);
    }
    return out;
  }

  // What RowSourceIsCurrent answers. False makes the rows count as stale, as if their data had
  // been reloaded.
  bool current = true;
  // Row number and item state of each PaintRow call, oldest first.
  std::vector<std::pair<int, UINT>> painted;

 protected:
  void CreateList(HINSTANCE instance, HWND parent, const RECT& rect) override {
    CreateListWindow(instance, parent, rect);
  }
  bool HasListData() const override { return true; }
  bool RowSourceIsCurrent(const DRAWITEMSTRUCT&) const override { return current; }
  void PaintRow(HDC, const DRAWITEMSTRUCT& draw, const RECT&) override {
    painted.emplace_back(static_cast<int>(draw.itemID), draw.itemState);
  }
};

LRESULT CALLBACK TestListWndProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  return ListSubclassProc(g_testListView, g_testListOldProc, list, message, wParam, lParam);
}

class ListMachineryTest : public ListViewTest {
 protected:
  void SetUp() override {
    ListViewTest::SetUp();
    view_ = std::make_unique<TestListView>();
    // Set before Make, because the subclass procedure reads this pointer for each message,
    // including those sent while the list is being filled.
    g_testListView = view_.get();
    g_hostView = view_.get();
    view_->Make(host_, viewRect_, 5);
    list_ = view_->ListWindow();
    ASSERT_NE(list_, nullptr);
    SetColumnWidths({60, 60, 60, 60, 0, 0});
    view_->columnsInUse = 4;
    // This first paint fills the row pictures that several tests take as their starting point.
    PaintList(list_);
  }
  void TearDown() override {
    g_hostView = nullptr;
    g_testListView = nullptr;
    view_.reset();
    ListViewTest::TearDown();
  }
  // The flag is raised around the loop because the header guard would otherwise refuse columns at
  // or beyond columnsInUse, and the change would be lost.
  void SetColumnWidths(std::initializer_list<int> widths) {
    view_->settingUpColumns = true;
    int i = 0;
    for (int w : widths) SendMessageW(list_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i++), w);
    view_->settingUpColumns = false;
  }
  // Searches from before the first row; the result is -1 when nothing is selected.
  int Selected() const {
    return static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  }
  std::vector<UINT> PostedMessages() const {
    std::vector<UINT> out;
    for (const MSG& m : g_hostPosted) out.push_back(m.message);
    return out;
  }
  // Calls the view's handler directly with a made-up notification, so the guard can be tested for
  // codes and columns the control would not send here.
  LRESULT Header(UINT code, int column) {
    HDITEMW item{};
    NMHEADERW header{NMHDR{list_, 0, code}, column, 0, &item};
    return view_->OnNotify(0, host_, &header.hdr);
  }

  std::unique_ptr<TestListView> view_;
  HWND list_ = nullptr;
};

TEST_F(ListMachineryTest, KeysReachTheMainWindowOnlyTheViewMovesTheSelection) {
  g_hostPosted.clear();
  SendMessageW(list_, WM_KEYDOWN, VK_DOWN, 1);
  SendMessageW(list_, WM_KEYUP, VK_DOWN, 1);
  SendMessageW(list_, WM_CHAR, L'5', 1);
  plat::win::PumpMessages();
  EXPECT_EQ(PostedMessages(), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, WM_CHAR}));
  EXPECT_EQ(Selected(), -1);  // the list never saw the key
  int item = 0;
  // With nothing selected the first step selects row 0. The next goes to row 1 and the step up
  // returns to 0, while item, which holds the mode, stays 0 throughout.
  EXPECT_TRUE(view_->NavigateDown(&item, 0));
  EXPECT_EQ(Selected(), 0);
  EXPECT_TRUE(view_->NavigateDown(&item, 0));
  EXPECT_TRUE(view_->NavigateUp(&item, 0));
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(item, 0);
}

TEST_F(ListMachineryTest, AReleaseOutsideTheListAfterAPressInsideGoesToTheMainWindowToo) {
  // Screen coordinates, as the injected stylus positions are computed from them.
  RECT bounds{};
  GetWindowRect(list_, &bounds);
  g_hostPosted.clear();
  plat::win::InjectStylus(50, bounds.top + 60, WM_LBUTTONDOWN);
  plat::win::PumpMessages();
  EXPECT_TRUE(view_->tracking);
  EXPECT_EQ(Selected(), 1);  // inside: the list also selects the row under the press
  EXPECT_TRUE(PostedMessages().empty());
  // Ten pixels below the list. The release still ends the tracking the press began, although it
  // falls outside the window.
  plat::win::InjectStylus(50, bounds.bottom + 10, WM_LBUTTONUP);
  plat::win::PumpMessages();
  EXPECT_FALSE(view_->tracking);
  const std::vector<UINT> posted = PostedMessages();
  EXPECT_NE(std::find(posted.begin(), posted.end(), static_cast<UINT>(WM_LBUTTONUP)), posted.end());
}

// One header notification and the guard's answer to it, 0 to allow the change and 1 to refuse it.
struct GuardCase {
  bool settingUp;
  int columnsInUse;
  UINT code;
  int column;
  LRESULT result;
};

TEST_F(ListMachineryTest, TheHeaderGuardAllowsOnlyColumnsInUseExceptWhileSettingUp) {
  // With four columns in use, column 3 is allowed and column 4 refused, for both the ANSI and the
  // Unicode code. With none in use even column 0 is refused, and during set-up column 5 of 4
  // passes.
  const GuardCase cases[] = {
      {false, 4, HDN_ITEMCHANGINGW, 3, 0}, {false, 4, HDN_ITEMCHANGINGW, 4, 1},
      {false, 4, HDN_ITEMCHANGINGA, 4, 1}, {false, 4, HDN_ITEMCHANGINGA, 0, 0},
      {false, 0, HDN_ITEMCHANGINGW, 0, 1}, {true, 4, HDN_ITEMCHANGINGW, 5, 0},
      {true, 0, HDN_ITEMCHANGINGW, 0, 0},
  };
  for (const GuardCase& c : cases) {
    view_->settingUpColumns = c.settingUp;
    view_->columnsInUse = c.columnsInUse;
    EXPECT_EQ(Header(c.code, c.column), c.result)
        << c.settingUp << " " << c.columnsInUse << " " << static_cast<int>(c.code) << " " << c.column;
  }
  // The last case leaves the set-up flag on and no columns in use, so both are put back before the
  // list itself is used.
  view_->settingUpColumns = false;
  view_->columnsInUse = 4;
  // A change made frees the painted rows, so that they are painted again with the new widths.
  ASSERT_GT(view_->PaintedRowCount(), 0);
  EXPECT_EQ(Header(HDN_ITEMCHANGEDW, 1), 0);
  EXPECT_EQ(view_->PaintedRowCount(), 0);
  // The program's own width change of a column beyond those in use is refused the same way.
  EXPECT_FALSE(SendMessageW(list_, LVM_SETCOLUMNWIDTH, 5, 40));
  EXPECT_EQ(SendMessageW(list_, LVM_GETCOLUMNWIDTH, 5, 0), 0);
  EXPECT_TRUE(SendMessageW(list_, LVM_SETCOLUMNWIDTH, 1, 70));
  EXPECT_EQ(SendMessageW(list_, LVM_GETCOLUMNWIDTH, 1, 0), 70);
}

TEST_F(ListMachineryTest, ARowIsPaintedOncePerStateThenOnlyCopied) {
  // Five rows of 30 px fit in the list: each painted once, none selected.
  ASSERT_EQ(view_->RowPaintCount(), 5);
  for (int row = 0; row < 5; ++row) EXPECT_EQ(view_->PaintedStates(row), std::vector<UINT>{0u}) << row;
  PaintList(list_);
  EXPECT_EQ(view_->RowPaintCount(), 5);
  // Selecting row 2 paints its highlighted picture; moving away and back paints nothing more.
  int item = 0;
  // Nothing is selected at first, so three steps end on row 2.
  for (int i = 0; i < 3; ++i) view_->NavigateDown(&item, 0);
  PaintList(list_);
  // The plain picture comes from the fixture's paint and the highlighted one from the paint just
  // made: one entry for each state.
  EXPECT_EQ(view_->PaintedStates(2), (std::vector<UINT>{0u, ODS_SELECTED | ODS_FOCUS}));
  const int afterSelection = view_->RowPaintCount();
  view_->NavigateDown(&item, 0);
  PaintList(list_);
  view_->NavigateUp(&item, 0);
  PaintList(list_);
  // Going down needs row 3 highlighted, which is new, and row 2 plain, which is stored. Going back
  // up finds both pictures stored.
  EXPECT_EQ(view_->RowPaintCount(), afterSelection + 1);  // row 3's highlighted picture only
}

TEST_F(ListMachineryTest, AnItemCountChangeFreesEveryRowBeforeAnyIsPaintedAgain) {
  ASSERT_EQ(view_->RowPaintCount(), 5);
  {
    CAutoLock guard(view_->lock);
    view_->AddRow();
  }
  PaintList(list_);
  // The five old rows are painted again along with the new one, because the stored pictures were
  // dropped when the count changed: 5 + 6 = 11.
  EXPECT_EQ(view_->RowPaintCount(), 5 + 6);
  EXPECT_EQ(view_->rowCache.Length(), 6);
}

TEST_F(ListMachineryTest, ARowAskedForWhileColumnsAreSetUpStaysBlankUntilTheNextPaint) {
  view_->FreeRowCache();
  view_->settingUpColumns = true;
  PaintList(list_);
  EXPECT_EQ(view_->PaintedRowCount(), 0);
  view_->settingUpColumns = false;
  view_->columnsBuiltFor = 1;  // built for another mode than the one shown
  PaintList(list_);
  EXPECT_EQ(view_->PaintedRowCount(), 0);
  view_->columnsBuiltFor = 0;
  PaintList(list_);
  // All five appear without another FreeRowCache, which shows that the blank rows were not stored
  // as finished pictures.
  EXPECT_EQ(view_->PaintedRowCount(), 5);
}

TEST_F(ListMachineryTest, ARowWhoseDataWentPaintsBlankAndMarksTheViewDirty) {
  view_->FreeRowCache();
  view_->SetDirty(false, kChangeEverythingOwn);
  view_->current = false;
  // The paint count is compared with its earlier value because it is a running total that the
  // fixture's first paint has already raised.
  const int before = view_->RowPaintCount();
  PaintList(list_);
  EXPECT_EQ(view_->RowPaintCount(), before);
  EXPECT_EQ(view_->PaintedRowCount(), 0);
  EXPECT_TRUE(view_->IsDirty());
}

TEST_F(ListMachineryTest, TheColumnEnvelopeZeroesUnusedColumnsAndLeavesRoomForTheScrollBar) {
  // Creating this object opens the column set-up and Finish closes it; in between, the header
  // guard lets each width change through.
  CListColumnSetup fits(*view_);
  ASSERT_TRUE(fits.HasList());
  EXPECT_TRUE(view_->settingUpColumns);
  // Five rows of 30 px: they fit 274 px, not 100.
  EXPECT_EQ(fits.Remaining(240, 274, 100), 140);
  EXPECT_EQ(fits.Remaining(240, 100, 100), 140 - GetSystemMetrics(SM_CXVSCROLL));
  fits.Set(0, L"Day", 50);
  // One column in use, 5 as the last column to clear, and mode 3. Columns 1 to 3, which the
  // fixture made 60 px wide, must drop to 0 too.
  fits.Finish(1, 5, 3);
  EXPECT_FALSE(view_->settingUpColumns);
  EXPECT_EQ(view_->columnsInUse, 1);
  EXPECT_EQ(view_->columnsBuiltFor, 3);
  EXPECT_EQ(SendMessageW(list_, LVM_GETCOLUMNWIDTH, 0, 0), 50);
  for (int column = 1; column <= 5; ++column)
    EXPECT_EQ(SendMessageW(list_, LVM_GETCOLUMNWIDTH, column, 0), 0);
  wchar_t title[16] = {};
  LVCOLUMNW read{};
  read.mask = LVCF_TEXT | LVCF_FMT;
  read.pszText = title;
  read.cchTextMax = 16;
  ASSERT_TRUE(SendMessageW(list_, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&read)));
  EXPECT_STREQ(title, L"Day");
  EXPECT_EQ(read.fmt, LVCFMT_CENTER);
}

TEST_F(ListMachineryTest, TheListIconSizeIsStoredAndWrittenAtOnce) {
  EXPECT_TRUE(view_->SetListIconSet(3));
  EXPECT_EQ(view_->GetListIconSet(), 3);
  DWORD stored = 0;
  ASSERT_TRUE(RegReadDword(HKEY_CURRENT_USER, NB_REG_KEY_BREVIX, L"BXSelectedIcons", &stored));
  EXPECT_EQ(stored, 3u);
  EXPECT_TRUE(view_->SetListIconSet(0));
  // The variable still holds 3 from the first read, so a 0 here really comes from the registry:
  // choosing set 0 is written as a value too.
  ASSERT_TRUE(RegReadDword(HKEY_CURRENT_USER, NB_REG_KEY_BREVIX, L"BXSelectedIcons", &stored));
  EXPECT_EQ(stored, 0u);
}

TEST_F(ListMachineryTest, LeavingTheViewDestroysTheList) {
  view_->Deactivate(0);
  EXPECT_EQ(view_->ListWindow(), nullptr);
  // list_ keeps the old handle, which tells a destroyed window from one the view has merely let go
  // of.
  EXPECT_FALSE(IsWindow(list_));
  EXPECT_EQ(view_->font.font, nullptr);
}

}  // namespace
}  // namespace viewtest
