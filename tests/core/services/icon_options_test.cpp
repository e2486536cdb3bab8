/*
 * Tests how the icon options pick a set for each of four size classes. A fake configurator takes
 * the place of the real one and records the requests, so the tests can compare their exact order
 * as well as the outcome. Stored names come from the registry, and the built-in fallback depends
 * on the screen resolution, so both are set before Load runs.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/nimbrel_options.h"
#include "core/nimbrel_options_icons.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/utf.h"
#include "services_fixture.h"

namespace {

// Icon sets that know only the names given; records what the option record asks of them.
class FakeIconSets : public IIconSetConfigurator {
 public:
  // Names that Select and CanSelect accept. Anything else counts as missing.
  std::set<std::wstring> installed;
  std::set<int> autoConfigurable;
  // Requests in the order they arrive. CanSelect leaves no entry, so a mere availability check
  // does not show up in an expected list.
  std::vector<std::wstring> calls;

  void UnloadLibraries() override { calls.push_back(L"unload"); }
  bool Select(int sizeClass, const wchar_t* name) override {
    calls.push_back(L"select " + std::to_wstring(sizeClass) + L" " + name);
    return installed.count(name) != 0;
  }
  bool CanSelect(const wchar_t* name) override { return installed.count(name) != 0; }
  bool AutoConfigure(int sizeClass) override {
    calls.push_back(L"auto " + std::to_wstring(sizeClass));
    return autoConfigurable.count(sizeClass) != 0;
  }
  void SetIconSet(int sizeClass, const wchar_t* name) override {
    calls.push_back(L"set " + std::to_wstring(sizeClass) + L" " + name);
  }
};

class IconOptionsTest : public nbtest::DeviceRootTest {
 protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    SetIconSetConfigurator(&sets_);
    // g_iconOptions outlives a single test, so names left from an earlier one are dropped before
    // the next Load.
    for (CSharedString& name : g_iconOptions.SelectedIcons) name.Release();
  }
  void TearDown() override {
    // The fake is a member of this fixture and is about to be destroyed, so the global pointer to
    // it has to be cleared first.
    SetIconSetConfigurator(nullptr);
    plat::SetScreenMetrics(240, 320, 96);
    ResetScreenDpiForTest();
    g_debugLog.SetPath(nullptr);
    DeviceRootTest::TearDown();
  }
  // From 140 dpi up the screen becomes 480 x 640, below that 240 x 320. The DPI reset follows
  // every change of the metrics.
  static void Screen(int dpi) {
    plat::SetScreenMetrics(dpi >= 140 ? 480 : 240, dpi >= 140 ? 640 : 320, dpi);
    ResetScreenDpiForTest();
  }
  std::vector<std::wstring> SetCalls() const {
    std::vector<std::wstring> sets;
    for (const std::wstring& call : sets_.calls) {
      if (call.starts_with(L"set ")) sets.push_back(call);
    }
    return sets;
  }
  FakeIconSets sets_;
};

TEST_F(IconOptionsTest, NothingStoredFallsBackToTheBuiltInSets) {
  struct Case {
    int dpi;
    std::vector<std::wstring> sets;
  };
  // The higher resolution moves classes 0 and 1 up one set, from Tiny to Default and from Default
  // to VGA. Classes 2 and 3 use VGA either way.
  const Case cases[] = {
      {96, {L"set 0 Tiny", L"set 1 Default", L"set 2 VGA", L"set 3 VGA"}},
      {192, {L"set 0 Default", L"set 1 VGA", L"set 2 VGA", L"set 3 VGA"}},
  };
  sets_.installed = {L"Tiny", L"Default", L"VGA"};
  for (const Case& c : cases) {
    Screen(c.dpi);
    // Keeps the calls of the previous resolution out of this round's comparison.
    sets_.calls.clear();
    g_iconOptions.Load();
    EXPECT_EQ(sets_.calls.front(), L"unload");
    EXPECT_EQ(SetCalls(), c.sets) << c.dpi;
  }
}

TEST_F(IconOptionsTest, StoredSetThenAutoConfigurationThenFallback) {
  ApplyReg(
      "REGEDIT4\n[HKCU\\SOFTWARE\\QORV\\Nimbrel]\n\"SelectedIcons0\"=\"Mine\"\n\"SelectedIcons1\"=\"Gone\"\n"
      "\"SelectedIcons2\"=\"Gone\"\n\"SelectedIcons3\"=\"Gone\"\n\"Debug\"=dword:00000001\n");
  // Loads the stored Debug value of 1, without which the messages checked below would not be
  // logged.
  g_options.Load();
  g_debugLog.SetPath(L"\\");
  sets_.installed = {L"Mine", L"Default"};  // "VGA", the fallback of classes 2 and 3, is missing
  sets_.autoConfigurable = {1};
  g_iconOptions.Load();
  // Class 0 finds "Mine" and stops. Class 1 fails on "Gone", but its automatic configuration
  // succeeds. Classes 2 and 3 fail at both, and as "VGA" is missing too, the stored name is
  // selected once more instead of a "set" call.
  const std::vector<std::wstring> expected = {
      L"unload", L"select 0 Mine", L"select 1 Gone", L"auto 1", L"select 2 Gone",
      L"auto 2", L"select 2 Gone", L"select 3 Gone", L"auto 3", L"select 3 Gone",
  };
  EXPECT_EQ(sets_.calls, expected);
  ASSERT_TRUE(g_debugLog.Flush(10000));
  std::vector<std::uint8_t> bytes = ReadFile(L"\\NB_BX.txt");
  const std::wstring log = plat::Utf16LeToWide(bytes.data(), bytes.size());
  for (const wchar_t* line : {L": CNimbrelOptionsIcons::Load - auto configuring normal icons\n",
                              L": CNimbrelOptionsIcons::Load - auto configuring large icons\n",
                              L": CNimbrelOptionsIcons::Load - auto configure failed for large icons\n",
                              L": CNimbrelOptionsIcons::Load - auto configure failed for largest icons\n"}) {
    EXPECT_NE(log.find(line), std::wstring::npos) << plat::WideToUtf8(line);
  }
  // "Normal" is class 1, the only one whose automatic configuration works, so it must have a start
  // message but no failure.
  EXPECT_EQ(log.find(L"auto configure failed for normal"), std::wstring::npos);
}

}  // namespace
