/*
 * Draws a world map with earthquake circles in stages that are cached separately, so a new
 * selection redoes the late stages and leaves the costly picture work alone. GenerateCache turns
 * size and data changes into a Reset, then has GenerateMap fill the raw, marker and final maps in
 * that order. DrawInfoPanel follows, because the panel's place and size depend on the final map's
 * height. Paint puts the finished layers together and copies them to the window. The scroll set
 * while drawing the selection reaches both Paint and the touch regions through MapOffset, which
 * keeps circles and click areas together.
 */
#include "views/nb_console_view_earthquake_map.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "core/auto_lock.h"
#include "core/date_time.h"
#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/option_store.h"
#include "core/string_ids.h"
#include "core/update_options.h"
#include "core/view_settings.h"
#include "graphics/icon_set_options.h"
#include "graphics/my_font.h"
#include "graphics/resource_ids.h"
#include "graphics/resource_library.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/gdi/scoped_gdi.h"
#include "platform/imaging/nbimg.h"
#include "platform/sys/system_time.h"
#include "platform/win/winuser.h"
#include "views/earthquake_map_geometry.h"
#include "views/earthquake_map_picture.h"
#include "views/earthquake_texts.h"
#include "views/nb_console_view_composite.h"
#include "weatherdata/earthquake_list.h"
#include "weatherdata/location_list.h"

namespace {

// The pixel sizes here go through ScaleX or ScaleY where they are used, except kPanelTextLeftPx,
// which is taken as it is when the display is not high DPI.
constexpr int kPanelPx = 46;
constexpr int kPanelMarginPx = 20;
constexpr int kPanelIconXPx = 10;
constexpr int kPanelIconYPx = 11;
constexpr int kPanelTextLeftPx = 20;
constexpr int kPanelTextLeftHighDpiPx = 16;
constexpr int kPanelTextInsetPx = 2;
constexpr int kPanelFontCode = -9;
constexpr double kPanelLineStep = 1.3;
constexpr int kPanelLines = 4;
constexpr COLORREF kSelectionColour = RGB(255, 0, 0);

// On failure *to keeps what it held, so a caller sees a missing layer and the next GenerateCache
// tries again. The copy has the source's size, which in zoom mode is twice the map's size on the
// view.
bool CopyLayer(const TMyHdc* from, std::unique_ptr<TMyHdc>* to, HDC reference) {
  if (from == nullptr || !from->IsValid()) return false;
  auto copy = std::make_unique<TMyHdc>();
  if (!copy->Create(reference, from->width, from->height)) return false;
  BitBlt(copy->hdc, 0, 0, from->width, from->height, from->hdc, 0, 0, SRCCOPY);
  *to = std::move(copy);
  return true;
}

// The rows just above y, 1 px high.
void DrawPanelSeparator(HDC hdc, int y, int left, int right) {
  const RECT line{left, y - ScaleY(1), right, y};
  plat::ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(GetSysColor(COLOR_GRAYTEXT)));
  FillRect(hdc, &line, brush.Get());
}

// The height of a line of the DC's font, as DrawText lays it out.
int TextHeight(HDC hdc) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(hdc, &metrics);
  return metrics.tmHeight;
}

// The fallback keeps titles and labels readable when the language resources lack the string.
CSharedString Text(UINT id, const wchar_t* fallback) {
  CSharedString text;
  if (!LoadStringResToString(id, text)) text = fallback;
  return text;
}

// Draws the weather icon of the location's record for now, centred on (x, y); false when it has
// none.
bool DrawLocationIcon(HDC hdc, int x, int y, CWeatherForecast* location, const SYSTEMTIME& now) {
  CWeatherRecord* record = GetWeatherRecordAt(location, now);
  // A negative icon code means the record has no icon to show, so it is treated like a missing
  // record.
  if (record == nullptr || record->iconCode < 0) return false;
  CSelectedIconAttributes* set = GetIconSet(g_viewSettings.BXEarthquakeMapSelectedIcons);
  if (set == nullptr) return false;
  return set->DisplayIcon(hdc, x, y, record->iconCode, location->IsDaytime(&now), true, nullptr, true,
                          record->windDirection, &record->wind);
}

}  // namespace

