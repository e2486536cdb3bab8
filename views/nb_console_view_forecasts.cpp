/*
 * Fills, sizes and services a list that compares locations in ten modes. GenerateCache is the
 * centre: it notices a changed size, location array or mode, drops what no longer fits, creates
 * the list if needed, fills it and has SetupColumns lay out the columns. List rows and rowSources_
 * are filled and cleared together, so one row number indexes both, which activation and the check
 * before painting rely on. Choosing a mode only posts a message; the mode itself is set in
 * GenerateCache from its item.
 */
#include "views/nb_console_view_forecasts.h"

#include <algorithm>

#include "core/auto_lock.h"
#include "core/date_time.h"
#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/string_ids.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "graphics/icon_set_options.h"
#include "graphics/my_font.h"
#include "graphics/resource_ids.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wcrt.h"
#include "platform/sys/wformat.h"
#include "platform/win/scoped_menu.h"
#include "views/forecast_cells.h"
#include "views/nb_console_view_forecast.h"
#include "views/view_helpers.h"
#include "views/wait_cursor.h"
#include "weatherdata/location_list.h"
#include "weatherdata/sun_times.h"

// A window procedure is a plain function without an object, so the subclassed list finds its
// previous procedure and its view through these two globals.
WNDPROC g_forecastsListOldProc = nullptr;
CNBConsoleViewForecasts* g_forecastsListView = nullptr;

LRESULT CALLBACK ForecastsListWndProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  return ListSubclassProc(g_forecastsListView, g_forecastsListOldProc, list, message, wParam, lParam);
}

namespace {

constexpr DWORD kForecastsListStyle = 0x5000840Du;
constexpr int kForecastsTabIcon = IDR_VIEW_FORECASTS;
// SWP_NOSIZE is left out on purpose of use: GenerateCache sends these flags to make the list treat
// its size as changed.
constexpr UINT kWindowPosFlags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
// Packed like the value in ActivateRow: view kind 4 in the high byte and, in place of a location
// index, 0xFF in the low byte.
constexpr WPARAM kOwnTabUnchangedLocation = 0x04FF;
constexpr int kTimeChars = 64;

// Mode -> menu and subtitle string, in mode order.
constexpr UINT kModeStrings[kForecastsLastMode + 1] = {
    IDS_FORECASTS_MODE_TODAY,      IDS_FORECASTS_MODE_CURRENT, IDS_FORECASTS_MODE_CURRENT_DETAILS,
    IDS_FORECASTS_MODE_HIGH_LOW,   IDS_FORECASTS_MODE_RAIN,    IDS_COL_HUMIDITY_ALT,
    IDS_FORECASTS_MODE_ICON_GRAPH, IDS_FORECASTS_MODE_WIND,    IDS_FORECASTS_MODE_SUN,
    IDS_FORECASTS_MODE_TEMP_GRAPH,
};

// Where activating a row of a mode goes: view kind and item.
struct Activation {
  // Travels in the bits above the low byte of the posted wParam; the item below goes out as
  // lParam.
  int kind;
  int item;
};
// Indexed by mode, so the order must follow ForecastsMode: the sun mode, 8, gives kind 2, item 2.
constexpr Activation kActivations[kForecastsLastMode + 1] = {
    {2, 1}, {0, 0}, {0, 1}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 0},
};

const CNBConsoleViewList::ListShape kShape{kForecastsListStyle,   kForecastsColumns,      true, false,
                                           &ForecastsListWndProc, &g_forecastsListOldProc};

// Without an icon set the size is 0, which leaves row heights to the text alone.
int ListIconSize() {
  CSelectedIconAttributes* set = GetIconSet(g_viewSettings.BXSelectedIcons);
  return set != nullptr ? set->GetSize() : 0;
}

SYSTEMTIME UtcNow() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return now;
}

// Width of a day column in modes 3 to 5 by the list's row count (the chart row included).
int ChartDayColumnWidth(int rows) {
  // Five locations plus the chart row make 6 rows and so ScaleX(60). Counts outside 1 to 7, 0
  // included, fall through to the widest column.
  if (rows >= 1 && rows <= 5) return ScaleX(48);
  if (rows == 6) return ScaleX(60);
  if (rows == 7) return ScaleX(72);
  return ScaleX(84);
}

}  // namespace

