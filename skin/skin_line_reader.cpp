/*
 * Cuts a skin file held in memory into decoded lines, under a budget shared by everything one load
 * reads. ReadLine checks for the end, asks the budget for a line, then hands over to the UTF-16 or
 * the 8-bit decoder, which move the same read position. Refusal by the budget looks like the end
 * of the file to the caller.
 */
#include "skin/skin_line_reader.h"

#include "core/debug_log.h"
#include "platform/sys/utf.h"

// With a limit of 3 the calls at counts 0, 1 and 2 succeed and the fourth is refused. One refusal
// spends the whole budget, so later requests against other limits fail as well.
bool CSkinLoadBudget::Take(int* count, int limit) {
  if (m_spent || *count >= limit) {
    Refuse();
    return false;
  }
  ++*count;
  return true;
}

void CSkinLoadBudget::Refuse() {
  if (m_spent) return;
  m_spent = true;
  Log(L"Processing skin aborting - too much to load - stopped after %s - %d layouts %d lines",
      m_skinFile.GetBuffer(), m_layouts, m_lines);
}

CSkinLineReader::CSkinLineReader(std::span<const std::uint8_t> bytes, Encoding encoding,
                                 CSkinLoadBudget* budget)
    : m_bytes(bytes), m_encoding(encoding), m_budget(budget) {
  // Decided once over all bytes: a single invalid sequence makes the whole file read as code page
  // 1252.
  if (encoding == Encoding::EightBit) m_utf8 = plat::IsValidUtf8(bytes);
}

bool CSkinLineReader::ReadLine(std::wstring* line) {
  line->clear();
  if (m_pos >= m_bytes.size()) return false;
  if (m_encoding == Encoding::Utf16Le && m_bytes.size() - m_pos < 2) {
    m_pos = m_bytes.size();  // an odd last byte is no unit
    return false;
  }
  if (m_budget && !m_budget->TakeLine()) {
    // Jumping to the end makes later calls return false without asking the budget again.
    m_pos = m_bytes.size();
    return false;
  }
  if (m_encoding == Encoding::Utf16Le)
    ReadUtf16(line);
  else
    ReadEightBit(line);
  // Text after a NUL is dropped, though the position has already moved past it.
  const size_t nul = line->find(L'\0');
  if (nul != std::wstring::npos) line->resize(nul);
  return true;
}

void CSkinLineReader::ReadUtf16(std::wstring* line) {
  size_t units = 0;
  while (units < kMaxLineUnits && m_bytes.size() - m_pos >= 2) {
    const auto unit = [&](size_t at) { return static_cast<char32_t>(m_bytes[at] | (m_bytes[at + 1] << 8)); };
    const char32_t u = unit(m_pos);
    if (u >= 0xD800 && u <= 0xDBFF && m_bytes.size() - m_pos >= 4) {
      const char32_t low = unit(m_pos + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        if (units + 2 > kMaxLineUnits) break;  // the pair goes to the next piece whole
        // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. It is stored as one wchar_t
        // but counted as two units, so the limit is measured in UTF-16 units.
        line->push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
        m_pos += 4;
        units += 2;
        continue;
      }
    }
    // An unpaired surrogate uses up only its own two bytes, so the unit after it is still read in
    // its own right.
    m_pos += 2;
    ++units;
    line->push_back(u >= 0xD800 && u <= 0xDFFF ? plat::kReplacementChar : static_cast<wchar_t>(u));
    if (u == L'\n') break;
  }
}

void CSkinLineReader::ReadEightBit(std::wstring* line) {
  size_t units = 0;
  while (units < kMaxLineUnits && m_pos < m_bytes.size()) {
    const std::uint8_t b = m_bytes[m_pos];
    // The dropped CR does not count towards the limit; a CR without LF is kept as a character.
    if (b == '\r' && m_pos + 1 < m_bytes.size() && m_bytes[m_pos + 1] == '\n') {
      ++m_pos;  // text mode: CR LF reads as LF
      continue;
    }
    if (!m_utf8 || b < 0x80) {
      const char c = static_cast<char>(b);
      line->push_back(b < 0x80 ? static_cast<wchar_t>(b) : plat::Cp1252ToWide(std::string_view(&c, 1))[0]);
      ++m_pos;
      ++units;
      if (b == '\n') break;
      continue;
    }
    // A valid sequence (checked for the whole file): its length from the lead byte.
    const size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    // Checked before anything is consumed, so a four-byte character that no longer fits starts the
    // next piece whole.
    if (length == 4 && units + 2 > kMaxLineUnits) break;
    const std::wstring decoded =
        plat::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(&m_bytes[m_pos]), length));
    line->append(decoded);
    m_pos += length;
    units += length == 4 ? 2 : 1;
  }
}
