// Single-value registry helpers. Each call opens the key, does one thing and closes it again; none
// logs, each reports by its result. Writers work under HKEY_CURRENT_USER.
//
// Every writer of a setting calls the "existing key" form first and the create form only when that
// fails (RegWriteString does exactly that for texts).
#pragma once

#include "platform/registry/registry.h"
#include "platform/types.h"

// True only when the key opened, the query succeeded and the value is a REG_DWORD. On false *out
// is not to be used.
bool RegReadDword(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, DWORD* out);

// True only when the value exists and is a REG_SZ; *out then holds a new zero-filled, terminated
// buffer with the text, freed by the caller with delete[]. On false *out is null.
bool RegReadString(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, wchar_t** out);

// As RegReadString, on openKey when given (keyPath and root are then not used); with a null
// openKey it opens root\keyPath itself and closes it afterwards.
bool RegReadStringFromKey(HKEY openKey, HKEY root, const wchar_t* keyPath, const wchar_t* valueName,
                          wchar_t** out);

// Writes into an existing HKCU key; false when the key does not exist or the write fails.
bool RegWriteDword(const wchar_t* keyPath, const wchar_t* valueName, DWORD value);
bool RegWriteStringExisting(const wchar_t* keyPath, const wchar_t* valueName, const wchar_t* text);

// Creates the HKCU key when missing, then writes.
bool RegCreateWriteDword(const wchar_t* keyPath, const wchar_t* valueName, DWORD value);
bool RegCreateWriteString(const wchar_t* keyPath, const wchar_t* valueName, const wchar_t* text);

// RegWriteStringExisting, and RegCreateWriteString only when that fails.
bool RegWriteString(const wchar_t* keyPath, const wchar_t* valueName, const wchar_t* text);

// False for a null or empty value name or a missing key; otherwise whether the delete succeeded.
bool RegDeleteValueHKCU(const wchar_t* keyPath, const wchar_t* valueName);
