// The METAR map's cache: GenerateCache (station arrays, map, label layout), GenerateMap
// (background, calibration, home marker, stations) and Paint (composition of the layers).
#include <algorithm>
#include <cmath>

#include "core/auto_lock.h"
#include "core/connection_state.h"
#include "core/debug_log.h"
#include "core/gps_options.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/registry_access.h"
#include "core/view_settings.h"
#include "graphics/icon_set_options.h"
#include "graphics/image_file_drawing.h"
#include "graphics/resource_ids.h"
#include "graphics/resource_library.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/gdi/scoped_gdi.h"
#include "platform/imaging/nbimg.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wformat.h"
#include "views/metar_map_view.h"
#include "views/metar_view_options.h"
#include "views/wait_cursor.h"
#include "weatherdata/location_list.h"
#include "weatherdata/weather_forecast.h"

namespace {

constexpr int kMaxLayoutSteps = 200;
constexpr int kCrossArmPx = 30;
constexpr int kStationCirclePx = 10;
// The drawn house's width; the least room kept for the home marker.
constexpr int kHomeMarkerPx = 24;
constexpr int kNoSkyBandPx = 20;
// A COLORREF keeps blue in its high byte, so 0xF1E0A5 is red 165, green 224, blue 241.
constexpr COLORREF kSkyFillDay = 0xF1E0A5;
constexpr COLORREF kSkyFillNight = 0xA07E08;
// Share of the span added on each side of the stations' box, so that no station sits on the
// picture's edge: latitudes 46 to 48 become 45.8 to 48.2.
constexpr double kBoxMargin = 0.1;
// Fewer source pixels than this across the stations' box make no picture worth showing.
constexpr int kMinCropPixels = 24;
// Label pictures kept beyond one per station: the selected forms of the last few selections.
constexpr size_t kSpareLabelPictures = 8;

using LatLongBox = MetarLatLongBox;

// In the order least latitude, greatest latitude, least longitude, greatest longitude. It is wider
// than real coordinates, so it stands for "no limit" until a calibration or the stations give a
// narrower box.
constexpr LatLongBox kDefaultMapBox{-180.0, 180.0, -360.0, 360.0};

void DrawLine(HDC dc, int x1, int y1, int x2, int y2) {
  const POINT points[2] = {{x1, y1}, {x2, y2}};
  Polyline(dc, points, 2);
}

// The selection is declared after the pen and therefore ends before it; GDI does not delete a pen
// that is still selected into a device context.
void DrawCross(HDC dc, POINT at, COLORREF colour) {
  plat::ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, ScaleX(1), colour));
  plat::SelectedObject withPen(dc, pen.Get());
  DrawLine(dc, at.x - ScaleX(kCrossArmPx), at.y, at.x + ScaleX(kCrossArmPx), at.y);
  DrawLine(dc, at.x, at.y - ScaleY(kCrossArmPx), at.x, at.y + ScaleY(kCrossArmPx));
}

// Last resort of DrawHomeMarker when neither an icon file nor the resource could be drawn. The
// roof reaches 12 units to either side of the point, which is the 24 of kHomeMarkerPx.
void DrawHouse(HDC dc, POINT at) {
  plat::ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, ScaleX(1), RGB(0, 255, 0)));
  plat::SelectedObject withPen(dc, pen.Get());
  const POINT walls[4] = {{at.x - ScaleX(8), at.y - ScaleY(5)},
                          {at.x - ScaleX(8), at.y + ScaleY(8)},
                          {at.x + ScaleX(8), at.y + ScaleY(8)},
                          {at.x + ScaleX(8), at.y - ScaleY(5)}};
  Polyline(dc, walls, 4);
  const POINT roof[3] = {{at.x - ScaleX(12), at.y - ScaleY(2)},
                         {at.x, at.y - ScaleY(10)},
                         {at.x + ScaleX(12), at.y - ScaleY(2)}};
  Polyline(dc, roof, 3);
}

bool HasPixels(const CNBMapImage* map) {
  return map != nullptr && map->GetImage() && map->GetImage()->IsValid();
}

// Copies the whole of source onto target at (x, y).
void CopyLayer(const TMyHdc& target, int x, int y, const TMyHdc& source) {
  // With either side invalid the target stays as it is. Paint relies on this when the map picture
  // could not be made.
  if (target.IsValid() && source.IsValid())
    BitBlt(target.hdc, x, y, source.width, source.height, source.hdc, 0, 0, SRCCOPY);
}

}  // namespace

