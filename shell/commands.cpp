/*
 * Carries out the commands of menus, soft keys and child lists. ProcessCommand offers each one to
 * ShellCommand first, then to ProcessRefreshCommand, then to the current view, and last to the
 * view's list handlers; the first to accept it ends the search. ProcessRefreshCommand works
 * through tables that turn an id into an updater switch, an update option or a web page, so most
 * new commands of these kinds need just a row. The handlers share the current view and item
 * indexes, which are changed before the repaint is asked for.
 */
#include "shell/commands.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "core/auto_lock.h"
#include "core/debug_log.h"
#include "core/gps_options.h"
#include "core/language.h"
#include "core/nb_paths.h"
#include "core/option_store.h"
#include "core/processes.h"
#include "core/update_options.h"
#include "core/update_policy.h"
#include "core/updater_contract.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "platform/sys/system_time.h"
#include "platform/sys/utf.h"
#include "platform/sys/wformat.h"
#include "platform/win/msgbox.h"
#include "shell/alert_popup.h"
#include "shell/input.h"
#include "shell/menus.h"
#include "shell/paint.h"
#include "shell/tab_strip.h"
#include "shell/view_list.h"
#include "views/nb_console_view.h"
#include "weatherdata/location_list.h"
#include "weatherdata/weather_forecast.h"

