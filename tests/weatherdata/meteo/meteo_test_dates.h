// Dates for the calendar tests.
#pragma once

#include "tests/support/system_time.h"

inline SYSTEMTIME Date(int y, int m, int d) { return nbtest::MakeSystemTime(y, m, d); }
