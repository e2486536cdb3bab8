// Conversions between wide text (one code point per wchar_t), UTF-8 and UTF-16LE.
// Invalid input (bad or overlong UTF-8 sequences, lone surrogates, code points above U+10FFFF)
// becomes U+FFFD; nothing is dropped silently and nothing fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace plat {

constexpr wchar_t kReplacementChar = 0xFFFD;

std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

// UTF-16 code units in memory order.
std::wstring Utf16ToWide(std::u16string_view utf16);
std::u16string WideToUtf16(std::wstring_view wide);

// UTF-16LE bytes. A leading byte-order mark (FF FE) is skipped and reported in *hadBom; an odd
// trailing byte becomes U+FFFD.
std::wstring Utf16LeToWide(const void* bytes, size_t byteCount, bool* hadBom = nullptr);
std::vector<std::uint8_t> WideToUtf16Le(std::wstring_view wide, bool withBom = false);
bool HasUtf16LeBom(const void* bytes, size_t byteCount);

// Strict UTF-8: no overlong forms, surrogates or code points above U+10FFFF.
bool IsValidUtf8(std::span<const std::uint8_t> bytes);

// Windows-1252, the device's 8-bit code page (undefined bytes map to their own value).
std::wstring Cp1252ToWide(std::string_view bytes);

}  // namespace plat

// The platform's conversion calls. Code pages: CP_UTF8 and CP_ACP (Windows-1252; best fit '?').
// Lengths in units; srcLen -1 includes the terminator; dstLen 0 returns the size needed.
// 0 and ERROR_INSUFFICIENT_BUFFER when the destination is too small.
#ifndef CP_ACP
#define CP_ACP 0u
#endif
#ifndef CP_UTF8
#define CP_UTF8 65001u
#endif
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen, wchar_t* dst, int dstLen);
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* src, int srcLen, char* dst, int dstLen,
                        const char* defaultChar, BOOL* usedDefaultChar);
