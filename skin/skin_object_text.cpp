/*
 * Turns the lines under a text or time keyword into stored settings, and at each paint into a
 * string for DrawText. Both classes work in phases: phase 0 keeps the words, phase 1 fills the
 * position and size, phase 2 the style. Paint then expands or formats the kept words afresh, so
 * the result follows the weather record or the clock without any cached copy. Parse must have run
 * before Paint, since the keyword line also decides which clock is read.
 */
#include "skin/skin_object_text.h"

#include <cwchar>
#include <string>

#include "core/date_time.h"
#include "core/nimbrel_options.h"
#include "core/units_options.h"
#include "platform/sys/locale.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wformat.h"
#include "skin/skin_layout.h"
#include "skin/skin_position.h"
#include "skin/skin_text_style.h"
#include "skin/skin_tokens.h"
#include "weatherdata/sun_times.h"
#include "weatherdata/weather_forecast.h"

namespace {

constexpr int kTimeTextChars = 1024;
constexpr WORD kFirstMonthYear = 2008;

// A null line and one of nothing but white space both give an empty string, which Paint takes as
// nothing to draw.
std::wstring Trim(const wchar_t* line) {
  std::wstring text(line ? line : L"");
  const size_t first = text.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return {};
  const size_t last = text.find_last_not_of(L" \t\r\n");
  return text.substr(first, last - first + 1);
}

LCID DateLocale() { return g_unitsOptions.DateFormat ? g_LocaleId : LOCALE_USER_DEFAULT; }

// Empty means that Windows refused the date; FormatFor relies on this to switch to its fallback. A
// caller gives either a picture with flags 0 or a null picture with a format flag.
std::wstring FormatDate(const SYSTEMTIME& time, DWORD flags, const wchar_t* picture) {
  wchar_t out[kTimeTextChars] = {};
  if (GetDateFormatW(DateLocale(), flags, &time, picture, out, kTimeTextChars) <= 0) return {};
  return out;
}

std::wstring FormatKind(const SYSTEMTIME& time, int kind) {
  wchar_t out[kTimeTextChars] = {};
  FormatDateTime(&time, out, kTimeTextChars, kind);
  return out;
}

}  // namespace

// Writes straight into the object's fields. Both Parse methods ignore the result, so a position
// line that can't be read still uses up phase 1 and the next line is taken as the style.
bool ParseObjectPosition(CSkinObject* object, const wchar_t* line, const RECT& parentRect, bool highRes,
                         bool hidpi, CSkinLayout* reference) {
  int refWidth = -1, refHeight = 0;
  if (reference) reference->GetReferenceSize(&refWidth, &refHeight);
  return ParseSkinPosition(line, parentRect, highRes, hidpi, refWidth, refHeight, &object->m_x, &object->m_y,
                           &object->m_width, &object->m_height, &object->m_textFormat);
}

// Phase 0 is the line after the keyword, not the keyword line. Phase 2 still answers true, so the
// object stays open until an empty line or a fourth line, which is dropped and closes it.
bool CSkinObjectText::Parse(CSkinLineReader*, int phase, const wchar_t* line, const wchar_t*,
                            RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int&) {
  if (!line) line = L"";
  switch (phase) {
    case 0: {
      m_text = Trim(line).c_str();
      const wchar_t* t = m_text.GetBuffer();
      // A search for #TIME also hits #TIME-METAR and #TIME-FORECAST, which are not the running
      // clock, hence the two exclusions.
      if (std::wcsstr(t, L"#TIME") && !std::wcsstr(t, L"#TIME-METAR") && !std::wcsstr(t, L"#TIME-FORECAST")) {
        if (reference) reference->MarkShowsClock();
      }
      return true;
    }
    case 1:
      ParseObjectPosition(this, line, parentRect, highRes, hidpi, reference);
      return true;
    case 2:
      ParseTextStyle(line, &m_style);
      return true;
    default:
      return false;
  }
}

void CSkinObjectText::Paint(HDC dc, RECT& origin, RECT*, const SYSTEMTIME&, const SYSTEMTIME&,
                            CWeatherForecast* location, CWeatherRecord* record, CSkinCursor*,
                            bool highlighted, bool forecast, bool day, bool, CTouchRegionList*, bool, bool,
                            bool debugExtra) {
  if (!location || m_text.IsEmpty()) return;
  const CSharedString text = ExpandSkinTokens(this, m_text.GetBuffer(), location, record, day, forecast);
  if (debugExtra)
    Log(L"Painting at %d %d %d %d - \"%s\"", origin.left, origin.top, origin.right, origin.bottom,
        text.GetBuffer());
  DrawText(dc, origin, text.GetBuffer(), highlighted);
}

