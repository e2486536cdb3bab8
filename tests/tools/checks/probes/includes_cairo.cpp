// Must not compile: code above the platform cannot see the headers of a library only the platform
// links (see tests/tools/checks/CMakeLists.txt).
#include <cairo.h>

#include "weatherdata/weather_forecast.h"
