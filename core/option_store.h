// Small shared pieces of the option records: registry reads under the settings key and texts
// that stay readable once published.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"

// A REG_DWORD / REG_SZ under HKCU "SOFTWARE\QORV\Nimbrel" (or keyPath); nothing when missing or
// of another type.
std::optional<DWORD> ReadOptionDword(const wchar_t* valueName, const wchar_t* keyPath = nullptr);
std::optional<std::wstring> ReadOptionString(const wchar_t* valueName, const wchar_t* keyPath = nullptr);
// RegWriteDword, and RegCreateWriteDword only when that fails.
bool WriteOptionDword(const wchar_t* keyPath, const wchar_t* valueName, DWORD value);

// Option texts are read by other threads while a reload replaces them, so a published text is
// never freed before exit: the record swaps its pointer to the new copy.
const wchar_t* KeepOptionText(const std::wstring& text);
