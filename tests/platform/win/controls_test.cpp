// The report list view, its header and the owner-drawn list box.
#include "platform/win/controls.h"

#include <algorithm>

#include "tests/platform/win/win_test_support.h"

using namespace nbtest;
using plat::win::InjectStylus;
using plat::win::PumpMessages;

namespace {

// A copy of what each WM_DRAWITEM carried, because the structure behind lParam belongs to the
// sender and is only good during the message.
struct Drawn {
  UINT type, item, state;
  RECT rect;
};
std::vector<Drawn> g_drawn;
std::vector<UINT> g_notes;     // WM_NOTIFY codes
// Filled only for header changes and LVN_ITEMCHANGED, so its indexes don't line up with those of
// g_notes.
std::vector<int> g_noteItems;  // their items
// The raw wParam: control id in the low word, notification code in the high word.
std::vector<WPARAM> g_commands;
int g_refuseFrom = 1000;  // header changes of columns from this index on are refused
// SetUp doesn't reset this one; a test that changes it puts 30 back itself.
UINT g_rowHeight = 30;

// Plays the parent that owner-drawn controls depend on: it supplies row heights, paints rows, may
// veto header changes, and logs what it receives in the globals above for the tests to read.
LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = g_rowHeight;
      return TRUE;
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      g_drawn.push_back(Drawn{d->CtlType, d->itemID, d->itemState, d->rcItem});
      // Blue marks the focused row and green the others, so a screen pixel tells whether this
      // paint arrived and in which state.
      HBRUSH b = CreateSolidBrush(d->itemState & ODS_FOCUS ? RGB(0, 0, 200) : RGB(0, 200, 0));
      FillRect(d->hDC, &d->rcItem, b);
      DeleteObject(b);
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* n = reinterpret_cast<NMHDR*>(l);
      g_notes.push_back(n->code);
      if (n->code == HDN_ITEMCHANGINGW || n->code == HDN_ITEMCHANGEDW) {
        int item = reinterpret_cast<NMHEADERW*>(l)->iItem;
        g_noteItems.push_back(item);
        // A nonzero answer forbids the change. The ITEMCHANGED notice that follows an accepted
        // change can't be refused.
        if (n->code == HDN_ITEMCHANGINGW) return item >= g_refuseFrom ? 1 : 0;
      }
      if (n->code == LVN_ITEMCHANGED) g_noteItems.push_back(reinterpret_cast<NMLISTVIEW*>(l)->iItem);
      return 0;
    }
    case WM_COMMAND:
      g_commands.push_back(w);
      return 0;
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

class ControlsTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    // Window classes last for the whole process while each test gets a new fixture object, so
    // registration happens once.
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = OwnerProc;
      wc.lpszClassName = L"Owner";
      RegisterClassW(&wc);
      registered = true;
    }
    g_drawn.clear();
    g_notes.clear();
    g_noteItems.clear();
    g_commands.clear();
    g_refuseFrom = 1000;
    owner_ = Make(L"Owner");
  }
  // The forecast views' list: report, single selection, owner-drawn rows, no sort header.
  HWND MakeList(DWORD extra = 0) {
    // The tests' row arithmetic rests on the 268 px height. Styles in extra are added to the fixed
    // ones, and the menu argument carries the child id, 7.
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", 0x5000840Du | extra, 0, 0, 240, 268, owner_,
                                reinterpret_cast<HMENU>(7), nullptr, nullptr);
    windows_.push_back(list);
    return list;
  }
  // Returns rows in drawing order, repeats included. 0xFFFF accepts any state; another value must
  // match exactly, so a row with more bits set than asked for is left out.
  std::vector<UINT> DrawnItems(UINT state = 0xFFFF) {
    std::vector<UINT> out;
    for (auto& d : g_drawn)
      if (state == 0xFFFF || d.state == state) out.push_back(d.item);
    return out;
  }
  HWND owner_ = nullptr;
};

