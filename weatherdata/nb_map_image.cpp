/*
 * Ties a map picture to its registry key, its image files and its geographic calibration. SetKey
 * comes first, since loading, saving and file naming work from the key path, index and owner it
 * stores. LoadSource then has to run before LoadDisplaySettings, which compares the URL with the
 * built-in calibrations. The two Cal points drive the linear conversions between pixels and
 * coordinates. LoadSavedImage decodes a saved file into the map's image, and FindWorldMapImageFile
 * searches the location list for a file name.
 */
#include "weatherdata/nb_map_image.h"

#include <cmath>
#include <cwchar>
#include <new>
#include <string>

#include "core/auto_lock.h"
#include "core/connection_state.h"
#include "core/debug_log.h"
#include "core/nb_paths.h"
#include "core/registry_access.h"
#include "platform/imaging/nbimg.h"
#include "platform/sys/wformat.h"
#include "weatherdata/location_list.h"
#include "weatherdata/weather_forecast.h"
#include "weatherdata/weather_values.h"

namespace {

struct BuiltInCalibration {
  const wchar_t* url;
  CNBMapCalibrationPoint points[2];
};

// Longitudes count west as positive: Sydney, near 151 degrees east, stands as -151. In each row x
// therefore falls as longitude grows, and coordinates passed to the conversions must use the same
// sign.
const BuiltInCalibration kBuiltInCalibrations[] = {
    {NB_CALIBRATED_URL_UK_RAIN, {{362, 419, 50.918378, -0.971356}, {164, 213, 55.684435, 6.497059}}},
    {NB_CALIBRATED_URL_CHIANG_MAI, {{255, 256, 18.77149, -98.97246}, {382, 77, 20.355332, -100.081376}}},
    {NB_CALIBRATED_URL_SYDNEY, {{316, 191, -33.943987, -151.174674}, {244, 114, -33.602325, -150.782638}}},
};

// Pixel results beyond this are no position on any image (and would not fit an int).
constexpr double kPixelLimit = 1.0e9;

// The cast restores negative numbers that SaveDisplaySettings stored as DWORDs: -5 is written as
// 4294967291 and read back as -5.
int ReadInt(const wchar_t* key, const wchar_t* name, int fallback) {
  DWORD value = 0;
  return RegReadDword(HKEY_CURRENT_USER, key, name, &value) ? static_cast<int>(value) : fallback;
}

bool ReadFlag(const wchar_t* key, const wchar_t* name, bool fallback) {
  DWORD value = 0;
  return RegReadDword(HKEY_CURRENT_USER, key, name, &value) ? value != 0 : fallback;
}

bool WriteDword(const wchar_t* key, const wchar_t* name, DWORD value) {
  // The creating write is tried only after the plain one fails.
  return RegWriteDword(key, name, value) || RegCreateWriteDword(key, name, value);
}

bool ToPixel(double value, LONG* out) {
  // Adding 0.5 and cutting toward zero rounds positive values to the nearest pixel: 10.6 becomes
  // 11. Just below zero it differs: -1.6 becomes -1.
  const double rounded = value + 0.5;
  if (!std::isfinite(rounded) || std::fabs(rounded) > kPixelLimit) return false;
  *out = static_cast<LONG>(rounded);  // toward zero
  return true;
}

bool EndsWithSeparator(const wchar_t* folder) {
  const size_t n = std::wcslen(folder);
  return n > 0 && (folder[n - 1] == L'\\' || folder[n - 1] == L'/');
}

}  // namespace