void CSkinObjectText::Dump(int number) {
  Log(L"Object #%d: Text: position %d,%d  size %d %d", number, m_x, m_y, m_width, m_height);
}


// Here phase 0 is the keyword line itself, kept whole because FormatFor and Paint search it for
// their words. The style line answers false and so closes the object without an empty line.
bool CSkinObjectTime::Parse(CSkinLineReader*, int phase, const wchar_t* line, const wchar_t*,
                            RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int&) {
  if (!line) line = L"";
  if (phase == 0) m_keywordLine = line;
  if (phase == 1) ParseObjectPosition(this, line, parentRect, highRes, hidpi, reference);
  if (phase == 2) ParseTextStyle(line, &m_style);
  return phase < 2;
}

// The words are found as substrings, so longer ones must be tested before those they contain:
// DAYOFWEEK before DAY, MONTH-STRING-LONG before MONTH-STRING, TIMEANDDATE before DATE. With
// MONTH-STRING in the line, July gives the picture MMM; were MONTH tested first, it would give 7.
std::wstring CSkinObjectTime::FormatFor(const SYSTEMTIME& time) const {
  const wchar_t* words = m_keywordLine.GetBuffer();
  auto has = [&](const wchar_t* word) { return std::wcsstr(words, word) != nullptr; };
  // Day 0 is no valid date and would make the month pictures fail, so it becomes 1. Raising an
  // early year to 2008 can't spoil the date, as 2008 is a leap year and 29 February stays valid.
  SYSTEMTIME monthTime = time;
  if (monthTime.wYear < kFirstMonthYear) monthTime.wYear = kFirstMonthYear;
  if (monthTime.wDay == 0) monthTime.wDay = 1;
  std::wstring text;
  int fallbackKind = 0;
  if (has(L"TIMEANDDATE")) {
    fallbackKind = 7;
  } else if (has(L"DAYOFWEEK")) {
    const int dow = DayOfWeek(time.wYear, time.wMonth, time.wDay);
    if (has(L"DAYOFWEEK-STRING")) {
      wchar_t name[64] = {};
      if (GetDayName(dow, name, 64, !has(L"DAYOFWEEK-STRING-LONG"))) text = name;
    } else {
      text = plat::FormatString(L"%d", dow);
    }
  } else if (has(L"DAY-LONG")) {
    text = FormatDate(time, 0, L"dd");
  } else if (has(L"DAY")) {
    text = FormatDate(time, 0, L"d");
  } else if (has(L"MONTH-STRING-LONG")) {
    text = FormatDate(monthTime, 0, L"MMMM");
  } else if (has(L"MONTH-STRING")) {
    text = FormatDate(monthTime, 0, L"MMM");
  } else if (has(L"MONTH-LONG")) {
    text = FormatDate(monthTime, 0, L"MM");
  } else if (has(L"MONTH")) {
    text = FormatDate(monthTime, 0, L"M");
  } else if (has(L"YEAR-LONG")) {
    text = FormatDate(time, 0, L"yyyy");
  } else if (has(L"YEAR")) {
    text = FormatDate(time, 0, L"yy");
  } else if (has(L"DATE-LONG")) {
    text = FormatDate(time, DATE_LONGDATE, nullptr);
  } else if (has(L"DATE")) {
    text = FormatDate(time, DATE_SHORTDATE, nullptr);
  }
  // Reached with no text when no date word matched, when TIMEANDDATE asked for kind 7, or when a
  // date or day name could not be made; the last case shows kind 0.
  if (text.empty()) text = FormatKind(time, fallbackKind);
  return text;
}

void CSkinObjectTime::Paint(HDC dc, RECT& origin, RECT*, const SYSTEMTIME&, const SYSTEMTIME&,
                            CWeatherForecast* location, CWeatherRecord*, CSkinCursor*, bool highlighted, bool,
                            bool, bool, CTouchRegionList*, bool, bool, bool) {
  if (!location) return;
  SYSTEMTIME time{};
  if (std::wcsstr(m_keywordLine.GetBuffer(), L"LOCAL")) {
    // GetSystemTime gives UTC, which the location then converts in place; without LOCAL the
    // device's own time zone applies. The times handed to Paint are not used.
    GetSystemTime(&time);
    location->ToLocationTime(&time);
  } else {
    GetLocalTime(&time);
  }
  DrawText(dc, origin, FormatFor(time).c_str(), highlighted);
}

void CSkinObjectTime::Dump(int number) {
  Log(L"Object #%d: Time: position %d,%d  size %d %d", number, m_x, m_y, m_width, m_height);
}

