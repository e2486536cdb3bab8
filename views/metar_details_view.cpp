// The METAR station details: state, list box and rows, keys, menus and the station's web page.
#include "views/metar_details_view.h"

#include <cwctype>

#include "core/auto_lock.h"
#include "core/date_time.h"
#include "core/debug_log.h"
#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/processes.h"
#include "core/units_options.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "graphics/my_font.h"
#include "graphics/resource_ids.h"
#include "platform/gdi/scoped_gdi.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wcrt.h"
#include "platform/sys/wformat.h"
#include "platform/win/controls.h"
#include "platform/win/menu.h"
#include "views/metar_sub_views.h"
#include "views/metar_view_options.h"
#include "views/nb_console_view_composite.h"
#include "views/nb_console_view_list.h"
#include "views/view_drawing.h"
#include "views/view_helpers.h"
#include "views/wait_cursor.h"
#include "weatherdata/distance.h"
#include "weatherdata/location_list.h"
#include "weatherdata/weather_forecast.h"

// A window procedure receives no object, so MetarDetailsWndProc reaches the view through this
// pointer. The destructor clears it only if it still names the view being destroyed.
CNBConsoleViewMetarDetails* g_metarDetailsView = nullptr;
// The list box's own procedure, saved by CreateListBox when it subclasses the box. There is a
// single slot, so it fits one box at a time.
WNDPROC g_metarDetailsOldProc = nullptr;

namespace {

constexpr int kHeaderHeightPx = 79;  // scaled by the horizontal resolution, like the Part's cells
constexpr int kCaptionWidthPx = 70;
constexpr int kRowHeightPx = 20;
constexpr int kRowTextPadPx = 8;
constexpr int kTopMarginPx = 2;
constexpr int kMeasureLimitPx = 1000;
// A station's menu command is this number plus its index in the location, not its position in the
// menu. Up to 29700 there is room for indexes 0 to 100.
constexpr int kFirstStationCommand = 29600;
constexpr int kLastStationCommand = 29700;
constexpr int kTextChars = 1024;
constexpr float kRowFontCode = -9.0f;
// LBS_OWNERDRAWVARIABLE lets the report and forecast rows be taller than the others.
// LBS_DISABLENOSCROLL keeps the scroll bar visible but disabled when everything fits, so the text
// width does not jump.
constexpr DWORD kListBoxStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_DISABLENOSCROLL |
                                LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE | LBS_NOTIFY;
// Letters and digits only go into the page address, under this host.
constexpr const wchar_t* kStationPageFormat = L"https://stations.nimbrel.example/site/%s";

// Indexed by row number, so the order must follow the row constants. The 0 at the end leaves the
// web page row without a caption.
constexpr UINT kRowCaptions[kDetailsRowCount] = {
    IDS_METAR_COL_CODE,  IDS_COL_NAME,     IDS_METAR_TIME, IDS_METAR_DISTANCE,
    IDS_METAR_ELEVATION, IDS_METAR_REPORT, IDS_METAR_TAF,  0};

int HeaderHeight() { return ScaleX(kHeaderHeightPx); }

// The station's distance and elevation, unknown ones as invalid measurements.
CDistance StationDistance(const CICAOStation& station) {
  CDistance d(station.distance, kKilometres);
  if (station.distance >= kStationDistanceUnknown) d.SetInvalid(kInvalidDistance, kKilometres);
  return d;
}

CDistance StationElevation(const CICAOStation& station) {
  CDistance d(station.elevation, kMetres, kDistanceCapMiles);
  if (station.elevation <= kStationElevationUnknown) d.SetInvalid(kInvalidDistance, kMetres);
  return d;
}

}  // namespace

// Divides the circle into 16 points of 22.5 degrees, rounding to the nearest. A bearing of 100
// gives 4.44 + 0.5, so point 4; 350 gives 15.56 + 0.5, so 16, which wraps to 0. At most one full
// turn is corrected, and a result still outside 0 to 15 becomes 0.
int CompassPointOfBearing(double bearing) {
  int degrees = TruncateToInt(bearing);
  if (degrees < 0) degrees += 360;
  if (degrees >= 360) degrees -= 360;
  const int point = TruncateToInt(degrees * 0.044444444444444446 + 0.5);
  return point >= 16 || point < 0 ? 0 : point;
}