TEST_F(ControlsTest, OwnerDrawnReportRowsAskTheParent) {
  HWND list = MakeList();
  ASSERT_NE(list, nullptr);
  LVCOLUMNW col{
      LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM, LVCFMT_LEFT, 100, const_cast<LPWSTR>(L"Day"), 0, 0};
  EXPECT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col)), 0);
  for (int i = 0; i < 20; ++i) {
    LVITEMW item{LVIF_PARAM, i, 0, 0, 0, nullptr, 0, 0, 100 + i};
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 20);
  // Painting is done while messages are pumped, so g_drawn is read only after this.
  PumpMessages();
  // 268 px less the 20-px header: rows 0 to 8 are (partly) visible at 30 px each.
  EXPECT_EQ(DrawnItems(), (std::vector<UINT>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_FALSE(g_drawn.empty());
  EXPECT_EQ(g_drawn[0].type, static_cast<UINT>(ODT_LISTVIEW));
  EXPECT_EQ(g_drawn[0].rect.top, 20);
  EXPECT_EQ(g_drawn[0].rect.bottom, 50);
  // Screen y 56 is y 30 inside the list, within row 0, which spans 20 to 50. The colour is RGB(0,
  // 200, 0), the brush for a row without focus.
  EXPECT_EQ(plat::win::ScreenPixel(50, 26 + 30), 0x00C800u);  // the parent's paint reached the screen

  // The list's own key handling moves the current row and says so.
  g_drawn.clear();
  // With no current row the first key goes to row 0 and the second to row 1. Both are sent before
  // the pump, so only row 1 is painted as selected.
  SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
  EXPECT_EQ(g_notes.back(), static_cast<UINT>(LVN_ITEMCHANGED));
  PumpMessages();
  EXPECT_EQ(DrawnItems(ODS_SELECTED | ODS_FOCUS), (std::vector<UINT>{1}));
  // Moving past the page scrolls it.
  for (int i = 0; i < 10; ++i) SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
  // Ten more steps from row 1 reach row 11. Twelve rows need 360 px and 248 are available, so the
  // list must have scrolled.
  EXPECT_GT(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0);
  RECT r;
  ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 11, reinterpret_cast<LPARAM>(&r)));
  EXPECT_LE(r.bottom, 268);
  // The call returns the previous style, here 0. A mask of 0 in wParam means that all bits are
  // replaced, which is why the old style is read and merged first.
  EXPECT_EQ(SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                         SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) | LVS_EX_FULLROWSELECT),
            0);
  EXPECT_EQ(static_cast<DWORD>(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)), LVS_EX_FULLROWSELECT);
}

TEST_F(ControlsTest, RowHeightFollowsMeasureItemOnFontChange) {
  HWND list = MakeList();
  g_rowHeight = 40;
  // Changing the font makes the list ask for its row height again. The global returns to 30
  // straight after, so rows of 40 px prove that the answer was taken during this message and kept.
  SendMessageW(list, WM_SETFONT, 0, TRUE);
  g_rowHeight = 30;
  for (int i = 0; i < 5; ++i) {
    LVITEMW item{0, i, 0, 0, 0, nullptr, 0, 0, 0};
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  RECT r;
  SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.bottom - r.top, 40);
}

