/*
 * Builds the soft-key bar and the popup menus of the main window, and fits the window to the
 * screen space the bars leave free. The menus are put together from the current view, the selected
 * location and the options at the moment of the call, so their checks and greyed items show the
 * state of that moment. BuildMainMenu empties the menu it is given and calls the other builders,
 * which append their part to a parent. Tabs and locations carry their list index in the command
 * id. Code that walks the location list holds g_csLocations while it uses the entries.
 */
#include "shell/menus.h"

#include <cstdio>
#include <cwchar>
#include <optional>

#include "core/auto_lock.h"
#include "core/connection_state.h"
#include "core/date_time.h"
#include "core/gps_options.h"
#include "core/language.h"
#include "core/option_store.h"
#include "core/processes.h"
#include "core/registry_access.h"
#include "core/string_ids.h"
#include "core/update_options.h"
#include "core/view_settings.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/sys/wformat.h"
#include "platform/win/shell.h"
#include "shell/commands.h"
#include "shell/layout.h"
#include "shell/main_window.h"
#include "shell/paint.h"
#include "shell/view_list.h"
#include "views/nb_console_view.h"
#include "weatherdata/earthquake_list.h"
#include "weatherdata/location_list.h"
#include "weatherdata/weather_forecast.h"

HWND g_menuBar = nullptr;
HMENU g_mainPopupMenu = nullptr;
// Tells which command id the left key carries now; UpdateSoftKeys needs it to address the button.
bool g_leftSoftKeyIsClose = true;

