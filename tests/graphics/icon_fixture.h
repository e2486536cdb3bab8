// What the icon-set suites share: icon set folders of solid-colour pictures (each icon number its
// own colour, so a pixel tells which file was drawn), icon libraries, registrations, a fake
// updater that records how it was started, and the four global sets put back after each test.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/nimbrel_options_icons.h"
#include "core/processes.h"
#include "graphics/icon_set_options.h"
#include "graphics/imaging_factory.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/sys/system_time.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/support/reg_text.h"
#include "tests/support/system_time.h"

namespace gfxtest {

// The colour of icon file `n` in the fixtures (moon pictures: n = 100 + phase).
inline COLORREF IconColour(int n) {
  return RGB(static_cast<BYTE>(10 + (n * 37) % 230), static_cast<BYTE>(200 - n), static_cast<BYTE>(40 + n));
}

class IconSetTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    runtime_ = nbtest::UseFreshRuntimeDir("icons");
    ASSERT_TRUE(CreateImagingFactory());
    plat::SetClockForTesting(nbtest::MakeSystemTime(2024, 3, 10, 12, 0, 0));
    ResetIconInstallThrottleForTest();
    SetIconInstallPauseForTest(0);
    SetLaunchMessageBox([](const wchar_t*, const wchar_t*, UINT) { return 1; });
    InstallIconSetConfigurator();
    for (CSharedString& name : g_iconOptions.SelectedIcons) name = L"";
  }
  void TearDown() override {
    for (int i = 0; i < 4; ++i) GetIconSet(i)->Reset();
    for (CSharedString& name : g_iconOptions.SelectedIcons) name = L"";
    SetIconInstallPauseForTest(kIconInstallPauseMs);
    SetLaunchMessageBox(nullptr);
    plat::ResetClockForTesting();
    GraphicsTest::TearDown();
    nbtest::RemoveFolder(runtime_);
  }

  static std::wstring SetFolder(const std::wstring& name) { return std::wstring(L"\\icons\\") + name; }

  // A solid square picture of the colour at a device path (.PNG, .TGA or .BMP by its name).
  static void WritePicture(const std::wstring& devicePath, int size, COLORREF colour) {
    const std::wstring lower = devicePath.substr(devicePath.size() - 4);
    if (lower == L".TGA" || lower == L".tga") {
      const std::vector<Bgra> pixels(static_cast<size_t>(size * size),
                                     Bgra{GetBValue(colour), GetGValue(colour), GetRValue(colour), 255});
      WriteDeviceFile(devicePath, Tga(size, size, 32, 0x08, pixels));
    } else if (lower == L".BMP" || lower == L".bmp") {
      WriteDeviceFile(devicePath,
                      Bmp(size, size, std::vector<COLORREF>(static_cast<size_t>(size * size), colour)));
    } else {
      gditest::Canvas canvas(size, size, colour);
      const std::filesystem::path host = plat::DevicePathToHost(devicePath);
      std::filesystem::create_directories(host.parent_path());
      ASSERT_TRUE(plat::SaveBitmapPng(canvas.bitmap(), host));
    }
  }
  // Icons 0..47 and moon phases 0..11 of a loose set.
  static void WriteLooseSet(const std::wstring& folder, int size, const wchar_t* ext,
                            std::vector<int> icons = AllIcons()) {
    for (int n : icons) WritePicture(folder + L"\\" + std::to_wstring(n) + ext, size, IconColour(n));
    for (int m = 0; m < 12; ++m)
      WritePicture(folder + L"\\m" + std::to_wstring(m) + ext, size, IconColour(100 + m));
  }
  static std::vector<int> AllIcons() {
    std::vector<int> all;
    for (int n = 0; n < 48; ++n) all.push_back(n);
    return all;
  }
  // Registers a set; a negative size or type leaves that value out.
  static void Register(const std::string& name, const std::wstring& folder, int size, int type) {
    std::string body =
        "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Icons]\n\"" + name + "\"=\"" + Escape(folder) + "\"\n";
    if (size >= 0)
      body += "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Icons\\Sizes]\n\"" + name +
              "\"=dword:" + Hex(size) + "\n";
    if (type >= 0)
      body += "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Icons\\TGA]\n\"" + name +
              "\"=dword:" + Hex(type) + "\n";
    nbtest::ApplyRegBody(body);
  }
  static std::string Escape(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
      if (c == L'\\')
        out += "\\\\";
      else
        out += static_cast<char>(c);
    }
    return out;
  }
  static std::string Hex(int v) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08x", static_cast<unsigned>(v));
    return buffer;
  }

  // A fake "nbupdater.exe" in the install folder that appends its arguments, one line a start
  // ("|" between them), to launches.txt beside it.
  void InstallFakeUpdater() {
    const std::filesystem::path exe =
        plat::DevicePathToHost(std::wstring(g_paths.InstallPath) + L"\\nbupdater.exe");
    std::filesystem::create_directories(exe.parent_path());
    std::ofstream(exe) << "#!/bin/sh\nIFS='|'\nprintf '%s\\n' \"$*\" >> \"$(dirname \"$0\")/launches.txt\"\n";
    std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
    launches_ = exe.parent_path() / "launches.txt";
  }
  // The recorded starts, after waiting up to 5 s for `expected` of them.
  std::vector<std::string> Launches(size_t expected) {
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) {
      lines.clear();
      std::ifstream in(launches_);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return lines;
  }

  std::filesystem::path runtime_;
  std::filesystem::path launches_;
};

}  // namespace gfxtest
