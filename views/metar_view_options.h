// View option bits of the console view settings (g_viewSettings.BXViewSettings) that the METAR
// sub-views read, and the one bit they read in BXViewSettings2.
#pragma once

#include "platform/types.h"

// Station labels: which lines they hold.
constexpr DWORD kMetarLabelTime = 0x2u;
constexpr DWORD kMetarLabelVisibility = 0x4u;
constexpr DWORD kMetarLabelWind = 0x8u;
constexpr DWORD kMetarLabelCodeAfterName = 0x10u;
constexpr DWORD kMetarLabelReport = 0x40u;
constexpr DWORD kMetarLabelHumidity = 0x80u;
constexpr DWORD kMetarLabelName = 0x100000u;
constexpr DWORD kMetarLabelPressure = 0x400000u;
// BXViewSettings2: the condition text.
constexpr DWORD kMetarLabelCondition2 = 0x1u;

// The map: labels shown, only the selected one, the home, GPS and selection crosses.
constexpr DWORD kMetarLabels = 0x10000u;
constexpr DWORD kMetarOnlySelectedLabel = 0x20000u;
constexpr DWORD kMetarCrosses = 0x800000u;
