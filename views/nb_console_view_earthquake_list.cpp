/*
 * Shows the reported earthquakes as an owner-drawn list whose rows hold no text of their own: a
 * row's position is the index of its quake in g_earthquakes, and the cells are formatted when the
 * row is painted. GenerateCache drives the work: it loads the quakes, creates the list window,
 * sets up the columns and inserts rows when the counts differ. Reset prepares the next pass by
 * emptying the list and zeroing the date and time widths, which makes GenerateCache measure and
 * fill again. The selection mark links the list to the map, since Action posts the marked row as
 * the quake to show.
 */
#include "views/nb_console_view_earthquake_list.h"

#include <algorithm>

#include "core/auto_lock.h"
#include "core/date_time.h"
#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/string_ids.h"
#include "graphics/my_font.h"
#include "platform/sys/system_time.h"
#include "views/earthquake_texts.h"
#include "views/nb_console_view_composite.h"
#include "views/nb_console_view_earthquake_map.h"
#include "views/wait_cursor.h"
#include "weatherdata/earthquake.h"
#include "weatherdata/earthquake_list.h"

CNBConsoleViewEarthquakeList* g_earthquakeListView = nullptr;
WNDPROC g_earthquakeListOldProc = nullptr;

// A window procedure receives no object, so the view and the procedure it replaced are reached
// through the two globals.
LRESULT CALLBACK EarthquakeListWndProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  return ListSubclassProc(g_earthquakeListView, g_earthquakeListOldProc, list, message, wParam, lParam);
}

namespace {

// Child, visible, report view, single selection, selection always shown, no sortable header;
// the rows drawn by the view.
constexpr DWORD kListStyle = 0x5000800Du | LVS_OWNERDRAWFIXED;
// These sizes are unscaled and go through ScaleX or ScaleY wherever they are used.
constexpr int kColumnMarginPx = 8;
constexpr int kRegionColumnPx = 120;
constexpr int kLongitudeColumnPx = 50;
constexpr int kLatitudeColumnPx = 45;
constexpr int kRowHeightPx = 10;
constexpr int kSeparatorPx = 2;
constexpr int kCellPaddingPx = 2;
constexpr float kRowFontCode = -9.0f;
constexpr int kTextChars = 256;
constexpr int kDateKind = 14;
constexpr int kTimeKind = 0;
constexpr wchar_t kMagnitudeSample[] = L"7.5XX";
// Five digits, more than any real depth needs, so the column measured from it has room to spare.
constexpr double kSampleDepthKm = 34560;
// View kind 6 with location byte 0.
constexpr WPARAM kEarthquakeTabChange = 0x600;

// The shape carries the address of g_earthquakeListOldProc, not its value, which is still null
// when the shape is built.
const CNBConsoleViewList::ListShape kShape{kListStyle, kQuakeColumnCount,      true,
                                           false,      &EarthquakeListWndProc, &g_earthquakeListOldProc};

CSharedString Text(UINT id, const wchar_t* fallback) {
  CSharedString text;
  // The fallback is used only when the load fails; with a null fallback a failed load adds no
  // text.
  if (!LoadStringResToString(id, text) && fallback != nullptr) text = fallback;
  return text;
}

// The 29th of December of this year at 23:59:59, a wide date and time.
SYSTEMTIME SampleTime() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  SYSTEMTIME sample{};
  // Only the year comes from the clock. Month, day, hour, minute and second are all two digits
  // long, so the measured text does not depend on today's date.
  sample.wYear = now.wYear;
  sample.wMonth = 12;
  sample.wDay = 29;
  sample.wHour = 23;
  sample.wMinute = 59;
  sample.wSecond = 59;
  return sample;
}

CSharedString FormatTime(const SYSTEMTIME& utc, int kind) {
  wchar_t buffer[kTextChars] = {};
  FormatUtcDateTime(&utc, buffer, kTextChars, kind);
  return CSharedString(buffer);
}

}  // namespace

