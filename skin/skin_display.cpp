// The skin painter. One call paints a layout: the reload test, the error and no-data screens,
// the nested windows, the background, then the object loop. Objects are painted in file order
// at a moving cursor; the objects between a repeating forecast or historical selection and its
// end (an end marker, another selection or the last object) are painted again for each further
// period, the cursor stepping by the selection's steps until the count, the data or the room
// runs out.
//
// Threads: the UI thread only. Lock order: the layout's lock, then g_csLocations; a child
// layout painted by an object takes its own lock under its parent's, and g_csLocations is
// re-entered (it is re-entrant). The data worker changes a location only under g_csLocations.
//
// Budget: a hostile skin can make blocks repeat and layouts nest; one top-level paint stops
// painting objects after kSkinMaxObjectPaints of them.
#include "skin/skin_display.h"

#include <algorithm>

#include "core/auto_lock.h"
#include "core/date_time.h"
#include "core/debug_log.h"
#include "core/language.h"
#include "core/language_format.h"
#include "core/nimbrel_options.h"
#include "core/update_options.h"
#include "core/update_policy.h"
#include "graphics/image_file_drawing.h"
#include "graphics/my_font.h"
#include "graphics/touch_region_list.h"
#include "graphics/update_status_icon.h"
#include "platform/sys/system_time.h"
#include "skin/skin_cursor.h"
#include "skin/skin_layout.h"
#include "skin/skin_object.h"
#include "skin/skin_object_location.h"
#include "skin/skin_object_nested.h"
#include "skin/skin_object_select.h"
#include "weatherdata/location_list.h"
#include "weatherdata/weather_forecast.h"

namespace {

constexpr int kUnset = -9999;
constexpr UINT kTextNoSkinLayout = 30075;
constexpr UINT kTextNoData = 30021;
constexpr UINT kTextUpdating = 30092;
constexpr UINT kTextNextDownload = 30076;
constexpr UINT kTextNoDataHint = 30074;
constexpr int kScreenFontSize = -9;
constexpr int kSecondLineGap = 12;

thread_local int t_paintDepth = 0;
thread_local int t_objectPaints = 0;

class PaintBudgetScope {
 public:
  PaintBudgetScope() {
    if (t_paintDepth++ == 0) t_objectPaints = 0;
  }
  ~PaintBudgetScope() { --t_paintDepth; }
  PaintBudgetScope(const PaintBudgetScope&) = delete;
  PaintBudgetScope& operator=(const PaintBudgetScope&) = delete;
};

bool SpendObjectPaint() { return ++t_objectPaints <= kSkinMaxObjectPaints; }

void AddSettingsRegion(CSkinLayout* layout, const RECT& rect, CTouchRegionList* regions) {
  if (!layout->m_settingsCommandPresent) return;
  g_statusIconRect = RECT{rect.left, rect.top, rect.left, rect.top};
  UpdateStatusIconLayout(false);
  if (regions)
    regions->AddRect(g_statusIconRect.left, g_statusIconRect.top, g_statusIconRect.right,
                     g_statusIconRect.bottom, 1, 2, -1, -1, -1, true, false);
}

void DrawScreenText(HDC dc, const RECT& rect, const wchar_t* text) {
  TMyFont font(dc, static_cast<float>(kScreenFontSize), FW_NORMAL);
  RECT box = rect;
  ::DrawTextW(dc, text, -1, &box, DT_CENTER | DT_WORDBREAK);
}

void DrawLanguageText(HDC dc, const RECT& rect, UINT id) {
  CSharedString text;
  LoadStringResToString(id, text);
  DrawScreenText(dc, rect, text.GetBuffer());
}

bool IsMissingOrExpired(CWeatherRecord* record, const SYSTEMTIME& now) {
  return !record || record->IsExpired(now);
}

}  // namespace

