// The icon-set side of the icon options (CNimbrelOptionsIcons): the set of each size class, the
// search for a set by icon size, and whether a class's set differs from the normal one. The
// options record reaches these through its configurator, which this file installs.
#pragma once

#include "core/shared_string.h"

class CSelectedIconAttributes;

// Size classes.
enum IconSizeClass { kIconClassSmall = 0, kIconClassNormal = 1, kIconClassLarge = 2, kIconClassLargest = 3 };

// The set of class 0..3; a negative or unknown class gives the normal set.
CSelectedIconAttributes* GetIconSet(int sizeClass);
// The class a set object stands for, -1 for any object other than the four.
int GetIconSetClass(const CSelectedIconAttributes* set);
// The first set under Icons\Sizes (registry order) whose size lies in smallest..largest and that
// `set` can select; its name goes to outName.
bool FindIconSetBySize(CSelectedIconAttributes* set, int largest, int smallest, CSharedString* outName);
// Class 0: the small set against the normal one; 2: the large set against the normal one; 3:
// the largest against both; any other class counts as different.
bool IsIconSetDifferent(int sizeClass);
// Two sets are the same when size and type agree and `reference`'s folder contains `other`'s.
bool IsSameIconSet(const CSelectedIconAttributes& reference, const CSelectedIconAttributes& other);

// The icon size class wants at this screen's horizontal resolution: 16, 32, 64, 96 (16 for any
// other class), scaled.
int WantedIconSize(int sizeClass);

// Registers these icon sets with g_iconOptions (done once at start-up, before its Load; also
// done by the first use of a global icon set).
void InstallIconSetConfigurator();