CSharedString EarthquakeCellText(const CEarthquake& quake, int column) {
  switch (column) {
    case kQuakeColumnDate:
      return FormatTime(quake.time, kDateKind);
    case kQuakeColumnTime:
      return FormatTime(quake.time, kTimeKind);
    case kQuakeColumnMagnitude:
      return FormatQuakeMagnitude(quake.magnitude);
    case kQuakeColumnRegion:
      return quake.region;
    case kQuakeColumnDepth:
      return FormatQuakeDistance(quake.depth);
    case kQuakeColumnLongitude:
      return FormatQuakeLongitude(quake.longitude);
    // Latitude shares the default branch with any column number outside the enum.
    default:
      return FormatQuakeLatitude(quake.latitude);
  }
}

CNBConsoleViewEarthquakeList::CNBConsoleViewEarthquakeList() : CNBConsoleViewList(kShape) {
  // A starting height until OnMeasureItem has measured the font.
  rowHeight = ScaleY(kRowHeightPx);
}

CNBConsoleViewEarthquakeList::~CNBConsoleViewEarthquakeList() {
  // The order matters: Reset still needs the list window to empty it, and the global is cleared
  // last so that messages arriving while the window goes down still find the view. Another view's
  // pointer in the global is left alone.
  Reset(kChangeEverything);
  DestroyChildList();
  if (g_earthquakeListView == this) g_earthquakeListView = nullptr;
}

void CNBConsoleViewEarthquakeList::Reset(int reason) {
  SetDirty(true, reason);
  // A reason SetDirty does not accept changes nothing on a clean view, but a view that is already
  // dirty is emptied whatever the reason.
  if (!IsDirty()) return;
  CAutoLock guard(lock);
  // Zero asks GenerateCache to run SetupColumns again. The magnitude and depth widths are kept, as
  // their samples hold no date or time.
  dateWidth = 0;
  timeWidth = 0;
  if (child != nullptr) SendMessageW(child, LVM_DELETEALLITEMS, 0, 0);
  rowCache.Free();
}

void CNBConsoleViewEarthquakeList::SetDirty(bool value, int reason) {
  // Clearing ignores the reason; only setting the flag is filtered by it.
  if (!value) {
    dirty.store(false);
    return;
  }
  if (reason == kChangeEverything || reason == kChangeEverythingOwn || reason == kChangeEarthquakes ||
      reason == kChangeAllLocationsData)
    dirty.store(true);
}

bool CNBConsoleViewEarthquakeList::GetTitle(int, CSharedString& title, CSharedString& subtitle,
                                            bool& titleShowsTime, int& iconIndex, CSharedString& iconFile,
                                            int& rightIconIndex) {
  title = Text(IDS_EQ_TITLE, L"Earthquakes");
  subtitle = Text(IDS_EQ_LIST, L"Earthquake list");
  titleShowsTime = false;
  iconIndex = kEarthquakeIconId;
  iconFile.Release();
  rightIconIndex = -1;
  return true;
}

bool CNBConsoleViewEarthquakeList::GetTabLabel(CSharedString& label) {
  label = Text(IDS_TAB_EARTHQUAKES, L"Quakes");
  return true;
}

bool CNBConsoleViewEarthquakeList::GetTabIconId(int& id) {
  id = kEarthquakeIconId;
  return true;
}

// The quakes belong to no single location, so the view counts as filled for each of them.
bool CNBConsoleViewEarthquakeList::HasContent(CWeatherForecast*, int) { return true; }

void CNBConsoleViewEarthquakeList::Activate(HINSTANCE instance, HWND window, HDC dc, const RECT& rect,
                                            int item) {
  // The base goes first; the row is selected afterwards, and only if a list window exists by then.
  CNBConsoleViewList::Activate(instance, window, dc, rect, item);
  CAutoLock guard(lock);
  if (child != nullptr) SelectRow(item);
}

// The caller must have checked that the list window exists. With 5 rows, row 9 becomes 4 and row
// -1 becomes 0.
void CNBConsoleViewEarthquakeList::SelectRow(int row) {
  const int rows = static_cast<int>(SendMessageW(child, LVM_GETITEMCOUNT, 0, 0));
  const int at = std::max(0, std::min(row, rows - 1));
  // The mark and the selected state are separate in a list view. SelectedRow reads the mark while
  // the state shows the highlight, so both are set.
  SendMessageW(child, LVM_SETSELECTIONMARK, 0, at);
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED;
  state.state = LVIS_SELECTED;
  SendMessageW(child, LVM_SETITEMSTATE, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&state));
  SendMessageW(child, LVM_ENSUREVISIBLE, static_cast<WPARAM>(at), FALSE);
}

