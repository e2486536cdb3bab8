// Wide C-runtime helpers the system's code calls. Case mapping and the white-space class are our
// own tables (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic), independent of the C locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace plat {

wchar_t ToLowerChar(wchar_t c);
wchar_t ToUpperChar(wchar_t c);
// Blank, tab, line feed, vertical tab, form feed, carriage return, and the Unicode spaces
// (U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool IsWideSpace(wchar_t c);
// Case-insensitive comparison with the table above; <0, 0, >0.
int CompareNoCase(std::wstring_view a, std::wstring_view b);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
std::wstring ToLower(std::wstring_view s);
std::wstring ToUpper(std::wstring_view s);
std::wstring_view TrimSpace(std::wstring_view s);

// Copies up to capacity-1 characters of src and terminates; returns the characters copied.
// Nothing is written when capacity is 0.
size_t CopyBounded(wchar_t* dest, size_t capacity, const wchar_t* src,
                   size_t maxChars = static_cast<size_t>(-1));
// Appends src to the terminated text in dest, bounded by capacity; returns the new length.
size_t AppendBounded(wchar_t* dest, size_t capacity, const wchar_t* src);

}  // namespace plat

int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n);
wchar_t* _wcsupr(wchar_t* s);
wchar_t* _wcslwr(wchar_t* s);
// wcsncpy_s/wcscpy_s/wcscat_s: 0 on success; on a too small destination the destination becomes
// empty and ERANGE (34) is returned; EINVAL (22) for null arguments. count may be _TRUNCATE.
#ifndef _TRUNCATE
#define _TRUNCATE (static_cast<size_t>(-1))
#endif
#ifndef STRUNCATE
#define STRUNCATE 80
#endif
int wcsncpy_s(wchar_t* dest, size_t destSize, const wchar_t* src, size_t count);
int wcscpy_s(wchar_t* dest, size_t destSize, const wchar_t* src);
int wcscat_s(wchar_t* dest, size_t destSize, const wchar_t* src);
