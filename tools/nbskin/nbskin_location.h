// The expand and value verbs of nbskin: a location of the device under NIMBREL_ROOT, loaded as
// the main program loads it, shown through a text object of a skin without selection objects.
#pragma once

#include <string>

#include "tools/nbskin/nbskin_cli.h"

namespace nbskin {

enum class LocationVerb { Expand, Value };

// The options the main program loads at start-up (display, locale, folders, units, updates),
// with its debug log left off.
void LoadDeviceOptions();

// text: the template (Expand) or the expression (Value); index: the location's place in the
// location list (0 = first).
CliResult RunLocationVerb(LocationVerb verb, const std::string& text, int index);

}  // namespace nbskin
