// Language library: the resource container that holds every user-visible text by string id.
#pragma once

#include <string>

#include "platform/sys/critical_section.h"
#include "platform/types.h"

class CSharedString;

extern HMODULE g_hLanguage;
extern CRITICAL_SECTION g_csLanguage;

// Loads the library on first use (by locale, then English fallbacks); null when nothing loads.
HMODULE GetLanguageModule();
void FreeLanguageModule();
// False (and an empty buffer) when the text is missing or empty.
bool LoadStringRes(UINT id, wchar_t* buffer, int capacity);
// On failure the string is left as it was.
bool LoadStringResToString(UINT id, CSharedString& out);
// Appends an item captioned by the text of id (command id = id, or the popup); nothing when
// the text is missing. Defined with the menus of the windowing layer.
bool AppendMenuString(UINT id, HMENU menu, bool checked, bool grayed, HMENU popup);

// The path the current library was loaded from (empty when none or the own module).
std::wstring GetLanguageFilePath();
