// Selected icon-set name of each size class (0 small, 1 normal, 2 large, 3 largest).
#pragma once

#include "core/shared_string.h"

// What the icon sets (CSelectedIconAttributes, one per size class) do for the option record:
// selecting a set, probing one, configuring a class by icon size and switching a class to a
// named set. The icon sets register it at start-up; until then Load only reads the names.
struct IIconSetConfigurator {
  virtual ~IIconSetConfigurator() = default;
  // CSelectedIconAttributes::UnloadDll of the four sets, keeping their paths.
  virtual void UnloadLibraries() = 0;
  // The class's set selects the named set.
  virtual bool Select(int sizeClass, const wchar_t* name) = 0;
  // A temporary set can select the named set (installing it if needed).
  virtual bool CanSelect(const wchar_t* name) = 0;
  virtual bool AutoConfigure(int sizeClass) = 0;
  virtual void SetIconSet(int sizeClass, const wchar_t* name) = 0;
};
void SetIconSetConfigurator(IIconSetConfigurator* configurator);

class CNimbrelOptionsIcons {
 public:
  static constexpr int kClassCount = 4;
  // InitScreenDpi, Clear, the "SelectedIcons%d" names, then each class's set: the stored one,
  // else configured by size, else a built-in set.
  void Load();
  void Clear();
  // Forwarded to the icon sets; false / nothing while none are registered.
  bool AutoConfigure(int sizeClass);
  void SetIconSet(int sizeClass, const wchar_t* name);

  CSharedString SelectedIcons[kClassCount];
  CSharedString Reserved[kClassCount];
};

extern CNimbrelOptionsIcons g_iconOptions;

// "small", "normal", "large", "largest".
const wchar_t* IconClassWord(int sizeClass);
// The built-in set a class falls back to: small "Default" (high resolution) or "Tiny", normal
// "VGA" or "Default", large and largest "VGA".
const wchar_t* FallbackIconSet(int sizeClass, bool highDpi);
// REG_SZ of that name under "Software\QORV\Nimbrel\Icons", else "%s\%s" of IconPath and name.
CSharedString GetIconSetFolder(const wchar_t* name);