namespace {

constexpr UINT kNextCommand = 31680;
// Stands in the place of a location index, and is also the second number of the map commands.
constexpr int kAllLocations = 99;
// Takes the second place instead of 99 when just the icon image is wanted: location 3 gives "3
// 1000".
constexpr int kIconImageOnly = 1000;

// Where the maker's pages and the satellite passes are; the paths are the sites' own.
constexpr const wchar_t* kMakerPages[] = {
    L"https://www.qorv.example/nimbrel",
    L"https://forum.qorv.example/nimbrel",
    L"https://www.qorv.example/newsletter/subscribe",
    L"https://www.qorv.example/products/linux",
};
// Runs parallel to kMakerPages: the id at position i opens the page at position i, so both arrays
// must keep the same length and order.
constexpr UINT kMakerPageCommands[] = {30225, 30226, 30243, 30244};
constexpr const wchar_t* kSatellitePassHost = L"https://www.heavens-above.com";

std::wstring InstallProgram(const wchar_t* file) {
  return plat::FormatString(L"%s\\%s", g_paths.InstallPath, file);
}

void Launch(const wchar_t* file, const wchar_t* arguments) {
  LaunchApplication(InstallProgram(file).c_str(), arguments, true);
}

// ---- the updater's commands -------------------------------------------------------------

enum class Arguments {
  kSwitch,        // the switch alone
  kAll,           // "99"
  kAllMaps,       // "99 99"
  kLocation,      // the location index
  kLocationMaps,  // the location index, "99"
  kLocationIcon,  // the location index, "1000"
};

// One menu command of the updater. The name goes to the log and nowhere else; the download flag
// chooses between StartDownloadCommand, which also tells the windows that an update runs, and a
// bare StartUpdater.
struct UpdaterCommand {
  UINT id;
  const wchar_t* name;
  const wchar_t* switchText;
  Arguments arguments;
  bool download;  // announces an update run
};

// Searched from the top, and the first row with the id wins, so ids must be unique. ShellCommand
// sees an id before this table does, so an id used there would not get here. Example: 31407 with
// location 3 starts the updater with NB_SW_MANUALDOWNLOADMAP and "3 99" and announces a download;
// 31425 sends the same numbers with NB_SW_CLEARMAP and announces nothing.
constexpr UpdaterCommand kUpdaterCommands[] = {
    {31401, L"IDS_MENU_REFRESH_ALL", NB_SW_MANUALDOWNLOAD, Arguments::kSwitch, true},
    {31402, L"IDS_MENU_REFRESH_ALL_IMAGES", NB_SW_MANUALDOWNLOADMAP, Arguments::kAllMaps, true},
    {31403, L"IDS_MENU_REFRESH_ALL_WEATHER", NB_SW_MANUALDOWNLOADWEATHER, Arguments::kAll, true},
    {31404, L"IDS_MENU_REFRESH_ALL_CURRENT_CONDITIONS", NB_SW_MANUALDOWNLOADWEATHERCURRENTCONDITIONS,
     Arguments::kAll, true},
    {31405, L"IDS_MENU_REFRESH_ALL_FORECAST", NB_SW_MANUALDOWNLOADWEATHERFORECAST, Arguments::kAll, true},
    {31406, L"IDS_MENU_REFRESH_SELECTED", NB_SW_MANUALDOWNLOAD, Arguments::kLocation, true},
    {31407, L"IDS_MENU_REFRESH_SELECTED_IMAGES", NB_SW_MANUALDOWNLOADMAP, Arguments::kLocationMaps, true},
    {31408, L"IDS_MENU_REFRESH_SELECTED_WEATHER", NB_SW_MANUALDOWNLOADWEATHER, Arguments::kLocation, true},
    {31409, L"IDS_MENU_REFRESH_SELECTED_CURRENT_CONDITIONS", NB_SW_MANUALDOWNLOADWEATHERCURRENTCONDITIONS,
     Arguments::kLocation, true},
    {31410, L"IDS_MENU_REFRESH_SELECTED_FORECAST", NB_SW_MANUALDOWNLOADWEATHERFORECAST, Arguments::kLocation,
     true},
    {31411, L"IDS_MENU_REFRESH_SYSTEM_TIME", NB_SW_UPDATESYSTEMTIME, Arguments::kSwitch, true},
    {31412, L"IDS_MENU_REFRESH_AUTOMATIC", NB_SW_AUTOMATICDOWNLOAD, Arguments::kSwitch, true},
    {31413, L"IDS_MENU_REFRESH_EARTHQUAKES", NB_SW_EARTHQUAKEDATA, Arguments::kSwitch, true},
    {31414, L"IDS_MENU_REFRESH_ALL_HISTORICAL", NB_SW_MANUALDOWNLOADHISTORICAL, Arguments::kAll, true},
    {31415, L"IDS_MENU_REFRESH_SELECTED_HISTORICAL", NB_SW_MANUALDOWNLOADHISTORICAL, Arguments::kLocation,
     true},
    {31416, L"IDS_MENU_REFRESH_TIMEZONE_DLS", NB_SW_TIMEZONEDLS, Arguments::kSwitch, true},
    {31419, L"IDS_MENU_REFRESH_CLEAR_EARTHQUAKE_DATA", NB_SW_CLEAREARTHQUAKES, Arguments::kSwitch, false},
    {31421, L"IDS_MENU_REFRESH_CLEAR_ALL", NB_SW_CLEAR, Arguments::kSwitch, false},
    {31422, L"IDS_MENU_REFRESH_CLEAR_All_MAPS", NB_SW_CLEARMAP, Arguments::kAllMaps, false},
    {31423, L"IDS_MENU_REFRESH_CLEAR_ALL_WEATHER", NB_SW_CLEARWEATHER, Arguments::kAll, false},
    {31424, L"IDS_MENU_REFRESH_CLEAR_SELECTED", NB_SW_CLEAR, Arguments::kLocation, false},
    {31425, L"IDS_MENU_REFRESH_CLEAR_SELECTED_MAPS", NB_SW_CLEARMAP, Arguments::kLocationMaps, false},
    {31426, L"IDS_MENU_REFRESH_CLEAR_SELECTED_WEATHER", NB_SW_CLEARWEATHER, Arguments::kLocation, false},
    {31427, L"IDS_MENU_REFRESH_RESET_SELECTED", NB_SW_RESETLOCATION, Arguments::kLocation, false},
    {31430, L"IDS_MENU_REFRESH_SELECTED_ICON_IMAGE_ONLY", NB_SW_MANUALDOWNLOADMAP, Arguments::kLocationIcon,
     true},
    {30223, L"IDS_MENU_ONLINE_TEST_COMMS", NB_SW_TESTCOMMS, Arguments::kSwitch, false},
    {30229, L"IDS_MENU_ONLINE_CHECK_VERSIONS", NB_SW_CHECKVERSIONS, Arguments::kSwitch, false},
};

// The location matters to the last three forms and is ignored by the others, so a caller may pass
// any index with those.
std::wstring ArgumentsFor(Arguments arguments, int location) {
  switch (arguments) {
    case Arguments::kSwitch:
      return L"";
    case Arguments::kAll:
      return std::to_wstring(kAllLocations);
    case Arguments::kAllMaps:
      return std::to_wstring(kAllLocations) + L" " + std::to_wstring(kAllLocations);
    case Arguments::kLocation:
      return std::to_wstring(location);
    case Arguments::kLocationMaps:
      return std::to_wstring(location) + L" " + std::to_wstring(kAllLocations);
    case Arguments::kLocationIcon:
      return std::to_wstring(location) + L" " + std::to_wstring(kIconImageOnly);
  }
  return L"";
}

// False means that the id is not in the table and nothing was started, so the caller can try the
// next group of commands.
bool RunUpdaterCommand(UINT id, int location) {
  for (const UpdaterCommand& command : kUpdaterCommands) {
    if (command.id != id) continue;
    Log(L"ProcessCommand - %s", command.name);
    const std::wstring arguments = ArgumentsFor(command.arguments, location);
    if (command.download)
      StartDownloadCommand(command.switchText, arguments.c_str());
    else
      StartUpdater(command.switchText, arguments.c_str(), true);
    return true;
  }
  return false;
}

// ---- update options ---------------------------------------------------------------------

using CategorySetter = void (CNBUpdateOptions::*)(bool, bool);

// One update category with its two menu commands, one for cellular connections and one for the
// others. The bits are read to find the present setting; changes go through the setter, whose
// arguments are the new value and then the cellular flag.
struct CategoryCommand {
  UINT cellularId;
  UINT otherId;
  DWORD cellularBit;
  DWORD otherBit;
  CategorySetter set;
};

constexpr CategoryCommand kCategoryCommands[] = {
    {31631, 31641, NB_UT_CURRENT_CELLULAR, NB_UT_CURRENT_OTHER,
     &CNBUpdateOptions::SetUpdateCurrentConditions},
    {31632, 31642, NB_UT_FORECAST_CELLULAR, NB_UT_FORECAST_OTHER, &CNBUpdateOptions::SetUpdateForecast},
    {31633, 31643, NB_UT_IMAGES_CELLULAR, NB_UT_IMAGES_OTHER, &CNBUpdateOptions::SetUpdateImages},
    {31634, 31644, NB_UT_EARTHQUAKES_CELLULAR, NB_UT_EARTHQUAKES_OTHER,
     &CNBUpdateOptions::SetUpdateEarthquakes},
    {31635, 31645, NB_UT_CATEGORY20_CELLULAR, NB_UT_CATEGORY20_OTHER, &CNBUpdateOptions::SetUpdateCategory20},
    {31654, 31655, NB_UT_HISTORICAL_CELLULAR, NB_UT_HISTORICAL_OTHER, &CNBUpdateOptions::SetUpdateHistorical},
};
// In these pairs the cellular command comes first and the other one second; GroupOf depends on
// that order.
constexpr UINT kHomeOnlyCommands[] = {31639, 31648};
constexpr UINT kAllOnCommands[] = {31636, 31646};
constexpr UINT kDisableCommands[] = {31637, 31647};
constexpr UINT kConnectCommands[] = {31638, 31649};

bool RawBit(DWORD bit) { return (g_updateOptions.UpdateType.load() & bit) != 0; }

// The group of a cellular / other command pair: 1 cellular, 0 other, -1 not this pair.
int GroupOf(UINT id, UINT cellularId, UINT otherId) {
  if (id == cellularId) return 1;
  if (id == otherId) return 0;
  return -1;
}
// Takes arrays of exactly two ids. For 31646 and the pair {31636, 31646} the answer is 0, the
// other group. Since 0 is a match, callers test for >= 0 and not for truth.
int GroupOf(UINT id, const UINT (&pair)[2]) { return GroupOf(id, pair[0], pair[1]); }

// Each command acts on one group, cellular or other, and leaves the other group's settings to its
// own command. False means that the id belongs to none of the pairs and no option was touched.
bool RunUpdateOptionCommand(UINT id) {
  CNBUpdateOptions& options = g_updateOptions;
  for (const CategoryCommand& command : kCategoryCommands) {
    const int group = GroupOf(id, command.cellularId, command.otherId);
    if (group < 0) continue;
    const bool cellular = group == 1;
    // Example with 31632, the cellular forecast: if cellular updates are disabled, they come on
    // with the forecast set; if they are enabled, the forecast bit is turned over, so a second
    // choice undoes the first.
    if (options.UpdatesDisabled(cellular)) {
      // Enabling a disabled group starts it with only the chosen category.
      options.SetUpdatesDisabled(true, cellular, true);
      options.SetUpdatesDisabled(false, cellular, false);
      (options.*command.set)(true, cellular);
    } else {
      (options.*command.set)(!RawBit(cellular ? command.cellularBit : command.otherBit), cellular);
    }
    return true;
  }
  if (const int group = GroupOf(id, kHomeOnlyCommands); group >= 0) {
    const bool cellular = group == 1;
    // Choosing "home only" in a disabled group enables it and sets the limit, rather than turning
    // over a stored bit that had no effect while the group was off.
    if (options.UpdatesDisabled(cellular)) {
      options.SetUpdatesDisabled(false, cellular, false);
      options.SetHomeLocationOnly(true, cellular);
    } else {
      options.SetHomeLocationOnly(!RawBit(cellular ? NB_UT_HOME_ONLY_CELLULAR : NB_UT_HOME_ONLY_OTHER),
                                  cellular);
    }
    return true;
  }
  // Not a toggle: choosing it again leaves the group enabled.
  if (const int group = GroupOf(id, kAllOnCommands); group >= 0) {
    options.SetUpdatesDisabled(false, group == 1, true);
    return true;
  }
  if (const int group = GroupOf(id, kDisableCommands); group >= 0) {
    const bool cellular = group == 1;
    // Read before the setter changes it, because the new state also decides whether a download is
    // aborted.
    const bool disable = !options.UpdatesDisabled(cellular);
    options.SetUpdatesDisabled(disable, cellular, false);
    // The signal names no group, so it goes out whichever of the two was disabled. Enabling sends
    // none.
    if (disable) Signal_AbortDownload();
    return true;
  }
  if (const int group = GroupOf(id, kConnectCommands); group >= 0) {
    const bool cellular = group == 1;
    options.SetConnectIfRequired(!options.ConnectIfRequired(cellular), cellular);
    return true;
  }
  return false;
}

// ---- the shell's own commands -----------------------------------------------------------

void SelectViewAndReset(HWND window, int view) {
  // The item goes back to 0 because an item number counts within one view and may not exist in the
  // next.
  g_curView = view;
  g_curItem = 0;
  // Saved before the reset; the other way round, the states would be read from views already
  // reset. A null window skips the repaint request.
  SaveAllStates();
  ResetAllViews();
  if (window != nullptr) InvalidateRect(window, nullptr, FALSE);
}

void RebuildViews(HWND window) {
  // Kept aside because resetting and creating the views may move the current index; it is put back
  // before the repaint.
  const int current = g_curView;
  SaveAllStates();
  ResetAllViews();
  DeleteTabStrip();
  CreateViews(window, L"");
  g_curView = current;
  InvalidateRect(window, nullptr, FALSE);
  UpdateSoftKeys();
}

void AddCustomView() {
  // With the view list full nothing is added; the caller rebuilds the views all the same.
  if (g_viewCount >= kMaxViews) return;
  const std::wstring path =
      plat::FormatString(L"%s\\%s\\%s\\%s.%s", g_paths.InstallPath, L"Skins", L"47002", L"47139", L"nbc");
  if (g_viewSettings.SetCustomView(path.c_str(), -1)) g_viewSettings.Save();
}

// The first configured custom view (skin index 0) stays.
void RemoveCurrentCustomView() {
  CBXViewSettings& settings = g_viewSettings;
  // The view at index 0 cannot be removed, and the settings are not written in that case.
  if (g_curView < 1) return;
  // A view from the command line sits in front of the configured ones and shifts them by one: with
  // it, view 2 is skin 1; without it, view 2 is skin 2.
  const int skin = g_curView - (settings.firstViewFromCommandLine ? 1 : 0);
  // Views behind the custom ones give an index at or above customViewCount and remove nothing.
  if (skin > 0 && skin < settings.customViewCount && skin < CBXViewSettings::kMaxCustomViews) {
    for (int i = skin; i + 1 < settings.customViewCount; ++i)
      settings.customViewPath[i] = settings.customViewPath[i + 1];
    // The later paths have moved down one place, so the last slot holds a duplicate and is emptied
    // before the count drops. Removing skin 1 of 3 copies path 2 to 1, clears 2 and leaves a count
    // of 2.
    settings.customViewPath[settings.customViewCount - 1] = L"";
    --settings.customViewCount;
  }
  settings.Save();
}

void Next(HWND window) {
  // A banner uses up the command: the user sees it go, and view and item stay as they were.
  if (DismissAlertPopup(window)) return;
  if (CNBConsoleView* view = CurrentView()) {
    // The view works on a copy and reports whether it had a further item. If it moved, the repaint
    // is left to the view; if not, control falls through to the next view.
    int item = g_curItem;
    const bool moved = view->Next(&item);
    g_curItem = item;
    if (moved) {
      view->Invalidate(g_curItem, window, nullptr, false);
      return;
    }
  }
  // The raised index may lie past the last view, so SelectUsableView has to run before anything
  // uses it.
  g_curView = g_curView + 1;
  SelectUsableView(true, true);
  g_curItem = 0;
  InvalidateRect(window, nullptr, FALSE);
}

void InstallIcons() {
  // A single backslash, the root of the file system, is where the updater is told to search.
  const std::wstring arguments = std::wstring(L"\\");
  StartUpdater(NB_SW_INSTALLICONS, arguments.c_str(), true);
  wchar_t text[256];
  // If the string resource cannot be loaded, the English text takes its place, so the box is not
  // left empty.
  if (!LoadStringRes(34104, text, 256))
    std::swprintf(text, 256, L"%ls", L"Searching and installing all available icons on your device");
  MessageBoxW(g_hWnd, text, L"Nimbrel", MB_OK);
}

void ToggleGpsMenuOption() {
  // The exclusive or turns over the bits of the mask and keeps the rest, so a second call restores
  // the first value. The result is stored at once.
  g_gpsOptions.GPSOptions ^= NB_GPS_MENU_TOGGLE;
  WriteOptionDword(NB_REG_KEY, L"GPSOptions", g_gpsOptions.GPSOptions);
}

// A view's answer changed what it shows: the full-screen layout when its byte changed, else the
// soft keys.
void FollowViewChange(CNBConsoleView* view) {
  // g_curViewFullScreen holds the state the layout was last made for. It is updated before
  // UpdateFullScreenLayout, which is passed no state of its own.
  if (view->fullScreen != g_curViewFullScreen) {
    g_curViewFullScreen = view->fullScreen;
    UpdateFullScreenLayout();
  } else {
    UpdateSoftKeys();
  }
}

// The list notifications of the view's child (notification code 1 and 2).
bool ListNotification(HWND window, WPARAM wParam, LPARAM lParam) {
  CNBConsoleView* view = CurrentView();
  if (view == nullptr) return false;
  // The high word of a control's WM_COMMAND is its notification code, and 1 and 2 are a list box's
  // selection change and double click. A menu command has 0 there and ends in the default branch.
  switch (HIWORD(wParam)) {
    case 1:
      return view->OnListSelChange(g_curItem, window, wParam, lParam);
    case 2:
      return view->OnListDoubleClick(g_curItem, window, wParam, lParam);
    default:
      return false;
  }
}

// The commands the views answer, after the shell's and the refresh commands.
bool ViewCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  CNBConsoleView* view = CurrentView();
  if (view == nullptr) return false;
  // The view gets two chances. A command it accepts here is repainted by the view itself; one from
  // its tab menu repaints the whole window. FollowViewChange comes first in both cases, so that
  // the paint meets the new layout.
  if (view->OnViewCommand(g_curItem, window, wParam, lParam)) {
    FollowViewChange(view);
    view->Invalidate(g_curItem, window, nullptr, false);
    return true;
  }
  if (view->OnTabMenuCommand(g_curItem, window, wParam, lParam)) {
    FollowViewChange(view);
    InvalidateRect(window, nullptr, FALSE);
    return true;
  }
  return false;
}

