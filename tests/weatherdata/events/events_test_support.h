// A temporary device root and registry store per test, a clock fixed at 2009-07-12 12:00:00 UTC
// in a UTC zone, and registry helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/registry_access.h"
#include "platform/registry/registry.h"
#include "platform/sys/device_root.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wformat.h"
#include "tools/nbreg/reg_file.h"

namespace nbtest {

inline SYSTEMTIME At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = static_cast<WORD>(second);
  return t;
}

inline const SYSTEMTIME kNow = At(2009, 7, 12, 12, 0, 0);

inline std::wstring Stamp14(const SYSTEMTIME& t) {
  wchar_t buf[32];
  plat::Format(buf, 32, L"%04d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return buf;
}

// kNow moved by minutes.
inline SYSTEMTIME FromNow(int minutes) {
  const std::int64_t seconds = 1247400000LL + minutes * 60LL;  // 2009-07-12 12:00:00 UTC
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  plat::CivilFromDays(seconds / 86400, &year, &month, &day);
  const int rest = static_cast<int>(seconds % 86400);
  return At(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), rest / 3600, rest / 60 % 60,
            rest % 60);
}

inline bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const unsigned run = std::random_device{}();
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "nb_events_" + std::to_string(run) + "_" + std::to_string(++counter) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    root_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    plat::SetDeviceRoot(root_);
    plat::CloseRegistryStore();
    plat::SetClockForTesting(kNow);
    plat::SetTimeZoneForTesting(0);
  }
  void TearDown() override {
    plat::CloseRegistryStore();
    plat::ResetClockForTesting();
    plat::ResetTimeZoneForTesting();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  static void ApplyReg(const std::string& text) {
    nbreg::ParsedRegFile parsed = nbreg::ParseRegFile(std::vector<std::uint8_t>(text.begin(), text.end()));
    ASSERT_TRUE(parsed.ok) << parsed.error << " at line " << parsed.errorLine;
    std::string error;
    ASSERT_TRUE(nbreg::ApplyRegChanges(parsed.changes, &error)) << error;
  }
  static void ApplyRegFixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(NB_TEST_FIXTURES) / "events" / name, std::ios::binary);
    ASSERT_TRUE(in.good()) << name;
    ApplyReg(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }

  static void Put(const wchar_t* key, const std::wstring& name, const std::wstring& text) {
    ASSERT_TRUE(RegCreateWriteString(key, name.c_str(), text.c_str()));
  }
  static bool Has(const wchar_t* key, const std::wstring& name) {
    wchar_t* text = nullptr;
    const bool found = RegReadString(HKEY_CURRENT_USER, key, name.c_str(), &text);
    delete[] text;
    return found;
  }

  std::filesystem::path root_;
};

}  // namespace nbtest
