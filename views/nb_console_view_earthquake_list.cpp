#include "views/nb_console_view_earthquake_list.h"

#include <algorithm>

#include "core/auto_lock.h"
#include "core/date_time.h"
#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/string_ids.h"
#include "platform/sys/system_time.h"
#include "platform/win/controls.h"
#include "views/earthquake_texts.h"
#include "views/nb_console_view_composite.h"
#include "views/nb_console_view_earthquake_map.h"
#include "weatherdata/earthquake_list.h"

#ifndef LVM_SETITEMTEXTW
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)
#endif

CNBConsoleViewEarthquakeList* g_earthquakeListView = nullptr;
WNDPROC g_earthquakeListOldProc = nullptr;

namespace {

// Child, visible, report view, single selection, selection always shown, no sortable header.
constexpr DWORD kListStyle = 0x5000800Du;
constexpr int kColumnCount = 7;
constexpr int kColumnMarginPx = 8;
constexpr int kRegionColumnPx = 120;
constexpr int kLongitudeColumnPx = 50;
constexpr int kLatitudeColumnPx = 45;
constexpr int kRowHeightPx = 10;
constexpr int kListFontCode = -9;
constexpr int kTextChars = 256;
constexpr int kDateKind = 14;
constexpr int kTimeKind = 0;
constexpr double kSampleDepthKm = 34560;
// View kind 6 with location byte 0.
constexpr WPARAM kEarthquakeTabChange = 0x600;

enum Column { kDate, kTime, kMagnitude, kRegion, kDepth, kLongitude, kLatitude };

CSharedString Text(UINT id, const wchar_t* fallback) {
  CSharedString text;
  if (!LoadStringResToString(id, text) && fallback != nullptr) text = fallback;
  return text;
}

// Wide enough for the title and the sample, with their margins.
int MeasureColumn(HDC dc, const wchar_t* title, const wchar_t* sample) {
  int width = 0;
  RECT r{0, 0, 1000, 100};
  if (title != nullptr && DrawTextW(dc, title, -1, &r, DT_CALCRECT) != 0)
    width = r.right - r.left + ScaleX(8);
  r = RECT{0, 0, 1000, 100};
  if (sample != nullptr && DrawTextW(dc, sample, -1, &r, DT_CALCRECT) != 0)
    width = std::max<int>(width, r.right - r.left + ScaleX(8));
  return width + ScaleX(4);
}

// The 29th of December of this year at 23:59:59, a wide date and time.
SYSTEMTIME SampleTime() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  SYSTEMTIME sample{};
  sample.wYear = now.wYear;
  sample.wMonth = 12;
  sample.wDay = 29;
  sample.wHour = 23;
  sample.wMinute = 59;
  sample.wSecond = 59;
  return sample;
}

CSharedString FormatTime(const SYSTEMTIME& utc, int kind) {
  wchar_t buffer[kTextChars];
  FormatUtcDateTime(&utc, buffer, kTextChars, kind);
  return CSharedString(buffer);
}

CSharedString CellText(const CEarthquake& quake, int column) {
  switch (column) {
    case kDate:
      return FormatTime(quake.time, kDateKind);
    case kTime:
      return FormatTime(quake.time, kTimeKind);
    case kMagnitude:
      return FormatQuakeMagnitude(quake.magnitude);
    case kRegion:
      return quake.region;
    case kDepth:
      return FormatQuakeDistance(quake.depth);
    case kLongitude:
      return FormatQuakeLongitude(quake.longitude);
    default:
      return FormatQuakeLatitude(quake.latitude);
  }
}

void SetColumn(HWND list, int column, int width, const CSharedString& title) {
  LVCOLUMNW lvc{};
  lvc.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  lvc.fmt = LVCFMT_LEFT;
  lvc.cx = width;
  lvc.pszText = const_cast<LPWSTR>(title.GetBuffer());
  lvc.iSubItem = column;
  SendMessageW(list, LVM_SETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&lvc));
}

bool InsideWindow(HWND window, POINT point) {
  RECT r{};
  GetWindowRect(window, &r);
  return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
}

}  // namespace

CNBConsoleViewEarthquakeList::~CNBConsoleViewEarthquakeList() {
  Reset(kChangeEverything);
  DestroyList();
  if (g_earthquakeListView == this) g_earthquakeListView = nullptr;
}

