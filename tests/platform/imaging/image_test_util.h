// Fixtures and scratch surfaces shared by the imaging and resource tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/sys/device_root.h"
#include "tests/platform/gdi/gdi_fixture.h"
#include "tests/support/temp_folders.h"

namespace nbtest {

inline std::filesystem::path Fixture(const std::string& name) {
  return std::filesystem::path(NB_TEST_FIXTURES) / "images" / name;
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The 8 x 6 picture behind the small fixtures: red | blue over green | white; in the files with
// alpha, column 6 is half transparent and column 7 fully transparent.
inline std::uint32_t PatternRgb(int x, int y) {
  if (y < 3) return x < 4 ? 0xFF0000u : 0x0000FFu;
  return x < 4 ? 0x00FF00u : 0xFFFFFFu;
}
inline std::uint32_t PatternAlpha(int x) { return x == 7 ? 0u : x == 6 ? 128u : 255u; }

// A device root of its own for each test, and fixtures copied into it.
class TempDeviceRoot : public TestDeviceRoot {
 public:
  TempDeviceRoot() : TestDeviceRoot("img") {}
  // Copies a fixture to a device folder; returns its device path.
  std::wstring Put(const std::string& fixture, const std::wstring& deviceFolder = L"\\pics") {
    const auto folder = path() / std::filesystem::path(deviceFolder.substr(1));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(Fixture(fixture), folder / fixture,
                               std::filesystem::copy_options::overwrite_existing);
    return deviceFolder + L"\\" + std::wstring(fixture.begin(), fixture.end());
  }
};

// 0xRRGGBB as a COLORREF.
inline COLORREF Ref(std::uint32_t rgb) { return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace nbtest

// The suite's older namespace name, kept while tests written against it land.
namespace imgtest = nbtest;
