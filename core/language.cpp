/*
 * Finds the module that supplies the user-visible texts, caches it in g_hLanguage and loads
 * strings and menu captions from it. The first text asked for starts the search in
 * GetLanguageModule; FreeLanguageModule drops the cache, so the next request searches again with
 * the locale and folders of that moment. The state is guarded by g_csLanguage. Callers nest, as
 * AppendMenuString, LoadStringRes and GetLanguageModule each take the lock, so it must stay
 * re-enterable by its owning thread.
 */
#include "core/language.h"

#include <string>

#include "core/auto_lock.h"
#include "core/debug_log.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/shared_string.h"
#include "platform/res/res.h"
#include "platform/sys/locale.h"
#include "platform/sys/wformat.h"
#include "platform/win/menu.h"

HMODULE g_hLanguage = nullptr;
CRITICAL_SECTION g_csLanguage;

namespace {

constexpr int kAbbreviationChars = 16;
constexpr int kStringBufferChars = 1024;
constexpr int kMenuTextChars = 501;  // menu captions: up to 500 characters

// Guarded by g_csLanguage.
std::wstring g_languagePath;
bool g_languageIsOwnModule = false;

LCID PrimaryLanguageOf(LCID locale) {
  // Drops the country part: 0x0C07 (German, Austria) becomes 0x0007, so a regional user can still
  // get the general file of the language.
  return MAKELCID(MAKELANGID(PRIMARYLANGID(LANGIDFROMLCID(locale)), SUBLANG_NEUTRAL), SORT_DEFAULT);
}

bool TryLoad(const std::wstring& path) {
  HMODULE module = LoadLibraryW(path.c_str());
  if (module == nullptr) return false;
  g_hLanguage = module;
  g_languagePath = path;
  g_languageIsOwnModule = false;
  Log(L"Using language file: %s", path.c_str());
  return true;
}

bool TryInFolders(const wchar_t* fileName) {
  // The main-memory folder wins when both folders hold the file.
  for (const wchar_t* folder : {g_paths.InstallMainMemoryPath, g_paths.InstallPath}) {
    if (TryLoad(plat::FormatString(L"%s\\%s", folder, fileName))) return true;
  }
  return false;
}

bool TryLocale(LCID locale) {
  wchar_t abbreviation[kAbbreviationChars] = {};
  if (GetLocaleInfoW(locale, LOCALE_SABBREVLANGNAME, abbreviation, kAbbreviationChars) <= 0) return false;
  if (abbreviation[0] == L'\0') return false;
  return TryInFolders(plat::FormatString(L"NB_%s.dll", abbreviation).c_str());
}

bool TryLocaleAndPrimary(LCID locale) { return TryLocale(locale) || TryLocale(PrimaryLanguageOf(locale)); }

}  // namespace

HMODULE GetLanguageModule() {
  CAutoLock lock(&g_csLanguage);
  if (g_hLanguage != nullptr) return g_hLanguage;
  // An id of 0 means no locale was chosen and goes straight to the user's default. Each locale is
  // tried as given, then by its primary language, before the English files.
  if (g_LocaleId != 0 && TryLocaleAndPrimary(g_LocaleId)) return g_hLanguage;
  if (TryLocaleAndPrimary(GetUserDefaultLCID())) return g_hLanguage;
  // The bare name comes after both folders and leaves the place to the system's own library
  // search.
  if (TryInFolders(L"NB_ENU.dll") || TryLoad(L"NB_ENU.dll")) return g_hLanguage;
  if (TryInFolders(L"NB_ENG.dll") || TryLoad(L"NB_ENG.dll")) return g_hLanguage;
  g_hLanguage = GetModuleHandleW(nullptr);
  if (g_hLanguage == nullptr) {
    Log(L"ERROR - UNABLE TO FIND LANGUAGE FILE");
    return nullptr;
  }
  // The empty path and the flag mark the program's own module, whose handle from GetModuleHandleW
  // must not be passed to FreeLibrary.
  g_languagePath.clear();
  g_languageIsOwnModule = true;
  return g_hLanguage;
}

void FreeLanguageModule() {
  CAutoLock lock(&g_csLanguage);
  if (g_hLanguage == nullptr) return;
  // The program's own module is not a loaded library.
  if (!g_languageIsOwnModule) FreeLibrary(g_hLanguage);
  g_hLanguage = nullptr;
  g_languagePath.clear();
  g_languageIsOwnModule = false;
}

std::wstring GetLanguageFilePath() {
  CAutoLock lock(&g_csLanguage);
  return g_languagePath;
}

bool LoadStringRes(UINT id, wchar_t* buffer, int capacity) {
  CAutoLock lock(&g_csLanguage);
  const bool haveBuffer = buffer != nullptr && capacity > 0;
  if (haveBuffer) buffer[0] = L'\0';
  HMODULE module = GetLanguageModule();
  if (module == nullptr) return false;
  if (haveBuffer) return LoadStringW(module, id, buffer, capacity) > 0;
  const wchar_t* text = nullptr;
  // With capacity 0, LoadStringW stores a pointer to the resource text instead of copying it, so
  // it needs the address of a pointer. A call without a buffer thus only tests that the text
  // exists and is not empty.
  return LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0) > 0;
}

bool LoadStringResToString(UINT id, CSharedString& out) {
  // The local buffer keeps out untouched on failure; a text over 1023 characters is cut.
  wchar_t buffer[kStringBufferChars] = {};
  if (!LoadStringRes(id, buffer, kStringBufferChars)) return false;
  out = buffer;
  return true;
}

bool AppendMenuString(UINT id, HMENU menu, bool checked, bool grayed, HMENU popup) {
  CAutoLock lock(&g_csLanguage);
  wchar_t text[kMenuTextChars] = {};
  if (!LoadStringRes(id, text, kMenuTextChars)) return false;
  UINT flags = MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED) | (grayed ? MF_GRAYED : MF_ENABLED);
  UINT_PTR item = id;
  if (popup != nullptr) {
    flags |= MF_POPUP;
    // With MF_POPUP the item value is the submenu handle, so id then only selects the caption.
    item = reinterpret_cast<UINT_PTR>(popup);
  }
  return AppendMenuW(menu, flags, item, text) != FALSE;
}
