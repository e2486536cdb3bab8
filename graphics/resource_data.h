// The raw bytes of one resource of a resource library, read for as long as the record lives.
#pragma once

#include <cstddef>
#include <span>

#include "platform/res/res.h"
#include "platform/types.h"

class CResourceData {
 public:
  // A null module, or a resource that cannot be found, leaves every field zero.
  CResourceData(HMODULE module, int resourceId, LPCWSTR type);

  bool HasData() const { return data != nullptr && size > 0; }
  std::span<const BYTE> Bytes() const { return {data, HasData() ? size : 0}; }

  DWORD position = 0;
  DWORD size = 0;
  const BYTE* data = nullptr;
  HGLOBAL loaded = nullptr;
  HRSRC resource = nullptr;
  HMODULE module = nullptr;
};
