/*
 * Fills a language text by plain search and replace; FormatLanguageText loads the text and
 * FillLanguageFormat puts the value in.
 */
#include "core/language_format.h"

#include <cwchar>

#include "core/language.h"

namespace {

constexpr int kTextChars = 1024;

}  // namespace

std::wstring FillLanguageFormat(const wchar_t* format, const wchar_t* value) {
  if (!format) return {};
  std::wstring text(format);
  const size_t at = text.find(L"%s");
  // "%s of 50%" with "3" gives "3 of 50%"; a "%s" inside the value is not filled again.
  if (at != std::wstring::npos) text.replace(at, 2, value ? value : L"");
  return text;
}

bool FormatLanguageText(UINT id, const wchar_t* value, std::wstring* out) {
  if (!out) return false;
  out->clear();
  wchar_t format[kTextChars] = L"";
  if (!LoadStringRes(id, format, kTextChars)) return false;
  *out = FillLanguageFormat(format, value);
  return true;
}
