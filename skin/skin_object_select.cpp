/*
 * Turns the keyword and step lines of a skin's record blocks into settings, and uses those to pick
 * records from a location's forecast and historical lists. Parse must come first, with phase 0 for
 * the keyword and phase 1 for the steps. Forecast selection works on the list's own current
 * position: SelectPeriod finds the first period, and NextHourlyPeriod goes on from wherever the
 * list then stands. The custom object instead passes its result on through the painter's cursor.
 */
#include "skin/skin_object_select.h"

#include <cwchar>

#include "core/date_time.h"
#include "platform/sys/wformat.h"
#include "skin/skin_cursor.h"
#include "skin/skin_layout.h"
#include "skin/skin_object_placeholder.h"
#include "skin/skin_object_text.h"
#include "skin/skin_position.h"
#include "weatherdata/weather_forecast.h"

namespace {

// Matches anywhere in the line, unlike NumberAfter, which needs its prefix at the very start.
bool Has(const wchar_t* line, const wchar_t* word) { return std::wcsstr(line, word) != nullptr; }

// "-%d" right after the prefix at the start of the line.
bool NumberAfter(const wchar_t* line, const wchar_t* prefix, int* out) {
  const size_t n = std::wcslen(prefix);
  if (std::wcsncmp(line, prefix, n) != 0) return false;
  return plat::ScanW(line + n, L"%d", out) == 1;
}

int LeadingNumber(const wchar_t* line) {
  int n = 0;
  return plat::ScanW(line, L"%d", &n) == 1 ? n : 0;
}

// "%d,%d,..." read into the fields; step y scaled when two numbers were read, step x when one.
int ReadSteps(CSkinObject* o, const wchar_t* line, bool highRes, bool hidpi, int* count, int* minStep,
              int* start) {
  // A null start limits the scan to three numbers. Numbers missing from the line leave their
  // fields as they were: "40,0,5" sets both steps and the count but not the minimum step.
  int x = 0, y = 0, c = 0, m = 0, s = 0;
  const int read = start ? plat::ScanW(line, L"%d,%d,%d,%d,%d", &x, &y, &c, &m, &s)
                         : plat::ScanW(line, L"%d,%d,%d", &x, &y, &c);
  // The width is written even when nothing could be read, so a constructor's initial width does
  // not outlive this call.
  if (read < 1) {
    o->m_width = ScaleSkinX(LeadingNumber(line), highRes, hidpi);
    return 0;
  }
  o->m_width = ScaleSkinX(x, highRes, hidpi);
  if (read >= 2) o->m_height = ScaleSkinY(y, highRes, hidpi);
  if (read >= 3 && count) *count = c;
  if (read >= 4 && minStep) *minStep = m;
  if (read >= 5 && start) *start = s;
  return read;
}

}  // namespace

// Shared by the selection kinds; the virtual GetType supplies the right name.
void CSkinObjectSteering::Dump(int number) {
  Log(L"Object #%d: %s: position %d,%d  size %d %d", number, CSkinObjectPlaceholder::KindName(GetType()), m_x,
      m_y, m_width, m_height);
}


CSkinObjectSelectCurrent::CSkinObjectSelectCurrent(CSkinLayout* owner, int skinLine)
    : CSkinObjectSteering(owner, skinLine) {}

// The single line holds just the x step; a line without a leading number counts as 0.
bool CSkinObjectSelectCurrent::Parse(CSkinLineReader*, int phase, const wchar_t* line, const wchar_t*, RECT&,
                                     bool& highRes, bool& hidpi, CSkinLayout*, int&) {
  if (phase == 0 && line) m_width = ScaleSkinX(LeadingNumber(line), highRes, hidpi);
  return false;
}

CSkinObjectSelectForecast::CSkinObjectSelectForecast(CSkinLayout* owner, int skinLine)
    : CSkinObjectSteering(owner, skinLine) {
  m_width = -9999;
}

// The order of the tests matters because Has looks for substrings. ";FORECAST-" also occurs in the
// hourly and end lines, and ";SKIP-FIRST-FORE" in the hourly skip line, so the longer words must
// be tried first.
bool CSkinObjectSelectForecast::Parse(CSkinLineReader*, int phase, const wchar_t* line, const wchar_t*, RECT&,
                                      bool& highRes, bool& hidpi, CSkinLayout*, int&) {
  if (!line) line = L"";
  if (phase == 0) {
    int n = 0;
    if (Has(line, L";CURRENT-FORECAST")) {
      m_period = 0;
    } else if (Has(line, L";SKIP-FIRST-FORECAST-HOURLY")) {
      m_period = 1;
      m_hourly = true;
    } else if (Has(line, L";SKIP-FIRST-FORE")) {
      m_period = 1;
    } else if (Has(line, L";FORECAST-HOURLY-END") || Has(line, L";FORECAST-END")) {
      m_endMarker = true;
      m_hourly = Has(line, L"HOURLY");
      return false;
    } else if (Has(line, L";FORECAST-HOURLY-")) {
      m_hourly = true;
      // ";FORECAST-HOURLY-6" gives period 6; text that is not a number after the dash gives -1, a
      // repeating block.
      m_period = NumberAfter(line, L";FORECAST-HOURLY-", &n) ? n : -1;
    } else if (Has(line, L";FORECAST-HOURLY")) {
      m_hourly = true;
    } else if (Has(line, L";FORECAST-")) {
      m_period = NumberAfter(line, L";FORECAST-", &n) ? n : -1;
    }
    return true;
  }
  ReadSteps(this, line, highRes, hidpi, &m_count, &m_minimumStep, &m_start);
  // NextHourlyPeriod applies no spacing below 2, so 1 means every period.
  if (m_minimumStep < 1) m_minimumStep = 1;
  return false;
}