// The location's time now, with the abbreviated day name when its date is not the device's.
void FormatLocationTimeNow(const CWeatherForecast& location, wchar_t* out, int capacity) {
  SYSTEMTIME now = UtcNow();
  location.ToLocationTime(&now);
  SYSTEMTIME device{};
  GetLocalTime(&device);
  // The time is written before the day is looked at, so both early returns below leave a complete
  // text.
  FormatDateTime(&now, out, capacity, 0);
  // Comparing the day of the month is enough, because local dates around the world are never a
  // whole month apart.
  if (now.wDay == device.wDay) return;
  wchar_t day[kTimeChars];
  if (!GetDayName(DayOfWeek(now.wYear, now.wMonth, now.wDay), day, kTimeChars, true)) return;
  plat::AppendBounded(out, static_cast<size_t>(capacity), L" ");
  plat::AppendBounded(out, static_cast<size_t>(capacity), day);
}

CNBConsoleViewForecasts::CNBConsoleViewForecasts() : CNBConsoleViewList(kShape) {}

// kChangeEverything passes the filter in SetDirty, so Reset really clears here. The global is
// emptied only while it still points to this object, so that another view's registration survives.
CNBConsoleViewForecasts::~CNBConsoleViewForecasts() {
  Reset(kChangeEverything);
  DestroyChildList();
  if (g_forecastsListView == this) g_forecastsListView = nullptr;
}

// SetDirty filters the reason. A reason it ignores leaves a clean view untouched, but a view that
// was already dirty is cleared whatever the reason.
void CNBConsoleViewForecasts::Reset(int reason) {
  SetDirty(true, reason);
  if (!IsDirty()) return;
  CAutoLock guard(lock);
  if (child != nullptr) SendMessageW(child, LVM_DELETEALLITEMS, 0, 0);
  rowSources_.clear();
  columnsBuiltFor = -1;
  rowCache.Free();
  DestroyChildList();
}

void CNBConsoleViewForecasts::ReleaseCaches() { FreeRowCache(); }

// Clearing ignores the reason. Setting with any other reason than these three keeps the flag as it
// was instead of clearing it.
void CNBConsoleViewForecasts::SetDirty(bool value, int reason) {
  if (!value) {
    dirty = false;
    return;
  }
  if (reason == kChangeAllLocationsData || reason == kChangeEverythingOwn || reason == kChangeEverything) {
    dirty = true;
  }
}

bool CNBConsoleViewForecasts::GetTitle(int item, CSharedString& title, CSharedString& subtitle,
                                       bool& titleShowsTime, int& iconIndex, CSharedString& iconFile,
                                       int& rightIconIndex) {
  title = L"";
  LoadStringResToString(IDS_ALL_LOCATIONS, title);
  subtitle = L"";
  // An item out of range gets the subtitle of the current conditions, matching the fallback in
  // GenerateCache.
  const UINT modeString =
      item >= 0 && item <= kForecastsLastMode ? kModeStrings[item] : IDS_FORECASTS_MODE_CURRENT;
  LoadStringResToString(modeString, subtitle);
  titleShowsTime = false;
  iconIndex = kForecastsTabIcon;
  iconFile.Release();
  rightIconIndex = -1;
  return true;
}

bool CNBConsoleViewForecasts::GetTabLabel(CSharedString& label) {
  // Without a language library the tab still has a name.
  if (!LoadStringResToString(IDS_TAB_FORECASTS, label)) label = L"Forecasts";
  return true;
}

bool CNBConsoleViewForecasts::GetTabIconId(int& id) {
  id = kForecastsTabIcon;
  return true;
}

bool CNBConsoleViewForecasts::GetTabImageName(CSharedString& name) {
  name = L"Forecasts_tab";
  return true;
}

// The string ids serve as command ids too: OnViewCommand finds the mode by comparing with the same
// table, so no two modes may share a string.
void CNBConsoleViewForecasts::AppendModeItems(HMENU menu, int item) {
  for (int m = 0; m <= kForecastsLastMode; ++m)
    AppendMenuString(kModeStrings[m], menu, m == item, false, nullptr);
}

bool CNBConsoleViewForecasts::BuildViewMenu(int item, HMENU menu) {
  if (menu == nullptr) return false;
  AppendModeItems(menu, item);
  return true;
}

