/*
 * Runs a child list control whose rows are owner-drawn and kept as pictures. Creation swaps in the
 * class's window procedure, then sets the font and the columns; from there the parent's messages
 * come in through DispatchListParentMessage, and OnDrawItem copies a row's picture, painting it
 * first if there is none. CListColumnSetup brackets a column rebuild with settingUpColumns, which
 * lets its own header changes through and can hold back painting until Finish records the mode. A
 * later width change drops the pictures, as they were laid out for the old widths.
 */
#include "views/nb_console_view_list.h"

#include "core/auto_lock.h"
#include "core/language.h"
#include "core/nimbrel_options.h"
#include "graphics/my_font.h"
#include "graphics/my_hdc.h"
#include "platform/gdi/scoped_gdi.h"
#include "platform/sys/wcrt.h"
#include "views/view_drawing.h"
#include "views/view_helpers.h"
#include "weatherdata/location_list.h"

namespace {

// Both the list and the measuring in CListColumnSetup use this code, so measured widths fit the
// list's own font; the row pictures use the other one.
constexpr float kListFontCode = -8.0f;
constexpr float kRowFontCode = -9.0f;
constexpr int kColumnTitleChars = 1024;

// The WM_KEYDOWN and WM_KEYUP of a key, straight to the list's own procedure.
void PressKey(WNDPROC previous, HWND list, UINT key) {
  // Calling the previous procedure directly goes round ListSubclassProc, which would post the key
  // to the parent instead of letting the list act on it.
  if (previous == nullptr || list == nullptr) return;
  previous(list, WM_KEYDOWN, key, 0);
  previous(list, WM_KEYUP, key, 0);
}

}  // namespace

CNBConsoleViewList::CNBConsoleViewList(const ListShape& shape)
    : rowCache(shape.highlightedRows), shape_(shape) {}

void CNBConsoleViewList::Activate(HINSTANCE instance, HWND window, HDC, const RECT& viewRect, int) {
  CAutoLock guard(lock);
  if (child == nullptr && ShouldCreateListOnActivate()) CreateList(instance, window, viewRect);
  SetDirty(true, kChangeEverythingOwn);
  if (child != nullptr) {
    ShowWindow(child, SW_SHOW);
    SetFocus(child);
  }
  tracking = false;
}

void CNBConsoleViewList::Deactivate(int) {
  CAutoLock guard(lock);
  DestroyChildList();
}

void CNBConsoleViewList::Paint(HINSTANCE, HWND, HDC, const RECT&, int) {}

void CNBConsoleViewList::Invalidate(int, HWND window, const RECT* rect, bool erase) {
  CAutoLock guard(lock);
  InvalidateWithChild(window, rect, erase);
}

HWND CNBConsoleViewList::ListWindow() const {
  CAutoLock guard(lock);
  return child;
}

void CNBConsoleViewList::FreeRowCache() {
  CAutoLock guard(lock);
  rowCache.Free();
}

int CNBConsoleViewList::PaintedRowCount() const {
  CAutoLock guard(lock);
  return rowCache.PictureCount();
}

bool CNBConsoleViewList::NavigateUp(int*, int) {
  // ListWindow has released the view's lock by the time the key is delivered, so painting set off
  // by the key can still take g_csLocations first.
  PressKey(*shape_.previousProcedure, ListWindow(), VK_UP);
  return true;
}

bool CNBConsoleViewList::NavigateDown(int*, int) {
  PressKey(*shape_.previousProcedure, ListWindow(), VK_DOWN);
  return true;
}

bool CNBConsoleViewList::StepModeLeft(int* item, int unused) {
  // The base class gets the key first; the mode changes just when it did not use it. At item 0 the
  // item stays and the caller gets false.
  if (CNBConsoleView::NavigateLeft(item, unused)) return true;
  if (*item <= 0) return false;
  --*item;
  return true;
}

bool CNBConsoleViewList::StepModeRight(int* item, int unused, int lastMode) {
  if (CNBConsoleView::NavigateRight(item, unused)) return true;
  if (*item >= lastMode) return false;
  ++*item;
  return true;
}

