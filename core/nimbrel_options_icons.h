// Selected icon-set name of each size class (0 small, 1 normal, 2 large, 3 largest).
#pragma once

#include "core/shared_string.h"

class CNimbrelOptionsIcons;

// The icon sets provide this: selecting the stored names, configuring a class automatically
// and the built-in fallbacks (the icon-set steps of CNimbrelOptionsIcons::Load), and
// unloading the icon libraries. Until they register, Load only reads the names.
struct IIconSetConfigurator {
  virtual ~IIconSetConfigurator() = default;
  virtual void UnloadLibraries() = 0;
  virtual void SelectSets(CNimbrelOptionsIcons& options) = 0;
};
void SetIconSetConfigurator(IIconSetConfigurator* configurator);

class CNimbrelOptionsIcons {
 public:
  static constexpr int kClassCount = 4;
  // InitScreenDpi, Clear, the "SelectedIcons%d" names, then the icon sets' selection.
  void Load();
  void Clear();

  CSharedString SelectedIcons[kClassCount];
  CSharedString Reserved[kClassCount];
};

extern CNimbrelOptionsIcons g_iconOptions;

// "small", "normal", "large", "largest".
const wchar_t* IconClassWord(int sizeClass);
// REG_SZ of that name under "Software\QORV\Nimbrel\Icons", else "%s\%s" of IconPath and name.
CSharedString GetIconSetFolder(const wchar_t* name);