// Builds the value names CalX1 to CalLong2. CNamedValue keeps the first name it gets, so they
// survive Reset. The nothrow allocations can leave either image null, which is why it is tested
// before use.
CNBMapImage::CNBMapImage()
    : m_image(new (std::nothrow) CxImage(0)), m_secondImage(new (std::nothrow) CxImage(0)) {
  for (int k = 0; k < 2; ++k) {
    wchar_t name[16];
    plat::Format(name, 16, L"%s%d", L"CalX", k + 1);
    m_calX[k].Set(name, 0);
    plat::Format(name, 16, L"%s%d", L"CalY", k + 1);
    m_calY[k].Set(name, 0);
    plat::Format(name, 16, L"%s%d", L"CalLat", k + 1);
    m_calLat[k].Set(name, 0.0);
    plat::Format(name, 16, L"%s%d", L"CalLong", k + 1);
    m_calLong[k].Set(name, 0.0);
  }
}

CNBMapImage::~CNBMapImage() { Reset(); }

// Drops the pixels, key path and owner but leaves the map index, the Cal points and the display
// position and zoom as they were; LoadDisplaySettings replaces those values once a key is set
// again.
void CNBMapImage::Reset() {
  if (m_image) m_image->Destroy();
  if (m_secondImage) m_secondImage->Destroy();
  aspect = 1.0f;
  m_keyPath.reset();
  m_owner = nullptr;
  DisplayRadarImage = false;
  Enable = false;
  fileTime = SYSTEMTIME{};
}

// A null owner makes this a global map under NB_GLOBAL_MAPS_KEY. The owner is not owned here and
// must stay alive while set, because GetFileName reads its CityCode.
void CNBMapImage::SetKey(CWeatherForecast* owner, int index) {
  m_owner = owner;
  m_mapIndex = index;
  const std::wstring path =
      plat::FormatString(L"%s\\Map%d", owner ? owner->GetRegistryKey() : NB_GLOBAL_MAPS_KEY, index);
  m_keyPath.reset(new (std::nothrow) wchar_t[path.size() + 1]);
  if (m_keyPath) std::wmemcpy(m_keyPath.get(), path.c_str(), path.size() + 1);
}

bool CNBMapImage::LoadSource() {
  const wchar_t* key = GetKeyPath();
  Enable = ReadFlag(key, L"Enable", true);
  wchar_t* url = nullptr;
  const bool found = *key != L'\0' && RegReadString(HKEY_CURRENT_USER, key, L"RadarImageURL", &url);
  // Assigned before the buffer is deleted on the next line; a missing value clears the URL of an
  // earlier load.
  RadarImageURL = found ? url : L"";
  delete[] url;
  return found;
}

bool CNBMapImage::LoadDisplaySettings() {
  const wchar_t* key = GetKeyPath();
  if (*key == L'\0') return false;
  DisplayLandscape = ReadInt(key, L"DisplayLandscape", 0);
  DisplayX = ReadInt(key, L"DisplayX", 0);
  DisplayY = ReadInt(key, L"DisplayY", 0);
  DisplayZoom = 1.0;
  wchar_t* zoom = nullptr;
  if (RegReadString(HKEY_CURRENT_USER, key, L"DisplayZoom", &zoom)) {
    double value = 0.0;
    // Text that is no number, or a zero, negative or infinite zoom, is ignored and 1.0 stays.
    if (plat::ScanW(zoom, L"%lf", &value) == 1 && std::isfinite(value) && value > 0.0) DisplayZoom = value;
  }
  delete[] zoom;
  Animate = ReadFlag(key, L"Animate", false);
  DWORD frames = 8;
  RegReadDword(HKEY_CURRENT_USER, key, L"AnimateTotalImages", &frames);
  // The registry can hold any DWORD, so the count goes through BoundRegistryCount with the limits
  // 1 and kMaxAnimationFrames.
  AnimateTotalImages = BoundRegistryCount(frames, 1, kMaxAnimationFrames, L"AnimateTotalImages");
  StaticImage = ReadFlag(key, L"StaticImage", false);
  AutoAdded = ReadFlag(key, L"AutoAdded", false);
  for (int k = 0; k < 2; ++k) {
    Cal[k].X = m_calX[k].Read(key);
    Cal[k].Y = m_calY[k].Read(key);
    Cal[k].Latitude = m_calLat[k].Read(key);
    Cal[k].Longitude = m_calLong[k].Read(key);
  }
  SyntheticCalibration = false;
  // A usable stored calibration wins; the built-in points serve only a map without one whose URL
  // matches exactly. They are held in memory and SaveDisplaySettings does not write them.
  if (!IsCalibrated() && !RadarImageURL.IsEmpty()) {
    for (const BuiltInCalibration& builtIn : kBuiltInCalibrations) {
      if (RadarImageURL.Compare(builtIn.url) == 0) {
        Cal[0] = builtIn.points[0];
        Cal[1] = builtIn.points[1];
        break;
      }
    }
  }
  return true;
}

