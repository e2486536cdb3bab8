// The main program's own view settings under "SOFTWARE\QORV\Nimbrel\Brevix".
#pragma once

#include "core/shared_string.h"
#include "platform/types.h"

struct CEarthquakeMapCalibration {
  float XOffset;
  float XScaler;
  float YOffset;
  float YScaler;
  int Projection;
};

class CBXViewSettings {
 public:
  static constexpr int kMaxCustomViews = 8;
  static constexpr int kMapCount = 3;

  CBXViewSettings();

  bool Load();
  void Save();
  // Stores the map and writes it at once; a map outside 0..kMapCount-1 names no calibration
  // record and counts as map 0, as at the load.
  void SetEarthquakeMap(int map);
  bool SetCustomView(const wchar_t* path, int index);
  // Null when the index names no stored path.
  const wchar_t* GetCustomView(int index) const;
  void LoadEarthquakeMapCalibration();

  int customViewCount = 0;
  CSharedString customViewPath[kMaxCustomViews];
  bool firstViewFromCommandLine = false;
  int BXSelectedIcons = 1;
  int BXMETARMapSelectedIcons = 0;
  int BXEarthquakeMapSelectedIcons = 0;
  int AnimatedDelay = 500;
  DWORD BXViewSettings = 0;
  DWORD BXViewSettings2 = 0;
  int BXEarthquakeMapSelectedMap = 0;
  CEarthquakeMapCalibration calibration[kMapCount];
};

extern CBXViewSettings g_viewSettings;

#define NB_REG_KEY_BREVIX L"SOFTWARE\\QORV\\Nimbrel\\Brevix"