// Station arrays. Only the location's stations that exist now are made; the arrays keep that count.
void CNBConsoleViewMetarMap::MakeStationArrays(HDC dc) {
  if (locationData == nullptr) return;
  // stationCount is set only here, together with the label array, and the other arrays take their
  // length from it. A changed count in the location is therefore not seen until FreeStationArrays
  // has dropped them all.
  if (!labelBitmaps) {
    stationCount = std::max(locationData->stationCount, 0);
    // The trailing parentheses set every pointer to null, so an entry without a picture can be
    // deleted and tested like the others. A failed allocation leaves labelBitmaps null, and the
    // loop below does not run.
    labelBitmaps.reset(new (std::nothrow) TMyHdc*[static_cast<size_t>(stationCount)]());
    for (int i = 0; labelBitmaps && i < stationCount; ++i) MakeStationLabel(dc, &labelBitmaps[i], i);
    // With 12 stations the limit is 20 pictures.
    labelPictures.Trim(static_cast<size_t>(stationCount) + kSpareLabelPictures);
  }
  // The rectangles start as zeros. A station that PlotStation leaves out because it is off the map
  // keeps an empty one, and its label then starts at centre 0, which Paint takes as not placed.
  if (!stationRects) stationRects.reset(new (std::nothrow) RECT[static_cast<size_t>(stationCount)]());
  if (!stationPoints) stationPoints.reset(new (std::nothrow) POINT[static_cast<size_t>(stationCount)]());
}

// The array holds plain pointers, so each label has to be deleted before the array goes, and
// stationCount must still be the count it was allocated with. Reset calls this with the lock
// already held, so the lock has to allow the same thread in twice.
void CNBConsoleViewMetarMap::FreeStationArrays() {
  CAutoLock guard(lock);
  if (labelBitmaps) {
    for (int i = 0; i < stationCount; ++i) delete labelBitmaps[i];
  }
  labelBitmaps.reset();
  labelCentreX.reset();
  labelCentreY.reset();
  stationPoints.reset();
  stationRects.reset();
  stationCount = 0;
}

// Clamps the item into the location's stations: with 5 stations, 7 becomes 4 and -3 becomes 0.
// Without stations the result is 0, and the loop below then skips it because stationCount is 0.
void CNBConsoleViewMetarMap::MoveSelection(HDC dc, int item) {
  const int count = locationData != nullptr ? locationData->stationCount : 0;
  if (item > count - 1) item = count - 1;
  if (item < 0) item = 0;
  const int previous = selectedStation;
  // Set before the labels are made: MakeStationLabel is not told which station is selected.
  selectedStation = item;
  if (!labelBitmaps) return;
  // Both labels are made again, since a selected label looks different from the others and the
  // previous one has to lose that look.
  for (int station : {item, previous}) {
    if (station < 0 || station >= stationCount) continue;
    MakeStationLabel(dc, &labelBitmaps[station], station);
  }
}