namespace {

constexpr DWORD kViewOptionNoMenuBar = 0x04000000u;
constexpr DWORD kViewOptionHideTaskBar = 0x08000000u;
constexpr DWORD kViewOptionNextKeyAlways = 0x20000000u;

constexpr int kMenuText = 256;
// Years a time stamp must lie between to be shown.
constexpr int kFirstShownYear = 2003;
constexpr int kLastShownYear = 3000;
constexpr int kOperatorNameChars = 65;

DWORD ViewOptions() { return g_viewSettings.BXViewSettings; }
bool Option(DWORD bit) { return (ViewOptions() & bit) != 0; }

void Separator(HMENU menu) { AppendMenuW(menu, MF_SEPARATOR, 0, nullptr); }

void Item(HMENU menu, UINT id, bool checked = false, bool grayed = false) {
  AppendMenuString(id, menu, checked, grayed, nullptr);
}

// Items; 0 stands for a separator.
void Items(HMENU menu, std::initializer_list<UINT> ids) {
  for (UINT id : ids) {
    if (id == 0)
      Separator(menu);
    else
      Item(menu, id);
  }
}

// Id 0 is for lines that only inform and have no command of their own.
void PlainItem(HMENU menu, const wchar_t* text, UINT id = 0, UINT flags = 0) {
  AppendMenuW(menu, MF_STRING | flags, id, text);
}

// A new submenu appended under its caption id; null (and nothing appended) when the caption is
// missing or the menu cannot be made.
HMENU Submenu(HMENU parent, UINT captionId, bool checked = false) {
  HMENU popup = CreatePopupMenu();
  if (popup == nullptr) return nullptr;
  if (!AppendMenuString(captionId, parent, checked, false, popup)) {
    // Until it is appended the popup belongs to nobody and must be destroyed here; afterwards it
    // goes away together with its parent.
    DestroyMenu(popup);
    return nullptr;
  }
  return popup;
}

std::optional<std::wstring> LanguageString(UINT id) {
  wchar_t text[kMenuText];
  if (!LoadStringRes(id, text, kMenuText)) return std::nullopt;
  return std::wstring(text);
}

std::wstring LanguageStringOr(UINT id, const wchar_t* fallback) {
  return LanguageString(id).value_or(fallback);
}

// A language text used as a format with one "%s": the argument goes in its place, every other
// '%' stays as it is (a translation cannot make the formatter read what is not there).
std::wstring FillOneString(const std::wstring& format, const std::wstring& argument) {
  // Only the first "%s" is replaced: "Today: %s (100%)" with "512 bytes" becomes "Today: 512 bytes
  // (100%)".
  const size_t at = format.find(L"%s");
  if (at == std::wstring::npos) return format;
  return format.substr(0, at) + argument + format.substr(at + 2);
}

CNBConsoleView* View() { return CurrentView(); }

// ---- the soft-key bar --------------------------------------------------------------------

bool MakeMenuBar(HWND window, bool hideSip) {
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = window;
  info.dwFlags = hideSip ? SHCMBF_HIDESIPBUTTON : 0;
  info.nToolBarId = kMenuBarResource;
  info.hInstRes = GetLanguageModule();
  if (!SHCreateMenuBar(&info)) {
    g_menuBar = nullptr;
    return false;
  }
  g_menuBar = info.hwndMB;
  // Matches the first key that MenuBarBuilder supplies; a new bar starts with Close whatever the
  // old one showed.
  g_leftSoftKeyIsClose = true;
  return true;
}

bool MenuBarWanted() {
  CNBConsoleView* view = View();
  return !(view != nullptr && view->fullScreen) && !Option(kViewOptionNoMenuBar);
}

bool MenuBarBuilder(HINSTANCE, UINT id, std::vector<plat::win::SoftKeySpec>* keys) {
  if (id != kMenuBarResource) return false;
  keys->clear();
  keys->push_back({LanguageStringOr(30325, L"Close"), kCloseCommand, nullptr});
  // Command 0 is the id by which UpdateSoftKeys later hides or shows this key.
  keys->push_back({LanguageStringOr(IDS_SOFTKEY_MENU, L"Menu"), 0, CreatePopupMenu()});
  return true;
}

// ---- the menu tree -----------------------------------------------------------------------

bool GroupItems(HMENU menu, bool cellular) {
  const CNBUpdateOptions& options = g_updateOptions;
  // The two groups hold the same choices under separate command ids, mostly at equal offsets: base
  // + 3 is 31634 for cellular and 31644 otherwise. The ids that break this pattern are picked one
  // by one.
  const UINT base = cellular ? 31631 : 31641;
  const bool disabled = options.UpdatesDisabled(cellular);
  const bool quakesKept = options.ExpireEarthquakes.load() != 0;
  Item(menu, base, options.UpdateCurrentConditions(cellular));
  Item(menu, base + 1, options.UpdateForecast(cellular));
  Item(menu, cellular ? 31654 : 31655, options.UpdateHistorical(cellular));
  Item(menu, base + 2, options.UpdateImages(cellular));
  Separator(menu);
  // Greyed while ExpireEarthquakes is 0, though the check still shows the stored choice.
  Item(menu, base + 3, options.UpdateEarthquakes(cellular), !quakesKept);
  Item(menu, base + 4, options.UpdateCategory20(cellular));
  Separator(menu);
  Item(menu, cellular ? 31639 : 31648, options.HomeLocationOnly(cellular), disabled);
  Separator(menu);
  const bool everything = options.UpdatesEverything(cellular);
  // Checked and greyed together: once everything is selected, choosing it again would change
  // nothing.
  Item(menu, base + 5, everything, everything);
  Item(menu, base + 6, disabled);
  Separator(menu);
  Item(menu, cellular ? 31638 : 31649, options.ConnectIfRequired(cellular), disabled);
  return true;
}

std::wstring CurrentOperatorName() {
  wchar_t* raw = nullptr;
  if (!RegReadString(HKEY_LOCAL_MACHINE, L"System\\State\\Phone", L"Current Operator Name", &raw)) return L"";
  std::wstring name = raw;
  // The buffer from RegReadString is the caller's to free, so the name is copied first.
  delete[] raw;
  if (name.size() > static_cast<size_t>(kOperatorNameChars)) name.resize(kOperatorNameChars);
  return name;
}

// "caption time" of a download time stamp, or caption and string 30134 for one never made.
std::wstring StampLine(UINT captionId, const SYSTEMTIME& utc) {
  const std::wstring caption = LanguageStringOr(captionId, L"");
  std::wstring when;
  // A year of 2003 or earlier, including the 0 of an empty SYSTEMTIME, counts as no time at all.
  if (utc.wYear > kFirstShownYear) {
    wchar_t text[kMenuText];
    FormatUtcDateTime(&utc, text, kMenuText, 10);
    when = text;
  } else {
    when = LanguageStringOr(30134, L"");
  }
  return plat::FormatString(L"%s %s", caption.c_str(), when.c_str());
}

void CounterLine(HMENU menu, UINT formatId, DWORD count) {
  const std::optional<std::wstring> format = LanguageString(formatId);
  // A missing text drops the line, as a bare number would say nothing.
  if (!format) return;
  PlainItem(menu, FillOneString(*format, FormatByteCount(count)).c_str());
}

DWORD Counter(const wchar_t* name) { return ReadOptionDword(name, NB_REG_KEY).value_or(0); }

// Two sets count as equal when folder and size both match; BuildViewOptionsMenu then leaves out
// the choice that would look like the normal one.
bool DiffersFromNormal(const CSelectedIconAttributes& set) {
  return std::wcscmp(set.GetFolder(), g_iconSetNormal.GetFolder()) != 0 || set.size != g_iconSetNormal.size;
}

}  // namespace

