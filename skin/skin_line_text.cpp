/*
 * Cuts and splits wide text. The pointer versions edit a terminated buffer in place; the view
 * versions return slices of the caller's text, which must therefore outlive the result.
 */
#include "skin/skin_line_text.h"

#include <cwchar>

void StripLineBreaks(wchar_t* text) {
  if (!text) return;
  for (wchar_t* p = text; *p; ++p) {
    if (*p == L'\r' || *p == L'\n') {
      *p = 0;
      return;
    }
  }
}

void TrimLeadingSpaces(wchar_t* text) {
  if (!text) return;
  size_t n = 0;
  while (text[n] == L' ') ++n;
  // The count takes the terminator along, and source and target overlap, which wmemmove allows and
  // wmemcpy does not.
  if (n > 0) std::wmemmove(text, text + n, std::wcslen(text + n) + 1);
}

std::wstring_view CutAtLineBreak(std::wstring_view text) {
  const size_t end = text.find_first_of(L"\r\n");
  return end == std::wstring_view::npos ? text : text.substr(0, end);
}

std::wstring_view SkipLeadingSpaces(std::wstring_view text) {
  const size_t start = text.find_first_not_of(L' ');
  return start == std::wstring_view::npos ? std::wstring_view() : text.substr(start);
}

std::vector<CSkinField> SplitSkinFields(std::wstring_view line, size_t maxFields) {
  std::vector<CSkinField> fields;
  size_t i = 0;
  while (i < line.size() && fields.size() < maxFields) {
    while (i < line.size() && line[i] == L',') ++i;
    if (i >= line.size()) break;
    size_t end = line.find(L',', i);
    if (end == std::wstring_view::npos) end = line.size();
    // A field of blanks alone is still returned, empty: "a, ,b" gives "a" at 0, "" at 3 and "b" at
    // 4.
    size_t start = i;
    while (start < end && line[start] == L' ') ++start;
    fields.push_back({line.substr(start, end - start), start});
    i = end;
  }
  return fields;
}
