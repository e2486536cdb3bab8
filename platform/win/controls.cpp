// The report list view with its header, and the owner-drawn list box.
#include "platform/win/controls.h"

#include <algorithm>
#include <cwchar>
#include <map>

#include "platform/win/win_internal.h"

using namespace plat::win;

namespace {

// A second press on a row within this time activates it.
constexpr std::uint64_t kActivatePressMs = 500;

// The position in Rows::columns is the column's number; LVM_GETCOLUMNW also reports it as
// iSubItem. Format and title are drawn by the header alone, while the width also decides how wide
// the rows are.
struct Column {
  int fmt = LVCFMT_LEFT;
  // Pixels, never negative: the callers that set it clamp at 0 first. A column of width 0 is
  // hidden.
  int cx = 0;
  std::wstring text;
};

// One stored row. Owner-data lists keep none of these.
struct RowItem {
  std::wstring text;
  // The program's own value, handed back in WM_DRAWITEM and LVN_ITEMACTIVATE. An owner-drawn list
  // box without LBS_HASSTRINGS stores the lParam of LB_ADDSTRING here instead of a text.
  LPARAM data = 0;
  int height = 0;  // rows of a variable list box: their own height (0: rowHeight)
};

// State of one control, list view or list box alike. The list view's header window has no state of
// its own and works on this same object, so column widths, horizontal scroll and font agree
// between the two.
struct Rows {
  bool listView = true;
  bool ownerDraw = false;
  bool variableHeight = false;  // LBS_OWNERDRAWVARIABLE: each row measured on its own
  // LVS_OWNERDATA: items stays empty and the number of rows is dataCount, so code that indexes
  // items must check its size first, even for a row below Count().
  bool ownerData = false;
  bool notify = false;
  std::vector<RowItem> items;
  int dataCount = 0;  // owner-data rows
  // First shown row. ClampTop keeps it between 0 and MaxTop.
  int top = 0;
  // The one row that is both selected and focused, or -1 for none; there is no multiple selection.
  int current = -1;
  // Height of fixed rows, and the fallback for variable rows that have no height yet. Measure
  // replaces the initial value.
  int rowHeight = 16;
  // Borrowed from WM_SETFONT and not deleted here; null means UiFont(false).
  HFONT font = nullptr;
  std::vector<Column> columns;
  HWND header = nullptr;
  DWORD exStyle = 0;
  bool pressed = false;
  // Where a stylus drag began and which row was on top then. OnMouseMove works from these two, not
  // from the previous move.
  int pressY = 0, pressTop = 0;
  int scrollX = 0;  // pixels the rows and the header are scrolled to the left
  // Follows the current row but stays on the last one when the selection is cleared.
  // LVM_SETSELECTIONMARK moves it without selecting anything.
  int mark = -1;    // selection mark
  // the last press on a row, for activation by a second press
  std::uint64_t lastPressMs = 0;
  // -1 when the next press cannot complete a pair.
  int lastPressItem = -1;
  POINT lastPressPoint{};
  // header drag
  int dragColumn = -1, dragX = 0, dragWidth = 0;
};

// Guards the map only, not the fields of a Rows. It is not held while a handler runs, so a handler
// may send messages that come back to Get.
std::mutex g_rowsMu;
std::map<std::uintptr_t, std::shared_ptr<Rows>>& AllRows() {
  // Allocated once and never deleted, so the map is still there for windows that go away during
  // static destruction.
  static auto* rows = new std::map<std::uintptr_t, std::shared_ptr<Rows>>;
  return *rows;
}

// Returns a shared reference, so the state outlives OnDestroy for a caller still using it. Null
// means the window is not, or no longer, one of these controls; handlers call it again after
// sending to the parent to learn whether the control survived.
std::shared_ptr<Rows> Get(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_rowsMu);
  auto it = AllRows().find(reinterpret_cast<std::uintptr_t>(hwnd));
  return it == AllRows().end() ? nullptr : it->second;
}

int Count(const Rows& r) { return r.ownerData ? r.dataCount : static_cast<int>(r.items.size()); }

// Accepts an index out of range and answers the common height for it. OnLButtonDown counts on this
// when it steps one past the last row.
int HeightOf(const Rows& r, int item) {
  if (r.variableHeight && item >= 0 && static_cast<size_t>(item) < r.items.size() &&
      r.items[static_cast<size_t>(item)].height > 0)
    return r.items[static_cast<size_t>(item)].height;
  return std::max(1, r.rowHeight);
}

// Pixels from the top of row `from` to the top of row `to` (negative when `to` comes first).
long long Span(const Rows& r, int from, int to) {
  // With 16-pixel rows, from 2 to 5 gives 48 and from 5 to 2 gives -48.
  if (!r.variableHeight) return static_cast<long long>(to - from) * r.rowHeight;
  long long pixels = 0;
  // Walks from the lower index to the higher whatever the direction; the sign is put on
  // afterwards. The cost grows with the number of rows between the two.
  for (int i = std::min(from, to); i < std::max(from, to); ++i) pixels += HeightOf(r, i);
  return to >= from ? pixels : -pixels;
}
int HeaderHeight(HWND hwnd, const Rows& r) {
  (void)hwnd;
  // The same height that OnCreate and OnSize give the header window; the three must change
  // together or rows and header overlap.
  return r.header ? Scale(20) : 0;
}

// The client area below the header. It still includes the strip of the vertical scroll bar, which
// callers subtract where it matters.
RECT RowArea(HWND hwnd, const Rows& r) {
  RECT c;
  GetClientRect(hwnd, &c);
  c.top += HeaderHeight(hwnd, r);
  return c;
}

// Sum of the column widths: how wide a report row is.
int ColumnsWidth(const Rows& r) {
  int width = 0;
  for (const Column& c : r.columns) width += c.cx;
  return width;
}

// Declared early because VisibleWidth needs it. It depends on heights only, so asking it for a
// width cannot go round in a circle.
bool HasVerticalBar(HWND hwnd, const Rows& r);

