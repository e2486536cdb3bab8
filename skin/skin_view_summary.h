// The two heading lines of a custom view, from the skin's ";HEAD" templates.
#pragma once

#include "core/shared_string.h"

class CSkinLayout;
class CWeatherForecast;

// False when an argument is missing or both templates are empty. The record is the active
// current-conditions record when it is valid, else the first forecast record of today (UTC),
// moved on to the first timed record from now when there is one. Each template expanded (an
// empty one gives an empty line) replaces the title and the subtitle.
bool FormatViewSummaryLines(CSkinLayout* layout, CWeatherForecast* location, CSharedString* title,
                            CSharedString* subtitle);
