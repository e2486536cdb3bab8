/*
 * Tests the queued debug log: Add stamps a line and puts it in a ring, a writer moves queued lines
 * to a UTF-16 file, and Flush waits up to a time limit for that to finish. A file must therefore
 * be read only after a successful Flush or a Shutdown. The fixture freezes clock and time zone so
 * that whole lines can be compared, and the load test goes back to the real clock and checks the
 * shape of the stamp instead.
 */
#include "core/debug_log.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipc/thread.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wformat.h"
#include "services_fixture.h"

namespace {

constexpr DWORD kFlushMs = 10000;

class DebugLogTest : public nbtest::DeviceRootTest {
 protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    // Saturday, 11 July 2009, 02:35:07; the third field is the weekday. With a zone offset of 0
    // this is also the local time that Prefix expects.
    SYSTEMTIME utc{2009, 7, 6, 11, 2, 35, 7, 0};
    plat::SetClockForTesting(utc);
    plat::SetTimeZoneForTesting(0);
  }
  void TearDown() override {
    plat::ResetClockForTesting();
    plat::ResetTimeZoneForTesting();
    DeviceRootTest::TearDown();
  }

  // The log file's text after the byte-order mark; fails the test when the mark is missing.
  std::wstring ReadLog(const std::wstring& devicePath) const {
    std::vector<std::uint8_t> bytes = ReadFile(devicePath);
    bool bom = false;
    std::wstring text = plat::Utf16LeToWide(bytes.data(), bytes.size(), &bom);
    EXPECT_TRUE(bom) << "no byte-order mark";
    return text;
  }

  // Splits at line feeds and keeps an unfinished last line: "a\nb" gives two entries, "a\n" one,
  // and an empty text none.
  static std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == L'\n') {
        lines.push_back(text.substr(start, i - start));
        start = i + 1;
      }
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
  }

  // Holds the id of the thread running the test, which is also the one calling Add. A stamp made
  // on another thread would not match.
  static std::wstring Prefix() {
    return plat::FormatString(L"0x%08X:0x%08X 2009/07/11 02:35:07: ", GetCurrentProcessId(),
                              GetCurrentThreadId());
  }
};

TEST_F(DebugLogTest, SetPathJoinsFolderAndFileName) {
  struct Case {
    const wchar_t* folder;
    const wchar_t* path;
  };
  // Null, empty and a lone backslash all mean the root, and a trailing backslash on the folder is
  // not doubled.
  const Case cases[] = {
      {nullptr, L"\\t.txt"},           {L"", L"\\t.txt"}, {L"\\", L"\\t.txt"}, {L"\\logs", L"\\logs\\t.txt"},
      {L"\\logs\\", L"\\logs\\t.txt"},
  };
  CDebugLog log(L"t.txt");
  for (const Case& c : cases) {
    log.SetPath(c.folder);
    EXPECT_EQ(log.GetPath(), c.path) << (c.folder ? c.folder : L"(null)");
  }
}

TEST_F(DebugLogTest, FileNameFollowsTheProgramProfile) {
  EXPECT_EQ(CDebugLog().GetPath(), L"\\NB_BX.txt");
  // The second log is constructed after the switch, so it takes its file name from the new
  // profile.
  SetCoreProfile(CoreProgram::NbWake);
  EXPECT_EQ(CDebugLog().GetPath(), L"\\NB_nbwake.txt");
}

TEST_F(DebugLogTest, WritesStampedLinesAsUtf16WithByteOrderMark) {
  CDebugLog log(L"t.txt");
  log.Add(L"first");
  // The euro sign does not fit in one byte, so a narrow write would damage this line.
  log.Add(L"zweite \x00FC\x20AC");
  ASSERT_TRUE(log.Flush(kFlushMs));
  std::vector<std::uint8_t> bytes = ReadFile(L"\\t.txt");
  ASSERT_GE(bytes.size(), 2u);
  // FF FE is the byte-order mark of little-endian UTF-16.
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFE);
  const std::wstring expected = Prefix() + L"first\n" + Prefix() + L"zweite \x00FC\x20AC\n";
  EXPECT_EQ(ReadLog(L"\\t.txt"), expected);
  EXPECT_EQ(std::wstring(ReadLog(L"\\t.txt")).find(L'\r'), std::wstring::npos);
}

