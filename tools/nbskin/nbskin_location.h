// The expand and value verbs of nbskin: a location of the device under NIMBREL_ROOT, loaded as
// the main program loads it, shown through a text object of a skin without selection objects.
#pragma once

#include <functional>
#include <string>

#include "tools/nbskin/nbskin_cli.h"

class CWeatherForecast;

namespace nbskin {

enum class LocationVerb { Expand, Value };

// The options the main program loads at start-up (display, locale, folders, units, updates),
// with its debug log left off.
void LoadDeviceOptions();

// Loads the device's options and location list (the updater never started) and calls use with
// location index; exit code 1 when the device has no such location.
CliResult WithDeviceLocation(int index, const std::function<CliResult(CWeatherForecast*)>& use);

// text: the template (Expand) or the expression (Value); index: the location's place in the
// location list (0 = first).
CliResult RunLocationVerb(LocationVerb verb, const std::string& text, int index);

}  // namespace nbskin