void CNBConsoleViewMetarMap::GenerateCache(HINSTANCE, HWND, HDC dc, const RECT& rect, int* item, bool,
                                           CWeatherForecast** locations, int count, CTouchRegionList*) {
  // The locks are taken in the order g_csLocations, the view's lock, the location's dataLock.
  // Taking them in another order elsewhere can deadlock with this method.
  CAutoLock locationList(g_csLocations);
  CAutoLock guard(lock);
  // A cache that is merely dirty keeps these pictures and the remembered layout for its rebuild; a
  // new size makes them useless.
  if (SizeChanged(rect)) {
    labelPictures.Clear();
    skyPicture.Clear();
    layoutMemo.Clear();
  }
  if (SizeChanged(rect) || IsDirty()) {
    Reset(kChangeEverything);
    // The size has to be stored before GenerateMap runs, which creates the map picture from these
    // two members.
    cacheWidth = rect.right - rect.left;
    cacheHeight = rect.bottom - rect.top;
  }
  // Only the first location of the list is shown.
  CWeatherForecast* location = locations != nullptr && count > 0 ? locations[0] : nullptr;
  // Reloaded while another tab was shown: its stations and maps may have gone.
  if (location != nullptr && location == locationData && location->GetLoadCount() != generatedLoadCount)
    Reset(kChangeEverything);
  if (location != locationData) {
    // Must come before Reset and before locationData changes: Reset frees the label centres and
    // clears mapInUse, and the positions belong under the old location's key.
    if (locationData != nullptr) SaveState();
    Reset(kChangeEverything);
    locationData = location;
    locationIndex = location != nullptr ? location->listIndex : -1;
    if (locationData == nullptr) return;
    // A newly shown location brings its own active station, which the code below then takes as the
    // selection.
    if (item != nullptr) *item = locationData->ActiveICAOStation;
  }
  int selection = item != nullptr ? *item : 0;
  if (selection != selectedStation) {
    builtInMap.Reset();
    // After a change of location the labels are gone, so this only stores the index;
    // MakeStationArrays makes the labels later with the selection already known. The clamped index
    // goes back to the caller.
    MoveSelection(dc, selection);
    if (item != nullptr) *item = selectedStation;
  }
  if (mapInUse != nullptr && backgroundIndex >= 0 && !IsLiveMap(mapInUse)) {
    mapBitmap.Release();
    backgroundBitmap.Release();
    mapInUse = nullptr;
  }
  // The back buffer is created in Paint, so between a rebuild and the next Paint this test fails
  // and the steps below run again. They are cheap then: the map picture, the arrays and the layout
  // are each kept if they exist.
  if (backBuffer.IsValid() && mapBitmap.IsValid()) return;

  Log(L"CNBConsoleViewMetarMap::GenerateCache");
  CWaitCursor wait;
  wait.Show();
  CAutoLock data(locationData->dataLock);
  // Remembered under the data lock, so that a later call can tell from a different count that the
  // location was loaded again.
  generatedLoadCount = locationData->GetLoadCount();
  // The order from here on matters: PlotStation, called by GenerateMap, writes into the station
  // arrays, PlaceLabels reads the rectangles it wrote, and LayOutLabels moves the centres that
  // PlaceLabels made.
  MakeStationArrays(dc);
  backgroundIndex = MetarBackgroundFromSettings(locationData->BXViewSettings);
  SYSTEMTIME now{};
  GetSystemTime(&now);
  locationData->CalcSunTimes(now);
  const bool day = locationData->IsDaytime(&now);
  Log(L"CNBConsoleViewMetarMap::GenerateMap");
  if (!mapBitmap.IsValid()) GenerateMap(dc, g_isHighDpi, rect, day);
  PlaceLabels();
  LayOutLabels();
  SetDirty(false, kChangeEverythingOwn);
  wait.Restore();
}

// Every label starts at the middle of its station's exclusion rectangle (0 without wind).
void CNBConsoleViewMetarMap::PlaceLabels() {
  if (!stationRects || stationCount < 1) return;
  if (!labelCentreX) {
    // New centres make any earlier layout void, and 0 steps lets LayOutLabels run again.
    layoutSteps = 0;
    labelCentreX.reset(new (std::nothrow) double[static_cast<size_t>(stationCount)]);
    // Whole-number division: a rectangle from 85 to 128 gives 85 + 21 = 106.
    for (int i = 0; labelCentreX && i < stationCount; ++i)
      labelCentreX[i] = stationRects[i].left + (stationRects[i].right - stationRects[i].left) / 2;
  }
  if (!labelCentreY) {
    layoutSteps = 0;
    labelCentreY.reset(new (std::nothrow) double[static_cast<size_t>(stationCount)]);
    for (int i = 0; labelCentreY && i < stationCount; ++i)
      labelCentreY[i] = stationRects[i].top + (stationRects[i].bottom - stationRects[i].top) / 2;
  }
}

// Saved positions when there are any, else the force layout.
void CNBConsoleViewMetarMap::LayOutLabels() {
  // A step count of 1 or more means the labels have been laid out. Without this test each call
  // would undo what the user has dragged since.
  if (layoutSteps >= 1 || stationCount < 1) return;
  bool placed = false;
  const wchar_t* key = PositionsKey();
  if (key != nullptr && *key != L'\0') {
    // The text is handed over by RegReadString and freed here with delete[], also when it was
    // empty or could not be used.
    wchar_t* text = nullptr;
    if (RegReadString(HKEY_CURRENT_USER, key, L"BXMETARMapPanelPositions", &text) && text[0] != L'\0' &&
        labelCentreX && labelCentreY) {
      // Saved positions are cut to the present map picture, as they may stem from a larger one; -1
      // means no upper limit.
      placed = ParseLabelPositions(text, labelCentreX.get(), labelCentreY.get(), stationCount,
                                   mapBitmap.IsValid() ? mapBitmap.width : -1,
                                   mapBitmap.IsValid() ? mapBitmap.height : -1);
    }
    delete[] text;
  }
  if (!placed) RunLayout();
  // Saved positions take no layout steps, so the count is raised to 1 to mark the layout as done.
  if (layoutSteps < 1) layoutSteps = 1;
}

