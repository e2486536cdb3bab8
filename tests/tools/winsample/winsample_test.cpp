// The sample program end to end on the headless backend: menus, a message box inside the menu
// command, rotation and quitting from a script, with the screen saved on the way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::filesystem::path Out(const char* name) {
  auto dir = std::filesystem::path(NB_BINARY_DIR) / "winsample_test";
  std::filesystem::create_directories(dir);
  auto p = dir / name;
  std::filesystem::remove(p);
  return p;
}

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), 24);
  auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
  return {be(16), be(20)};
}

int RunSample(const std::string& args) {
  std::string cmd = std::string("NIMBREL_BACKEND= \"") + WINSAMPLE_EXE + "\" --backend headless " + args;
  return std::system(cmd.c_str());
}

TEST(WinSample, ScriptDrivesMenuBoxAndRotationThenQuits) {
  auto menu = Out("menu.png"), box = Out("box.png"), rotated = Out("rotated.png");
  std::string script = "wait 20; softkey right; key down; shot " + menu.string() +
                       "; key up; key enter; shot " + box.string() +
                       "; key enter; softkey right; key up; key up; "
                       "key right; key enter; shot " +
                       rotated.string() + "; softkey left";
  EXPECT_EQ(RunSample("--script '" + script + "'"), 0);
  for (auto& p : {menu, box, rotated}) {
    ASSERT_TRUE(std::filesystem::exists(p)) << p;
    EXPECT_GT(std::filesystem::file_size(p), 1000u);
  }
  EXPECT_EQ(PngSize(menu), std::make_pair(240, 320));
  EXPECT_EQ(PngSize(rotated), std::make_pair(320, 240));  // the submenu's command rotated the screen
}

TEST(WinSample, WithoutScriptSavesTheScreenAndEnds) {
  auto shot = Out("plain.png");
  EXPECT_EQ(RunSample("--device vga --shot " + shot.string()), 0);
  ASSERT_TRUE(std::filesystem::exists(shot));
  EXPECT_EQ(PngSize(shot), std::make_pair(480, 640));
}

}  // namespace