std::wstring FormatByteCount(DWORD bytes) {
  wchar_t text[64];
  // Plain bytes go up to 100 Kb and Kb up to 1 Mb, both limits included: 102400 gives "102400
  // bytes", 102401 gives "100.001 Kb" and 1536000 gives "1.465 Mb".
  if (bytes <= 102400u)
    std::swprintf(text, 64, L"%ld bytes", static_cast<long>(bytes));
  else if (bytes <= 1048576u)
    std::swprintf(text, 64, L"%1.3lf Kb", static_cast<double>(bytes) / 1024.0);
  else
    std::swprintf(text, 64, L"%1.3lf Mb", static_cast<double>(bytes) / 1048576.0);
  return text;
}

// Supplies the keys for the resource id that MakeMenuBar passes on, so it has to run before the
// first bar is made.
void RegisterMainMenuBarResource() { plat::win::SetMenuBarBuilder(&MenuBarBuilder); }

bool CreateMainMenuBar(HWND window) {
  // The bar of an earlier main window went with it.
  if (g_menuBar != nullptr && !IsWindow(g_menuBar)) g_menuBar = nullptr;
  // A bar that cannot be made is no failure here: g_menuBar stays null and UpdateFullScreenLayout
  // tries again.
  if (g_menuBar == nullptr && MenuBarWanted()) MakeMenuBar(window, true);
  SHINITDLGINFO dialog{};
  dialog.dwMask = SHIDIM_FLAGS;
  dialog.hDlg = window;
  dialog.dwFlags = SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN |
                   (Option(kViewOptionNoMenuBar) ? SHIDIF_FULLSCREENNOMENUBAR : 0u);
  if (!SHInitDialog(&dialog)) return false;
  int pixels = 0;
  // When the metric cannot be read, g_uiFontPixels keeps its earlier value.
  if (SHGetUIMetrics(SHUIM_FONTSIZE_PIXEL, &pixels, sizeof pixels, nullptr) == S_OK) g_uiFontPixels = pixels;
  return true;
}