// Each chosen map has its own key, so every background keeps its own label positions; the sky
// picture uses the location's key. SaveState chooses in the same way, and the two have to agree or
// saved positions are not found again.
const wchar_t* CNBConsoleViewMetarMap::PositionsKey() const {
  if (mapInUse != nullptr && mapInUse != &builtInMap && IsLiveMap(mapInUse) &&
      mapInUse->GetKeyPath()[0] != L'\0')
    return mapInUse->GetKeyPath();
  return locationData != nullptr ? locationData->GetRegistryKey() : nullptr;
}

// Compares addresses only and does not read through the pointer, so it can be asked about a map
// that has since been removed from the location.
bool CNBConsoleViewMetarMap::IsLiveMap(const CNBMapImage* map) const {
  if (map == nullptr || locationData == nullptr) return false;
  for (int i = 0; i < locationData->NumberOfMaps; ++i) {
    if (locationData->GetMap(i) == map) return true;
  }
  return false;
}

void CNBConsoleViewMetarMap::GenerateMap(HDC dc, bool highResolution, const RECT&, bool day) {
  if (locationData == nullptr) return;
  if (!mapBitmap.IsValid()) mapBitmap.Create(dc, cacheWidth, cacheHeight);
  if (!mapBitmap.IsValid()) {
    Log(L"CNBConsoleViewMetarMap::GenerateMap - completed");
    return;
  }
  // The sky pictures differ between day and night, so a change between them needs a new
  // background.
  if (day != backgroundIsDay) backgroundBitmap.Release();
  if (!backgroundBitmap.IsValid()) {
    Log(L"CNBConsoleViewMetarMap::GenerateMap - loading background image");
    LoadBackgroundPicture(dc, highResolution, day);
  }
  // Needs the loaded picture, because the calibration is tied to the picture's size in pixels.
  MetarLatLongBox viewBox = ApplyCalibration();
  if (!backgroundBitmap.IsValid() && mapInUse != nullptr && mapInUse != &builtInMap &&
      !MapIsFineEnough(viewBox)) {
    Log(L"CNBConsoleViewMetarMap::GenerateMap - map too coarse for the stations, sky picture instead");
    mapInUse = &builtInMap;
    LoadSkyPicture(dc, highResolution, day);
    // The box and calibration worked out above belonged to the map just given up; the sky picture
    // needs its own, or the stations would land in the wrong places.
    viewBox = ApplyCalibration();
  }
  if (day != backgroundIsDay) backgroundBitmap.Release();
  // Skipped when the background is still there from the last build or was already filled from the
  // kept sky picture.
  if (!backgroundBitmap.IsValid()) MakeBackgroundFromImage(dc, viewBox);
  backgroundIsDay = day;
  Log(L"CNBConsoleViewMetarMap::GenerateMap - background image done");
  SetBkMode(mapBitmap.hdc, TRANSPARENT);
  CopyLayer(mapBitmap, 0, 0, backgroundBitmap);
  if (locationData->stationCount > 0) {
    Log(L"CNBConsoleViewMetarMap::GenerateMap - adding stations");
    DrawHomeMarker(mapBitmap.hdc, highResolution);
    // Drawn from last to first, so where icons overlap the station with the lower index ends on
    // top. All of them cover the home marker, which is drawn before.
    for (int i = stationCount - 1; i >= 0; --i) PlotStation(mapBitmap.hdc, i, day);
    Log(L"CNBConsoleViewMetarMap::GenerateMap - reading selected station");
  } else {
    DrawHomeMarker(mapBitmap.hdc, highResolution);
  }
  Log(L"CNBConsoleViewMetarMap::GenerateMap - completed");
}

// The chosen map's current frame, else the sky picture of builtInMap.
void CNBConsoleViewMetarMap::LoadBackgroundPicture(HDC dc, bool highResolution, bool day) {
  mapInUse = nullptr;
  CNBMapImage* map = backgroundIndex >= 0 ? locationData->GetMap(backgroundIndex) : nullptr;
  if (map != nullptr && map->GetImage() != nullptr) {
    const bool loaded = LoadSavedImage(map, g_paths.CachePath, map->GetAnimateCurrent(), false);
    // Set only once the picture has really been loaded. A map without a picture address or pixels
    // falls through to the sky picture below.
    if (loaded && !map->RadarImageURL.IsEmpty() && HasPixels(map)) mapInUse = map;
  }
  if (mapInUse == nullptr) mapInUse = &builtInMap;
  if (mapInUse == &builtInMap) LoadSkyPicture(dc, highResolution, day);
}

