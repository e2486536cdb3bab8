// The records tests' temporary device root, registry store and fixed clock (2009-07-12 12:00:00
// UTC), plus the location list emptied around each test, the log switched on and an updater
// stand-in that records its start instead of running.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/registry_access.h"
#include "platform/sys/device_paths.h"
#include "tests/weatherdata/records/records_test_support.h"
#include "weatherdata/location_list.h"

namespace nbtest {

// Key() appends a location code to this path, and the fixtures store the CityCode values directly
// in it. It has to match the root the tested classes use, or a load would not find what a test
// stored.
inline const wchar_t* const kRoot = L"SOFTWARE\\QORV\\Nimbrel";

// What the updater stand-in saw, and what it writes when started.
struct FakeUpdater {
  // The members are static because the services take plain function addresses, which carry no
  // object. Their contents therefore outlive a test, and SetUp clears them.
  static inline std::vector<std::wstring> switches;
  static inline std::vector<DWORD> sleeps;
  static inline std::wstring codeToWrite;
  static bool Start(const wchar_t* sw) {
    // A null switch is recorded as an empty string, since building a std::wstring from a null
    // pointer is undefined.
    switches.emplace_back(sw ? sw : L"");
    // The code is written before Start returns, so the caller sees an updater that has already
    // delivered a location. With codeToWrite empty the registry stays as it was.
    if (!codeToWrite.empty()) RegCreateWriteString(kRoot, L"CityCode1", codeToWrite.c_str());
    return true;
  }
  // Returns at once and keeps the requested wait, so a wait costs a test no time and can still be
  // checked.
  static void Sleep(DWORD ms) { sleeps.push_back(ms); }
};

class LocationsTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    g_paths.Load();
    std::filesystem::create_directories(plat::DevicePathToHost(g_paths.CachePath));
    std::filesystem::create_directories(root_ / "log");
    g_debugLog.SetPath(L"\\log");
    g_options.Debug = true;
    g_isHighDpi = false;
    FakeUpdater::switches.clear();
    FakeUpdater::sleeps.clear();
    FakeUpdater::codeToWrite.clear();
    LocationListServices services;
    services.startUpdater = &FakeUpdater::Start;
    services.sleep = &FakeUpdater::Sleep;
    SetLocationListServices(services);
    ResetList();
  }
  void TearDown() override {
    ResetList();
    SetLocationListServices(LocationListServices{});
    g_debugLog.Flush(5000);
    g_options.Debug = false;
    g_isHighDpi = false;
    RecordsTest::TearDown();
  }

  static void ResetList() {
    ClearLocationData();
    g_NumCities = 6;
    g_NumAutoUpdateCities = 0;
    g_CurrentSelectedCity = -1;
  }

  // A failed ASSERT leaves this helper but not the calling test, which then goes on without the
  // fixture's values.
  void ApplyLocationFixture(const std::string& name) const {
    std::ifstream in(std::filesystem::path(NB_TEST_FIXTURES) / "locations" / name, std::ios::binary);
    ASSERT_TRUE(in.good()) << name;
    ApplyReg(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }

  static void Put(const std::wstring& key, const wchar_t* name, const wchar_t* text) {
    ASSERT_TRUE(RegCreateWriteString(key.c_str(), name, text));
  }
  static void PutDword(const std::wstring& key, const wchar_t* name, DWORD v) {
    ASSERT_TRUE(RegCreateWriteDword(key.c_str(), name, v));
  }
  static std::wstring Key(const wchar_t* code) { return std::wstring(kRoot) + L"\\" + code; }
  // Tries the value as a DWORD and then as a string, so either type counts as present. The text
  // stays null when no string was read, and delete[] accepts null.
  static bool HasValue(const std::wstring& key, const wchar_t* name) {
    DWORD d = 0;
    wchar_t* text = nullptr;
    const bool found = RegReadDword(HKEY_CURRENT_USER, key.c_str(), name, &d) ||
                       RegReadString(HKEY_CURRENT_USER, key.c_str(), name, &text);
    delete[] text;
    return found;
  }

  // The log file as text (UTF-16LE).
  static std::wstring ReadLog() {
    g_debugLog.Flush(5000);
    std::ifstream in(plat::DevicePathToHost(g_debugLog.GetPath()), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstring text;
    // Joins two bytes with the low one first, so 41 00 becomes 0x0041, 'A'. The bound i + 1 drops
    // an odd last byte instead of reading past the end.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                   (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return text;
  }
};

}  // namespace nbtest