// Starts from the work area and widens it by the bars that are to be hidden, then moves the
// window, sets the shell's bars and refreshes the keys. Without a work area the window and the
// menu bar stay as they are and only the last two steps run.
void UpdateFullScreenLayout() {
  HWND window = g_hWnd;
  if (window == nullptr) return;
  RECT work{};
  const bool haveWork = SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) != FALSE;
  CNBConsoleView* view = View();
  const bool fullScreen = view != nullptr && view->fullScreen;
  const bool hideTaskBar = fullScreen || Option(kViewOptionHideTaskBar);
  DWORD sip = SHFS_HIDESIPBUTTON;
  if (haveWork) {
    // Zero or negative, and subtracted from the height below, so a hidden menu bar makes the
    // window taller.
    int menuAllowance = 0;
    if (fullScreen || Option(kViewOptionNoMenuBar)) {
      RECT bar{};
      // The bar has to be measured before the branch below destroys it. If none is found, the
      // space under the work area stands in for its height.
      HWND found = SHFindMenuBar(window);
      if (found != nullptr && GetWindowRect(found, &bar))
        menuAllowance = -(bar.bottom - bar.top);
      else
        menuAllowance = -(GetSystemMetrics(SM_CYSCREEN) - work.bottom);
      // A work area reaching below the screen would give a positive value and shorten the window.
      if (menuAllowance > 0) menuAllowance = 0;
    }
    int taskBarAllowance = 0;
    if (hideTaskBar) {
      RECT bar{};
      HWND taskBar = FindWindowW(L"HHTaskBar", nullptr);
      // The task bar's window class differs between devices, so a second name is tried before
      // falling back to the top of the work area.
      if (taskBar == nullptr) taskBar = FindWindowW(L"Tray", nullptr);
      if (taskBar != nullptr && GetWindowRect(taskBar, &bar))
        taskBarAllowance = bar.bottom - bar.top;
      else
        taskBarAllowance = work.top;
      if (taskBarAllowance < 0) taskBarAllowance = 0;
    }
    if (!fullScreen && !Option(kViewOptionNoMenuBar)) {
      // The bar is missing here after a full-screen view or after an earlier attempt that failed.
      if (g_menuBar == nullptr) MakeMenuBar(window, false);
      UpdateSoftKeys();
      sip = SHFS_SHOWSIPBUTTON;
    } else {
      if (g_menuBar != nullptr) {
        ShowWindow(g_menuBar, SW_HIDE);
        DestroyWindow(g_menuBar);
      }
      g_menuBar = nullptr;
    }
    // Example: a work area from 26 to 294 on a screen 320 high, with both bars 26 high and hidden,
    // gives top 26 - 26 = 0 and height 294 - 26 + 26 + 26 = 320.
    MoveWindow(window, work.left, work.top - taskBarAllowance, work.right - work.left,
               work.bottom - work.top - menuAllowance + taskBarAllowance, TRUE);
  }
  SHFullScreen(window, sip | (hideTaskBar ? SHFS_HIDETASKBAR : SHFS_SHOWTASKBAR));
  // Returns at once when the bar was destroyed above.
  UpdateSoftKeys();
}

void UpdateSoftKeys() {
  if (g_menuBar == nullptr) return;
  HMENU barMenu = reinterpret_cast<HMENU>(SendMessageW(g_menuBar, SHCMBM_GETMENU, 0, 0));
  // Two ways to the same popup: through the bar's menu, or by asking for the submenu of command 0
  // when the bar returns no menu.
  HMENU first = barMenu != nullptr
                    ? GetSubMenu(barMenu, 0)
                    : reinterpret_cast<HMENU>(SendMessageW(g_menuBar, SHCMBM_GETSUBMENU, 0, 0));
  // Empties the popup but keeps its handle, which the bar still uses. Deleting position 0 works
  // because the remaining items move up.
  if (first != nullptr) {
    while (GetMenuItemCount(first) > 0) DeleteMenu(first, 0, MF_BYPOSITION);
  }
  CNBConsoleView* view = View();
  const int item = g_curItem;
  // The option for a permanent Next key overrides the view's wish for Close.
  const bool close = view != nullptr && view->ShowsCloseKey(item) && !Option(kViewOptionNextKeyAlways);
  std::wstring caption = close ? LanguageStringOr(30325, L"Close") : LanguageStringOr(31680, L"Next");
  TBBUTTONINFOW button{};
  button.cbSize = sizeof button;
  button.dwMask = TBIF_TEXT | TBIF_COMMAND;
  button.idCommand = static_cast<int>(close ? kCloseCommand : kNextSoftKeyCommand);
  button.pszText = caption.data();
  // The message finds the button by the id it has now and gives it the new one. The flag may
  // change only after this call; set earlier, it would name an id that the button does not carry
  // yet.
  SendMessageW(g_menuBar, TB_SETBUTTONINFOW, g_leftSoftKeyIsClose ? kCloseCommand : kNextSoftKeyCommand,
               reinterpret_cast<LPARAM>(&button));
  g_leftSoftKeyIsClose = close;
  // On a sub view the Menu key disappears, unless the permanent Next key is chosen.
  const bool hideMenu = view != nullptr && view->IsOnSubView(item) && !Option(kViewOptionNextKeyAlways);
  SendMessageW(g_menuBar, TB_HIDEBUTTON, 0, MAKELPARAM(hideMenu ? TRUE : FALSE, 0));
  InvalidateRect(g_menuBar, nullptr, FALSE);
}

bool ShowMainMenu(HINSTANCE, HWND window, int x, int y, UINT flags) {
  HMENU popup = CreatePopupMenu();
  // Published while the menu is open, because TrackPopupMenu returns only after it closes and
  // WndProc runs inside that call. The popup is empty at this point and must get its items during
  // the tracking.
  g_mainPopupMenu = popup;
  TrackPopupMenu(popup, flags, x, y, 0, window, nullptr);
  DestroyMenu(popup);
  g_mainPopupMenu = nullptr;
  return true;
}

