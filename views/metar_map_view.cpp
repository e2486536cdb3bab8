// The METAR map's state, settings, title, menus, commands, keys and stylus.
#include "views/metar_map_view.h"

#include <string>

#include "core/auto_lock.h"
#include "core/date_time.h"
#include "core/language.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/processes.h"
#include "core/registry_access.h"
#include "core/update_policy.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "graphics/icon_set_options.h"
#include "graphics/resource_ids.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wformat.h"
#include "platform/win/menu.h"
#include "views/metar_sub_views.h"
#include "views/metar_view_options.h"
#include "views/nb_console_view_composite.h"
#include "weatherdata/location_list.h"
#include "weatherdata/weather_forecast.h"

namespace {

constexpr int kMaxLayoutSteps = 200;
// Map i of the background menu has the command 34500 + i, so map 3 is 34503. OnViewCommand tests
// this range first, so no string id used as a command may fall into it.
constexpr int kFirstMapCommand = 34500;
constexpr int kLastMapCommand = 45998;
constexpr int kTapSlopPx = 20;
constexpr DWORD kSkyBit = 0x1u;
// Nine bits, 4 to 12, holding the map index plus 1; 0 means that no map was chosen.
constexpr DWORD kMapField = 0x1FF0u;
constexpr int kMapFieldShift = 4;
constexpr int kPositionsLimit = 10000;
constexpr int kTitleChars = 256;

// A popup captioned by a string id; the popup is destroyed when there is no caption for it.
void AppendPopup(UINT id, HMENU menu, HMENU popup) {
  // Once appended, the popup belongs to the parent menu and is destroyed with it. One that was not
  // appended has no other owner.
  if (!AppendMenuString(id, menu, false, false, popup)) DestroyMenu(popup);
}

void AppendChecked(UINT id, HMENU menu, bool checked) { AppendMenuString(id, menu, checked, false, nullptr); }

bool WriteDwordSetting(const wchar_t* key, const wchar_t* name, DWORD value) {
  // The second call is made only if the plain write fails.
  return RegWriteDword(key, name, value) || RegCreateWriteDword(key, name, value);
}

}  // namespace

// Gives -1 for the sky picture. The sky bit wins over a map in the field: 0x40 gives map 3, while
// 0x41 and 0 both give -1.
int MetarBackgroundFromSettings(DWORD settings) {
  if ((settings & kSkyBit) != 0) return -1;
  return static_cast<int>((settings >> kMapFieldShift) & 0x1FFu) - 1;
}

// Choosing the sky only sets its bit and leaves the last map in the field. Choosing map 3 clears
// the bit and writes 4 into the field, 0x40. Indexes 0 to 510 fit.
DWORD MetarSettingsWithBackground(DWORD settings, int mapIndex) {
  if (mapIndex < 0) return settings | kSkyBit;
  return (settings & ~(kSkyBit | kMapField)) |
         ((static_cast<DWORD>(mapIndex + 1) << kMapFieldShift) & kMapField);
}

// Centres (120.7, 45.2) and (60, 200) become "120:45|60:200". One coordinate outside 0 to 9999
// makes the whole text empty, and SaveState then leaves the stored positions as they are.
std::wstring FormatLabelPositions(const double* centreX, const double* centreY, int count) {
  if (centreX == nullptr || centreY == nullptr) return std::wstring();
  std::wstring text;
  for (int i = 0; i < count; ++i) {
    const int x = TruncateToInt(centreX[i]);
    const int y = TruncateToInt(centreY[i]);
    if (x < 0 || y < 0 || x >= kPositionsLimit || y >= kPositionsLimit) return std::wstring();
    if (i > 0) text += L'|';
    text += plat::FormatString(L"%d:%d", x, y);
  }
  return text;
}

// Reads what FormatLabelPositions writes, in station order. It stops at the first pair it cannot
// read, and the stations after that keep their centres. The result is true only if at least one
// label has both coordinates above 0; the centres may have been changed even when it is false.
bool ParseLabelPositions(const wchar_t* text, double* centreX, double* centreY, int count, int maxX,
                         int maxY) {
  if (text == nullptr || centreX == nullptr || centreY == nullptr || count < 1) return false;
  bool stored = false;
  bool placed = false;
  const wchar_t* at = text;
  for (int i = 0; i < count; ++i) {
    int x = 0;
    int y = 0;
    if (plat::ScanW(at, L"%d:%d", &x, &y) != 2) break;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    // With a maxX of 240, "300:50" is read as (240, 50). A negative limit switches the check off.
    if (maxX >= 0 && x > maxX) x = maxX;
    if (maxY >= 0 && y > maxY) y = maxY;
    centreX[i] = x;
    centreY[i] = y;
    stored = true;
    if (x > 0 && y > 0) placed = true;
    at = std::wcschr(at, L'|');
    if (at == nullptr) break;
    ++at;
  }
  return stored && placed;
}

