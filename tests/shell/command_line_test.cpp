// The command line: numbers, and the skin path after one number, looked for as given, under the
// Skins folder and under its 47002 folder.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/view_list.h"
#include "tests/shell/shell_test_support.h"

namespace shelltest {
namespace {

class CommandLineTest : public ShellTest {};

struct CommandLineCase {
  const wchar_t* line;
  std::vector<std::string> files;  // under the device root
  int location;
  int viewKind;
  int item;
  const wchar_t* skin;
};

const CommandLineCase kCases[] = {
    {L"", {}, -1, -1, -1, L""},
    {L"3", {}, 3, -1, -1, L""},
    // The numbers are read from the trimmed line, the skin from the line as it is.
    {L"  3  ", {}, 3, -1, -1, L"3  "},
    {L"3 2 1", {}, 3, 2, 1, L""},
    // Two numbers were read: no skin is looked for.
    {L"3 2 my.nbc", {"my.nbc"}, 3, 2, -1, L""},
    {L"0 \\a.nbc", {"a.nbc"}, 0, -1, -1, L"\\a.nbc"},
    // A path with a blank of its own is found whole at the first blank.
    {L"0 \\my skin.nbc",
     {"my skin.nbc", "program files/qorv/nimbrel/Skins/skin.nbc"},
     0,
     -1,
     -1,
     L"\\my skin.nbc"},
    // Not there whole: the text after the next blank, in the Skins folder.
    {L"0 \\my skin.nbc",
     {"program files/qorv/nimbrel/Skins/skin.nbc"},
     0,
     -1,
     -1,
     L"\\program files\\qorv\\nimbrel\\Skins\\skin.nbc"},
    {L"1 b.nbc",
     {"program files/qorv/nimbrel/Skins/47002/b.nbc"},
     1,
     -1,
     -1,
     L"\\program files\\qorv\\nimbrel\\Skins\\47002\\b.nbc"},
    // Nothing found: the text after the last blank examined stays.
    {L"0 no such.nbc", {}, 0, -1, -1, L"such.nbc"},
    // A blank among the last two characters starts no candidate.
    {L"5 a", {}, 5, -1, -1, L""},
    {L"5 ab", {}, 5, -1, -1, L"ab"},
};

TEST_F(CommandLineTest, NumbersAndSkinPaths) {
  for (const CommandLineCase& c : kCases) {
    std::filesystem::remove_all(root_ / "program files");
    for (const std::string& file : c.files) MakeDeviceFile(file);
    const CommandLineRequest request = ParseCommandLine(c.line);
    SCOPED_TRACE(testing::Message() << "line \"" << std::wstring(c.line) << "\"");
    EXPECT_EQ(request.location, c.location);
    EXPECT_EQ(request.viewKind, c.viewKind);
    EXPECT_EQ(request.item, c.item);
    EXPECT_EQ(std::wstring(request.skin.GetBuffer()), std::wstring(c.skin));
    for (const std::string& file : c.files) std::filesystem::remove(root_ / file);
  }
}

TEST_F(CommandLineTest, TheFirstPaintTakesTheViewKindAndItemOnce) {
  SetConsoleViewMaker(&MakeFakeView);
  CreateViews(nullptr, L"");
  SetCommandLineRequest(ParseCommandLine(L"1 2 3"));
  ApplyCommandLineView();
  EXPECT_EQ(g_curView, g_viewIndexByKind[kViewSlotForecast]);
  EXPECT_EQ(g_curItem, 3);
  g_curView = 0;
  g_curItem = 0;
  ApplyCommandLineView();
  EXPECT_EQ(g_curView, 0);
  EXPECT_EQ(g_curItem, 0);
  EXPECT_EQ(g_cmdLineLocation, 1);  // the worker's, not the paint's
}

}  // namespace
}  // namespace shelltest