int CNBConsoleViewEarthquakeList::SelectedRow() const {
  HWND list = ListWindow();
  return list != nullptr ? static_cast<int>(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0)) : -1;
}

int CNBConsoleViewEarthquakeList::ColumnWidth(int column) const {
  HWND list = ListWindow();
  return list != nullptr ? static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0)) : 0;
}

void CNBConsoleViewEarthquakeList::CreateList(HINSTANCE instance, HWND parent, const RECT& rect) {
  if (CreateListWindow(instance, parent, rect)) SetupColumns();
}

void CNBConsoleViewEarthquakeList::SetupColumns() {
  CListColumnSetup setup(*this);
  if (!setup.HasList()) return;
  const CSharedString dateTitle = Text(IDS_COL_DATE, L"Date");
  const CSharedString timeTitle = Text(IDS_COL_TIME, L"Time");
  const CSharedString magnitudeTitle = Text(IDS_EQ_MAGNITUDE, L"Mag ");
  const CSharedString depthTitle = Text(IDS_EQ_DEPTH, L"Depth");
  const SYSTEMTIME sample = SampleTime();
  // The rows' font, which is larger than the header's.
  TMyFont rowFont;
  // The font has to be in place before the first measurement and is released after the last one.
  if (setup.HasDc()) rowFont.Init(setup.Dc(), kRowFontCode);
  const int margin = ScaleX(kColumnMarginPx);
  auto measure = [&](int* width, const CSharedString& title, const CSharedString& text) {
    // A width that is already known is kept. The margin is added only when the column is set, so
    // running this again does not widen it: a stored 60 with a margin of 8 gives 68 each time.
    if (*width == 0) *width = setup.Measure(title, 0, text, 0, ScaleX(40));
  };
  measure(&dateWidth, dateTitle, FormatTime(sample, kDateKind));
  measure(&timeWidth, timeTitle, FormatTime(sample, kTimeKind));
  measure(&magnitudeWidth, magnitudeTitle, CSharedString(kMagnitudeSample));
  measure(&depthWidth, depthTitle, FormatQuakeDistance(kSampleDepthKm));
  rowFont.Release();
  setup.Set(kQuakeColumnDate, dateTitle, dateWidth + margin);
  setup.Set(kQuakeColumnTime, timeTitle, timeWidth + margin);
  setup.Set(kQuakeColumnMagnitude, magnitudeTitle, magnitudeWidth + margin);
  setup.Set(kQuakeColumnRegion, Text(IDS_COL_NAME, L"Region"), ScaleX(kRegionColumnPx));
  setup.Set(kQuakeColumnDepth, depthTitle, depthWidth + margin);
  setup.Set(kQuakeColumnLongitude, Text(IDS_LONGITUDE, L"Lon"), ScaleX(kLongitudeColumnPx));
  setup.Set(kQuakeColumnLatitude, Text(IDS_LATITUDE, L"Lat"), ScaleX(kLatitudeColumnPx));
  setup.Finish(kQuakeColumnCount, kQuakeColumnCount - 1, 0);
}