bool CNBMapImage::SaveDisplaySettings() {
  const wchar_t* key = GetKeyPath();
  if (*key == L'\0') return false;
  bool ok = WriteDword(key, L"DisplayLandscape", static_cast<DWORD>(DisplayLandscape));
  // The call stands before && so that it runs even after an earlier write failed; the result is
  // true only if all four succeed.
  ok = WriteDword(key, L"DisplayX", static_cast<DWORD>(DisplayX)) && ok;
  ok = WriteDword(key, L"DisplayY", static_cast<DWORD>(DisplayY)) && ok;
  wchar_t zoom[64];
  plat::Format(zoom, 64, L"%lf", DisplayZoom);
  ok = RegWriteString(key, L"DisplayZoom", zoom) && ok;
  return ok;
}

// Returns -1 without a key or a stored value, which GetFileName takes as no frame.
int CNBMapImage::GetAnimateCurrent() const {
  const wchar_t* key = GetKeyPath();
  DWORD value = 0;
  if (*key == L'\0' || !RegReadDword(HKEY_CURRENT_USER, key, L"AnimateCurrent", &value)) return -1;
  return static_cast<int>(value);
}

CSharedString CNBMapImage::GetFileName(const wchar_t* folder, const wchar_t* prefix, const wchar_t* extension,
                                       int frame) const {
  CSharedString name;
  // A map without an index has no file; callers recognise this by the empty name.
  if (m_mapIndex < 0) return name;
  const wchar_t* dir = folder ? folder : g_paths.CachePath;
  const wchar_t* sep = EndsWithSeparator(dir) ? L"" : L"\\";
  const wchar_t* ext = extension ? extension : L"";
  // A negative frame asks for the current one from the registry, while 0 explicitly asks for the
  // name without a frame number.
  if (frame < 0) frame = GetAnimateCurrent();
  const bool withFrame = frame >= 1;
  const bool hasPrefix = prefix != nullptr && *prefix != L'\0';
  // With code ABC, map 2 and frame 5 the names are ABC-2-5.jpg, or ABC-thumb2-5.bmp with the
  // prefix "thumb". Without an owner they are Global2-5.jpg and thumb2-5.bmp.
  if (m_owner != nullptr) {
    // A code that IsSafeCityCode rejects is left out of the path, so the name then begins with
    // "-".
    const wchar_t* code = IsSafeCityCode(m_owner->CityCode) ? m_owner->CityCode.GetBuffer() : L"";
    if (hasPrefix) {
      if (withFrame)
        name.Format(L"%s%s%s-%s%d-%d.%s", dir, sep, code, prefix, m_mapIndex, frame, ext);
      else
        name.Format(L"%s%s%s-%s%d.%s", dir, sep, code, prefix, m_mapIndex, ext);
    } else if (withFrame) {
      name.Format(L"%s%s%s-%d-%d.%s", dir, sep, code, m_mapIndex, frame, ext);
    } else {
      name.Format(L"%s%s%s-%d.%s", dir, sep, code, m_mapIndex, ext);
    }
  } else {
    const wchar_t* head = hasPrefix ? prefix : L"Global";
    if (withFrame)
      name.Format(L"%s%s%s%d-%d.%s", dir, sep, head, m_mapIndex, frame, ext);
    else
      name.Format(L"%s%s%s%d.%s", dir, sep, head, m_mapIndex, ext);
  }
  return name;
}

