// The METAR station table: the list and its columns, rows, row heights, notifications and the
// action key.
#include "views/metar_list_view.h"

#include <algorithm>

#include "core/auto_lock.h"
#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "graphics/icon_set_options.h"
#include "graphics/my_font.h"
#include "graphics/my_hdc.h"
#include "graphics/resource_ids.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wcrt.h"
#include "platform/win/controls.h"
#include "views/metar_sub_views.h"
#include "views/nb_console_view_composite.h"
#include "views/view_helpers.h"
#include "weatherdata/location_list.h"
#include "weatherdata/weather_forecast.h"

// The window procedure below has no other way to reach its view, so this must not outlive the
// object; the destructor clears it.
CNBConsoleViewMetarList* g_metarListView = nullptr;
// The list's previous window procedure. The base class gets its address through the ListShape, and
// MetarListWndProc passes it on for each message.
WNDPROC g_metarListOldProc = nullptr;

namespace {

constexpr DWORD kMetarListStyle = 0x5000940Du;
constexpr int kTitleChars = 1024;
constexpr int kFirstColumnPx = 40;
constexpr int kTextPadPx = 8;
constexpr int kMinRowPx = 32;

// Sizes are unscaled; CreateList scales them for the screen and adds the icon size, which is used
// as it is.
struct ColumnSpec {
  UINT title;
  int width;  // px, plus the icon size where iconWide
  bool iconWide;
  int fmt;
};

// Columns 0 and 1 get their widths from the rows; column 4 is wider when the text is taller than
// the icon.
constexpr ColumnSpec kColumns[kMetarListColumns] = {
    {IDS_METAR_COL_CODE, 40, false, LVCFMT_LEFT},
    {IDS_METAR_TIME, 65, false, LVCFMT_CENTER},
    {IDS_METAR_COL_WEATHER, 80, true, LVCFMT_LEFT},
    {IDS_METAR_COL_SKY, 80, true, LVCFMT_LEFT},
    {IDS_COL_WIND, 40, true, LVCFMT_CENTER},
    {IDS_COL_TEMP_NOW, 50, false, LVCFMT_CENTER},
    {IDS_COL_FEELS_LIKE, 50, false, LVCFMT_CENTER},
    {IDS_METAR_COL_TEMP_AT_LOCATION, 55, false, LVCFMT_CENTER},
    {IDS_COL_PRESSURE, 70, false, LVCFMT_CENTER},
    {IDS_COL_VISIBILITY, 60, false, LVCFMT_CENTER},
    {IDS_COL_HUMIDITY_ALT, 65, false, LVCFMT_CENTER},
    {IDS_COL_DEW_POINT, 60, false, LVCFMT_CENTER},
    {IDS_LATITUDE, 45, false, LVCFMT_CENTER},
    {IDS_LONGITUDE, 45, false, LVCFMT_CENTER},
    {IDS_METAR_DISTANCE, 60, false, LVCFMT_CENTER},
    {IDS_METAR_ELEVATION, 65, false, LVCFMT_CENTER},
};

void SetColumn(HWND list, int column, UINT mask, int fmt, int width, const wchar_t* title) {
  wchar_t text[kTitleChars] = {};
  if (title != nullptr) plat::CopyBounded(text, kTitleChars, title);
  LVCOLUMNW entry{};
  // The list applies just the fields named in the mask. This lets InsertRows change a width alone,
  // passing 0 as format and no title, without disturbing what CreateList set.
  entry.mask = mask;
  entry.fmt = fmt;
  entry.cx = width;
  entry.pszText = text;
  entry.cchTextMax = kTitleChars;
  entry.iSubItem = column;
  SendMessageW(list, LVM_SETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&entry));
}

}  // namespace

LRESULT CALLBACK MetarListWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ListSubclassProc(g_metarListView, g_metarListOldProc, window, message, wParam, lParam);
}

CNBConsoleViewMetarList::CNBConsoleViewMetarList()
    : CNBConsoleViewList(ListShape{kMetarListStyle, kMetarListColumns, true, false, &MetarListWndProc,
                                   &g_metarListOldProc}) {}