// The limits are exclusive: at 96 dpi a panel of exactly 240 gets 3 columns and one of 241 gets 4.
int CloudPanelColumns(int width) {
  if (width > ScaleX(240)) return 4;
  if (width > ScaleX(160)) return 3;
  if (width > ScaleX(80)) return 2;
  return 1;
}

// Builds the text afresh for each drawing, so a change of units or language shows at the next
// repaint. The record may be null: time and both reports are then empty, while the rows taken from
// the station still have values.
std::wstring MetarDetailsRowValue(int row, const CICAOStation& station, const CWeatherRecord* record) {
  wchar_t text[kTextChars] = {};
  switch (row) {
    case kDetailsRowCode:
      return station.code;
    case kDetailsRowName:
      return station.name.GetBuffer();
    case kDetailsRowTime:
      // A year of 0 marks a record without a time and must not reach the formatter.
      if (record == nullptr || record->time.wYear == 0) return std::wstring();
      return FormatUtcDateTime(&record->time, text, kTextChars, 10);
    case kDetailsRowDistance: {
      wchar_t point[64] = {};
      // The compass names must have consecutive string numbers starting at IDS_COMPASS_N, in the
      // order of the 16 points.
      LoadStringRes(static_cast<UINT>(IDS_COMPASS_N + CompassPointOfBearing(station.bearing)), point, 64);
      StationDistance(station).Format(g_unitsOptions.DistanceUnits, false, true, text, kTextChars);
      return plat::FormatString(L"%s %s", text, point);
    }
    case kDetailsRowElevation:
      return StationElevation(station).FormatHeight(g_unitsOptions.ElevationUnits, text, kTextChars);
    case kDetailsRowMetar:
      // The null check is needed because a std::wstring cannot be built from a null pointer.
      return record != nullptr && record->GetMetarText() != nullptr ? record->GetMetarText() : L"";
    case kDetailsRowTaf:
      return record != nullptr && record->GetTafText() != nullptr ? record->GetTafText() : L"";
    case kDetailsRowWebPage:
      LoadStringRes(IDS_METAR_WEB_LINK, text, kTextChars);
      return text;
    default:
      return std::wstring();
  }
}

// Refuses a code instead of escaping it: a single other character, as in "AB-1", gives an empty
// address, and OpenStationPage then opens nothing.
std::wstring MetarStationPageUrl(const wchar_t* code) {
  if (code == nullptr || *code == L'\0') return std::wstring();
  for (const wchar_t* c = code; *c != L'\0'; ++c) {
    // Spelled out as ASCII ranges because iswalnum may also accept letters of other alphabets,
    // depending on the locale.
    const bool alphanumeric =
        (*c >= L'A' && *c <= L'Z') || (*c >= L'a' && *c <= L'z') || (*c >= L'0' && *c <= L'9');
    if (!alphanumeric) return std::wstring();
  }
  return plat::FormatString(kStationPageFormat, code);
}

// Fills the menu from the live list and takes its own locks, the location list before the
// location's data, so OnContextMenu passes an index and not a pointer. A bad index, such as -1 for
// a location that has gone, leaves the menu empty.
void BuildStationsMenu(HMENU menu, int locationIndex, int checkedStation) {
  CAutoLock locations(g_csLocations);
  if (menu == nullptr || g_Cities == nullptr || locationIndex < 0 || locationIndex >= g_NumCities) return;
  const CWeatherForecast* location = g_Cities[locationIndex];
  if (location == nullptr) return;
  CAutoLock data(location->dataLock);
  for (int i = 0; i < location->stationCount && kFirstStationCommand + i <= kLastStationCommand; ++i) {
    const CICAOStation* station = location->GetStation(i);
    // Skipping a station leaves a gap in the command numbers, which is why the command is made
    // from i and not from a count of added items.
    if (station == nullptr || station->code[0] == L'\0') continue;
    const std::wstring text = station->name.IsEmpty()
                                  ? std::wstring(station->code)
                                  : plat::FormatString(L"%s (%s)", station->code, station->name.GetBuffer());
    AppendMenuW(menu, MF_STRING | (i == checkedStation ? MF_CHECKED : MF_UNCHECKED),
                static_cast<UINT_PTR>(kFirstStationCommand + i), text.c_str());
  }
}