void CNBConsoleViewMetarMap::LoadSkyPicture(HDC dc, bool highResolution, bool day) {
  const wchar_t* name = highResolution ? (day ? L"skyday_vga.jpg" : L"skynight_vga.jpg")
                                       : (day ? L"skyday.jpg" : L"skynight.jpg");
  const wchar_t* folder = ::GetIconSet(kIconClassNormal)->GetFolder();
  std::wstring path = plat::FormatString(L"%s\\%s", folder, name);
  // An icon set without a folder or without this sky picture uses the one in the default folder.
  if (folder[0] == L'\0' || !PathExists(path.c_str()))
    path = plat::FormatString(L"%s\\default\\%s", g_paths.IconPath, name);
  // Also serves as the sign that there is a picture: MakeBackgroundFromImage gives up a map whose
  // address is empty.
  builtInMap.RadarImageURL = path.c_str();
  CxImage* picture = builtInMap.GetImage();
  if (picture == nullptr) return;
  // May fill backgroundBitmap directly. If loading fails, a plain picture in the sky colour is
  // made instead, at least 1 by 1 pixel even for an empty view, and MakeBackgroundFromImage
  // stretches it over the map.
  if (!skyPicture.Load(dc, path, mapBitmap.width, mapBitmap.height, picture, &backgroundBitmap)) {
    const int height = std::max(cacheHeight - ScaleY(kNoSkyBandPx), 1);
    picture->Create(static_cast<DWORD>(std::max(cacheWidth, 1)), static_cast<DWORD>(height), 24);
    picture->FloodFill(0, 0, day ? kSkyFillDay : kSkyFillNight);
  }
  // ScaleToView needs the crop also when the background came ready from the kept picture and
  // MakeBackgroundFromImage, which otherwise sets it, does not run.
  cropRect = RECT{0, 0, static_cast<LONG>(picture->GetWidth()), static_cast<LONG>(picture->GetHeight())};
}

// The view box (the stations' area, else the map's) and, for the sky picture or a map without a
// calibration of its own, a calibration that spreads the view box over the whole picture.
MetarLatLongBox CNBConsoleViewMetarMap::ApplyCalibration() {
  if (mapInUse == nullptr) return kDefaultMapBox;
  // A calibration made below on an earlier pass does not count as the map's own. Otherwise it
  // would be kept, and the map would no longer follow the stations.
  const bool ownCalibration =
      mapInUse != &builtInMap && mapInUse->IsCalibrated() && !mapInUse->SyntheticCalibration;
  LatLongBox mapBox = kDefaultMapBox;
  if (ownCalibration && HasPixels(mapInUse)) {
    const CxImage* image = mapInUse->GetImage();
    double lat1 = 0, long1 = 0, lat2 = 0, long2 = 0;
    mapInUse->PixelToLatLong(POINT{0, 0}, &lat1, &long1);
    mapInUse->PixelToLatLong(
        POINT{static_cast<LONG>(image->GetWidth()), static_cast<LONG>(image->GetHeight())}, &lat2, &long2);
    // Latitude and longitude may rise or fall across the picture, so the two corners are sorted
    // before use.
    mapBox = LatLongBox{std::min(lat1, lat2), std::max(lat1, lat2), std::min(long1, long2),
                        std::max(long1, long2)};
  }
  // Starts inside out so that the first station sets both ends: latitude 47 gives min(90, 47) = 47
  // and max(-90, 47) = 47.
  LatLongBox box{90.0, -90.0, 360.0, -360.0};
  int counted = 0;
  for (int i = 0; i < locationData->stationCount; ++i) {
    const CICAOStation* station = locationData->GetStation(i);
    if (station == nullptr || station->code[0] == L'\0') continue;
    const double latitude = station->latitude;
    const double longitude = station->longitude;
    // Stations off a calibrated map are not counted, which makes the test on counted below fail.
    if (ownCalibration && (latitude < mapBox.minLatitude || latitude > mapBox.maxLatitude ||
                           longitude < mapBox.minLongitude || longitude > mapBox.maxLongitude))
      continue;
    ++counted;
    box = LatLongBox{std::min(box.minLatitude, latitude), std::max(box.maxLatitude, latitude),
                     std::min(box.minLongitude, longitude), std::max(box.maxLongitude, longitude)};
  }
  // The location itself is added so that the home marker is inside the box too. It does not count
  // as a station.
  box = LatLongBox{std::min(box.minLatitude, locationData->Latitude),
                   std::max(box.maxLatitude, locationData->Latitude),
                   std::min(box.minLongitude, locationData->Longitude),
                   std::max(box.maxLongitude, locationData->Longitude)};
  const double latitudeSpan = box.maxLatitude - box.minLatitude;
  const double longitudeSpan = box.maxLongitude - box.minLongitude;
  LatLongBox viewBox = mapBox;
  // The stations' box is used only if every station was counted, there are at least two and both
  // spans are above zero. With 5 stations of which one is off the map, counted is 4 and the whole
  // map is shown.
  if (counted == locationData->stationCount && latitudeSpan != 0.0 && longitudeSpan != 0.0 && counted >= 2) {
    viewBox = LatLongBox{
        box.minLatitude - kBoxMargin * latitudeSpan, box.maxLatitude + kBoxMargin * latitudeSpan,
        box.minLongitude - kBoxMargin * longitudeSpan, box.maxLongitude + kBoxMargin * longitudeSpan};
  }
  if (!ownCalibration && HasPixels(mapInUse)) {
    const CxImage* image = mapInUse->GetImage();
    // The two opposite corners of the picture are enough for the calibration. The last pixel is
    // size minus 1: a picture 480 wide is tied at columns 0 and 479.
    mapInUse->Cal[0] = CNBMapCalibrationPoint{0, 0, viewBox.maxLatitude, viewBox.maxLongitude};
    mapInUse->Cal[1] = CNBMapCalibrationPoint{static_cast<int>(image->GetWidth()) - 1,
                                              static_cast<int>(image->GetHeight()) - 1, viewBox.minLatitude,
                                              viewBox.minLongitude};
    mapInUse->SyntheticCalibration = true;
  }
  return viewBox;
}