bool CNBConsoleViewForecasts::OnContextMenu(HWND window, POINT point, int item) {
  plat::ScopedMenu popup(CreatePopupMenu());
  if (!popup) return true;
  AppendModeItems(popup.Get(), item);
  // With no flags set, the choice reaches the window as a WM_COMMAND message. The call returns
  // once the menu is closed, so the popup can be destroyed right after it.
  TrackPopupMenuEx(popup.Get(), 0, point.x, point.y, window, nullptr);
  return true;
}

// Translates a menu command back to its mode and posts that as lParam. False means the command is
// none of the modes.
bool CNBConsoleViewForecasts::OnViewCommand(int, HWND window, WPARAM wParam, LPARAM) {
  const UINT command = LOWORD(wParam);
  for (int m = 0; m <= kForecastsLastMode; ++m) {
    if (command != kModeStrings[m]) continue;
    // The message number exists only after registration, so this has to come before the post.
    RegisterNimbrelMessages();
    PostMessageW(window, m_BX_Msg_LocationAndSelectedTabChanged, kOwnTabUnchangedLocation, m);
    return true;
  }
  return false;
}

bool CNBConsoleViewForecasts::HasIconSetChoice(int) { return true; }
int CNBConsoleViewForecasts::GetIconSet(int) { return GetListIconSet(); }
void CNBConsoleViewForecasts::SetIconSet(int, int sizeClass) { SetListIconSet(sizeClass); }

bool CNBConsoleViewForecasts::NavigateLeft(int* item, int unused) { return StepModeLeft(item, unused); }

bool CNBConsoleViewForecasts::NavigateRight(int* item, int unused) {
  return StepModeRight(item, unused, kForecastsLastMode);
}

// Steps one mode on if the view option allows it: item 8 becomes 9, while 9 is left alone and
// gives false.
bool CNBConsoleViewForecasts::Next(int* item) {
  if ((g_viewSettings.BXViewSettings & kViewOptionNextStepsModes) == 0 || *item >= kForecastsLastMode) {
    return false;
  }
  ++*item;
  return true;
}

void CNBConsoleViewForecasts::OnMinuteTick() {
  if (mode == kForecastsCurrent || mode == kForecastsCurrentDetails) return;
  // The cached rows go first, so that the repaint does not reuse them.
  FreeRowCache();
  HWND list = ListWindow();
  if (list != nullptr) InvalidateRect(list, nullptr, FALSE);
}

bool CNBConsoleViewForecasts::ShowsAllLocations() { return true; }
bool CNBConsoleViewForecasts::HasLocationMenu() { return false; }

bool CNBConsoleViewForecasts::HasContent(CWeatherForecast*, int) {
  CAutoLock held(g_csLocations);
  return g_NumAutoUpdateCities > 1;
}

// The pointers are borrowed from the location array and stay valid only as long as its objects do.
// Null entries are skipped, so a place in the result can differ from the index in the array.
std::vector<CWeatherForecast*> CNBConsoleViewForecasts::ShownLocations() const {
  std::vector<CWeatherForecast*> shown;
  if (locations == nullptr) return shown;
  const int home = GetHomeCityIndex();
  for (int i = 0; i < locationCount; ++i) {
    CWeatherForecast* location = locations[i];
    if (location == nullptr) continue;
    // Written to the location itself, so the mark outlasts this call although the method is const.
    if (i == home) location->AutoUpdate = true;
    if (location->AutoUpdate) shown.push_back(location);
  }
  return shown;
}

SYSTEMTIME CNBConsoleViewForecasts::GetFirstDate() const {
  if (mode == kForecastsIconGraph || mode == kForecastsTemperatureGraph) return UtcNow();
  SYSTEMTIME first{};
  GetLocalTime(&first);
  // Read once, so that every location is converted from the same instant.
  const SYSTEMTIME utc = UtcNow();
  for (CWeatherForecast* location : ShownLocations()) {
    SYSTEMTIME today = utc;
    location->ToLocationTime(&today);
    today.wHour = today.wMinute = today.wSecond = today.wMilliseconds = 0;
    // If the device is at 10 May and one location is still at 9 May, the result is 9 May at
    // midnight. If none is earlier, the device's date stays, with its time of day.
    if (DaysBetween(&today, &first) < 0) first = today;
  }
  return first;
}

void CNBConsoleViewForecasts::CreateList(HINSTANCE instance, HWND parent, const RECT& rect) {
  CreateListWindow(instance, parent, rect);
}