LRESULT CALLBACK MetarDetailsWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ListSubclassProc(g_metarDetailsView, g_metarDetailsOldProc, window, message, wParam, lParam);
}

CNBConsoleViewMetarDetails::CNBConsoleViewMetarDetails() = default;

// The list box goes first, so Reset has just the header picture left to free. The global pointer
// is cleared last because destroying the box still sends messages through MetarDetailsWndProc.
CNBConsoleViewMetarDetails::~CNBConsoleViewMetarDetails() {
  Deactivate(0);
  Reset(kChangeEverything);
  if (g_metarDetailsView == this) g_metarDetailsView = nullptr;
}

// Clearing ignores the reason. Setting is filtered by it, and a refused change leaves an earlier
// dirty mark in place.
void CNBConsoleViewMetarDetails::SetDirty(bool value, int reason) {
  if (!value) {
    dirty.store(false);
    return;
  }
  if (MetarSubViewTakesChange(reason, locationIndex.load(), false)) dirty.store(true);
}

// Frees the header and empties the list box if this change, or an earlier one not yet handled,
// made the view dirty. GenerateCache then finds a wrong row count and refills the box. It calls
// this with the view's lock held, so the lock must let the same thread in again.
void CNBConsoleViewMetarDetails::Reset(int reason) {
  SetDirty(true, reason);
  if (!IsDirty()) return;
  CAutoLock guard(lock);
  if (child != nullptr) {
    // Removes row 0 repeatedly; LB_DELETESTRING answers LB_ERR once the box is empty, which ends
    // the loop.
    while (SendMessageW(child, LB_DELETESTRING, 0, 0) != LB_ERR) {
    }
  }
  headerBitmap.Release();
}

// Compares pointers without reading through locationData, which may point to a deleted object. The
// callers hold g_csLocations and the view's lock. Unlike ListRowSource::IsCurrent it ignores the
// load count, so a location reloaded in place still counts as live.
bool CNBConsoleViewMetarDetails::IsLiveLocation() const {
  if (locationData == nullptr || rowSource.location != locationData || g_Cities == nullptr) return false;
  return rowSource.index >= 0 && rowSource.index < g_NumCities && g_Cities[rowSource.index] == locationData;
}

// Tells a location that is gone (-1) from one without stations (0); StepStation treats the two
// differently.
int CNBConsoleViewMetarDetails::LiveStationCount() {
  CAutoLock locations(g_csLocations);
  CAutoLock guard(lock);
  if (!IsLiveLocation()) return -1;
  return locationData->stationCount;
}

bool CNBConsoleViewMetarDetails::GetTitle(int, CSharedString& title, CSharedString& subtitle,
                                          bool& titleShowsTime, int& iconIndex, CSharedString& iconFile,
                                          int& rightIconIndex) {
  // The outputs get their defaults before the live check, so the caller has defined values even
  // when the location has gone.
  title = L"";
  subtitle = L"";
  iconFile = L"";
  titleShowsTime = true;
  iconIndex = IDR_VIEW_METAR;
  rightIconIndex = -1;
  CAutoLock locations(g_csLocations);
  CAutoLock guard(lock);
  if (!IsLiveLocation()) return true;
  wchar_t tab[kTextChars] = {};
  LoadStringRes(IDS_METAR_DETAILS, tab, kTextChars);
  title.Format(L"%s %s", locationData->CityName.GetBuffer(), tab);
  if (const CICAOStation* station = locationData->GetStation(stationIndex))
    subtitle = station->name.IsEmpty() ? station->code : station->name.GetBuffer();
  return true;
}

