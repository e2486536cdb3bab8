// Alerts and user messages of a location: flag words and masks, joined messages, the forecast
// alert with its expiry and date words, and the stations' alerts by the age of their reports.
#include <gtest/gtest.h>

#include "freshness_test_support.h"
#include "weatherdata/alert_flags.h"
#include "weatherdata/location_list.h"

namespace nbtest {
namespace {

class AlertsTest : public FreshnessTest {
 protected:
  bool HasT(const wchar_t* name) const { return HasValue(kKey, name); }
  static std::wstring W(const CSharedString& s) { return s.GetBuffer(); }

  // The fixture location, loaded through the list with its weather data.
  CWeatherForecast* LoadFixture() {
    ApplyFreshnessFixture("alerts.reg");
    LoadCityIDs();
    EXPECT_EQ(g_NumCities, 1);
    CWeatherForecast* location = g_Cities[0];
    EXPECT_EQ(location->stationCount, 4);
    location->LoadWeatherData(false);
    return location;
  }
};

TEST_F(AlertsTest, FlagWordAndMask) {
  // -1 is a case of its own and not merely a mask with every bit set: "1|Snow" shares no bit with
  // 0xC00000, so no other mask selects it, but kAll does.
  constexpr int kAll = -1;
  // A message without a leading number gets 0xC00000 and is selected by both 0x400000 and
  // 0x800000. Numbers are decimal: 4194304 is 0x400000, 12582912 is 0xC00000, and -1 sets all
  // bits. Just the first '|' closes the number; a later one stays in the message, as in "Sleet|and
  // hail".
  struct Case {
    const wchar_t* text;
    DWORD flags;
    const wchar_t* message;
    int mask;
    bool selected;
  } cases[] = {
      {L"4194304|Snow", 0x400000, L"Snow", 0x800000, false},
      {L"4194304|Snow", 0x400000, L"Snow", 0x400000, true},
      {L"4194304|Snow", 0x400000, L"Snow", kAll, true},
      {L"4194304|Snow", 0x400000, L"Snow", 0, false},
      {L"Snow", 0xC00000, L"Snow", 0x400000, true},
      {L"Snow", 0xC00000, L"Snow", 0x800000, true},
      {L"Snow", 0xC00000, L"Snow", kAll, true},
      {L"Snow", 0xC00000, L"Snow", 0x1, false},  // only bits 0xC00000 count
      {L"1|Snow", 1, L"Snow", 0x1, false},
      {L"1|Snow", 1, L"Snow", kAll, true},
      {L" 12582912|Sleet|and hail", 0xC00000, L"Sleet|and hail", 0x800000, true},
      {L"-1|Any", 0xFFFFFFFF, L"Any", 0x400000, true},
      {L"8388608|", 0x800000, L"", 0x800000, true},
      // A number not closed by '|' is part of the message.
      {L"10 cm of snow", 0xC00000, L"10 cm of snow", 0x400000, true},
      {L"10 cm of snow|tonight", 0xC00000, L"10 cm of snow|tonight", 0x400000, true},
      {L"|Rain", 0xC00000, L"|Rain", kAll, true},
      {L"", 0xC00000, L"", kAll, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << std::hex << c.mask);
    DWORD flags = 0;
    EXPECT_EQ(std::wstring(SplitAlertFlags(c.text, &flags)), c.message) << c.text;
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(AlertMaskSelects(c.mask, flags), c.selected);
  }
  // The closing '|' must lie within the first 1000 characters.
  const std::wstring longNumber = std::wstring(999, L'0') + L"4|x";
  // 999 zeros and the 4 make 1000 digits, so the '|' is character 1001 and the whole text is taken
  // as the message. With 998 zeros it is character 1000, still within reach, and the number reads
  // as 4.
  DWORD flags = 0;
  EXPECT_EQ(std::wstring(SplitAlertFlags(longNumber.c_str(), &flags)), longNumber);
  EXPECT_EQ(flags, 0xC00000u);
  const std::wstring shorter = std::wstring(998, L'0') + L"4|x";
  EXPECT_EQ(std::wstring(SplitAlertFlags(shorter.c_str(), &flags)), L"x");
  EXPECT_EQ(flags, 4u);
}

TEST_F(AlertsTest, MessagesByIndexAndJoined) {
  CWeatherForecast* location = LoadFixture();
  // An index past the end joins the messages that are not empty with line breaks, and for alerts
  // -1 does so too; the empty alert 1 leaves no blank line.
  struct Case {
    bool user;
    int index;
    const wchar_t* text;
  } cases[] = {
      {false, 0, L"Gale warning"},
      {false, 1, L""},
      {false, 2, L"Flood watch"},
      {false, 3, L"Gale warning\nFlood watch"},
      {false, 5, L"Gale warning\nFlood watch"},
      {false, -1, L"Gale warning\nFlood watch"},
      {true, 3, L"Subscription ends soon"},
      {true, 15, L"Last slot"},
      {true, 16, L"Welcome\nSubscription ends soon\nLast slot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.user ? "user " : "alert ") << c.index);
    EXPECT_EQ(W(c.user ? location->GetUserMsg(c.index) : location->GetAlertMsg(c.index)), c.text);
  }
  // A location without any message.
  CWeatherForecast empty;
  empty.CityCode = L"NONE";
  EXPECT_EQ(W(empty.GetAlertMsg(9)), L"");
  EXPECT_EQ(W(empty.GetUserMsg(0)), L"");
}

TEST_F(AlertsTest, ForecastAlertExpiry) {
  // The expiry must lie after the clock's 12:00:00; at exactly that time the alert is already
  // over. An expired or unreadable expiry makes the read delete message and expiry together,
  // whereas a missing one gives no text but leaves the message stored.
  struct Case {
    const char* name;
    const wchar_t* expiry;  // null: none
    bool valid;
    bool deleted;
  } cases[] = {
      {"one minute ahead", L"2009/07/12 12:01:00", true, false},
      {"a day ahead", L"2009/07/13 12:00:00", true, false},
      {"now", L"2009/07/12 12:00:00", false, true},
      {"one hour ago", L"2009/07/12 11:00:00", false, true},
      {"unreadable", L"tomorrow", false, true},
      {"missing", nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto location = Loaded();
    Put(L"AlertForecastMsg", L"4194304|Snow");
    if (c.expiry) Put(L"AlertForecastMsgExpiryUTC", c.expiry);
    EXPECT_EQ(W(location->GetAlertForecastMsg(false, -1)), c.valid ? L"Snow" : L"");
    EXPECT_EQ(HasT(L"AlertForecastMsg"), !c.deleted);
    EXPECT_EQ(HasT(L"AlertForecastMsgExpiryUTC"), c.expiry != nullptr && !c.deleted);
    EXPECT_EQ(location->CheckAlertForecastMsgExpiry(), c.valid);
    // Storing an empty text removes both values. It also clears the registry for the next row; the
    // last row relies on it, as it needs a message without an expiry.
    location->SetAlertForecastMsg(L"");
    EXPECT_FALSE(HasT(L"AlertForecastMsg"));
    EXPECT_FALSE(HasT(L"AlertForecastMsgExpiryUTC"));
  }
}

TEST_F(AlertsTest, ForecastAlertMaskAndDates) {
  InstallDateWords();
  CWeatherForecast* location = LoadFixture();
  // With false the dates stay as written; true puts in the words. The repeated date vanishes but
  // the blanks around it stay, hence the two spaces before "morning". The mask 0x800000 gives
  // nothing because the fixture's alert does not carry that bit.
  EXPECT_EQ(W(location->GetAlertForecastMsg(false, -1)), L"Frost 12/07/2009 night, 12/07/2009 morning");
  EXPECT_EQ(W(location->GetAlertForecastMsg(true, -1)), L"Frost today night,  morning");
  EXPECT_EQ(W(location->GetAlertForecastMsg(true, 0x400000)), L"Frost today night,  morning");
  EXPECT_EQ(W(location->GetAlertForecastMsg(true, 0x800000)), L"");
  // A mask of 0 does not even look at the expiry.
  Put(L"AlertForecastMsgExpiryUTC", L"2009/07/12 11:00:00");
  // An alert an hour past its expiry would be deleted by a read that checks it, as
  // ForecastAlertExpiry shows, so the value still being there proves the early return.
  Put(L"AlertForecastMsg", L"x");
  CWeatherForecast t;
  t.CityCode = L"T";
  EXPECT_EQ(W(t.GetAlertForecastMsg(true, 0)), L"");
  EXPECT_TRUE(HasT(L"AlertForecastMsgExpiryUTC"));
}

TEST_F(AlertsTest, DateWords) {
  InstallDateWords();
  // A date that equals the one replaced before it is dropped, not repeated:
  // "13/07/200913/07/2009." becomes "tomorrow.". Only the previous date counts, so 12, 13, 12
  // gives all three words. Dates more than a day from today and cut-off ones such as "12/07/200"
  // stay as text.
  struct Case {
    const wchar_t* text;
    const wchar_t* result;
  } cases[] = {
      {L"Frost 12/07/2009 night, 12/07/2009 morning", L"Frost today night,  morning"},
      {L"From 11/07/2009 to 13/07/2009", L"From yesterday to tomorrow"},
      {L"12/07/2009 13/07/2009 12/07/2009", L"today tomorrow today"},
      {L"13/07/200913/07/2009.", L"tomorrow."},
      {L"Gale on 14/07/2009", L"Gale on 14/07/2009"},
      {L"12/07/200", L"12/07/200"},
      {L"", L""},
  };
  CWeatherForecast location;
  for (const Case& c : cases) EXPECT_EQ(W(location.ReplaceDateWords(c.text)), c.result) << c.text;
  EXPECT_EQ(W(location.ReplaceDateWords(nullptr)), L"");

  // The local date decides: at 23:30 UTC in a zone two hours ahead it is already the 13th.
  plat::SetClockForTesting(At(2009, 7, 12, 23, 30));
  // 23:30 UTC plus 120 minutes is 01:30 on the 13th, so the 12th has become yesterday.
  plat::SetTimeZoneForTesting(120);
  EXPECT_EQ(W(location.ReplaceDateWords(L"12/07/2009 13/07/2009 14/07/2009")), L"yesterday today tomorrow");
}

// Without a word the date stays; with no date text at all the text comes back unchanged.
TEST_F(AlertsTest, DateWordsMissingOrNoDateText) {
  CWeatherForecast location;
  EXPECT_EQ(W(location.ReplaceDateWords(L"Frost 12/07/2009 night")), L"Frost 12/07/2009 night");
  InstallDateWords();
  plat::SetUserDefaultLCIDForTesting(0x0477);  // a locale without a date format
  EXPECT_EQ(W(location.ReplaceDateWords(L"Frost 12/07/2009 night")), L"Frost 12/07/2009 night");
}

TEST_F(AlertsTest, StationAlerts) {
  CWeatherForecast* location = LoadFixture();
  // The fixture has four stations, so 4 is past the end and means all of them, as -1 does. That
  // form lists the stations in their order, not by time, puts report time and name before each
  // message, and sets time to the latest report listed: 11:50, although 10:50 stands after 11:20.
  // Station 1 is left out because its report is too old.
  struct Case {
    int station;
    int mask;
    const wchar_t* text;
    const wchar_t* time;  // null: left untouched
  } cases[] = {
      {0, -1, L"Thunderstorm", L"2009-07-12 11:20:00"},
      {0, 0x800000, L"Thunderstorm", L"2009-07-12 11:20:00"},
      {0, 0x400000, L"", nullptr},
      {0, 0, L"", nullptr},
      {1, -1, L"", nullptr},  // report older than ExpireCurrentConditions
      {2, -1, L"Freezing rain", L"2009-07-12 10:50:00"},
      {3, 0x400000, L"Low cloud", L"2009-07-12 11:50:00"},
      {-1, -1,
       L"11:20:London Heathrow: Thunderstorm\n10:50:London City: Freezing rain\n11:50:EGSS: Low cloud",
       L"2009-07-12 11:50:00"},
      {4, 0x800000, L"11:20:London Heathrow: Thunderstorm\n11:50:EGSS: Low cloud", L"2009-07-12 11:50:00"},
      {-1, 0x400000, L"10:50:London City: Freezing rain\n11:50:EGSS: Low cloud", L"2009-07-12 11:50:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "station " << c.station << " mask " << std::hex << c.mask);
    // A date no station has, so that an untouched time can be told from one that was set.
    SYSTEMTIME time = At(1999, 1, 1);
    EXPECT_EQ(W(location->GetAlertCurrentMsg(c.station, &time, c.mask)), c.text);
    EXPECT_EQ(Text(time), c.time ? c.time : L"1999-01-01 00:00:00");
    EXPECT_EQ(W(location->GetAlertCurrentMsg(c.station, nullptr, c.mask)), c.text);
  }
}

// The all-stations form asks for the location's state, which loads data not loaded yet.
TEST_F(AlertsTest, AllStationsLoadTheDataFirst) {
  ApplyFreshnessFixture("alerts.reg");
  LoadCityIDs();
  CWeatherForecast* location = g_Cities[0];
  ASSERT_FALSE(location->loaded);
  EXPECT_EQ(W(location->GetAlertCurrentMsg(-1, nullptr, 0x800000)),
            L"11:20:London Heathrow: Thunderstorm\n11:50:EGSS: Low cloud");
  EXPECT_TRUE(location->loaded);
}

TEST_F(AlertsTest, AllStationsNeedFreshCurrentConditions) {
  CWeatherForecast* location = LoadFixture();
  // Location data older than ExpireCurrentConditions: nothing, and no time.
  location->stamps[kStampCurrentConditions] = At(2009, 7, 12, 7, 0);
  SYSTEMTIME time = At(2009, 7, 12, 11, 0);
  EXPECT_EQ(W(location->GetAlertCurrentMsg(-1, &time, -1)), L"");
  // Unlike the single station form, which leaves time alone when it has nothing, this form zeroes
  // it.
  EXPECT_EQ(Text(time), L"0000-00-00 00:00:00");
  // The single station form does not look at the location's state.
  EXPECT_EQ(W(location->GetAlertCurrentMsg(0, nullptr, -1)), L"Thunderstorm");
  location->CurrentConditionsSource = 0;
  EXPECT_EQ(W(location->GetAlertCurrentMsg(-1, nullptr, -1)), L"");

  // Report times before 2007 never count as the latest one.
  location->CurrentConditionsSource = 1;
  location->stamps[kStampCurrentConditions] = At(2009, 7, 12, 11, 30);
  // Ten years in minutes. Without it the 2006 reports would be dropped as too old and the test
  // would not reach the rule on report years.
  g_updateOptions.ExpireCurrentConditions = 60 * 24 * 365 * 10;
  g_updateOptions.Other.UpdateRate = 60 * 24 * 365 * 10;
  location->stationRecords[0].time = At(2006, 12, 31, 23, 0);
  location->stationRecords[1].time = At(2006, 12, 31, 22, 0);
  location->stationRecords[2].time = At(2006, 12, 30, 22, 0);
  location->stationRecords[3].time = At(2006, 12, 29, 22, 0);
  time = At(2009, 1, 1);
  // The thunderstorm is still listed, but with no report from 2007 on the time comes back zero and
  // does not keep the 2009 date passed in.
  const std::wstring all = W(location->GetAlertCurrentMsg(-1, &time, 0x800000));
  EXPECT_NE(all.find(L"London Heathrow: Thunderstorm"), std::wstring::npos) << all;
  EXPECT_EQ(Text(time), L"0000-00-00 00:00:00");
}

}  // namespace
}  // namespace nbtest
