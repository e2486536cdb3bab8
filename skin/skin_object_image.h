// The image object (kind 9, ";IMAGE"): an image file, a graphics resource, the weather, moon or
// wind picture of the current record, or radar thumbnails; optionally turned by a data value.
#pragma once

#include <string>

#include "core/shared_string.h"
#include "skin/skin_object.h"

class CSkinObjectImage : public CSkinObject {
 public:
  CSkinObjectImage(CSkinLayout* owner, int skinLine) : CSkinObject(owner, skinLine) {}

  int GetType() const override { return kSkinKindImage; }
  bool Parse(CSkinLineReader* file, int phase, const wchar_t* line, const wchar_t* skinFolder,
             RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int& lineCounter) override;
  void Paint(HDC dc, RECT& origin, RECT* clip, const SYSTEMTIME& now, const SYSTEMTIME& shownTime,
             CWeatherForecast* location, CWeatherRecord* record, CSkinCursor* cursor, bool highlighted,
             bool forecast, bool day, bool highRes, CTouchRegionList* touchRegions, bool debugObjects,
             bool debugTextPositions, bool debugExtra) override;
  void Dump(int number) override;

  // The rotation in 6-degree steps for this paint (0 without a value expression).
  int RotationSteps(CWeatherForecast* location, CWeatherRecord* record);

  std::wstring m_name;  // upper case, with the skin folder in front of file names
  int m_resourceId = -1;
  CSharedString m_rotation[5];  // value, range end a, range end b, angle a, angle b

 private:
  void PaintRadar(HDC dc, const RECT& rect, CWeatherForecast* location, const SYSTEMTIME& now,
                  CTouchRegionList* touchRegions, bool debugTextPositions, bool debugExtra);
};

// An image line resolved as image and command objects read it: a "normal,high-resolution" pair
// picks its side for the screen, the skin folder goes in front unless the name starts with "#";
// cut at the first line break.
std::wstring ResolveSkinImageName(const wchar_t* line, const wchar_t* skinFolder);
// The number after the first "#" of a name, -1 without one.
int SkinImageResourceId(const std::wstring& name);
