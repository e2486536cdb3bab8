/*
 * Formats a fixed version and build stamp into one line, and reads the free memory as 32-bit
 * figures. Neither function keeps state between calls.
 */
#include "core/program_version.h"

#include <limits>

#include "platform/sys/device_state.h"
#include "platform/sys/locale.h"
#include "platform/sys/wformat.h"

namespace {

constexpr int kVersionMajor = 2;
constexpr int kVersionMinor = 3;
constexpr int kVersionPatch = 0;
constexpr int kVersionBuild = 4444;
// When this version was built: local time of the build machine, fixed in the programs.
constexpr SYSTEMTIME kBuildStamp{2009, 7, 6, 11, 2, 35, 7, 0};
constexpr int kStampChars = 64;

// Saturates where a plain cast would wrap: 5 GB free gives 4294967295, not 1 GB.
DWORD Figure(SIZE_T bytes) {
  return bytes > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max()
                                                   : static_cast<DWORD>(bytes);
}

}  // namespace

std::wstring FormatVersionLine() {
  // Zero-filled, so a format call that fails without writing adds an empty text to the line.
  wchar_t time[kStampChars] = {};
  wchar_t date[kStampChars] = {};
  GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &kBuildStamp, nullptr, time, kStampChars);
  GetDateFormatW(LOCALE_USER_DEFAULT, 0, &kBuildStamp, nullptr, date, kStampChars);
  return plat::FormatString(L"Nimbrel V%d.%d.%d (%d) %s %s", kVersionMajor, kVersionMinor, kVersionPatch,
                            kVersionBuild, time, date);
}

void GetAvailableMemoryFigures(DWORD* physical, DWORD* virtualMemory) {
  MEMORYSTATUS memory{};
  // GlobalMemoryStatus expects the caller to fill in the structure's size first.
  memory.dwLength = sizeof memory;
  GlobalMemoryStatus(&memory);
  *physical = Figure(memory.dwAvailPhys);
  *virtualMemory = Figure(memory.dwAvailVirtual);
}