void ShowSkinErrorScreen(CSkinLayout* layout, HDC dc, const RECT& rect, CTouchRegionList* touchRegions) {
  AddSettingsRegion(layout, rect, touchRegions);
  DrawLanguageText(dc, rect, kTextNoSkinLayout);
}

bool IsSkinDataMissing(CWeatherForecast* location, const SYSTEMTIME& shownTime, const SYSTEMTIME& now) {
  if (!location || location->ForecastSource == 0 || location->CurrentConditionsSource == 0) return false;
  CWeatherRecord* forecast = location->forecast.FindFirstForDate(&shownTime);
  if (forecast && forecast->IsValid()) return false;
  CWeatherRecord* current = location->GetActiveCurrentRecord();
  return !current || !current->IsValid() || location->GetCurrentConditionsState(now, true) == 4;
}

void ShowSkinNoDataScreen(CSkinLayout* layout, HDC dc, const RECT& rect, CTouchRegionList* touchRegions) {
  AddSettingsRegion(layout, rect, touchRegions);
  DrawLanguageText(dc, rect, kTextNoData);
  const int gap = g_dpiBase > 0 ? (kSecondLineGap * g_dpiY + 48) / 96 : kSecondLineGap;
  RECT second = rect;
  second.top += gap;
  // The first text's height pushes the second below it.
  {
    TMyFont font(dc, static_cast<float>(kScreenFontSize), FW_NORMAL);
    second.top += font.lineHeight;
  }
  if (g_updateRunning) {
    DrawLanguageText(dc, second, kTextUpdating);
    return;
  }
  SYSTEMTIME start{};
  GetLocalTime(&start);
  if (g_updateOptions.MoveIntoUpdateWindow(&start)) {
    wchar_t when[128] = {};
    FormatDateTime(&start, when, 128, 10);
    std::wstring text;
    if (FormatLanguageText(kTextNextDownload, when, &text)) {
      DrawScreenText(dc, second, text.c_str());
      return;
    }
  }
  DrawLanguageText(dc, second, kTextNoDataHint);
}

namespace {

// One call's paint state (see the notes at the top).
struct PaintState {
  CSkinLayout* layout;
  HDC dc;
  RECT rect;
  RECT* clip;
  bool highlighted, highRes, debugObjects, debugTo, debugExtra;
  SYSTEMTIME shownTime, now;
  CWeatherForecast* location;
  CSkinCursor* cursor;
  CTouchRegionList* touchRegions;

  RECT origin;
  CWeatherRecord* record = nullptr;
  bool forecast = false;
  bool day = true;
  int stepX = kUnset, stepY = 0;
  int rightMost = 0;
  int count = 0;
  int blockSelection = -1;
  int blockEnd = -1;
  int lastRepeatKind = 0;
  CWeatherRecord* saved = nullptr;
  bool savedValid = false;

