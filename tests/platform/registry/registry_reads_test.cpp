// Reads that another process's writes run into: a key read in one statement, a read pass held
// across several keys, and this process's own writes inside a pass. The writers are forked
// children with connections of their own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/registry.h"
#include "tests/support/child_processes.h"
#include "tests/support/registry_root_test.h"

namespace {

using nbtest::RegistryRootTest;

constexpr int kValues = 40;
const wchar_t* const kLocation = L"SOFTWARE\\QORV\\Nimbrel\\LOC1";
const wchar_t* const kMap = L"SOFTWARE\\QORV\\Nimbrel\\LOC1\\Map0";

std::wstring Name(int i) { return L"WD" + std::to_wstring(i); }

LONG PutDword(HKEY key, const wchar_t* name, DWORD value) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

bool SetDword(HKEY key, const wchar_t* name, DWORD value) {
  return PutDword(key, name, value) == ERROR_SUCCESS;
}

// The DWORD "v" of a key (0 when it does not read).
DWORD ReadV(HKEY key) {
  DWORD value = 0, size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(key, L"v", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  return value;
}

// A key of HKCU made with v = 1.
HKEY MakeKeyWithV(const wchar_t* path) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_TRUE(SetDword(key, L"v", 1));
  return key;
}

bool SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// One generation of a location as the updater writes it: every value of the location key and
// the map key's frame count in one transaction.
bool WriteGeneration(DWORD generation) {
  plat::RegistryTransaction transaction;
  HKEY location = nullptr, map = nullptr;
  bool ok = RegCreateKeyExW(HKEY_CURRENT_USER, kLocation, 0, nullptr, 0, KEY_WRITE, nullptr, &location,
                            nullptr) == ERROR_SUCCESS &&
            RegCreateKeyExW(HKEY_CURRENT_USER, kMap, 0, nullptr, 0, KEY_WRITE, nullptr, &map, nullptr) ==
                ERROR_SUCCESS;
  for (int i = 0; ok && i < kValues; ++i) {
    ok = i % 2 ? SetText(location, Name(i).c_str(), std::to_wstring(generation) + L"|12.5|Partly cloudy")
               : SetDword(location, Name(i).c_str(), generation);
  }
  ok = ok && SetDword(map, L"AnimateCurrent", generation);
  RegCloseKey(location);
  RegCloseKey(map);
  return ok && transaction.Commit() == ERROR_SUCCESS;
}

// Writes generation after generation, from first on, until killed.
int WriteForever(int first) {
  for (auto g = static_cast<DWORD>(first);; ++g) {
    if (!WriteGeneration(g)) return 1;
  }
}

// The generation every value of the location key shows, -1 when they differ, -2 when a read
// failed; with the map key's value too when withMap.
long ReadGeneration(bool withMap) {
  HKEY location = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kLocation, 0, KEY_READ, &location) != ERROR_SUCCESS) return -2;
  std::set<DWORD> seen;
  for (int i = 0; i < kValues; ++i) {
    wchar_t text[64] = {};
    DWORD type = 0, size = sizeof text;
    if (RegQueryValueExW(location, Name(i).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
        ERROR_SUCCESS)
      return -2;
    DWORD number = 0;
    std::memcpy(&number, text, sizeof number);
    seen.insert(type == REG_DWORD ? number : static_cast<DWORD>(std::wcstoul(text, nullptr, 10)));
  }
  RegCloseKey(location);
  if (withMap) {
    HKEY map = nullptr;
    DWORD frames = 0, size = sizeof frames;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kMap, 0, KEY_READ, &map) != ERROR_SUCCESS ||
        RegQueryValueExW(map, L"AnimateCurrent", nullptr, nullptr, reinterpret_cast<BYTE*>(&frames), &size) !=
            ERROR_SUCCESS)
      return -2;
    RegCloseKey(map);
    seen.insert(frames);
  }
  return seen.size() == 1 ? static_cast<long>(*seen.begin()) : -1;
}

class ReadsWhileWritingTest : public RegistryRootTest {
 protected:
  void SetUp() override {
    RegistryRootTest::SetUp();
    ASSERT_TRUE(WriteGeneration(1));
    writer_ = std::make_unique<nbtest::ForkedChild>(WriteForever, 2);
    ASSERT_TRUE(writer_->Started());
  }
  void TearDown() override {
    writer_.reset();
    RegistryRootTest::TearDown();
  }
  std::unique_ptr<nbtest::ForkedChild> writer_;
};

// In a pass the values of the location key and its map key all come from one write, and a
// second look inside the same pass sees the same generation however long the writer has gone on
// meanwhile. Between passes the reads move on with the writer.
TEST_F(ReadsWhileWritingTest, ALocationWrittenInOneTransactionIsReadWhole) {
  std::set<long> generations;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  int reads = 0;
  while (std::chrono::steady_clock::now() < until || generations.size() < 3) {
    // Outside a pass every value is read as it is at its own read.
    ASSERT_NE(ReadGeneration(false), -2) << "read " << reads;
    {
      plat::RegistryReadPass pass;
      const long first = ReadGeneration(true);
      ASSERT_GT(first, 0) << "the location and its map from two writes, read " << reads;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      EXPECT_EQ(ReadGeneration(true), first) << "a pass sees one state of the store";
      generations.insert(first);
    }
    ++reads;
    ASSERT_LT(reads, 100000) << "the writer never moved on";
  }
  EXPECT_GE(generations.size(), 3u);
}

