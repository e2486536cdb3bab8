// An open registry key that is closed (RegCloseKey) when it goes out of scope; see
// platform/sys/scoped.h for how the scoped helpers are used.
//
//   plat::ScopedKey key;
//   if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return false;
//   RegQueryValueExW(key.Get(), L"Options", nullptr, &type, data, &size);
//
// The predefined roots (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE) are never held by one.
#pragma once

#include "platform/registry/registry.h"
#include "platform/sys/scoped.h"

namespace plat {

struct RegistryKeyTraits {
  using Handle = HKEY;
  static Handle Empty() { return nullptr; }
  static bool Valid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { RegCloseKey(h); }
};
using ScopedKey = Scoped<RegistryKeyTraits>;

}  // namespace plat
