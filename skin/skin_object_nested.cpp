/*
 * Paints a rectangle that shows one page layout at a time and offers its other pages as touchable
 * tabs. AddPage takes ownership of the layouts and chooses m_currentPage; Paint then renders that
 * page and places the rest by their own background rectangles. Tabs exist only while a touch
 * region list is being filled, so a paint without one shows the current page alone.
 */
#include "skin/skin_object_nested.h"

#include <cwchar>
#include <new>

#include "graphics/image_file_drawing.h"
#include "graphics/touch_region_list.h"
#include "platform/sys/wformat.h"
#include "skin/skin_display.h"
#include "skin/skin_geometry.h"

CSkinObjectNested::CSkinObjectNested(CSkinLayout* owner, int skinLine) : CSkinObject(owner, skinLine) {}

CSkinObjectNested::~CSkinObjectNested() = default;

// Takes no lines: false comes back at the first call, and the pages arrive through AddPage
// instead.
bool CSkinObjectNested::Parse(CSkinLineReader*, int, const wchar_t*, const wchar_t*, RECT&, bool&, bool&,
                              CSkinLayout*, int&) {
  return false;
}

void CSkinObjectNested::Paint(HDC dc, RECT& origin, RECT* clip, const SYSTEMTIME&,
                              const SYSTEMTIME& shownTime, CWeatherForecast* location, CWeatherRecord* record,
                              CSkinCursor* cursor, bool highlighted, bool, bool day, bool highRes,
                              CTouchRegionList* touchRegions, bool debugObjects, bool debugTextPositions,
                              bool debugExtra) {
  // m_currentPage is -1 until a page has been added, so both ends of the range are tested before
  // indexing.
  const int pages = static_cast<int>(m_pages.size());
  if (m_currentPage >= 0 && m_currentPage < pages && m_pages[m_currentPage]) {
    CSkinLayout* page = m_pages[m_currentPage].get();
    const RECT rect{origin.left + m_x, origin.top + m_y, origin.left + m_x + page->m_declaredWidth,
                    origin.top + m_y + page->GetContentHeight()};
    if (CanPaintHere(rect, origin, clip, false, debugExtra)) {
      SYSTEMTIME shown = shownTime;
      DisplayCustomView(page, dc, rect, clip, highlighted, highRes, day, &shown, location, record, cursor,
                        touchRegions, debugObjects, debugTextPositions, debugExtra);
      CanPaintHere(rect, origin, clip, true, debugExtra);
    }
  }
  // This also skips the tab images, not just their regions.
  if (!touchRegions) return;
  for (int i = 0; i < pages; ++i) {
    CSkinLayout* page = m_pages[i].get();
    if (i == m_currentPage || !page) continue;
    RECT tab{origin.left + page->m_backgroundX, origin.top + page->m_backgroundY, 0, 0};
    tab.right = tab.left + page->m_backgroundWidth;
    tab.bottom = tab.top + page->m_backgroundHeight;
    if (!page->m_backgroundImage.IsEmpty())
      DrawImageFileAligned(page->m_backgroundImage.GetBuffer(), dc, &tab, 0, 0);
    if (debugTextPositions) DrawRectOutline(dc, tab, 0x0000FF);
    // Packs the page index into the low byte and the window id into the next one. Window 3, page 1
    // gives 1 + 256 * 3 = 769. The double modulo keeps a negative id in 0..255: the plain
    // ";WINDOW" id -1 becomes 255, so its page 2 gives 65282.
    const int id = i % 256 + 256 * (((m_windowId % 256) + 256) % 256);
    touchRegions->AddRect(tab.left, tab.top, tab.right, tab.bottom, 7, -1, -1, id, -1, false, false);
  }
}

void CSkinObjectNested::Dump(int number) {
  Log(L"Object #%d: Nested %d: position %d,%d  size %d %d", number, m_windowId, m_x, m_y, m_width, m_height);
}

std::wstring CSkinObjectNested::DescribeSettings() const {
  return plat::FormatString(L"pages %d current %d", static_cast<int>(m_pages.size()), m_currentPage);
}

CSkinLayout* CSkinObjectNested::AddPage(std::unique_ptr<CSkinLayout> page, bool initial) {
  if (!page) return nullptr;
  // The test is a one-way substring search: with "sub/day.txt" present, "day.txt" is refused, but
  // in the opposite order both are accepted.
  for (const auto& existing : m_pages)
    if (std::wcsstr(existing->m_skinFile, page->m_skinFile)) return nullptr;
  try {
    // If growing the vector fails, the list is unchanged and the page is still owned by the
    // parameter, which frees it on return.
    m_pages.push_back(std::move(page));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (m_pages.size() == 1 || initial) m_currentPage = static_cast<int>(m_pages.size()) - 1;
  // The pointer is borrowed. It survives later growth of m_pages, since only the owning pointers
  // move, not the layouts.
  return m_pages.back().get();
}
