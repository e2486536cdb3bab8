/*
 * Shows one location's forecast records as rows of an owner-drawn list and handles the tab's
 * modes, titles and menus. GenerateCache is the centre: it adopts the location, applies size and
 * mode changes and, when the view is dirty, counts the records, creates a missing list and refills
 * it if the counts differ. Each row stores a pointer to its record, which PaintRow reads back and
 * gives to DrawRow. A mode picked in a menu is posted as a tab change and is not applied on the
 * spot. Code that runs between cache generations must hold g_csLocations and pass
 * LocationIsCurrent before it reads the location.
 */
#include "views/nb_console_view_forecast.h"

#include <algorithm>
#include <cwchar>

#include "core/auto_lock.h"
#include "core/date_time.h"
#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/string_ids.h"
#include "core/units_options.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "graphics/icon_set_options.h"
#include "graphics/my_font.h"
#include "graphics/resource_ids.h"
#include "graphics/resource_library.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/sys/locale.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wcrt.h"
#include "platform/sys/wformat.h"
#include "platform/win/scoped_menu.h"
#include "views/forecast_cells.h"
#include "views/view_helpers.h"
#include "views/wait_cursor.h"
#include "weatherdata/derived_weather.h"
#include "weatherdata/location_list.h"
#include "weatherdata/moon_phase.h"
#include "weatherdata/sun_times.h"
#include "weatherdata/units.h"

WNDPROC g_forecastListOldProc = nullptr;
CNBConsoleViewForecast* g_forecastListView = nullptr;

// A window procedure carries no object, so the view it serves comes from g_forecastListView.
LRESULT CALLBACK ForecastListWndProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  return ListSubclassProc(g_forecastListView, g_forecastListOldProc, list, message, wParam, lParam);
}

namespace {

constexpr DWORD kForecastListStyle = 0x5000840Du;
constexpr int kForecastTabIcon = IDR_VIEW_FORECAST;
constexpr int kViewKindForecastTab = 2;
constexpr UINT kWindowPosFlags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
constexpr int kTitleChars = 256;
constexpr int kDateChars = 64;

// Mode -> menu and subtitle string; mode items in menu order.
constexpr UINT kModeStrings[] = {IDS_FORECAST_MODE_SUMMARY, IDS_FORECAST_MODE_DETAILS,
                                 IDS_FORECAST_MODE_SUN_MOON, IDS_FORECAST_MODE_HOURLY};

const CNBConsoleViewList::ListShape kShape{kForecastListStyle,   kForecastColumns,      true, false,
                                           &ForecastListWndProc, &g_forecastListOldProc};

// Scaled by the resolution only on a high-resolution screen.
int HighX(int n) { return g_isHighDpi ? ScaleX(n) : n; }
int HighY(int n) { return g_isHighDpi ? ScaleY(n) : n; }

int ListIconSize() {
  CSelectedIconAttributes* set = GetIconSet(g_viewSettings.BXSelectedIcons);
  return set != nullptr ? set->GetSize() : 0;
}

SYSTEMTIME UtcNow() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return now;
}

// The view kind goes in the high byte and the location index in the low byte: index 3 gives (2 <<
// 8) + 3 = 0x203. The messages are registered first because the message id is read on the next
// line.
void PostModeChange(HWND window, int index, int newMode) {
  RegisterNimbrelMessages();
  PostMessageW(window, m_BX_Msg_LocationAndSelectedTabChanged,
               static_cast<WPARAM>((kViewKindForecastTab << 8) + (index & 0xFF)), newMode);
}

}  // namespace

// The extended option starts from the saved settings bit; OnViewCommand later changes the bit and
// the field together.
CNBConsoleViewForecast::CNBConsoleViewForecast() : CNBConsoleViewList(kShape) {
  extendedDetails = (g_viewSettings.BXViewSettings & kViewOptionForecastExtended) != 0;
}

CNBConsoleViewForecast::~CNBConsoleViewForecast() {
  // Reset sends a message to the list, so it has to run before the list is destroyed.
  Reset(kChangeEverything);
  DestroyChildList();
  // Another view may have taken over the pointer by now, so it is cleared only while it still
  // names this one.
  if (g_forecastListView == this) g_forecastListView = nullptr;
}