// Within a destructor the virtual calls in Reset stay in this class, so its own SetDirty runs and
// the bitmaps are dropped under the lock.
CNBConsoleViewEarthquakeMap::~CNBConsoleViewEarthquakeMap() {
  Reset(kChangeEverything);
  touchRegions.Clear();
}

// The zoom bit may stay set while ExpireEarthquakes is 0; without quakes there is nothing to
// centre on, so the map is then shown at normal size.
bool CNBConsoleViewEarthquakeMap::Zoomed() const {
  return (g_viewSettings.BXViewSettings & kViewOptionEarthquakeZoom) != 0 &&
         g_updateOptions.ExpireEarthquakes.load() != 0;
}

bool CNBConsoleViewEarthquakeMap::PanelWanted() const {
  return g_updateOptions.ExpireEarthquakes.load() != 0 &&
         (g_viewSettings.BXViewSettings & kViewOptionEarthquakeHidePanel) == 0;
}

// The comparison is strict: with an unscaled panel of 46 px, a 400 px map needs a view of at least
// 447 px, and at 446 the panel goes over the map. In zoom mode the doubled bitmap's height counts.
// Without a final map the answer is false.
bool CNBConsoleViewEarthquakeMap::PanelFitsBelow(int viewHeight) const {
  return finalMap != nullptr && finalMap->height + ScaleY(kPanelPx) < viewHeight;
}

bool CNBConsoleViewEarthquakeMap::RawMapKey::operator==(const RawMapKey& other) const {
  // SYSTEMTIME is eight 16-bit fields without padding, so comparing its bytes compares its values.
  return source == other.source && std::memcmp(&written, &other.written, sizeof(written)) == 0 &&
         choice == other.choice && highResolution == other.highResolution && zoom == other.zoom &&
         landscape == other.landscape && viewWidth == other.viewWidth && viewHeight == other.viewHeight;
}

// Has to read the same settings as MakeRawMap does when it loads and scales the picture. A new
// setting that changes the raw map's pixels must be added here and to operator==, or an outdated
// map would be taken back.
CNBConsoleViewEarthquakeMap::RawMapKey CNBConsoleViewEarthquakeMap::CurrentRawMapKey() const {
  RawMapKey key;
  key.choice = g_viewSettings.BXEarthquakeMapSelectedMap;
  key.highResolution = g_isHighDpi || Zoomed();
  key.source = FirstEarthquakeMapSource(key.choice, key.highResolution, &key.written);
  key.zoom = Zoomed();
  key.landscape = landscape;
  key.viewWidth = cacheWidth;
  key.viewHeight = cacheHeight;
  return key;
}

void CNBConsoleViewEarthquakeMap::KeepRawMap() {
  // After a first drop rawMap is empty; without this test a second Reset before the next build
  // would overwrite the kept map with nothing.
  if (!rawMap) return;
  keptRawMap = std::move(rawMap);
  keptKey = rawMapKey;
  keptMapWidth = mapWidth;
  keptMapHeight = mapHeight;
  keptPictureMap = pictureMap;
}

void CNBConsoleViewEarthquakeMap::DropBitmaps() {
  composed.reset();
  KeepRawMap();
  finalMap.reset();
  markerMap.reset();
  infoPanel.reset();
  background.reset();
}

// Leaves markerMap in place, yet it is not reused: with rawMap gone, GenerateMap has to call
// MakeRawMap, which drops the marker map first. Unlike Reset, this does not ask for the quake list
// and calibration to be read again.
void CNBConsoleViewEarthquakeMap::DropMaps() {
  CAutoLock guard(lock);
  KeepRawMap();
  finalMap.reset();
  infoPanel.reset();
}