// Clears first, so it can be called again for the same menu without doubling the items. The view's
// own items come first, then the common ones.
void BuildMainMenu(HMENU menu) {
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  CNBConsoleView* view = View();
  const int item = g_curItem;
  bool viewItems = false;
  if (view != nullptr) {
    try {
      viewItems = view->BuildViewMenu(item, menu) && GetMenuItemCount(menu) > 0;
    } catch (...) {
      // Items that the view added before it threw stay in the menu, and the rest is still built
      // below them.
      viewItems = GetMenuItemCount(menu) > 0;
    }
    // A sub view shows just its own items, without the common part.
    if (view->IsOnSubView(item)) return;
  }
  if (viewItems) Separator(menu);
  BuildTabListMenu(menu);
  BuildLocationsMenu(menu, g_CurrentSelectedCity, true);
  Separator(menu);
  BuildRefreshMenu(menu, g_CurrentSelectedCity);
  BuildOnlineMenu(menu);
  Separator(menu);
  BuildViewOptionsMenu(menu);
  PlainItem(menu, LanguageStringOr(30309, L"Exit").c_str(), kCloseCommand);
}

void BuildTabListMenu(HMENU parent) {
  HMENU menu = Submenu(parent, 31652);
  if (menu == nullptr) return;
  CNBConsoleView* current = View();
  // The count is checked as well, so a view that adds nothing leaves no separator at the top.
  if (current != nullptr && current->BuildTabMenu(g_curItem, menu) && GetMenuItemCount(menu) > 0)
    Separator(menu);
  // Held to the end of the function, because the location pointer is used for every view in the
  // loop.
  CAutoLock locations(g_csLocations);
  CWeatherForecast* location =
      IsCityActive(g_CurrentSelectedCity) ? g_Cities[g_CurrentSelectedCity] : nullptr;
  for (int i = 0; i < g_viewCount; ++i) {
    CNBConsoleView* view = g_views[i];
    if (view == nullptr || location == nullptr || !view->HasContent(location, g_CurrentSelectedCity))
      continue;
    CSharedString label;
    view->GetTabLabel(label);
    // The id comes from the index in g_views and not from the position in the menu: if view 1 has
    // no content, view 2 still gets kFirstTabCommand + 2. Without an active location no tab is
    // listed.
    PlainItem(menu, label, kFirstTabCommand + static_cast<UINT>(i), i == g_curView ? MF_CHECKED : 0u);
  }
}

void BuildLocationsMenu(HMENU parent, int checkedLocation, bool asSubmenu) {
  // Without a submenu the items go straight into the parent, which is not emptied first.
  HMENU menu = asSubmenu ? Submenu(parent, 30233) : parent;
  if (menu == nullptr) return;
  {
    CAutoLock locations(g_csLocations);
    const int home = GetHomeCityIndex();
    for (int i = 0; g_Cities != nullptr && i < g_NumCities; ++i) {
      const CWeatherForecast* city = g_Cities[i];
      if (city == nullptr || city->CityCode.IsEmpty()) continue;
      const bool isHome = i == home;
      // Locations that are not updated automatically are left out, except home, which is listed in
      // any case.
      if (!city->AutoUpdate && !isHome) continue;
      const UINT command = kFirstLocationCommand + static_cast<UINT>(i);
      // An index past the range would produce an id that belongs to some other command.
      if (command > kLastLocationCommand) continue;
      const wchar_t* name = city->CityName.IsEmpty() ? static_cast<const wchar_t*>(city->CityCode)
                                                     : static_cast<const wchar_t*>(city->CityName);
      // Brackets mark the home location, so "Oslo" appears as "[Oslo]"; a location without a name
      // shows its code.
      const std::wstring caption = isHome ? plat::FormatString(L"[%s]", name) : std::wstring(name);
      PlainItem(menu, caption.c_str(), command, i == checkedLocation ? MF_CHECKED : 0u);
    }
  }
  Separator(menu);
  Item(menu, 30240);
  // The GPS items appear only while GPS is used for nearness, and the second one shows its own
  // option bit as a check.
  if ((g_gpsOptions.GPSOptions & NB_GPS_USE_FOR_NEARNESS) != 0) {
    Item(menu, 46407);
    Item(menu, 46411, (g_gpsOptions.GPSOptions & NB_GPS_MENU_TOGGLE) != 0);
  }
  Item(menu, 46420);
}