// The shell's own commands: 1 handled (true), 0 handled (false, then the list notifications),
// -1 not one of them.
int ShellCommand(HWND window, UINT id) {
  // Both ends belong to the range, and the distance from the first id is the location index:
  // kFirstLocationCommand + 2 selects location 2.
  if (id >= kFirstLocationCommand && id <= kLastLocationCommand) {
    SelectCity(static_cast<int>(id - kFirstLocationCommand));
    // From a view that covers all locations, choosing one goes to view 0, since the current view
    // would not show it alone. With the first such view at 5, view 6 becomes 0 while view 3 stays.
    SelectViewAndReset(window, g_curView >= g_firstAllLocationsView ? 0 : g_curView.load());
    return 1;
  }
  // The upper end moves with the number of views, so an id beyond the last tab is not taken here.
  if (id >= kFirstTabCommand && id < kFirstTabCommand + static_cast<UINT>(g_viewCount.load())) {
    SelectViewAndReset(window, static_cast<int>(id - kFirstTabCommand));
    return 1;
  }
  switch (id) {
    case 30038:
    case 30235:
      // Goes to the first view for all locations unless one of them is showing already; the item
      // returns to 0 either way.
      SelectViewAndReset(nullptr,
                         g_curView < g_firstAllLocationsView ? g_firstAllLocationsView : g_curView.load());
      return 1;
    case 30208:
    case 31650:
      Log(L"ProcessCommand - About");
      Launch(L"about.exe", L"");
      return 1;
    case 30240:
      Launch(L"Sitepick.exe", L"1");
      return 0;
    case 31133:
      // The settings change before the rebuild, because the rebuild makes the views anew from
      // them.
      AddCustomView();
      RebuildViews(window);
      return 0;
    case 31134:
      RemoveCurrentCustomView();
      RebuildViews(window);
      return 0;
    case 31135:
      RebuildViews(window);
      return 0;
    case kNextCommand:
      Next(window);
      return 1;
    case 34103:
      InstallIcons();
      return 1;
    case 46407:
      StartUpdater(NB_SW_ADDLOCATIONFROMGPSPOSITION, nullptr, true);
      return 0;
    case 46411:
      ToggleGpsMenuOption();
      return 0;
    case 46420:
      StartUpdater(NB_SW_ADDLOCATIONFROMIPADDRESS, nullptr, true);
      return 0;
    default:
      return -1;
  }
}