void CNBConsoleViewEarthquakeMap::Reset(int reason) {
  SetDirty(true, reason);
  // The flag decides, not the reason: a reason that SetDirty ignores still drops the bitmaps when
  // an earlier change has left the view dirty.
  if (!IsDirty()) return;
  // GenerateCache calls Reset with this lock already held, so the lock must allow the same thread
  // to enter it again.
  CAutoLock guard(lock);
  DropBitmaps();
  reloadPending = true;
}

void CNBConsoleViewEarthquakeMap::ReleaseCaches() {
  ReleaseCachesByReset();
  CAutoLock guard(lock);
  // Has to come last, since dropping the bitmaps moves the raw map into keptRawMap instead of
  // freeing it.
  keptRawMap.reset();
}

void CNBConsoleViewEarthquakeMap::SetDirty(bool value, int reason) {
  // Clearing ignores the reason; a reason matters just for setting the flag.
  if (!value) {
    dirty.store(false);
    return;
  }
  switch (reason) {
    case kChangeEverything:
    case kChangeEverythingOwn:
    case kChangeEarthquakes:
    case kChangeAllLocationsData:
      dirty.store(true);
      break;
    case kChangeImagesAndMaps:
      // New image files can change the picture only while the downloaded map is chosen; the other
      // choices keep their caches.
      if (g_viewSettings.BXEarthquakeMapSelectedMap == kEarthquakeMapDownloaded) dirty.store(true);
      break;
    default:
      break;
  }
}

bool CNBConsoleViewEarthquakeMap::GetTitle(int, CSharedString& title, CSharedString& subtitle,
                                           bool& titleShowsTime, int& iconIndex, CSharedString& iconFile,
                                           int& rightIconIndex) {
  title = Text(IDS_EQ_TITLE, L"Earthquakes");
  subtitle = Text(IDS_EQ_MAP, L"Earthquake map");
  titleShowsTime = false;
  iconIndex = kEarthquakeIconId;
  iconFile.Release();
  rightIconIndex = -1;
  return true;
}

bool CNBConsoleViewEarthquakeMap::GetTabLabel(CSharedString& label) {
  label = Text(IDS_TAB_EARTHQUAKES, L"Quakes");
  return true;
}

bool CNBConsoleViewEarthquakeMap::GetTabIconId(int& id) {
  id = kEarthquakeIconId;
  return true;
}

bool CNBConsoleViewEarthquakeMap::HasIconSetChoice(int) {
  return (g_viewSettings.BXViewSettings & kViewOptionEarthquakeLocations) != 0;
}

int CNBConsoleViewEarthquakeMap::GetIconSet(int) { return g_viewSettings.BXEarthquakeMapSelectedIcons; }

void CNBConsoleViewEarthquakeMap::SetIconSet(int, int sizeClass) {
  g_viewSettings.BXEarthquakeMapSelectedIcons = sizeClass;
  WriteOptionDword(NB_REG_KEY_BREVIX, L"BXEarthquakeMapSelectedIcons", static_cast<DWORD>(sizeClass));
}

// The map is worth showing without any location or quake, so the view never reports itself empty.
bool CNBConsoleViewEarthquakeMap::HasContent(CWeatherForecast*, int) { return true; }

POINT CNBConsoleViewEarthquakeMap::ProjectLatLon(double longitudeWest, double latitude,
                                                 const RECT& rect) const {
  // The picture loaded may belong to another map than the chosen one, so its own calibration comes
  // first; the choice serves until a picture is loaded. An index outside the calibration table
  // falls back to 0, which keeps the array access in range.
  const int map = pictureMap >= 0 ? pictureMap : g_viewSettings.BXEarthquakeMapSelectedMap;
  const int index = map >= 0 && map < CBXViewSettings::kMapCount ? map : 0;
  return ::ProjectLatLon(g_viewSettings.calibration[index], longitudeWest, latitude, rect);
}

