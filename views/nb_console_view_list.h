// CNBConsoleViewList: the base of the tab views that show their content as rows of a child
// report list ("SysListView32") whose rows they paint themselves: one location's forecast, all
// locations' forecasts, the maps overview. It holds what those views share: creating and
// subclassing the list, the list font, painting each row once into a picture and then only
// copying it, the column header guard, the column set-up envelope (CListColumnSetup), the up and
// down keys, and the list's teardown.
//
// Threads and locks: the UI thread calls everything; the data worker calls SetDirty and
// Invalidate of the current view while holding g_csLocations. The child handle is written and
// read under the view's lock. Row painting takes g_csLocations first, then the view's lock
// (then a location's own lock, inside the location's calls), and checks the row's source
// (list_row_source.h) before it reads location data: a row whose location was reloaded or
// removed since the rows were built paints blank and marks the view dirty, so the next paint
// builds the rows again.
#pragma once

#include "platform/win/controls.h"
#include "views/list_row_cache.h"
#include "views/nb_console_view.h"

class CNBConsoleViewList : public CNBConsoleView {
 public:
  // What differs between the list views.
  struct ListShape {
    DWORD style;                 // window style of the list
    int emptyColumns;            // columns inserted empty at creation (0: the class inserts its own)
    bool highlightedRows;        // a second picture set for rows with a non-zero state
    bool refuseHeaderChanges;    // no column can ever be resized
    WNDPROC subclassProcedure;   // the class's subclass procedure
    WNDPROC* previousProcedure;  // the class's global that keeps the list's previous procedure
  };

  explicit CNBConsoleViewList(const ListShape& shape);

  // Creates the list when the view should have one (ShouldCreateListOnActivate), marks the view
  // dirty, shows the list and gives it the focus, ends stylus tracking.
  void Activate(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int item) override;
  // DestroyChildList.
  void Deactivate(int item) override;
  // Nothing: the list paints itself.
  void Paint(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int item) override;
  // InvalidateWithChild.
  void Invalidate(int item, HWND window, const RECT* rect, bool erase) override;
  // WM_DRAWITEM of the list: the row's picture, painted first when missing. Always 1.
  LRESULT OnDrawItem(int item, HWND window, DRAWITEMSTRUCT* draw) override;
  // The list's previous procedure, called directly with VK_UP / VK_DOWN down and up. True.
  bool NavigateUp(int* item, int unused) override;
  bool NavigateDown(int* item, int unused) override;

  // Every painted row, under the view's lock.
  void FreeRowCache();
  // Under the view's lock: the child list, or null.
  HWND ListWindow() const;
  // For tests and benchmarks: rows painted so far (pictures kept), and the painter calls made.
  int PaintedRowCount() const;
  int RowPaintCount() const { return rowPaints_; }

  bool settingUpColumns = false;
  int columnsInUse = 0;
  int columnsBuiltFor = -1;
  CListRowCache rowCache;

 protected:
  // The class's own creation (CNBConsoleViewForecast::CreateList and the others).
  virtual void CreateList(HINSTANCE instance, HWND parent, const RECT& rect) = 0;
  // Steps of creating the list: the window at the rectangle with the parent, subclassed with the
  // class's procedure; the list font; full-row selection; the columns (InsertColumns); the
  // focus. False when the window cannot be made.
  bool CreateListWindow(HINSTANCE instance, HWND parent, const RECT& rect);
  // The columns a new list gets: emptyColumns columns of width 0, left-aligned, no title.
  virtual void InsertColumns();
  // The list font (size code -8, weight 400) made on dc when it has no handle yet, and given to
  // the list with WM_SETFONT; dc keeps its own selection.
  void EnsureListFont(HDC dc);

  // The view has the data its rows show (a location, the location array).
  virtual bool HasListData() const = 0;
  // Activate creates a missing list only when this holds; HasListData by default.
  virtual bool ShouldCreateListOnActivate() const { return HasListData(); }
  // Rows may be painted now: with two picture sets, only while the columns are built for the
  // mode shown and are not being set up.
  virtual bool MayPaintRows() const;
  // The mode the columns should be built for (the forecast views' display mode).
  virtual int DisplayMode() const { return 0; }
  // Caller holds g_csLocations: the row's data is still what its item points to.
  virtual bool RowSourceIsCurrent(const DRAWITEMSTRUCT& draw) const = 0;
  // Paints the row's content into the row picture (the background and separator are done).
  virtual void PaintRow(HDC dc, const DRAWITEMSTRUCT& draw, const RECT& rect) = 0;

