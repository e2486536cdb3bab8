// The layout keywords of the skin parser that read lines of their own: declared sizes,
// headings, title and icons, units, the ignored ";DRAWTAB" block and the ";WINDOW" block.
#include <climits>
#include <cwctype>
#include <memory>
#include <new>

#include "core/auto_lock.h"
#include "core/debug_log.h"
#include "platform/sys/numbers.h"
#include "platform/sys/wcrt.h"
#include "platform/sys/wformat.h"
#include "skin/skin_layout.h"
#include "skin/skin_line_reader.h"
#include "skin/skin_line_text.h"
#include "skin/skin_object_nested.h"
#include "skin/skin_parser_internal.h"
#include "skin/skin_position.h"
#include "skin/skin_text_style.h"
#include "weatherdata/units.h"

// The line after the keyword is consumed even when it holds no number; the declared size then
// stays as it was.
void CSkinParse::ReadDeclaredSize(bool width) {
  std::wstring line;
  if (!ReadKeywordLine(&line)) return;
  int value = 0;
  if (plat::ScanW(line.c_str(), L"%d", &value) != 1) return;
  if (width)
    m_layout->DeclareWidth(value, m_highRes);
  else
    m_layout->DeclareHeight(value, m_highRes);
}

// Cuts only the start of the line. An empty line counts as a value and clears the target, and
// since it is read here, Run does not see it and closes no object on it.
bool CSkinParse::ReadTrimmed(std::wstring* text) {
  if (!ReadKeywordLine(text)) return false;
  *text = std::wstring(SkipLeadingSpaces(*text));
  return true;
}

// When the file ends after the first heading, the second keeps its earlier value.
void CSkinParse::ReadHeadings() {
  std::wstring text;
  if (!ReadTrimmed(&text)) return;
  m_layout->m_heading1 = text.c_str();
  if (!ReadTrimmed(&text)) return;
  m_layout->m_heading2 = text.c_str();
}

void CSkinParse::ReadIconId() {
  std::wstring text;
  if (ReadTrimmed(&text)) m_layout->m_iconId = plat::ParseLong(text.c_str());
}

// For ";TEMP-UNITS C" the keyword fills indexes 0 to 10, the separator is 11 and the value starts
// at 12. A line that ends before its value index leaves the units unchanged.
void CSkinParse::SetUnits(const std::wstring& line, int which) {
  // The value starts one separator after the keyword, counted from the start of the line.
  static const size_t kValueIndex[5] = {12, 16, 13, 16, 17};
  const size_t index = kValueIndex[which];
  if (line.size() > index) {
    const std::wstring value = line.substr(index);
    switch (which) {
      case 0: {
        const std::wstring lower = plat::ToLower(value);
        int units = 0;
        // The first letter found anywhere decides, in the order c, f, k: "Fahrenheit" has no c and
        // gives 1, "Kelvin" gives 2. A value with none of them is logged and sets 0.
        if (lower.find(L'c') != std::wstring::npos) {
          units = 0;
        } else if (lower.find(L'f') != std::wstring::npos) {
          units = 1;
        } else if (lower.find(L'k') != std::wstring::npos) {
          units = 2;
        } else {
          Log(L"Convert temperature unit string - do not understand \"%s\"", value.c_str());
        }
        m_layout->SetTemperatureUnits(units);
        break;
      }
      case 1:
        m_layout->SetPressureUnits(ConvertPressureUnitString(value.c_str()));
        break;
      case 2:
        m_layout->SetSpeedUnits(ConvertSpeedUnitString(value.c_str()));
        break;
      case 3:
        m_layout->SetDistanceUnits(ParseDistanceUnit(value.c_str()));
        break;
      default:
        m_layout->SetElevationUnits(ParseDistanceUnit(value.c_str()));
        break;
    }
  }
  // An open object gets the line as a parameter too, which advances its phase; with none open this
  // does nothing.
  GiveToOpenObject(line);
}

// Consumes the block so that Run does not take its lines for keywords or parameters; nothing is
// stored. A full block has seven to nine lines, and an empty line or the end of the file stops it
// sooner.
void CSkinParse::SkipDrawTab() {
  std::wstring line;
  auto next = [&] { return ReadKeywordLine(&line) && !line.empty(); };
  bool digital = false;
  for (int i = 1; i <= 6; ++i) {
    if (!next()) return;
    if (i == 6) {
      const std::wstring upper = plat::ToUpper(line);
      // "DIGITAL" on the sixth line means one more line follows; a line that also contains AN, as
      // in "ANALOG", does not count.
      digital = upper.find(L"DIG") != std::wstring::npos && upper.find(L"AN") == std::wstring::npos;
    }
  }
  if (digital && !next()) return;
  if (!next()) return;
  // A throwaway style: only whether the line parses as one matters, because then another line
  // belongs to the block.
  CSkinTextStyle style;
  if (ParseTextStyle(line.c_str(), &style)) next();
}