bool CNBConsoleViewEarthquakeMap::SelectedQuake(CEarthquake* quake) const {
  // Hands out a copy, so the caller can go on using the quake after the list has changed. An index
  // the list cannot serve counts as no selection.
  return g_earthquakes.CopyAt(selected, quake) && !quake->IsInvalid();
}

// Returns false at the end of the list and leaves the item on a usable index: from 0 it stays 0,
// from 5 it goes to 4.
bool CNBConsoleViewEarthquakeMap::NavigateUp(int* item, int) {
  const int next = *item - 1;
  if (next < 0) {
    *item = 0;
    return false;
  }
  *item = next;
  return true;
}

bool CNBConsoleViewEarthquakeMap::NavigateDown(int* item, int) {
  const int count = g_earthquakes.GetCount();
  const int next = *item + 1;
  // With 3 quakes, item 2 stays at 2 and the result is false. With an empty list count - 1 is -1,
  // which the clamp turns into 0.
  if (next >= count) {
    *item = std::max(0, count - 1);
    return false;
  }
  *item = next;
  return true;
}

// The list sub-view on the same quake; location byte 0 selects the first location.
bool CNBConsoleViewEarthquakeMap::Action(HWND window, int*) {
  PostTabChange(window, 0x600, PackCompositeItem(1, selected));
  return true;
}

void CNBConsoleViewEarthquakeMap::GenerateCache(HINSTANCE, HWND, HDC dc, const RECT& rect, int* item,
                                                bool landscapeFlag, CWeatherForecast** locations, int count,
                                                CTouchRegionList* touchList) {
  CAutoLock guard(lock);
  // Reset must run before the new size is stored and before reloadPending is tested, because it
  // sets that flag and so makes this same call read the list again.
  if (SizeChanged(rect) || IsDirty()) {
    Reset(kChangeEverything);
    cacheWidth = rect.right - rect.left;
    cacheHeight = rect.bottom - rect.top;
  }
  landscape = landscapeFlag;
  generatedRect = rect;
  const POINT offset = MapOffset();
  if (reloadPending) {
    g_viewSettings.LoadEarthquakeMapCalibration();
    LoadEarthquakes();
    reloadPending = false;
  }
  const int quakeCount = g_earthquakes.GetCount();
  if (*item != selected) {
    // The inner min uses the last index, which is -1 for an empty list; the outer max brings that
    // back to 0.
    selected = std::max(0, std::min(*item, quakeCount - 1));
    // The marker map stays, so moving to another quake costs one bitmap copy, the red cross and a
    // new panel.
    finalMap.reset();
    infoPanel.reset();
  } else if (composed && finalMap && background && (infoPanel || !PanelWanted())) {
    // The origin and scroll have not changed since the layers were built, so the offset taken at
    // the top is still right.
    if (touchList != nullptr) touchList->Append(&touchRegions, &offset);
    return;
  }
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  if (!background) {
    background = std::make_unique<TMyHdc>();
    if (background->Create(dc, cacheWidth, cacheHeight, true, RGB(255, 255, 255))) {
      SetBkMode(background->hdc, TRANSPARENT);
    } else {
      background.reset();
    }
  }
  if (!finalMap) GenerateMap(dc, locations, count);
  DrawInfoPanel(dc, locations, count);
  if (touchList != nullptr) {
    // Building the map can move the origin and the scroll, so the offset has to be taken anew; the
    // one from the top of the method may belong to the former selection.
    const POINT placed = MapOffset();
    touchList->Append(&touchRegions, &placed);
  }
  SetDirty(false, kChangeEverythingOwn);
  SetCursor(previous);
}

