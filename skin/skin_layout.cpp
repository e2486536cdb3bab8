/*
 * Builds and resets the nodes of the layout tree and answers questions that need more than one
 * node. Sizes and units are read by walking up the parent links, and what a nested block declares
 * is written to each layout on the way to the top. Content height and page selection go the other
 * way, down through nested windows and their pages. Each upward walk ends at the layout that is
 * its own parent, so that self link must hold before any of them runs.
 */
#include "skin/skin_layout.h"

#include <algorithm>
#include <new>

#include "core/auto_lock.h"
#include "core/units_options.h"
#include "skin/skin_fonts.h"
#include "skin/skin_object.h"
#include "skin/skin_object_nested.h"
#include "skin/skin_position.h"

CSkinLayout::CSkinLayout(CSkinLayout* parent, int, CSkinObject* owningObject)
    : m_parent(parent ? parent : this), m_owningObject(owningObject) {
  // The lock must exist before the next calls, since both SetSkinDirectory and Reset take it.
  // Reset leaves the folder alone, so the copy from the parent survives.
  InitializeCriticalSection(&m_lock);
  if (parent) SetSkinDirectory(parent->m_skinFolder);
  Reset();
}

CSkinLayout::~CSkinLayout() {
  // Nothing here may walk the parent links: a page can outlive the branch layout it was made in
  // only inside one teardown, and a teardown never asks its ancestors anything.
  Reset();
  LeaveSkinFonts(this);
  // The lock goes last because Reset above still takes it. By then the objects and nested windows
  // are already destroyed.
  DeleteCriticalSection(&m_lock);
}

void CSkinLayout::Reset() {
  CAutoLock lock(m_lock);
  Clear();
}

void CSkinLayout::Clear() {
  // Reset already holds this lock and DeleteObjects takes it once more; a critical section lets
  // the same thread enter repeatedly.
  CAutoLock lock(m_lock);
  m_backgroundImage.Release();
  m_title.Release();
  m_heading1.Release();
  m_heading2.Release();
  m_iconName.Release();
  m_iconNameVga.Release();
  DeleteObjects();
  m_declaredWidth = -1;
  m_contentHeight = -1;
  m_iconSetChoiceOffered = 1;
  m_declaredHeight = 0;
  m_writtenWidth.reset();
  m_writtenHeight.reset();
  m_iconId = 0;
  m_loaded = 0;
  m_hidpi = 0;
  m_highResAtLoad = 0;
  m_backgroundX = m_backgroundY = m_backgroundWidth = m_backgroundHeight = 0;
  m_debugObjects = m_debugTextPositions = m_debugExtra = 0;
  m_settingsCommandPresent = 0;
  m_homeSelectionPresent = 0;
  m_showsClock = 0;
  m_deepestNesting = 0;
  // Only the top layout falls back to the user's units. The unit getters read the top, so a nested
  // layout's own copies need no reset here.
  if (IsTop()) {
    m_temperatureUnits = g_unitsOptions.TemperatureUnits;
    m_pressureUnits = g_unitsOptions.PressureUnits;
    m_speedUnits = g_unitsOptions.SpeedUnits;
    m_distanceUnits = g_unitsOptions.DistanceUnits;
    m_elevationUnits = g_unitsOptions.ElevationUnits;
  }
  m_headingBar = 1;
  m_lastRect = RECT{0, 0, 0, 0};
}

void CSkinLayout::DeleteObjects() {
  CAutoLock lock(m_lock);
  m_nestedWindows.clear();
  m_objects.clear();
  m_objects.shrink_to_fit();
  m_contentHeight = -1;
  m_hidpi = 0;
  m_highResAtLoad = 0;
}

CSkinLayout* CSkinLayout::GetRoot() {
  CSkinLayout* layout = this;
  while (!layout->IsTop()) layout = layout->m_parent;
  return layout;
}

// A top layout has depth 1, and a page directly in one of its windows has depth 2.
int CSkinLayout::GetDepth() const {
  int depth = 1;
  for (const CSkinLayout* layout = this; !layout->IsTop(); layout = layout->m_parent) ++depth;
  return depth;
}