void CNBConsoleViewEarthquakeList::FillRows() {
  SendMessageW(child, LVM_DELETEALLITEMS, 0, 0);
  rowCache.Free();
  const int count = g_earthquakes.GetCount();
  LVITEMW row{};
  row.mask = LVIF_TEXT | LVIF_PARAM;
  // The text stays empty because PaintRow draws the cells; the cast is needed as the field is not
  // const.
  row.pszText = const_cast<LPWSTR>(L"");
  for (int i = 0; i < count; ++i) {
    row.iItem = i;
    row.lParam = i;
    SendMessageW(child, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
  }
}

// Runs under the view's lock from start to end. Reset takes the same lock again, so it must be one
// that a thread can enter twice.
void CNBConsoleViewEarthquakeList::GenerateCache(HINSTANCE instance, HWND window, HDC, const RECT& rect, int*,
                                                 bool, CWeatherForecast**, int, CTouchRegionList*) {
  CAutoLock guard(lock);
  // The selection survives the rebuild of the rows.
  const int mark = child != nullptr ? static_cast<int>(SendMessageW(child, LVM_GETSELECTIONMARK, 0, 0)) : -1;
  if (SizeChanged(rect) || IsDirty()) {
    if (child != nullptr)
      MoveWindow(child, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    Reset(kChangeEverything);
    cacheWidth = rect.right - rect.left;
    cacheHeight = rect.bottom - rect.top;
  }
  CWaitCursor cursor;
  cursor.Show();
  LoadEarthquakes();
  if (child == nullptr) CreateList(instance, window, rect);
  if (child != nullptr) {
    // A new list already has its columns from CreateList; this catches an existing list whose
    // widths Reset zeroed.
    if (dateWidth == 0 || timeWidth == 0) SetupColumns();
    // After a Reset the list has 0 rows, so with 120 quakes it is refilled and the old mark
    // restored, clamped if the list became shorter. Equal counts leave the rows in place, and they
    // paint the current quakes by position.
    if (SendMessageW(child, LVM_GETITEMCOUNT, 0, 0) != g_earthquakes.GetCount()) {
      FillRows();
      if (mark >= 0) SelectRow(mark);
    }
  }
  SetDirty(false, kChangeEverythingOwn);
  cursor.Restore();
}

LRESULT CNBConsoleViewEarthquakeList::OnMeasureItem(int, HWND window, MEASUREITEMSTRUCT* measure) {
  if (measure == nullptr || measure->CtlType != ODT_LISTVIEW) return 0;
  // A line of the rows' font with a little air above the separator, never less than 10 px.
  int height = ScaleY(kRowHeightPx);
  HDC dc = GetDC(window);
  if (dc != nullptr) {
    TMyFont rowFont(dc, kRowFontCode);
    RECT text{0, 0, 1000, 1000};
    DrawTextW(dc, L"Ag", -1, &text, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // With a text line of 15 px and no scaling this gives 15 + 2 + 2 = 19. Without a device
    // context the scaled 10 stands.
    height = std::max(height, text.bottom - text.top + ScaleY(kSeparatorPx + kCellPaddingPx));
    rowFont.Release();
    ReleaseDC(window, dc);
  }
  rowHeight = height;
  measure->itemHeight = static_cast<UINT>(height);
  return 1;
}

LRESULT CNBConsoleViewEarthquakeList::OnNotify(int, HWND, NMHDR* header) {
  bool handled = false;
  const LRESULT result = GuardHeaderChange(header, true, &handled);
  return handled ? result : 0;
}

bool CNBConsoleViewEarthquakeList::RowSourceIsCurrent(const DRAWITEMSTRUCT& draw) const {
  return static_cast<int>(draw.itemID) < g_earthquakes.GetCount();
}

void CNBConsoleViewEarthquakeList::PaintRow(HDC dc, const DRAWITEMSTRUCT& draw, const RECT& rect) {
  CEarthquake quake;
  // The row works on its own copy, so a reload during the drawing cannot change the quake between
  // two cells. If there is no such quake, nothing is drawn.
  if (!g_earthquakes.CopyAt(static_cast<int>(draw.itemID), &quake)) return;
  const int padding = ScaleX(kCellPaddingPx);
  int left = rect.left;
  for (int column = 0; column < kQuakeColumnCount; ++column) {
    const int width = static_cast<int>(SendMessageW(child, LVM_GETCOLUMNWIDTH, column, 0));
    if (width <= 0) continue;
    // With columns of 60 and 50, a padding of 2 and a row starting at 0, the cells span 2 to 58
    // and 62 to 108. Hidden columns take no space.
    RECT cell{left + padding, rect.top, left + width - padding, rect.bottom};
    left += width;
    const CSharedString text = EarthquakeCellText(quake, column);
    const UINT align = column == kQuakeColumnRegion ? DT_LEFT : DT_CENTER;
    DrawTextW(dc, text, -1, &cell, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
}

bool CNBConsoleViewEarthquakeList::Action(HWND window, int*) {
  const int row = SelectedRow();
  // The row number doubles as the quake's index, so it is all the map needs to find the quake. The
  // key counts as handled even when no row is marked.
  if (row >= 0) PostTabChange(window, kEarthquakeTabChange, PackCompositeItem(0, row));
  return true;
}
