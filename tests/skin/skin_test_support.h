// Skin tests: a temporary device root with a "\skins" folder, skin files written in either
// encoding, the screen resolution set per test, the log switched on and read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "core/debug_log.h"
#include "core/nimbrel_options.h"
#include "core/shared_string.h"
#include "core/units_options.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/utf.h"
#include "skin/skin_dump.h"
#include "skin/skin_layout.h"
#include "tests/support/device_root.h"

// Failure messages show the text of a shared string.
inline void PrintTo(const CSharedString& text, std::ostream* out) {
  *out << plat::WideToUtf8(text.GetBuffer());
}

namespace nbtest {

enum class SkinEncoding { Utf16Bom, Utf16, Utf8, Cp1252 };

// Turns skin text into the exact bytes Write puts on disk, so one skin can be loaded in each
// encoding.
inline std::string EncodeSkin(const std::wstring& text, SkinEncoding encoding) {
  switch (encoding) {
    case SkinEncoding::Utf16Bom:
    case SkinEncoding::Utf16: {
      // The two UTF-16 cases differ only in this flag, which asks for the byte order mark.
      const std::vector<std::uint8_t> bytes = plat::WideToUtf16Le(text, encoding == SkinEncoding::Utf16Bom);
      return std::string(bytes.begin(), bytes.end());
    }
    case SkinEncoding::Utf8:
      return plat::WideToUtf8(text);
    case SkinEncoding::Cp1252: {
      std::string bytes;
      // Units up to 0xFF keep their value as one byte, so 0x00B0 becomes byte 0xB0; anything
      // higher becomes '?'.
      for (wchar_t c : text) bytes.push_back(static_cast<char>(c <= 0xFF ? c : '?'));
      return bytes;
    }
  }
  return {};
}

class SkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = nbsupport::MakeTestDeviceRoot("skin");
    std::filesystem::create_directories(root_ / "skins");
    std::filesystem::create_directories(root_ / "log");
    g_debugLog.SetPath(L"\\log");
    g_options.Debug = true;
    // The units are global, so a choice made by an earlier test would otherwise carry over.
    g_unitsOptions = CNBUnitsOptions();
    SetScreen(96);
  }
  void TearDown() override {
    // Flush while the log folder still exists, before the root is removed.
    g_debugLog.Flush(5000);
    g_options.Debug = false;
    SetScreen(96);
    nbsupport::RemoveTestDeviceRoot(root_);
  }

  // Also puts g_dpiBase back to 96, so a test that changed it is undone by TearDown. 96 gives a
  // normal screen, 192 a high-resolution one; the switch is at 140.
  static void SetScreen(int dpi) {
    g_dpiX = g_dpiY = dpi;
    g_dpiBase = 96;
    g_isHighDpi = dpi >= 140;
  }

  // name is relative to "\skins" and may name a subfolder.
  void Write(const std::string& name, const std::wstring& text, SkinEncoding encoding = SkinEncoding::Utf16) {
    const std::filesystem::path path = root_ / "skins" / name;
    // An output stream creates no folders, so a name such as "sub/a" needs its parent made first.
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps line feed bytes from being expanded, which would break UTF-16 text. The
    // temporary stream closes with the statement, so the file is complete before a load.
    std::ofstream(path, std::ios::binary) << EncodeSkin(text, encoding);
  }

  // Loads "\skins\<name>" into layout as a custom view would; the dump of what it holds.
  static std::wstring LoadInto(CSkinLayout* layout, const std::string& name, int width = 240,
                               int height = 320) {
    std::wstring path = plat::Utf8ToWide("\\skins\\" + name);
    for (wchar_t& c : path)
      if (c == L'/') c = L'\\';
    layout->SetSkinFile(path.c_str(), false);
    // The screen state is read here, so call SetScreen before loading.
    layout->LoadSkin(RECT{0, 0, width, height}, g_isHighDpi, false, false, false);
    return DumpSkinLayout(layout);
  }
  static std::wstring Load(const std::string& name, int width = 240, int height = 320) {
    CSkinLayout layout(nullptr, 0, nullptr);
    return LoadInto(&layout, name, width, height);
  }

  std::wstring ReadLog() const {
    g_debugLog.Flush(5000);
    std::ifstream in(plat::DevicePathToHost(g_debugLog.GetPath()), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return plat::Utf16LeToWide(bytes.data(), bytes.size());
  }

  static size_t Count(const std::wstring& text, const std::wstring& part) {
    size_t n = 0;
    // Advancing by one counts overlapping matches: "aa" occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  std::filesystem::path root_;
};

}  // namespace nbtest