// Width and height come from the same layout, and the width alone decides which. If a page has -1
// and its parent declares 240 by 320, the page gets 240 and 320; a parent with only a width gives
// a height of 0.
void CSkinLayout::GetReferenceSize(int* width, int* height) const {
  const CSkinLayout* layout = this;
  while (layout->m_declaredWidth < 0 && !layout->IsTop()) layout = layout->m_parent;
  if (width) *width = layout->m_declaredWidth;
  if (height) *height = layout->m_declaredHeight;
}

void CSkinLayout::GetRootSize(int* width, int* height) const {
  const CSkinLayout* root = this;
  while (!root->IsTop()) root = root->m_parent;
  if (width) *width = root->m_loadWidth;
  if (height) *height = root->m_loadHeight;
}

namespace {

const CSkinLayout* RootOf(const CSkinLayout* layout) {
  while (!layout->IsTop()) layout = layout->m_parent;
  return layout;
}

// Applies a change to the layout and every ancestor.
template <typename F>
void ForSelfAndAncestors(CSkinLayout* layout, F change) {
  for (;;) {
    // The lock lasts for one pass, so this walk releases a layout before it locks the parent.
    CAutoLock lock(layout->m_lock);
    change(*layout);
    if (layout->IsTop()) return;
    layout = layout->m_parent;
  }
}

}  // namespace

int CSkinLayout::GetRootTemperatureUnits() const { return RootOf(this)->m_temperatureUnits; }
int CSkinLayout::GetRootPressureUnits() const { return RootOf(this)->m_pressureUnits; }
int CSkinLayout::GetRootSpeedUnits() const { return RootOf(this)->m_speedUnits; }
int CSkinLayout::GetRootDistanceUnits() const { return RootOf(this)->m_distanceUnits; }
int CSkinLayout::GetRootElevationUnits() const { return RootOf(this)->m_elevationUnits; }

void CSkinLayout::SetDeepestNesting(int depth) {
  // The maximum keeps a shallow block parsed later from lowering the depth that a deeper one has
  // reported.
  ForSelfAndAncestors(this,
                      [depth](CSkinLayout& l) { l.m_deepestNesting = std::max(l.m_deepestNesting, depth); });
}
void CSkinLayout::SetTemperatureUnits(int units) {
  ForSelfAndAncestors(this, [units](CSkinLayout& l) { l.m_temperatureUnits = units; });
}
void CSkinLayout::SetPressureUnits(int units) {
  ForSelfAndAncestors(this, [units](CSkinLayout& l) { l.m_pressureUnits = units; });
}
void CSkinLayout::SetSpeedUnits(int units) {
  ForSelfAndAncestors(this, [units](CSkinLayout& l) { l.m_speedUnits = units; });
}
void CSkinLayout::SetDistanceUnits(int units) {
  ForSelfAndAncestors(this, [units](CSkinLayout& l) { l.m_distanceUnits = units; });
}
void CSkinLayout::SetElevationUnits(int units) {
  ForSelfAndAncestors(this, [units](CSkinLayout& l) { l.m_elevationUnits = units; });
}
void CSkinLayout::MarkSettingsCommand() {
  ForSelfAndAncestors(this, [](CSkinLayout& l) { l.m_settingsCommandPresent = 1; });
}
void CSkinLayout::MarkHomeSelection() {
  ForSelfAndAncestors(this, [](CSkinLayout& l) { l.m_homeSelectionPresent = 1; });
}
void CSkinLayout::MarkShowsClock() {
  ForSelfAndAncestors(this, [](CSkinLayout& l) { l.m_showsClock = 1; });
}
void CSkinLayout::ClearIconSetChoice() {
  ForSelfAndAncestors(this, [](CSkinLayout& l) { l.m_iconSetChoiceOffered = 0; });
}