bool CNBConsoleViewEarthquakeMap::MakeRawMap(HDC dc) {
  // The marker map is a copy of the old raw map and must not outlive it, whether the new one is
  // taken back or decoded.
  markerMap.reset();
  rawMapKey = CurrentRawMapKey();
  if (keptRawMap && keptKey == rawMapKey) {
    rawMap = std::move(keptRawMap);
    mapWidth = keptMapWidth;
    mapHeight = keptMapHeight;
    pictureMap = keptPictureMap;
    return true;
  }
  // Freed before the picture is decoded, so that the old and the new large bitmap are not held at
  // the same time.
  keptRawMap.reset();
  CxImage picture;
  pictureMap = LoadEarthquakeMapPicture(g_viewSettings.BXEarthquakeMapSelectedMap, g_isHighDpi || Zoomed(),
                                        &picture, nullptr);
  if (pictureMap < 0) return false;
  const int pictureWidth = static_cast<int>(picture.GetWidth());
  const int pictureHeight = static_cast<int>(picture.GetHeight());
  if (pictureWidth <= 0 || pictureHeight <= 0) return false;
  int width = pictureWidth;
  int height = pictureHeight;
  if (cacheHeight != pictureHeight) {
    height = cacheHeight;
    // The map takes the view's height and keeps the picture's proportions: a 2000 x 1000 picture
    // in an 800 x 600 landscape view becomes 1200 x 600, wider than the view. The 64-bit product
    // keeps the multiplication from overflowing.
    width = static_cast<int>(static_cast<long long>(cacheHeight) * pictureWidth / pictureHeight);
    // In portrait the width limits instead: a 1000 x 500 picture in a 400 x 600 view would be 1200
    // wide, so it becomes 400 x 200, leaving room below for the panel.
    if (!landscape && width > cacheWidth) {
      width = cacheWidth;
      height = static_cast<int>(static_cast<long long>(cacheWidth) * pictureHeight / pictureWidth);
    }
  }
  mapWidth = std::max(1, width);
  mapHeight = std::max(1, height);
  // mapWidth and mapHeight stay the unzoomed size, which the origin is worked out from; the bitmap
  // alone is doubled.
  const int factor = Zoomed() ? 2 : 1;
  const int rawWidth = mapWidth * factor;
  const int rawHeight = mapHeight * factor;
  if (rawWidth != pictureWidth || rawHeight != pictureHeight) picture.Resample(rawWidth, rawHeight);
  auto raw = std::make_unique<TMyHdc>();
  if (!raw->Create(dc, rawWidth, rawHeight, true, RGB(255, 255, 255))) return false;
  picture.Blt(raw->hdc, 0, 0);
  rawMap = std::move(raw);
  return true;
}

void CNBConsoleViewEarthquakeMap::GenerateMap(HDC dc, CWeatherForecast** locations, int count) {
  // Without a picture finalMap stays null; DrawInfoPanel and Paint test for that.
  if (!rawMap && !MakeRawMap(dc)) return;
  if (!markerMap) {
    if (!CopyLayer(rawMap.get(), &markerMap, dc)) return;
    // The regions are filled by DrawQuakes along with the circles, so both are renewed together;
    // keeping the old ones would leave clicks on circles that are gone.
    touchRegions.Clear();
    // Centres the map. The result is negative when the map is wider than the view: 800 / 2 - 1200
    // / 2 = -200, which cuts 200 px off both sides.
    originX = cacheWidth / 2 - mapWidth / 2;
    originY = 0;
    const RECT bitmapRect{0, 0, markerMap->width, markerMap->height};
    HDC hdc = markerMap->hdc;
    // Declared before the selections below, so it is destroyed after them; GDI must not delete a
    // pen that is still selected into a DC.
    plat::ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    plat::SelectedObject withPen(hdc, pen.Get());
    plat::SelectedObject withBrush(hdc, GetStockObject(HOLLOW_BRUSH));
    if ((g_viewSettings.BXViewSettings & kViewOptionEarthquakeLocations) != 0)
      DrawLocations(hdc, bitmapRect, locations, count);
    if (g_updateOptions.ExpireEarthquakes.load() != 0) DrawQuakes(hdc, bitmapRect);
  }
  if (!CopyLayer(markerMap.get(), &finalMap, dc)) return;
  DrawSelection(finalMap->hdc, RECT{0, 0, finalMap->width, finalMap->height});
  // Needs the new finalMap, whose height decides where the panel goes, and the marker and scroll
  // just set by DrawSelection.
  KeepMarkerAbovePanel();
}

