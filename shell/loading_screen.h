// The text and picture shown before the views exist and while no location is selected yet.
#pragma once

#include "platform/types.h"

void DrawLoadingScreen(HDC dc, const RECT& rect);
