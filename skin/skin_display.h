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
// the layout chooses); cursor: shared with the calling layout (null: a private one). Until the
// painter is built it paints nothing.
void DisplayCustomView(CSkinLayout* layout, HDC dc, RECT rect, RECT* clip, bool highlighted, bool highRes,
                       bool isDay, SYSTEMTIME* time, CWeatherForecast* location, CWeatherRecord* record,
                       CSkinCursor* cursor, CTouchRegionList* touchRegions, bool debugObjects,
                       bool debugTextPositions, bool debugExtra);