TEST_F(DebugLogTest, AppendsToAnExistingFileWithoutRecreatingIt) {
  const std::vector<std::uint8_t> old = plat::WideToUtf16Le(L"old line\n", true);
  WriteFile(L"\\t.txt", old);
  CDebugLog log(L"t.txt");
  log.Add(L"new");
  ASSERT_TRUE(log.Flush(kFlushMs));
  // A second mark written on append would end up between the old and the new text and break this
  // comparison.
  EXPECT_EQ(ReadLog(L"\\t.txt"), L"old line\n" + Prefix() + L"new\n");
}

TEST_F(DebugLogTest, RotatesToBakOnlyAboveTheLimit) {
  // A file of exactly the limit is kept; one byte more and the next pass rotates it.
  const std::vector<std::uint8_t> exact = plat::WideToUtf16Le(std::wstring(49, L'a'), true);  // 100 bytes
  WriteFile(L"\\t.txt", exact);
  WriteFile(L"\\t.txt.bak", plat::WideToUtf16Le(L"older copy", true));
  CDebugLog log(L"t.txt");
  log.SetMaxSize(100);
  log.Add(L"kept");
  ASSERT_TRUE(log.Flush(kFlushMs));
  // The size is checked before writing: 100 is not above 100, so the line is appended. It adds 43
  // + 5 = 48 characters, or 96 bytes, which leaves the file at 196.
  EXPECT_EQ(ReadLog(L"\\t.txt"), std::wstring(49, L'a') + Prefix() + L"kept\n");
  EXPECT_EQ(ReadLog(L"\\t.txt.bak"), L"older copy");

  // Needs the Flush above, so that this line is written in a pass of its own. That pass finds 196
  // bytes, moves the file over the older .bak and starts a new one.
  log.Add(L"after rotation");
  ASSERT_TRUE(log.Flush(kFlushMs));
  EXPECT_EQ(ReadLog(L"\\t.txt.bak"), std::wstring(49, L'a') + Prefix() + L"kept\n");
  EXPECT_EQ(ReadLog(L"\\t.txt"), Prefix() + L"after rotation\n");
}

