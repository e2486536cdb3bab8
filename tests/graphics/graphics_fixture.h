// What the graphics suites share: a device root with its own log, the screen resolution,
// resource libraries built from items, TGA files built from pixels, and log lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/window_messages.h"
#include "platform/res/res.h"
#include "platform/sys/device_paths.h"
#include "tests/core/update/test_support.h"
#include "tests/platform/gdi/gdi_fixture.h"
#include "tests/support/device_root.h"

namespace gfxtest {

inline void SetDpi(int dpi) {
  g_dpiX = g_dpiY = dpi;
  g_dpiBase = 96;
  g_isHighDpi = dpi >= 140;
}

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = nbsupport::MakeTestDeviceRoot("nb_graphics");
    SetDpi(96);
    g_paths.Load();
    g_options.Debug = true;
    g_debugLog.SetPath(L"\\");
    ResetNimbrelMessagesForTest();
  }
  void TearDown() override {
    g_debugLog.Flush(5000);
    g_options.Debug = false;
    ResetScreenDpiForTest();
    nbsupport::RemoveTestDeviceRoot(root_);
  }

  // The log lines written so far, and a fresh start.
  std::vector<std::string> TakeLog() {
    g_debugLog.Flush(5000);
    const std::filesystem::path path = plat::DevicePathToHost(L"\\NB_BX.txt");
    std::vector<std::string> lines = updtest::ReadLogLines(path);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return lines;
  }
  static int Count(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const std::string& l : lines) n += l == text;
    return n;
  }

  // Writes bytes to a device path, making its folder.
  static void WriteDeviceFile(const std::wstring& devicePath, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path host = plat::DevicePathToHost(devicePath);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A resource library of these items at a device path.
  static void WriteLibrary(const std::wstring& devicePath, std::vector<plat::ResourceItem> items) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(plat::BuildContainer(std::move(items), &bytes, &error)) << error;
    WriteDeviceFile(devicePath, bytes);
  }

  std::filesystem::path root_;
};

inline plat::ResourceItem Item(const char* typeName, int id, std::vector<std::uint8_t> data) {
  plat::ResourceItem item;
  item.key.type = typeName == nullptr ? 2u : 0u;  // null: RT_BITMAP
  if (typeName != nullptr) item.key.typeName = typeName;
  item.key.id = static_cast<std::uint32_t>(id);
  item.data = std::move(data);
  return item;
}

// ---- TGA data built in the tests -------------------------------------------------------------

struct Bgra {
  std::uint8_t b, g, r, a;
};

// An 18-byte header: true colour of the given type, size, depth and descriptor.
inline std::vector<std::uint8_t> TgaHeader(int type, int width, int height, int depth, int descriptor,
                                           int idLength = 0, int colourMap = 0) {
  return {static_cast<std::uint8_t>(idLength),
          static_cast<std::uint8_t>(colourMap),
          static_cast<std::uint8_t>(type),
          0,
          0,
          0,
          0,
          0,
          0,
          0,
          0,
          0,
          static_cast<std::uint8_t>(width & 0xFF),
          static_cast<std::uint8_t>(width >> 8),
          static_cast<std::uint8_t>(height & 0xFF),
          static_cast<std::uint8_t>(height >> 8),
          static_cast<std::uint8_t>(depth),
          static_cast<std::uint8_t>(descriptor)};
}

inline void AppendPixel(std::vector<std::uint8_t>* out, const Bgra& p, int depth) {
  out->insert(out->end(), {p.b, p.g, p.r});
  if (depth == 32) out->push_back(p.a);
}

// Type 2: the pixels in file order.
inline std::vector<std::uint8_t> Tga(int width, int height, int depth, int descriptor,
                                     const std::vector<Bgra>& pixels) {
  std::vector<std::uint8_t> out = TgaHeader(2, width, height, depth, descriptor);
  for (const Bgra& p : pixels) AppendPixel(&out, p, depth);
  return out;
}

// A 24-bit bottom-up .bmp file of width x height pixels given as COLORREFs from the top row.
inline std::vector<std::uint8_t> Bmp(int width, int height, const std::vector<COLORREF>& pixels) {
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  const std::uint32_t size = 54 + rowBytes * static_cast<std::uint32_t>(height);
  std::vector<std::uint8_t> out(54, 0);
  auto put32 = [&out](size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  out[26] = 1;
  out[28] = 24;
  put32(34, rowBytes * static_cast<std::uint32_t>(height));
  for (int y = height - 1; y >= 0; --y) {
    const size_t start = out.size();
    for (int x = 0; x < width; ++x) {
      const COLORREF c = pixels[static_cast<size_t>(y * width + x)];
      out.insert(out.end(), {GetBValue(c), GetGValue(c), GetRValue(c)});
    }
    out.resize(start + rowBytes, 0);
  }
  return out;
}

}  // namespace gfxtest