CNBConsoleViewMetarMap::CNBConsoleViewMetarMap() = default;

// Needed for the labels: the array holds plain pointers, and only FreeStationArrays deletes what
// they point to.
CNBConsoleViewMetarMap::~CNBConsoleViewMetarMap() { Reset(kChangeEverything); }

// Clearing ignores the reason. Setting depends on whether the change concerns this sub-view and
// location, and a change that does not leaves an earlier dirty mark in place. The flag and the
// index are atomic, so no lock is taken.
void CNBConsoleViewMetarMap::SetDirty(bool value, int reason) {
  if (!value) {
    dirty.store(false);
    return;
  }
  if (MetarSubViewTakesChange(reason, locationIndex.load(), true)) dirty.store(true);
}

void CNBConsoleViewMetarMap::Reset(int reason) {
  SetDirty(true, reason);
  // A reason that does not concern this view leaves the cache alone, unless the view was dirty
  // already.
  if (!IsDirty()) return;
  CAutoLock guard(lock);
  FreeCache(reason, -1);
  cropRect = RECT{};
  // This also drops the label centres, and mapInUse is cleared below. Callers that want to keep
  // dragged positions must call SaveState before Reset.
  FreeStationArrays();
  builtInMap.Reset();
  mapInUse = nullptr;
}

// Frees the three pictures only; the labels and their positions stay. Both arguments are ignored.
void CNBConsoleViewMetarMap::FreeCache(int, int) {
  CAutoLock guard(lock);
  backBuffer.Release();
  mapBitmap.Release();
  backgroundBitmap.Release();
}

// Also the low-memory path: the pictures kept for later builds go too.
void CNBConsoleViewMetarMap::ReleaseCaches() {
  CAutoLock guard(lock);
  labelPictures.Clear();
  skyPicture.Clear();
  layoutMemo.Clear();
  Reset(kChangeEverything);
}

void CNBConsoleViewMetarMap::SaveState() {
  CAutoLock locations(g_csLocations);
  CAutoLock guard(lock);
  // Tested before anything is read from the location, which may have been removed from the list.
  if (!IsLiveLocation()) return;
  const std::wstring text = labelCentreX && labelCentreY
                                ? FormatLabelPositions(labelCentreX.get(), labelCentreY.get(), stationCount)
                                : std::wstring();
  // Without positions, or without a background they belong to, the stored text stays as it is.
  if (text.empty() || mapInUse == nullptr) return;
  const wchar_t* key = nullptr;
  // The sky picture's positions go under the location's key, a map's under its own key, and the
  // latter only if the map belongs to this location.
  if (mapInUse == &builtInMap) {
    key = locationData->GetRegistryKey();
  } else if (IsLiveMap(mapInUse) && mapInUse->GetOwner() == locationData &&
             mapInUse->GetKeyPath()[0] != L'\0') {
    key = mapInUse->GetKeyPath();
  }
  if (key != nullptr) RegWriteString(key, L"BXMETARMapPanelPositions", text.c_str());
}

bool CNBConsoleViewMetarMap::GetTitle(int, CSharedString& title, CSharedString& subtitle,
                                      bool& titleShowsTime, int& iconIndex, CSharedString& iconFile,
                                      int& rightIconIndex) {
  // All results are set before the first return, so the caller gets usable values even without a
  // location.
  title = L"";
  subtitle = L"";
  iconFile = L"";
  titleShowsTime = true;
  iconIndex = IDR_VIEW_METAR;
  rightIconIndex = -1;
  CAutoLock locations(g_csLocations);
  CAutoLock guard(lock);
  if (!IsLiveLocation()) return true;
  wchar_t tab[kTitleChars] = {};
  LoadStringRes(IDS_TAB_METAR, tab, kTitleChars);
  title.Format(L"%s %s", locationData->CityName.GetBuffer(), tab);
  SYSTEMTIME now{};
  GetSystemTime(&now);
  // The subtitle shows the clock at the location, not that of the device.
  locationData->ToLocationTime(&now);
  wchar_t day[kTitleChars] = {};
  wchar_t time[kTitleChars] = {};
  GetDayName(now.wDayOfWeek, day, kTitleChars, false);
  FormatDateTime(&now, time, kTitleChars, 0);
  if (time[0] != L'\0') {
    subtitle.Format(L"%s %s", day, time);
  } else {
    subtitle = day;
  }
  return true;
}

