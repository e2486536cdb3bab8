// The records suite's fixture (temporary device root and store, clock fixed at 2009-07-12
// 12:00:00 UTC in a UTC zone) with helpers for notices and quakes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/registry_access.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wformat.h"
#include "tests/weatherdata/records/records_test_support.h"

namespace nbtest {

// Fourteen digits, the form that opens a quake's value text; noon on 2009-07-12 gives
// 20090712120000.
inline std::wstring Stamp14(const SYSTEMTIME& t) {
  return plat::FormatString(L"%04d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                            t.wSecond);
}

// kNow moved by minutes.
inline SYSTEMTIME FromNow(int minutes) {
  // Counted in seconds since 1970, so going back past midnight or a month end needs no carrying
  // here.
  const std::int64_t seconds = 1247400000LL + minutes * 60LL;  // 2009-07-12 12:00:00 UTC
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  plat::CivilFromDays(seconds / 86400, &year, &month, &day);
  // Seconds into the day. For -750 minutes the total falls on the previous day and 84600 remain,
  // giving 2009-07-11 23:30:00.
  const int rest = static_cast<int>(seconds % 86400);
  return At(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), rest / 3600,
            rest / 60 % 60, rest % 60);
}

inline bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  // The day of the week and the milliseconds are not compared; the value texts do not hold them.
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

class EventsTest : public RecordsTest {
 protected:
  void ApplyEventsFixture(const std::string& name) const {
    std::ifstream in(std::filesystem::path(NB_TEST_FIXTURES) / "events" / name, std::ios::binary);
    // A failed ASSERT leaves only this helper; the calling test goes on, marked as failed.
    ASSERT_TRUE(in.good()) << name;
    ApplyReg(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
  static void Put(const wchar_t* key, const std::wstring& name, const std::wstring& text) {
    ASSERT_TRUE(RegCreateWriteString(key, name.c_str(), text.c_str()));
  }
  static bool Has(const wchar_t* key, const std::wstring& name) {
    wchar_t* text = nullptr;
    const bool found = RegReadString(HKEY_CURRENT_USER, key, name.c_str(), &text);
    // The buffer from RegReadString is freed here by the caller. If text is still null, delete[]
    // does nothing.
    delete[] text;
    return found;
  }
};

}  // namespace nbtest