// SetDirty judges whether the reason concerns this view. A refused reason leaves a clean view
// untouched, but a view that was already dirty is emptied whatever the reason.
void CNBConsoleViewForecast::Reset(int reason) {
  SetDirty(true, reason);
  if (!IsDirty()) return;
  CAutoLock guard(lock);
  if (child != nullptr) SendMessageW(child, LVM_DELETEALLITEMS, 0, 0);
  // No mode has the number -1, so the columns count as not built for whichever mode comes next.
  columnsBuiltFor = -1;
  rowCache.Free();
}

void CNBConsoleViewForecast::ReleaseCaches() { FreeRowCache(); }

// Clearing needs no reason, while setting is filtered and a refused reason leaves the flag as it
// was. With location 2 shown, reason 2 marks the view dirty and reason 5 does nothing.
void CNBConsoleViewForecast::SetDirty(bool value, int reason) {
  if (!value) {
    dirty = false;
    return;
  }
  const bool accepted = reason == kChangeOneLocationWeather || reason == kChangeEverythingOwn ||
                        reason == kChangeEverything ||
                        (reason >= 0 && (location == nullptr || reason == locationIndex));
  if (accepted) dirty = true;
}

// Compares the stored pointer with the list entry without following it, so a location that has
// been deleted is not read. The range checks must come before the indexing.
bool CNBConsoleViewForecast::LocationIsCurrent() const {
  return location != nullptr && g_Cities != nullptr && locationIndex >= 0 && locationIndex < g_NumCities &&
         g_Cities[locationIndex] == location;
}

bool CNBConsoleViewForecast::GetTitle(int item, CSharedString& title, CSharedString& subtitle,
                                      bool& titleShowsTime, int& iconIndex, CSharedString& iconFile,
                                      int& rightIconIndex) {
  titleShowsTime = true;
  iconIndex = kForecastTabIcon;
  rightIconIndex = -1;
  iconFile.Release();
  // Held to the end because the city name is read from the location while the title is put
  // together.
  CAutoLock locations(g_csLocations);
  // If the location has been removed or moved since the last cache generation, the title is blank
  // but still counts as supplied.
  if (!LocationIsCurrent()) {
    title = L"";
    subtitle = L"";
    return true;
  }
  CSharedString label;
  LoadStringResToString(IDS_TAB_FORECAST, label);
  wchar_t text[kTitleChars];
  plat::Format(text, kTitleChars, L"%s %s", location->CityName.GetBuffer(), label.GetBuffer());
  title = text;
  const UINT modeString =
      item >= 0 && item <= kForecastLastMode ? kModeStrings[item] : IDS_FORECAST_MODE_SUMMARY;
  subtitle = L"";
  LoadStringResToString(modeString, subtitle);
  return true;
}

bool CNBConsoleViewForecast::GetTabLabel(CSharedString& label) {
  // Without a language library the tab still has a name.
  if (!LoadStringResToString(IDS_TAB_FORECAST, label)) label = L"Forecast";
  return true;
}

bool CNBConsoleViewForecast::GetTabIconId(int& id) {
  id = kForecastTabIcon;
  return true;
}

bool CNBConsoleViewForecast::GetTabImageName(CSharedString& name) {
  name = L"Forecast_tab";
  return true;
}

// The string ids double as command ids, which OnViewCommand looks up in kModeStrings. A new mode
// therefore needs an entry in both places.
void CNBConsoleViewForecast::AppendModeItems(HMENU menu, int item) {
  AppendMenuString(IDS_FORECAST_MODE_SUMMARY, menu, item == kForecastSummary, false, nullptr);
  AppendMenuString(IDS_FORECAST_MODE_DETAILS, menu, item == kForecastDetails, false, nullptr);
  AppendMenuString(IDS_FORECAST_MODE_SUN_MOON, menu, item == kForecastSunMoon, false, nullptr);
  CAutoLock locations(g_csLocations);
  // Hourly mode lists timed records, so it is offered only when the location has a live one.
  if (LocationIsCurrent() && location->forecast.HasLiveTimedRecord()) {
    AppendMenuString(IDS_FORECAST_MODE_HOURLY, menu, item == kForecastHourly, false, nullptr);
  }
}

