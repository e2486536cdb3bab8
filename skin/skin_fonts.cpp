/*
 * Adds the .ttf files of a skin folder to the system font table and removes them again. Which user
 * holds which folder is recorded behind plat::TakeFontFolder and plat::LeaveFontFolder; their
 * answers decide here whether a folder's files are added or removed. Both directions go through
 * the same folder scan and build the same path.
 */
#include "skin/skin_fonts.h"

#include <string>

#include "core/debug_log.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/files.h"

void LoadCustomFonts(const wchar_t* folder, bool add) {
  if (!folder || !*folder) return;
  const std::wstring pattern = std::wstring(folder) + L"\\*.ttf";
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) LoadCustomFont(folder, found.cFileName, add);
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

void LoadCustomFont(const wchar_t* folder, const wchar_t* fileName, bool add) {
  if (!folder || !fileName) return;
  const std::wstring path = std::wstring(folder) + L"\\" + fileName;
  if (!add) {
    // Removal names the file by the same path that added it, since the font table is keyed by that
    // name.
    RemoveFontResourceW(path.c_str());
    return;
  }
  if (AddFontResourceW(path.c_str()) == 0)
    Log(L"Failed to load custom font \"%s\" - error %d", fileName, static_cast<int>(GetLastError()));
}

void TakeSkinFonts(const void* user, const wchar_t* folder) {
  if (!folder || !*folder) {
    LeaveSkinFonts(user);
    return;
  }
  std::wstring released;
  // A user that changes folders can cause both steps: the new folder is added first, then the one
  // handed back in released is removed.
  if (plat::TakeFontFolder(user, folder, &released)) LoadCustomFonts(folder, true);
  if (!released.empty()) LoadCustomFonts(released.c_str(), false);
}

void LeaveSkinFonts(const void* user) {
  const std::wstring released = plat::LeaveFontFolder(user);
  if (!released.empty()) LoadCustomFonts(released.c_str(), false);
}
