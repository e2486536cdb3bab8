// Small text helpers of the skin language: line breaks, leading blanks and comma-separated
// fields.
#pragma once

#include <string_view>
#include <vector>

// Every carriage return and line feed becomes a terminator: the text ends at the first one.
void StripLineBreaks(wchar_t* text);
// Removes leading blanks (not tabs) in place.
void TrimLeadingSpaces(wchar_t* text);

// The same two on views: the text up to its first line break, and without its leading blanks.
std::wstring_view CutAtLineBreak(std::wstring_view text);
std::wstring_view SkipLeadingSpaces(std::wstring_view text);

// One field of a comma-separated line: its text (leading blanks removed) and where its text
// begins in the line.
struct CSkinField {
  std::wstring_view text;
  size_t offset = 0;
};

// Splits at commas as the runtime's tokenizer does: consecutive commas count as one, and
// commas at either end give no field. Each field loses its leading blanks. At most maxFields
// fields are returned.
std::vector<CSkinField> SplitSkinFields(std::wstring_view line, size_t maxFields = 64);