bool CNBConsoleViewMetarMap::GetTabLabel(CSharedString& label) {
  return LoadStringResToString(IDS_TAB_METAR, label);
}

bool CNBConsoleViewMetarMap::GetTabIconId(int& id) {
  id = IDR_VIEW_METAR;
  return true;
}

bool CNBConsoleViewMetarMap::BuildViewMenu(int, HMENU menu) {
  if (menu == nullptr) return false;
  HMENU top = CreatePopupMenu();
  if (top == nullptr) return false;
  const DWORD options = g_viewSettings.BXViewSettings;
  HMENU background = CreatePopupMenu();
  if (background != nullptr) {
    AppendChecked(IDS_METAR_SKY, background, backgroundIndex < 0);
    int maps = 0;
    {
      // The lock is held only while the number of maps is read, not while the menu is built.
      CAutoLock locations(g_csLocations);
      if (IsLiveLocation()) maps = locationData->NumberOfMaps;
    }
    for (int i = 0; i < maps && kFirstMapCommand + i <= kLastMapCommand; ++i) {
      const std::wstring caption = plat::FormatString(L"Image %d", i);
      AppendMenuW(background, MF_STRING | (i == backgroundIndex ? MF_CHECKED : MF_UNCHECKED),
                  static_cast<UINT_PTR>(kFirstMapCommand + i), caption.c_str());
    }
    // A download needs a chosen map; StartMapDownload does nothing for the sky picture.
    if (backgroundIndex >= 0) {
      AppendMenuW(background, MF_SEPARATOR, 0, nullptr);
      AppendChecked(IDS_MENU_DOWNLOAD_MAP, background, false);
    }
    AppendPopup(IDS_METAR_BACKGROUND, top, background);
  }
  HMENU icons = CreatePopupMenu();
  if (icons != nullptr) {
    const int chosen = g_viewSettings.BXMETARMapSelectedIcons;
    // A size is offered only if its icon set differs from the others; the normal one is there in
    // any case.
    if (IsIconSetDifferent(kIconClassSmall)) AppendChecked(IDS_MENU_ICONS_SMALL, icons, chosen == 0);
    AppendChecked(IDS_MENU_ICONS_NORMAL, icons, chosen == 1);
    if (IsIconSetDifferent(kIconClassLarge)) AppendChecked(IDS_MENU_ICONS_LARGE, icons, chosen == 2);
    if (IsIconSetDifferent(kIconClassLargest)) AppendChecked(IDS_MENU_ICONS_LARGEST, icons, chosen == 3);
    AppendPopup(IDS_MENU_ICON_SIZE, top, icons);
  }
  AppendMenuW(top, MF_SEPARATOR, 0, nullptr);
  AppendChecked(IDS_METAR_LABELS, top, (options & kMetarLabels) != 0);
  AppendChecked(IDS_METAR_CROSSES, top, (options & kMetarCrosses) != 0);
  if ((options & kMetarLabels) != 0) {
    AppendChecked(IDS_METAR_RELAYOUT, top, false);
    AppendChecked(IDS_METAR_SELECTED_LABEL, top, (options & kMetarOnlySelectedLabel) != 0);
    AppendMenuW(top, MF_SEPARATOR, 0, nullptr);
    AppendChecked(IDS_METAR_STATION_NAME, top, (options & kMetarLabelName) != 0);
    AppendChecked(IDS_METAR_CODE, top, (options & kMetarLabelCodeAfterName) != 0);
    AppendChecked(IDS_METAR_REPORT, top, (options & kMetarLabelReport) != 0);
    // The raw report takes the place of the single values, so their entries appear only while it
    // is off.
    if ((options & kMetarLabelReport) == 0) {
      AppendChecked(IDS_METAR_TIME, top, (options & kMetarLabelTime) != 0);
      // This bit lives in the second settings word, which is why OnViewCommand handles it outside
      // its table.
      AppendChecked(IDS_COL_WEATHER, top, (g_viewSettings.BXViewSettings2 & kMetarLabelCondition2) != 0);
      AppendChecked(IDS_COL_HUMIDITY_ALT, top, (options & kMetarLabelHumidity) != 0);
      AppendChecked(IDS_COL_WIND, top, (options & kMetarLabelWind) != 0);
      AppendChecked(IDS_METAR_PRESSURE, top, (options & kMetarLabelPressure) != 0);
      AppendChecked(IDS_COL_VISIBILITY, top, (options & kMetarLabelVisibility) != 0);
    }
  }
  AppendPopup(IDS_METAR_MAP_MENU, menu, top);
  return true;
}