void CNBConsoleViewEarthquakeList::Reset(int reason) {
  SetDirty(true, reason);
  if (!IsDirty()) return;
  CAutoLock guard(lock);
  dateWidth = 0;
  timeWidth = 0;
  if (child != nullptr) SendMessageW(child, LVM_DELETEALLITEMS, 0, 0);
}

void CNBConsoleViewEarthquakeList::SetDirty(bool value, int reason) {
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

bool CNBConsoleViewEarthquakeList::HasContent(CWeatherForecast*, int) { return true; }

void CNBConsoleViewEarthquakeList::Activate(HINSTANCE instance, HWND window, HDC dc, const RECT& rect,
                                            int item) {
  CreateList(instance, window, dc, rect);
  SetDirty(true, kChangeEverythingOwn);
  if (child != nullptr) {
    ShowWindow(child, SW_SHOW);
    SetFocus(child);
    SelectRow(item);
  }
  tracking = false;
}

void CNBConsoleViewEarthquakeList::SelectRow(int row) {
  SendMessageW(child, LVM_SETSELECTIONMARK, 0, row);
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED;
  state.state = LVIS_SELECTED;
  SendMessageW(child, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  SendMessageW(child, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void CNBConsoleViewEarthquakeList::Deactivate(int) { DestroyList(); }

void CNBConsoleViewEarthquakeList::DestroyList() {
  if (child == nullptr) return;
  ShowWindow(child, SW_HIDE);
  font.Release();
  if (IsWindow(child)) DestroyWindow(child);
  child = nullptr;
  g_earthquakeListOldProc = nullptr;
}

bool CNBConsoleViewEarthquakeList::CreateList(HINSTANCE instance, HWND parent, HDC, const RECT& rect) {
  if (child != nullptr) return true;
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", kListStyle, rect.left, rect.top, rect.right - rect.left,
                              rect.bottom - rect.top, parent, nullptr, instance, nullptr);
  if (list == nullptr) return false;
  child = list;
  g_earthquakeListOldProc = reinterpret_cast<WNDPROC>(
      SetWindowLongW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&EarthquakeListWndProc)));
  HDC listDc = GetDC(list);
  if (font.font == nullptr) {
    font.Init(listDc, kListFontCode);
    // The list keeps the font; the DC it was made on goes back now.
    if (font.previousFont != nullptr) SelectObject(listDc, font.previousFont);
    font.previousFont = nullptr;
    font.hdc = nullptr;
  }
  SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), TRUE);
  const LRESULT exStyle = SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, exStyle | LVS_EX_FULLROWSELECT);
  {
    HGDIOBJ previous = SelectObject(listDc, font.font);
    InsertColumns(listDc);
    SelectObject(listDc, previous);
  }
  ReleaseDC(list, listDc);
  rowHeight = ScaleY(kRowHeightPx);
  SetFocus(list);
  return false;
}

void CNBConsoleViewEarthquakeList::InsertColumns(HDC dc) {
  LVCOLUMNW empty{};
  empty.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  empty.pszText = const_cast<LPWSTR>(L"");
  for (int i = 0; i < kColumnCount; ++i) {
    empty.iSubItem = i;
    SendMessageW(child, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&empty));
  }
  const CSharedString dateTitle = Text(IDS_COL_DATE, L"Date");
  const CSharedString timeTitle = Text(IDS_COL_TIME, L"Time");
  const CSharedString magnitudeTitle = Text(IDS_EQ_MAGNITUDE, L"Mag ");
  const CSharedString depthTitle = Text(IDS_EQ_DEPTH, L"Depth");
  const SYSTEMTIME sample = SampleTime();
  if (dateWidth == 0) dateWidth = MeasureColumn(dc, dateTitle, FormatTime(sample, kDateKind));
  if (timeWidth == 0) timeWidth = MeasureColumn(dc, timeTitle, FormatTime(sample, kTimeKind));
  if (magnitudeWidth == 0) magnitudeWidth = MeasureColumn(dc, magnitudeTitle, L"7.5XX");
  if (depthWidth == 0) depthWidth = MeasureColumn(dc, depthTitle, FormatQuakeDistance(kSampleDepthKm));
  SetColumn(child, kDate, dateWidth + ScaleX(kColumnMarginPx), dateTitle);
  SetColumn(child, kTime, timeWidth + ScaleX(kColumnMarginPx), timeTitle);
  SetColumn(child, kMagnitude, magnitudeWidth + ScaleX(kColumnMarginPx), magnitudeTitle);
  SetColumn(child, kRegion, ScaleX(kRegionColumnPx), Text(IDS_COL_NAME, L"Region"));
  SetColumn(child, kDepth, depthWidth + ScaleX(kColumnMarginPx), depthTitle);
  SetColumn(child, kLongitude, ScaleX(kLongitudeColumnPx), Text(IDS_LONGITUDE, L"Lon"));
  SetColumn(child, kLatitude, ScaleX(kLatitudeColumnPx), Text(IDS_LATITUDE, L"Lat"));
}