  // The forecast views' left and right keys: the list's own scroll first, else the previous or
  // the next display mode (the item); false at the first or the last mode.
  bool StepModeLeft(int* item, int unused);
  bool StepModeRight(int* item, int unused, int lastMode);

  // WM_NOTIFY from the list's header: the guard's result when the code is a header change
  // (*handled set), else nothing (*handled cleared). Refuses every change with
  // refuseHeaderChanges; otherwise allows anything while the columns are set up, refuses a
  // column that is not in use, and frees the painted rows after a change (repainting the list
  // when repaintAfterChange).
  LRESULT GuardHeaderChange(const NMHDR* header, bool repaintAfterChange, bool* handled);

 private:
  // Paints row `draw.itemID` into a new picture in the slot.
  void PaintRowPicture(const DRAWITEMSTRUCT& draw, std::unique_ptr<TMyHdc>& slot);
  // A row whose data went: blank, not kept, the view dirty and the main window asked to paint.
  void PaintStaleRow(const DRAWITEMSTRUCT& draw);

  ListShape shape_;
  int rowPaints_ = 0;
};

// One rebuild of the columns of a display mode: sets the setting-up flag, measures with a size -8
// font on the list's DC, and at Finish sets the columns after those in use to width 0, clears the
// flag, records the mode and repaints the list with erasing. Columns are set centred with their
// width and title. Nothing happens without a list.
class CListColumnSetup {
 public:
  explicit CListColumnSetup(CNBConsoleViewList& view);
  ~CListColumnSetup();
  CListColumnSetup(const CListColumnSetup&) = delete;
  CListColumnSetup& operator=(const CListColumnSetup&) = delete;

  bool HasList() const { return list_ != nullptr; }
  // A DC could be had: measured widths apply, else the fallbacks.
  bool HasDc() const { return dc_ != nullptr; }
  HDC Dc() const { return dc_; }
  // MeasureColumnWidth(title, stringId, sample) + extra with a DC, else fallback.
  int Measure(const wchar_t* title, int stringId, const wchar_t* sample, int extra, int fallback) const;
  // LVM_SETCOLUMNW of a shown column: centred, width, title.
  void Set(int column, const wchar_t* title, int width) const;
  // The title of a string id (empty when missing).
  static CSharedString Title(UINT stringId);
  // The rows are taller than viewHeight (row height x item count).
  bool RowsOverflow(int viewHeight) const;
  // What a column filling the rest of viewWidth gets: minus the other shown columns and, when
  // the rows overflow viewHeight, the width of a vertical scroll bar.
  int Remaining(int viewWidth, int viewHeight, int othersWidth) const;
  // Columns from inUse to lastColumn get width 0, centred, no title; the flag is cleared, the
  // mode recorded, the list repainted.
  void Finish(int inUse, int lastColumn, int builtFor);

 private:
  CNBConsoleViewList& view_;
  HWND list_;
  HDC dc_ = nullptr;
  TMyFont font_;
  bool finished_ = false;
};

// The subclass procedure of the views' lists, for the view it serves and the list's previous
// procedure (each class has a global pair and a one-line procedure that passes them): keys go
// to the main window; presses, moves and releases go to the view's stylus operations (a release
// also to its flick test) and then to the list while inside its window rectangle, or to the main
// window outside it; everything else to the previous procedure (0 without one).
LRESULT ListSubclassProc(CNBConsoleView* view, WNDPROC previous, HWND list, UINT message, WPARAM wParam,
                         LPARAM lParam);

// What the parent of a view's list hands the view: WM_DRAWITEM, WM_MEASUREITEM and WM_NOTIFY go to
// it (true, with *result); anything else, or no view, is left to the caller (false).
bool DispatchListParentMessage(CNBConsoleView* view, HWND parent, UINT message, LPARAM lParam,
                               LRESULT* result);
