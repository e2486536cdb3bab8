/*
 * Checks how CNBUpdateOptions turns the registry's update keys into options for two connection
 * groups, Cellular and Other, and how its setters write the type bits back. A typical test fills
 * the store with registry text, calls Load and then reads the fields or asks the getters, some of
 * which answer for whichever group the current connection makes active. Table tests that need an
 * empty store close and delete it between cases, so one case's values cannot reach the next. The
 * carrier test works on the global g_updateOptions instead, because the function it calls takes no
 * options object, and it clears the pointer it planted there.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>

#include "core/registry_access.h"
#include "update_fixture.h"

namespace {

using nbtest::Time;
using nbtest::UpdateTest;

// Formats seconds since midnight, the unit in which the update windows are held. For 78310 the
// hours are 78310 / 3600 = 21, the minutes 1305 % 60 = 45 and the seconds 10, giving 21:45:10.
std::string Tod(DWORD seconds) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return buffer;
}

// Reads the bits from the registry rather than from an options object, so a check on the result
// proves that a setter has stored its change. A missing value fails the calling test and yields 0.
DWORD StoredUpdateType() {
  DWORD value = 0;
  EXPECT_TRUE(RegReadDword(HKEY_CURRENT_USER, NB_REG_UPDATE_KEY, L"UpdateType", &value));
  return value;
}

// Network connection up: the Other group is active.
const char kOnNetwork[] =
    "[HKEY_LOCAL_MACHINE\\System\\State\\Connections\\Network]\n\"Count\"=dword:00000001\n";

class UpdateOptionsTest : public UpdateTest {};

// Nothing is applied to the store here, so Load has to succeed without a single stored value and
// fill in these numbers itself.
TEST_F(UpdateOptionsTest, DefaultsOfAnEmptyStore) {
  CNBUpdateOptions o;
  ASSERT_TRUE(o.Load());
  // In terms of the category table further down, these bits switch on current conditions, forecast
  // and historical for Cellular, together with its home-only bit, and all six data categories for
  // Other.
  EXPECT_EQ(o.UpdateType.load(), 0x1F8303EFu);
  EXPECT_EQ(o.Cellular.UpdateRate.load(), 120u);
  EXPECT_EQ(o.Cellular.ImageUpdateRate.load(), 240u);
  EXPECT_EQ(o.Cellular.ForecastUpdateRate.load(), 1440u);
  EXPECT_EQ(o.Cellular.EarthquakesUpdateRate.load(), 1440u);
  EXPECT_EQ(o.Cellular.HistoricalUpdateRate.load(), 86400u);
  EXPECT_EQ(Tod(o.Cellular.StartUpdate), "07:00:00");
  EXPECT_EQ(Tod(o.Cellular.EndUpdate), "22:00:00");
  EXPECT_EQ(o.Other.UpdateRate.load(), 60u);
  EXPECT_EQ(o.Other.ImageUpdateRate.load(), 60u);
  EXPECT_EQ(o.Other.ForecastUpdateRate.load(), 480u);
  EXPECT_EQ(o.Other.EarthquakesUpdateRate.load(), 60u);
  EXPECT_EQ(o.Other.HistoricalUpdateRate.load(), 86400u);
  EXPECT_EQ(Tod(o.Other.StartUpdate), "06:00:00");
  EXPECT_EQ(Tod(o.Other.EndUpdate), "23:00:00");
  EXPECT_EQ(o.SystemClockCheckUpdateRate.load(), 10080u);
  EXPECT_EQ(o.FailedUpdateWaitTime.load(), 5u);
  EXPECT_EQ(o.ExpireCurrentConditions.load(), 240u);
  EXPECT_EQ(o.ExpireImages.load(), 360u);
  EXPECT_EQ(o.ExpireEarthquakes.load(), 7u);
  EXPECT_TRUE(o.UpdatesCheck.load());
  EXPECT_TRUE(o.ConnectionManagerEnabled.load());
  EXPECT_EQ(o.IfRequiredConnectUsingThisConnection.load(), nullptr);
  EXPECT_EQ(o.OnlyConnectUsingThisProvider.load(), nullptr);
}

TEST_F(UpdateOptionsTest, ConfiguredDevice) {
  ApplyRegFixture("options.reg");
  CNBUpdateOptions o;
  o.Load();
  EXPECT_EQ(o.UpdateType.load(), 0x1ECu);  // 0x100 alone gains the updater's default bits
  EXPECT_EQ(o.Cellular.UpdateRate.load(), 30u);
  EXPECT_EQ(o.Cellular.HistoricalUpdateRate.load(), 1440u);
  EXPECT_EQ(Tod(o.Cellular.StartUpdate), "07:30:00");
  EXPECT_EQ(Tod(o.Cellular.EndUpdate), "21:45:10");
  EXPECT_EQ(Tod(o.Other.StartUpdate), "07:00:00");  // DWORD 450: the 30 minutes are dropped
  EXPECT_EQ(Tod(o.Other.EndUpdate), "22:00:00");
  EXPECT_EQ(o.Other.UpdateRate.load(), 60u);
  EXPECT_EQ(o.FailedUpdateWaitTime.load(), 10u);
  // Expiry times are held in minutes, so a setting of 6 hours becomes 6 * 60 = 360. LoadRules has
  // the counterpart, where a stored 15 is taken as minutes already.
  EXPECT_EQ(o.ExpireCurrentConditions.load(), 360u);  // 6 hours
  EXPECT_EQ(o.ExpireImages.load(), 600u);             // 10 hours
  // Zero is kept as a value of its own and not replaced by the default of 7; it means that
  // earthquakes never expire, which also switches their updates off.
  EXPECT_EQ(o.ExpireEarthquakes.load(), 0u);
  EXPECT_FALSE(o.UpdatesCheck.load());
  EXPECT_STREQ(o.IfRequiredConnectUsingThisConnection.load(), L"The Internet");
  EXPECT_STREQ(o.OnlyConnectUsingThisProvider.load(), L"Acme Mobile");
}

TEST_F(UpdateOptionsTest, LoadRules) {
  // The registry text is applied to an empty store, and check then sees an object that has been
  // loaded exactly once.
  struct Case {
    const char* name;
    const char* reg;
    std::function<void(const CNBUpdateOptions&)> check;
  };
  // The stored 0x01000004 stays as it is because bit 0x4 is among the updater bits; without one of
  // them the value would gain the default set, as 0x100 becomes 0x1EC in ConfiguredDevice. The
  // text "soon" leaves the start at midnight, the value of a new object, and not at the 06:00:00
  // that a missing value would give.
  const Case cases[] = {
      {"UpdateType 0 is the default",
       "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update]\n\"UpdateType\"=dword:0\n",
       [](const CNBUpdateOptions& o) { EXPECT_EQ(o.UpdateType.load(), 0x1F8303EFu); }},
      {"one updater bit keeps the others clear",
       "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update]\n\"UpdateType\"=dword:01000004\n",
       [](const CNBUpdateOptions& o) { EXPECT_EQ(o.UpdateType.load(), 0x01000004u); }},
      {"connection manager disabled",
       "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update]\n\"UpdateType\"=dword:00002100\n",
       [](const CNBUpdateOptions& o) {
         EXPECT_FALSE(o.ConnectionManagerEnabled.load());
         // Bit 0x2000 in the stored 0x2100 switches the manager off, and a request to connect must
         // then report failure.
         EXPECT_FALSE(o.ConnectIfRequired(true));
       }},
      {"expiry 15 stays minutes",
       "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update]\n\"ExpireCurrentConditions\"=dword:0000000f\n",
       [](const CNBUpdateOptions& o) { EXPECT_EQ(o.ExpireCurrentConditions.load(), 15u); }},
      {"a text of neither form keeps the time",
       "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update\\Other]\n\"StartUpdate\"=\"soon\"\n",
       [](const CNBUpdateOptions& o) { EXPECT_EQ(Tod(o.Other.StartUpdate), "00:00:00"); }},
      {"a mistyped rate takes its default",
       "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update\\Other]\n\"UpdateRate\"=\"15\"\n",
       [](const CNBUpdateOptions& o) { EXPECT_EQ(o.Other.UpdateRate.load(), 60u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The store is closed before its file is removed, so that the next ApplyReg starts from an
    // empty one. Otherwise an UpdateType left by an earlier case would still be there for the
    // expiry and rate cases.
    plat::CloseRegistryStore();
    std::filesystem::remove(root_ / "registry.db");
    ApplyReg(c.reg);
    // A new object for each case matters for the unreadable time, which keeps whatever the object
    // held before Load.
    CNBUpdateOptions o;
    o.Load();
    c.check(o);
  }
}

TEST_F(UpdateOptionsTest, ReloadReplacesValuesAndDropsAMissingText) {
  ApplyRegFixture("options.reg");
  CNBUpdateOptions o;
  o.Load();
  // Makes sure that the text was there after the first Load, so the null further down shows that
  // the second Load dropped it.
  ASSERT_NE(o.OnlyConnectUsingThisProvider.load(), nullptr);
  RegDeleteValueHKCU(NB_REG_UPDATE_CELLULAR_KEY, L"OnlyConnectUsingThisProvider");
  // The hour has a single digit on purpose; the parser has to accept it as well as the two-digit
  // form.
  RegWriteString(NB_REG_UPDATE_CELLULAR_KEY, L"StartUpdate", L"8:00:00");
  o.Load();
  EXPECT_EQ(o.OnlyConnectUsingThisProvider.load(), nullptr);
  EXPECT_EQ(Tod(o.Cellular.StartUpdate), "08:00:00");
}

// The wake-up program's date parser knows only the full form; its update options must still
// read a window stored as a time of day.
TEST_F(UpdateOptionsTest, TimeOfDayWindowInTheWakeUpProgram) {
  ApplyRegFixture("options.reg");
  // The profile reaches Load through shared state, so it is switched just for that call and set
  // back before the checks.
  SetCoreProfile(CoreProgram::NbWake);
  CNBUpdateOptions o;
  o.Load();
  SetCoreProfile(CoreProgram::Brevix);
  EXPECT_EQ(Tod(o.Cellular.StartUpdate), "07:30:00");
  EXPECT_EQ(Tod(o.Cellular.EndUpdate), "21:45:10");
}

TEST_F(UpdateOptionsTest, CategoryGettersAndSetters) {
  CNBUpdateOptions o;
  o.Load();
  using Getter = bool (CNBUpdateOptions::*)(bool) const;
  using Setter = void (CNBUpdateOptions::*)(bool, bool);
  struct Category {
    const char* name;
    Getter get;
    Setter set;
    // For most categories the Other bit is the Cellular bit shifted left by 8, as 0x10000 and
    // 0x1000000. Historical breaks the pattern with the neighbours 0x1 and 0x2, so the pairs are
    // written out instead of computed.
    DWORD cellularBit, otherBit;
  };
  const Category categories[] = {
      {"current", &CNBUpdateOptions::UpdateCurrentConditions, &CNBUpdateOptions::SetUpdateCurrentConditions,
       0x10000, 0x1000000},
      {"forecast", &CNBUpdateOptions::UpdateForecast, &CNBUpdateOptions::SetUpdateForecast, 0x20000,
       0x2000000},
      {"historical", &CNBUpdateOptions::UpdateHistorical, &CNBUpdateOptions::SetUpdateHistorical, 0x1, 0x2},
      {"images", &CNBUpdateOptions::UpdateImages, &CNBUpdateOptions::SetUpdateImages, 0x40000, 0x4000000},
      {"earthquakes", &CNBUpdateOptions::UpdateEarthquakes, &CNBUpdateOptions::SetUpdateEarthquakes, 0x80000,
       0x8000000},
      {"category 20", &CNBUpdateOptions::UpdateCategory20, &CNBUpdateOptions::SetUpdateCategory20, 0x100000,
       0x10000000},
      {"home only", &CNBUpdateOptions::HomeLocationOnly, &CNBUpdateOptions::SetHomeLocationOnly, 0x800000,
       0x80000000},
  };
  for (const Category& c : categories) {
    for (bool cellular : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (cellular ? " cellular" : " other"));
      const DWORD bit = cellular ? c.cellularBit : c.otherBit;
      const DWORD otherGroupBit = cellular ? c.otherBit : c.cellularBit;
      (o.*c.set)(true, cellular);
      EXPECT_TRUE((o.*c.get)(cellular));
      EXPECT_EQ(StoredUpdateType() & bit, bit);
      // Taken between the two setter calls, so that clearing one group's bit can be shown to leave
      // the same category of the other group as it was.
      const bool otherGroupBefore = (o.UpdateType.load() & otherGroupBit) != 0;
      (o.*c.set)(false, cellular);
      EXPECT_FALSE((o.*c.get)(cellular));
      EXPECT_EQ(StoredUpdateType() & bit, 0u);
      EXPECT_EQ((o.UpdateType.load() & otherGroupBit) != 0, otherGroupBefore);
      (o.*c.set)(true, cellular);
      // The last argument false disables the group without touching its category bits, so the
      // user's choices come back when updates are enabled again.
      o.SetUpdatesDisabled(true, cellular, false);
      EXPECT_FALSE((o.*c.get)(cellular)) << "disabled hides the category";
      EXPECT_NE(o.UpdateType.load() & bit, 0u) << "but keeps its bit";
      // Lifts the switch again, otherwise the getter would stay false for the next category of
      // this group.
      o.SetUpdatesDisabled(false, cellular, false);
    }
  }
}

TEST_F(UpdateOptionsTest, DisablingWithCategoriesClearsThemAndEnablingSetsThem) {
  CNBUpdateOptions o;
  o.Load();
  o.SetUpdatesDisabled(true, false, true);
  EXPECT_TRUE(o.UpdatesDisabled(false));
  // 0x1F000002 gathers the six data categories of the Other group: 0x1000000 to 0x10000000 and
  // historical 0x2. 0x20000000 on the next line is the group's disabled bit.
  EXPECT_EQ(StoredUpdateType() & 0x1F000002u, 0u);
  EXPECT_EQ(StoredUpdateType() & 0x20000000u, 0x20000000u);
  // The default masked to the Cellular bits is 0x30001, so current conditions, forecast and
  // historical must still be set there.
  EXPECT_EQ(StoredUpdateType() & 0x3F0001u, 0x1F8303EFu & 0x3F0001u) << "the Cellular group is untouched";
  o.SetUpdatesDisabled(false, false, true);
  EXPECT_FALSE(o.UpdatesDisabled(false));
  EXPECT_TRUE(o.UpdatesEverything(false));
  // The mask includes the disabled bit 0x20000000 while the expected value does not, so one
  // comparison shows that the six categories are set and the switch is cleared.
  EXPECT_EQ(StoredUpdateType() & 0x3F000002u, 0x1F000002u);
}

TEST_F(UpdateOptionsTest, EarthquakesOffWhenTheyNeverExpire) {
  CNBUpdateOptions o;
  o.Load();
  EXPECT_TRUE(o.UpdatesEverything(false));
  // Set on the object without another Load: the getters work out their answer from the field at
  // the time of the call.
  o.ExpireEarthquakes = 0;
  EXPECT_FALSE(o.UpdateEarthquakes(false));
  EXPECT_FALSE(o.UpdatesEverything(false));
}

TEST_F(UpdateOptionsTest, ActiveGroupFollowsTheConnection) {
  struct Case {
    const char* name;
    const char* reg;
    DWORD extraType;
    bool cellular;
  };
  const Case cases[] = {
      {"no connection at all", "", 0, true},
      {"cellular only", "[HKEY_LOCAL_MACHINE\\System\\State\\Connections\\Cellular]\n\"Count\"=dword:1\n", 0,
       true},
      {"network", kOnNetwork, 0, false},
      {"cradled", "[HKEY_LOCAL_MACHINE\\System\\State\\Hardware]\n\"Cradled\"=dword:1\n", 0, false},
      {"never cellular", "", 0x400, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::CloseRegistryStore();
    std::filesystem::remove(root_ / "registry.db");
    ApplyReg(c.reg);
    // Gives the Cellular group a rate of 0x11 = 17, while Other keeps its default of 60, so
    // GetUpdateRate reveals which group it read.
    ApplyReg(
        "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update\\Cellular]\n\"UpdateRate\"=dword:00000011\n");
    CNBUpdateOptions o;
    o.Load();
    // Added after Load so that the empty store still yields the default type and 0x400 comes on
    // top of it. That bit makes Other active even without a network.
    o.UpdateType = o.UpdateType | c.extraType;
    EXPECT_EQ(o.IsCellularGroupActive(), c.cellular);
    EXPECT_EQ(o.GetUpdateRate(), c.cellular ? 17u : 60u);
    EXPECT_EQ(nbtest::Text(o.GetStartUpdateTime()),
              c.cellular ? "2009-07-14 07:00:00" : "2009-07-14 06:00:00");
  }
}

TEST_F(UpdateOptionsTest, MoveIntoUpdateWindow) {
  ApplyReg(kOnNetwork);
  struct Case {
    int startHour, endHour;
    SYSTEMTIME t;
    bool moved;
    const char* result;
  };
  // The start belongs to the window and the end does not: 21:59:59 stays, 22:00:00 moves. A moved
  // time goes to the start on its own date, which may lie earlier, as 22:00 goes back to 07:00 of
  // the same day. With 22 to 6 the window spans midnight, so 23:00 and 03:00 are both inside and
  // 10:00 moves on to 22:00.
  const Case cases[] = {
      {7, 22, Time(2009, 7, 14, 7, 0, 0), false, "2009-07-14 07:00:00"},
      {7, 22, Time(2009, 7, 14, 21, 59, 59), false, "2009-07-14 21:59:59"},
      {7, 22, Time(2009, 7, 14, 22, 0, 0), true, "2009-07-14 07:00:00"},
      {7, 22, Time(2009, 7, 14, 6, 59, 59), true, "2009-07-14 07:00:00"},
      {22, 6, Time(2009, 7, 14, 23, 0, 0), false, "2009-07-14 23:00:00"},
      {22, 6, Time(2009, 7, 14, 3, 0, 0), false, "2009-07-14 03:00:00"},
      {22, 6, Time(2009, 7, 14, 10, 0, 0), true, "2009-07-14 22:00:00"},
      {5, 5, Time(2009, 7, 14, 3, 0, 0), false, "2009-07-14 03:00:00"},  // zero length: always open
      // Another day is judged against its own day's window.
      {7, 22, Time(2009, 7, 16, 10, 0, 0), false, "2009-07-16 10:00:00"},
      {7, 22, Time(2009, 7, 16, 23, 0, 0), true, "2009-07-16 07:00:00"},
      {7, 22, Time(2009, 7, 12, 5, 0, 0), true, "2009-07-12 07:00:00"},
  };
  CNBUpdateOptions o;
  o.Load();
  for (const Case& c : cases) {
    // The network connection makes Other the active group, so its window is the one to set. The
    // fields take seconds, so hour 22 becomes 79200.
    o.Other.StartUpdate = static_cast<DWORD>(c.startHour) * 3600u;
    o.Other.EndUpdate = static_cast<DWORD>(c.endHour) * 3600u;
    // The call changes the time in place, and the case table is const.
    SYSTEMTIME t = c.t;
    SCOPED_TRACE(nbtest::Text(t) + " in " + std::to_string(c.startHour) + "-" + std::to_string(c.endHour));
    EXPECT_EQ(o.MoveIntoUpdateWindow(&t), c.moved);
    EXPECT_EQ(nbtest::Text(t), c.result);
  }
  // Without a time: now (12:00 local) against the window.
  o.Other.StartUpdate = 13u * 3600u;
  o.Other.EndUpdate = 14u * 3600u;
  // Noon lies before 13:00, so the answer is true; once the start is 11:00 the window holds noon
  // and the answer turns false.
  EXPECT_TRUE(o.MoveIntoUpdateWindow());
  o.Other.StartUpdate = 11u * 3600u;
  EXPECT_FALSE(o.MoveIntoUpdateWindow());
}

TEST_F(UpdateOptionsTest, CanWeUpdateUsingCurrentCellularProvider) {
  struct Case {
    const char* name;
    const wchar_t* provider;
    const char* operatorReg;  // null: no operator name
    bool allowed;
    bool logged;
  };
  // These strings are locals of the test because the cases keep bare pointers into them, which
  // must stay valid through the loop. A name of 70 letters matches a provider of 64, since the
  // operator name is cut at 64.
  const std::string longName(70, 'x');
  const std::wstring longProvider(64, L'x');
  const std::string longReg = "\"" + longName + "\"";
  const Case cases[] = {
      {"no provider", nullptr, nullptr, true, false},
      {"empty provider", L"", nullptr, true, false},
      {"no operator", L"Acme", nullptr, false, false},
      {"same operator", L"Acme", "\"Acme\"", true, false},
      {"other case", L"Acme", "\"ACME\"", false, true},
      {"longer operator", L"Acme", "\"Acme Mobile\"", false, true},
      {"operator cut at 64", longProvider.c_str(), longReg.c_str(), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::CloseRegistryStore();
    std::filesystem::remove(root_ / "registry.db");
    // Without this value a named provider is refused, but no mismatch is logged, as there is no
    // name to compare.
    if (c.operatorReg)
      ApplyReg(std::string("[HKEY_LOCAL_MACHINE\\System\\State\\Phone]\n\"Current Operator Name\"=") +
               c.operatorReg + "\n");
    g_updateOptions.OnlyConnectUsingThisProvider = c.provider;
    TakeLog();
    EXPECT_EQ(CanWeUpdateUsingCurrentCellularProvider(true), c.allowed);
    EXPECT_EQ(HasPrefix(TakeLog(), "CanWeUpdateUsingCurrentCellularProvider - connection mis-match - "),
              c.logged);
  }
  g_updateOptions.OnlyConnectUsingThisProvider = L"Acme";
  ApplyReg("[HKEY_LOCAL_MACHINE\\System\\State\\Phone]\n\"Current Operator Name\"=\"Other\"\n");
  // The argument false asks for the same decision without the log line, which the next check
  // confirms.
  EXPECT_FALSE(CanWeUpdateUsingCurrentCellularProvider(false));
  EXPECT_TRUE(TakeLog().empty());
  ApplyReg("[HKEY_LOCAL_MACHINE\\System\\State\\Phone]\n\"Current Operator Name\"=\"Acme\"\n");
  EXPECT_TRUE(CanWeUpdateUsingCurrentCellularProvider(true));
  // The global outlives this test, so the provider must not stay behind to restrict later ones.
  g_updateOptions.OnlyConnectUsingThisProvider = nullptr;
}

TEST_F(UpdateOptionsTest, LogsTheLogLineOfADisabledConnectionManager) {
  ApplyReg("[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Update]\n\"UpdateType\"=dword:00002000\n");
  TakeLog();
  CNBUpdateOptions o;
  o.Load();
  EXPECT_TRUE(Has(TakeLog(), "CNBUpdateOptions::Load - connection manager disabled"));
}

}  // namespace
