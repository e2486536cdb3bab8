// The one wide formatter of the system, with the wide-printf meaning the system's formats are
// written for: in a wide format "%s" and "%ls" take a wide string, "%S" and "%hs" a narrow (UTF-8)
// one, "%c"/"%lc" a wide character, "%C"/"%hc" a narrow one. Integer sizes follow the 32-bit
// model the formats assume: no prefix and 'l' are 32 bits, 'h' 16 bits, 'll' and 'I64' 64 bits,
// 'I', 'z' and 't' pointer size. Numbers always use '.' whatever the process locale.
// "%n" is not supported: it writes nothing and consumes its argument.
// Use these, never the C library's swprintf/swscanf: there "%s" and "%c" are narrow.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "platform/types.h"

namespace plat {

// Writes at most capacity-1 characters and always terminates (when capacity > 0).
// Returns the number of characters written (terminator not counted); *truncated, when given,
// tells whether the full result did not fit.
int FormatV(wchar_t* buf, size_t capacity, const wchar_t* fmt, va_list args, bool* truncated = nullptr);
int Format(wchar_t* buf, size_t capacity, const wchar_t* fmt, ...);

// Grows as needed (results are capped at kMaxFormatChars so that a hostile width cannot exhaust
// memory).
constexpr size_t kMaxFormatChars = size_t{16} << 20;
std::wstring FormatStringV(const wchar_t* fmt, va_list args);
std::wstring FormatString(const wchar_t* fmt, ...);

// swscanf with the same meaning: "%s" stores a wide string into wchar_t*, "%S"/"%hs" a narrow
// (UTF-8) one into char*, "%c" wide characters, "%C" narrow ones, "%[...]" wide; "%d" int*,
// "%ld" a 32-bit LONG*, "%hd" short*, "%lld"/"%I64d" 64-bit; "%f" float*, "%lf" double*.
// A width bounds every conversion. Returns the number of fields stored, or EOF (-1) when the
// input ended before the first conversion.
int ScanV(const wchar_t* text, const wchar_t* fmt, va_list args);
int ScanW(const wchar_t* text, const wchar_t* fmt, ...);

}  // namespace plat

// The platform's own entry points, on the formatter above.
// wsprintfW: the platform bounds its output at 1024 characters including the terminator.
constexpr int kWsprintfMaxChars = 1024;
int wsprintfW(wchar_t* buf, const wchar_t* fmt, ...);
int wvsprintfW(wchar_t* buf, const wchar_t* fmt, va_list args);
int wsprintf(wchar_t* buf, const wchar_t* fmt, ...);
int wvsprintf(wchar_t* buf, const wchar_t* fmt, va_list args);
// count is the buffer size in characters. Returns the length, or -1 when the result was cut;
// unlike the platform, the output is always terminated (cut at count-1).
int _snwprintf(wchar_t* buf, size_t count, const wchar_t* fmt, ...);
int _vsnwprintf(wchar_t* buf, size_t count, const wchar_t* fmt, va_list args);

#ifndef STRSAFE_E_INSUFFICIENT_BUFFER
#define STRSAFE_E_INSUFFICIENT_BUFFER ((HRESULT)0x8007007AL)
#endif
#ifndef STRSAFE_E_INVALID_PARAMETER
#define STRSAFE_E_INVALID_PARAMETER ((HRESULT)0x80070057L)
#endif
// cchDest in characters; S_OK, or STRSAFE_E_INSUFFICIENT_BUFFER with the cut, terminated text.
HRESULT StringCchPrintfW(wchar_t* dest, size_t cchDest, const wchar_t* fmt, ...);
HRESULT StringCchVPrintfW(wchar_t* dest, size_t cchDest, const wchar_t* fmt, va_list args);
HRESULT StringCchPrintf(wchar_t* dest, size_t cchDest, const wchar_t* fmt, ...);