bool CNBConsoleViewMetarDetails::GetTabLabel(CSharedString& label) {
  return LoadStringResToString(IDS_METAR_DETAILS, label);
}

bool CNBConsoleViewMetarDetails::GetTabIconId(int& id) {
  id = IDR_VIEW_METAR;
  return true;
}

bool CNBConsoleViewMetarDetails::OnViewCommand(int, HWND window, WPARAM wParam, LPARAM) {
  const int command = static_cast<int>(LOWORD(wParam));
  if (command < kFirstStationCommand || command > kLastStationCommand) return false;
  RegisterNimbrelMessages();
  // Registration can fail and leave the message number 0. The command still counts as handled, but
  // nothing is posted.
  if (m_BX_Msg_LocationAndSelectedTabChanged != 0) {
    // Command 29603 selects station 3. The change is posted, so it happens after this command has
    // been dealt with.
    PostMessageW(window, m_BX_Msg_LocationAndSelectedTabChanged, 0x1FF,
                 static_cast<LPARAM>(PackCompositeItem(1, command - kFirstStationCommand)));
  }
  return true;
}

void CNBConsoleViewMetarDetails::CreateListBox(HINSTANCE instance, HWND window, const RECT& rect) {
  if (child != nullptr) return;
  // The height from the last GenerateCache is preferred; before the first one it is 0 and the
  // given rectangle is used.
  const int height = (cacheHeight > 0 ? cacheHeight : rect.bottom - rect.top) - HeaderHeight();
  HWND box = CreateWindowExW(0, L"LISTBOX", L"", kListBoxStyle, rect.left, rect.top + HeaderHeight() + 1,
                             rect.right - rect.left, height, window, nullptr, instance, nullptr);
  if (box == nullptr) return;
  child = box;
  // SetWindowLongW returns the procedure it replaces, which ListSubclassProc needs for passing
  // messages on.
  g_metarDetailsOldProc = reinterpret_cast<WNDPROC>(
      SetWindowLongW(box, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&MetarDetailsWndProc)));
}

void CNBConsoleViewMetarDetails::DestroyListBox() {
  if (child == nullptr) return;
  ShowWindow(child, SW_HIDE);
  // The box may already have been destroyed together with its parent window, so the handle is
  // checked first. Setting child to null lets CreateListBox make a new one.
  if (IsWindow(child)) DestroyWindow(child);
  child = nullptr;
}

void CNBConsoleViewMetarDetails::Activate(HINSTANCE instance, HWND window, HDC, const RECT& viewRect, int) {
  CAutoLock guard(lock);
  // Without a location there is nothing to list yet; GenerateCache creates the box once it has
  // one.
  if (locationData != nullptr) CreateListBox(instance, window, viewRect);
  SetDirty(true, kChangeEverythingOwn);
  if (child != nullptr) {
    ShowWindow(child, SW_SHOW);
    SetFocus(child);
  }
  tracking = false;
}

// Only the window goes. The header picture, location and station index stay for the next
// activation.
void CNBConsoleViewMetarDetails::Deactivate(int) {
  CAutoLock guard(lock);
  DestroyListBox();
}

// Copies the finished header and nothing else; the rows are drawn by OnDrawItem when the list box
// asks. With no picture yet, the area is left untouched.
void CNBConsoleViewMetarDetails::Paint(HINSTANCE, HWND, HDC dc, const RECT& rect, int) {
  CAutoLock guard(lock);
  if (!headerBitmap.IsValid()) return;
  BitBlt(dc, rect.left, rect.top, headerBitmap.width, headerBitmap.height, headerBitmap.hdc, 0, 0, SRCCOPY);
}

