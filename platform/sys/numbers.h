// Locale-free number parsing and writing: '.' is the decimal point whatever the process locale.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace plat {

// wcstod without the locale: optional leading white space, sign, digits with '.', exponent,
// "inf"/"nan", hex floats ("0x1.8p3"). *end (when given) points after the number, or at text when
// there is none (then the result is 0). Out-of-range values give +-HUGE_VAL or 0.
double ParseDouble(const wchar_t* text, const wchar_t** end = nullptr);
// Whole-text form: true only when the text (after trimming white space) is exactly one number.
bool TryParseDouble(std::wstring_view text, double* out);

// wcstol/wcstoul/wcstoll: base 0 (prefix decides), 2..36; saturating on overflow.
LONG ParseLong(const wchar_t* text, const wchar_t** end = nullptr, int base = 10);
ULONG ParseULong(const wchar_t* text, const wchar_t** end = nullptr, int base = 10);
LONGLONG ParseInt64(const wchar_t* text, const wchar_t** end = nullptr, int base = 10);
bool TryParseInt(std::wstring_view text, LONGLONG* out, int base = 10);

// "%.*f": fixed notation with precision digits after the point.
std::wstring FormatFixed(double value, int precision = 6);
// Shortest text that parses back to the same double ("0.1", "1e+300").
std::wstring FormatShortest(double value);
std::wstring FormatInt(LONGLONG value);

}  // namespace plat

// The runtime's conversions, locale-free and saturating (overflow gives the range limit).
double _wtof(const wchar_t* text);
int _wtoi(const wchar_t* text);
LONG _wtol(const wchar_t* text);
LONGLONG _wtoi64(const wchar_t* text);
// buf must hold 33 characters for radix 2 (12 for radix 10). Negative values get a '-' only in
// radix 10, as the runtime does; other radixes write the two's-complement bits.
wchar_t* _itow(int value, wchar_t* buf, int radix);
wchar_t* _ltow(LONG value, wchar_t* buf, int radix);
wchar_t* _ultow(ULONG value, wchar_t* buf, int radix);