TEST_F(DebugLogTest, LinesWaitWhileTheFileCannotBeOpened) {
  CDebugLog log(L"t.txt");
  log.SetPath(L"\\missing");
  for (int i = 0; i < 150; ++i) log.Add(plat::FormatString(L"line %d", i).c_str());
  // A short limit, because this wait is expected to run out: the folder does not exist yet.
  EXPECT_FALSE(log.Flush(300));
  // The full ring gave way one line at a time: the oldest 50 are gone, the newest 100 kept.
  EXPECT_EQ(log.GetDroppedCount(), 50u);
  // Once the folder is there, the waiting lines go out without being added again.
  MakeFolder(L"\\missing");
  ASSERT_TRUE(log.Flush(kFlushMs));
  std::vector<std::wstring> lines = Lines(ReadLog(L"\\missing\\t.txt"));
  ASSERT_EQ(lines.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(lines[i], Prefix() + plat::FormatString(L"line %d", i + 50));
}

TEST_F(DebugLogTest, ShutdownWritesWhatIsStillQueued) {
  CDebugLog log(L"t.txt");
  for (int i = 0; i < 60; ++i) log.Add(plat::FormatString(L"line %d", i).c_str());
  // Shutdown has to drain the queue itself, as no Flush came before. 60 lines fit in the ring of
  // 100, so none may be missing.
  log.Shutdown();
  EXPECT_EQ(Lines(ReadLog(L"\\t.txt")).size(), 60u);
  // A line after the shutdown starts the writer again.
  log.Add(L"later");
  ASSERT_TRUE(log.Flush(kFlushMs));
  EXPECT_EQ(Lines(ReadLog(L"\\t.txt")).back(), Prefix() + L"later");
}

// Two ids of 10 characters, a date of 10 and a time of 8, plus the colon between the ids, two
// spaces and the closing ": ", make 43.
constexpr size_t kPrefixChars = 43;

// Compares against a pattern in which H stands for a hex digit, D for a decimal digit and other
// characters for themselves. A line shorter than the pattern fails before it is indexed.
bool IsStampPrefix(const std::wstring& line) {
  const std::wstring shape = L"0xHHHHHHHH:0xHHHHHHHH DDDD/DD/DD DD:DD:DD: ";
  if (line.size() < shape.size()) return false;
  for (size_t k = 0; k < shape.size(); ++k) {
    const wchar_t c = line[k];
    if (shape[k] == L'H' ? !std::iswxdigit(c) : shape[k] == L'D' ? !std::iswdigit(c) : c != shape[k])
      return false;
  }
  return true;
}

// The text depends only on thread and line number, and its tail varies from 40 to 89 characters,
// so a cut or mixed line no longer matches.
std::wstring LoadLine(int t, int i) {
  return plat::FormatString(L"thread %d line %d %s", t, i, std::wstring(40 + i % 50, L'x').c_str());
}

TEST_F(DebugLogTest, ThreeThreadsUnderLoadLoseAndTearNoLine) {
  // The clock runs during the load, so stamps differ and Prefix cannot be used.
  plat::ResetClockForTesting();
  CDebugLog log(L"t.txt");
  // Far above what 1800 lines take, so no rotation splits the output over two files.
  log.SetMaxSize(1u << 30);
  constexpr int kThreads = 3;
  constexpr int kPerThread = 600;
  // Each thread waits after 30 lines, so at most 3 * 30 = 90 are queued at once, below the 100 the
  // ring holds.
  constexpr int kBatch = 30;  // three batches always fit in the ring
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&log, t] {
      for (int i = 0; i < kPerThread; ++i) {
        log.Add(LoadLine(t, i).c_str());
        if (i % kBatch == kBatch - 1) log.Flush(kFlushMs);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_TRUE(log.Flush(kFlushMs));
  EXPECT_EQ(log.GetDroppedCount(), 0u);

  // The next line number expected from each thread. Threads may interleave freely, but each one's
  // own lines must stay in order.
  int next[kThreads] = {};
  const std::vector<std::wstring> lines = Lines(ReadLog(L"\\t.txt"));
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kPerThread));
  for (const std::wstring& line : lines) {
    // "0x%08X:0x%08X yyyy/mm/dd hh:mm:ss: " then the text, rebuilt exactly from its numbers.
    ASSERT_TRUE(IsStampPrefix(line)) << "torn line";
    int t = -1;
    int i = -1;
    ASSERT_EQ(plat::ScanW(line.c_str() + kPrefixChars, L"thread %d line %d", &t, &i), 2);
    // Must hold before t is used as an index into next.
    ASSERT_TRUE(t >= 0 && t < kThreads);
    EXPECT_EQ(line.substr(kPrefixChars), LoadLine(t, i)) << "torn line";
    EXPECT_EQ(i, next[t]++) << "thread " << t << " out of order";
  }
}

TEST_F(DebugLogTest, LogFollowsTheDebugOptionAndNeverOverflows) {
  g_debugLog.SetPath(L"\\");
  ASSERT_TRUE(g_debugLog.Flush(kFlushMs));
  g_options.Debug = false;
  Log(L"silent %d", 1);
  ASSERT_TRUE(g_debugLog.Flush(kFlushMs));
  // With the option off, not even an empty file may appear.
  EXPECT_FALSE(std::filesystem::exists(Host(L"\\NB_BX.txt")));

  g_options.Debug = true;
  const std::wstring longText(5000, L'y');  // far past the 2048-character buffer
  Log(L"long %s end", longText.c_str());
  ASSERT_TRUE(g_debugLog.Flush(kFlushMs));
  EXPECT_EQ(ReadLog(L"\\NB_BX.txt"), Prefix() + L"long " + longText + L" end\n");

  // The stub logs whatever the option says.
  g_options.Debug = false;
  SetCoreProfile(CoreProgram::NbWake);
  // Set again after the profile change, so that the path is rebuilt with the other file name.
  g_debugLog.SetPath(L"\\");
  Log(L"stub line");
  ASSERT_TRUE(g_debugLog.Flush(kFlushMs));
  EXPECT_EQ(ReadLog(L"\\NB_nbwake.txt"), Prefix() + L"stub line\n");
}

}  // namespace
