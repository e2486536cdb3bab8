/*
 * Picks a weather location from the shared list g_Cities. Parse turns the skin line into a choice,
 * namely next, previous, home or a list index, and falls back to the view's own location when the
 * index is not active. It holds g_csLocations while it reads the list. SelectLocation applies the
 * choice to the caller's pointer, which is both its starting point and its result; a search that
 * finds no active entry leaves the pointer alone.
 */
#include "skin/skin_object_location.h"

#include <cwchar>
#include <cwctype>
#include <string>

#include "core/auto_lock.h"
#include "platform/sys/wformat.h"
#include "skin/skin_cursor.h"
#include "skin/skin_layout.h"
#include "weatherdata/location_list.h"
#include "weatherdata/weather_forecast.h"

namespace {

// Upper bound on the entries tried in one search.
constexpr int kMaxProbes = 200;

// Inside the list and active; the home location counts as active (and is marked so).
bool IsActiveEntry(int index) {
  if (!g_Cities || index < 0 || index >= g_NumCities || !g_Cities[index]) return false;
  if (index == GetHomeCityIndex()) g_Cities[index]->AutoUpdate = true;
  return g_Cities[index]->AutoUpdate;
}

int IndexOf(const CWeatherForecast* location) {
  for (int i = 0; g_Cities && i < g_NumCities; ++i)
    if (g_Cities[i] == location) return i;
  return -1;
}

bool SameText(const wchar_t* a, const wchar_t* b) {
  // Null matches nothing, not even another null. The loop ignores case and ends when one text runs
  // out; the last test then accepts just two that end together.
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (std::towupper(*a) != std::towupper(*b)) return false;
  return *a == *b;
}

const wchar_t* CodeOf(const CWeatherForecast* location) {
  return location && location->CityCode.GetBuffer() ? location->CityCode.GetBuffer() : L"";
}

}  // namespace

bool CSkinObjectLocation::Parse(CSkinLineReader*, int phase, const wchar_t* line, const wchar_t*, RECT&,
                                bool&, bool&, CSkinLayout*, int&) {
  if (phase > 0 || !line) return false;
  CAutoLock lock(&g_csLocations);
  const std::wstring text(line);
  if (text.find(L"-NEXT") != std::wstring::npos) {
    m_choice = kNext;
  } else if (text.find(L"-PREV") != std::wstring::npos) {
    m_choice = kPrevious;
  } else if (text.find(L"-HOME") != std::wstring::npos) {
    m_choice = kHome;
    if (m_owner) m_owner->MarkHomeSelection();
  } else {
    int n = -1;
    if (plat::ScanW(line, L";LOCATION-%d", &n) == 1) {
      m_choice = kByNumber;
      m_number = n;
    } else if (text == L";LOCATION") {
      m_choice = kByNumber;
    } else if (text.size() >= 12 && g_NumCities > 0) {
      // Skips the 10 characters of ;LOCATION-, and the size test means a name has at least two.
      // The loop stops at the first match because m_choice then changes.
      const wchar_t* name = line + 10;
      for (int i = 0; i < g_NumCities && m_choice == kViewLocation; ++i) {
        if (!IsActiveEntry(i)) continue;
        if (SameText(name, g_Cities[i]->CityName.GetBuffer()) ||
            SameText(name, g_Cities[i]->CityCode.GetBuffer())) {
          m_choice = kByNumber;
          m_number = i;
        }
      }
    }
  }
  if (m_choice == kByNumber && !IsActiveEntry(m_number)) m_choice = kViewLocation;
  return false;
}

void CSkinObjectLocation::SelectLocation(CSkinCursor* cursor, CWeatherForecast** location, bool log) {
  if (!location) return;
  const int home = GetHomeCityIndex();
  const bool homeEntry = g_Cities && home >= 0 && home < g_NumCities && g_Cities[home];
  if (m_choice == kHome) {
    if (homeEntry) {
      *location = g_Cities[home];
      if (log) Log(L"Location: Select home location - now %s", CodeOf(*location));
    }
    return;
  }
  if (m_choice == kByNumber) {
    // Checked again because the entry may have become inactive since Parse; *location then stays
    // as it is.
    if (IsActiveEntry(m_number)) *location = g_Cities[m_number];
    if (log) Log(L"Location: Select location %d - now %s", m_number, CodeOf(*location));
    return;
  }
  CSkinLayout* root = m_owner ? m_owner->GetRoot() : nullptr;
  const bool homeElsewhere = root && root->m_homeSelectionPresent;
  bool search = m_choice != kViewLocation || !cursor;
  bool backward = m_choice == kPrevious;
  if (m_choice == kViewLocation && cursor) {
    *location = cursor->viewLocation ? cursor->viewLocation : *location;
    // The view's location is kept unless the root layout has a home selection and this location is
    // the home one, or there is no home entry to compare with.
    search = homeElsewhere && (!homeEntry || *location == g_Cities[home]);
  }
  if (search) {
    const int start = IndexOf(*location);
    if (start >= 0) {
      // The view's own location only moves when it is the home location shown elsewhere.
      const bool stay = m_choice == kViewLocation && !(homeElsewhere && start == home);
      // Wraps at both ends: with 3 entries, forward from 2 gives 0 and backward from 0 gives 2.
      auto step = [&](int i) {
        i = backward ? i - 1 : i + 1;
        return i < 0 ? g_NumCities - 1 : (i >= g_NumCities ? 0 : i);
      };
      int i = stay ? start : step(start);
      // Ends after one full round or kMaxProbes entries. The start is allowed at probe 0 so that a
      // search that stays put, or a list of one, can test it.
      for (int probe = 0; probe < kMaxProbes && !(probe > 0 && i == start); ++probe, i = step(i)) {
        if (homeElsewhere && i == home) continue;
        if (IsActiveEntry(i)) {
          *location = g_Cities[i];
          break;
        }
      }
    }
  }
  if (log)
    Log(m_choice == kNext       ? L"Location: Select next location - now %s"
        : m_choice == kPrevious ? L"Location: Select previous location - now %s"
                                : L"Location: Original starting location - now %s",
        CodeOf(*location));
}

void CSkinObjectLocation::Dump(int number) {
  Log(L"Object #%d: Location: position %d,%d  size %d %d", number, m_x, m_y, m_width, m_height);
}
