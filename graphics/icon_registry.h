// The registry of installed icon sets, as the updater's icon installation writes it: under
// HKEY_CURRENT_USER, Icons holds each set's folder (REG_SZ, named after the set), Icons\Sizes its
// icon size in pixels (DWORD) and Icons\TGA its file type (DWORD: 1 BMP, 2 TGA, 3 PNG).
#pragma once

#include "core/shared_string.h"
#include "platform/types.h"

#define NB_ICONS_KEY L"Software\\QORV\\Nimbrel\\Icons"
#define NB_ICON_SIZES_KEY L"Software\\QORV\\Nimbrel\\Icons\\Sizes"
#define NB_ICON_TYPES_KEY L"Software\\QORV\\Nimbrel\\Icons\\TGA"

// The most names FindAllIconsFromRegistry stores.
constexpr int kMaxIconSets = 64;

// The names of the usable installed sets (a library that passes its test, or a test icon
// <folder>\1 as .BMP, .TGA, .PNG or .GIF) into names (kMaxIconSets slots; each a new[] text the
// caller deletes with delete[]). A set whose folder has neither is uninstalled from all three
// keys. Returns the number stored.
int FindAllIconsFromRegistry(wchar_t** names);
// "%s\%s" of the set's registered folder and the file, or the folder alone without a file; empty
// when the set is not registered.
CSharedString GetIconSetFilePath(const wchar_t* setName, const wchar_t* fileName);
