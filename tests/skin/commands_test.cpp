// Touch commands: a skin file named by the command switches the skin; files and programs are
// found only where the skin names them (never from a token, never in "\windows"); a press reaches
// the touch object through its layout.
#include <gtest/gtest.h>

#include <fstream>

#include "graphics/my_hdc.h"
#include "graphics/touch_region_list.h"
#include "skin/skin_commands.h"
#include "skin/skin_display.h"
#include "tests/skin/skin_data_fixture.h"

namespace nbtest {
namespace {

class SkinCommandTest : public SkinDataTest {
 protected:
  void Write(const std::string& name, const std::wstring& text) {
    const std::filesystem::path path = root_ / "skins" / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << EncodeSkin(text, SkinEncoding::Utf8);
  }
  void Load(const std::string& name) { LoadInto(&layout_, name); }
};

TEST_F(SkinCommandTest, ASkinFileInTheSkinFolderOrItsGroupsSwitchesTheSkin) {
  Write("main.nbc", L";TEXT\nx\n");
  Write("47002/other.nbc", L";TEXT\ny\n");
  Load("main.nbc");
  EXPECT_TRUE(HandleCustomCommand(&layout_, L"other.nbc", nullptr, true));
  EXPECT_EQ(std::wstring(layout_.m_skinFile.GetBuffer()), L"\\skins\\47002\\other.nbc");
  EXPECT_FALSE(HandleCustomCommand(&layout_, L"", nullptr, true));
  EXPECT_FALSE(HandleCustomCommand(&layout_, L"missing.nbc", nullptr, true));
}

TEST_F(SkinCommandTest, ProgramsComeFromTheSkinsOwnTextAndKnownFoldersOnly) {
  Load("main.nbc");
  // A program part made of a token is refused, whatever the token holds.
  EXPECT_FALSE(HandleCustomCommand(&layout_, L"#CITY#.exe now", nullptr, true));
  EXPECT_NE(ReadLog().find(L"refused: the program part holds a token"), std::wstring::npos);
  // "\windows" is not searched, nor the current folder.
  std::filesystem::create_directories(root_ / "windows");
  std::ofstream(root_ / "windows" / "tool.exe") << "x";
  EXPECT_FALSE(HandleCustomCommand(&layout_, L"tool.exe", nullptr, true));
  std::ofstream(root_ / "skins" / "tool2.exe") << "x";
  EXPECT_FALSE(HandleCustomCommand(&layout_, L"tool2.exe --go", nullptr, true));
}

TEST_F(SkinCommandTest, APressRunsTheTouchObjectsCommand) {
  Write("47002/other.nbc", L";TEXT\ny\n");
  Write("t.nbc", L";TOUCH\n0,0,50,50\nother.nbc\n\n;TEXT\nplain\n0,60\n");
  layout_.SetSkinFile(L"\\skins\\t.nbc", false);
  auto l = Testville().Build();
  TMyHdc canvas(nullptr, 240, 320, true, 0xFFFFFF);
  CTouchRegionList regions;
  DisplayCustomView(&layout_, canvas.hdc, RECT{0, 0, 240, 320}, nullptr, false, false, true, nullptr, l.get(),
                    nullptr, nullptr, &regions, false, false, false);
  ASSERT_EQ(layout_.m_objects.size(), 2u);
  const int text = layout_.m_objects[1]->GetObjectIndex();
  EXPECT_FALSE(ObjectHasBeenPressed(&layout_, text));
  EXPECT_NE(ReadLog().find(L"ObjectHasBeenPressed - unable to handle type 2"), std::wstring::npos);
  EXPECT_TRUE(ObjectHasBeenPressed(&layout_, layout_.m_objects[0]->GetObjectIndex()));
  EXPECT_EQ(std::wstring(layout_.m_skinFile.GetBuffer()), L"\\skins\\47002\\other.nbc");
}

}  // namespace
}  // namespace nbtest