CSharedString CNBMapImage::GetThumbnailFileName(const wchar_t* folder) const {
  return GetFileName(folder, L"thumb", L"bmp", -1);
}

bool CNBMapImage::DrawThumbnail(HDC hdc, int x, int y, const wchar_t* folder) const {
  const CSharedString name = GetThumbnailFileName(folder);
  // Catches the empty name GetFileName gives for a map without an index.
  if (name.GetLength() < 5) return false;
  CxImage thumbnail(0);
  if (!thumbnail.Load(name, CxImage::DecodeImageFormatType(name))) return false;
  return thumbnail.Blt(hdc, x, y) != 0;
}

bool CNBMapImage::IsCalibrated() const {
  for (const CNBMapCalibrationPoint& p : Cal) {
    // NaN compares unequal to everything, itself included, so it would pass the distinctness test
    // below if it were not refused here.
    if (!std::isfinite(p.Latitude) || !std::isfinite(p.Longitude)) return false;
  }
  const bool anyAngle =
      Cal[0].Latitude != 0.0 || Cal[0].Longitude != 0.0 || Cal[1].Latitude != 0.0 || Cal[1].Longitude != 0.0;
  const bool anyPixel = Cal[0].X != 0 || Cal[0].Y != 0 || Cal[1].X != 0 || Cal[1].Y != 0;
  // Equal values on an axis would divide by zero in the projections.
  const bool distinct = Cal[0].X != Cal[1].X && Cal[0].Y != Cal[1].Y && Cal[0].Latitude != Cal[1].Latitude &&
                        Cal[0].Longitude != Cal[1].Longitude;
  return anyAngle && anyPixel && distinct;
}

POINT CNBMapImage::LatLongToPixel(double latitude, double longitude, const RECT* clip) const {
  POINT none{-1, -1};
  if (!IsCalibrated()) return none;
  // Each axis is interpolated on its own. With x 100 at longitude 10 and x 400 at longitude 0,
  // longitude 4 gives 100 + 300 * (-6) / (-10) = 280.
  const CNBMapCalibrationPoint& a = Cal[0];
  const CNBMapCalibrationPoint& b = Cal[1];
  // Pixel differences in double: stored positions may lie far apart in int.
  const double x =
      a.X + (static_cast<double>(b.X) - a.X) * (longitude - a.Longitude) / (b.Longitude - a.Longitude);
  const double y =
      a.Y + (static_cast<double>(b.Y) - a.Y) * (latitude - a.Latitude) / (b.Latitude - a.Latitude);
  POINT p{};
  if (!ToPixel(x, &p.x) || !ToPixel(y, &p.y)) return none;
  // A null or empty clip means no clipping, and the result is then in whole-image pixels rather
  // than relative to the clip's corner.
  if (clip == nullptr || clip->right == clip->left || clip->bottom == clip->top) return p;
  // Points on the right and bottom edges still count as inside.
  if (p.x < clip->left || p.x > clip->right || p.y < clip->top || p.y > clip->bottom) return none;
  return POINT{p.x - clip->left, p.y - clip->top};
}

// The inverse of LatLongToPixel without rounding: x 280 in a calibration of x 100 at longitude 10
// and x 400 at longitude 0 gives 4. Either output may be null; neither is written when the map is
// not calibrated.
bool CNBMapImage::PixelToLatLong(POINT point, double* latitude, double* longitude) const {
  if (!IsCalibrated()) return false;
  const CNBMapCalibrationPoint& a = Cal[0];
  const CNBMapCalibrationPoint& b = Cal[1];
  if (longitude) {
    *longitude = a.Longitude + (static_cast<double>(point.x) - a.X) * (b.Longitude - a.Longitude) /
                                   (static_cast<double>(b.X) - a.X);
  }
  if (latitude) {
    *latitude = a.Latitude + (static_cast<double>(point.y) - a.Y) * (b.Latitude - a.Latitude) /
                                 (static_cast<double>(b.Y) - a.Y);
  }
  return true;
}