CWeatherRecord* CSkinObjectSelectForecast::SelectPeriod(CWeatherForecast* location, CSkinCursor* cursor,
                                                        const SYSTEMTIME& shownTime, const SYSTEMTIME& now) {
  if (!location) return nullptr;
  CWeatherRecordList& list = location->forecast;
  CWeatherRecord* first = list.FindFirstForDate(&shownTime);
  if (m_period >= 0 || m_start >= 0) {
    // A positive m_period wins over m_start. Period 3 gives n = 3, period -1 with start 4 gives 4,
    // and period 0 with start -1 gives -1, which selects the first period.
    const int n = m_period > 0 ? m_period : m_start;
    if (m_hourly) {
      // Keep this call even though its result is dropped when n > 0: the next one passes no time
      // and so depends on the list's state.
      CWeatherRecord* taken = list.NextTimed(1, &now);
      if (n > 0) return list.NextTimed(n, nullptr);
      return taken;
    }
    if (n > 0) return list.NextDay(n, nullptr);
    return first;
  }
  // The skip-first flag is honoured only by repeating blocks without a start number.
  if (cursor && cursor->skipFirstForecast)
    return m_hourly ? list.NextTimed(1, nullptr) : list.NextDay(1, nullptr);
  return m_hourly ? list.NextTimed(1, &now) : first;
}

CWeatherRecord* CSkinObjectSelectForecast::NextHourlyPeriod(CWeatherForecast* location) {
  if (!location) return nullptr;
  CWeatherRecordList& list = location->forecast;
  const CWeatherRecord* current = list.At(list.Current());
  if (!current) return nullptr;
  // Copied once so that the distance is measured from the period already shown, not from the last
  // one skipped. With hourly records and a minimum step of 3, a reference of 12:00 passes over
  // 13:00 and 14:00 and returns 15:00. The loop relies on each call advancing the list, and ends
  // with null when it runs out.
  const SYSTEMTIME reference = current->time;
  for (;;) {
    CWeatherRecord* next = m_hourly ? list.NextTimed(1, nullptr) : list.NextDay(1, nullptr);
    if (!next || m_minimumStep < 2) return next;
    const float apart = m_hourly ? HoursBetween(&next->time, &reference)
                                 : static_cast<float>(DaysBetween(&next->time, &reference));
    if (apart >= static_cast<float>(m_minimumStep)) return next;
  }
}


CSkinObjectSelectHistorical::CSkinObjectSelectHistorical(CSkinLayout* owner, int skinLine)
    : CSkinObjectSteering(owner, skinLine) {
  m_width = -9999;
}

bool CSkinObjectSelectHistorical::Parse(CSkinLineReader*, int phase, const wchar_t* line, const wchar_t*,
                                        RECT&, bool& highRes, bool& hidpi, CSkinLayout*, int&) {
  if (!line) line = L"";
  if (phase == 0) {
    // Tested first because the numbered form's prefix also matches the end marker.
    if (Has(line, L";HISTORICAL-END")) {
      m_endMarker = true;
      return false;
    }
    int n = 0;
    if (Has(line, L";HISTORICAL-")) m_period = NumberAfter(line, L";HISTORICAL-", &n) ? n : -1;
    return true;
  }
  ReadSteps(this, line, highRes, hidpi, &m_count, nullptr, nullptr);
  return false;
}

CWeatherRecord* CSkinObjectSelectHistorical::SelectMonth(CWeatherForecast* location, CSkinCursor*,
                                                         const SYSTEMTIME& shownTime) {
  if (!location) return nullptr;
  CWeatherRecordList& list = location->historical;
  if (m_period >= 0) {
    SYSTEMTIME month{};
    // Months are shifted from zero-based and wrapped: December with an offset of 2 gives (11 + 2 +
    // 12) % 12 + 1 = 2, February. Only the month is set in the date searched for; year and day
    // stay 0.
    month.wMonth = static_cast<WORD>((shownTime.wMonth - 1 + m_period % 12 + 12) % 12 + 1);
    return list.FindFirstForDate(&month);
  }
  // A repeating block starts at the list's beginning, or yields null when the list is empty.
  return list.Count() > 0 ? list.FindFirstFrom(nullptr) : nullptr;
}


bool CSkinObjectCustom::Parse(CSkinLineReader*, int phase, const wchar_t* line, const wchar_t*,
                              RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int&) {
  if (!line) line = L"";
  if (phase == 0) {
    m_absolute = Has(line, L"ABSOLUTE");
    return true;
  }
  ParseObjectPosition(this, line, parentRect, highRes, hidpi, reference);
  return false;
}

void CSkinObjectCustom::Paint(HDC, RECT& origin, RECT*, const SYSTEMTIME&, const SYSTEMTIME&,
                              CWeatherForecast*, CWeatherRecord*, CSkinCursor* cursor, bool, bool, bool, bool,
                              CTouchRegionList*, bool, bool, bool) {
  if (!cursor) return;
  // With the origin at 100,50 and a position of 10,5 the cursor moves to 110,55, or to 10,5 when
  // absolute.
  cursor->x = m_absolute ? m_x : origin.left + m_x;
  cursor->y = m_absolute ? m_y : origin.top + m_y;
}

void CSkinObjectCustom::Dump(int number) {
  Log(L"Object #%d: Custom: position %d,%d  size %d %d", number, m_x, m_y, m_width, m_height);
}

