#include "skin/skin_object_nested.h"

#include <cwchar>
#include <new>

#include "platform/sys/wformat.h"

CSkinObjectNested::CSkinObjectNested(CSkinLayout* owner, int skinLine) : CSkinObject(owner, skinLine) {}

CSkinObjectNested::~CSkinObjectNested() = default;

bool CSkinObjectNested::Parse(CSkinLineReader*, int, const wchar_t*, const wchar_t*, RECT&, bool&, bool&,
                              CSkinLayout*, int&) {
  return false;
}

void CSkinObjectNested::Paint(HDC, RECT&, RECT*, const SYSTEMTIME&, const SYSTEMTIME&, CWeatherForecast*,
                              CWeatherRecord*, CSkinCursor*, bool, bool, bool, bool, CTouchRegionList*, bool,
                              bool, bool) {}

void CSkinObjectNested::Dump(int number) {
  Log(L"Object #%d: Nested %d: position %d,%d  size %d %d", number, m_windowId, m_x, m_y, m_width, m_height);
}

std::wstring CSkinObjectNested::DescribeSettings() const {
  return plat::FormatString(L"pages %d current %d", static_cast<int>(m_pages.size()), m_currentPage);
}

CSkinLayout* CSkinObjectNested::AddPage(std::unique_ptr<CSkinLayout> page, bool initial) {
  if (!page) return nullptr;
  for (const auto& existing : m_pages)
    if (std::wcsstr(existing->m_skinFile, page->m_skinFile)) return nullptr;
  try {
    m_pages.push_back(std::move(page));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (m_pages.size() == 1 || initial) m_currentPage = static_cast<int>(m_pages.size()) - 1;
  return m_pages.back().get();
}
