/*
 * Checks how notification events are parsed from registry values, loaded into the slots of
 * g_events, expired, chosen for display, captioned and deleted. The loading tests write values
 * named by a numeric id, call LoadNotificationEvents and compare the slots with the values still
 * in the registry. Slots, options and the shell remover are process-wide state, so the fixture
 * resets them around each test and puts a recording function in the remover's place. The last two
 * tests bring in a second thread to show what CNotificationEventsLock guards and how long a
 * deletion may keep readers waiting.
 */
#include "weatherdata/notification_event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/date_time.h"
#include "core/window_messages.h"
#include "events_test_support.h"
#include "platform/ipc/ipc.h"

namespace {

using nbtest::At;
using nbtest::FromNow;
using nbtest::Stamp14;

const wchar_t* const kEvents = kNotificationEventsKey;

// A notice in the form with kind.
std::wstring Notice(const SYSTEMTIME& event, const SYSTEMTIME& expiry, int kind,
                    const std::wstring& titleText, int a = 3, int b = 4, int c = 5, int d = 6) {
  // Seven colons stand before titleText, which may itself hold a title and a text parted by '|'.
  // Kind 1 with "A|first" gives the two times followed by 1:3:4:5:6:A|first.
  return Stamp14(event) + L":" + Stamp14(expiry) + L":" + std::to_wstring(kind) + L":" + std::to_wstring(a) +
         L":" + std::to_wstring(b) + L":" + std::to_wstring(c) + L":" + std::to_wstring(d) + L":" + titleText;
}

const SYSTEMTIME kNoExpiry{};

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Received> g_received;

// Registered window messages have ids from 0xC000 up, so the creation and destruction messages the
// system sends are handled but not recorded.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= 0xC000) g_received.push_back({message, wParam, lParam});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::vector<std::pair<CLSID, DWORD>> g_removed;
HRESULT RecordingRemover(const CLSID* clsid, DWORD id) {
  g_removed.emplace_back(*clsid, id);
  return S_OK;
}

class NotificationTest : public nbtest::EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    DestroyNotifications();
    g_NotificationOptions = kDefaultNotificationOptions;
    g_removed.clear();
    SetShellNotificationRemover(&RecordingRemover);
  }
  void TearDown() override {
    DestroyNotifications();
    SetShellNotificationRemover(nullptr);
    g_NotificationOptions = kDefaultNotificationOptions;
    EventsTest::TearDown();
  }
  static int Occupied() {
    CNotificationEventsLock lock;
    int n = 0;
    for (const auto& slot : g_events.slots) n += slot ? 1 : 0;
    return n;
  }
  // Keeps the position of each slot: an empty one becomes -1 and only the trailing empties are
  // trimmed. With slot 0 empty and 22 and 23 behind it the result is {-1, 22, 23}, so a test can
  // tell a deletion from a shift.
  static std::vector<int> Ids() {
    CNotificationEventsLock lock;
    std::vector<int> ids;
    for (const auto& slot : g_events.slots) ids.push_back(slot ? slot->id : -1);
    while (!ids.empty() && ids.back() == -1) ids.pop_back();
    return ids;
  }
};

