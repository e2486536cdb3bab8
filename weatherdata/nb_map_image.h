// One map or radar image series of a location or of the global set: registry key and display
// settings, cache file names of its frames and thumbnails, and a two-point calibration between
// latitude/longitude (longitude positive west) and pixels.
#pragma once

#include <memory>

#include "core/shared_string.h"
#include "platform/gdi/gdi.h"
#include "platform/types.h"
#include "weatherdata/named_value.h"

class CWeatherForecast;
class CxImage;

#define NB_GLOBAL_MAPS_KEY L"SOFTWARE\\QORV\\Nimbrel\\Global"

// Download addresses that carry a built-in calibration (compared whole, case-sensitively).
#define NB_CALIBRATED_URL_UK_RAIN L"http://radar.example.invalid/uk/rain-radar.jpg"
#define NB_CALIBRATED_URL_CHIANG_MAI L"http://radar.example.invalid/th/chiangmai-radar.jpg"
#define NB_CALIBRATED_URL_SYDNEY L"http://radar.example.invalid/au/sydney-radar.jpg"

struct CNBMapCalibrationPoint {
  int X = 0;
  int Y = 0;
  double Latitude = 0.0;
  double Longitude = 0.0;
};

class CNBMapImage {
 public:
  CNBMapImage();
  ~CNBMapImage();
  CNBMapImage(const CNBMapImage&) = delete;
  CNBMapImage& operator=(const CNBMapImage&) = delete;

  // Empties both images; aspect 1.0; key path, owner, DisplayRadarImage, Enable and file time
  // cleared.
  void Reset();
  // owner null: a map of no location ("...\Global\Map<n>").
  void SetKey(CWeatherForecast* owner, int index);
  // "Enable" (missing: enabled) and "RadarImageURL"; false when the address is missing.
  bool LoadSource();
  // Display, animation and calibration values; a built-in calibration for a known address.
  // False when there is no key path.
  bool LoadDisplaySettings();
  bool SaveDisplaySettings();
  // DWORD "AnimateCurrent"; -1 when missing.
  int GetAnimateCurrent() const;

  // folder null: the cache folder. frame < 0: the current frame ("AnimateCurrent"); a frame
  // below 1 gives the name without a frame number. Empty for a map index below 0.
  CSharedString GetFileName(const wchar_t* folder, const wchar_t* prefix, const wchar_t* extension,
                            int frame) const;
  // Prefix "thumb", extension "bmp", current frame.
  CSharedString GetThumbnailFileName(const wchar_t* folder) const;
  // The thumbnail file of the current frame at its own size, top-left at (x, y).
  bool DrawThumbnail(HDC hdc, int x, int y, const wchar_t* folder) const;

  // Both points differ on every axis, all values finite, some angle and some pixel non-zero.
  bool IsCalibrated() const;
  // (-1, -1) when not calibrated; with a clip rectangle of some size, relative to its top-left
  // when inside (edges included), else (-1, -1).
  POINT LatLongToPixel(double latitude, double longitude, const RECT* clip = nullptr) const;
  bool PixelToLatLong(POINT point, double* latitude, double* longitude) const;
  // The pixel rectangle of the box and true; else the whole image and false.
  bool GetLatLongBoxRect(double latitude1, double longitude1, double latitude2, double longitude2,
                         RECT* rect) const;

  const wchar_t* GetKeyPath() const { return m_keyPath ? m_keyPath.get() : L""; }
  int GetMapIndex() const { return m_mapIndex; }
  CWeatherForecast* GetOwner() const { return m_owner; }
  CxImage* GetImage() const { return m_image.get(); }
  CxImage* GetSecondImage() const { return m_secondImage.get(); }

  double DisplayZoom = 1.0;
  int DisplayX = 0;
  int DisplayY = 0;
  int DisplayLandscape = 0;
  CNBMapCalibrationPoint Cal[2];
  // Cal was made by a view to spread an area over the whole picture (the METAR map does this for
  // a map without a calibration of its own); IsCalibrated still holds.
  bool SyntheticCalibration = false;
  CSharedString RadarImageURL;
  float aspect = 1.0f;  // height / width of the loaded frame
  bool DisplayRadarImage = false;
  bool Enable = false;
  bool StaticImage = false;
  bool AutoAdded = false;
  SYSTEMTIME fileTime{};  // last write time (UTC) of the loaded frame's file
  bool Animate = false;
  int AnimateTotalImages = 8;

 private:
  std::unique_ptr<wchar_t[]> m_keyPath;
  int m_mapIndex = -1;
  CWeatherForecast* m_owner = nullptr;
  std::unique_ptr<CxImage> m_image;
  std::unique_ptr<CxImage> m_secondImage;
  CNamedInt m_calX[2];
  CNamedInt m_calY[2];
  CNamedDouble m_calLat[2];
  CNamedDouble m_calLong[2];
};

// Loads the frame's "jpg" file into the map's image, turned by -DisplayLandscape unless
// noRotate; sets the aspect and the file time. False (file time zeroed) when the file is
// missing or does not decode.
bool LoadSavedImage(CNBMapImage* map, const wchar_t* folder, int frame, bool noRotate);

// The current frame's file of the first active location's world map. False when none, or when
// the first one found is disabled or has no address.
bool FindWorldMapImageFile(CSharedString* fileName, int* locationIndex, int* mapIndex);
