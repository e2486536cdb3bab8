// The skin tool's dump verb, run in-process on skins in a folder of this computer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/nimbrel_options.h"
#include "platform/sys/device_root.h"
#include "tools/nbskin/nbskin_cli.h"

namespace {

// The verb runs in this process, so a device root changed by one test would still be set in the
// next. SetUp therefore remembers the root and TearDown puts it back. Each test also gets its own
// folder, removed with everything in it.
class NbskinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousRoot_ = plat::DeviceRoot();
    // The random suffix keeps two runs at the same time from sharing a folder, where one would
    // delete the other's skins.
    folder_ =
        std::filesystem::temp_directory_path() / ("nbskin_test_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    plat::SetDeviceRoot(previousRoot_);
    std::filesystem::remove_all(folder_);
  }
  // The stream is a temporary, closed at the end of its statement, so the file is complete before
  // its path is returned. Binary mode keeps the line ends as written.
  std::string Write(const std::string& name, const std::string& utf8) {
    std::ofstream(folder_ / name, std::ios::binary) << utf8;
    return (folder_ / name).string();
  }
  std::filesystem::path previousRoot_;
  std::filesystem::path folder_;
};

TEST_F(NbskinTest, DumpPrintsTheParsedSkinAndTheParserLog) {
  Write("page.nbx", ";TEXT\nin the page\n");
  // The skin names page.nbx without a folder, so both files must lie side by side. The image
  // tab.png is deliberately not needed: no test writes it and the exit code is still 0.
  const std::string skin =
      Write("a.nbc",
            ";TITLE\nDemo\n;TEMP-UNITS x\n;WINDOW-1\n0,0,8,8\ntab.png\npage.nbx\n0,20,W,40\n\n"
            ";TEXT\nHello\n10,20,100,15\n");
  const nbskin::CliResult r = nbskin::RunNbskin({"dump", skin});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string folder = folder_.string();
  const std::string upper = [&] {
    std::string u = folder;
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
  }();
  EXPECT_EQ(r.out, "layout \"" + skin + "\" title \"Demo\" units 0 0 0 0 4 nesting 2\n" +
                       "  window 1 line 4 at 0,20 pages 1 current 0\n" + "    page \"" + folder +
                       "/page.nbx\" width 240 height 40 background \"" + upper +
                       "/TAB.PNG\" at 0,0 size 8 8 nesting 2\n" +
                       "      2 line 1 at 0,0 size -9999 0 lines \"in the page\"\n" +
                       "  2 line 9 at 10,20 size 100 15 lines \"Hello\" \"10,20,100,15\"\n");
  EXPECT_NE(r.err.find("Loading " + skin + "\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Convert temperature unit string - do not understand \"x\"\n"), std::string::npos)
      << r.err;
}

TEST_F(NbskinTest, TheDeviceProfileSetsTheScreen) {
  // On vga the position 10,20 is doubled to 20,40 and W,H become 480 640, while qvga-landscape
  // keeps 10,20 and gives 320 240.
  const std::string skin = Write("v.nbc", ";TEXT\nx\n10,20,W,H\n");
  nbskin::CliResult r = nbskin::RunNbskin({"dump", skin, "--device", "vga"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("  2 line 1 at 20,40 size 480 640 "), std::string::npos) << r.out;
  r = nbskin::RunNbskin({"dump", "--device=qvga-landscape", skin});
  EXPECT_NE(r.out.find("  2 line 1 at 10,20 size 320 240 "), std::string::npos) << r.out;
  EXPECT_EQ(g_dpiX, 96);
}

TEST_F(NbskinTest, FailuresAndUsage) {
  const std::string empty = Write("e.nbc", ";TITLE\nnothing else\n");
  const std::string text = Write("t.txt", ";TEXT\nx\n");
  // Exit code 1 is for a skin that is read but holds nothing to show, 2 for bad arguments or a
  // file that is refused or cannot be opened. The file t.txt has valid skin text, so its name
  // alone is the reason for the refusal.
  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* err;
  } cases[] = {
      {{"dump", empty}, 1, "Loading "},
      {{"dump", text}, 2, "is not a skin file name"},
      {{"dump", (folder_ / "missing.nbc").string()}, 2, "cannot open"},
      {{"dump"}, 2, "dump takes one FILE"},
      {{"dump", empty, "--device", "phone"}, 2, "unknown device phone"},
      {{"render", empty}, 2, "unknown verb render"},
      {{"expand", "#CITY#"}, 2, "expand needs --location N"},
      {{"expand", "#CITY#", "--location", "one"}, 2, "expand needs --location N"},
      {{"value", "TEMP", "--location", "-1"}, 2, "value needs --location N"},
      {{"value", "--location", "0"}, 2, "value takes one NAME"},
      {{"expand", "a", "b", "--location", "0"}, 2, "expand takes one TEXT"},
      {{}, 2, "usage: nbskin dump FILE"},
  };
  for (const auto& c : cases) {
    const nbskin::CliResult r = nbskin::RunNbskin(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

}  // namespace
