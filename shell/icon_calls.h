// What the shell's painting needs of the icon sets and the status icon, in one place: the
// painting code calls these and nothing else of them. Each names the routine it stands for; until
// the icon sets exist the bodies do the same work with the graphics library and the icon folder.
// UI thread.
#pragma once

#include "core/shared_string.h"
#include "platform/gdi/gdi.h"
#include "platform/types.h"

// CSelectedIconAttributes::CheckIconSet of the four size classes' sets.
void CheckIconSets();
// The normal icon set's folder; empty when none is known.
CSharedString NormalIconSetFolder();
// g_statusIconSize: width and height of the update status icon.
SIZE StatusIconSize();
// DrawUpdateStatusIcon: the icon of an indicator state (1 updating, 2 nothing, else up to date)
// centred in the rectangle.
void DrawStatusIcon(HDC dc, int state, const RECT& rect);
// DrawImageFileCentred: the image file blended with its centre on the point; false when the file
// does not load.
bool DrawImageFileCentred(const wchar_t* path, HDC dc, POINT centre);
// LoadDIBitmapFile: a bitmap file; null when it does not load. The caller deletes it.
HBITMAP LoadBitmapFile(const wchar_t* path);
