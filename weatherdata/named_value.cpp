/*
 * Stores a value name once and reads that value from HKEY_CURRENT_USER, giving the default when
 * the name, the value or a readable number is missing.
 */
#include "weatherdata/named_value.h"

#include <cmath>
#include <cwchar>
#include <new>

#include "core/registry_access.h"
#include "platform/sys/wformat.h"

void CNamedValue::SetName(const wchar_t* name) {
  if (m_name || name == nullptr) return;
  const size_t n = std::wcslen(name);
  m_name.reset(new (std::nothrow) wchar_t[n + 1]);
  if (m_name) std::wmemcpy(m_name.get(), name, n + 1);
}

int CNamedInt::Read(const wchar_t* keyPath) const {
  DWORD value = 0;
  if (!HasName() || !RegReadDword(HKEY_CURRENT_USER, keyPath, GetName(), &value)) return Default;
  return static_cast<int>(value);
}

double CNamedDouble::Read(const wchar_t* keyPath) const {
  wchar_t* text = nullptr;
  double value = Default;
  if (HasName() && RegReadString(HKEY_CURRENT_USER, keyPath, GetName(), &text)) {
    double parsed = 0.0;
    if (plat::ScanW(text, L"%lf", &parsed) == 1) value = parsed;
  }
  // Also frees a text that did not parse; text starts as null, which delete[] accepts.
  delete[] text;
  return value;
}