  CSkinObject* At(int i) const {
    return i >= 0 && i < static_cast<int>(layout->m_objects.size()) ? layout->m_objects[i].get() : nullptr;
  }
  void Log(const wchar_t* text) const {
    if (debugExtra) ::Log(L"%s", text);
  }
};

void PaintObject(PaintState& s, CSkinObject* o) {
  o->PrepareFont(s.dc, s.origin, s.clip, s.debugObjects);
  o->Paint(s.dc, s.origin, s.clip, s.now, s.shownTime, s.location, s.record, s.cursor, s.highlighted,
           s.forecast, s.day, s.highRes, s.touchRegions, s.debugObjects, s.debugTo, s.debugExtra);
  o->DeleteFont();
}

bool IsHourly(CSkinObject* o) {
  return o->GetType() == kSkinKindSelectForecast && static_cast<CSkinObjectSelectForecast*>(o)->m_hourly;
}
int PeriodOf(CSkinObject* o) {
  if (o->GetType() == kSkinKindSelectForecast) return static_cast<CSkinObjectSelectForecast*>(o)->m_period;
  return static_cast<CSkinObjectSelectHistorical*>(o)->m_period;
}
int CountOf(CSkinObject* o) {
  if (o->GetType() == kSkinKindSelectForecast) return static_cast<CSkinObjectSelectForecast*>(o)->m_count;
  return static_cast<CSkinObjectSelectHistorical*>(o)->m_count;
}
bool IsEndMarker(CSkinObject* o) {
  if (o->GetType() == kSkinKindSelectForecast) return static_cast<CSkinObjectSelectForecast*>(o)->m_endMarker;
  return static_cast<CSkinObjectSelectHistorical*>(o)->m_endMarker;
}
int StartOf(CSkinObject* o) {
  return o->GetType() == kSkinKindSelectForecast ? static_cast<CSkinObjectSelectForecast*>(o)->m_start : -1;
}

CWeatherRecord* FirstPeriod(PaintState& s, CSkinObject* o) {
  if (o->GetType() == kSkinKindSelectHistorical)
    return static_cast<CSkinObjectSelectHistorical*>(o)->SelectMonth(s.location, s.cursor, s.shownTime);
  return static_cast<CSkinObjectSelectForecast*>(o)->SelectPeriod(s.location, s.cursor, s.shownTime, s.now);
}

// The record after the saved one (sub-step 4 of a repeating selection).
CWeatherRecord* AfterRecord(PaintState& s, CSkinObject* o) {
  if (o->GetType() == kSkinKindSelectHistorical) return s.location->historical.NextDay(1, nullptr);
  return IsHourly(o) ? s.location->forecast.NextTimed(1, &s.now) : s.location->forecast.NextDay(1, nullptr);
}

enum class Flow { Next, Jump, Stop };

// Passing over a selection object. Returns where the loop goes: Jump sets *i.
Flow PassOver(PaintState& s, CSkinObject* o, int* i) {
  if (IsEndMarker(o)) s.blockEnd = *i;
  CSkinObject* selection = s.At(s.blockSelection);
  bool wanted = s.blockSelection < 0 || (selection && PeriodOf(selection) < 0);
  if (s.stepX <= kUnset) s.cursor->x = s.rightMost;
  s.rightMost = 0;
  if (s.cursor->x + s.stepX > s.origin.right || s.cursor->y + s.stepY > s.origin.bottom) {
    wanted = false;
  } else if (s.count >= CountOf(o)) {
    s.count = 0;
    const int end = s.blockEnd;
    s.blockSelection = -1;
    s.blockEnd = -1;
    s.saved = s.record;
    s.savedValid = true;
    if (end > 0) {
      *i = end + 1;
      return Flow::Jump;
    }
    return Flow::Next;
  } else if (s.blockSelection < 0) {
    wanted = false;
  }
  if (wanted) {
    *i = s.blockSelection;
    return Flow::Jump;
  }
  s.blockSelection = -1;
  s.count = 0;
  s.blockEnd = -1;
  s.saved = s.record;
  s.savedValid = true;
  return Flow::Next;
}

Flow SelectBlock(PaintState& s, CSkinObject* o, int* i) {
  s.origin.left = s.cursor->x;
  s.origin.top = s.cursor->y;
  s.forecast = true;
  const bool other = s.blockSelection >= 0 && s.blockSelection != *i;
  if (other || IsEndMarker(o) || (s.blockSelection == *i && s.count >= CountOf(o))) return PassOver(s, o, i);

  const int kind = o->GetType();
  if (PeriodOf(o) >= 0) {
    s.stepX = kUnset;
    s.stepY = 0;
    s.record = FirstPeriod(s, o);
  } else {
    if (s.blockSelection < 0) {
      s.count = 1;
      s.blockSelection = *i;
      s.blockEnd = -1;
      const bool carryOn = s.lastRepeatKind == kind && StartOf(o) < 0 && s.savedValid;
      if (!carryOn) {
        s.saved = nullptr;
        s.savedValid = false;
      }
      s.lastRepeatKind = kind;
      if (!s.savedValid || !s.saved) {
        s.record = FirstPeriod(s, o);
      } else {
        bool afresh = false;
        if (kind == kSkinKindSelectForecast && s.saved->hasTime != IsHourly(o)) {
          s.record = FirstPeriod(s, o);
          afresh = true;
        }
        // Continue after the saved record; a record chosen afresh is shown itself.
        if (!afresh) {
          s.record = s.saved;
          if (s.record) s.record = AfterRecord(s, o);
        }
      }
    } else {
      ++s.count;
      s.record = kind == kSkinKindSelectHistorical
                     ? s.location->historical.NextDay(1, nullptr)
                     : static_cast<CSkinObjectSelectForecast*>(o)->NextHourlyPeriod(s.location);
    }
    s.origin.left = s.cursor->x;
    s.origin.top = s.cursor->y;
    if (!s.record) {
      if (s.blockEnd > 0 && s.blockSelection > 0) {
        const int end = s.blockEnd;
        CSkinObject* endObject = s.At(end);
        s.record = endObject ? FirstPeriod(s, endObject) : nullptr;
        s.blockSelection = -1;
        s.blockEnd = -1;
        s.count = 0;
        *i = end + 1;
        return Flow::Jump;
      }
      return Flow::Stop;
    }
    s.stepX = o->m_width;
    s.stepY = o->m_height;
    if (s.origin.left > s.rect.right) {
      s.Log(L"DisplayCustomView - not enough room to display any more forecast days");
      return Flow::Stop;
    }
  }
  if (IsHourly(o)) {
    s.day = s.record ? s.location->IsDaytime(&s.record->time) : true;
  } else {
    const bool today = s.record && s.record->time.wYear == s.shownTime.wYear &&
                       s.record->time.wMonth == s.shownTime.wMonth && s.record->time.wDay == s.shownTime.wDay;
    s.day = today ? s.location->IsDaytime() : true;
  }
  if (!s.record)
    ::Log(L"DisplayCustomView::Forecast - next day *** NO DATA ***");
  else if (!s.record->IsValid())
    ::Log(L"DisplayCustomView::Forecast - next day is %d *** NO DATA ***", s.record->time.wDay);
  else if (s.debugExtra)
    ::Log(L"DisplayCustomView::Forecast - next day is %d", s.record->time.wDay);
  s.cursor->x = s.origin.left;
  s.cursor->y = s.origin.top;
  if (s.stepX > kUnset) {
    s.cursor->x += s.stepX;
    s.cursor->y += s.stepY;
  }
  return Flow::Next;
}

// The end-of-layout rule: false stops painting the layout.
bool EndOfLayout(PaintState& s, int* i) {
  if (s.blockSelection < 0 || *i != static_cast<int>(s.layout->m_objects.size()) - 1) return true;
  s.Log(L"Last object encountered");
  s.blockEnd = *i;
  *i = s.blockSelection - 1;  // the loop's increment lands on the selection
  if (s.stepX < 0) s.cursor->x = s.rightMost;
  s.rightMost = 0;
  if (s.cursor->x + s.stepX > s.origin.right) {
    if (s.debugExtra)
      ::Log(L"Run out of width - current %d - needs %d %d", s.origin.right, s.cursor->x, s.stepX);
    return false;
  }
  if (s.cursor->y + s.stepY > s.origin.bottom) {
    if (s.debugExtra)
      ::Log(L"Run out of height - current %d - needs %d %d", s.origin.bottom, s.cursor->y, s.stepY);
    return false;
  }
  return true;
}

void RunObjectLoop(PaintState& s) {
  const int objects = static_cast<int>(s.layout->m_objects.size());
  for (int i = 0; i < objects; ++i) {
    CSkinObject* o = s.At(i);
    if (!o) {
      if (!EndOfLayout(s, &i)) return;
      continue;
    }
    if (!SpendObjectPaint()) {
      ::Log(L"DisplayCustomView - too many objects painted - stopped");
      return;
    }
    if (s.debugExtra) o->Dump(i);
    const int kind = o->GetType();
    switch (kind) {
      case kSkinKindTime:
      case kSkinKindText:
      case kSkinKindSubViewWithTouch:
      case kSkinKindNested:
      case kSkinKindImage:
      case kSkinKindGraph:
      case kSkinKindCommand:
      case kSkinKindCustom:
      case kSkinKindDraw:
        if (o->CanPaintAt(s.origin, s.clip, false, s.debugExtra)) {
          PaintObject(s, o);
          if (kind == kSkinKindCustom && static_cast<CSkinObjectCustom*>(o)->m_absolute) {
            s.cursor->x += s.rect.left;
            s.cursor->y += s.rect.top;
            s.origin.left = s.cursor->x;
            s.origin.top = s.cursor->y;
          }
          if (s.forecast)
            s.rightMost = std::max<int>(s.rightMost, s.origin.left + o->m_x + std::max(o->m_width, 0));
        }
        break;
      case kSkinKindSelectCurrent: {
        s.origin.left = s.cursor->x;
        s.origin.top = s.cursor->y;
        if (o->m_width != kUnset) {
          s.cursor->x = s.origin.left + o->m_width;
          s.cursor->y = s.origin.top + o->m_height;
        }
        CWeatherRecord* current = s.location->GetActiveCurrentRecord();
        s.record = IsMissingOrExpired(current, s.now) ? nullptr : current;
        s.forecast = false;
        s.day = s.location->IsDaytime();
        break;
      }
      case kSkinKindSkipFirstForecast:
        s.cursor->skipFirstForecast = 1;
        break;
      case kSkinKindLocation: {
        CWeatherForecast* chosen = s.location;
        static_cast<CSkinObjectLocation*>(o)->SelectLocation(s.cursor, &chosen, s.debugExtra);
        if (chosen) {
          s.location = chosen;
          chosen->LoadWeatherData(true);
          CWeatherRecord* current = chosen->GetActiveCurrentRecord();
          s.forecast = IsMissingOrExpired(current, s.now);
          s.record = s.forecast ? chosen->forecast.FindFirstForDate(&s.shownTime) : current;
          s.day = chosen->IsDaytime();
        }
        s.cursor->x = s.rect.left;
        s.cursor->y = s.rect.top;
        s.origin = s.rect;
        s.stepX = kUnset;
        s.stepY = 0;
        s.rightMost = 0;
        s.blockSelection = -1;
        continue;
      }
      case kSkinKindSelectForecast:
      case kSkinKindSelectHistorical: {
        int next = i;
        const Flow flow = SelectBlock(s, o, &next);
        if (flow == Flow::Stop) return;
        if (flow == Flow::Jump) {
          i = next - 1;
          continue;
        }
        break;
      }
      default:
        PaintObject(s, o);
        break;
    }
    if (!EndOfLayout(s, &i)) return;
  }
}

}  // namespace

