// DisplayCustomView: paints one skin layout (a top layout, or the child layout of a conditional,
// a sub-view or a nested window) into a rectangle of a dc against one location's data. The
// objects that paint child layouts call it with what their own paint received.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/types.h"

struct CSkinCursor;
class CSkinLayout;
class CTouchRegionList;
class CWeatherForecast;
class CWeatherRecord;

// time: the time shown, in location time (null: now); record: the period to start with (null:
// the layout chooses); cursor: shared with the calling layout (null: a private one).
void DisplayCustomView(CSkinLayout* layout, HDC dc, RECT rect, RECT* clip, bool highlighted, bool highRes,
                       bool isDay, SYSTEMTIME* time, CWeatherForecast* location, CWeatherRecord* record,
                       CSkinCursor* cursor, CTouchRegionList* touchRegions, bool debugObjects,
                       bool debugTextPositions, bool debugExtra);

// A top-level paint stops painting objects after this many (repeated blocks and nested layouts
// included).
constexpr int kSkinMaxObjectPaints = 20000;

// The screens that replace a layout: a skin that cannot be shown (30075), and no data (30021,
// with what happens next under it).
void ShowSkinErrorScreen(CSkinLayout* layout, HDC dc, const RECT& rect, CTouchRegionList* touchRegions);
void ShowSkinNoDataScreen(CSkinLayout* layout, HDC dc, const RECT& rect, CTouchRegionList* touchRegions);
// Both configured sources lack usable data for the shown date.
bool IsSkinDataMissing(CWeatherForecast* location, const SYSTEMTIME& shownTime, const SYSTEMTIME& now);
