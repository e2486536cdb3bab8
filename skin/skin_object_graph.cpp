/*
 * Draws forecast graphs for a time span starting now. In phase 0 Parse stores the option line and
 * ReadSpecification turns it into a kind, a span in hours and a colour; later phases set the
 * position. Paint derives the end time from the span and gives the drawing functions the same
 * rectangle and times, so that the series line up. The background goes first because the rest is
 * drawn over it.
 */
#include "skin/skin_object_graph.h"

#include "core/date_time.h"
#include "graphics/forecast_graph.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/sys/wformat.h"
#include "skin/skin_object_text.h"
#include "skin/skin_text_style.h"

namespace {

bool Has(const std::wstring& s, const wchar_t* word) { return s.find(word) != std::wstring::npos; }

// "%d" read from the nearest blank at or before the word (the line's start without one).
bool NumberBefore(const std::wstring& line, const wchar_t* word, int* out) {
  // The number has to touch the word: "TEMP 48HOURS" gives 48, but in "TEMP 48 HOURS" the nearest
  // blank comes after the 48, so the scan fails and the caller's default applies.
  const size_t at = line.find(word);
  size_t from = line.rfind(L' ', at);
  from = from == std::wstring::npos ? 0 : from;
  return plat::ScanW(line.c_str() + from, L"%d", out) == 1;
}

}  // namespace

// The first match in a chain wins, so TEMP beats RAIN when both are present.
void CSkinObjectGraph::ReadSpecification(const std::wstring& line) {
  if (Has(line, L"TEMP"))
    m_kind = kTemperature;
  else if (Has(line, L"RAIN"))
    m_kind = kRain;
  else if (Has(line, L"HUMID"))
    m_kind = kHumidity;
  else if (Has(line, L"BARO"))
    m_kind = kPressure;
  else if (Has(line, L"ICON"))
    m_kind = kIcons;
  else
    m_kind = kAll;
  // Seven days, set before the span words so that HOURS or DAYS can replace it.
  if (Has(line, L"BAR")) m_hours = 168;
  int n = 0;
  if (Has(line, L"DAILY")) {
    m_hourly = false;
  } else if (Has(line, L"HOURLY")) {
    m_hourly = true;
  } else if (Has(line, L"HOURS")) {
    m_hours = NumberBefore(line, L"HOURS", &n) ? n : 24;
    m_hourly = true;
  } else if (Has(line, L"DAYS")) {
    // 3DAYS gives 72 hours; without a readable number the span is five days.
    m_hours = NumberBefore(line, L"DAYS", &n) ? n * 24 : 120;
    m_hourly = false;
  }
  // NOLEGEND is tested first because it contains LEGEND. LEGEND itself overrides the kind chosen
  // above, which leaves just the background to draw.
  if (Has(line, L"NOLEGEND")) {
    m_legend = false;
  } else if (Has(line, L"LEGEND")) {
    m_legend = true;
    m_kind = kLegendOnly;
  }
  if (const size_t at = line.find(L"COLO"); at != std::wstring::npos) {
    const size_t dash = line.find(L'-', at);
    if (dash != std::wstring::npos) ParseSkinColour(line.substr(dash + 1), &m_colour, nullptr);
  }
}

bool CSkinObjectGraph::Parse(CSkinLineReader*, int phase, const wchar_t* line, const wchar_t*,
                             RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int&) {
  if (!line) line = L"";
  if (phase == 0) {
    m_specification = line;
    const size_t lineBreak = m_specification.find_first_of(L"\r\n");
    if (lineBreak != std::wstring::npos) m_specification.erase(lineBreak);
    ReadSpecification(m_specification);
    return true;
  }
  ParseObjectPosition(this, line, parentRect, highRes, hidpi, reference);
  return false;
}

void CSkinObjectGraph::Paint(HDC dc, RECT& origin, RECT*, const SYSTEMTIME& now, const SYSTEMTIME&,
                             CWeatherForecast* location, CWeatherRecord* record, CSkinCursor*, bool, bool,
                             bool, bool, CTouchRegionList*, bool, bool, bool) {
  if (!location || !record || m_specification.empty()) return;
  SYSTEMTIME end = now;
  AddToSystemTime(&end, 0, 0, 0, m_hours, 0);
  const RECT rect{origin.left + m_x, origin.top + m_y, origin.left + m_x + m_width,
                  origin.top + m_y + m_height};
  if (m_legend) DrawGraphBackground(location, dc, rect, now, end);
  if (m_kind == kAll || m_kind == kTemperature) {
    // Widening by 2 at both ends keeps the scale from having zero height when the limits are
    // equal: 15 and 15 become 17 and 13. Bars and line share the limits so that they match.
    int highest = 0, lowest = 0;
    GetGraphTemperatureRange(location, now, &end, &highest, &lowest);
    DrawGraphTemperatureBars(location, dc, rect, now, end, highest + 2, lowest - 2);
    DrawGraphTemperatureLine(location, dc, rect, now, end, highest + 2, lowest - 2, m_colour);
  }
  if (m_kind == kIcons && dc) DrawGraphIcons(location, dc, rect, now, end, m_hourly, &g_iconSetSmall);
  if (m_kind == kAll || m_kind == kRain) DrawGraphPercentLine(location, dc, rect, now, end, 100, 0, m_colour);
  if (m_kind == kAll || m_kind == kHumidity)
    DrawGraphHumidityLine(location, dc, rect, now, end, 100, 0, m_colour);
  if (m_kind == kAll || m_kind == kPressure)
    DrawGraphPressureLine(location, dc, rect, now, end, 1050, 950, m_colour);
}

void CSkinObjectGraph::Dump(int number) {
  Log(L"Object #%d: Graph: position %d,%d  size %d %d", number, m_x, m_y, m_width, m_height);
}