// Decimal text of a degree value, independent of the locale, as "%f" gives it.
std::wstring Degrees(double value) {
  char text[64];
  // A decimal comma from the user's locale would spoil the web address, hence to_chars. It writes
  // no terminating zero, so the string is cut at result.ptr. Example: 51.5 becomes "51.500000".
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  return plat::Utf8ToWide(std::string(text, result.ptr));
}

std::wstring TimeZoneText(float hours) {
  // The text carries an "m" for positive hours and no mark for negative ones: 5 gives "UCTm5", -1
  // gives "UCT1". Zero is handled apart and has no number.
  if (hours == 0.0f) return L"UCT";
  return plat::FormatString(hours > 0.0f ? L"UCTm%1.0f" : L"UCT%1.0f",
                            static_cast<double>(hours > 0.0f ? hours : -hours));
}

}  // namespace

// Makes text fit for a query value: letters, digits and - . _ ~ stay, and each other UTF-8 byte
// becomes % and two hex digits. "São" turns into "S%C3%A3o" and a blank into %20. Null gives an
// empty string.
std::wstring PercentEncode(const wchar_t* value) {
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  std::wstring out;
  // The bytes are taken as unsigned; a negative char would index in front of kHex after the shift.
  for (unsigned char c : plat::WideToUtf8(value != nullptr ? value : L"")) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<wchar_t>(c);
    } else {
      out += L'%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The flag is set before m_NB_Msg_Updating goes out, so a window of this process that reacts to
// the message finds it true. Registration precedes the broadcast because the message id comes from
// it. Sleep(0) then offers the rest of the time slice to other ready threads.
void StartDownloadCommand(const wchar_t* switchText, const wchar_t* arguments) {
  StartUpdater(switchText, arguments, true);
  BroadcastUpdateProcessStarted();
  g_updateRunning = true;
  RegisterNimbrelMessages();
  BroadcastNimbrelMessage(m_NB_Msg_Updating, 0, 0);
  Sleep(0);
}

std::wstring SatellitePassAddress(int location, bool flares) {
  // Held until the return, because city refers to an object in the shared list, which could
  // otherwise be changed while the text is being built.
  CAutoLock locations(g_csLocations);
  if (g_Cities == nullptr || location < 0 || location >= g_NumCities || g_Cities[location] == nullptr)
    return L"";
  const CWeatherForecast& city = *g_Cities[location];
  double latitude = city.Latitude;
  double longitude = city.Longitude;
  // For the home location a GPS position close by replaces the stored coordinates. Other
  // locations, and a home far from the GPS position, keep their own.
  if (location == GetHomeCityIndex() && g_gpsOptions.IsNearPosition(latitude, longitude)) {
    latitude = g_gpsOptions.GPSLatitude;
    longitude = g_gpsOptions.GPSLongitude;
  }
  const std::wstring lat = Degrees(latitude);
  // The address takes longitude with the opposite sign to the one held here: 4.9 is written as
  // "-4.900000". GPSLongitude passes through the same change and must follow the same convention
  // as the city's.
  const std::wstring lng = Degrees(-longitude);
  // A blank or & in the name would break the query apart. The coordinates consist of digits, a
  // sign and a point and need no encoding.
  const std::wstring name = PercentEncode(city.CityName);
  const std::wstring zone = PercentEncode(TimeZoneText(city.Timezone).c_str());
  if (flares)
    return plat::FormatString(L"%s/iridium.asp?lat=%s&lng=%s&loc=%s&TZ=%s&Dur=7", kSatellitePassHost,
                              lat.c_str(), lng.c_str(), name.c_str(), zone.c_str());
  return plat::FormatString(L"%s/allsats.asp?lat=%s&lng=%s&alt=0&loc=%s&TZ=%s&Mag=3.5", kSatellitePassHost,
                            lat.c_str(), lng.c_str(), name.c_str(), zone.c_str());
}

void ShowSatellitePasses(int location, bool flares) {
  // The lock is released when this returns, so it is not held while the browser is opened. An
  // index outside the list gives an empty address, and nothing opens.
  const std::wstring address = SatellitePassAddress(location, flares);
  if (!address.empty()) OpenDocument(address.c_str());
}

// Works without a window or view, from the id and location alone. The location counts for the
// updater and satellite commands; the option, page and counter commands ignore it. False means
// nothing was done, and ProcessCommand goes on to the view.
bool ProcessRefreshCommand(UINT id, int location) {
  if (RunUpdaterCommand(id, location)) return true;
  if (RunUpdateOptionCommand(id)) return true;
  for (size_t i = 0; i < sizeof kMakerPageCommands / sizeof kMakerPageCommands[0]; ++i) {
    if (kMakerPageCommands[i] == id) {
      OpenDocument(kMakerPages[i]);
      return true;
    }
  }
  switch (id) {
    case 30151:
    case 46000:
      Log(L"ProcessCommand - Settings");
      Launch(L"Sitepick.exe", L"");
      return true;
    case 30227:
      ShowSatellitePasses(location, false);
      return true;
    case 30228:
      ShowSatellitePasses(location, true);
      return true;
    case 30498:
      // Clears the counters of the day; the totals have a command of their own and stay.
      WriteOptionDword(NB_REG_KEY, L"DownloadCounterCellularToday", 0);
      WriteOptionDword(NB_REG_KEY, L"DownloadCounterToday", 0);
      return true;
    case 30508:
      WriteOptionDword(NB_REG_KEY, L"DownloadCounterCellularTotal", 0);
      WriteOptionDword(NB_REG_KEY, L"DownloadCounterTotal", 0);
      return true;
    case 31428:
      Signal_AbortDownload();
      return true;
    default:
      return false;
  }
}

bool ProcessCommand(HINSTANCE, HWND window, WPARAM wParam, LPARAM lParam) {
  // The whole wParam is used, not its low word. A list notification with code 1 from control 5
  // arrives as 0x10005, or 65541, and so cannot be mistaken for one of the command numbers in the
  // tables.
  const UINT id = static_cast<UINT>(wParam);
  const int shell = ShellCommand(window, id);
  if (shell == 1) return true;
  // A 0 from ShellCommand skips this block: the command has been carried out, and the result comes
  // from ListNotification.
  if (shell < 0) {
    if (ProcessRefreshCommand(id, g_CurrentSelectedCity)) {
      // Update options and running downloads may alter what the soft keys offer, so they are
      // refreshed after each accepted command.
      UpdateSoftKeys();
      return true;
    }
    if (ViewCommand(window, wParam, lParam)) return true;
  }
  return ListNotification(window, wParam, lParam);
}