// Reads up to five lines describing one page, hands the page to the window and loads its skin. The
// position and size lines are resolved against this layout, not the new page.
void CSkinParse::NestedWindow(const std::wstring& keywordLine) {
  int id = -1;
  // The scan needs the keyword at the very start of the line; ";WINDOW-3" gives 3, while a plain
  // ";WINDOW" or an unreadable number gives -1.
  if (keywordLine.find(L";WINDOW-") != std::wstring::npos &&
      plat::ScanW(keywordLine.c_str(), L";WINDOW-%d", &id) != 1)
    id = -1;

  // This layout's window of that id, else an ancestor's, else a new one.
  CSkinObjectNested* window = m_layout->FindNestedWindow(id);
  if (!window) window = m_layout->AddNestedWindow(id, m_lineCounter);
  if (!window) return;

  std::unique_ptr<CSkinLayout> page(new (std::nothrow) CSkinLayout(m_layout, m_lineCounter, nullptr));
  int refWidth = -1, refHeight = 0;
  m_layout->GetReferenceSize(&refWidth, &refHeight);
  const bool hidpi = m_layout->m_hidpi != 0;
  const wchar_t* folder = m_layout->m_skinFolder;

  // What the block sets on the page. Width and height count only where line 4 gives them.
  constexpr int kUnset = INT_MIN;
  int pageX = 0, pageY = 0, pageWidth = kUnset, pageHeight = kUnset;
  bool initial = false, popup = false;
  for (int step = 1; step <= 5; ++step) {
    std::wstring raw;
    if (!m_file->ReadLine(&raw)) break;
    // The length includes the line break: "a" with CR LF is 3 and ends the block, "ab" is 4 and is
    // taken as data.
    if (raw.size() <= 3) break;  // a short line ends the block: consumed, not counted
    ++m_lineCounter;
    const std::wstring text(CutAtLineBreak(raw));
    // Without memory for a page the lines are still read and counted, or Run would interpret them
    // as skin lines.
    if (!page) continue;
    switch (step) {
      case 1:
        ParseSkinPosition(text.c_str(), m_parentRect, m_highRes, hidpi, refWidth, refHeight,
                          &page->m_backgroundX, &page->m_backgroundY, &page->m_backgroundWidth,
                          &page->m_backgroundHeight, nullptr);
        break;
      case 2:
        if (text.find(L"#VOID#") == std::wstring::npos)
          page->m_backgroundImage = plat::ToUpper(std::wstring(folder) + text).c_str();
        break;
      case 3:
        page->m_skinFile = (std::wstring(folder) + text).c_str();
        page->m_loaded = 0;
        break;
      case 4:
        ParseSkinPosition(text.c_str(), m_parentRect, m_highRes, hidpi, refWidth, refHeight, &pageX, &pageY,
                          &pageWidth, &pageHeight, nullptr);
        break;
      default:
        // INITIAL wins when both words are present, so such a page is added and not dropped as a
        // popup.
        if (text.find(L"INITIAL") != std::wstring::npos)
          initial = true;
        else if (text.find(L"POPUP") != std::wstring::npos)
          popup = true;
        break;
    }
  }
  if (!page) return;
  // Only the first page places the window; later blocks for the same id have their x and y
  // ignored. This comes before the popup test, so a popup block can still set the position.
  if (window->m_pages.empty()) {
    window->m_x = pageX;
    window->m_y = pageY;
  }
  // A popup page is not added: returning here frees it, while the window stays.
  if (popup) return;
  if (pageWidth != kUnset) page->m_declaredWidth = pageWidth;
  if (pageHeight != kUnset) page->m_declaredHeight = pageHeight;
  // The window owns the page from here on; added is only a borrowed pointer.
  CSkinLayout* added = window->AddPage(std::move(page), initial);
  if (!added) return;

  // Loading clears the page; what the block set must outlive that.
  const CSharedString background = added->m_backgroundImage;
  const int backgroundX = added->m_backgroundX, backgroundY = added->m_backgroundY;
  const int backgroundWidth = added->m_backgroundWidth, backgroundHeight = added->m_backgroundHeight;
  added->LoadSkin(m_parentRect, m_highRes, m_layout->DebugObjects(), m_layout->DebugTextPositions(),
                  m_layout->DebugExtra());
  // Taken after loading, as ProcessSkin locks the layout for itself while parsing; it then covers
  // the restored fields as a group.
  CAutoLock lock(added->m_lock);
  added->m_backgroundImage = background;
  added->m_backgroundX = backgroundX;
  added->m_backgroundY = backgroundY;
  added->m_backgroundWidth = backgroundWidth;
  added->m_backgroundHeight = backgroundHeight;
  if (pageWidth != kUnset) added->m_declaredWidth = pageWidth;
  if (pageHeight != kUnset) added->m_declaredHeight = pageHeight;
}