// The part of mapInUse's image that shows the view box. The stations are scaled by the crop's
// size, so it must be the part of the image shown: a box reaching beyond the image is cut to it,
// and an empty one shows the whole image.
RECT CNBConsoleViewMetarMap::CropOfBox(const MetarLatLongBox& viewBox) const {
  const CxImage* image = mapInUse->GetImage();
  const RECT whole{0, 0, static_cast<LONG>(image->GetWidth()), static_cast<LONG>(image->GetHeight())};
  // Starts as the whole picture, so the crop has a value even if the call leaves it untouched.
  RECT crop = whole;
  mapInUse->GetLatLongBoxRect(viewBox.minLatitude, viewBox.minLongitude, viewBox.maxLatitude,
                              viewBox.maxLongitude, &crop);
  // On a picture 400 wide, a crop from -20 to 250 becomes 0 to 250.
  crop = RECT{std::max(crop.left, whole.left), std::max(crop.top, whole.top),
              std::min(crop.right, whole.right), std::min(crop.bottom, whole.bottom)};
  if (crop.right <= crop.left || crop.bottom <= crop.top) crop = whole;
  return crop;
}

// A map whose crop for the stations holds too few pixels would be stretched into a smear.
bool CNBConsoleViewMetarMap::MapIsFineEnough(const MetarLatLongBox& viewBox) const {
  // Without pixels there is nothing to measure, so the map is not given up on this ground.
  if (!HasPixels(mapInUse)) return true;
  const RECT crop = CropOfBox(viewBox);
  // Both sides have to reach the minimum: a crop of 60 by 20 pixels fails.
  return crop.right - crop.left >= kMinCropPixels && crop.bottom - crop.top >= kMinCropPixels;
}

// A copy of the background image, cut to the view box and stretched over the map.
void CNBConsoleViewMetarMap::MakeBackgroundFromImage(HDC dc, const MetarLatLongBox& viewBox) {
  if (mapInUse == nullptr) return;
  if (mapInUse->RadarImageURL.IsEmpty() || !HasPixels(mapInUse)) {
    // Without a map DrawHomeMarker uses the middle of the picture and PlotStation leaves its point
    // at (0, 0).
    mapInUse = nullptr;
    return;
  }
  // Crop and Resample change the picture they work on, while the map's own picture is still needed
  // at full size for its calibration.
  CxImage copy(*mapInUse->GetImage());
  const RECT whole{0, 0, static_cast<LONG>(copy.GetWidth()), static_cast<LONG>(copy.GetHeight())};
  cropRect = CropOfBox(viewBox);
  // The crop lies within the picture, so equal width and height mean that it is the whole picture.
  if (cropRect.right - cropRect.left != whole.right || cropRect.bottom - cropRect.top != whole.bottom) {
    // If cutting fails, the whole picture is shown, and cropRect has to say so because the
    // stations are scaled by it.
    if (!copy.Crop(cropRect)) cropRect = whole;
  }
  copy.Resample(mapBitmap.width, mapBitmap.height);
  backgroundBitmap.Create(dc, mapBitmap.width, mapBitmap.height);
  if (!backgroundBitmap.IsValid()) return;
  SetBkMode(backgroundBitmap.hdc, TRANSPARENT);
  copy.Blt(backgroundBitmap.hdc, 0, 0);
}

