/*
 * Fills a SYSTEMTIME from plain integers, narrowing each to a WORD without a range check, so a
 * year, month or day of 0 passes through.
 */
#include "tests/support/system_time.h"

namespace nbtest {

SYSTEMTIME MakeSystemTime(int year, int month, int day, int hour, int minute, int second, int milliseconds) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = static_cast<WORD>(second);
  t.wMilliseconds = static_cast<WORD>(milliseconds);
  return t;
}

}  // namespace nbtest