void CNBConsoleViewEarthquakeList::FillRows() {
  SendMessageW(child, LVM_DELETEALLITEMS, 0, 0);
  CEarthquakeListReader reader(g_earthquakes);
  for (int i = 0; i < reader.GetCount(); ++i) {
    const CEarthquake* quake = reader.GetAt(i);
    if (quake == nullptr) continue;
    const CSharedString date = CellText(*quake, kDate);
    LVITEMW row{};
    row.mask = LVIF_TEXT;
    row.iItem = i;
    row.pszText = const_cast<LPWSTR>(date.GetBuffer());
    const LRESULT at = SendMessageW(child, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
    if (at < 0) continue;
    for (int column = kTime; column < kColumnCount; ++column) {
      const CSharedString text = CellText(*quake, column);
      LVITEMW cell{};
      cell.mask = LVIF_TEXT;
      cell.iSubItem = column;
      cell.pszText = const_cast<LPWSTR>(text.GetBuffer());
      SendMessageW(child, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&cell));
    }
  }
}

void CNBConsoleViewEarthquakeList::GenerateCache(HINSTANCE instance, HWND window, HDC dc, const RECT& rect,
                                                 int*, bool, CWeatherForecast**, int, CTouchRegionList*) {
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
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  LoadEarthquakes();
  CreateList(instance, window, dc, rect);
  if (child != nullptr) {
    const int rows = static_cast<int>(SendMessageW(child, LVM_GETITEMCOUNT, 0, 0));
    if (rows != g_earthquakes.GetCount()) {
      FillRows();
      if (mark >= 0) SelectRow(std::min(mark, g_earthquakes.GetCount() - 1));
    }
  }
  SetDirty(false, kChangeEverythingOwn);
  SetCursor(previous);
}

// The list paints itself.
void CNBConsoleViewEarthquakeList::Paint(HINSTANCE, HWND, HDC, const RECT&, int) {}

bool CNBConsoleViewEarthquakeList::NavigateUp(int*, int) {
  if (child != nullptr && g_earthquakeListOldProc != nullptr) {
    CallWindowProcW(g_earthquakeListOldProc, child, WM_KEYDOWN, VK_UP, 0);
    CallWindowProcW(g_earthquakeListOldProc, child, WM_KEYUP, VK_UP, 0);
  }
  return true;
}

bool CNBConsoleViewEarthquakeList::NavigateDown(int*, int) {
  if (child != nullptr && g_earthquakeListOldProc != nullptr) {
    CallWindowProcW(g_earthquakeListOldProc, child, WM_KEYDOWN, VK_DOWN, 0);
    CallWindowProcW(g_earthquakeListOldProc, child, WM_KEYUP, VK_DOWN, 0);
  }
  return true;
}

// The map sub-view on the selected quake; without a selection nothing is posted.
bool CNBConsoleViewEarthquakeList::Action(HWND window, int*) {
  if (child == nullptr) return true;
  const int mark = static_cast<int>(SendMessageW(child, LVM_GETSELECTIONMARK, 0, 0));
  if (mark >= 0) PostTabChange(window, kEarthquakeTabChange, PackCompositeItem(0, mark));
  return true;
}

LRESULT CALLBACK EarthquakeListWndProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  CNBConsoleView* view = g_earthquakeListView;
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
        if (view->DetectFlickMsg(list, wParam, lParam, &dx, &dy, 0)) view->OnFlick(list, dx, dy);
        view->OnLButtonUpMsg(list, wParam, lParam);
      }
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(list, &point);
      if (!InsideWindow(list, point)) {
        PostMessageW(GetParent(list), message, wParam, lParam);
        return 0;
      }
      break;
    }
    default:
      break;
  }
  return g_earthquakeListOldProc != nullptr
             ? CallWindowProcW(g_earthquakeListOldProc, list, message, wParam, lParam)
             : 0;
}
