#include "graphics/selected_icon_attributes.h"

CSelectedIconAttributes g_iconSetSmall;
CSelectedIconAttributes g_iconSetNormal;
CSelectedIconAttributes g_iconSetLarge;
CSelectedIconAttributes g_iconSetLargest;

CSelectedIconAttributes::CSelectedIconAttributes() { InitializeCriticalSection(&lock); }
CSelectedIconAttributes::~CSelectedIconAttributes() { DeleteCriticalSection(&lock); }
bool CSelectedIconAttributes::Select(const wchar_t*, bool) { return false; }
void CSelectedIconAttributes::Reset() {}
bool CSelectedIconAttributes::ReadIconSetRegistry(const wchar_t*, CSharedString*, int*) { return false; }
bool CSelectedIconAttributes::LoadDll(const wchar_t*) { return false; }
void CSelectedIconAttributes::UnloadDll(bool) {}
bool CSelectedIconAttributes::TestResourceFile() { return false; }
bool CSelectedIconAttributes::FindLoadAndTestResourceFile() { return false; }
bool CSelectedIconAttributes::CheckIconSet() { return false; }
int CSelectedIconAttributes::FindIconFile(const wchar_t*, bool, wchar_t* outPath) {
  if (outPath) outPath[0] = L'\0';
  return 0;
}
bool CSelectedIconAttributes::DisplayIcon(HDC, int, int, int, bool, bool, const SYSTEMTIME*, bool, int,
                                          const CMeasurement*) {
  return false;
}
bool CSelectedIconAttributes::DisplayIcon(HDC, int, int, int, int, int, int, bool, bool, const SYSTEMTIME*,
                                          bool, int, const CMeasurement*) {
  return false;
}
void ResetIconInstallThrottleForTest() {}