// Keeps the number as written next to the scaled one, because a later ;HIDPI changes how it has to
// be scaled.
void CSkinLayout::DeclareWidth(int value, bool highRes) {
  CAutoLock lock(m_lock);
  m_writtenWidth = value;
  ApplyDeclaredSize(highRes);
}

void CSkinLayout::DeclareHeight(int value, bool highRes) {
  CAutoLock lock(m_lock);
  m_writtenHeight = value;
  ApplyDeclaredSize(highRes);
}

void CSkinLayout::DeclareHidpi(bool highRes) {
  CAutoLock lock(m_lock);
  m_hidpi = 1;
  ApplyDeclaredSize(highRes);
}

// Starts from the written numbers each time, never from the scaled ones, so that repeated calls do
// not scale twice. If ;WIDTH comes before ;HIDPI, the width is first scaled without the flag and
// then worked out afresh with it. The callers hold the lock.
void CSkinLayout::ApplyDeclaredSize(bool highRes) {
  if (m_writtenWidth) m_declaredWidth = ScaleSkinX(*m_writtenWidth, highRes, m_hidpi != 0);
  if (m_writtenHeight) m_declaredHeight = ScaleSkinY(*m_writtenHeight, highRes, m_hidpi != 0);
}

// With a declared height of 100 and a window at y 40 that is 50 high, the height stays 100; a page
// with content height 120 raises it to 160. Adding a window does not reset the cached result, so
// ask only once the windows and pages are in place.
int CSkinLayout::GetContentHeight() {
  CAutoLock lock(m_lock);
  if (m_contentHeight != -1) return m_contentHeight;
  int height = m_declaredHeight;
  for (const auto& window : m_nestedWindows) {
    height = std::max(height, window->m_y + window->m_height);
    for (const auto& page : window->m_pages)
      height = std::max(height, window->m_y + page->GetContentHeight());
  }
  m_contentHeight = height;
  return height;
}

// The nearest layout wins, so a window id used again in a nested block hides the ancestor's window
// of that id.
CSkinObjectNested* CSkinLayout::FindNestedWindow(int id) {
  for (CSkinLayout* layout = this;; layout = layout->m_parent) {
    CAutoLock lock(layout->m_lock);
    for (const auto& window : layout->m_nestedWindows)
      if (window->m_windowId == id) return window.get();
    if (layout->IsTop()) return nullptr;
  }
}

// The returned pointer is owned by m_nestedWindows and stays valid while that list grows, because
// the list holds pointers. Null means that memory ran out and the list is unchanged. Ids are not
// checked for duplicates; within one layout FindNestedWindow returns the first match.
CSkinObjectNested* CSkinLayout::AddNestedWindow(int id, int skinLine) {
  CAutoLock lock(m_lock);
  std::unique_ptr<CSkinObjectNested> window(new (std::nothrow) CSkinObjectNested(this, skinLine));
  if (!window) return nullptr;
  window->m_windowId = id;
  try {
    m_nestedWindows.push_back(std::move(window));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return m_nestedWindows.back().get();
}

// Looks through this layout's windows and, below each, only through the page currently shown, so a
// window on a hidden page is not reached. False means that no reachable window has both the id and
// such a page.
bool CSkinLayout::SelectNestedPage(int windowId, int pageIndex) {
  CAutoLock lock(m_lock);
  for (const auto& window : m_nestedWindows) {
    if (window->m_windowId == windowId && pageIndex >= 0 &&
        pageIndex < static_cast<int>(window->m_pages.size())) {
      window->m_currentPage = pageIndex;
      return true;
    }
    // Also reached when the id matched but the page index was out of range. The current page is
    // range-checked because it may name no page.
    const int current = window->m_currentPage;
    if (current >= 0 && current < static_cast<int>(window->m_pages.size()) &&
        window->m_pages[static_cast<size_t>(current)]->SelectNestedPage(windowId, pageIndex))
      return true;
  }
  return false;
}

bool CSkinLayout::AnyObjectAccepts(int index) {
  CAutoLock lock(m_lock);
  for (const auto& object : m_objects)
    if (object && object->HasObjectIndex(index)) return true;
  return false;
}
