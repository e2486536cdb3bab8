#include "graphics/icon_set_options.h"

#include "graphics/selected_icon_attributes.h"

CSelectedIconAttributes* GetIconSet(int sizeClass) {
  switch (sizeClass) {
    case kIconClassSmall:
      return &g_iconSetSmall;
    case kIconClassLarge:
      return &g_iconSetLarge;
    case kIconClassLargest:
      return &g_iconSetLargest;
    default:
      return &g_iconSetNormal;
  }
}
bool FindIconSetBySize(CSelectedIconAttributes*, int, int, CSharedString*) { return false; }
bool IsIconSetDifferent(int) { return true; }
bool IsSameIconSet(const CSelectedIconAttributes&, const CSelectedIconAttributes&) { return false; }
int WantedIconSize(int) { return 16; }
void InstallIconSetConfigurator() {}
