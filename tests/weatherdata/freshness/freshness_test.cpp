#include <gtest/gtest.h>

#include "weatherdata/weather_forecast.h"

TEST(FreshnessSmoke, Builds) { SUCCEED(); }