void CNBConsoleViewEarthquakeMap::DrawLocations(HDC hdc, const RECT& rect, CWeatherForecast** locations,
                                                int count) {
  if (locations == nullptr) return;
  const int home = GetHomeCityIndex();
  SYSTEMTIME now{};
  GetSystemTime(&now);
  for (int i = 0; i < count; ++i) {
    CWeatherForecast* location = locations[i];
    // The home location counts as auto-updating.
    if (location == nullptr || !(location->AutoUpdate || i == home) || !location->HasPosition()) continue;
    const POINT at = ProjectLatLon(location->Longitude, location->Latitude, rect);
    DrawLocationIcon(hdc, at.x, at.y, location, now);
  }
}

void CNBConsoleViewEarthquakeMap::DrawQuakes(HDC hdc, const RECT& rect) {
  const bool zoom = Zoomed();
  const int height = rect.bottom - rect.top;
  CEarthquakeListReader reader(g_earthquakes);
  for (int i = 0; i < reader.GetCount(); ++i) {
    const CEarthquake* quake = reader.GetAt(i);
    // Invalid entries are passed over but still count in i, so the items packed below remain true
    // list indices.
    if (quake == nullptr || quake->IsInvalid()) continue;
    const POINT at = ProjectLatLon(quake->longitude, quake->latitude, rect);
    // Quakes clamped onto the top or bottom edge lie off the picture.
    if (at.y <= rect.top || at.y >= rect.top + height) continue;
    const int radius = QuakeRadius(quake->magnitude, zoom, rect.right - rect.left);
    Ellipse(hdc, at.x - radius, at.y - radius, at.x + radius, at.y + radius);
    // Stores two items for the same quake, one for sub-view 0, this map, and one for sub-view 1,
    // the list. The position is without origin and scroll, which GenerateCache adds when it hands
    // the regions over.
    touchRegions.AddPoint(generatedRect.left + at.x, generatedRect.top + at.y, PackCompositeItem(0, i),
                          PackCompositeItem(1, i));
  }
}

void CNBConsoleViewEarthquakeMap::DrawSelection(HDC hdc, const RECT& rect) {
  // Cleared before the early returns, so that losing the selection also undoes its scroll. (0, 0)
  // can stand for no marker because the edge test below lets no marker through at y = 0.
  markerX = markerY = 0;
  scrollX = scrollY = 0;
  CEarthquake quake;
  if (g_updateOptions.ExpireEarthquakes.load() == 0 || !SelectedQuake(&quake)) return;
  const POINT at = ProjectLatLon(quake.longitude, quake.latitude, rect);
  if (at.y <= rect.top || at.y >= rect.bottom) return;
  const int radius = QuakeRadius(quake.magnitude, Zoomed(), rect.right - rect.left);
  const int arm = SelectionCrossArm(radius);
  plat::ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, kSelectionColour));
  plat::SelectedObject withPen(hdc, pen.Get());
  plat::SelectedObject withBrush(hdc, GetStockObject(HOLLOW_BRUSH));
  MoveToEx(hdc, at.x, at.y - arm, nullptr);
  LineTo(hdc, at.x, at.y + arm);
  MoveToEx(hdc, at.x - arm, at.y, nullptr);
  LineTo(hdc, at.x + arm, at.y);
  Ellipse(hdc, at.x - radius, at.y - radius, at.x + radius, at.y + radius);
  markerX = at.x;
  markerY = at.y;
  if (Zoomed()) {
    // A quarter of the doubled bitmap is half the unzoomed map, so the marker lands in the middle.
    // With an 800 px wide map in a 1000 px view the origin is 100 and the bitmap 1600; a marker at
    // 1200 gives scroll 1200 - 400 = 800 and shows at 100 - 800 + 1200 = 500.
    scrollX = markerX - rawMap->width / 4;
    scrollY = markerY - rawMap->height / 4;
  }
}