// Turns a pixel of the crop into one of the map picture: with a crop 200 wide and a map 480 wide,
// 50 becomes 480 * 50 / 200 = 120. An empty crop leaves the pixel unscaled instead of dividing by
// zero.
POINT CNBConsoleViewMetarMap::ScaleToView(POINT pixel) const {
  const int cropWidth = cropRect.right - cropRect.left;
  const int cropHeight = cropRect.bottom - cropRect.top;
  const double width = mapBitmap.width;
  const double height = mapBitmap.height;
  return POINT{TruncateToInt(cropWidth > 0 ? width * pixel.x / cropWidth : pixel.x),
               TruncateToInt(cropHeight > 0 ? height * pixel.y / cropHeight : pixel.y)};
}

void CNBConsoleViewMetarMap::DrawHomeMarker(HDC dc, bool highResolution) {
  // Cleared first, so a location without a position leaves an empty rectangle behind.
  homeRect = RECT{};
  if (!locationData->HasPosition()) return;
  const POINT centre{mapBitmap.width / 2, mapBitmap.height / 2};
  if (mapInUse == nullptr) {
    homePoint = centre;
  } else if (mapInUse->IsCalibrated()) {
    homePoint =
        ScaleToView(mapInUse->LatLongToPixel(locationData->Latitude, locationData->Longitude, &cropRect));
  } else if (locationData->stationCount == 0) {
    homePoint = centre;
  }
  if ((g_viewSettings.BXViewSettings & kMetarCrosses) != 0) DrawCross(dc, homePoint, RGB(0, 255, 0));
  CSelectedIconAttributes* set = ::GetIconSet(g_viewSettings.BXMETARMapSelectedIcons);
  // The rectangle is never smaller than the drawn house: with icons of 16 and a scaled marker
  // width of 24, half is 12.
  const int half = std::max(set->GetSize(), ScaleX(kHomeMarkerPx)) / 2;
  homeRect = RECT{homePoint.x - half, homePoint.y - half, homePoint.x + half, homePoint.y + half};
  wchar_t path[kIconPathChars] = {};
  // Three attempts in turn: the icon set's file, the built-in resource, the drawn house.
  bool drawn =
      set->FindIconFile(L"home", highResolution, path) > 0 && DrawImageFileCentred(path, dc, homePoint);
  if (!drawn) drawn = DrawResourceImage(dc, homePoint.x, homePoint.y, IDR_HOME_MARKER, false);
  if (!drawn) DrawHouse(dc, homePoint);
  DrawGpsCross(dc);
}

void CNBConsoleViewMetarMap::DrawGpsCross(HDC dc) {
  if ((g_gpsOptions.GPSOptions & NB_GPS_USE_FOR_NEARNESS) == 0 || mapInUse == nullptr ||
      !mapInUse->IsCalibrated())
    return;
  g_gpsOptions.Load();
  const POINT pixel =
      mapInUse->LatLongToPixel(g_gpsOptions.GPSLatitude, g_gpsOptions.GPSLongitude, &cropRect);
  if (pixel.x < 0 || pixel.y < 0) return;
  if ((g_viewSettings.BXViewSettings & kMetarCrosses) != 0) DrawCross(dc, ScaleToView(pixel), RGB(0, 0, 255));
}