TEST_F(ControlsTest, HeaderDividerDragsAreAskedAndAnnounced) {
  HWND list = MakeList();
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNW col{LVCF_WIDTH | LVCF_TEXT, LVCFMT_CENTER, 60, const_cast<LPWSTR>(L"C"), 0, i};
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col));
  }
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  PumpMessages();
  // OwnerProc now refuses changes to columns 1 and 2.
  g_refuseFrom = 1;  // only the first column may change
  struct Case {
    int column;
    bool allowed;
  };
  for (const Case& c : {Case{0, true}, Case{1, false}}) {
    g_notes.clear();
    g_noteItems.clear();
    // Summed from the live widths, since the first case leaves column 0 wider: the dividers are at
    // 60, then at 80 + 60 = 140.
    int divider = 0;  // the column's right edge
    for (int i = 0; i <= c.column; ++i)
      divider += static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
    int before = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c.column), 0));
    // Press, move 20 px and release halfway down the 20 px header. An allowed drag widens the
    // column by those 20 px; a refused one is still asked about but changes nothing and sends no
    // ITEMCHANGED.
    InjectStylus(divider, 26 + 10, WM_LBUTTONDOWN);
    InjectStylus(divider + 20, 26 + 10, WM_MOUSEMOVE);
    InjectStylus(divider + 20, 26 + 10, WM_LBUTTONUP);
    PumpMessages();
    ASSERT_FALSE(g_notes.empty()) << c.column;
    EXPECT_EQ(g_notes.front(), static_cast<UINT>(HDN_ITEMCHANGINGW));
    EXPECT_EQ(g_noteItems.front(), c.column);
    int after = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c.column), 0));
    bool announced = std::count(g_notes.begin(), g_notes.end(), static_cast<UINT>(HDN_ITEMCHANGEDW)) > 0;
    EXPECT_EQ(after, c.allowed ? before + 20 : before);
    EXPECT_EQ(announced, c.allowed);
  }
}

TEST_F(ControlsTest, OwnerDataListTapsSelectTheRowUnderThePen) {
  HWND list = MakeList(LVS_OWNERDATA);
  // An owner-data list stores no rows, only their number, so nothing is inserted.
  SendMessageW(list, LVM_SETITEMCOUNT, 100, 0);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 100);
  PumpMessages();
  // Row 3 spans 20 + 90 .. 20 + 120 in the list, which starts at screen y 26.
  plat::win::InjectTap(50, 26 + 20 + 95);
  PumpMessages();
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 3);
  EXPECT_NE(std::find(g_notes.begin(), g_notes.end(), static_cast<UINT>(NM_CLICK)), g_notes.end());
  // A drag up by three rows scrolls three rows.
  InjectStylus(50, 200, WM_LBUTTONDOWN);
  // 90 px of travel at 30 px a row brings row 3 to the top.
  InjectStylus(50, 200 - 3 * 30, WM_MOUSEMOVE);
  InjectStylus(50, 200 - 3 * 30, WM_LBUTTONUP);
  PumpMessages();
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 3);
  // Two rows fit without scrolling, so the top returns to 0, and a selection past the new end
  // moves to the last row, 1.
  SendMessageW(list, LVM_SETITEMCOUNT, 2, 0);  // fewer rows: selection and scroll follow
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0);
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
}