bool CNBConsoleViewList::CreateListWindow(HINSTANCE instance, HWND parent, const RECT& rect) {
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", shape_.style, rect.left, rect.top, rect.right - rect.left,
                              rect.bottom - rect.top, parent, nullptr, instance, nullptr);
  if (list == nullptr) return false;
  // Stored before the font and column steps, because EnsureListFont and InsertColumns send their
  // messages to child.
  child = list;
  *shape_.previousProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(shape_.subclassProcedure)));
  // The font can outlive a list: a later list is just handed the existing one, while the first has
  // it made on its own DC.
  if (font.font == nullptr) {
    HDC dc = GetDC(list);
    EnsureListFont(dc);
    ReleaseDC(list, dc);
  } else {
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), TRUE);
  }
  // A mask of 0 makes the message replace all extended styles, so the current ones are read first
  // and passed back with the new bit.
  const LRESULT extended = SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, extended | LVS_EX_FULLROWSELECT);
  InsertColumns();
  SetFocus(list);
  return true;
}

void CNBConsoleViewList::InsertColumns() {
  wchar_t empty[kColumnTitleChars] = {};
  // LVM_SETCOLUMNW changes existing columns and adds none, so emptyColumns has to cover the
  // highest column a later CListColumnSetup sets.
  for (int i = 0; i < shape_.emptyColumns; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = 0;
    column.pszText = empty;
    column.cchTextMax = kColumnTitleChars;
    column.iSubItem = i;
    SendMessageW(child, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
}

void CNBConsoleViewList::EnsureListFont(HDC dc) {
  if (font.font != nullptr || dc == nullptr) return;
  // Made on the DC, then taken out of it again: the list selects its font itself.
  font.hdc = dc;
  font.Create(kListFontCode, FW_NORMAL, nullptr, 0, false, false);
  // The DC gets its font back and the font object forgets the DC, which belongs to the caller and
  // may be released right after.
  if (font.previousFont != nullptr) SelectObject(dc, font.previousFont);
  font.previousFont = nullptr;
  font.hdc = nullptr;
  if (font.font != nullptr && child != nullptr) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), TRUE);
  }
}

bool CNBConsoleViewList::MayPaintRows() const {
  if (!shape_.highlightedRows) return true;
  return columnsBuiltFor == DisplayMode() && !settingUpColumns;
}

LRESULT CNBConsoleViewList::OnDrawItem(int, HWND, DRAWITEMSTRUCT* draw) {
  if (draw == nullptr || draw->CtlType != ODT_LISTVIEW) return 1;
  CAutoLock locations(g_csLocations);
  CAutoLock guard(lock);
  if (!HasListData() || child == nullptr) return 1;
  // An action that is just a change of focus draws nothing.
  if (draw->itemAction != ODA_DRAWENTIRE && draw->itemAction != ODA_SELECT) return 1;
  EnsureListFont(draw->hDC);
  const int count = static_cast<int>(SendMessageW(child, LVM_GETITEMCOUNT, 0, 0));
  if (!rowCache.Prepare(count)) return 1;
  const int index = static_cast<int>(draw->itemID);
  if (index < 0 || index >= rowCache.Length()) return 1;
  // A reference into the cache: nothing between here and the BitBlt may free or resize it. The
  // item state takes part in the choice, as a focused row has other colours.
  std::unique_ptr<TMyHdc>& slot = rowCache.Slot(index, draw->itemState);
  if (!slot && MayPaintRows()) {
    // Checked just when a picture has to be painted; copying a finished one reads no location
    // data.
    if (!RowSourceIsCurrent(*draw)) {
      PaintStaleRow(*draw);
      return 1;
    }
    PaintRowPicture(*draw, slot);
  }
  // Still empty when painting is held back or the picture could not be created; the row is then
  // left as it is and tried again at the next draw.
  if (slot) {
    BitBlt(draw->hDC, draw->rcItem.left, draw->rcItem.top, slot->width, slot->height, slot->hdc, 0, 0,
           SRCCOPY);
  }
  return 1;
}

