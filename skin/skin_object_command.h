// The command object (kind 11: ";RELOAD", ";REFRESH...", ";SETTING", ";UP", ";DOWN"): a button
// whose tap moves to another location, refreshes data, opens the settings or reloads the skin.
// It paints its picture and registers its touch region; the view carries the command out.
#pragma once

#include <string>

#include "skin/skin_object.h"

class CSkinObjectCommand : public CSkinObject {
 public:
  CSkinObjectCommand(CSkinLayout* owner, int skinLine) : CSkinObject(owner, skinLine) {}

  int GetType() const override { return kSkinKindCommand; }
  bool Parse(CSkinLineReader* file, int phase, const wchar_t* line, const wchar_t* skinFolder,
             RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int& lineCounter) override;
  void Paint(HDC dc, RECT& origin, RECT* clip, const SYSTEMTIME& now, const SYSTEMTIME& shownTime,
             CWeatherForecast* location, CWeatherRecord* record, CSkinCursor* cursor, bool highlighted,
             bool forecast, bool day, bool highRes, CTouchRegionList* touchRegions, bool debugObjects,
             bool debugTextPositions, bool debugExtra) override;
  void Dump(int number) override;

  enum Command {
    kNone = 0,
    kNextLocation = 1,
    kPreviousLocation = 2,
    kRefreshAll = 3,
    kRefreshWeather = 4,
    kRefreshImages = 5,
    kSettings = 6,
    kReload = 7
  };
  static const wchar_t* CommandName(int command);

  int m_command = kNone;
  std::wstring m_images[3];  // upper case
  int m_resourceId = -1;
};