CNBConsoleViewMetarList::~CNBConsoleViewMetarList() {
  {
    // The list window is destroyed under the lock, and the inner block releases it before Reset
    // takes it again.
    CAutoLock guard(lock);
    DestroyChildList();
  }
  Reset(kChangeEverything);
  // Another view may have been registered meanwhile, so the pointer is cleared only if it still
  // refers to this one.
  if (g_metarListView == this) g_metarListView = nullptr;
}

void CNBConsoleViewMetarList::SetDirty(bool value, int reason) {
  if (!value) {
    dirty.store(false);
    return;
  }
  // Clearing is unconditional, but setting depends on whether this view takes the given kind of
  // change. A reason it does not take leaves the flag as it was, so an earlier pending change is
  // not lost.
  if (MetarSubViewTakesChange(reason, locationIndex.load(), false)) dirty.store(true);
}

void CNBConsoleViewMetarList::Reset(int reason) {
  SetDirty(true, reason);
  // A change this view ignores keeps the rows, unless an earlier one is still pending. The flag
  // stays set here; GenerateCache clears it after refilling the list.
  if (!IsDirty()) return;
  CAutoLock guard(lock);
  if (child != nullptr) SendMessageW(child, LVM_DELETEALLITEMS, 0, 0);
  FreeRowCache();
}

void CNBConsoleViewMetarList::ReleaseCaches() { FreeRowCache(); }

bool CNBConsoleViewMetarList::GetTitle(int, CSharedString& title, CSharedString& subtitle,
                                       bool& titleShowsTime, int& iconIndex, CSharedString& iconFile,
                                       int& rightIconIndex) {
  title = L"";
  subtitle = L"";
  iconFile = L"";
  titleShowsTime = true;
  iconIndex = IDR_VIEW_METAR;
  rightIconIndex = -1;
  // Locks are taken in the order location list, view, location data, here and in GenerateCache and
  // PostDetails as far as each needs them. Another order could deadlock between threads.
  CAutoLock locations(g_csLocations);
  CAutoLock guard(lock);
  // Until the rows belong to the current location the title stays empty, though the call still
  // succeeds.
  if (locationData == nullptr || rowSource.location != locationData || !rowSource.IsCurrent()) return true;
  wchar_t tab[kTitleChars] = {};
  LoadStringRes(IDS_METAR_TABLE, tab, kTitleChars);
  title.Format(L"%s %s", locationData->CityName.GetBuffer(), tab);
  return true;
}

bool CNBConsoleViewMetarList::GetTabLabel(CSharedString& label) {
  return LoadStringResToString(IDS_METAR_TABLE, label);
}

bool CNBConsoleViewMetarList::GetTabIconId(int& id) {
  id = IDR_VIEW_METAR;
  return true;
}

int CNBConsoleViewMetarList::IconSize() const {
  return ::GetIconSet(g_viewSettings.BXSelectedIcons)->GetSize();
}

void CNBConsoleViewMetarList::CreateList(HINSTANCE instance, HWND parent, const RECT& rect) {
  if (child != nullptr || !CreateListWindow(instance, parent, rect)) return;
  const int icon = IconSize();
  // Compares the two row heights that OnMeasureItem chooses between. At 100 % scaling with a 32 px
  // icon, a 16 px line gives 35 < 29, false; a 24 px line gives 35 < 37, true. Column 4 is then
  // widened, because DrawRow keeps the wind on one line.
  textTallerThanIcon = icon + ScaleY(3) < font.lineHeight + ScaleY(1) + ScaleY(12);
  for (int c = 0; c < kMetarListColumns; ++c) {
    const ColumnSpec& spec = kColumns[c];
    int width = ScaleX(spec.width) + (spec.iconWide ? icon : 0);
    if (c == 4 && textTallerThanIcon) width += ScaleX(20);
    wchar_t title[kTitleChars] = {};
    LoadStringRes(spec.title, title, kTitleChars);
    SetColumn(child, c, LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM, spec.fmt, width, title);
  }
  tracking = false;
  SetFocus(child);
}

