// Fixtures and scratch surfaces shared by the imaging and resource tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/sys/device_root.h"

namespace imgtest {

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

// A device root of its own for each test.
class TempDeviceRoot {
 public:
  TempDeviceRoot() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("nb-img-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
    plat::SetDeviceRoot(path_);
  }
  ~TempDeviceRoot() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  // Copies a fixture to a device folder; returns its device path.
  std::wstring Put(const std::string& fixture, const std::wstring& deviceFolder = L"\\pics") {
    const auto folder = path_ / std::filesystem::path(deviceFolder.substr(1));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(Fixture(fixture), folder / fixture, std::filesystem::copy_options::overwrite_existing);
    return deviceFolder + L"\\" + std::wstring(fixture.begin(), fixture.end());
  }

 private:
  std::filesystem::path path_;
};

// A memory DC drawing into a 32-bit top-down DIB section filled with one colour (0xRRGGBB).
class Canvas {
 public:
  Canvas(int width, int height, std::uint32_t rgb) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<std::uint32_t*>(bits);
    old_ = SelectObject(dc_, bitmap_);
    for (int i = 0; i < width * height; ++i) bits_[i] = rgb;
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  bool ok() const { return dc_ != nullptr && bits_ != nullptr; }
  // 0xRRGGBB of a pixel.
  std::uint32_t At(int x, int y) const { return bits_[y * width_ + x] & 0xFFFFFFu; }

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::uint32_t* bits_ = nullptr;
};

}  // namespace imgtest
