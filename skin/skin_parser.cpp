// The skin parser.
//
// Format. A skin file is text in lines (UTF-16LE, else 8-bit; see skin_line_reader.h). Lines
// beginning with ";" hold keywords, found anywhere in the line, case-sensitively, first rule
// of the table in Interpret winning. Layout keywords set properties of the layout; object
// keywords start an object, and the lines after them are the object's parameters up to an
// empty line (or until the object answers that it is complete). Besides these:
//  - comments: "- ", "-|", "--" or "//" followed by at least one more character;
//  - skipped blocks: a line beginning "-;", or any line ending in "-", up to and including the
//    next line that is empty in the file;
//  - ";END" or ";ELSE" ends the parse (a conditional's branch, or the rest of the file);
//  - ";WINDOW[-id]" blocks add pages (other skin files) to nested windows, loaded at once.
// Leading blanks and tabs never matter; neither do blanks right after the ";" of a keyword.
//
// States. The layout's object slot array is the parser's state: the last slot is the current
// one; while it holds an object, that object is open and gets the lines that no layout rule
// takes, with its phase (lines given so far). The open object closes at an empty line or after
// it answered false; a new empty slot is then appended. The answer is true again after a close
// and when an object is made, so no empty slots pile up between objects.
//
// Invariants. Every line read, of any kind, adds 1 to the line counter (but the short line
// that ends a ";WINDOW" block early). The slot count never exceeds the caller's maximum.
// Layouts nested deeper than kSkinMaxDepth are not read, and the load budget bounds how much
// one load may read in all.
#include "skin/skin_parser.h"

#include <cstdio>
#include <new>
#include <vector>

#include "core/auto_lock.h"
#include "core/debug_log.h"
#include "platform/sys/files.h"
#include "skin/skin_kinds.h"
#include "skin/skin_layout.h"
#include "skin/skin_line_reader.h"
#include "skin/skin_object.h"
#include "skin/skin_object_factory.h"
#include "skin/skin_parser_internal.h"

namespace {

bool Has(const std::wstring& line, const wchar_t* keyword) {
  return line.find(keyword) != std::wstring::npos;
}

bool IsComment(const std::wstring& line) {
  if (line.size() < 3) return false;
  if (line[0] == L'-' && (line[1] == L' ' || line[1] == L'|' || line[1] == L'-')) return true;
  return line[0] == L'/' && line[1] == L'/';
}

bool StartsSkippedBlock(const std::wstring& line) {
  if (line.size() >= 3 && line[0] == L'-' && line[1] == L';') return true;
  return !line.empty() && line.back() == L'-';
}

// Line breaks off the end, repeatedly; blanks and tabs off the start.
void Normalise(std::wstring* line) {
  while (!line->empty() && (line->back() == L'\n' || line->back() == L'\r')) line->pop_back();
  size_t start = 0;
  while (start < line->size() && ((*line)[start] == L' ' || (*line)[start] == L'\t')) ++start;
  line->erase(0, start);
  if (line->size() >= 3 && (*line)[0] == L';') {
    size_t after = 1;
    while (after < line->size() && ((*line)[after] == L' ' || (*line)[after] == L'\t')) ++after;
    line->erase(1, after - 1);
  }
}

// A file larger than this is not a skin.
constexpr long kMaxSkinFileBytes = 4L << 20;

bool ReadSkinBytes(const wchar_t* path, std::vector<std::uint8_t>* bytes) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok && size > kMaxSkinFileBytes) {
    Log(L"ParseSkinFile - %s is too large (%ld bytes)", path, size);
    ok = false;
  }
  if (ok) {
    try {
      bytes->resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (ok && size > 0) ok = std::fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
  std::fclose(f);
  return ok;
}

}  // namespace

CSkinParse::CSkinParse(CSkinLayout* layout, CSkinLineReader* file, RECT& parentRect, bool& highRes,
                       int& lineCounter, int maxSlots)
    : m_layout(layout),
      m_reference(layout->IsTop() ? layout : layout->m_parent),
      m_file(file),
      m_parentRect(parentRect),
      m_highRes(highRes),
      m_lineCounter(lineCounter),
      m_maxSlots(maxSlots < 1 ? 1 : static_cast<size_t>(maxSlots)) {}

bool CSkinParse::ReadCounted(std::wstring* raw) {
  if (!m_file->ReadLine(raw)) return false;
  ++m_lineCounter;
  m_lastLine = *raw;
  return true;
}

bool CSkinParse::ReadKeywordLine(std::wstring* line) {
  if (!ReadCounted(line)) return false;
  const size_t cut = line->find_first_of(L"\r\n");
  if (cut != std::wstring::npos) line->resize(cut);
  m_lastLine = *line;
  return true;
}

void CSkinParse::SkipBlock() {
  std::wstring raw;
  while (ReadCounted(&raw))
    if (!raw.empty() && (raw[0] == L'\n' || raw[0] == L'\r')) return;
}