// A snapshot is one state from its start to its end, while the writer goes on, as a pass is.
TEST_F(ReadsWhileWritingTest, ASnapshotHoldsOneGenerationWhileTheWriterGoesOn) {
  std::set<long> generations;
  for (int reads = 0; generations.size() < 3; ++reads) {
    ASSERT_LT(reads, 100000) << "the writer never moved on";
    plat::RegistrySnapshot snapshot;
    ASSERT_EQ(snapshot.Status(), ERROR_SUCCESS);
    const long first = ReadGeneration(true);
    ASSERT_GT(first, 0) << "the location and its map from two writes";
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(ReadGeneration(true), first);
    generations.insert(first);
  }
}

// Passes and snapshots are one mechanism with two promises: a pass follows this process's own
// writes, a snapshot refuses them (and holds the other threads' until it ends), so that nothing
// ends its state early.
TEST_F(RegistryRootTest, ASnapshotRefusesTheWritesThatAPassFollows) {
  HKEY key = MakeKeyWithV(L"Both");
  auto read = [&] { return ReadV(key); };
  {
    plat::RegistryTransaction transaction;
    plat::RegistrySnapshot inside;
    EXPECT_EQ(inside.Status(), ERROR_NOT_SUPPORTED) << "a snapshot cannot begin inside a write";
  }
  plat::RegistryReadPass pass;
  EXPECT_EQ(read(), 1u);
  std::atomic<bool> written{false};
  std::thread other;
  {
    plat::RegistrySnapshot snapshot;
    ASSERT_EQ(snapshot.Status(), ERROR_SUCCESS);
    EXPECT_EQ(read(), 1u);
    EXPECT_EQ(PutDword(key, L"v", 2), ERROR_ACCESS_DENIED);
    HKEY made = nullptr;
    EXPECT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Both\\New", 0, nullptr, 0, KEY_WRITE, nullptr, &made, nullptr),
        ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(key, L"v"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Both"), ERROR_ACCESS_DENIED);
    {
      plat::RegistryTransaction transaction;
      EXPECT_EQ(transaction.Status(), ERROR_ACCESS_DENIED);
    }
    other = std::thread([&] {
      EXPECT_TRUE(SetDword(key, L"v", 3));
      written = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(written) << "another thread's write waits for the snapshot's end";
    EXPECT_EQ(read(), 1u);
  }
  other.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(read(), 3u) << "after the snapshot the pass follows this process's writes again";
  EXPECT_EQ(PutDword(key, L"v", 2), ERROR_SUCCESS);
  EXPECT_EQ(read(), 2u);
  RegCloseKey(key);
}

TEST_F(RegistryRootTest, APassSeesItsOwnProcessWrites) {
  HKEY key = MakeKeyWithV(L"Pass");
  auto read = [&] { return ReadV(key); };
  plat::RegistryReadPass outer;
  EXPECT_EQ(read(), 1u);
  ASSERT_TRUE(SetDword(key, L"v", 2));
  EXPECT_EQ(read(), 2u) << "a write ends the pass's view; the next read sees it";
  {
    plat::RegistryReadPass inner;
    std::thread other([&] { EXPECT_TRUE(SetDword(key, L"v", 3)); });
    other.join();
    EXPECT_EQ(read(), 3u) << "another thread's write too";
    plat::RegistryTransaction transaction;
    ASSERT_TRUE(SetDword(key, L"v", 4));
    EXPECT_EQ(read(), 4u) << "inside a transaction, its own writes";
    // A listing inside the transaction follows its writes.
    auto names = [&] {
      std::wstring all;
      for (DWORD i = 0;; ++i) {
        wchar_t name[8];
        DWORD length = 8;
        if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        all += std::wstring(name) + L" ";
      }
      return all;
    };
    EXPECT_EQ(names(), L"v ");
    ASSERT_TRUE(SetDword(key, L"w", 5));
    EXPECT_EQ(names(), L"v w ");
    ASSERT_EQ(RegDeleteValueW(key, L"v"), ERROR_SUCCESS);
    EXPECT_EQ(names(), L"w ");
    ASSERT_TRUE(SetDword(key, L"v", 4));
    EXPECT_EQ(names(), L"w v ");
    EXPECT_EQ(transaction.Commit(), ERROR_SUCCESS);
    EXPECT_EQ(names(), L"w v ");
  }
  EXPECT_EQ(read(), 4u);
  RegCloseKey(key);
}

TEST_F(RegistryRootTest, AClosedHandleStaysClosedWhenItsSlotIsReused) {
  HKEY first = nullptr, second = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"A", 0, nullptr, 0, KEY_WRITE, nullptr, &first, nullptr),
            ERROR_SUCCESS);
  ASSERT_TRUE(SetDword(first, L"v", 1));
  ASSERT_EQ(RegCloseKey(first), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"A", 0, KEY_READ, &second), ERROR_SUCCESS);
  EXPECT_NE(first, second);
  DWORD value = 0, size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(first, L"v", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(first), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExW(second, L"v", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(second), ERROR_SUCCESS);
}

}  // namespace