void CNBConsoleViewMetarMap::ToggleOption(HWND window, int item, DWORD* word, DWORD bit) {
  *word ^= bit;
  // Reset frees the label centres, so they are stored first. LayOutLabels reads them back when the
  // map is built again, and the labels stay where the user put them.
  SaveState();
  Reset(kChangeEverything);
  Invalidate(item, window, nullptr, false);
}

void CNBConsoleViewMetarMap::WriteBackgroundChoice(int mapIndex) {
  // Must run while mapInUse is still the old background, so that the positions are stored under
  // that background's key.
  SaveState();
  {
    CAutoLock locations(g_csLocations);
    CAutoLock guard(lock);
    backgroundIndex = mapIndex;
    if (IsLiveLocation()) {
      locationData->BXViewSettings = MetarSettingsWithBackground(locationData->BXViewSettings, mapIndex);
      WriteDwordSetting(locationData->GetRegistryKey(), L"BXViewSettings", locationData->BXViewSettings);
    }
  }
  Reset(kChangeEverything);
}

// The update is only marked as running once the updater was started.
void CNBConsoleViewMetarMap::StartMapDownload() {
  int index = -1;
  {
    CAutoLock locations(g_csLocations);
    if (!IsLiveLocation() || backgroundIndex < 0) return;
    index = locationData->listIndex;
  }
  const std::wstring program = plat::FormatString(L"%s\\%s", g_paths.InstallPath, NB_UPDATER_EXE);
  const std::wstring arguments =
      plat::FormatString(L"%s %d %d", NB_SW_MANUALDOWNLOADMAP, index, backgroundIndex);
  if (!LaunchApplication(program.c_str(), arguments.c_str(), true)) return;
  BroadcastUpdateProcessStarted();
  g_updateRunning = true;
  BroadcastNimbrelMessage(m_NB_Msg_Updating, 0, 0);
}

bool CNBConsoleViewMetarMap::OnViewCommand(int item, HWND window, WPARAM wParam, LPARAM) {
  const int command = static_cast<int>(LOWORD(wParam));
  if (command >= kFirstMapCommand && command <= kLastMapCommand) {
    WriteBackgroundChoice(command - kFirstMapCommand);
    return true;
  }
  struct Toggle {
    int command;
    DWORD bit;
  };
  // The switches that flip a bit of the first settings word and need a full rebuild. Commands that
  // use another word or need less work are in the switch below.
  static constexpr Toggle kToggles[] = {
      {IDS_METAR_STATION_NAME, kMetarLabelName},
      {IDS_METAR_LABELS, kMetarLabels},
      {IDS_METAR_PRESSURE, kMetarLabelPressure},
      {IDS_METAR_SELECTED_LABEL, kMetarOnlySelectedLabel},
      {IDS_COL_WIND, kMetarLabelWind},
      {IDS_COL_VISIBILITY, kMetarLabelVisibility},
      {IDS_COL_HUMIDITY_ALT, kMetarLabelHumidity},
      {IDS_METAR_TIME, kMetarLabelTime},
      {IDS_METAR_REPORT, kMetarLabelReport},
      {IDS_METAR_CODE, kMetarLabelCodeAfterName},
  };
  for (const Toggle& toggle : kToggles) {
    if (command != toggle.command) continue;
    ToggleOption(window, item, &g_viewSettings.BXViewSettings, toggle.bit);
    return true;
  }
  switch (command) {
    case IDS_METAR_SKY:
      WriteBackgroundChoice(-1);
      return true;
    case IDS_COL_WEATHER:
      ToggleOption(window, item, &g_viewSettings.BXViewSettings2, kMetarLabelCondition2);
      return true;
    case IDS_METAR_CROSSES:
      g_viewSettings.BXViewSettings ^= kMetarCrosses;
      SaveState();
      {
        CAutoLock guard(lock);
        // The home and GPS crosses are part of the map picture, so it has to be drawn again. The
        // background and the labels can stay, and the selected station's cross is added by Paint
        // each time.
        mapBitmap.Release();
      }
      SaveState();
      Invalidate(item, window, nullptr, false);
      return true;
    case IDS_METAR_RELAYOUT: {
      CAutoLock guard(lock);
      // Works on from the present centres, at most 200 steps or until RelaxLabels reports that it
      // is done. The limit keeps labels that go on pushing each other from holding the lock for
      // ever.
      for (int i = 0; i < kMaxLayoutSteps && RelaxLabels(); ++i) {
      }
      SeparateLabels();
    }
      Invalidate(item, window, nullptr, false);
      return true;
    case IDS_MENU_DOWNLOAD_MAP:
      StartMapDownload();
      return true;
    default:
      return false;
  }
}

