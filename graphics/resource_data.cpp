/*
 * Finds, loads and locks one resource, leaving a pointer into the module's own memory, so the
 * bytes last only while the module stays loaded.
 */
#include "graphics/resource_data.h"

CResourceData::CResourceData(HMODULE fromModule, int resourceId, LPCWSTR type) {
  if (fromModule == nullptr) return;
  HRSRC found = FindResourceW(fromModule, MAKEINTRESOURCEW(resourceId), type);
  if (found == nullptr) return;
  module = fromModule;
  resource = found;
  size = SizeofResource(fromModule, found);
  loaded = LoadResource(fromModule, found);
  data = static_cast<const BYTE*>(LockResource(loaded));
  if (data == nullptr) size = 0;
}
