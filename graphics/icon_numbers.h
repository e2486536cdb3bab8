// Icon numbers of weather conditions, the day or night form of a condition, and the file name
// of a weather icon in a set's folder.
#pragma once

#include "platform/types.h"

// The icon of a condition code by day or by night: aliases first (-1 0; 2 1; 4, 17, 35 3;
// 18 6; 24 23; 33 32; 38 37; 40, 48 12; 41, 42 16; 44 30), then the night or day swaps.
int GetIconNumber(int conditionCode, bool day);
// The condition a view names for a code by day or night: 11/24, 22/23 and 44/46 pairs.
int GetDayNightConditionCode(int conditionCode, bool day);

// The extension BuildIconFileName gives a type: ".BMP" for 1, ".PNG" for 3, ".TGA" for any
// other (a library of "PNG" resources, type 0, thus builds ".TGA" names).
const wchar_t* BuildIconFileExtension(int type);
// The extension FindIconFile, the moon icons and the compass give a type: ".BMP" for 1, ".TGA"
// for 2, ".PNG" for any other.
const wchar_t* IconFileExtension(int type);

// "%s\%d%s" of folder, GetIconNumber(code, day) and BuildIconFileExtension(type) into outPath
// (capacity characters); left untouched for a null folder or one of 1016 characters or more.
void BuildIconFileName(const wchar_t* folder, int type, int conditionCode, bool day, wchar_t* outPath,
                       int capacity);
