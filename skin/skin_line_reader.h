// The lines of a skin file held in memory, read as the device's wide-text runtime reads them:
// pieces of at most 1023 UTF-16 code units, each ending after its line feed when it has one.
//
// Two readings of the same bytes: UTF-16 little-endian units as they stand (a byte-order mark
// is an ordinary character, a carriage return stays in the line), or 8-bit text (UTF-8 when the
// whole file is valid UTF-8, else Windows-1252) with CR LF turned into LF. A line holding a NUL
// ends there, as a C string does.
//
// Every line read is charged to the load budget the reader was given; once the budget is spent
// the reader answers as at the end of the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/shared_string.h"

// What one load of a skin may read, over the top file and everything loaded inside it: the
// nesting limit bounds depth, this bounds breadth (windows whose pages include their own file,
// say). The first refusal is logged once.
class CSkinLoadBudget {
 public:
  static constexpr int kMaxLayouts = 2000;
  static constexpr int kMaxLines = 100000;

  explicit CSkinLoadBudget(const wchar_t* skinFile) : m_skinFile(skinFile) {}

  // False once the limit is reached.
  bool TakeLayout() { return Take(&m_layouts, kMaxLayouts); }
  bool TakeLine() { return Take(&m_lines, kMaxLines); }
  bool Spent() const { return m_spent; }
  int Layouts() const { return m_layouts; }
  int Lines() const { return m_lines; }

 private:
  bool Take(int* count, int limit);
  void Refuse();

  CSharedString m_skinFile;
  int m_layouts = 0;
  int m_lines = 0;
  bool m_spent = false;
};

class CSkinLineReader {
 public:
  enum class Encoding { Utf16Le, EightBit };
  static constexpr size_t kMaxLineUnits = 1023;

  // The bytes must outlive the reader. budget may be null (no limit).
  CSkinLineReader(std::span<const std::uint8_t> bytes, Encoding encoding, CSkinLoadBudget* budget);

  // The next line with its line break characters; false at the end of the file or of the budget.
  bool ReadLine(std::wstring* line);
  CSkinLoadBudget* Budget() const { return m_budget; }
  Encoding GetEncoding() const { return m_encoding; }

 private:
  void ReadUtf16(std::wstring* line);
  void ReadEightBit(std::wstring* line);

  std::span<const std::uint8_t> m_bytes;
  Encoding m_encoding;
  bool m_utf8 = false;
  size_t m_pos = 0;
  CSkinLoadBudget* m_budget;
};
