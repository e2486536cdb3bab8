// The Imaging API factory shared by every image load of the program.
//
// The shell creates it at start-up (after CoInitializeEx) and releases it at exit;
// CAlphaImage::LoadFromResource creates it when it is still missing. Creation and release are
// serialised; readers use the pointer between the two.
#pragma once

#include "platform/imaging/imaging.h"

extern IImagingFactory* g_imagingFactory;

// CoCreateInstance of the factory when g_imagingFactory is null. True when it exists afterwards.
bool CreateImagingFactory();
// Releases the factory and clears g_imagingFactory.
void ReleaseImagingFactory();