// Width of the row area left of the vertical scroll bar.
int VisibleWidth(HWND hwnd, const Rows& r) {
  RECT c;
  GetClientRect(hwnd, &c);
  return c.right - c.left - (HasVerticalBar(hwnd, r) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
}

// Report rows are as wide as their columns; rows without columns, and list box rows, fill the
// visible width.
int RowWidth(HWND hwnd, const Rows& r) {
  // Columns may add up to less or more than the visible width; only the second case leaves
  // something to scroll.
  if (r.listView && !r.columns.empty()) return ColumnsWidth(r);
  return VisibleWidth(hwnd, r);
}

// With 300 pixels of columns and 240 visible, scrollX stays within 0 to 60. Rows that just fill
// the visible width give an upper limit of 0, which resets the scroll. Needed after a change of
// column widths or window size.
void ClampScrollX(HWND hwnd, Rows& r) {
  r.scrollX = std::clamp(r.scrollX, 0, std::max(0, RowWidth(hwnd, r) - VisibleWidth(hwnd, r)));
}

// Rows that fit whole from the first shown row (at least 1).
int PerPage(HWND hwnd, const Rows& r) {
  RECT a = RowArea(hwnd, r);
  // The division drops a partly shown row: an area of 100 pixels with 16-pixel rows holds 6.
  if (!r.variableHeight) return std::max(1, static_cast<int>((a.bottom - a.top) / std::max(1, r.rowHeight)));
  int rows = 0;
  // Adds up heights from the top row until one no longer fits. Heights 40, 30 and 50 in an area of
  // 100 reach 40, 70 and 120, so 2 rows fit.
  for (long long used = 0; r.top + rows < Count(r); ++rows) {
    used += HeightOf(r, r.top + rows);
    if (used > a.bottom - a.top) break;
  }
  // A first row taller than the area still counts as one, so a page is never empty.
  return std::max(1, rows);
}

// The last first row that still fills the area: the rows from it to the end fit.
int MaxTop(HWND hwnd, const Rows& r) {
  RECT a = RowArea(hwnd, r);
  // 20 rows with 6 to a page give 14: rows 14 to 19 fill the last page.
  if (!r.variableHeight) return std::max(0, Count(r) - PerPage(hwnd, r));
  int top = Count(r);
  // Walks up from the end while the rows still fit. Heights 40, 30 and 50 in an area of 100 add up
  // to 50, 80 and then 120, so the answer is row 1.
  for (long long used = 0; top > 0;) {
    used += HeightOf(r, top - 1);
    if (used > a.bottom - a.top) break;
    --top;
  }
  // When even the last row is taller than the area, the loop stops with top equal to the count;
  // this brings it back to the last row. An empty control gives 0.
  return std::min(top, std::max(0, Count(r) - 1));
}

// To be called after a change of the row count, the heights, the area or top itself, so that no
// blank space is left below the last row while earlier rows could fill it.
void ClampTop(HWND hwnd, Rows& r) { r.top = std::clamp(r.top, 0, std::max(0, MaxTop(hwnd, r))); }

// The bar is not a window of its own: PaintRows draws it, and whether it exists is worked out anew
// on each call. Rows that fill the area exactly need none.
bool HasVerticalBar(HWND hwnd, const Rows& r) {
  RECT a = RowArea(hwnd, r);
  return Span(r, 0, Count(r)) > a.bottom - a.top;
}

// Scrolls as little as needed. With an area of 100, 16-pixel rows and top 0, row 8 ends at 144, so
// top moves to 3, from where rows 3 to 8 take 96. A row taller than the area ends up as the top
// row.
void EnsureVisible(HWND hwnd, Rows& r, int item) {
  // -1 stands for no current row; the view stays where it is.
  if (item < 0) return;
  if (item < r.top) r.top = item;
  RECT a = RowArea(hwnd, r);
  while (r.top < item && Span(r, r.top, item + 1) > a.bottom - a.top) ++r.top;
  ClampTop(hwnd, r);
}

UINT CtlId(HWND hwnd) { return static_cast<UINT>(GetWindowLongW(hwnd, GWL_ID)); }

// A list view reports through WM_NOTIFY with the old and new state. A list box sends a plain
// LBN_SELCHANGE, only if it has LBS_NOTIFY, and ignores the item and the states. The send is
// synchronous, so the structure can live on the stack, and the parent may call back into the
// control before this returns.
void NotifyChange(HWND hwnd, Rows& r, int item, UINT oldState, UINT newState) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  if (r.listView) {
    NMLISTVIEW nm{};
    nm.hdr = NMHDR{hwnd, CtlId(hwnd), LVN_ITEMCHANGED};
    nm.iItem = item;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = LVIF_STATE;
    SendMessageW(parent, WM_NOTIFY, CtlId(hwnd), reinterpret_cast<LPARAM>(&nm));
  } else if (r.notify) {
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(CtlId(hwnd), LBN_SELCHANGE), reinterpret_cast<LPARAM>(hwnd));
  }
}

// The one way to select a row, for keys, presses and messages alike. It moves the mark, scrolls
// the row into view and repaints before the parent hears of it, so a parent that queries the
// control from its handler sees the new state.
void SetCurrent(HWND hwnd, Rows& r, int item, bool notify) {
  int n = Count(r);
  // An index past the end selects the last row; in an empty control this gives -1, no row.
  if (item >= n) item = n - 1;
  if (item < -1) item = -1;
  int old = r.current;
  // Choosing the current row again neither notifies nor scrolls.
  if (old == item) return;
  r.current = item;
  if (item >= 0) r.mark = item;
  EnsureVisible(hwnd, r, item);
  InvalidateRect(hwnd, nullptr, FALSE);
  // LB_SETCURSEL comes with notify false, so a list box does not report a change the program made
  // itself.
  if (!notify) return;
  if (!r.listView) {
    NotifyChange(hwnd, r, item, 0, 0);  // one LBN_SELCHANGE
    return;
  }
  // A list view announces a move as two changes: the old row loses its state first, then the new
  // one gains it. Either is left out when there is no such row.
  if (old >= 0) NotifyChange(hwnd, r, old, LVIS_SELECTED | LVIS_FOCUSED, 0);
  if (item >= 0) NotifyChange(hwnd, r, item, 0, LVIS_SELECTED | LVIS_FOCUSED);
}

// Works out the common row height from the font and then lets the parent of an owner-drawn control
// replace it. It runs at creation, on a font change and on WM_WINDOWPOSCHANGED, so the parent can
// be asked many times.
void Measure(HWND hwnd, Rows& r) {
  HDC hdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, r.font ? r.font : UiFont(false));
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  // The font is taken out again before the DC is deleted.
  SelectObject(hdc, old);
  DeleteDC(hdc);
  // Text height plus some space, with a lower limit. Where Scale leaves numbers unchanged, a text
  // height of 13 gives 17 and one of 10 gives 16.
  r.rowHeight = std::max<int>(Scale(16), tm.tmHeight + Scale(4));
  if (!r.ownerDraw) return;
  RECT c;
  GetClientRect(hwnd, &c);
  // The height from the font is filled in beforehand, so a parent that does not answer keeps it.
  MEASUREITEMSTRUCT mis{r.listView ? static_cast<UINT>(ODT_LISTVIEW) : static_cast<UINT>(ODT_LISTBOX),
                        CtlId(hwnd),
                        0,
                        static_cast<UINT>(c.right),
                        static_cast<UINT>(r.rowHeight),
                        0};
  if (HWND parent = GetParent(hwnd))
    SendMessageW(parent, WM_MEASUREITEM, CtlId(hwnd), reinterpret_cast<LPARAM>(&mis));
  // An answer of 0 is ignored, as a row needs some height.
  if (mis.itemHeight > 0) r.rowHeight = static_cast<int>(mis.itemHeight);
}

