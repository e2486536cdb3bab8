// The '|'-separated record texts the updater writes under a location key, and the numbered value
// names they are stored under.
#pragma once

#include <string>

#include "platform/registry/registry.h"
#include "platform/types.h"

// Only this many characters of a record text are read.
constexpr int kMaxRecordTextChars = 2048;

// Splits a text at '|'. Adjacent separators count as one and leading ones are skipped, so an empty
// field is written as a single blank. Holds its own position (safe to use on several threads).
class CRecordTokenizer {
 public:
  // The text is read in place and must outlive the tokenizer; at most kMaxRecordTextChars of it.
  explicit CRecordTokenizer(const wchar_t* text);

  // The next field into field (terminated, cut to its capacity); false at the end.
  bool Next(wchar_t* field, int capacity);
  // The next field, whole.
  bool Next(std::wstring* field);

 private:
  const wchar_t* pos_;
  const wchar_t* end_;
};

// A field that is exactly one blank: present, nothing to store.
bool IsBlankField(const wchar_t* field);

// Reads REG_SZ prefix + index as three digits ("%s%03d"), then as a plain number ("%s%d") when
// that is missing. On openKey when given, else on HKCU\keyPath. *out as RegReadString (delete[]).
bool ReadNumberedValue(HKEY openKey, const wchar_t* keyPath, const wchar_t* prefix, int index, wchar_t** out);
