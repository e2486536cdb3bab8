// The state of one run of the skin parser (skin_parser.cpp) and its keyword handlers
// (skin_parser_keywords.cpp).
#pragma once

#include <string>

#include "platform/gdi/gdi.h"

class CSkinLayout;
class CSkinLineReader;
class CSkinObject;

class CSkinParse {
 public:
  CSkinParse(CSkinLayout* layout, CSkinLineReader* file, RECT& parentRect, bool& highRes, int& lineCounter,
             int maxSlots);
  // Reads until ";END" or ";ELSE", the slot maximum, the end of the file or no memory.
  void Run();
  // The last line read.
  const std::wstring& LastLine() const { return m_lastLine; }

 private:
  // Physical lines, counted.
  bool ReadCounted(std::wstring* raw);
  // A line that a keyword reads for itself: counted, its line breaks cut off; false at the end.
  bool ReadKeywordLine(std::wstring* line);
  void SkipBlock();

  bool IsOpen() const;
  // Appends an empty slot; false when the maximum is reached or memory runs out.
  bool AppendSlot();
  // The keyword rules; false when the parse ends at this line.
  bool Interpret(const std::wstring& line);
  void GiveToOpenObject(const std::wstring& line);
  void StartObject(const std::wstring& line, int kind, bool keywordIsPhaseZero, bool touchOnly);

  // Layout-level keywords (skin_parser_keywords.cpp).
  void ReadDeclaredSize(bool width);
  void ReadHeadings();
  bool ReadTrimmed(std::wstring* text);
  void ReadIconId();
  void SetUnits(const std::wstring& line, int which);
  void SkipDrawTab();
  void NestedWindow(const std::wstring& line);

  CSkinLayout* m_layout;
  CSkinLayout* m_reference;  // the layout's parent; the layout itself at the top
  CSkinLineReader* m_file;
  RECT& m_parentRect;
  bool& m_highRes;
  int& m_lineCounter;
  size_t m_maxSlots;
  int m_phase = 0;
  bool m_keepOpen = true;
  std::wstring m_lastLine;
};