// Inserts one row per station and fits the first two columns. The row text is a mere placeholder,
// since DrawRow takes the cells from the location. The list and the location must exist, and
// GenerateCache holds the data lock around the call.
void CNBConsoleViewMetarList::InsertRows() {
  FreeRowCache();
  SendMessageW(child, LVM_DELETEALLITEMS, 0, 0);
  HDC listDc = GetDC(child);
  if (listDc == nullptr) return;
  {
    // The inner block destroys the font before the DC it was made for, and both before the list's
    // DC is released.
    TMyHdc measure(listDc, 10, 10);
    TMyFont rowFont(measure.hdc, -9.0f);
    int first = ScaleY(kFirstColumnPx);
    wchar_t text[] = L"Test";
    for (int i = 0; i < locationData->stationCount; ++i) {
      LVITEMW row{};
      row.mask = LVIF_TEXT;
      row.iItem = i;
      row.pszText = text;
      SendMessageW(child, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
      const CICAOStation* station = locationData->GetStation(i);
      // The row is already inserted at this point, so row numbers still equal station numbers when
      // a station is missing; DrawRow and PostDetails depend on that.
      if (station == nullptr) continue;
      const std::wstring label = MetarListStationText(*station);
      RECT box{0, 0, ScaleX(kFirstColumnPx), font.lineHeight};
      // With word wrapping, the measured box grows beyond its starting width only for a word that
      // does not fit. The column thus follows the widest such word: 70 px plus 8 px padding gives
      // 78 at 100 % scaling.
      DrawTextW(measure.hdc, label.c_str(), -1, &box, DT_CALCRECT | DT_WORDBREAK);
      first = std::max<int>(first, box.right - box.left + ScaleX(kTextPadPx));
    }
    SetColumn(child, 0, LVCF_WIDTH, 0, first, nullptr);
    wchar_t title[kTitleChars] = {};
    if (!LoadStringRes(IDS_METAR_TIME, title, kTitleChars))
      plat::CopyBounded(title, kTitleChars, L"Timestamp");
    SetColumn(child, 1, LVCF_WIDTH, 0, MeasureColumnWidth(measure.hdc, title, 0, nullptr), nullptr);
  }
  ReleaseDC(child, listDc);
  // Records which data the rows were made from; painting, the title and PostDetails check it
  // before trusting a row number.
  rowSource = ListRowSource::Of(locationData);
}

void CNBConsoleViewMetarList::GenerateCache(HINSTANCE instance, HWND window, HDC, const RECT& rect, int*,
                                            bool, CWeatherForecast** locations, int count,
                                            CTouchRegionList*) {
  CAutoLock locationList(g_csLocations);
  CAutoLock guard(lock);
  // When Reset empties the list, the item count no longer matches the stations, and the test at
  // the end inserts the rows again.
  if (SizeChanged(rect) || IsDirty()) {
    Reset(kChangeEverything);
    cacheWidth = rect.right - rect.left;
    cacheHeight = rect.bottom - rect.top;
    if (child != nullptr) MoveWindow(child, rect.left, rect.top, cacheWidth, cacheHeight, TRUE);
  }
  CWeatherForecast* location = locations != nullptr && count > 0 ? locations[0] : nullptr;
  if (location != locationData && child != nullptr) {
    // Another location: its rows are inserted again even with as many stations.
    SendMessageW(child, LVM_DELETEALLITEMS, 0, 0);
    FreeRowCache();
  }
  locationData = location;
  locationIndex = location != nullptr ? location->listIndex : -1;
  if (locationData == nullptr) return;
  if (child == nullptr) CreateList(instance, window, rect);
  // Without a window there is nothing to fill. The flag is cleared all the same, and since child
  // is still null the next call tries to create the list again.
  if (child == nullptr) {
    SetDirty(false, kChangeEverythingOwn);
    return;
  }
  CAutoLock data(locationData->dataLock);
  if (SendMessageW(child, LVM_GETITEMCOUNT, 0, 0) != locationData->stationCount) InsertRows();
  SetDirty(false, kChangeEverythingOwn);
}

bool CNBConsoleViewMetarList::RowSourceIsCurrent(const DRAWITEMSTRUCT&) const {
  return rowSource.location == locationData && rowSource.IsCurrent();
}

void CNBConsoleViewMetarList::PaintRow(HDC dc, const DRAWITEMSTRUCT& draw, const RECT& rect) {
  // Daylight is judged for the present moment at the location, not for the time of the report, so
  // an old record still gets the icon for now. The location must not be null here.
  SYSTEMTIME now{};
  GetSystemTime(&now);
  const bool day = locationData->IsDaytime(&now);
  CAutoLock data(locationData->dataLock);
  DrawRow(dc, static_cast<int>(draw.itemID), rect.left, rect.top, rect.right, rect.bottom, day);
}

// Takes the tallest of icon, text and minimum height. At 100 % scaling a 32 px icon and a 16 px
// line give 35, 29 and 32, so 35; a 24 px line raises it to 37.
LRESULT CNBConsoleViewMetarList::OnMeasureItem(int, HWND, MEASUREITEMSTRUCT* measure) {
  if (measure == nullptr || measure->CtlType != ODT_LISTVIEW) return 1;
  int height = IconSize() + ScaleY(3);
  HWND list = ListWindow();
  // The list can ask for the height before its font has been made, so the font is created here
  // from the list's own DC.
  if (font.font == nullptr && list != nullptr) {
    HDC dc = GetDC(list);
    EnsureListFont(dc);
    ReleaseDC(list, dc);
  }
  if (font.font == nullptr) {
    // If there is still no font, 8 scaled pixels stand in for the line height.
    height = std::max(height, ScaleY(1) + ScaleY(12) + ScaleY(8));
  } else {
    height = std::max(height, font.lineHeight + ScaleY(1) + ScaleY(12));
  }
  height = std::max(height, ScaleY(kMinRowPx));
  measure->itemHeight = static_cast<UINT>(height);
  rowHeight = height;
  return 1;
}

void CNBConsoleViewMetarList::PostDetails(HWND window, int station) {
  int index = -1;
  {
    // The index is read under the locks but the message is posted after they are released. It
    // stays -1 when the rows are out of date, as the station number could then mean another
    // station.
    CAutoLock locations(g_csLocations);
    CAutoLock guard(lock);
    if (locationData != nullptr && rowSource.location == locationData && rowSource.IsCurrent())
      index = locationData->listIndex;
  }
  RegisterNimbrelMessages();
  if (index < 0 || m_BX_Msg_LocationAndSelectedTabChanged == 0) return;
  // Location 3 is sent as 0x103, and the station travels packed into the other parameter.
  PostMessageW(window, m_BX_Msg_LocationAndSelectedTabChanged, static_cast<WPARAM>(0x100 + (index & 0xFF)),
               static_cast<LPARAM>(PackCompositeItem(1, station)));
}

LRESULT CNBConsoleViewMetarList::OnNotify(int, HWND window, NMHDR* header) {
  if (header == nullptr) return 0;
  switch (header->code) {
    case HDN_ITEMCHANGEDW:
      // Cached rows were drawn with the old column widths, so they must be drawn again.
      FreeRowCache();
      return 0;
    case HDN_ITEMCHANGINGW:
    case HDN_ITEMCHANGINGA:
      return 0;
    case LVN_ITEMACTIVATE: {
      if (locationData == nullptr) return 0;
      RegisterNimbrelMessages();
      if (m_BX_Msg_LocationAndSelectedTabChanged == 0) return 0;
      PostDetails(window, reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem);
      // Answers 1 even if PostDetails found the rows out of date and posted nothing.
      return 1;
    }
    default:
      return 0;
  }
}

bool CNBConsoleViewMetarList::Action(HWND window, int* item) {
  HWND list = ListWindow();
  if (list == nullptr) return false;
  // The mark is -1 when no row is selected. The caller still receives that value and true, but
  // nothing is posted; false means that there is no list.
  const int mark = static_cast<int>(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0));
  if (item != nullptr) *item = mark;
  if (mark < 0) return true;
  PostDetails(window, mark);
  return true;
}

bool CNBConsoleViewMetarList::HasContent(CWeatherForecast*, int) { return true; }
