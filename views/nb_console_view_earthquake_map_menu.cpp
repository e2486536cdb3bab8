// The earthquake map's items of the main popup menu and their commands.
#include "core/auto_lock.h"
#include "core/language.h"
#include "core/string_ids.h"
#include "core/update_options.h"
#include "core/update_policy.h"
#include "core/updater_contract.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "platform/sys/wformat.h"
#include "platform/win/menu.h"
#include "platform/win/msgbox.h"
#include "views/earthquake_map_picture.h"
#include "views/nb_console_view_composite.h"
#include "views/nb_console_view_earthquake_map.h"
#include "weatherdata/earthquake_list.h"
#include "weatherdata/nb_map_image.h"

namespace {

constexpr UINT kCommandShowList = 31121;

// Flips the given bit and keeps the others: 0x40020 with the zoom bit 0x20 becomes 0x40000.
void ToggleViewOption(DWORD bit) { g_viewSettings.BXViewSettings ^= bit; }

void Redraw(HWND window) {
  // FALSE leaves out erasing the background, because Paint covers the whole view rectangle and an
  // erase would just flicker.
  if (window != nullptr) InvalidateRect(window, nullptr, FALSE);
}

}  // namespace

bool CNBConsoleViewEarthquakeMap::BuildViewMenu(int, HMENU menu) {
  if (menu == nullptr) return false;
  // The null outputs ask merely whether a downloaded map exists; StartWorldMapDownload uses the
  // same call to get the indices.
  const bool downloaded = FindWorldMapImageFile(nullptr, nullptr, nullptr);
  // Without a downloaded world map the choice falls back for this run; the stored one stays.
  if (g_viewSettings.BXEarthquakeMapSelectedMap == kEarthquakeMapDownloaded && !downloaded) {
    g_viewSettings.BXEarthquakeMapSelectedMap = 0;
    DropMaps();
  }
  const DWORD options = g_viewSettings.BXViewSettings;
  const int choice = g_viewSettings.BXEarthquakeMapSelectedMap;
  AppendMenuString(IDS_EQ_SHOW_LOCATIONS, menu, (options & kViewOptionEarthquakeLocations) != 0, false,
                   nullptr);
  AppendMenuString(IDS_EQ_WORLD_MAP_1, menu, choice == 0, false, nullptr);
  AppendMenuString(IDS_EQ_WORLD_MAP_2, menu, choice == 1, false, nullptr);
  if (downloaded) {
    AppendMenuString(IDS_EQ_WORLD_MAP_DOWNLOADED, menu, choice == kEarthquakeMapDownloaded, false, nullptr);
    // The download command is offered while the downloaded map is the one in use, to fetch that
    // picture again.
    if (choice == kEarthquakeMapDownloaded)
      AppendMenuString(IDS_EQ_DOWNLOAD_WORLD_MAP, menu, false, false, nullptr);
  }
  // With ExpireEarthquakes at 0 the zoom, the panel and the selection have no effect, so their
  // items are left out.
  if (g_updateOptions.ExpireEarthquakes.load() != 0) {
    AppendMenuString(IDS_EQ_ZOOM, menu, (options & kViewOptionEarthquakeZoom) != 0, false, nullptr);
    AppendMenuString(IDS_EQ_HIDE_PANEL, menu, (options & kViewOptionEarthquakeHidePanel) != 0, false,
                     nullptr);
    CEarthquake quake;
    if (SelectedQuake(&quake)) AppendMenuString(IDS_EQ_ADD_LOCATION, menu, false, false, nullptr);
  }
  return true;
}

bool CNBConsoleViewEarthquakeMap::OnViewCommand(int item, HWND window, WPARAM wParam, LPARAM) {
  switch (LOWORD(wParam)) {
    case IDS_EQ_SHOW_LOCATIONS:
      ToggleViewOption(kViewOptionEarthquakeLocations);
      // The raw map does not depend on this option, so its key still matches and the next build
      // takes it back; just the icons and circles are drawn again.
      DropMaps();
      Redraw(window);
      return true;
    case IDS_EQ_WORLD_MAP_1:
      ChooseMap(0, window);
      return true;
    case IDS_EQ_WORLD_MAP_2:
      ChooseMap(1, window);
      return true;
    case IDS_EQ_WORLD_MAP_DOWNLOADED:
      ChooseMap(kEarthquakeMapDownloaded, window);
      return true;
    case IDS_EQ_DOWNLOAD_WORLD_MAP:
      StartWorldMapDownload();
      return true;
    case IDS_EQ_ZOOM:
      ToggleViewOption(kViewOptionEarthquakeZoom);
      // Zoom changes the raw map's key, so the picture is decoded and scaled anew. Reset also has
      // the quake list and calibration read again.
      Reset(kChangeEverything);
      Redraw(window);
      return true;
    case IDS_EQ_HIDE_PANEL:
      ToggleViewOption(kViewOptionEarthquakeHidePanel);
      // Hiding frees the panel at once. When it is shown again, the missing bitmap makes
      // GenerateCache go on and draw it.
      if ((g_viewSettings.BXViewSettings & kViewOptionEarthquakeHidePanel) != 0) {
        CAutoLock guard(lock);
        infoPanel.reset();
      }
      Redraw(window);
      return true;
    case IDS_EQ_ADD_LOCATION:
      AskToAddLocation(window);
      return true;
    case kCommandShowList:
    case IDS_EQ_LIST: {
      // Action wants a pointer but opens the list on the view's own selected quake, whatever item
      // came with the command.
      int local = item;
      return Action(window, &local);
    }
    default:
      return false;
  }
}

// The panel goes too: its place (below the map or over it) follows the map's size.
void CNBConsoleViewEarthquakeMap::ChooseMap(int map, HWND window) {
  g_viewSettings.SetEarthquakeMap(map);
  DropMaps();
  Redraw(window);
}

void CNBConsoleViewEarthquakeMap::StartWorldMapDownload() {
  int locationIndex = -1;
  int mapIndex = -1;
  // Without a downloaded map there are no indices to pass on, so nothing is started. Indices 3 and
  // 1 give the argument text "3 1".
  if (!FindWorldMapImageFile(nullptr, &locationIndex, &mapIndex)) return;
  const std::wstring arguments = plat::FormatString(L"%d %d", locationIndex, mapIndex);
  // A run that did not start would leave the indicator blinking until the next start.
  if (!StartUpdater(NB_SW_MANUALDOWNLOADMAP, arguments.c_str(), true)) return;
  BroadcastUpdateProcessStarted();
  g_updateRunning = true;
  BroadcastNimbrelMessage(m_NB_Msg_Updating, 0, 0);
}

void CNBConsoleViewEarthquakeMap::AskToAddLocation(HWND window) {
  // The quake is copied before the question is shown, so an update of the list while the box is
  // open cannot change which position is used.
  CEarthquake quake;
  if (!SelectedQuake(&quake)) return;
  CSharedString question;
  if (!LoadStringResToString(IDS_EQ_ADD_LOCATION, question))
    question = L"Add a location near this earthquake?";
  if (MessageBoxW(window, question, L"Nimbrel", MB_OKCANCEL) != IDOK) return;
  // Latitude goes first, both with six decimals: 35.5 and -139.25 become "35.500000 -139.250000".
  // The longitude keeps the list's sign, the same value that ProjectLatLon takes as longitudeWest.
  const std::wstring arguments = plat::FormatString(L"%f %f", quake.latitude, quake.longitude);
  StartUpdater(NB_SW_ADDLOCATIONCLOSETOTHESECOORDINATES, arguments.c_str(), true);
}