void BuildRefreshMenu(HMENU parent, int location) {
  HMENU menu = Submenu(parent, 31400);
  if (menu == nullptr) return;
  Items(menu, {31401, 31403, 31402});
  // If this submenu cannot be made, only its items are missing; the rest of the menu follows as
  // usual.
  if (HMENU more = Submenu(menu, 31429))
    Items(more,
          {31404, 31405, 31414, 0, 31406, 31408, 31407, 0, 31409, 31410, 31415, 0, 31411, 31416, 31413});
  Separator(menu);
  Item(menu, 30223);
  Separator(menu);
  BuildUpdateOptionsMenu(menu);
  Separator(menu);
  BuildMaintenanceMenu(menu, location);
}

void BuildUpdateOptionsMenu(HMENU parent) {
  HMENU menu = Submenu(parent, 31620);
  if (menu == nullptr) return;
  const CNBUpdateOptions& options = g_updateOptions;
  // With cellular updates ruled out there is nothing to tell apart, so the other group goes
  // directly into this menu, without a level of its own.
  if ((options.UpdateType.load() & NB_UT_NEVER_CELLULAR) != 0) {
    GroupItems(menu, false);
    return;
  }
  // Read once, so exactly one of the two group captions gets the check even if the connection
  // changes meanwhile.
  const bool cellularNow = IsOnCellular();
  if (HMENU cellular = Submenu(menu, 31630, cellularNow)) GroupItems(cellular, true);
  // Loaded once into a local, so the null test, the empty test and the use all see the same
  // pointer.
  const wchar_t* connection = options.IfRequiredConnectUsingThisConnection.load();
  if (!options.UpdatesDisabled(true) && connection != nullptr && *connection != L'\0') {
    if (HMENU use = Submenu(menu, 31629)) PlainItem(use, connection, 46200, MF_CHECKED);
  }
  const wchar_t* provider = options.OnlyConnectUsingThisProvider.load();
  if (provider != nullptr && *provider != L'\0') {
    Separator(menu);
    // When the provider rule is not met, the wanted provider is greyed and the present operator's
    // name follows it, which shows the mismatch.
    if (!CanWeUpdateUsingCurrentCellularProvider(false)) {
      PlainItem(menu, provider, 0, MF_CHECKED | MF_GRAYED);
      PlainItem(menu, CurrentOperatorName().c_str());
    } else {
      PlainItem(menu, provider, 0, MF_CHECKED);
    }
  }
  if (HMENU other = Submenu(menu, 31640, !cellularNow)) GroupItems(other, false);
}

void BuildMaintenanceMenu(HMENU parent, int location) {
  HMENU menu = Submenu(parent, 31653);
  if (menu == nullptr) return;
  BuildClearMenu(menu);
  Separator(menu);
  Item(menu, 31428);
  Separator(menu);
  BuildDownloadInfoMenu(menu, location);
  Separator(menu);
  BuildDownloadCounterMenu(menu);
}

void BuildClearMenu(HMENU parent) {
  if (HMENU menu = Submenu(parent, 31420))
    Items(menu, {31421, 31423, 31422, 31419, 0, 31424, 31426, 31425, 0, 31427});
}