TEST_F(ControlsTest, OwnerDrawnListBox) {
  HWND box = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOTIFY, 0,
                             0, 240, 120, owner_, reinterpret_cast<HMENU>(9), nullptr, nullptr);
  ASSERT_NE(box, nullptr);
  windows_.push_back(box);
  // Without LBS_HASSTRINGS the lParam is kept as the item's data and is not read as a text
  // pointer.
  for (LPARAM v : {11, 22, 33}) SendMessageW(box, LB_ADDSTRING, 0, v);
  EXPECT_EQ(SendMessageW(box, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(box, LB_GETITEMDATA, 1, 0), 22);  // owner-drawn without strings: the value
  EXPECT_EQ(SendMessageW(box, LB_SETCURSEL, 5, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(box, LB_SETCURSEL, 0, 0), 0);
  EXPECT_TRUE(g_commands.empty());  // set by the program: no notification
  // A key press counts as user input, so unlike LB_SETCURSEL it sends the parent LBN_SELCHANGE,
  // once and with the control's id 9.
  SendMessageW(box, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessageW(box, LB_GETCURSEL, 0, 0), 1);
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(HIWORD(g_commands[0]), LBN_SELCHANGE);
  EXPECT_EQ(LOWORD(g_commands[0]), 9);
  // Drops earlier entries, so that each of the three rows must appear exactly once and g_drawn[1]
  // is row 1.
  g_drawn.clear();
  PumpMessages();
  EXPECT_EQ(DrawnItems(), (std::vector<UINT>{0, 1, 2}));
  EXPECT_EQ(g_drawn[1].type, static_cast<UINT>(ODT_LISTBOX));
  EXPECT_EQ(g_drawn[1].state, ODS_SELECTED | ODS_FOCUS);
  SendMessageW(box, LB_DELETESTRING, 1, 0);
  EXPECT_EQ(SendMessageW(box, LB_GETCOUNT, 0, 0), 2);
  // Emptying the box also clears the selection, so LB_GETCURSEL reports LB_ERR.
  SendMessageW(box, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(box, LB_GETCURSEL, 0, 0), LB_ERR);
}

// Rows of a variable list box have their own heights: measured when added, set by index, and
// used for drawing, hit tests and scrolling.
TEST_F(ControlsTest, VariableHeightListBox) {
  HWND box = CreateWindowExW(0, L"LISTBOX", L"",
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE |
                                 LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL | LBS_NOTIFY,
                             0, 0, 240, 100, owner_, reinterpret_cast<HMENU>(9), nullptr, nullptr);
  ASSERT_NE(box, nullptr);
  windows_.push_back(box);
  // Set before the rows are added, because each LB_ADDSTRING asks the parent for that row's
  // height.
  g_rowHeight = 20;
  for (int i = 0; i < 4; ++i) SendMessageW(box, LB_ADDSTRING, 0, 0);
  EXPECT_EQ(SendMessageW(box, LB_GETITEMHEIGHT, 2, 0), 20) << "measured when added";
  // The height travels in the low word of lParam. Row 9 doesn't exist, so the next call is
  // refused.
  EXPECT_EQ(SendMessageW(box, LB_SETITEMHEIGHT, 1, MAKELPARAM(50, 0)), 0);
  EXPECT_EQ(SendMessageW(box, LB_SETITEMHEIGHT, 9, MAKELPARAM(50, 0)), LB_ERR);
  EXPECT_EQ(SendMessageW(box, LB_GETITEMHEIGHT, 1, 0), 50);
  RECT r{};
  ASSERT_NE(SendMessageW(box, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r)), LB_ERR);
  // Rows 0 and 1 take 20 + 50 px, so row 2 spans 70 to 90.
  EXPECT_EQ(r.top, 70);
  EXPECT_EQ(r.bottom, 90);
  g_drawn.clear();
  PumpMessages();
  ASSERT_EQ(DrawnItems(), (std::vector<UINT>{0, 1, 2, 3}));
  EXPECT_EQ(g_drawn[1].rect.bottom - g_drawn[1].rect.top, 50);
  // Row 3 spans 90 to 110 in a box 100 px high, so it is cut off but still drawn.
  EXPECT_EQ(g_drawn[3].rect.top, 90);
  // A press at y 60 lies on the tall row.
  SendMessageW(box, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 60));
  SendMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(10, 60));
  EXPECT_EQ(SendMessageW(box, LB_GETCURSEL, 0, 0), 1);
  // 110 px of rows in 100: the last row in view scrolls the first out, and no further.
  SendMessageW(box, LB_SETCURSEL, 3, 0);
  EXPECT_EQ(SendMessageW(box, LB_GETTOPINDEX, 0, 0), 1);
  // Starting at row 3 would leave most of the box empty, so the top stays at 1, where the
  // remaining 90 px already fit.
  SendMessageW(box, LB_SETTOPINDEX, 3, 0);
  EXPECT_EQ(SendMessageW(box, LB_GETTOPINDEX, 0, 0), 1);
  g_rowHeight = 30;
}

}  // namespace