bool CNBConsoleViewForecast::BuildViewMenu(int item, HMENU menu) {
  if (menu == nullptr) return false;
  AppendModeItems(menu, item);
  if (item == kForecastDetails) {
    HMENU options = CreatePopupMenu();
    if (options != nullptr) {
      AppendMenuString(IDS_FORECAST_EXTENDED, options, extendedDetails, false, nullptr);
      // An attached submenu belongs to its parent menu and is destroyed with it; one that could
      // not be attached has to be destroyed here.
      if (!AppendMenuString(IDS_FORECAST_OPTIONS, menu, false, false, options)) DestroyMenu(options);
    }
  }
  return true;
}

// Returns true for the commands it handles. A mode command leaves the mode field alone and posts
// the change; the extended details command takes effect here.
bool CNBConsoleViewForecast::OnViewCommand(int, HWND window, WPARAM wParam, LPARAM) {
  const UINT command = LOWORD(wParam);
  for (int m = 0; m <= kForecastLastMode; ++m) {
    if (command != kModeStrings[m]) continue;
    int index = 0;
    {
      // The lock covers just the copy of the index and is released before the message is posted.
      CAutoLock locations(g_csLocations);
      index = locationIndex;
    }
    PostModeChange(window, index, m);
    return true;
  }
  if (command != IDS_FORECAST_EXTENDED) return false;
  if (extendedDetails) {
    g_viewSettings.BXViewSettings &= ~kViewOptionForecastExtended;
  } else {
    g_viewSettings.BXViewSettings |= kViewOptionForecastExtended;
  }
  extendedDetails = !extendedDetails;
  // Emptying the list is what brings the new columns: with 7 records the next cache generation
  // finds 0 items against 7, refills the rows and sets up the columns again.
  Reset(kChangeEverything);
  return true;
}

bool CNBConsoleViewForecast::OnContextMenu(HWND window, POINT point, int item) {
  plat::ScopedMenu popup(CreatePopupMenu());
  if (!popup) return true;
  AppendModeItems(popup.Get(), item);
  // No TPM_RETURNCMD is passed, so the pick reaches the window as WM_COMMAND with a mode's string
  // id.
  TrackPopupMenuEx(popup.Get(), 0, point.x, point.y, window, nullptr);
  return true;
}

bool CNBConsoleViewForecast::HasIconSetChoice(int) { return true; }
int CNBConsoleViewForecast::GetIconSet(int) { return GetListIconSet(); }
void CNBConsoleViewForecast::SetIconSet(int, int sizeClass) { SetListIconSet(sizeClass); }

bool CNBConsoleViewForecast::NavigateLeft(int* item, int unused) { return StepModeLeft(item, unused); }

bool CNBConsoleViewForecast::NavigateRight(int* item, int unused) {
  return StepModeRight(item, unused, kForecastLastMode);
}

// With the option set, repeated calls go from mode 0 through 1 and 2 to 3 and then return false;
// without it the first call already returns false.
bool CNBConsoleViewForecast::Next(int* item) {
  if ((g_viewSettings.BXViewSettings & kViewOptionNextStepsModes) == 0 || *item >= kForecastLastMode) {
    return false;
  }
  ++*item;
  return true;
}

// A source of 0 means the location has no forecast to show.
bool CNBConsoleViewForecast::HasContent(CWeatherForecast* candidate, int) {
  CAutoLock locations(g_csLocations);
  return candidate != nullptr && candidate->ForecastSource != 0;
}

void CNBConsoleViewForecast::CreateList(HINSTANCE instance, HWND parent, const RECT& rect) {
  CreateListWindow(instance, parent, rect);
}

bool CNBConsoleViewForecast::CreateListIfMissing(HINSTANCE instance, HWND parent, const RECT& rect) {
  if (child != nullptr) return true;
  CreateList(instance, parent, rect);
  return false;
}

