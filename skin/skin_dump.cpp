/*
 * Writes a parsed skin as indented text by walking its layout tree. DumpSkinLayout writes the top
 * line, and DumpLayoutBody then lists nested windows with their pages, followed by the objects.
 * DumpObject calls back into DumpLayoutBody for the branches of a conditional, so the depth of the
 * text follows the nesting of the skin. All functions append to one string and pass the level
 * down.
 */
#include "skin/skin_dump.h"

#include "core/auto_lock.h"
#include "platform/sys/wformat.h"
#include "skin/skin_layout.h"
#include "skin/skin_object.h"
#include "skin/skin_object_conditional.h"
#include "skin/skin_object_nested.h"

namespace {

void Indent(std::wstring* out, int level) { out->append(static_cast<size_t>(level) * 2, L' '); }

// Null text is written as an empty pair of quotes. Quotes inside the text are not escaped.
std::wstring Quoted(const wchar_t* text) { return plat::FormatString(L"\"%s\"", text ? text : L""); }

// loadable: a top layout or a page (branches are parsed, never loaded).
std::wstring LayoutSettings(const CSkinLayout& l, bool loadable) {
  std::wstring out;
  // Each setting brings its own leading blank, so callers append the result directly after a name
  // or file.
  auto add = [&out](const std::wstring& part) {
    out += L' ';
    out += part;
  };
  if (loadable && !l.m_loaded) add(L"not-loaded");
  // The values compared against here are those of an empty layout: width -1, but height 0. If a
  // default changes in CSkinLayout, its test has to change too.
  if (l.m_declaredWidth != -1) add(plat::FormatString(L"width %d", l.m_declaredWidth));
  if (l.m_declaredHeight != 0) add(plat::FormatString(L"height %d", l.m_declaredHeight));
  if (l.m_hidpi) add(L"hidpi");
  if (!l.m_title.IsEmpty()) add(L"title " + Quoted(l.m_title));
  if (!l.m_heading1.IsEmpty() || !l.m_heading2.IsEmpty())
    add(L"head " + Quoted(l.m_heading1) + L" " + Quoted(l.m_heading2));
  if (!l.m_iconName.IsEmpty()) add(L"icon " + Quoted(l.m_iconName));
  if (!l.m_iconNameVga.IsEmpty()) add(L"iconvga " + Quoted(l.m_iconNameVga));
  if (l.m_iconId != 0) add(plat::FormatString(L"iconid %d", l.m_iconId));
  if (l.IsTop())
    add(plat::FormatString(L"units %d %d %d %d %d", l.m_temperatureUnits, l.m_pressureUnits, l.m_speedUnits,
                           l.m_distanceUnits, l.m_elevationUnits));
  if (l.m_debugObjects) add(L"debugobj");
  if (l.m_debugTextPositions) add(L"debugto");
  if (l.m_debugExtra) add(L"debugex");
  // Heading bar and icon choice are normally on, so these two are reported when off.
  if (!l.m_headingBar) add(L"noheadingbar");
  if (l.m_showsClock) add(L"clock");
  if (l.m_homeSelectionPresent) add(L"home");
  if (l.m_settingsCommandPresent) add(L"settings");
  if (!l.m_iconSetChoiceOffered) add(L"noiconchoice");
  if (!l.m_backgroundImage.IsEmpty() || l.m_backgroundX || l.m_backgroundY || l.m_backgroundWidth ||
      l.m_backgroundHeight)
    add(L"background " + Quoted(l.m_backgroundImage) +
        plat::FormatString(L" at %d,%d size %d %d", l.m_backgroundX, l.m_backgroundY, l.m_backgroundWidth,
                           l.m_backgroundHeight));
  // The nesting depth is written without a condition, so the result is never empty.
  add(plat::FormatString(L"nesting %d", l.m_deepestNesting));
  return out;
}

// Declared ahead because DumpObject and DumpLayoutBody call each other.
void DumpLayoutBody(CSkinLayout* layout, int level, std::wstring* out);

void DumpObject(CSkinObject* object, int level, std::wstring* out) {
  Indent(out, level);
  *out += plat::FormatString(L"%d line %d ", object->GetType(), object->m_skinLine);
  *out += object->DescribeBase();
  const std::wstring own = object->DescribeSettings();
  if (!own.empty()) *out += L" " + own;
  *out += L'\n';
  if (object->GetType() == kSkinKindConditional) {
    // The cast relies on the kind id: only a CSkinObjectConditional may report
    // kSkinKindConditional.
    auto* conditional = static_cast<CSkinObjectConditional*>(object);
    const struct {
      const wchar_t* name;
      CSkinLayout* branch;
    } branches[2] = {{L"then", conditional->m_thenLayout.get()}, {L"else", conditional->m_elseLayout.get()}};
    for (const auto& b : branches) {
      if (!b.branch) continue;
      Indent(out, level + 1);
      *out += b.name + LayoutSettings(*b.branch, false) + L'\n';
      // The branch name is one level below the conditional and its content two: for a conditional
      // at level 1 that is 4 and 6 blanks.
      DumpLayoutBody(b.branch, level + 2, out);
    }
  }
}

void DumpLayoutBody(CSkinLayout* layout, int level, std::wstring* out) {
  // The lock is held while branches and pages are dumped, and each of those takes its own, so
  // locks are taken from the outer layout inwards.
  CAutoLock lock(layout->m_lock);
  for (const auto& window : layout->m_nestedWindows) {
    Indent(out, level);
    *out += plat::FormatString(L"window %d line %d at %d,%d %s\n", window->m_windowId, window->m_skinLine,
                               window->m_x, window->m_y, window->DescribeSettings().c_str());
    for (const auto& page : window->m_pages) {
      Indent(out, level + 1);
      *out += L"page " + Quoted(page->m_skinFile) + LayoutSettings(*page, true) + L'\n';
      DumpLayoutBody(page.get(), level + 2, out);
    }
  }
  for (const auto& object : layout->m_objects) {
    // An empty slot still gets a line, so the lines keep the order and number of the slots.
    if (!object) {
      Indent(out, level);
      *out += L"empty\n";
      continue;
    }
    DumpObject(object.get(), level, out);
  }
}

}  // namespace

std::wstring DumpSkinLayout(CSkinLayout* layout) {
  if (!layout) return {};
  std::wstring out = L"layout " + Quoted(layout->m_skinFile) + LayoutSettings(*layout, true) + L'\n';
  // The body starts at level 1 because the layout's own line takes level 0.
  DumpLayoutBody(layout, 1, &out);
  return out;
}