// Paints into a local picture and moves it to the slot as the last step, so a failed Create leaves
// the slot empty. Coordinates start at 0, 0 and not at rcItem, which OnDrawItem applies when it
// copies.
void CNBConsoleViewList::PaintRowPicture(const DRAWITEMSTRUCT& draw, std::unique_ptr<TMyHdc>& slot) {
  const int width = draw.rcItem.right - draw.rcItem.left;
  const int height = draw.rcItem.bottom - draw.rcItem.top;
  auto picture = std::make_unique<TMyHdc>();
  if (!picture->Create(draw.hDC, width, height, false)) return;
  HDC dc = picture->hdc;
  TMyFont rowFont(dc, kRowFontCode, FW_NORMAL);
  SetBkMode(dc, TRANSPARENT);
  const bool focused = (draw.itemState & ODS_FOCUS) != 0;
  // For a height of 40 at a scale of 1, the background ends at 39 and the content at 38, which
  // keeps the content clear of the separator.
  const RECT background{0, 0, width, height - ScaleY(1)};
  {
    plat::ScopedGdiObject<HBRUSH> brush(
        CreateSolidBrush(GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_WINDOW)));
    FillRect(dc, &background, brush.Get());
  }
  const COLORREF previous = SetTextColor(dc, GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  ++rowPaints_;
  PaintRow(dc, draw, RECT{0, 0, width, height - ScaleY(2)});
  DrawSeparatorLine(dc, height, 0, width, GetSysColor(COLOR_GRAYTEXT));
  SetTextColor(dc, previous);
  // Released before the picture is kept, so that its DC does not hold on to a font that ends with
  // this call.
  rowFont.Release();
  slot = std::move(picture);
}

void CNBConsoleViewList::PaintStaleRow(const DRAWITEMSTRUCT& draw) {
  FillRect(draw.hDC, &draw.rcItem, GetSysColorBrush(COLOR_WINDOW));
  // Just asks for a rebuild: the list is in the middle of its own paint here, with both locks
  // held, so its items must not be replaced now.
  SetDirty(true, kChangeEverythingOwn);
  HWND parent = GetParent(child);
  if (parent != nullptr) InvalidateRect(parent, nullptr, FALSE);
}

LRESULT CNBConsoleViewList::GuardHeaderChange(const NMHDR* header, bool repaintAfterChange, bool* handled) {
  *handled = false;
  if (header == nullptr) return 0;
  const UINT code = header->code;
  if (code == HDN_ITEMCHANGINGW || code == HDN_ITEMCHANGINGA) {
    *handled = true;
    if (shape_.refuseHeaderChanges) return 1;
    // Setting columns from code raises the same notifications as dragging, so they have to pass
    // during a set-up.
    if (settingUpColumns) return 0;
    const int column = reinterpret_cast<const NMHEADERW*>(header)->iItem;
    // Returning 1 refuses the change. With columnsInUse 3, columns 0 to 2 may be resized and 3
    // onwards may not; with 0 none may.
    return columnsInUse == 0 || column >= columnsInUse ? 1 : 0;
  }
  if (code == HDN_ITEMCHANGEDW && !shape_.refuseHeaderChanges) {
    *handled = true;
    if (settingUpColumns) return 0;
    FreeRowCache();
    if (repaintAfterChange) {
      HWND list = ListWindow();
      if (list != nullptr) InvalidateRect(list, nullptr, FALSE);
    }
    return 0;
  }
  return 0;
}

CListColumnSetup::CListColumnSetup(CNBConsoleViewList& view) : view_(view), list_(view.ListWindow()) {
  if (list_ == nullptr) return;
  // Set before any column is touched, so that GuardHeaderChange lets the changes through. Without
  // a list the flag is left alone, as nothing would clear it.
  view_.settingUpColumns = true;
  dc_ = GetDC(list_);
  if (dc_ != nullptr) font_.Init(dc_, kListFontCode);
}

CListColumnSetup::~CListColumnSetup() {
  // The font goes before the DC it was made for. A set-up that ends without Finish still clears
  // the flag, but records no mode.
  font_.Release();
  if (dc_ != nullptr) ReleaseDC(list_, dc_);
  if (list_ != nullptr && !finished_) view_.settingUpColumns = false;
}

int CListColumnSetup::Measure(const wchar_t* title, int stringId, const wchar_t* sample, int extra,
                              int fallback) const {
  // The fallback is a complete width: extra is not added to it.
  if (dc_ == nullptr) return fallback;
  return MeasureColumnWidth(dc_, title, stringId, sample) + extra;
}

CSharedString CListColumnSetup::Title(UINT stringId) {
  CSharedString title;
  LoadStringResToString(stringId, title);
  return title;
}

void CListColumnSetup::Set(int column, const wchar_t* title, int width) const {
  if (list_ == nullptr) return;
  wchar_t text[kColumnTitleChars] = {};
  if (title != nullptr) plat::CopyBounded(text, kColumnTitleChars, title);
  LVCOLUMNW entry{};
  entry.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  entry.fmt = LVCFMT_CENTER;
  entry.cx = width;
  entry.pszText = text;
  entry.cchTextMax = kColumnTitleChars;
  entry.iSubItem = column;
  SendMessageW(list_, LVM_SETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&entry));
}