bool CNBMapImage::GetLatLongBoxRect(double latitude1, double longitude1, double latitude2, double longitude2,
                                    RECT* rect) const {
  if (!m_image || rect == nullptr) return false;
  // False with a filled rect means the whole image: that is the answer for an uncalibrated map or
  // a box whose first corner is not below the second in both coordinates.
  if (IsCalibrated() && latitude1 < latitude2 && longitude1 < longitude2) {
    const POINT p1 = LatLongToPixel(latitude1, longitude1);
    const POINT p2 = LatLongToPixel(latitude2, longitude2);
    // Sorted here because pixel axes may run against the coordinates, so the lower longitude can
    // be the right edge.
    rect->left = p1.x < p2.x ? p1.x : p2.x;
    rect->right = p1.x < p2.x ? p2.x : p1.x;
    rect->top = p1.y < p2.y ? p1.y : p2.y;
    rect->bottom = p1.y < p2.y ? p2.y : p1.y;
    return true;
  }
  *rect = RECT{0, 0, static_cast<LONG>(m_image->GetWidth()), static_cast<LONG>(m_image->GetHeight())};
  return false;
}

bool LoadSavedImage(CNBMapImage* map, const wchar_t* folder, int frame, bool noRotate) {
  if (map == nullptr || map->GetImage() == nullptr) return false;
  CxImage* image = map->GetImage();
  const CSharedString name = map->GetFileName(folder, nullptr, L"jpg", frame);
  if (name.IsEmpty()) return false;
  if (!PathExists(name)) {
    // A zero time marks that no file was loaded; the image object itself is not cleared here and
    // may still hold an earlier picture.
    map->fileTime = SYSTEMTIME{};
    return false;
  }
  if (!image->Load(name, NBIMG_FORMAT_UNKNOWN)) {
    map->fileTime = SYSTEMTIME{};
    return false;
  }
  if (!noRotate && map->DisplayLandscape > 0) image->Rotate(-static_cast<double>(map->DisplayLandscape));
  const DWORD width = image->GetWidth();
  const DWORD height = image->GetHeight();
  // Measured after the rotation, since a quarter turn swaps width and height. A zero width gives
  // 1.0 instead of a division by zero.
  map->aspect = width > 0 ? static_cast<float>(height) / static_cast<float>(width) : 1.0f;
  Log(L"LoadSavedImage - loaded %d x %d", static_cast<int>(height), static_cast<int>(width));
  if (!GetFileLastWriteTime(name, &map->fileTime)) map->fileTime = SYSTEMTIME{};
  return true;
}

bool FindWorldMapImageFile(CSharedString* fileName, int* locationIndex, int* mapIndex) {
  // Held for the whole search, so the list cannot be rebuilt while g_Cities and its maps are read.
  // The lock is re-entrant, so IsCityActive may take it again. The returned indexes are reliable
  // only while the list stays unchanged.
  CAutoLock lock(g_csLocations);
  if (g_Cities == nullptr) return false;
  for (int i = 0; i < g_NumCities; ++i) {
    if (!IsCityActive(i)) continue;
    const int found = g_Cities[i]->FindWorldMapImage();
    if (found < 0) continue;
    const CNBMapImage* map = g_Cities[i]->GetMap(found);
    // The first active location with a world map decides: if that map is disabled or has no URL,
    // the search ends without trying later locations.
    if (map == nullptr || !map->Enable || map->RadarImageURL.IsEmpty()) return false;
    CSharedString name = map->GetFileName(nullptr, nullptr, L"jpg", -1);
    if (name.IsEmpty()) continue;
    if (fileName) *fileName = name;
    if (locationIndex) *locationIndex = i;
    if (mapIndex) *mapIndex = found;
    return true;
  }
  return false;
}
