/*
 * Lists the installed icon sets from the registry and builds paths into a set's folder. The
 * listing tests each folder it can read and removes the values of sets that fail while it is still
 * enumerating them, so the index moves on only when the current value stays in place.
 */
#include "graphics/icon_registry.h"

#include <cwchar>
#include <string>

#include "core/connection_state.h"
#include "core/debug_log.h"
#include "core/registry_access.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/registry/scoped_key.h"
#include "platform/sys/wformat.h"

namespace {

constexpr DWORD kMaxSetNameChars = 2048;

// A library that passes its test, or a test icon in one of the four file types.
bool IsUsableSet(const wchar_t* folder) {
  CSelectedIconAttributes scratch;
  scratch.folder = folder;
  if (scratch.FindLoadAndTestResourceFile()) return true;
  for (const wchar_t* ext : {L".BMP", L".TGA", L".PNG", L".GIF"}) {
    const std::wstring testIcon = plat::FormatString(L"%s\\1%s", folder, ext);
    if (PathExists(testIcon.c_str())) return true;
  }
  return false;
}

// True when the set's folder value is gone (the next value then has its index).
bool Uninstall(const wchar_t* name) {
  Log(L"FindAllIconsFromRegistry - Icons \"%s\" could not be found - uninstalling", name);
  // Only this removal decides the result, because NB_ICONS_KEY is the key being enumerated; the
  // other two do not affect the index.
  const bool removed = RegDeleteValueHKCU(NB_ICONS_KEY, name);
  RegDeleteValueHKCU(NB_ICON_SIZES_KEY, name);
  RegDeleteValueHKCU(NB_ICON_TYPES_KEY, name);
  return removed;
}

}  // namespace

int FindAllIconsFromRegistry(wchar_t** names) {
  plat::ScopedKey key;
  if (names == nullptr ||
      RegOpenKeyExW(HKEY_CURRENT_USER, NB_ICONS_KEY, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
    return 0;
  int stored = 0;
  for (DWORD index = 0;;) {
    wchar_t name[kMaxSetNameChars + 1] = L"";
    // RegEnumValueW overwrites the count with the length of the name, so it is set again on every
    // pass. The buffer has one more character for the terminator.
    DWORD nameChars = kMaxSetNameChars;
    DWORD valueType = 0;
    if (RegEnumValueW(key.Get(), index, name, &nameChars, nullptr, &valueType, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    wchar_t* folder = nullptr;
    // A value that cannot be read as a string is passed over and stays registered.
    if (!RegReadStringFromKey(key.Get(), nullptr, nullptr, name, &folder)) {
      ++index;
      continue;
    }
    const bool usable = IsUsableSet(folder);
    delete[] folder;
    if (!usable) {
      // With sets A, B and C, removing B at index 1 moves C to index 1, so the index must stay. If
      // the removal fails it must advance, or the loop would meet the same value forever.
      if (!Uninstall(name)) ++index;
      continue;
    }
    // Once the slots are full the loop still goes on, so later sets are tested and uninstalled but
    // not stored.
    if (stored < kMaxIconSets) {
      const size_t length = std::wcslen(name);
      names[stored] = new wchar_t[length + 1];
      std::wmemcpy(names[stored], name, length + 1);
      ++stored;
    }
    ++index;
  }
  return stored;
}

CSharedString GetIconSetFilePath(const wchar_t* setName, const wchar_t* fileName) {
  CSharedString path;
  wchar_t* folder = nullptr;
  if (setName == nullptr || !RegReadString(HKEY_CURRENT_USER, NB_ICONS_KEY, setName, &folder)) return path;
  if (fileName != nullptr)
    path.Format(L"%s\\%s", folder, fileName);
  else
    path = folder;
  delete[] folder;
  return path;
}