// With a row height of 40, 10 items need 400; a view of 420 less a visible header of 24 leaves
// 396, so they overflow. The product is taken in 64 bits, so many items cannot overflow it.
bool CListColumnSetup::RowsOverflow(int viewHeight) const {
  if (list_ == nullptr) return false;
  const auto items = static_cast<long long>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
  // The header takes its height from the rows' room.
  HWND header = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
  RECT bounds{};
  if (header != nullptr && IsWindowVisible(header) && GetWindowRect(header, &bounds)) {
    viewHeight -= bounds.bottom - bounds.top;
  }
  return static_cast<long long>(view_.rowHeight) * items > viewHeight;
}

int CListColumnSetup::Remaining(int viewWidth, int viewHeight, int othersWidth) const {
  // A view 240 wide with 150 taken leaves 90, or 73 when the rows overflow and the scroll bar is
  // 17 wide.
  int width = viewWidth - othersWidth;
  if (RowsOverflow(viewHeight)) width -= GetSystemMetrics(SM_CXVSCROLL);
  return width;
}

void CListColumnSetup::Finish(int inUse, int lastColumn, int builtFor) {
  if (list_ == nullptr) return;
  view_.columnsInUse = inUse;
  // Has to run while settingUpColumns is still true: these columns are no longer in use, so
  // GuardHeaderChange would refuse them afterwards. With inUse 3 and lastColumn 7, columns 3 to 7
  // are hidden.
  for (int column = inUse; column <= lastColumn; ++column) Set(column, L"", 0);
  view_.settingUpColumns = false;
  view_.columnsBuiltFor = builtFor;
  finished_ = true;
  // Comes last, so that the repaint finds the flag cleared and the mode recorded, as MayPaintRows
  // asks.
  InvalidateRect(list_, nullptr, TRUE);
}

LRESULT ListSubclassProc(CNBConsoleView* view, WNDPROC previous, HWND list, UINT message, WPARAM wParam,
                         LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_HOTKEY:
      PostMessageW(GetParent(list), message, wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
      if (view == nullptr) {
        PostMessageW(GetParent(list), message, wParam, lParam);
        return 0;
      }
      if (message == WM_MOUSEMOVE) {
        view->OnMouseMoveMsg(list, wParam, lParam);
      } else if (message == WM_LBUTTONDOWN) {
        view->OnLButtonDownMsg(list, wParam, lParam);
      } else {
        int dx = 0;
        int dy = 0;
        // The flick test runs before the release is handed on, while the view still has the state
        // of the stroke.
        if (view->DetectFlickMsg(list, wParam, lParam, &dx, &dy, 0)) view->OnFlick(list, dx, dy);
        view->OnLButtonUpMsg(list, wParam, lParam);
      }
      // These macros keep the sign, which a point left of or above the client area needs. The test
      // uses screen coordinates because the window rectangle, unlike the client area, includes
      // borders and scroll bars.
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(list, &point);
      RECT bounds{};
      GetWindowRect(list, &bounds);
      const bool inside = point.x >= bounds.left && point.x < bounds.right && point.y >= bounds.top &&
                          point.y < bounds.bottom;
      if (inside) return previous != nullptr ? CallWindowProcW(previous, list, message, wParam, lParam) : 0;
      PostMessageW(GetParent(list), message, wParam, lParam);
      return 0;
    }
    default:
      return previous != nullptr ? CallWindowProcW(previous, list, message, wParam, lParam) : 0;
  }
}

// The caller has to return *result from its window procedure when this is true, as that is how a
// refused header change gets back to the control. On false *result is left untouched.
bool DispatchListParentMessage(CNBConsoleView* view, HWND parent, UINT message, LPARAM lParam,
                               LRESULT* result) {
  if (view == nullptr) return false;
  switch (message) {
    case WM_DRAWITEM:
      *result = view->OnDrawItem(0, parent, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      return true;
    case WM_MEASUREITEM:
      *result = view->OnMeasureItem(0, parent, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
      return true;
    case WM_NOTIFY:
      *result = view->OnNotify(0, parent, reinterpret_cast<NMHDR*>(lParam));
      return true;
    default:
      return false;
  }
}