bool CNBConsoleViewMetarMap::OnTabMenuCommand(int item, HWND window, WPARAM wParam, LPARAM lParam) {
  return OnViewCommand(item, window, wParam, lParam);
}

bool CNBConsoleViewMetarMap::HasIconSetChoice(int) { return true; }

int CNBConsoleViewMetarMap::GetIconSet(int) { return g_viewSettings.BXMETARMapSelectedIcons; }

void CNBConsoleViewMetarMap::SetIconSet(int, int sizeClass) {
  g_viewSettings.BXMETARMapSelectedIcons = sizeClass;
  {
    // Another icon set may bring its own sky pictures.
    CAutoLock guard(lock);
    skyPicture.Clear();
  }
  WriteDwordSetting(NB_REG_KEY_BREVIX, L"BXMETARMapSelectedIcons", static_cast<DWORD>(sizeClass));
}

// -1 means that there is no live location, which the arrow keys tell apart from a location with 0
// stations.
int CNBConsoleViewMetarMap::LiveStationCount() {
  CAutoLock locations(g_csLocations);
  CAutoLock guard(lock);
  return IsLiveLocation() ? locationData->stationCount : -1;
}

// Wraps around: with 5 stations, up from 0 gives 4. Without stations it gives -1, which
// MoveSelection turns into 0.
bool CNBConsoleViewMetarMap::NavigateUp(int* item, int) {
  const int count = LiveStationCount();
  if (count < 0 || item == nullptr) return true;
  *item = *item > 0 ? *item - 1 : count - 1;
  return true;
}

// With 5 stations, down from 4 gives 0, as does an item beyond the end.
bool CNBConsoleViewMetarMap::NavigateDown(int* item, int) {
  const int count = LiveStationCount();
  if (count < 0 || item == nullptr) return true;
  *item = *item + 1 >= count ? 0 : *item + 1;
  return true;
}

bool CNBConsoleViewMetarMap::NavigateLeft(int*, int) { return false; }
bool CNBConsoleViewMetarMap::NavigateRight(int*, int) { return false; }

bool CNBConsoleViewMetarMap::Action(HWND window, int* item) {
  int index = -1;
  {
    CAutoLock locations(g_csLocations);
    CAutoLock guard(lock);
    if (IsLiveLocation()) index = locationData->listIndex;
  }
  RegisterNimbrelMessages();
  // An id of 0 means that the window message could not be registered.
  if (index < 0 || m_BX_Msg_LocationAndSelectedTabChanged == 0 || item == nullptr) return true;
  // Posted after the locks are released, so the receiver can take them itself. The location's
  // index goes into the low byte above 0x100: index 3 gives 0x103.
  PostMessageW(window, m_BX_Msg_LocationAndSelectedTabChanged, static_cast<WPARAM>(0x100 + (index & 0xFF)),
               static_cast<LPARAM>(PackCompositeItem(1, *item)));
  return true;
}