// WM_MEASUREITEM of one new row of a variable list box.
void MeasureRow(HWND hwnd, Rows& r, int item) {
  RECT c;
  GetClientRect(hwnd, &c);
  // itemData carries the row's value, so the row must already be in items when this is called.
  MEASUREITEMSTRUCT mis{
      static_cast<UINT>(ODT_LISTBOX), CtlId(hwnd),
      static_cast<UINT>(item),        static_cast<UINT>(c.right),
      static_cast<UINT>(r.rowHeight), static_cast<ULONG_PTR>(r.items[static_cast<size_t>(item)].data)};
  HWND parent = GetParent(hwnd);
  if (parent) SendMessageW(parent, WM_MEASUREITEM, CtlId(hwnd), reinterpret_cast<LPARAM>(&mis));
  // The parent's answer may have destroyed the control.
  std::shared_ptr<Rows> alive = Get(hwnd);
  // r itself is still valid, because RowsProc holds a reference, but the row may have been removed
  // during the send.
  if (!alive || static_cast<size_t>(item) >= r.items.size()) return;
  if (mis.itemHeight > 0) r.items[static_cast<size_t>(item)].height = static_cast<int>(mis.itemHeight);
}

// Draws the rows from top down to the lower edge, then the space below them, then the scroll bar.
// As WM_ERASEBKGND erases nothing, each part of the row area has to be filled here or old pixels
// stay. Owner-drawn rows are the parent's to fill.
void PaintRows(HWND hwnd, Rows& r) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT area = RowArea(hwnd, r);
  int n = Count(r);
  bool scroll = HasVerticalBar(hwnd, r);
  int barW = scroll ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  // Rows never paint over the header or the scroll bar.
  const int saved = SaveDC(hdc);
  IntersectClipRect(hdc, area.left, area.top, area.right - barW, area.bottom);
  HGDIOBJ oldFont = SelectObject(hdc, r.font ? r.font : UiFont(false));
  SetBkMode(hdc, TRANSPARENT);
  // Goes left of the area when scrolled; the clip region cuts off what sticks out.
  const int rowLeft = area.left - r.scrollX;
  const int rowRight = rowLeft + RowWidth(hwnd, r);
  int y = area.top;
  // y grows by the height of the row just drawn, so this must come before ++i.
  for (int i = r.top; i < n && y < area.bottom; y += HeightOf(r, i), ++i) {
    RECT row{rowLeft, y, rowRight, y + HeightOf(r, i)};
    // Columns narrower than the view leave a strip to their right, which gets the window color.
    if (rowRight < area.right - barW)
      FillSolid(hdc, RECT{rowRight, y, area.right - barW, row.bottom}, GetSysColor(COLOR_WINDOW));
    UINT state = i == r.current ? (ODS_SELECTED | ODS_FOCUS) : 0;
    if (r.ownerDraw) {
      // Rows without a stored item pass 0; the parent finds them by itemID.
      ULONG_PTR data = r.ownerData || static_cast<size_t>(i) >= r.items.size()
                           ? 0
                           : static_cast<ULONG_PTR>(r.items[static_cast<size_t>(i)].data);
      DRAWITEMSTRUCT dis{r.listView ? static_cast<UINT>(ODT_LISTVIEW) : static_cast<UINT>(ODT_LISTBOX),
                         CtlId(hwnd),
                         static_cast<UINT>(i),
                         ODA_DRAWENTIRE,
                         state,
                         hwnd,
                         hdc,
                         row,
                         data};
      if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, WM_DRAWITEM, CtlId(hwnd), reinterpret_cast<LPARAM>(&dis));
      // The parent has drawn the whole row, selection included.
      continue;
    }
    FillSolid(hdc, row, GetSysColor(state ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetTextColor(hdc, GetSysColor(state ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // A row of an owner-data list has no text here and is drawn blank unless it is owner-drawn.
    std::wstring text = static_cast<size_t>(i) < r.items.size() ? r.items[static_cast<size_t>(i)].text : L"";
    RECT tr{row.left + Scale(3), row.top, row.right - Scale(3), row.bottom};
    DrawTextW(hdc, text.c_str(), -1, &tr,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  if (y < area.bottom)
    FillSolid(hdc, RECT{area.left, y, area.right - barW, area.bottom}, GetSysColor(COLOR_WINDOW));
  SelectObject(hdc, oldFont);
  // Lifts the clip set above, which would otherwise keep the scroll bar from being drawn.
  RestoreDC(hdc, saved);
  if (scroll) {
    RECT bar{area.right - barW, area.top, area.right, area.bottom};
    FillSolid(hdc, bar, RGB(225, 225, 225));
    int h = bar.bottom - bar.top;
    // The thumb takes the share of the bar that a page takes of the rows: a height of 160 with 10
    // of 40 rows shown gives 40. Long lists stop at the smallest size.
    int thumb = std::max(Scale(8), h * PerPage(hwnd, r) / std::max(1, n));
    // Spreads top over the way the thumb can travel. In the same example 120 pixels are left for
    // tops 0 to 30, so top 15 puts the thumb at 60 and top 30 at the very end.
    int pos = (h - thumb) * r.top / std::max(1, n - PerPage(hwnd, r));
    FillSolid(hdc, RECT{bar.left + 1, bar.top + pos, bar.right, bar.top + pos + thumb}, RGB(130, 130, 130));
  }
  EndPaint(hwnd, &ps);
}

// ---- list view and list box: the window procedure hands each message to its handler ----------

void Repaint(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// Turns the style bits into flags once; a later change of these styles has no effect on the flags.
LRESULT OnCreate(HWND hwnd, const CREATESTRUCTW& cs, bool listView) {
  auto rows = std::make_shared<Rows>();
  DWORD style = static_cast<DWORD>(cs.style);
  rows->listView = listView;
  rows->ownerDraw = listView ? (style & LVS_OWNERDRAWFIXED) != 0
                             : (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
  rows->variableHeight = !listView && (style & LBS_OWNERDRAWVARIABLE) != 0;
  rows->ownerData = listView && (style & LVS_OWNERDATA);
  rows->notify = !listView && (style & LBS_NOTIFY);
  {
    std::lock_guard<std::mutex> lock(g_rowsMu);
    // Registered before the header is created and the rows are measured: both send messages, and
    // whoever handles them finds this state only through the map.
    AllRows()[reinterpret_cast<std::uintptr_t>(hwnd)] = rows;
  }
  // The low two bits of the style hold the view type; only the report view has a header.
  if (listView && (style & 0x3u) == LVS_REPORT && !(style & LVS_NOCOLUMNHEADER)) {
    // The header finds its list through GetParent, so it must be a direct child.
    rows->header = CreateWindowExW(0, WC_HEADERW, L"", WS_CHILD | WS_VISIBLE, 0, 0, cs.cx, Scale(20), hwnd,
                                   nullptr, cs.hInstance, nullptr);
  }
  Measure(hwnd, *rows);
  return 0;
}

// Drops the map's reference only. A handler further up the stack may still hold one, and the state
// goes away with the last.
LRESULT OnDestroy(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_rowsMu);
  AllRows().erase(reinterpret_cast<std::uintptr_t>(hwnd));
  return 0;
}

LRESULT OnSize(HWND hwnd, Rows& r, LPARAM lParam) {
  // The low word of lParam is the new client width; the header always spans all of it.
  if (r.header) MoveWindow(r.header, 0, 0, LOWORD(lParam), Scale(20), TRUE);
  ClampTop(hwnd, r);
  ClampScrollX(hwnd, r);
  Repaint(hwnd);
  return 0;
}

// A changed position or size, or a caller's WM_WINDOWPOSCHANGED: the rows are measured again.
LRESULT OnWindowPosChanged(HWND hwnd, Rows& r, WPARAM wParam, LPARAM lParam) {
  // The default handling comes first because it sends WM_SIZE and WM_MOVE. Their handlers could
  // end the window, hence the check after it.
  DefWindowProcW(hwnd, WM_WINDOWPOSCHANGED, wParam, lParam);
  std::shared_ptr<Rows> alive = Get(hwnd);
  if (!alive) return 0;
  // Sets the common row height afresh, so a height given earlier by LB_SETITEMHEIGHT to fixed rows
  // is replaced.
  Measure(hwnd, r);
  ClampTop(hwnd, r);
  ClampScrollX(hwnd, r);
  Repaint(hwnd);
  return 0;
}

LRESULT OnSetFont(HWND hwnd, Rows& r, WPARAM wParam, LPARAM lParam) {
  r.font = reinterpret_cast<HFONT>(wParam);
  Measure(hwnd, r);
  if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

// LVN_ITEMACTIVATE for a row, with the column under x (client coordinates; 0 beyond the last).
void NotifyActivate(HWND hwnd, Rows& r, int item, POINT point) {
  HWND parent = GetParent(hwnd);
  // List boxes have no such notification, so Enter or a second press does nothing further there.
  if (!parent || !r.listView || item < 0 || item >= Count(r)) return;
  NMITEMACTIVATE nm{};
  nm.hdr = NMHDR{hwnd, CtlId(hwnd), LVN_ITEMACTIVATE};
  nm.iItem = item;
  // Starts left of the client area when scrolled. With columns of 50 and 80 and scrollX 20, the
  // first covers -20 to 29 and the second 30 to 109, so x = 40 reports column 1.
  int edge = -r.scrollX;
  for (size_t i = 0; i < r.columns.size(); ++i) {
    if (point.x >= edge && point.x < edge + r.columns[i].cx) {
      nm.iSubItem = static_cast<int>(i);
      break;
    }
    edge += r.columns[i].cx;
  }
  nm.ptAction = point;
  nm.lParam = r.ownerData || static_cast<size_t>(item) >= r.items.size()
                  ? 0
                  : r.items[static_cast<size_t>(item)].data;
  SendMessageW(parent, WM_NOTIFY, CtlId(hwnd), reinterpret_cast<LPARAM>(&nm));
}

// Down and Up stop at the ends instead of wrapping, and pick row 0 when nothing is selected. In an
// empty control SetCurrent turns that 0 into -1 and nothing changes. Enter activates with the
// point 0,0.
LRESULT OnKeyDown(HWND hwnd, Rows& r, WPARAM key) {
  if (key == VK_DOWN)
    SetCurrent(hwnd, r, r.current < 0 ? 0 : std::min(r.current + 1, Count(r) - 1), true);
  else if (key == VK_UP)
    SetCurrent(hwnd, r, r.current <= 0 ? 0 : r.current - 1, true);
  else if (key == VK_RETURN && r.current >= 0)
    NotifyActivate(hwnd, r, r.current, POINT{0, 0});
  return 0;
}

// Selects the row under the stylus, notes the start of a possible drag, and for a list view sends
// NM_CLICK and looks for a second press. The parent can react to each of these sends, so the state
// is looked up again before going on.
LRESULT OnLButtonDown(HWND hwnd, Rows& r, LPARAM lParam) {
  RECT area = RowArea(hwnd, r);
  int y = GET_Y_LPARAM(lParam);
  r.pressed = true;
  r.pressY = y;
  r.pressTop = r.top;
  int pressedItem = -1;
  if (y >= area.top) {
    int item = r.top;
    // bottom is the lower edge of row item. With the area starting at 20, 16-pixel rows and top 3,
    // a press at y = 50 passes the edge at 36, stops at 52 and hits row 4.
    for (long long bottom = area.top + HeightOf(r, item); item < Count(r) && y >= bottom;)
      bottom += HeightOf(r, ++item);
    // A press below the last row keeps the selection as it is.
    if (item < Count(r)) {
      SetCurrent(hwnd, r, item, true);
      pressedItem = item;
    }
  }
  if (!r.listView) return 0;
  HWND parent = GetParent(hwnd);
  NMHDR nm{hwnd, CtlId(hwnd), NM_CLICK};
  if (parent) SendMessageW(parent, WM_NOTIFY, CtlId(hwnd), reinterpret_cast<LPARAM>(&nm));
  // A second press on the same row soon after the first activates it (the class takes no
  // double clicks, so that both presses reach whoever watches the stylus).
  std::shared_ptr<Rows> alive = Get(hwnd);
  if (!alive || pressedItem < 0) return 0;
  const POINT point{GET_X_LPARAM(lParam), y};
  const std::uint64_t now = NowMs();
  // Same row, in time, and within a few pixels: a stylus that has moved further is not taken as a
  // repeat.
  const bool second = r.lastPressItem == pressedItem && now - r.lastPressMs <= kActivatePressMs &&
                      std::abs(point.x - r.lastPressPoint.x) <= Scale(4) &&
                      std::abs(point.y - r.lastPressPoint.y) <= Scale(4);
  // After an activation the pair is used up. Presses at 0, 300 and 500 ms activate once, at 300;
  // the third starts a new pair.
  r.lastPressItem = second ? -1 : pressedItem;
  r.lastPressMs = now;
  r.lastPressPoint = point;
  if (second) NotifyActivate(hwnd, r, pressedItem, point);
  return 0;
}

// Dragging with the stylus scrolls by whole rows.
LRESULT OnMouseMove(HWND hwnd, Rows& r, LPARAM lParam) {
  if (!r.pressed) return 0;
  // A drag from y = 100 up to 60 with 16-pixel rows gives 40 / 16 = 2 rows down the list. Movement
  // of less than a row gives 0 in either direction. Variable rows use the common height as the
  // step.
  int rows = (r.pressY - GET_Y_LPARAM(lParam)) / std::max(1, r.rowHeight);
  int old = r.top;
  // Counted from the start of the drag, so moving the stylus back brings the old view back.
  r.top = r.pressTop + rows;
  ClampTop(hwnd, r);
  if (old != r.top) Repaint(hwnd);
  return 0;
}

// The rectangle of row `item` in client coordinates; false for no such row.
bool ItemRect(HWND hwnd, const Rows& r, int item, RECT* rect) {
  if (!rect || item < 0 || item >= Count(r)) return false;
  RECT area = RowArea(hwnd, r);
  // Rows above the first shown one get a position above the area, so the rectangle can lie outside
  // the client area.
  int y = area.top + static_cast<int>(Span(r, r.top, item));
  const int left = area.left - r.scrollX;
  *rect = RECT{left, y, left + RowWidth(hwnd, r), y + HeightOf(r, item)};
  return true;
}

// After rows went: the current row and the first shown row stay within the rows left.
void AfterRowsRemoved(HWND hwnd, Rows& r) {
  // Keeps the index, not the row: if the index is still in range, it now means whatever row moved
  // there. With current 4 of 5 rows, removing one gives 3; removing the last row gives -1. The
  // parent is not notified.
  if (r.current >= Count(r)) r.current = Count(r) - 1;
  ClampTop(hwnd, r);
  Repaint(hwnd);
}

// Columns, row height and horizontal scroll stay. The remembered press is dropped, so that a press
// on a new row does not pair up with one on an old row of the same index.
void ClearRows(HWND hwnd, Rows& r) {
  r.items.clear();
  r.dataCount = 0;
  r.current = -1;
  r.mark = -1;
  r.top = 0;
  r.lastPressItem = -1;
  Repaint(hwnd);
}

// LB_ADDSTRING and LB_INSERTSTRING.
LRESULT OnAddString(HWND hwnd, Rows& r, bool insert, WPARAM wParam, LPARAM lParam) {
  RowItem item;
  auto* text = reinterpret_cast<LPCWSTR>(lParam);
  // Without LBS_HASSTRINGS the lParam of an owner-drawn list box is the program's value, not a
  // pointer to text, and must not be read as one.
  if (r.ownerDraw && !(GetWindowLongW(hwnd, GWL_STYLE) & LBS_HASSTRINGS))
    item.data = lParam;
  else if (text)
    item.text = text;
  size_t at = r.items.size();
  // Index -1 appends, as does an index past the end.
  if (insert && static_cast<int>(wParam) >= 0)
    at = std::min<size_t>(static_cast<size_t>(wParam), r.items.size());
  r.items.insert(r.items.begin() + static_cast<std::ptrdiff_t>(at), item);
  // Only after the insertion, since MeasureRow reads the row from items and stores the height
  // there.
  if (r.variableHeight) MeasureRow(hwnd, r, static_cast<int>(at));
  Repaint(hwnd);
  return static_cast<LRESULT>(at);
}

LRESULT OnDeleteString(HWND hwnd, Rows& r, WPARAM index) {
  // index is unsigned, so a caller's -1 is refused here too.
  if (index >= r.items.size()) return LB_ERR;
  r.items.erase(r.items.begin() + static_cast<std::ptrdiff_t>(index));
  AfterRowsRemoved(hwnd, r);
  return static_cast<LRESULT>(r.items.size());
}

LRESULT OnSetCurSel(HWND hwnd, Rows& r, WPARAM index) {
  // The cast lets -1 through, which clears the selection; the return value is then -1, the same as
  // LB_ERR.
  if (static_cast<int>(index) >= Count(r)) return LB_ERR;
  SetCurrent(hwnd, r, static_cast<int>(index), false);
  return static_cast<LRESULT>(r.current);
}

// LB_GETTEXT and LB_GETTEXTLEN.
LRESULT OnGetText(const Rows& r, bool copy, WPARAM index, LPARAM lParam) {
  if (index >= r.items.size()) return LB_ERR;
  const std::wstring& t = r.items[index].text;
  // The copy has no length limit: the caller's buffer must hold the text and its terminator, one
  // more than LB_GETTEXTLEN returns.
  if (copy && lParam) std::wcscpy(reinterpret_cast<LPWSTR>(lParam), t.c_str());
  return static_cast<LRESULT>(t.size());
}

LRESULT OnSetItemData(Rows& r, WPARAM index, LPARAM data) {
  if (index >= r.items.size()) return LB_ERR;
  r.items[index].data = data;
  return 0;
}

LRESULT OnSetTopIndex(HWND hwnd, Rows& r, WPARAM index) {
  r.top = static_cast<int>(index);
  // Asking for a row on the last page shows that whole page, so top may end up smaller than the
  // index given.
  ClampTop(hwnd, r);
  Repaint(hwnd);
  return 0;
}

// A variable list box sets the height of row wParam, any other the height of every row.
LRESULT OnSetItemHeight(HWND hwnd, Rows& r, WPARAM wParam, LPARAM lParam) {
  // A height of 0 is refused; in a variable row it would mean "use the common height".
  if (LOWORD(lParam) == 0) return LB_ERR;
  if (r.variableHeight) {
    if (wParam >= r.items.size()) return LB_ERR;
    r.items[wParam].height = LOWORD(lParam);
    ClampTop(hwnd, r);
    Repaint(hwnd);
    return 0;
  }
  r.rowHeight = LOWORD(lParam);
  Repaint(hwnd);
  return 0;
}

LRESULT ListBoxMessage(HWND hwnd, Rows& r, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
      return OnAddString(hwnd, r, message == LB_INSERTSTRING, wParam, lParam);
    case LB_DELETESTRING:
      return OnDeleteString(hwnd, r, wParam);
    case LB_RESETCONTENT:
      ClearRows(hwnd, r);
      return 0;
    case LB_GETCOUNT:
      return Count(r);
    case LB_SETCURSEL:
      return OnSetCurSel(hwnd, r, wParam);
    case LB_GETCURSEL:
      return r.current;
    case LB_GETTEXT:
    case LB_GETTEXTLEN:
      return OnGetText(r, message == LB_GETTEXT, wParam, lParam);
    case LB_GETITEMDATA:
      return wParam < r.items.size() ? r.items[wParam].data : LB_ERR;
    case LB_SETITEMDATA:
      return OnSetItemData(r, wParam, lParam);
    case LB_GETTOPINDEX:
      return r.top;
    case LB_SETTOPINDEX:
      return OnSetTopIndex(hwnd, r, wParam);
    case LB_SETITEMHEIGHT:
      return OnSetItemHeight(hwnd, r, wParam, lParam);
    case LB_GETITEMHEIGHT:
      return r.variableHeight ? HeightOf(r, static_cast<int>(wParam)) : r.rowHeight;
    case LB_GETITEMRECT:
      return ItemRect(hwnd, r, static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam)) ? 1 : LB_ERR;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT OnSetItemCount(HWND hwnd, Rows& r, WPARAM count) {
  // With stored items the count is only a hint about what will come, so it is accepted and
  // ignored.
  if (!r.ownerData) return TRUE;
  r.dataCount = std::max(0, static_cast<int>(count));
  AfterRowsRemoved(hwnd, r);
  return TRUE;
}

LRESULT OnInsertItem(HWND hwnd, Rows& r, const LVITEMW* item) {
  if (!item) return -1;
  if (r.ownerData) {
    // Owner data keeps no items: the row count grows.
    ++r.dataCount;
    Repaint(hwnd);
    return r.dataCount - 1;
  }
  RowItem row;
  if ((item->mask & LVIF_TEXT) && item->pszText) row.text = item->pszText;
  if (item->mask & LVIF_PARAM) row.data = item->lParam;
  // A negative index inserts at the front, one past the end appends.
  size_t at = std::min<size_t>(static_cast<size_t>(std::max(0, item->iItem)), r.items.size());
  r.items.insert(r.items.begin() + static_cast<std::ptrdiff_t>(at), row);
  // The selection stays on the same row: with current 2, inserting at 1 makes it 3. No selection,
  // -1, is not moved.
  if (r.current >= static_cast<int>(at)) ++r.current;
  Repaint(hwnd);
  return static_cast<LRESULT>(at);
}

LRESULT OnDeleteItem(HWND hwnd, Rows& r, WPARAM index) {
  if (r.ownerData || index >= r.items.size()) return FALSE;
  r.items.erase(r.items.begin() + static_cast<std::ptrdiff_t>(index));
  AfterRowsRemoved(hwnd, r);
  return TRUE;
}

LRESULT OnGetNextItem(const Rows& r, WPARAM wParam, LPARAM lParam) {
  // -1 means to start before the first row.
  int start = static_cast<int>(static_cast<INT_PTR>(wParam));
  UINT flags = static_cast<UINT>(lParam);
  // At most one row can match, so a loop over the selected rows ends after it: with current 3,
  // start -1 gives 3 and start 3 gives -1.
  if (flags & (LVNI_SELECTED | LVNI_FOCUSED)) return r.current > start ? r.current : -1;
  return start + 1 < Count(r) ? start + 1 : -1;
}

LRESULT OnGetItemState(const Rows& r, WPARAM index, LPARAM mask) {
  if (static_cast<int>(index) != r.current) return 0;
  return (LVIS_SELECTED | LVIS_FOCUSED) & static_cast<UINT>(mask);
}

LRESULT OnSetItemState(HWND hwnd, Rows& r, WPARAM wParam, const LVITEMW* item) {
  if (!item) return FALSE;
  int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  // Selected and focused are one state here, so either bit sets or clears both. Clearing works for
  // the current row or for index -1, meaning all rows; for another row there is nothing to clear.
  if (item->stateMask & (LVIS_SELECTED | LVIS_FOCUSED)) {
    if (item->state & (LVIS_SELECTED | LVIS_FOCUSED))
      SetCurrent(hwnd, r, index, true);
    else if (index == r.current || index == -1)
      SetCurrent(hwnd, r, -1, true);
  }
  return TRUE;
}

LRESULT OnEnsureVisible(HWND hwnd, Rows& r, WPARAM index) {
  EnsureVisible(hwnd, r, static_cast<int>(index));
  Repaint(hwnd);
  return TRUE;
}

// dx in pixels; dy in pixels rounded to whole rows, halves away from zero.
LRESULT OnScroll(HWND hwnd, Rows& r, WPARAM dx, LPARAM dy) {
  const int height = std::max(1, r.rowHeight);
  const int pixels = static_cast<int>(dy);
  // With 16-pixel rows, 23 gives 1 row, 24 gives 2 and -24 gives -2. The negative case is computed
  // on the positive number because integer division rounds toward zero.
  const int rows = pixels >= 0 ? (pixels + height / 2) / height : -((-pixels + height / 2) / height);
  r.top += rows;
  ClampTop(hwnd, r);
  r.scrollX += static_cast<int>(static_cast<INT_PTR>(dx));
  ClampScrollX(hwnd, r);
  Repaint(hwnd);
  // The header draws its titles at scrollX and would otherwise stay behind the rows.
  if (r.header) InvalidateRect(r.header, nullptr, FALSE);
  return TRUE;
}

// LVM_GETITEMW: the item's data (LVIF_PARAM) and text (LVIF_TEXT); FALSE for no such row.
LRESULT OnGetItem(const Rows& r, LVITEMW* item) {
  if (!item || item->iItem < 0 || item->iItem >= Count(r)) return FALSE;
  // False for owner-data rows, which then answer with data 0 and an empty text.
  const bool stored = !r.ownerData && static_cast<size_t>(item->iItem) < r.items.size();
  if (item->mask & LVIF_PARAM) item->lParam = stored ? r.items[static_cast<size_t>(item->iItem)].data : 0;
  if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
    const std::wstring text = stored ? r.items[static_cast<size_t>(item->iItem)].text : std::wstring();
    // One place is kept for the terminator: cchTextMax 5 takes 4 characters of a longer text.
    const size_t n = std::min(text.size(), static_cast<size_t>(item->cchTextMax - 1));
    std::wmemcpy(item->pszText, text.c_str(), n);
    item->pszText[n] = 0;
  }
  if (item->mask & LVIF_STATE)
    item->state = item->iItem == r.current ? ((LVIS_SELECTED | LVIS_FOCUSED) & item->stateMask) : 0;
  return TRUE;
}

LRESULT OnSetExtendedStyle(Rows& r, WPARAM wParam, LPARAM lParam) {
  DWORD old = r.exStyle;
  // A mask of 0 means all bits. With style 0x21, mask 0x20 and value 0, the result is 0x01.
  DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
  r.exStyle = (r.exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
  return old;
}

// A width change of an existing column, asked of the list's parent as a header change
// (HDN_ITEMCHANGINGW, which may refuse it) and announced when made (HDN_ITEMCHANGEDW). False
// when refused. Width changes by the program and by a divider drag come through here alike.
bool ChangeColumnWidth(HWND list, size_t column, int width) {
  std::shared_ptr<Rows> r = Get(list);
  if (!r || column >= r->columns.size()) return false;
  // No change, no notification. This also ends the matter at once when the parent sets the same
  // width again from its HDN_ITEMCHANGEDW handler.
  if (width == r->columns[column].cx) return true;
  HWND owner = GetParent(list);
  HWND header = r->header;
  // The notifications name the header as their sender, or the list itself if it has no header.
  UINT id = header ? static_cast<UINT>(GetWindowLongW(header, GWL_ID)) : CtlId(list);
  HDITEMW item{};
  item.mask = HDI_WIDTH;
  item.cxy = width;
  NMHEADERW nm{NMHDR{header ? header : list, id, HDN_ITEMCHANGINGW}, static_cast<int>(column), 0, &item};
  // Any answer but 0 refuses the change. The width used later is the one passed in; a value the
  // parent writes into item is not read back.
  if (owner && SendMessageW(owner, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm)) != 0) return false;
  // The parent's handler may have destroyed the list or changed its columns, so both are checked
  // again before the width is stored.
  r = Get(list);
  if (!r || column >= r->columns.size()) return false;
  r->columns[column].cx = width;
  // Narrower columns can leave the view scrolled past their end.
  ClampScrollX(list, *r);
  nm.hdr.code = HDN_ITEMCHANGEDW;
  if (owner) SendMessageW(owner, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm));
  if (header) InvalidateRect(header, nullptr, FALSE);
  InvalidateRect(list, nullptr, FALSE);
  return true;
}

// LVM_INSERTCOLUMNW and LVM_SETCOLUMNW.
LRESULT OnSetColumn(HWND hwnd, Rows& r, bool insert, WPARAM wParam, const LVCOLUMNW* col) {
  // The handler's value for a missing structure, the same for both messages.
  if (!col) return -1;
  int index = static_cast<int>(wParam);
  if (insert) {
    index = std::clamp(index, 0, static_cast<int>(r.columns.size()));
    r.columns.insert(r.columns.begin() + index, Column{});
    // A new column takes its width directly; the header notifications are for changes of an
    // existing one.
    if (col->mask & LVCF_WIDTH) r.columns[static_cast<size_t>(index)].cx = std::max(0, col->cx);
  } else if (index < 0 || index >= static_cast<int>(r.columns.size())) {
    return FALSE;
  }
  {
    // The reference ends with this block. ChangeColumnWidth sends to the parent, which may insert
    // columns and so move the elements of the vector.
    Column& c = r.columns[static_cast<size_t>(index)];
    if (col->mask & LVCF_FMT) c.fmt = col->fmt;
    if ((col->mask & LVCF_TEXT) && col->pszText) c.text = col->pszText;
  }
  bool widthTaken = true;
  if (!insert && (col->mask & LVCF_WIDTH))
    widthTaken = ChangeColumnWidth(hwnd, static_cast<size_t>(index), std::max(0, col->cx));
  if (r.header) InvalidateRect(r.header, nullptr, FALSE);
  Repaint(hwnd);
  if (insert) return index;
  // When the parent refuses the width, the answer is FALSE, but a new format and title have been
  // taken already.
  return widthTaken ? TRUE : FALSE;
}

LRESULT OnSetColumnWidth(HWND hwnd, Rows& r, WPARAM index, LPARAM lParam) {
  if (index >= r.columns.size()) return FALSE;
  // The low word is read as a signed number, so an lParam of -1 comes out as -1 and becomes width
  // 0 instead of 65535.
  const bool taken =
      ChangeColumnWidth(hwnd, index, std::max(0, static_cast<int>(static_cast<SHORT>(LOWORD(lParam)))));
  if (r.header) InvalidateRect(r.header, nullptr, FALSE);
  Repaint(hwnd);
  return taken ? TRUE : FALSE;
}

// LVM_GETCOLUMNW: format, width and title by the mask.
LRESULT OnGetColumn(const Rows& r, WPARAM index, LVCOLUMNW* col) {
  if (!col || index >= r.columns.size()) return FALSE;
  const Column& c = r.columns[index];
  if (col->mask & LVCF_FMT) col->fmt = c.fmt;
  if (col->mask & LVCF_WIDTH) col->cx = c.cx;
  if ((col->mask & LVCF_TEXT) && col->pszText && col->cchTextMax > 0) {
    // Room for the terminator is kept, as in OnGetItem.
    const size_t n = std::min(c.text.size(), static_cast<size_t>(col->cchTextMax - 1));
    std::wmemcpy(col->pszText, c.text.c_str(), n);
    col->pszText[n] = 0;
  }
  if (col->mask & LVCF_SUBITEM) col->iSubItem = static_cast<int>(index);
  return TRUE;
}

LRESULT ListViewMessage(HWND hwnd, Rows& r, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LVM_GETITEMCOUNT:
      return Count(r);
    case LVM_SETITEMCOUNT:
      return OnSetItemCount(hwnd, r, wParam);
    case LVM_INSERTITEMW:
      return OnInsertItem(hwnd, r, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_DELETEITEM:
      return OnDeleteItem(hwnd, r, wParam);
    case LVM_DELETEALLITEMS:
      ClearRows(hwnd, r);
      return TRUE;
    case LVM_GETNEXTITEM:
      return OnGetNextItem(r, wParam, lParam);
    case LVM_GETITEMSTATE:
      return OnGetItemState(r, wParam, lParam);
    case LVM_SETITEMSTATE:
      return OnSetItemState(hwnd, r, wParam, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_ENSUREVISIBLE:
      return OnEnsureVisible(hwnd, r, wParam);
    case LVM_SCROLL:
      return OnScroll(hwnd, r, wParam, lParam);
    case LVM_GETITEMW:
      return OnGetItem(r, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_GETCOLUMNW:
      return OnGetColumn(r, wParam, reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_GETSELECTIONMARK:
      return r.mark;
    case LVM_SETSELECTIONMARK: {
      // Returns the old mark. The current row is not touched.
      const int old = r.mark;
      r.mark = static_cast<int>(static_cast<INT_PTR>(lParam));
      return old;
    }
    case LVM_GETITEMRECT:
      return ItemRect(hwnd, r, static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam)) ? TRUE : FALSE;
    case LVM_REDRAWITEMS:
      // The whole control is repainted, whatever range was asked for.
      Repaint(hwnd);
      return TRUE;
    case LVM_GETTOPINDEX:
      return r.top;
    case LVM_GETCOUNTPERPAGE:
      return PerPage(hwnd, r);
    case LVM_GETHEADER:
      return reinterpret_cast<LRESULT>(r.header);
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
      return OnSetExtendedStyle(r, wParam, lParam);
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return r.exStyle;
    case LVM_INSERTCOLUMNW:
    case LVM_SETCOLUMNW:
      return OnSetColumn(hwnd, r, message == LVM_INSERTCOLUMNW, wParam,
                         reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNWIDTH:
      return wParam < r.columns.size() ? r.columns[wParam].cx : 0;
    case LVM_SETCOLUMNWIDTH:
      return OnSetColumnWidth(hwnd, r, wParam, lParam);
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT RowsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool listView) {
  // WM_CREATE comes before there is any state to look up and makes it.
  if (message == WM_CREATE) return OnCreate(hwnd, *reinterpret_cast<const CREATESTRUCTW*>(lParam), listView);
  if (message == WM_DESTROY) return OnDestroy(hwnd);
  // Held for the whole call: a handler may send to the parent, which may destroy this window.
  std::shared_ptr<Rows> rows = Get(hwnd);
  // Windows also get messages before WM_CREATE and after WM_DESTROY, when the map has no entry for
  // them; those take the default path.
  if (!rows) return DefWindowProcW(hwnd, message, wParam, lParam);
  Rows& r = *rows;
  switch (message) {
    case WM_ERASEBKGND:
      // Claims the background as erased. PaintRows fills the area itself, which avoids flicker.
      return 1;
    case WM_PAINT:
      PaintRows(hwnd, r);
      return 0;
    case WM_SIZE:
      return OnSize(hwnd, r, lParam);
    case WM_WINDOWPOSCHANGED:
      return OnWindowPosChanged(hwnd, r, wParam, lParam);
    case WM_SETFONT:
      return OnSetFont(hwnd, r, wParam, lParam);
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(r.font);
    case WM_KEYDOWN:
      return OnKeyDown(hwnd, r, wParam);
    case WM_KEYUP:
    case WM_CHAR:
      return 0;
    case WM_LBUTTONDOWN:
      return OnLButtonDown(hwnd, r, lParam);
    case WM_MOUSEMOVE:
      return OnMouseMove(hwnd, r, lParam);
    case WM_LBUTTONUP:
      r.pressed = false;
      return 0;
    default:
      return listView ? ListViewMessage(hwnd, r, message, wParam, lParam)
                      : ListBoxMessage(hwnd, r, message, wParam, lParam);
  }
}

// The two classes share one procedure and differ in this flag, which OnCreate stores and RowsProc
// uses to pick the message table.
LRESULT CALLBACK ListViewProc(HWND h, UINT m, WPARAM w, LPARAM l) { return RowsProc(h, m, w, l, true); }
LRESULT CALLBACK ListBoxProc(HWND h, UINT m, WPARAM w, LPARAM l) { return RowsProc(h, m, w, l, false); }

// ---- header ----------------------------------------------------------------------------------

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND list = GetParent(hwnd);
  // Null when the parent is not one of these controls or has dropped its state already. The header
  // then paints an empty bar and ignores presses.
  auto r = Get(list);
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT c;
      GetClientRect(hwnd, &c);
      FillSolid(hdc, c, GetSysColor(COLOR_BTNFACE));
      if (r) {
        HGDIOBJ old = SelectObject(hdc, r->font ? r->font : UiFont(false));
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, RGB(0, 0, 0));
        // The same starting point as the rows, so titles stay above their columns.
        int x = -r->scrollX;
        for (auto& col : r->columns) {
          // A hidden column gets neither title nor divider, and x does not move.
          if (col.cx <= 0) continue;
          RECT cell{x + Scale(2), c.top, x + col.cx - Scale(2), c.bottom};
          UINT align = col.fmt == LVCFMT_CENTER ? DT_CENTER : col.fmt == LVCFMT_RIGHT ? DT_RIGHT : DT_LEFT;
          DrawTextW(hdc, col.text.c_str(), -1, &cell,
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | align);
          x += col.cx;
          // The divider is the last pixel of its column, so the next title starts right after it.
          FillSolid(hdc, RECT{x - 1, c.top + Scale(3), x, c.bottom - Scale(3)}, RGB(128, 128, 128));
        }
        SelectObject(hdc, old);
      }
      FillSolid(hdc, RECT{c.left, c.bottom - 1, c.right, c.bottom}, RGB(128, 128, 128));
      EndPaint(hwnd, &ps);
      return 0;
    }
    case HDM_GETITEMCOUNT:
      return r ? static_cast<LRESULT>(r->columns.size()) : 0;
    case WM_LBUTTONDOWN: {
      if (!r) return 0;
      int x = GET_X_LPARAM(lParam), edge = -r->scrollX;
      r->dragColumn = -1;
      for (size_t i = 0; i < r->columns.size(); ++i) {
        edge += r->columns[i].cx;
        // Hidden columns cannot be grabbed. The loop does not stop at a hit, so of two dividers
        // within reach the one further right wins. With widths 50 and 80 the dividers are at 50
        // and 130.
        if (r->columns[i].cx > 0 && std::abs(x - edge) <= Scale(4)) {
          r->dragColumn = static_cast<int>(i);
          r->dragX = x;
          // The width before the drag, from which each move is computed.
          r->dragWidth = r->columns[i].cx;
        }
      }
      return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
      if (!r || r->dragColumn < 0) return 0;
      int col = r->dragColumn;
      // The drag ends before the parent is notified below, so a handler that leads to more mouse
      // messages does not continue it.
      if (message == WM_LBUTTONUP) r->dragColumn = -1;
      // Grabbed at 52 with width 50 and now at 72, the column becomes 70. Dragging past its left
      // edge stops at 0.
      int width = std::max(0, r->dragWidth + GET_X_LPARAM(lParam) - r->dragX);
      // Each move asks the parent anew; after a refusal the column keeps its width and the drag
      // goes on.
      ChangeColumnWidth(list, static_cast<size_t>(col), width);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace plat::win {
void RegisterControlClasses() {
  static std::once_flag once;
  // Both InitCommonControls functions lead here, and a program may call them repeatedly or from
  // several threads; the classes are registered once.
  std::call_once(once, [] {
    WNDCLASSW wc{};  // no CS_DBLCLKS: a quick second tap stays a press for the views
    // One structure serves the three classes; only procedure and name change between the calls.
    wc.lpfnWndProc = ListViewProc;
    wc.lpszClassName = WC_LISTVIEWW;
    RegisterClassW(&wc);
    wc.lpfnWndProc = ListBoxProc;
    wc.lpszClassName = L"LISTBOX";
    RegisterClassW(&wc);
    wc.lpfnWndProc = HeaderProc;
    wc.lpszClassName = WC_HEADERW;
    RegisterClassW(&wc);
  });
}
}  // namespace plat::win

// The argument is not looked at: the same classes are registered whichever ones the caller asks
// for.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) {
  plat::win::RegisterControlClasses();
  return TRUE;
}

void InitCommonControls() { plat::win::RegisterControlClasses(); }
