// Language texts that callers fill with one value, such as "Next download after %s" (30076).
// A translation is outside input: only the first "%s" takes the value and every other character,
// any other '%' among them, stands as written, so a text with other placeholders can never make
// a formatter read arguments that were not passed.
#pragma once

#include <string>

#include "platform/types.h"

// format with its first "%s" replaced by value (null: empty); format null gives empty.
std::wstring FillLanguageFormat(const wchar_t* format, const wchar_t* value);
// The language text of id filled so; false (and out empty) when the text is missing.
bool FormatLanguageText(UINT id, const wchar_t* value, std::wstring* out);