// The caller holds the lock. The right and bottom edges do not belong to a label: centre 100 and
// width 41 cover 80 to 120. Where labels overlap, the lowest index wins.
int CNBConsoleViewMetarMap::LabelAt(POINT point) const {
  if (!labelBitmaps || !labelCentreX || !labelCentreY) return -1;
  for (int i = 0; i < stationCount; ++i) {
    const TMyHdc* label = labelBitmaps[i];
    if (label == nullptr || labelCentreX[i] <= 0.0 || labelCentreY[i] <= 0.0) continue;
    const int left = TruncateToInt(labelCentreX[i]) - label->width / 2;
    const int top = TruncateToInt(labelCentreY[i]) - label->height / 2;
    if (point.x >= left && point.x < left + label->width && point.y >= top && point.y < top + label->height)
      return i;
  }
  return -1;
}

// Compares squared distances, which needs no root, in 64 bits so that the products do not
// overflow. Among equally near stations the lowest index wins. Without stations the result is -1
// and the distance stays at its large start value.
int CNBConsoleViewMetarMap::NearestStation(POINT point, long long* squaredDistance) const {
  long long best = 999999999;
  int nearest = -1;
  for (int i = 0; stationPoints && i < stationCount; ++i) {
    const long long dx = stationPoints[i].x - point.x;
    const long long dy = stationPoints[i].y - point.y;
    const long long d = dx * dx + dy * dy;
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  *squaredDistance = best;
  return nearest;
}

bool CNBConsoleViewMetarMap::OnStylusDown(HWND, POINT point, int* item, bool*) {
  CAutoLock guard(lock);
  tracking = true;
  pressPoint = point;
  lastPoint = point;
  draggingLabel = false;
  const int label = LabelAt(point);
  if (label >= 0) {
    if (item != nullptr) *item = label;
    // Makes OnStylusUp end the drag instead of taking the release as a tap on a station.
    draggingLabel = true;
  }
  return true;
}

bool CNBConsoleViewMetarMap::OnStylusMove(HWND, POINT point, int* item) {
  CAutoLock guard(lock);
  if (!tracking || stationCount < 1) return false;
  // The label is looked up afresh under the new point. A move that hits none changes nothing,
  // lastPoint included, so the next move that hits a label applies the whole distance since then.
  const int label = LabelAt(point);
  if (label < 0) return false;
  double& x = labelCentreX[label];
  double& y = labelCentreY[label];
  x += point.x - lastPoint.x;
  y += point.y - lastPoint.y;
  lastPoint = point;
  // The lower limit is 1 and not 0, because Paint and LabelAt treat a centre of 0 or less as a
  // label without a place.
  x = x < 1.0 ? 1.0 : (x > cacheWidth ? cacheWidth : x);
  y = y < 1.0 ? 1.0 : (y > cacheHeight ? cacheHeight : y);
  if (item != nullptr) *item = label;
  return true;
}

bool CNBConsoleViewMetarMap::OnStylusUp(HWND, POINT point, int* item) {
  CAutoLock guard(lock);
  tracking = false;
  if (draggingLabel) {
    draggingLabel = false;
    return true;
  }
  const int slop = ScaleX(kTapSlopPx);
  // A release too far to the left or right of the last point is not a tap.
  if (lastPoint.x - point.x > slop || point.x - lastPoint.x > slop) return false;
  long long distance = 0;
  const int nearest = NearestStation(point, &distance);
  const long long size = ::GetIconSet(g_viewSettings.BXMETARMapSelectedIcons)->GetSize();
  // The tap has to be nearer than one icon size. With size 48 the limit is 2304: a tap 30 across
  // and 30 down (1800) selects the station, one 30 across and 40 down (2500) does not.
  if (nearest < 0 || distance >= size * size) return false;
  if (item != nullptr) *item = nearest;
  return true;
}

// A stroke on this map may be the dragging of a label, so it must not also change the location;
// the flick tests below refuse for the same reason.
bool CNBConsoleViewMetarMap::AllowsLocationSwipe(int) { return false; }
bool CNBConsoleViewMetarMap::DetectFlick(POINT, int*, int*, int) { return false; }
bool CNBConsoleViewMetarMap::DetectFlickMsg(HWND, WPARAM, LPARAM, int*, int*, int) { return false; }
bool CNBConsoleViewMetarMap::OffersAllLocationsItem() { return false; }

// Looks at the source of the conditions and not at the stations, so a location whose station list
// is still empty has content too.
bool CNBConsoleViewMetarMap::HasContent(CWeatherForecast* location, int) {
  return location != nullptr && location->CurrentConditionsSource >= 1 &&
         location->CurrentConditionsSource <= 4;
}