TEST_F(NotificationTest, ParsesBothFormsAndSplitsTitleFromText) {
  struct Case {
    const char* what;
    std::wstring value;
    bool ok;
    const wchar_t* title;
    const wchar_t* text;
    int kind, a, b, c, d;
  };
  const std::wstring times = L"20090710183012:20090713000000:";
  // In the row with "Re: gale" the title starts after the seventh colon, so "Re" is lost and the
  // title keeps its leading blank. A failed parse is not always an empty one: "only a title"
  // returns false for want of a text but still fills the title and numbers, while the row with too
  // few numbers leaves kind, b, c and d at -1 and a at 0.
  const Case cases[] = {
      {"with kind", times + L"2:10:11:12:13:Storm|Gale warning", true, L"Storm", L"Gale warning", 2, 10, 11,
       12, 13},
      {"without kind", times + L"10:11:12:13:Storm|Gale warning", true, L"Storm", L"Gale warning", -1, 10, 11,
       12, 13},
      {"no bar", times + L"2:10:11:12:13:Gale warning", true, L"", L"Gale warning", 2, 10, 11, 12, 13},
      {"colons after the seventh stay", times + L"2:1:-1:-1:-1:At 10:30|Wind: 80 km/h", true, L"At 10:30",
       L"Wind: 80 km/h", 2, 1, -1, -1, -1},
      // Without kind the seventh ':' is the first one of the title.
      {"without kind, colon in title", times + L"1:2:3:4:Re: gale|text", true, L" gale", L"text", -1, 1, 2, 3,
       4},
      {"only a title", times + L"2:1:2:3:4:Storm|", false, L"Storm", L"", 2, 1, 2, 3, 4},
      {"too few numbers", times + L"1:2:3:Storm|Gale", false, L"", L"", -1, 0, -1, -1, -1},
      {"garbage", L"Storm warning", false, L"", L"", -1, 0, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(kEvents, L"5", c.value);
    CNotificationEvent event;
    EXPECT_EQ(event.Parse(5), c.ok);
    EXPECT_EQ(event.id, 5);
    EXPECT_STREQ(event.title, c.title);
    EXPECT_STREQ(event.text, c.text);
    EXPECT_EQ(event.kind, c.kind);
    EXPECT_EQ(event.a, c.a);
    EXPECT_EQ(event.b, c.b);
    EXPECT_EQ(event.c, c.c);
    EXPECT_EQ(event.d, c.d);
    if (c.ok) {
      EXPECT_TRUE(nbtest::SameTime(event.eventTime, At(2009, 7, 10, 18, 30, 12)));
      EXPECT_TRUE(nbtest::SameTime(event.expiryTime, At(2009, 7, 13)));
    }
  }
  CNotificationEvent missing;
  missing.title = L"old";
  EXPECT_FALSE(missing.Parse(77));
  EXPECT_TRUE(missing.title.IsEmpty());
}

TEST_F(NotificationTest, LoadSkipsNamesThatAreNotNumbersAndStopsAtANoticeThatDoesNotParse) {
  const SYSTEMTIME past = FromNow(-60);
  // The name "0" is skipped just like "news", as an id has to be a number other than zero. The
  // expected ids also rest on the values being enumerated in the order they are written here: 14
  // is lost only because the broken 13 comes before it.
  Put(kEvents, L"0", Notice(past, kNoExpiry, 1, L"zero|skipped"));
  Put(kEvents, L"news", Notice(past, kNoExpiry, 1, L"name|skipped"));
  Put(kEvents, L"11", Notice(past, kNoExpiry, 1, L"A|first"));
  Put(kEvents, L"12", Notice(past, kNoExpiry, 1, L"B|second"));
  Put(kEvents, L"13", L"broken");
  Put(kEvents, L"14", Notice(past, kNoExpiry, 1, L"C|after the broken one"));
  LoadNotificationEvents();
  EXPECT_EQ(Ids(), (std::vector<int>{11, 12}));
  // Nothing was expired, so nothing was deleted.
  EXPECT_TRUE(Has(kEvents, L"13"));
  EXPECT_TRUE(Has(kEvents, L"14"));

  // A reload starts from empty slots.
  RegDeleteValueHKCU(kEvents, L"13");
  LoadNotificationEvents();
  EXPECT_EQ(Ids(), (std::vector<int>{11, 12, 14}));

  // A name too long for the 260-character buffer ends the enumeration; one character less fits
  // (and, read as a number, names the value "16").
  Put(kEvents, std::wstring(257, L'0') + L"16", L"never read itself");
  // With its terminator a name of 257 + 2 = 259 characters fills the 260-character buffer exactly,
  // and 258 + 2 = 260 needs one more. The load ends at the longer name, so 15 and 16 are not
  // reached under their own names; 16 still appears because the long name before it reads as 16
  // and the value is looked up by that number.
  Put(kEvents, std::wstring(258, L'0') + L"15", L"too long");
  Put(kEvents, L"16", Notice(past, kNoExpiry, 1, L"D|read through the long name"));
  Put(kEvents, L"15", Notice(past, kNoExpiry, 1, L"E|after the name that is too long"));
  LoadNotificationEvents();
  EXPECT_EQ(Ids(), (std::vector<int>{11, 12, 14, 16}));
}

TEST_F(NotificationTest, LoadKeepsAtMostTwentyAndLeavesTheRestInTheRegistry) {
  for (int id = 1; id <= 25; ++id)
    Put(kEvents, std::to_wstring(id), Notice(FromNow(-id), kNoExpiry, 1, L"T|x"));
  LoadNotificationEvents();
  std::vector<int> expected;
  // The slots fill in the order written, so ids 1 to 20 are taken and 21 to 25 stay as values
  // only; running out of slots must not delete them.
  for (int id = 1; id <= kMaxNotificationEvents; ++id) expected.push_back(id);
  EXPECT_EQ(Ids(), expected);
  EXPECT_TRUE(Has(kEvents, L"25"));
}

TEST_F(NotificationTest, LoadWithoutTheEventsKeyLeavesTheSlotsEmpty) {
  Put(kEvents, L"3", Notice(FromNow(-5), kNoExpiry, 1, L"T|x"));
  LoadNotificationEvents();
  ASSERT_EQ(Occupied(), 1);
  RegDeleteKeyW(HKEY_CURRENT_USER, kEvents);
  LoadNotificationEvents();
  EXPECT_EQ(Occupied(), 0);
  EXPECT_EQ(GetEventToShow(), nullptr);
}

TEST_F(NotificationTest, ExpiredEventsAreDeletedWithTheirValuesAndTheChangeIsBroadcast) {
  ResetNimbrelMessagesForTest();
  WNDCLASSW wc{};
  wc.lpfnWndProc = &RecordingProc;
  wc.lpszClassName = L"NbEventsTest";
  RegisterClassW(&wc);
  HWND window =
      CreateWindowExW(0, L"NbEventsTest", L"events", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Only this window's messages: the platform's own windows are not painted here.
  auto drain = [&window] {
    g_received.clear();
    MSG msg{};
    while (window && PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  };
  auto alertUpdates = [] {
    int n = 0;
    for (const Received& r : g_received) {
      if (r.message == m_NB_Msg_NotifyAlertsHaveBeenUpdated && r.wParam == 0 && r.lParam == 0) ++n;
    }
    return n;
  };

  Put(kEvents, L"21", Notice(FromNow(-120), FromNow(-1), 1, L"Old|expired a minute ago"));
  Put(kEvents, L"22", Notice(FromNow(-120), FromNow(60), 1, L"New|expires in an hour"));
  Put(kEvents, L"23", Notice(FromNow(-120), kNoExpiry, 1, L"Always|never expires"));
  LoadNotificationEvents();
  // The load itself runs the expiry: 21 loses both its slot and its value, 22 and 23 do not move
  // up, and one broadcast goes out.
  EXPECT_EQ(Ids(), (std::vector<int>{-1, 22, 23}));
  EXPECT_FALSE(Has(kEvents, L"21"));
  EXPECT_TRUE(Has(kEvents, L"22"));
  drain();
  EXPECT_NE(m_NB_Msg_NotifyAlertsHaveBeenUpdated, 0u);
  EXPECT_EQ(alertUpdates(), 1);

  // Nothing expired: no broadcast.
  ExpireEvents();
  drain();
  EXPECT_EQ(alertUpdates(), 0);

  // Exactly at the expiry time the notice still stands; a second later it goes.
  plat::SetClockForTesting(FromNow(60));
  ExpireEvents();
  EXPECT_EQ(Ids(), (std::vector<int>{-1, 22, 23}));
  SYSTEMTIME later = FromNow(60);
  later.wSecond = 1;
  plat::SetClockForTesting(later);
  ExpireEvents();
  EXPECT_EQ(Ids(), (std::vector<int>{-1, -1, 23}));
  EXPECT_FALSE(Has(kEvents, L"22"));
  drain();
  EXPECT_EQ(alertUpdates(), 1);
  DestroyWindow(window);
}

TEST_F(NotificationTest, EventToShowPrefersTheLatestExpiryThenTheLatestPastEvent) {
  struct Notice_ {
    int id;
    int eventMinutes;   // from now
    int expiryMinutes;  // from now; 0: no expiry
  };
  struct Case {
    const char* what;
    std::vector<Notice_> notices;
    int shown;  // id, 0 for none
    std::vector<int> left;
  };
  // A notice with an expiry still ahead comes before those without one, even when its own event
  // lies in the future: {2, 120, 60} wins over an event a minute ago. Among expiries only a later
  // one replaces the current choice, so 60 against 60 keeps id 1. Without expiries the latest
  // event that has already happened is taken.
  const Case cases[] = {
      {"expiring in 1 h and 5 h", {{1, -10, 60}, {2, -10, 300}}, 2, {1, 2}},
      {"an expiring notice beats a newer past one", {{1, -1, 0}, {2, 120, 60}}, 2, {1, 2}},
      {"equal expiries keep the first", {{1, -10, 60}, {2, -5, 60}}, 1, {1, 2}},
      {"past events 2 h and 10 h ago", {{1, -600, 0}, {2, -120, 0}}, 2, {1, 2}},
      {"a future event without expiry is not shown", {{1, 30, 0}}, 0, {1}},
      {"expired a minute ago: deleted, the past event shown", {{1, -600, -1}, {2, -120, 0}}, 2, {-1, 2}},
      {"undated and unexpiring", {{1, 0, 0}}, 0, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteKeyW(HKEY_CURRENT_USER, kEvents);
    DestroyNotifications();
    {
      CNotificationEventsLock lock;
      size_t slot = 0;
      for (const Notice_& n : c.notices) {
        auto event = std::make_unique<CNotificationEvent>();
        event->id = n.id;
        event->text = L"text";
        if (n.eventMinutes != 0) event->eventTime = FromNow(n.eventMinutes);
        if (n.expiryMinutes != 0) event->expiryTime = FromNow(n.expiryMinutes);
        Put(kEvents, std::to_wstring(n.id), L"value");
        g_events.slots[slot++] = std::move(event);
      }
    }
    {
      // GetEventToShow returns a pointer to an event the slot owns, so the lock is held for as
      // long as the pointer is used. CopyEventToShow fills the caller's own object, which can be
      // read after the lock is gone.
      CNotificationEventsLock lock;
      const CNotificationEvent* shown = GetEventToShow();
      EXPECT_EQ(shown ? shown->id : 0, c.shown);
    }
    CNotificationEvent copy;
    EXPECT_EQ(CopyEventToShow(&copy), c.shown != 0);
    if (c.shown != 0) {
      EXPECT_EQ(copy.id, c.shown);
    }
    // No load ran in this test, so an emptied slot shows that picking a notice deletes the expired
    // ones first.
    EXPECT_EQ(Ids(), c.left);
    for (const Notice_& n : c.notices) {
      const bool kept = std::find(c.left.begin(), c.left.end(), n.id) != c.left.end();
      EXPECT_EQ(Has(kEvents, std::to_wstring(n.id)), kept) << n.id;
    }
  }
}

TEST_F(NotificationTest, DeleteEmptiesTheSlotAndRemovesTheValue) {
  Put(kEvents, L"31", Notice(FromNow(-5), kNoExpiry, 1, L"A|x"));
  Put(kEvents, L"32", Notice(FromNow(-5), kNoExpiry, 1, L"B|y"));
  LoadNotificationEvents();
  ASSERT_EQ(Ids(), (std::vector<int>{31, 32}));

  for (int bad : {-1, 2, kMaxNotificationEvents, 1000})
    EXPECT_FALSE(DeleteEventByIndex(g_events, bad)) << bad;
  EXPECT_TRUE(DeleteEventByIndex(g_events, 0));
  EXPECT_FALSE(DeleteEventByIndex(g_events, 0));
  EXPECT_EQ(Ids(), (std::vector<int>{-1, 32}));
  EXPECT_FALSE(Has(kEvents, L"31"));
  EXPECT_TRUE(Has(kEvents, L"32"));
  // Without the shell bit the shell is left alone.
  EXPECT_TRUE(g_removed.empty());

  EXPECT_FALSE(DeleteEventById(31));
  // With the shell bit set, deleting 32 also calls the remover once, with the notice's id. The
  // earlier deletion of 31 ran without the bit and left no entry.
  g_NotificationOptions = kDefaultNotificationOptions | kNotificationShellBit;
  EXPECT_TRUE(DeleteEventById(32));
  EXPECT_EQ(Occupied(), 0);
  EXPECT_FALSE(Has(kEvents, L"32"));
  ASSERT_EQ(g_removed.size(), 1u);
  EXPECT_EQ(g_removed[0].second, 32u);
  const CLSID expected = {0x2168A8A2, 0x2BA4, 0x4560, {0x9A, 0xCC, 0x39, 0xC3, 0xAF, 0x5B, 0x9E, 0xE3}};
  EXPECT_TRUE(g_removed[0].first == expected);

  // A notice without id has no value to delete; another value survives.
  Put(kEvents, L"0", L"kept");
  {
    CNotificationEventsLock lock;
    g_events.slots[3] = std::make_unique<CNotificationEvent>();
  }
  EXPECT_TRUE(DeleteEventByIndex(g_events, 3));
  EXPECT_TRUE(Has(kEvents, L"0"));
}

TEST_F(NotificationTest, CaptionCarriesTheDateOnlyForDatedKinds) {
  CNotificationEvent event;
  event.title = L"Storm";
  event.eventTime = At(2009, 7, 10, 18, 30, 0);
  wchar_t when[128] = {};
  FormatUtcDateTime(&event.eventTime, when, 128, 9);
  ASSERT_NE(when[0], L'\0');
  struct Case {
    int kind;
    int year;
    bool dated;
  };
  // Kinds 1 and -1 take the date, 7 and 8 do not, and the year has to be 2008 or later: 2007 and
  // an unset year of 0 give the bare title.
  const Case cases[] = {{1, 2009, true},  {-1, 2008, true}, {7, 2009, false},
                        {8, 2009, false}, {1, 2007, false}, {1, 0, false}};
  for (const Case& c : cases) {
    event.kind = c.kind;
    event.eventTime.wYear = static_cast<WORD>(c.year);
    if (c.year == 2009) {
      const std::wstring expected = c.dated ? std::wstring(when) + L": Storm" : L"Storm";
      EXPECT_EQ(std::wstring(GetEventCaption(&event)), expected) << c.kind;
    } else {
      EXPECT_EQ(GetEventCaption(&event).Compare(L"Storm") == 0, !c.dated) << c.kind << " " << c.year;
    }
  }
  EXPECT_TRUE(GetEventCaption(nullptr).IsEmpty());
}

TEST_F(NotificationTest, OptionsDefaultIsWrittenAndTheShellBitIsClearedInMemoryAndStore) {
  struct Case {
    bool stored;
    DWORD value;
    DWORD expected;
  };
  // Clearing 0x100 turns 0x1010E into 0x1000E and 0x105 into 0x5, while 0x5 passes unchanged. A
  // missing value is written with the default, so all rows end with the store equal to memory.
  const Case cases[] = {{false, 0, kDefaultNotificationOptions},
                        {true, 0x1010E, 0x1000E},
                        {true, 0x105, 0x5},
                        {true, 0x5, 0x5}};
  for (const Case& c : cases) {
    RegDeleteKeyW(HKEY_CURRENT_USER, kNotificationsKey);
    if (c.stored) {
      ASSERT_TRUE(RegCreateWriteDword(kNotificationsKey, L"Options", c.value));
    }
    g_NotificationOptions = 0xFFFFFFFF;
    LoadNotificationOptions();
    EXPECT_EQ(g_NotificationOptions.load(), c.expected) << c.value;
    DWORD stored = 0;
    ASSERT_TRUE(RegReadDword(HKEY_CURRENT_USER, kNotificationsKey, L"Options", &stored));
    EXPECT_EQ(stored, c.expected) << c.value;
  }
}

TEST_F(NotificationTest, FixtureStoreLoads) {
  ApplyEventsFixture("notifications.reg");
  LoadNotificationOptions();
  EXPECT_EQ(g_NotificationOptions.load(), 0x1000Eu);
  LoadNotificationEvents();
  // 102 expired at 2009-07-12 11:00; 105 cannot be parsed, so 106 stays out.
  EXPECT_EQ(Ids(), (std::vector<int>{101, -1, 103, 104}));
  EXPECT_FALSE(Has(kEvents, L"102"));
  CNotificationEvent shown;
  ASSERT_TRUE(CopyEventToShow(&shown));
  EXPECT_EQ(shown.id, 103);
  EXPECT_STREQ(shown.title, L"Gale");
  EXPECT_STREQ(shown.text, L"Severe gale warning until Monday");
  CNotificationEvent byId;
  ASSERT_TRUE(CopyEventById(104, &byId));
  EXPECT_EQ(byId.kind, -1);
  EXPECT_STREQ(GetEventCaption(&byId), L"Update available");
}

// The data worker reloads while the UI thread picks and reads: every access goes through the lock.
TEST_F(NotificationTest, ReloadingWhileReading) {
  // Id 8 has the latest expiry, 80 minutes ahead. A reader that caught a reload halfway would pick
  // a lower id, for example 5 after five notices, so any notice returned must be 8; finding no
  // notice at all is let pass.
  for (int id = 1; id <= 8; ++id)
    Put(kEvents, std::to_wstring(id), Notice(FromNow(-id), FromNow(id * 10), 1, L"T|x"));
  LoadNotificationEvents();
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    for (int i = 0; i < 40; ++i) LoadNotificationEvents();
    stop = true;
  });
  int reads = 0;
  while (!stop) {
    CNotificationEvent copy;
    if (CopyEventToShow(&copy)) {
      EXPECT_EQ(copy.id, 8);
      EXPECT_STREQ(copy.title, L"T");
      EXPECT_STREQ(copy.text, L"x");
    }
    ++reads;
  }
  worker.join();
  EXPECT_GT(reads, 0);
}

// What a reader on another thread could do while a deletion was in its pauses.
std::atomic<bool> g_readerDone{false};
bool g_readerDoneInPause = false;
std::atomic<int> g_readerShown{0};
bool g_readerStarted = false;
std::thread g_reader;
// Runs inside the deletion. The first call starts the reader and waits up to 200 * 10 ms = 2 s for
// it; the other calls return at once, so ten expired notices do not add ten waits.
HRESULT ReadingRemover(const CLSID*, DWORD) {
  if (!g_readerStarted) {
    g_readerStarted = true;
    g_reader = std::thread([] {
      CNotificationEvent copy;
      g_readerShown = CopyEventToShow(&copy) ? copy.id : -1;
      g_readerDone = true;
    });
    // The deletion stays in its pauses until the reader is through, or long enough to tell that
    // the lock keeps it out.
    for (int i = 0; i < 200 && !g_readerDone; ++i) Sleep(10);
    // Taken before the return: once the deletion goes on, the reader finishes in either case and
    // g_readerDone no longer tells whether it had to wait.
    g_readerDoneInPause = g_readerDone;
  }
  return S_OK;
}

TEST_F(NotificationTest, ExpiringEventsDoNotHoldReadersThroughTheirPauses) {
  for (int id = 1; id <= 10; ++id)
    Put(kEvents, std::to_wstring(id), Notice(FromNow(-90), FromNow(-1), 1, L"T|x"));
  Put(kEvents, L"50", Notice(FromNow(-5), FromNow(60), 1, L"Live|still on"));
  // Without the shell bit the deletions would not call ReadingRemover, and no reader would start.
  g_NotificationOptions = kDefaultNotificationOptions | kNotificationShellBit;
  g_readerDone = false;
  g_readerDoneInPause = false;
  g_readerShown = 0;
  g_readerStarted = false;
  SetShellNotificationRemover(&ReadingRemover);
  LoadNotificationEvents();
  // Has to stop the test here, since joining a thread that was not started throws.
  ASSERT_TRUE(g_readerStarted);
  g_reader.join();
  EXPECT_TRUE(g_readerDoneInPause) << "the reader had to wait for the deletion";
  // The reader must be shown 50 even while expired notices are still being deleted, so those no
  // longer count for the choice.
  EXPECT_EQ(g_readerShown.load(), 50);
  EXPECT_EQ(Ids(), (std::vector<int>{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 50}));
  for (int id = 1; id <= 10; ++id) EXPECT_FALSE(Has(kEvents, std::to_wstring(id))) << id;
}

}  // namespace
