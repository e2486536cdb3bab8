/*
 * Splits '|'-separated texts in place and reads strings stored under numbered value names. Both
 * forms of Next advance the same position, since the fixed-buffer one calls the other.
 */
#include "weatherdata/record_text.h"

#include <cwchar>

#include "core/registry_access.h"
#include "platform/sys/wformat.h"

CRecordTokenizer::CRecordTokenizer(const wchar_t* text) : pos_(text), end_(text) {
  if (!text) return;
  // Stops at the terminator or at the limit, so a field crossing the limit is cut there.
  const wchar_t* stop = text;
  for (int n = 0; n < kMaxRecordTextChars && *stop; ++n) ++stop;
  end_ = stop;
}

bool CRecordTokenizer::Next(std::wstring* field) {
  if (!pos_) return false;
  while (pos_ < end_ && *pos_ == L'|') ++pos_;
  // Trailing separators yield no field: "a||b|" gives "a", "b" and then false.
  if (pos_ >= end_) return false;
  const wchar_t* start = pos_;
  while (pos_ < end_ && *pos_ != L'|') ++pos_;
  if (field) field->assign(start, pos_);
  return true;
}

bool CRecordTokenizer::Next(wchar_t* field, int capacity) {
  std::wstring text;
  if (!Next(&text)) return false;
  if (field && capacity > 0) {
    // Capacity 4 turns "abcdef" into "abc"; the rest is skipped, not returned next.
    const size_t n = text.size() < static_cast<size_t>(capacity - 1) ? text.size() : capacity - 1;
    wmemcpy(field, text.data(), n);
    field[n] = 0;
  }
  return true;
}

bool IsBlankField(const wchar_t* field) { return field && field[0] == L' ' && field[1] == 0; }

bool ReadNumberedValue(HKEY openKey, const wchar_t* keyPath, const wchar_t* prefix, int index,
                       wchar_t** out) {
  if (!out) return false;
  *out = nullptr;
  if (!prefix) return false;
  wchar_t name[64];
  // Index 7 tries "007", then "7" after the prefix; from 100 on both names are equal.
  plat::Format(name, 64, L"%s%03d", prefix, index);
  if (RegReadStringFromKey(openKey, HKEY_CURRENT_USER, keyPath, name, out)) return true;
  plat::Format(name, 64, L"%s%d", prefix, index);
  return RegReadStringFromKey(openKey, HKEY_CURRENT_USER, keyPath, name, out);
}