void CNBConsoleViewMetarMap::PlotStation(HDC dc, int i, bool day) {
  POINT at{0, 0};
  if (mapInUse != nullptr && mapInUse->IsCalibrated()) {
    const CICAOStation* station = locationData->GetStation(i);
    // A missing station gets (-1, -1) and so leaves by the same way as one off the map. Its
    // rectangle stays empty.
    const POINT pixel = station != nullptr
                            ? mapInUse->LatLongToPixel(station->latitude, station->longitude, &cropRect)
                            : POINT{-1, -1};
    if (pixel.x < 0 && pixel.y < 0) {
      stationPoints[i] = POINT{-1, -1};
      return;
    }
    at = ScaleToView(pixel);
  }
  const CWeatherRecord* record = locationData->GetStationRecord(i);
  CSelectedIconAttributes* set = ::GetIconSet(g_viewSettings.BXMETARMapSelectedIcons);
  const bool drawn =
      record != nullptr && set->DisplayIcon(dc, at.x, at.y, record->iconCode, day, true, nullptr, true,
                                            record->windDirection, &record->wind);
  // No record, or no icon for it: a circle still marks the place.
  if (!drawn) {
    Ellipse(dc, at.x - ScaleX(kStationCirclePx), at.y - ScaleY(kStationCirclePx),
            at.x + ScaleX(kStationCirclePx), at.y + ScaleY(kStationCirclePx));
  }
  stationRects[i] = RECT{};
  // Only a station with wind and a direction index from 0 to 15 keeps an area around its icon free
  // of labels; the others have an empty rectangle.
  if (record != nullptr && record->wind.IsValid() && record->wind.value > 0.0 && record->windDirection >= 0 &&
      record->windDirection <= 15) {
    int half = set->GetSize() / 2;
    if (half < ScaleX(30)) half = ScaleX(15);
    // Icons of size 64 at scale 1 give half 32 and r 38, a rectangle 76 pixels wide around the
    // station.
    const int r = half + ScaleX(6);
    stationRects[i] = RECT{at.x - r, at.y - r, at.x + r, at.y + r};
  }
  stationPoints[i] = at;
}

// Looks for the address in the list of locations before anything is read through it. Callers need
// g_csLocations for as long as they use the answer, or the location may go in between.
bool CNBConsoleViewMetarMap::IsLiveLocation() const {
  if (locationData == nullptr || g_Cities == nullptr) return false;
  for (int i = 0; i < g_NumCities; ++i) {
    if (g_Cities[i] == locationData) return true;
  }
  return false;
}

void CNBConsoleViewMetarMap::Paint(HINSTANCE, HWND, HDC dc, const RECT& rect, int item) {
  bool labelsChange = false;
  {
    CAutoLock guard(lock);
    // Looked up under the view's lock alone, which is released before g_csLocations is taken, to
    // keep the lock order. Things may change in between, so the conditions are tested again below.
    labelsChange = locationData != nullptr && (!labelBitmaps || item != selectedStation);
  }
  // Labels read the location: g_csLocations first, as the lock order asks.
  CAutoLock locations(labelsChange ? &g_csLocations : nullptr);
  CAutoLock guard(lock);
  const int width = cacheWidth > 0 ? cacheWidth : rect.right - rect.left;
  const int height = cacheHeight > 0 ? cacheHeight : rect.bottom - rect.top;
  if (!backBuffer.IsValid()) backBuffer.Create(dc, width, height);
  if (labelsChange && IsLiveLocation()) {
    CAutoLock data(locationData->dataLock);
    if (!labelBitmaps) MakeStationArrays(dc);
    if (labelBitmaps && item != selectedStation) MoveSelection(dc, item);
  }
  if (!backBuffer.IsValid()) return;
  // The whole map is copied anew each time, which removes the labels and the cross of the previous
  // paint. A narrower map is centred across the view.
  CopyLayer(backBuffer, width / 2 - mapBitmap.width / 2, 0, mapBitmap);
  const DWORD options = g_viewSettings.BXViewSettings;
  if ((options & kMetarCrosses) != 0 && stationPoints && selectedStation >= 0 &&
      selectedStation < stationCount) {
    const POINT at = stationPoints[selectedStation];
    // A coordinate of 0 is treated as a station without a place on the map.
    if (at.x != 0 && at.y != 0) DrawCross(backBuffer.hdc, at, RGB(255, 0, 0));
  }
  if ((options & kMetarLabels) != 0 && labelBitmaps && labelCentreX && labelCentreY) {
    for (int i = 0; i < stationCount; ++i) {
      if ((options & kMetarOnlySelectedLabel) != 0 && i != selectedStation) continue;
      const TMyHdc* label = labelBitmaps[i];
      // Centres of 0 or less mean that the label has no place. LabelAt tests the same, so a label
      // that is not drawn cannot be hit.
      if (label == nullptr || !label->IsValid() || labelCentreX[i] <= 0.0 || labelCentreY[i] <= 0.0) continue;
      BitBlt(backBuffer.hdc, TruncateToInt(labelCentreX[i]) - label->width / 2,
             TruncateToInt(labelCentreY[i]) - label->height / 2, label->width, label->height, label->hdc, 0,
             0, SRCCOPY);
    }
  }
  // Everything is composed in the back buffer and reaches the screen in one copy, so half-drawn
  // layers are not seen.
  BitBlt(dc, rect.left, rect.top, backBuffer.width, backBuffer.height, backBuffer.hdc, 0, 0, SRCCOPY);
}