// Over the map's lower edge the panel would hide a marker in its lower part: the map moves up so
// that the marker stays 20 px above the panel. The marker's place is taken where it is shown,
// which in zoom mode is not its place on the doubled bitmap.
void CNBConsoleViewEarthquakeMap::KeepMarkerAbovePanel() {
  if (!PanelWanted() || PanelFitsBelow(cacheHeight) || (markerX == 0 && markerY == 0)) return;
  // Unscaled, a 400 px high view gives 400 - 20 - 46 = 334. A marker shown at 380 adds 46 to
  // scrollY and then shows at 334; one shown higher than the limit is left alone.
  const int limit = cacheHeight - ScaleY(kPanelMarginPx) - ScaleY(kPanelPx);
  const int shown = originY - scrollY + markerY;
  if (limit < shown) scrollY += shown - limit;
}

void CNBConsoleViewEarthquakeMap::DrawInfoPanel(HDC dc, CWeatherForecast** locations, int count) {
  if (!finalMap || infoPanel || !PanelWanted()) return;
  panelBelowMap = PanelFitsBelow(cacheHeight);
  const int width = panelBelowMap ? finalMap->width : cacheWidth;
  const int height = panelBelowMap ? cacheHeight - finalMap->height : ScaleY(kPanelPx);
  auto panel = std::make_unique<TMyHdc>();
  if (!panel->Create(dc, width, height, true, RGB(255, 255, 255))) return;
  HDC hdc = panel->hdc;
  SetBkMode(hdc, TRANSPARENT);
  DrawPanelSeparator(hdc, ScaleY(1), 0, width);
  // Paint leaves out the panel's last scaled pixel row, so at scale 1 this line is the lowest row
  // that shows.
  DrawPanelSeparator(hdc, height - 1, 0, width);
  DrawResourceImage(hdc, ScaleX(kPanelIconXPx), ScaleY(kPanelIconYPx), IDR_EARTHQUAKE_PANEL, false);
  // Stored before the text is drawn, so without a valid quake an empty panel remains and is not
  // built again on each call. The hdc stays good, since the move changes the owner and not the
  // object.
  infoPanel = std::move(panel);

  CEarthquake quake;
  if (!SelectedQuake(&quake)) return;
  TMyFont font(hdc, kPanelFontCode, FW_NORMAL);
  const COLORREF previousColour = SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  const int left =
      (g_isHighDpi ? ScaleX(kPanelTextLeftHighDpiPx) : kPanelTextLeftPx) + ScaleX(kPanelTextInsetPx);
  const int right = width - ScaleX(kPanelTextInsetPx);
  // Four lines 1.3 line heights apart, closer where the panel is too low for that.
  const int top = ScaleY(kPanelTextInsetPx);
  // Four lines have three gaps. With a 46 px panel and 12 px text, (46 - 1 - 2 - 12) / 3 = 10, so
  // the last line starts at 32 and ends at 44, inside the panel.
  const int room = (height - ScaleY(1) - top - TextHeight(hdc)) / (kPanelLines - 1);
  const int step = std::max(1, std::min(static_cast<int>(kPanelLineStep * font.lineHeight), room));
  RECT line{left, top, right, height};
  auto nextLine = [&line, step] { line.top += step; };

  DrawTextW(hdc, quake.region, -1, &line, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  nextLine();
  wchar_t when[64];
  FormatUtcDateTime(&quake.time, when, 64, 10);
  // Shares the line with the magnitude: the time is aligned right, the magnitude left.
  DrawTextW(hdc, when, -1, &line, DT_SINGLELINE | DT_RIGHT | DT_NOPREFIX);
  DrawTextW(hdc, FormatQuakeMagnitudeLine(quake.magnitude), -1, &line, DT_SINGLELINE | DT_NOPREFIX);
  nextLine();
  DrawTextW(hdc, FormatQuakePositionLine(quake), -1, &line, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  nextLine();
  DrawNearestLine(hdc, quake, line, locations, count);
  SetTextColor(hdc, previousColour);
}

void CNBConsoleViewEarthquakeMap::DrawNearestLine(HDC hdc, const CEarthquake& quake, const RECT& line,
                                                  CWeatherForecast** locations, int count) {
  const int home = GetHomeCityIndex();
  const NearestLocation nearest = FindNearestLocation(quake, locations, count, home);
  bool placeLine = false;
  const CSharedString text = FormatQuakeNearestLine(quake, nearest, locations, count, &placeLine);
  if (text.IsEmpty()) return;
  RECT textRect = line;
  // The leading :: is needed because the member GetIconSet hides the global function of that name.
  CSelectedIconAttributes* set = ::GetIconSet(g_viewSettings.BXEarthquakeMapSelectedIcons);
  const int iconSize = set != nullptr ? set->GetSize() : 0;
  if (placeLine && locations != nullptr) {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    for (int i = 0; i < count; ++i) {
      CWeatherForecast* location = locations[i];
      if (location == nullptr || !(location->AutoUpdate || i == home) || !location->HasPosition() ||
          location->CityCode.IsEmpty() || std::wcsstr(quake.nearestPlaceCode, location->CityCode) == nullptr)
        continue;
      const int centreY = line.top + (line.bottom - line.top) / 2;
      if (DrawLocationIcon(hdc, line.right - iconSize, centreY, location, now))
        textRect.right = line.right - 2 * iconSize;
      break;
    }
  }
  DrawTextW(hdc, text, -1, &textRect, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void CNBConsoleViewEarthquakeMap::Paint(HINSTANCE, HWND, HDC dc, const RECT& rect, int) {
  CAutoLock guard(lock);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // Made anew when the size differs. Since GenerateCache tests composed, its absence after a Reset
  // also keeps the short way out closed until the next Paint.
  if (!composed || composed->width != width || composed->height != height) {
    auto screen = std::make_unique<TMyHdc>();
    if (!screen->Create(dc, width, height, true, RGB(255, 255, 255))) return;
    composed = std::move(screen);
  }
  HDC hdc = composed->hdc;
  if (background) BitBlt(hdc, 0, 0, background->width, background->height, background->hdc, 0, 0, SRCCOPY);
  if (finalMap) {
    const POINT at = MapOffset();
    BitBlt(hdc, at.x, at.y, finalMap->width, finalMap->height, finalMap->hdc, 0, 0, SRCCOPY);
    // Zoomed in on a quake near an edge, the world goes on round past it instead of ending in white.
    if (Zoomed() && at.x > 0)
      BitBlt(hdc, at.x - finalMap->width, at.y, finalMap->width, finalMap->height, finalMap->hdc, 0, 0,
             SRCCOPY);
    if (Zoomed() && at.x + finalMap->width < width)
      BitBlt(hdc, at.x + finalMap->width, at.y, finalMap->width, finalMap->height, finalMap->hdc, 0, 0,
             SRCCOPY);
  }
  if (PanelWanted() && infoPanel) {
    // Over the map the panel ends at the view's bottom: for 400 and 46 px at scale 1 it starts at
    // 355, and the 45 rows copied fill up to 399.
    const int y = panelBelowMap && finalMap ? finalMap->height : height - infoPanel->height + ScaleY(1);
    BitBlt(hdc, 0, y, infoPanel->width, infoPanel->height - ScaleY(1), infoPanel->hdc, 0, 0, SRCCOPY);
  }
  // The window gets one finished picture, so the single layers are never seen being drawn one
  // after another.
  BitBlt(dc, rect.left, rect.top, width, height, hdc, 0, 0, SRCCOPY);
}