void DisplayCustomView(CSkinLayout* layout, HDC dc, RECT rect, RECT* clip, bool highlighted, bool highRes,
                       bool isDay, SYSTEMTIME* time, CWeatherForecast* location, CWeatherRecord* record,
                       CSkinCursor* cursor, CTouchRegionList* touchRegions, bool debugObjects, bool debugTo,
                       bool debugExtra) {
  if (!layout) return;
  PaintBudgetScope budget;
  // Texts are drawn over what is below them.
  const int previousMode = SetBkMode(dc, TRANSPARENT);
  struct ModeBack {
    HDC dc;
    int mode;
    ~ModeBack() { SetBkMode(dc, mode); }
  } modeBack{dc, previousMode};
  CAutoLock layoutLock(layout->m_lock);
  CAutoLock locationsLock(g_csLocations);
  if (layout->m_skinFile.IsEmpty()) {
    ::Log(L"DisplayCustomView *** no skin layout filename specified");
    layout->m_loaded = 1;
    ShowSkinErrorScreen(layout, dc, rect, touchRegions);
    return;
  }
  if (!location) {
    ::Log(L"DisplayCustomView *** ERROR NO WEATHER DATA PROVIDED");
    return;
  }
  const bool top = layout->IsTop();
  if (top) {
    const bool reload = rect.right - rect.left != layout->m_lastRect.right - layout->m_lastRect.left ||
                        static_cast<bool>(layout->m_highResAtLoad) != highRes ||
                        static_cast<bool>(layout->m_loadDebugObjects) != debugObjects ||
                        static_cast<bool>(layout->m_loadDebugTextPositions) != debugTo ||
                        static_cast<bool>(layout->m_loadDebugExtra) != debugExtra || !layout->m_loaded ||
                        layout->m_skinFolder.IsEmpty();
    if (reload) layout->LoadSkin(rect, highRes, debugObjects, debugTo, debugExtra);
  }
  if (debugExtra)
    ::Log(L"DisplayCustomView - %d %d %d %d - has %d objects and %d nested windows", rect.left, rect.top,
          rect.right - rect.left, rect.bottom - rect.top, static_cast<int>(layout->m_objects.size()),
          static_cast<int>(layout->m_nestedWindows.size()));
  if (top && !layout->m_loaded) {
    ::Log(L"DisplayCustomView *** Load of skin \"%s\" failed", layout->m_skinFile.GetBuffer());
    ShowSkinErrorScreen(layout, dc, rect, touchRegions);
    return;
  }
  debugObjects = debugObjects || layout->m_debugObjects;
  debugTo = debugTo || layout->m_debugTextPositions;
  debugExtra = debugExtra || layout->m_debugExtra;

  CSkinCursor privateCursor;
  if (!cursor) {
    privateCursor.viewLocation = location;
    cursor = &privateCursor;
  }
  PaintState s{layout, dc, rect,     clip,   highlighted,  highRes, debugObjects, debugTo, debugExtra,
               {},     {}, location, cursor, touchRegions, rect,    nullptr,      false,   isDay};
  GetSystemTime(&s.now);
  if (time) {
    s.shownTime = *time;
  } else {
    s.shownTime = s.now;
    location->ToLocationTime(&s.shownTime);
  }
  s.day = isDay;
  if (record) {
    s.record = record;
    s.forecast = record != location->GetActiveCurrentRecord();
  } else {
    if (top && IsSkinDataMissing(location, s.shownTime, s.now)) {
      ShowSkinNoDataScreen(layout, dc, rect, touchRegions);
      return;
    }
    CWeatherRecord* current = location->GetActiveCurrentRecord();
    if (!IsMissingOrExpired(current, s.now)) {
      s.record = current;
    } else {
      s.record = location->forecast.FindFirstForDate(&s.shownTime);
      s.forecast = true;
    }
  }
  layout->m_lastRect = rect;

  for (auto& nested : layout->m_nestedWindows) {
    if (!nested) continue;
    if (debugExtra) nested->Dump(0);
    RECT origin = rect;
    nested->Paint(dc, origin, clip, s.now, s.shownTime, location, s.record, cursor, highlighted, false, isDay,
                  highRes, touchRegions, debugObjects, debugTo, debugExtra);
  }
  if (!layout->m_backgroundImage.IsEmpty()) {
    RECT background{rect.left + layout->m_backgroundX, rect.top + layout->m_backgroundY, 0, 0};
    background.right = background.left + layout->m_backgroundWidth;
    background.bottom = background.top + layout->m_backgroundHeight;
    DrawImageFileAligned(layout->m_backgroundImage.GetBuffer(), dc, &background, 0, 0);
  }
  if (cursor->x <= rect.left) cursor->x = rect.left;
  if (cursor->y <= rect.top) cursor->y = rect.top;
  RunObjectLoop(s);
}
