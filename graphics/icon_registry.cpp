#include "graphics/icon_registry.h"

int FindAllIconsFromRegistry(wchar_t**) { return 0; }
CSharedString GetIconSetFilePath(const wchar_t*, const wchar_t*) { return CSharedString(); }
