// The world map picture of the earthquake map: map 0 or 1 (stock maps), or 2, the world map the
// updater downloaded while it is fresh (ImageUpdateRate minutes), else the stock map 0.
#pragma once

#include "core/shared_string.h"
#include "platform/types.h"

class CxImage;

// Downloaded world map of the cache.
constexpr int kEarthquakeMapDownloaded = 2;

// Loads the picture of the choice into picture; the first that loads wins: for choice 2 the fresh
// downloaded map; the "_vga" file (highResolution) then the plain file in the normal icon set's
// folder; both again in IconPath's "default" folder; the graphics library's "JPEG" resource
// (200, 201 for choice 1). source, when given, names what loaded (a path or "#<resource id>").
// Returns the map whose calibration fits the picture that loaded (a stale downloaded map falls
// back to map 0 and its calibration), -1 when none loaded.
int LoadEarthquakeMapPicture(int choice, bool highResolution, CxImage* picture, CSharedString* source);

// What LoadEarthquakeMapPicture would try first of what is there: the path of a file that
// exists, with its last write time, or "#<resource id>" (time zero). A picture loaded when the
// first source and its time were the same is the same picture.
CSharedString FirstEarthquakeMapSource(int choice, bool highResolution, SYSTEMTIME* written);

// The downloaded world map's file when one is configured and it was written less than
// ImageUpdateRate minutes ago (ages are measured on the UTC clock).
bool FindFreshWorldMapFile(CSharedString* fileName);
