// The version line and the memory figures that both programs log when they start.
#pragma once

#include <string>

#include "platform/types.h"

// "Nimbrel V2.3.0 (4444) <time> <date>": the build's fixed time stamp formatted as a time and
// then a date in the user's default locale.
std::wstring FormatVersionLine();

// The available physical and virtual memory as the device's 32-bit figures (a larger host
// figure shows as the largest one).
void GetAvailableMemoryFigures(DWORD* physical, DWORD* virtualMemory);
