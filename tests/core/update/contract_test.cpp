#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/named_event.h"
#include "core/updater_contract.h"
#include "update_fixture.h"

namespace {

class UpdaterContractTest : public nbtest::UpdateTest {};

// The updater lives in the configured install folder and gets the switch, a blank and the
// caller's own arguments.
TEST_F(UpdaterContractTest, StartsTheUpdaterOfTheInstallFolder) {
  ApplyReg("[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel]\n\"InstallPath\"=\"\\\\Storage Card\\\\Nimbrel\"\n");
  // The paths are loaded after the registry text is applied, since the install folder comes from
  // it.
  g_paths.Load();
  EXPECT_EQ(GetUpdaterPath(), L"\\Storage Card\\Nimbrel\\nbupdater.exe");
  const std::filesystem::path folder = plat::DevicePathToHost(L"\\Storage Card\\Nimbrel");
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(NB_FAKE_UPDATER, folder / "nbupdater.exe");

  ASSERT_TRUE(StartUpdater(NB_SW_MANUALDOWNLOADMAP, L"3 99", true));
  ASSERT_TRUE(StartUpdater(NB_SW_MANUALDOWNLOAD, nullptr, true));
  std::vector<std::string> lines;
  // The started programs run on their own, so the file is read again until both lines are there,
  // for up to 500 waits of 10 ms.
  for (int i = 0; i < 500 && lines.size() < 2; ++i) {
    lines.clear();
    std::ifstream in(folder / "nbupdater-args.txt");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Either program may write first, so the order is not compared.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"/manualdownload", "/manualdownloadmap 3 99"}));
}

TEST_F(UpdaterContractTest, MarkerEvents) {
  EXPECT_FALSE(IsUpdaterRunning());
  EXPECT_FALSE(IsUpdaterIconSearchRunning());
  CNamedEvent search;
  // Creating the event is enough to be seen as running, and each marker answers only for its own
  // name.
  search.Create(NB_EVENT_UPDATER_ICONSEARCH);
  EXPECT_TRUE(IsUpdaterIconSearchRunning());
  EXPECT_FALSE(IsUpdaterRunning());
}

}  // namespace
