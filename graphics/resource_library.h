// The graphics resource library ("NBResVGA.dll" on high-resolution screens, else
// "NBResQVGA.dll"): loaded and tested on first use, handed out and drawn from under one lock.
//
// g_ResourceImageLock (re-entrant) lives from static initialisation to static destruction and
// guards g_hGraphicsResource and every load or draw of a resource from the library. It is taken
// after g_csLocations and a view's lock; an icon set's lock may be held around it.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/sys/critical_section.h"
#include "platform/types.h"

extern HMODULE g_hGraphicsResource;
extern CRITICAL_SECTION g_ResourceImageLock;

#define NB_GRAPHICS_LIBRARY_VGA L"NBResVGA.dll"
#define NB_GRAPHICS_LIBRARY_QVGA L"NBResQVGA.dll"

// The library's handle, loading and testing it when needed (up to three tries); null when it
// cannot be had.
HMODULE GetGraphicsResource();
// Loads the library of the screen's resolution from InstallMainMemoryPath, else InstallPath.
bool LoadGraphicsResourceFile();
// Frees the library (the main window's answer to "Nimbrel Unload DLL Resources"); the next use
// loads it again.
void UnloadGraphicsResource();
// Counts the calls of UnloadGraphicsResource: what was found missing before may be there now.
unsigned GraphicsResourceGeneration();
// At exit: frees the library under the lock.
void FreeResourceDll();

// Bitmap `id` at its own size, (x, y) its top-left corner or its centre, pixels of the
// transparent colour left out. True when the bitmap exists.
bool DrawResourceBitmap(HDC hdc, int x, int y, int id, bool topLeft, COLORREF transparent);
// Image `id` blended with its alpha, turned by rotationSteps x 6 degrees when above 0. True
// when the image exists.
bool DrawResourceImage(HDC hdc, int x, int y, int id, bool topLeft, int rotationSteps = 0);
// The size of image `id`, else of bitmap `id`; false for an id below 1 or when neither exists.
bool GetResourceImageSize(int id, int* width, int* height);