bool CSkinParse::IsOpen() const {
  return !m_layout->m_objects.empty() && m_layout->m_objects.back() != nullptr;
}

bool CSkinParse::AppendSlot() {
  if (m_layout->m_objects.size() >= m_maxSlots) return false;
  try {
    m_layout->m_objects.emplace_back();
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void CSkinParse::Run() {
  std::wstring line;
  while (ReadCounted(&line)) {
    Normalise(&line);
    m_lastLine = line;
    if (IsComment(line)) continue;
    if (StartsSkippedBlock(line)) {
      SkipBlock();
      continue;
    }
    if (line.empty() || !m_keepOpen) {
      if (!m_keepOpen || IsOpen()) {
        if (!AppendSlot()) return;  // the slot maximum: this line ends the parse
        m_phase = 0;
      }
      m_keepOpen = true;
      if (line.empty()) continue;
    }
    if (!Interpret(line)) return;
  }
}

void CSkinParse::GiveToOpenObject(const std::wstring& line) {
  if (!IsOpen()) return;
  CSkinObject* object = m_layout->m_objects.back().get();
  bool hidpi = m_layout->m_hidpi != 0;
  object->KeepParsedLine(line.c_str());
  m_keepOpen = object->Parse(m_file, m_phase, line.c_str(), m_layout->m_skinFolder, m_parentRect, m_highRes,
                             hidpi, m_reference, m_lineCounter);
  m_layout->m_hidpi = hidpi ? 1 : 0;
  ++m_phase;
}

void CSkinParse::StartObject(const std::wstring& line, int kind, bool keywordIsPhaseZero, bool touchOnly) {
  if (IsOpen()) {
    GiveToOpenObject(line);
    return;
  }
  std::unique_ptr<CSkinObject> object = CreateSkinObject(kind, m_layout, m_lineCounter, touchOnly);
  if (!object) return;  // no memory: the lines that follow find no open object
  if (m_layout->m_objects.empty() && !AppendSlot()) return;
  m_layout->m_objects.back() = std::move(object);
  m_phase = 0;
  m_keepOpen = true;
  if (kind == kSkinKindTime) m_layout->MarkShowsClock();
  if (keywordIsPhaseZero) GiveToOpenObject(line);
}

bool CSkinParse::Interpret(const std::wstring& line) {
  if (line.find(L';') == std::wstring::npos) {  // every keyword holds one: a parameter line
    GiveToOpenObject(line);
    return true;
  }
  if (Has(line, L";END") || Has(line, L";ELSE")) {
    if (!m_layout->m_objects.empty() && !m_layout->m_objects.back()) m_layout->m_objects.pop_back();
    return false;
  }
  if (Has(line, L";DEBUGOBJ")) {
    m_layout->m_debugObjects = 1;
  } else if (Has(line, L";DEBUGTO")) {
    m_layout->m_debugTextPositions = 1;
  } else if (Has(line, L";DEBUGEX")) {
    m_layout->m_debugExtra = 1;
  } else if (Has(line, L";DEBUG")) {
    m_layout->m_debugObjects = 1;
    m_layout->m_debugTextPositions = 1;
  } else if (Has(line, L";NODRAWTOPHEADINGBAR")) {
    m_layout->m_headingBar = 0;
  } else if (Has(line, L";NODRAWTAB")) {
    // no tab of its own: nothing to do
  } else if (Has(line, L";DRAWTAB")) {
    SkipDrawTab();
  } else if (Has(line, L";HEIGHT")) {
    ReadDeclaredSize(false);
  } else if (Has(line, L";WIDTH")) {
    ReadDeclaredSize(true);
  } else if (Has(line, L";HIDPI")) {
    m_layout->DeclareHidpi(m_highRes);
  } else if (Has(line, L";HEAD")) {
    ReadHeadings();
  } else if (Has(line, L";TITLE")) {
    std::wstring text;
    if (ReadTrimmed(&text)) m_layout->m_title = text.c_str();
  } else if (Has(line, L";ICONID")) {
    ReadIconId();
  } else if (Has(line, L";ICONVGA")) {
    std::wstring text;
    if (ReadTrimmed(&text)) m_layout->m_iconNameVga = text.c_str();
  } else if (Has(line, L";TEMP-UNITS")) {
    SetUnits(line, 0);
  } else if (Has(line, L";PRESSURE-UNITS")) {
    SetUnits(line, 1);
  } else if (Has(line, L";SPEED-UNITS")) {
    SetUnits(line, 2);
  } else if (Has(line, L";DISTANCE-UNITS")) {
    SetUnits(line, 3);
  } else if (Has(line, L";ELEVATION-UNITS")) {
    SetUnits(line, 4);
  } else if (Has(line, L";ICON")) {
    std::wstring text;
    if (ReadTrimmed(&text)) m_layout->m_iconName = text.c_str();
  } else if (Has(line, L";UP") || Has(line, L";DOWN") || Has(line, L";SETTINGS") || Has(line, L";REFRESH") ||
             Has(line, L";RELOAD") || Has(line, L";ROTATE") || Has(line, L";RESTART")) {
    StartObject(line, kSkinKindCommand, true, false);
  } else if (Has(line, L";WINDOW")) {
    NestedWindow(line);
    m_phase = 0;
  } else if (Has(line, L";SKIP-FIRST-FORE")) {
    StartObject(line, kSkinKindSkipFirstForecast, true, false);
  } else if (Has(line, L";CURRENT-FORE") || Has(line, L";FORECAST")) {
    StartObject(line, kSkinKindSelectForecast, true, false);
  } else if (Has(line, L";CURRENT")) {
    StartObject(line, kSkinKindSelectCurrent, false, false);
  } else if (Has(line, L";HISTORICAL")) {
    StartObject(line, kSkinKindSelectHistorical, true, false);
  } else if (Has(line, L";CUSTOM")) {
    StartObject(line, kSkinKindCustom, true, false);
  } else if (Has(line, L";LOCATION")) {
    StartObject(line, kSkinKindLocation, true, false);
  } else if (Has(line, L";SUBVIEW")) {
    StartObject(line, kSkinKindSubViewWithTouch, false, false);
  } else if (Has(line, L";TOUCH")) {
    StartObject(line, kSkinKindSubViewWithTouch, false, true);
  } else if (Has(line, L";TEXT")) {
    StartObject(line, kSkinKindText, false, false);
  } else if (Has(line, L";TIME")) {
    StartObject(line, kSkinKindTime, true, false);
  } else if (Has(line, L";IMAGE")) {
    StartObject(line, kSkinKindImage, false, false);
  } else if (Has(line, L";GRAPH")) {
    StartObject(line, kSkinKindGraph, false, false);
  } else if (Has(line, L";IF-")) {
    StartObject(line, kSkinKindConditional, true, false);
  } else if (Has(line, L";DRAW")) {
    StartObject(line, kSkinKindDraw, false, false);
  } else {
    GiveToOpenObject(line);
  }
  return true;
}

std::optional<std::wstring> ProcessSkin(CSkinLayout* layout, CSkinLineReader* file, RECT& parentRect,
                                        bool& highRes, int& lineCounter, int maxSlots,
                                        std::wstring* endLine) {
  if (endLine) endLine->clear();
  if (!layout || !file) return std::nullopt;
  CAutoLock lock(layout->m_lock);
  layout->Clear();
  try {
    layout->m_objects.emplace_back();
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  const int depth = layout->IsTop() ? 1 : layout->m_parent->GetDepth() + 1;
  layout->SetDeepestNesting(depth);
  if (depth > kSkinMaxDepth) {
    Log(L"Processing skin aborting - nesting too deep - stopped after %s - depth %d",
        layout->m_skinFile.GetBuffer(), depth);
    return std::nullopt;
  }
  if (file->Budget() && !file->Budget()->TakeLayout()) return std::nullopt;

  CSkinParse parse(layout, file, parentRect, highRes, lineCounter, maxSlots);
  parse.Run();
  if (endLine) *endLine = parse.LastLine();
  if (layout->m_objects.empty() || !layout->m_objects.front()) return std::nullopt;
  layout->m_lastRect = parentRect;
  layout->m_highResAtLoad = highRes ? 1 : 0;
  return parse.LastLine();
}

bool CSkinLayout::ParseSkinFile(const wchar_t* path, RECT& parentRect, bool& highRes) {
  if (!path || !*path) return false;
  std::vector<std::uint8_t> bytes;
  if (!ReadSkinBytes(path, &bytes)) return false;

  // One budget for the whole load: the top layout's while it loads, else this parse's own.
  CSkinLayout* root = GetRoot();
  CSkinLoadBudget ownBudget(root->m_skinFile.IsEmpty() ? path : root->m_skinFile.GetBuffer());
  CSkinLoadBudget* budget = root->m_loadBudget;
  const bool ownsBudget = budget == nullptr;
  if (ownsBudget) root->m_loadBudget = budget = &ownBudget;

  int lineCounter = 0;
  CSkinLineReader wide(bytes, CSkinLineReader::Encoding::Utf16Le, budget);
  std::optional<std::wstring> end = ProcessSkin(this, &wide, parentRect, highRes, lineCounter, kSkinMaxSlots);
  if (!end) {
    lineCounter = 0;
    CSkinLineReader narrow(bytes, CSkinLineReader::Encoding::EightBit, budget);
    end = ProcessSkin(this, &narrow, parentRect, highRes, lineCounter, kSkinMaxSlots);
  }
  if (ownsBudget) root->m_loadBudget = nullptr;
  return end.has_value();
}