// Used in two passes, one to count and one to insert. Both must get the same two times and run in
// the same mode, or the count would not match the rows. The walk starts at the record for the
// location's current date and ends at the first null or invalid one.
int CNBConsoleViewForecast::WalkRows(const SYSTEMTIME& locationNow, const SYSTEMTIME& utcNow, bool insert) {
  CWeatherRecordList& records = location->forecast;
  int count = 0;
  // Only the inserting pass recomputes hasPressure; a counting pass must leave it as it is, since
  // the rows on screen still rely on it.
  if (insert) hasPressure = false;
  for (CWeatherRecord* record = records.FindFirstForDate(&locationNow); record != nullptr && record->valid;) {
    if (insert) {
      LVITEMW entry{};
      entry.mask = LVIF_TEXT | LVIF_PARAM;
      entry.iItem = count;
      // The text is a placeholder: the row is owner-drawn and PaintRow asks for the item's lParam
      // alone.
      entry.pszText = const_cast<LPWSTR>(L"Test");
      entry.lParam = reinterpret_cast<LPARAM>(record);
      SendMessageW(child, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
      if (record->pressure.IsValid()) hasPressure = true;
    }
    ++count;
    // The record list keeps its own position, so each step goes on from the record found last: by
    // timed record in hourly mode, by day in the others.
    record = mode == kForecastHourly ? records.NextTimed(1, &utcNow) : records.NextDay(1, nullptr);
  }
  return count;
}

void CNBConsoleViewForecast::GenerateCache(HINSTANCE instance, HWND window, HDC, const RECT& viewRect,
                                           int* item, bool, CWeatherForecast** locations, int count,
                                           CTouchRegionList*) {
  CAutoLock guard(lock);
  // With no location given, the old location, rows and dirty state all stay as they are.
  if (locations == nullptr || count < 1 || locations[0] == nullptr) return;
  CWeatherForecast* given = locations[0];
  if (given != location) {
    // Rows point into the old location's records, so they are removed before the new location is
    // stored.
    Reset(kChangeEverything);
    location = given;
  }
  // Refreshed on each call, because the same location may have moved to another place in the list.
  locationIndex = given->listIndex;
  const SYSTEMTIME utcNow = UtcNow();
  // The UTC time is kept beside the location's own time: the first picks the next timed record,
  // the second the starting date.
  SYSTEMTIME locationNow = utcNow;
  location->ToLocationTime(&locationNow);

  if (SizeChanged(viewRect) || IsDirty()) {
    Reset(kChangeEverything);
    cacheWidth = viewRect.right - viewRect.left;
    cacheHeight = viewRect.bottom - viewRect.top;
    if (child != nullptr) {
      MoveWindow(child, viewRect.left, viewRect.top, cacheWidth, cacheHeight, TRUE);
    }
  }
  // Modes outside 0..3 (a tab-change message) show the summary.
  if (*item < kForecastSummary || *item > kForecastLastMode) *item = kForecastSummary;
  // A mode change needs other columns and perhaps another row height, so an existing list is
  // emptied and set up anew at once.
  if (*item != mode) {
    mode = *item;
    if (child != nullptr) {
      rowCache.Free();
      SendMessageW(child, LVM_DELETEALLITEMS, 0, 0);
      SetupColumns();
      RECT bounds{};
      GetWindowRect(child, &bounds);
      WINDOWPOS position{
          child, nullptr, 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top, kWindowPosFlags};
      // An owner-drawn list asks for its row height again when it gets WM_WINDOWPOSCHANGED. The
      // size sent is the one it already has; the message is needed because OnMeasureItem gives sun
      // and moon rows their own minimum height.
      SendMessageW(child, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
    }
    // The rows were just deleted, so the view must be dirty for the steps below to fill it again.
    SetDirty(true, kChangeEverythingOwn);
  }
  if (!IsDirty()) return;

  CWaitCursor cursor;
  cursor.Show();
  rowCount = WalkRows(locationNow, utcNow, false);
  if (child == nullptr) CreateList(instance, window, viewRect);
  if (child == nullptr) {
    // The flag is cleared even though no list could be made, so there is no new attempt until
    // something marks the view dirty again.
    SetDirty(false, kChangeEverythingOwn);
    cursor.Restore();
    return;
  }
  const int items = static_cast<int>(SendMessageW(child, LVM_GETITEMCOUNT, 0, 0));
  // A reset or a new list leaves 0 items, so the rows are filled whenever there are records. Equal
  // counts keep the rows and columns.
  if (items != rowCount) {
    if (items > 0) rowCache.Free();
    SendMessageW(child, LVM_DELETEALLITEMS, 0, 0);
    WalkRows(locationNow, utcNow, true);
    // Noted right after the insertion, so that RowSourceIsCurrent can tell whether the record
    // pointers in the rows still hold.
    rowsSource_ = ListRowSource::Of(location);
    SetupColumns();
  }
  SetDirty(false, kChangeEverythingOwn);
  cursor.Restore();
}

// Sets titles and widths for the current mode, with the date in column 0. The column numbers must
// agree with the cells DrawRow paints. Finish gets the first column the mode leaves free and the
// last index, such as 3 and 9 for the summary.
void CNBConsoleViewForecast::SetupColumns() {
  CListColumnSetup setup(*this);
  if (!setup.HasList()) return;
  const int iconSize = ListIconSize();
  const int viewWidth = cacheWidth;
  const int viewHeight = cacheHeight;

  const CSharedString dateTitle = CListColumnSetup::Title(IDS_COL_DATE);
  wchar_t sample[kDateChars] = L"Wed";
  if (mode == kForecastHourly) {
    // A December date late in the evening has two digits in each field set here, so narrower times
    // fit the measured width too.
    SYSTEMTIME late = UtcNow();
    late.wMonth = 12;
    late.wDay = 29;
    late.wHour = 23;
    late.wMinute = 59;
    late.wSecond = 59;
    FormatDateTime(&late, sample, kDateChars, 0);
  }
  const int dateWidth = setup.Measure(dateTitle, 0, sample, ScaleX(2), ScaleX(35));
  setup.Set(0, dateTitle, dateWidth);

  wchar_t text[kCellTextChars];
  switch (mode) {
    case kForecastSummary: {
      const CSharedString temperature = CListColumnSetup::Title(IDS_COL_TEMPERATURE);
      // Measured before column 1 is set, because the weather column takes the width that date and
      // temperature leave over.
      const int temperatureWidth = setup.Measure(temperature, 0, L"-112'C", ScaleX(8), ScaleX(60));
      setup.Set(2, temperature, temperatureWidth);
      setup.Set(1, CListColumnSetup::Title(IDS_COL_WEATHER),
                setup.Remaining(viewWidth, viewHeight, dateWidth + temperatureWidth));
      setup.Finish(3, kForecastColumns - 1, mode);
      return;
    }
    case kForecastDetails: {
      const CSharedString pressureTitle = CListColumnSetup::Title(IDS_COL_PRESSURE);
      FormatPressure(CMeasurement(1023.45, 0), g_unitsOptions.PressureUnits, true, 0, false, text,
                     kCellTextChars);
      // Without any pressure value the width is 0, so the wind column below gains the room.
      const int pressureWidth =
          hasPressure ? setup.Measure(pressureTitle, 0, text, ScaleX(8), ScaleX(50)) : 0;
      const CSharedString rain = CListColumnSetup::Title(IDS_COL_RAIN);
      const CSharedString humidity = CListColumnSetup::Title(IDS_COL_HUMIDITY);
      // The extended layout moves rain and humidity from columns 1 and 2 to 4 and 5, and pressure
      // from 4 to 6.
      if (extendedDetails) {
        setup.Set(1, CListColumnSetup::Title(IDS_COL_WEATHER), ScaleX(80) + iconSize);
        setup.Set(2, CListColumnSetup::Title(IDS_COL_WIND), ScaleX(70));
        const CSharedString temperature = CListColumnSetup::Title(IDS_COL_TEMPERATURE_EXT);
        FormatTemperaturePair(CMeasurement(123.4, 0), CMeasurement(-123.4, 0), text, kCellTextChars);
        setup.Set(3, temperature, setup.Measure(temperature, 0, text, ScaleX(8), ScaleX(60)));
        setup.Set(4, rain, setup.Measure(rain, 0, L"100%", ScaleX(8), ScaleX(50)));
        setup.Set(5, humidity, setup.Measure(humidity, 0, L"100%", ScaleX(8), ScaleX(50)));
        if (hasPressure) setup.Set(6, pressureTitle, pressureWidth);
        setup.Finish(hasPressure ? 7 : 6, kForecastColumns - 1, mode);
        return;
      }
      const int rainWidth = setup.Measure(rain, 0, L"100%", 0, ScaleX(50));
      const int humidityWidth = setup.Measure(humidity, 0, L"100%", 0, ScaleX(70));
      setup.Set(1, rain, rainWidth);
      setup.Set(2, humidity, humidityWidth);
      if (hasPressure) setup.Set(4, pressureTitle, pressureWidth);
      // Never narrower than the compass and a speed: the list scrolls sideways instead of clipping.
      const int windWidth = std::max(
          setup.Remaining(viewWidth, viewHeight, dateWidth + rainWidth + humidityWidth + pressureWidth),
          ScaleX(30) + setup.Measure(nullptr, 0, FormatUserSpeed(CMeasurement(99, 0), text, kCellTextChars),
                                     ScaleX(4), ScaleX(30)));
      setup.Set(3, CListColumnSetup::Title(IDS_COL_WIND), windWidth);
      setup.Finish(hasPressure ? 5 : 4, kForecastColumns - 1, mode);
      return;
    }
    case kForecastSunMoon: {
      setup.Set(1, CListColumnSetup::Title(IDS_COL_SUN), HighX(160) + HighX(4));
      setup.Set(2, CListColumnSetup::Title(IDS_COL_MOON), ScaleX(70) + ScaleX(8) + iconSize);
      const CSharedString day = CListColumnSetup::Title(IDS_COL_DAY_LENGTH);
      const CSharedString night = CListColumnSetup::Title(IDS_COL_NIGHT_LENGTH);
      setup.Set(3, day, setup.Measure(day, IDS_SAMPLE_DAY_LENGTH, nullptr, ScaleX(8), ScaleX(60)));
      setup.Set(4, night, setup.Measure(night, IDS_SAMPLE_DAY_LENGTH, nullptr, ScaleX(8), ScaleX(60)));
      setup.Finish(5, kForecastColumns - 1, mode);
      return;
    }
    default: {
      setup.Set(1, CListColumnSetup::Title(IDS_COL_WEATHER), ScaleX(70) + iconSize);
      setup.Set(2, CListColumnSetup::Title(IDS_COL_WIND), ScaleX(100));
      const CSharedString temperature = CListColumnSetup::Title(IDS_COL_TEMPERATURE_EXT);
      setup.Set(3, temperature, setup.Measure(temperature, 0, L"100'C", ScaleX(8), ScaleX(50)));
      const CSharedString feels = CListColumnSetup::Title(IDS_COL_FEELS_LIKE);
      setup.Set(4, feels, setup.Measure(feels, 0, L"100'C", ScaleX(8), ScaleX(50)));
      const CSharedString humidity = CListColumnSetup::Title(IDS_COL_HUMIDITY_ALT);
      setup.Set(5, humidity, setup.Measure(humidity, 0, L"100%", ScaleX(8), ScaleX(50)));
      setup.Finish(6, kForecastColumns - 1, mode);
      return;
    }
  }
}

LRESULT CNBConsoleViewForecast::OnNotify(int, HWND, NMHDR* header) {
  bool handled = false;
  return GuardHeaderChange(header, true, &handled);
}

LRESULT CNBConsoleViewForecast::OnMeasureItem(int, HWND, MEASUREITEMSTRUCT* measure) {
  if (measure == nullptr || measure->CtlType != ODT_LISTVIEW) return 0;
  // The row takes the taller of icon and text. Unscaled, a 48 pixel icon needs 48 + 5 = 53 and a
  // 16 pixel line needs 3.2 * 16 + 9 = 60.2, cut to 60, so the row is 60 high.
  int height = ListIconSize() + ScaleY(5);
  HWND list = ListWindow();
  // The list can ask for a height before any row has been painted, so the font is made here if
  // needed, with a borrowed DC that must be released.
  if (font.font == nullptr && list != nullptr) {
    HDC dc = GetDC(list);
    EnsureListFont(dc);
    ReleaseDC(list, dc);
  }
  const int lineHeight = font.font != nullptr ? font.lineHeight : ScaleY(8);
  height = std::max(height, static_cast<int>(3.2 * lineHeight + ScaleY(9)));
  // The sun panel needs a minimum height that small icons and fonts might not reach.
  if (mode == kForecastSunMoon) height = std::max(height, HighY(41));
  measure->itemHeight = static_cast<UINT>(height);
  rowHeight = height;
  return 1;
}

bool CNBConsoleViewForecast::RowSourceIsCurrent(const DRAWITEMSTRUCT&) const {
  return rowsSource_.IsCurrent();
}

void CNBConsoleViewForecast::PaintRow(HDC dc, const DRAWITEMSTRUCT& draw, const RECT& rect) {
  LVITEMW entry{};
  entry.mask = LVIF_PARAM;
  entry.iItem = static_cast<int>(draw.itemID);
  // An item that can't be read is left unpainted. The record pointer belongs to the location's
  // forecast, so it may be followed only while RowSourceIsCurrent holds.
  if (!SendMessageW(child, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry))) return;
  DrawRow(dc, reinterpret_cast<const CWeatherRecord*>(entry.lParam), rect, location->IsDaytime());
}
