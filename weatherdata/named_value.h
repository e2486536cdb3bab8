// A registry value name paired with its default, as the location and map objects read them.
#pragma once

#include <memory>

#include "platform/types.h"

class CNamedValue {
 public:
  CNamedValue() = default;
  CNamedValue(const CNamedValue&) = delete;
  CNamedValue& operator=(const CNamedValue&) = delete;

  // Copies the name only while none is stored.
  void SetName(const wchar_t* name);
  // "" while no name is stored.
  const wchar_t* GetName() const { return m_name ? m_name.get() : L""; }
  bool HasName() const { return m_name != nullptr; }

 private:
  std::unique_ptr<wchar_t[]> m_name;
};

class CNamedInt : public CNamedValue {
 public:
  void Set(const wchar_t* name, int defaultValue) {
    SetName(name);
    Default = defaultValue;
  }
  // The DWORD value of HKCU keyPath as an int, else the default.
  int Read(const wchar_t* keyPath) const;

  int Default = 0;
};

class CNamedDouble : public CNamedValue {
 public:
  void Set(const wchar_t* name, double defaultValue) {
    SetName(name);
    Default = defaultValue;
  }
  // The "%lf" text value of HKCU keyPath, else the default (also for a text that is no number).
  double Read(const wchar_t* keyPath) const;

  double Default = 0.0;
};
