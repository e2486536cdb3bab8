// SYSTEMTIME records for tests and benchmarks.
#pragma once

#include "platform/types.h"

namespace nbtest {

// The date and time of day given; day of the week 0.
SYSTEMTIME MakeSystemTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                          int milliseconds = 0);

}  // namespace nbtest