void BuildDownloadInfoMenu(HMENU parent, int location) {
  CAutoLock locations(g_csLocations);
  // Checked before the submenu is made, so an invalid index or an empty slot leaves no empty
  // submenu behind. The lock lasts to the end because city refers into the list.
  if (g_Cities == nullptr || location < 0 || location >= g_NumCities || g_Cities[location] == nullptr) return;
  const CWeatherForecast& city = *g_Cities[location];
  HMENU menu = Submenu(parent, 30131);
  if (menu == nullptr) return;
  // A kind of data without a source gets no line, while one with a source but no download yet
  // shows string 30134 as its time.
  if (city.CurrentConditionsSource > 0)
    PlainItem(menu, StampLine(30044, city.stamps[kStampCurrentConditions]).c_str());
  if (city.ForecastSource > 0) PlainItem(menu, StampLine(30045, city.stamps[kStampForecast]).c_str());
  if (city.HistoricalSource > 0) PlainItem(menu, StampLine(30069, city.stamps[kStampHistorical]).c_str());
  if (city.NumberOfMaps > 0) PlainItem(menu, StampLine(30046, city.stamps[kStampImages]).c_str());
  Separator(menu);
  SYSTEMTIME quakes{};
  GetEarthquakeDownloadTimeStamp(&quakes);
  PlainItem(menu, StampLine(30080, quakes).c_str());
  bool due = false, scheduled = false;
  const SYSTEMTIME next = g_updateOptions.GetNextUpdateTime(&due, &scheduled, true);
  // Both limits are excluded, so only the years 2004 to 2999 are shown; any other value means
  // there is no next update worth a line.
  if (next.wYear > kFirstShownYear && next.wYear < kLastShownYear) {
    Separator(menu);
    PlainItem(menu, StampLine(30082, next).c_str());
  }
}

void BuildDownloadCounterMenu(HMENU parent) {
  HMENU menu = Submenu(parent, 30130);
  if (menu == nullptr) return;
  // Decides in all three blocks (latest, today, total) whether a cellular line goes above the
  // general one.
  const bool cellularLines = (g_updateOptions.UpdateType.load() & NB_UT_NEVER_CELLULAR) == 0;
  if (cellularLines) CounterLine(menu, 30503, Counter(L"DownloadCounterCellularLatest"));
  CounterLine(menu, 30493, Counter(L"DownloadCounterLatest"));
  Separator(menu);
  if (cellularLines) CounterLine(menu, 30504, GetDownloadCounterToday(true));
  CounterLine(menu, 30494, GetDownloadCounterToday(false));
  // Both reset items share caption 30103 but need different commands, 30498 for today and 30508
  // for the total, so the caption is loaded separately from the id.
  if (const std::optional<std::wstring> reset = LanguageString(30103)) PlainItem(menu, reset->c_str(), 30498);
  Separator(menu);
  if (cellularLines) CounterLine(menu, 30505, Counter(L"DownloadCounterCellularTotal"));
  CounterLine(menu, 30495, Counter(L"DownloadCounterTotal"));
  if (const std::optional<std::wstring> reset = LanguageString(30103)) PlainItem(menu, reset->c_str(), 30508);
}

void BuildOnlineMenu(HMENU parent) {
  if (HMENU menu = Submenu(parent, 30224))
    Items(menu, {30225, 30226, 30243, 30244, 0, 30227, 30228, 0, 30229});
}

void BuildViewOptionsMenu(HMENU parent) {
  HMENU menu = Submenu(parent, 31651);
  if (menu == nullptr) return;
  Items(menu, {46000, 31650});
  CNBConsoleView* view = View();
  if (view != nullptr && view->HasIconSetChoice(g_curItem)) {
    Separator(menu);
    if (HMENU sizes = Submenu(menu, 31061)) {
      // 0 to 3 stand for small, normal, large and largest. Normal is offered in any case, the
      // others only if they differ from it.
      const int chosen = view->GetIconSet(g_curItem);
      if (DiffersFromNormal(g_iconSetSmall)) Item(sizes, 30753, chosen == 0);
      Item(sizes, 30752, chosen == 1);
      if (DiffersFromNormal(g_iconSetLarge)) Item(sizes, 30751, chosen == 2);
      if (DiffersFromNormal(g_iconSetLargest)) Item(sizes, 30750, chosen == 3);
    }
  }
  Separator(menu);
  // The option bit hides the task bar but the item speaks of showing it, hence the inverted check.
  Item(menu, 31064, !Option(kViewOptionHideTaskBar));
  Item(menu, 31068, Option(0x10000000u));
  Item(menu, 31072, Option(0x01000000u));
  Item(menu, 31073, Option(0x02000000u));
  Item(menu, 31071, Option(kViewOptionTabStrip));
  // Captions and large tabs affect only the strip, so they are offered only while the strip option
  // is on.
  if (Option(kViewOptionTabStrip)) {
    Item(menu, 31066, Option(kViewOptionTabCaptions));
    Item(menu, 31074, Option(kViewOptionLargeTabs));
  }
  Item(menu, 31069, Option(kViewOptionNextKeyAlways));
}