// The caller holds g_csLocations, as ShownLocations requires. The order matters: outdated state is
// dropped first, then the mode is settled, and only then are rows counted, since the mode decides
// whether there is a chart row.
void CNBConsoleViewForecasts::GenerateCache(HINSTANCE instance, HWND window, HDC, const RECT& viewRect,
                                            int* item, bool, CWeatherForecast** array, int count,
                                            CTouchRegionList*) {
  // Reset takes this same lock again below, so it has to be re-entrant for the thread that holds
  // it.
  CAutoLock guard(lock);
  if (array == nullptr) return;
  // Only the array's address and count are compared. New data inside the same array is noticed
  // through the dirty flag.
  if (SizeChanged(viewRect) || array != locations || count != locationCount || IsDirty()) {
    Reset(kChangeEverything);
    // SetupColumns divides up this stored size, so it must be set before any columns are built.
    cacheWidth = viewRect.right - viewRect.left;
    cacheHeight = viewRect.bottom - viewRect.top;
    if (child != nullptr) MoveWindow(child, viewRect.left, viewRect.top, cacheWidth, cacheHeight, TRUE);
  }
  // Negative items and items beyond the last mode show the current conditions.
  if (*item < 0 || *item > kForecastsLastMode) *item = kForecastsCurrent;
  // A surviving list is emptied and gets new columns, because both its columns and its row height
  // depend on the mode.
  if (*item != mode) {
    mode = *item;
    rowCache.Free();
    if (child != nullptr) {
      SendMessageW(child, LVM_DELETEALLITEMS, 0, 0);
      rowSources_.clear();
      SetupColumns();
      RECT bounds{};
      GetWindowRect(child, &bounds);
      WINDOWPOS position{
          child, nullptr, 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top, kWindowPosFlags};
      // An owner-drawn list asks for its row height again when it gets this message. Without it
      // the rows would keep the height of the previous mode.
      SendMessageW(child, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
    }
  }
  locations = array;
  locationCount = count;
  CWaitCursor cursor;
  cursor.Show();
  const std::vector<CWeatherForecast*> shown = ShownLocations();
  rowCount = static_cast<int>(shown.size()) + (HasChartRow() ? 1 : 0);
  if (child == nullptr) CreateList(instance, window, viewRect);
  // The view is marked clean even so; the next call tries again because child is still null.
  if (child == nullptr) {
    SetDirty(false, kChangeEverythingOwn);
    cursor.Restore();
    return;
  }
  // A new list, or one emptied by a mode change, holds 0 rows and is filled here. A list with the
  // right count keeps its rows.
  if (SendMessageW(child, LVM_GETITEMCOUNT, 0, 0) != rowCount) {
    SendMessageW(child, LVM_DELETEALLITEMS, 0, 0);
    rowSources_.clear();
    LVITEMW entry{};
    entry.mask = LVIF_TEXT | LVIF_PARAM;
    entry.pszText = const_cast<LPWSTR>(L"Test");
    if (HasChartRow()) {
      entry.iItem = 0;
      entry.lParam = 0;
      SendMessageW(child, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
      // The empty source keeps the numbering aligned: with a chart row, the first location is row
      // 1 in both the list and rowSources_.
      rowSources_.push_back(ListRowSource{});
    }
    for (CWeatherForecast* location : shown) {
      // The size before the push is the next free row, so each location is appended at the end.
      entry.iItem = static_cast<int>(rowSources_.size());
      entry.lParam = reinterpret_cast<LPARAM>(location);
      SendMessageW(child, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
      rowSources_.push_back(ListRowSource::Of(location));
    }
    // Repeated after a mode change because the day column width depends on the new rowCount.
    SetupColumns();
  }
  SetDirty(false, kChangeEverythingOwn);
  cursor.Restore();
}

void CNBConsoleViewForecasts::SetupColumns() {
  CListColumnSetup setup(*this);
  if (!setup.HasList()) return;
  firstDate = GetFirstDate();
  const int iconSize = ListIconSize();
  const int viewWidth = cacheWidth;
  const int viewHeight = cacheHeight;

  int nameWidth = ScaleX(50);
  if (setup.HasDc() && locations != nullptr) {
    wchar_t time[kTimeChars];
    // Measures all locations in the array, not just the shown ones, by both name and current time.
    for (int i = 0; i < locationCount; ++i) {
      if (locations[i] == nullptr) continue;
      nameWidth = std::max(nameWidth,
                           MeasureColumnWidth(setup.Dc(), locations[i]->CityName, 0, nullptr) + ScaleX(10));
      FormatLocationTimeNow(*locations[i], time, kTimeChars);
      nameWidth = std::max(nameWidth, MeasureColumnWidth(setup.Dc(), time, 0, nullptr) + ScaleX(10));
    }
  }
  // Long names may take a third of the view at most: 160 of a width of 480.
  nameWidth = std::min(nameWidth, viewWidth / 3);
  setup.Set(0, CListColumnSetup::Title(IDS_COL_LOCATION), nameWidth);

  // Sizes a column for its title and a long sample value; the details mode uses it for humidity,
  // pressure and visibility as well.
  const auto temperatureColumn = [&](UINT title) {
    const CSharedString text = CListColumnSetup::Title(title);
    return std::make_pair(text, setup.Measure(text, 0, L"-112'C", ScaleX(8), ScaleX(48)));
  };
  switch (mode) {
    case kForecastsToday:
    case kForecastsCurrent: {
      auto [title, width] =
          temperatureColumn(mode == kForecastsToday ? IDS_COL_TEMPERATURE : IDS_COL_TEMP_NOW);
      if (mode == kForecastsToday) {
        // The rain chance under the temperatures fits too.
        wchar_t rain[kTimeChars];
        plat::Format(rain, kTimeChars, L"100%% %s", CListColumnSetup::Title(IDS_COL_RAIN).GetBuffer());
        width = std::max(width, setup.Measure(nullptr, 0, rain, ScaleX(8), ScaleX(48)));
      }
      // Column 2 is set before column 1, which receives whatever width the name and this column
      // leave over.
      setup.Set(2, title, width);
      setup.Set(1, CListColumnSetup::Title(mode == kForecastsToday ? IDS_COL_FORECAST : IDS_COL_WEATHER),
                setup.Remaining(viewWidth, viewHeight, nameWidth + width));
      setup.Finish(3, kForecastsColumns - 1, mode);
      return;
    }
    case kForecastsCurrentDetails: {
      setup.Set(1, CListColumnSetup::Title(IDS_COL_WEATHER), ScaleX(60) + iconSize);
      const auto [temperature, temperatureWidth] = temperatureColumn(IDS_COL_TEMP_NOW);
      setup.Set(2, temperature, temperatureWidth);
      setup.Set(3, CListColumnSetup::Title(IDS_COL_WIND), ScaleX(60) + iconSize);
      // The loop fills columns 4 to 6, which is why the unused range passed to Finish starts at 7.
      int column = 4;
      for (UINT title : {static_cast<UINT>(IDS_COL_HUMIDITY), static_cast<UINT>(IDS_COL_PRESSURE),
                         static_cast<UINT>(IDS_COL_VISIBILITY)}) {
        const auto [text, width] = temperatureColumn(title);
        setup.Set(column++, text, width);
      }
      setup.Finish(7, kForecastsColumns - 1, mode);
      return;
    }
    case kForecastsIconGraph:
    case kForecastsTemperatureGraph:
      setup.Set(1, L"", ScaleX(500));
      setup.Finish(2, kForecastsColumns - 1, mode);
      return;
    // Covers the modes with twelve day columns: 3 to 5, wind and sun. The last two replace the
    // width based on the row count.
    default: {
      int width = ChartDayColumnWidth(rowCount);
      if (mode == kForecastsWind) width = ScaleX(34);
      if (mode == kForecastsSun) {
        SYSTEMTIME sample{};
        sample.wHour = 23;
        sample.wMinute = 23;
        wchar_t time[kTimeChars];
        FormatDateTime(&sample, time, kTimeChars, 0);
        width = std::max(setup.Measure(nullptr, 0, time, ScaleX(10), ScaleX(30)), ScaleX(30));
      }
      for (int k = 0; k < kForecastsDayColumns; ++k) {
        // Each column counts from firstDate: if that is 30 April, column 1 is 30 April and column
        // 3 is 2 May. The days end at column 12, which leaves only column 13 for Finish.
        SYSTEMTIME day = firstDate;
        AddToSystemTime(&day, 0, 0, k, 0, 0);
        wchar_t name[kTimeChars] = {};
        GetDayName(DayOfWeek(day.wYear, day.wMonth, day.wDay), name, kTimeChars, true);
        setup.Set(1 + k, name, width);
      }
      setup.Finish(1 + kForecastsDayColumns, kForecastsColumns - 1, mode);
      return;
    }
  }
}

LRESULT CNBConsoleViewForecasts::OnNotify(int, HWND window, NMHDR* header) {
  bool handled = false;
  // The base gets the first look at header notifications; what it handles must not reach the
  // activation check.
  const LRESULT guarded = GuardHeaderChange(header, false, &handled);
  if (handled) return guarded;
  if (header != nullptr && header->code == LVN_ITEMACTIVATE) {
    return ActivateRow(window, *reinterpret_cast<const NMITEMACTIVATE*>(header));
  }
  return 0;
}

LRESULT CNBConsoleViewForecasts::ActivateRow(HWND window, const NMITEMACTIVATE& activation) {
  // g_csLocations comes before lock, the same order as in GenerateCache, whose caller already
  // holds it. The reverse order could deadlock the two.
  CAutoLock held(g_csLocations);
  CAutoLock guard(lock);
  if (locations == nullptr || child == nullptr) return 0;
  RegisterNimbrelMessages();
  if (m_BX_Msg_LocationAndSelectedTabChanged == 0) return 0;
  const int row = activation.iItem;
  // The row is -1 when no item was hit. Such activations count as handled, as do those on the
  // chart row or on a location that is no longer current.
  if (row < 0 || row >= static_cast<int>(rowSources_.size())) return 1;
  const ListRowSource& source = rowSources_[static_cast<size_t>(row)];
  if (source.location == nullptr || !source.IsCurrent()) return 1;
  const int shownMode = mode >= 0 && mode <= kForecastsLastMode ? mode : kForecastsCurrent;
  const Activation& target = kActivations[shownMode];
  // Wind mode with location index 3 posts (2 << 8) + 3 = 515 and item 1. Only the low eight bits
  // of the index are sent.
  PostMessageW(window, m_BX_Msg_LocationAndSelectedTabChanged,
               static_cast<WPARAM>((target.kind << 8) + (source.index & 0xFF)), target.item);
  return 1;
}

LRESULT CNBConsoleViewForecasts::OnMeasureItem(int, HWND window, MEASUREITEMSTRUCT* measure) {
  if (measure == nullptr || measure->CtlType != ODT_LISTVIEW) return 0;
  HDC dc = GetDC(window);
  // Stands in for the font's line height when no device context is available.
  int lineHeight = ScaleY(9);
  if (dc != nullptr) {
    TMyFont bold(dc, -9.0f, FW_BOLD);
    lineHeight = bold.lineHeight;
    bold.Release();
    ReleaseDC(window, dc);
  }
  const int iconSize = ListIconSize();
  int height = 0;
  // All rows of the list share one height, so the chart row gets the same two lines as the
  // location rows. With a line of 16 and ScaleY(7) = 7 that is 46.
  if (HasChartRow()) {
    height = (ScaleY(7) + lineHeight) * 2;
  } else if (mode == kForecastsIconGraph) {
    height = std::max(iconSize + ScaleY(8), 3 * lineHeight + ScaleY(9));
  } else if (mode == kForecastsSun) {
    height = (ScaleY(3) + lineHeight) * 3;
  } else {
    // The larger of icon and text wins: with a line of 16 and ScaleY(9) = 9, the text needs 60.2,
    // cut to 60, so an icon of 48 plus its margin still fits.
    height = std::max(iconSize + ScaleY(2), static_cast<int>(3.2 * lineHeight + ScaleY(9)));
  }
  measure->itemHeight = static_cast<UINT>(height);
  rowHeight = height;
  return 1;
}

bool CNBConsoleViewForecasts::RowSourceIsCurrent(const DRAWITEMSTRUCT& draw) const {
  const auto row = static_cast<size_t>(draw.itemID);
  if (row >= rowSources_.size()) return false;
  const ListRowSource& source = rowSources_[row];
  // The chart row reads the first seven location rows.
  if (source.location == nullptr) {
    // Row 0 is the chart row itself, so the check starts at 1. One outdated location among those
    // drawn is enough to reject the whole chart.
    for (size_t i = 1; i < rowSources_.size() && i <= kChartLocations; ++i) {
      if (!rowSources_[i].IsCurrent()) return false;
    }
    return true;
  }
  return source.IsCurrent();
}

void CNBConsoleViewForecasts::PaintRow(HDC dc, const DRAWITEMSTRUCT& draw, const RECT& rect) {
  DrawRow(dc, static_cast<int>(draw.itemID), (draw.itemState & ODS_FOCUS) != 0, rect);
}