void CNBConsoleViewMetarDetails::Invalidate(int, HWND window, const RECT* rect, bool erase) {
  if (window != nullptr) InvalidateRect(window, rect, erase ? TRUE : FALSE);
  HWND box = nullptr;
  {
    CAutoLock guard(lock);
    box = child;
  }
  if (box != nullptr) InvalidateRect(box, rect, erase ? TRUE : FALSE);
}

// Finds how tall the two report rows must be for their wrapped text and gives the list box a
// height for each row. It must run again whenever the width, station or set of rows changes.
// Without a box or stations the old heights stay.
void CNBConsoleViewMetarDetails::MeasureRows() {
  if (locationData == nullptr || locationData->stationCount < 1 || child == nullptr) return;
  HDC dc = GetDC(child);
  if (dc == nullptr) return;
  {
    // The font lives in this inner block so that it is gone from the device context before
    // ReleaseDC.
    TMyFont font(dc, kRowFontCode);
    RECT row{};
    SendMessageW(child, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    // The room for a value is what the scroll bar, a small gap and the caption leave: 400 - 17 - 2
    // - 70 = 311 at 96 dpi with a 17-pixel bar.
    const int width =
        row.right - row.left - GetSystemMetrics(SM_CXVSCROLL) - ScaleX(2) - ScaleX(kCaptionWidthPx);
    const CWeatherRecord* record = locationData->GetStationRecord(stationIndex);
    auto measure = [&](const wchar_t* text) {
      if (text == nullptr || *text == L'\0') return ScaleY(kRowHeightPx);
      RECT box{0, 0, width > 0 ? width : 1, ScaleY(kMeasureLimitPx)};
      DrawTextW(dc, text, -1, &box, DT_CALCRECT | DT_WORDBREAK);
      // Three lines of 13 pixels need 39 + 8 = 47. A short text never makes a row lower than an
      // ordinary one.
      return std::max<int>(box.bottom - box.top + ScaleY(kRowTextPadPx), ScaleY(kRowHeightPx));
    };
    row5Height = measure(record != nullptr ? record->GetMetarText() : nullptr);
    row6Height = measure(record != nullptr ? record->GetTafText() : nullptr);
  }
  ReleaseDC(child, dc);
  for (int row = 0; row < kDetailsRowCount; ++row) {
    const int height =
        row == kDetailsRowMetar ? row5Height : (row == kDetailsRowTaf ? row6Height : ScaleY(kRowHeightPx));
    // Heights must be set explicitly because a variable-height list box asks for a row's height
    // only when the row is added.
    SendMessageW(child, LB_SETITEMHEIGHT, static_cast<WPARAM>(row), MAKELPARAM(height, 0));
  }
}

// Brings location, rows, station and header up to date, in that order, since each step relies on
// the one before. Locks are taken as location list, view, then location data; code that needs
// several of them must keep this order or risk a deadlock. The item is both input and output: a
// new location replaces it with its own active station.
void CNBConsoleViewMetarDetails::GenerateCache(HINSTANCE instance, HWND window, HDC dc, const RECT& rect,
                                               int* item, bool, CWeatherForecast** locations, int count,
                                               CTouchRegionList*) {
  CAutoLock locationList(g_csLocations);
  CAutoLock guard(lock);
  // Reset empties the box here, and the row count check further down refills it in the same pass.
  if (SizeChanged(rect) || IsDirty()) {
    Reset(kChangeEverything);
    cacheWidth = rect.right - rect.left;
    cacheHeight = rect.bottom - rect.top;
    if (child != nullptr) {
      MoveWindow(child, rect.left, rect.top + HeaderHeight() + 1, rect.right - rect.left,
                 cacheHeight - HeaderHeight(), TRUE);
      MeasureRows();
    }
  }
  // Only the first location of the array is used; an empty or null array clears the view's
  // location.
  CWeatherForecast* location = locations != nullptr && count > 0 ? locations[0] : nullptr;
  if (location != locationData) {
    locationData = location;
    locationIndex = location != nullptr ? location->listIndex : -1;
    if (locationData != nullptr && item != nullptr) *item = locationData->ActiveICAOStation;
    MeasureRows();
  }
  if (locationData == nullptr) return;
  CAutoLock data(locationData->dataLock);
  // Renewed on each pass that has a location, under its data lock, so that OnDrawItem can tell
  // whether the records were reloaded since.
  rowSource = ListRowSource::Of(locationData);
  const int stations = locationData->stationCount;
  // The new or reloaded location may have fewer stations than the index assumes.
  if (stationIndex < 0 || stationIndex >= stations) stationIndex = 0;
  if (child == nullptr) CreateListBox(instance, window, rect);
  const LRESULT rows = child != nullptr ? SendMessageW(child, LB_GETCOUNT, 0, 0) : LB_ERR;
  if (rows != LB_ERR && rows != kDetailsRowCount) {
    while (SendMessageW(child, LB_DELETESTRING, 0, 0) != LB_ERR) {
    }
    // The rows carry no data, just a 0. Their texts are read from the station when they are drawn,
    // so a change of station needs no new rows.
    for (int i = 0; i < kDetailsRowCount; ++i) SendMessageW(child, LB_ADDSTRING, 0, 0);
    MeasureRows();
  }
  SYSTEMTIME now{};
  GetSystemTime(&now);
  const bool day = locationData->IsDaytime(&now);
  // The header's icons differ by day and night, so the picture is remade when daylight has changed
  // since it was drawn.
  if (day != headerIsDay) headerBitmap.Release();
  const int wanted = item != nullptr ? *item : 0;
  if (wanted != stationIndex) {
    stationIndex = std::clamp(wanted, 0, std::max(stations - 1, 0));
    if (stations < 1) return;
    // Another station has reports of other lengths, so the row heights, the visible rows and the
    // header are all renewed.
    MeasureRows();
    if (child != nullptr) InvalidateRect(child, nullptr, TRUE);
    headerBitmap.Release();
  }
  stationIndex = wanted >= 0 && wanted < stations ? wanted : 0;
  // A header that is still valid needs no work. Without stations the function leaves before the
  // dirty mark is cleared, so the next pass tries again.
  if (headerBitmap.IsValid() || stations < 1) return;
  CWaitCursor wait;
  wait.Show();
  // The extra pixel fills the gap down to the list box, which starts at HeaderHeight() + 1.
  headerBitmap.Create(dc, rect.right - rect.left, HeaderHeight() + 1);
  if (headerBitmap.IsValid()) DrawHeader(headerBitmap.hdc, day);
  SetDirty(false, kChangeEverythingOwn);
  wait.Restore();
}

LRESULT CNBConsoleViewMetarDetails::OnNotify(int, HWND, NMHDR*) { return 0; }

// Called while rows are being added, possibly before MeasureRows has run; a stored height of 0
// then means not measured, and the ordinary height is given.
LRESULT CNBConsoleViewMetarDetails::OnMeasureItem(int, HWND, MEASUREITEMSTRUCT* measure) {
  if (measure == nullptr || measure->CtlType != ODT_LISTBOX) return 1;
  const int height = measure->itemID == kDetailsRowMetar && row5Height > 0 ? row5Height
                     : measure->itemID == kDetailsRowTaf && row6Height > 0 ? row6Height
                                                                           : ScaleY(kRowHeightPx);
  measure->itemHeight = static_cast<UINT>(height);
  rowHeight = height;
  return 1;
}

// The caller holds the locks and has checked that row and stationIndex are in range; row indexes
// kRowCaptions directly.
void CNBConsoleViewMetarDetails::DrawRow(HDC dc, int row, const RECT& rect, bool selected) {
  const CICAOStation* station = locationData->GetStation(stationIndex);
  if (station == nullptr) return;
  const CWeatherRecord* record = locationData->GetStationRecord(stationIndex);
  // The web page row is never greyed because its link depends on the station, not on a valid
  // record.
  const bool greyed = row != kDetailsRowWebPage && (record == nullptr || !record->valid);
  wchar_t caption[kTextChars] = {};
  if (kRowCaptions[row] != 0) LoadStringRes(kRowCaptions[row], caption, kTextChars);
  const std::wstring value = MetarDetailsRowValue(row, *station, record);
  DrawLabelValue(dc, rect, caption, value.c_str(), ScaleX(kCaptionWidthPx), greyed, ScaleY(kTopMarginPx),
                 selected);
}

LRESULT CNBConsoleViewMetarDetails::OnDrawItem(int, HWND, DRAWITEMSTRUCT* draw) {
  if (draw == nullptr || draw->CtlType != ODT_LISTBOX) return 1;
  // A mere change of focus is ignored, so no focus rectangle appears.
  if (draw->itemAction != ODA_DRAWENTIRE && draw->itemAction != ODA_SELECT) return 1;
  CAutoLock locations(g_csLocations);
  CAutoLock guard(lock);
  if (locationData == nullptr || child == nullptr) return 1;
  const int row = static_cast<int>(draw->itemID);
  // The row's own width: the client area less the scroll bar, when it shows.
  RECT client{};
  GetClientRect(child, &client);
  const int width = std::min<int>(client.right - client.left, draw->rcItem.right - draw->rcItem.left);
  const int height = draw->rcItem.bottom - draw->rcItem.top;
  if (!rowSource.IsCurrent()) {
    // The location was reloaded or went since the rows were made.
    FillRect(draw->hDC, &draw->rcItem, GetSysColorBrush(COLOR_WINDOW));
    // Marking the view dirty and repainting the parent asks for a new GenerateCache, which renews
    // rowSource. Until then the row stays blank, as locationData must not be read.
    SetDirty(true, kChangeEverythingOwn);
    if (HWND parent = GetParent(child)) InvalidateRect(parent, nullptr, FALSE);
    return 1;
  }
  // The row is composed off screen and copied in one step to avoid flicker. The picture is
  // declared outside the block below so that it outlives the font selected into it.
  TMyHdc picture;
  if (row < 0 || row >= kDetailsRowCount || !picture.Create(draw->hDC, width, height)) return 1;
  {
    TMyFont font(picture.hdc, kRowFontCode);
    SetBkMode(picture.hdc, TRANSPARENT);
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    const RECT all{0, 0, width, height};
    FillRect(picture.hdc, &all, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const COLORREF previous =
        SetTextColor(picture.hdc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    CAutoLock data(locationData->dataLock);
    // Checked under the data lock, since the station count belongs to the data it protects.
    if (stationIndex >= 0 && stationIndex < locationData->stationCount)
      DrawRow(picture.hdc, row, RECT{0, 0, width, height - ScaleY(1)}, selected);
    // DrawRow was given a rectangle one scaled pixel shorter, which leaves this line its own space
    // at the bottom.
    DrawSeparatorLine(picture.hdc, height, 0, width, GetSysColor(COLOR_GRAYTEXT));
    SetTextColor(picture.hdc, previous);
  }
  BitBlt(draw->hDC, draw->rcItem.left, draw->rcItem.top, width, height, picture.hdc, 0, 0, SRCCOPY);
  return 1;
}

bool CNBConsoleViewMetarDetails::OnListDoubleClick(int item, HWND window, WPARAM, LPARAM) {
  int local = item;
  // Action ignores the item and asks the list box for its selection; the local copy just supplies
  // the pointer.
  return Action(window, &local);
}

bool CNBConsoleViewMetarDetails::NavigateUp(int*, int) {
  HWND box = nullptr;
  {
    CAutoLock guard(lock);
    box = child;
  }
  // The handle was copied so that the messages go out with the view's lock released. Changing the
  // selection can redraw rows at once, and OnDrawItem takes g_csLocations before that lock.
  if (box == nullptr) return false;
  const LRESULT selected = SendMessageW(box, LB_GETCURSEL, 0, 0);
  // With no selection LB_GETCURSEL gives -1, and the limit turns -2 into row 0. At the top the
  // selection stays, yet the key still counts as handled.
  SendMessageW(box, LB_SETCURSEL, static_cast<WPARAM>(std::max<LRESULT>(selected - 1, 0)), 0);
  return true;
}

bool CNBConsoleViewMetarDetails::NavigateDown(int*, int) {
  HWND box = nullptr;
  {
    CAutoLock guard(lock);
    box = child;
  }
  if (box == nullptr) return false;
  const LRESULT selected = SendMessageW(box, LB_GETCURSEL, 0, 0);
  // From no selection (-1) this goes to row 0, and it stops at the web page row, the last one.
  SendMessageW(box, LB_SETCURSEL, static_cast<WPARAM>(std::min<LRESULT>(selected + 1, kDetailsRowWebPage)),
               0);
  return true;
}

// The item moves by one station; at either end it stays on the first or last station and the
// answer is false, so that the composite leaves the sub-view.
bool CNBConsoleViewMetarDetails::StepStation(int* item, int step) {
  const int stations = LiveStationCount();
  // With no live location the item is left as it was. With 5 stations, a step of 1 from item 4
  // gives 5, which is pulled back to 4 and answered with false.
  if (stations < 0 || item == nullptr) return false;
  *item += step;
  if (stations < 1) return false;
  if (*item >= 0 && *item < stations) return true;
  *item = std::clamp(*item, 0, stations - 1);
  return false;
}

bool CNBConsoleViewMetarDetails::NavigateLeft(int* item, int) { return StepStation(item, -1); }
bool CNBConsoleViewMetarDetails::NavigateRight(int* item, int) { return StepStation(item, 1); }

bool CNBConsoleViewMetarDetails::Next(int* item) {
  // Without this option the answer is false at once and the item does not move.
  if ((g_viewSettings.BXViewSettings & kViewOptionNextThroughSubViews) == 0) return false;
  return NavigateRight(item, 0);
}

void CNBConsoleViewMetarDetails::OpenStationPage() {
  // The code is copied out so that the locks are free before OpenDocument runs. It stays empty
  // when the location has gone, which ends in the log message below.
  std::wstring code;
  {
    CAutoLock locations(g_csLocations);
    CAutoLock guard(lock);
    if (IsLiveLocation()) {
      if (const CICAOStation* station = locationData->GetStation(stationIndex)) code = station->code;
    }
  }
  const std::wstring url = MetarStationPageUrl(code.c_str());
  if (url.empty()) {
    Log(L"CNBConsoleViewMetarDetails - no web page for the station code \"%s\"", code.c_str());
    return;
  }
  OpenDocument(url.c_str());
}

// Does something for the web page row alone, but reports the action as handled for the other rows
// too, and even without a list box.
bool CNBConsoleViewMetarDetails::Action(HWND, int*) {
  HWND box = nullptr;
  {
    CAutoLock guard(lock);
    box = child;
  }
  if (box != nullptr && SendMessageW(box, LB_GETCURSEL, 0, 0) == kDetailsRowWebPage) OpenStationPage();
  return true;
}

bool CNBConsoleViewMetarDetails::OnContextMenu(HWND window, POINT point, int) {
  int index = -1;
  int checked = 0;
  {
    CAutoLock locations(g_csLocations);
    CAutoLock guard(lock);
    if (IsLiveLocation()) index = locationData->listIndex;
    // Both values are copied and the locks released first, because TrackPopupMenu runs its own
    // message loop and returns only when the menu closes.
    checked = stationIndex;
  }
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return true;
  BuildStationsMenu(menu, index, checked);
  // The choice is not returned here; it reaches the window as a command, which OnViewCommand turns
  // back into a station index.
  TrackPopupMenu(menu, 0, point.x, point.y, 0, window, nullptr);
  DestroyMenu(menu);
  return true;
}

bool CNBConsoleViewMetarDetails::HasContent(CWeatherForecast* location, int) {
  // Judged by the source setting alone, without looking at the station count; for a location
  // without stations GenerateCache makes no header.
  return location != nullptr && location->CurrentConditionsSource >= 1 &&
         location->CurrentConditionsSource <= 4;
}
