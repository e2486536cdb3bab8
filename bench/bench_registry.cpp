// Reading settings through the registry helpers: 200 keys of 100 values (half DWORDs, half
// texts), all 20,000 read once per iteration, each read opening and closing its key. Beside them,
// the same 20,000 values read from the store file with SQLite alone, one statement each: the
// floor that the registry layer is measured against.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/registry_access.h"
#include "platform/registry/names.h"
#include "platform/registry/registry.h"
#include "platform/sys/device_root.h"

namespace {

constexpr int kKeys = 200;
constexpr int kValuesPerKey = 100;
const wchar_t* const kTickKey = L"SOFTWARE\\QORV\\Nimbrel";

struct Store {
  std::filesystem::path root;
  std::vector<std::wstring> keys;
  std::vector<std::wstring> names;

  Store() {
    root = std::filesystem::temp_directory_path() /
           ("nb_bench_registry_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root);
    plat::SetDeviceRoot(root);
    for (int v = 0; v < kValuesPerKey; ++v)
      names.push_back((v % 2 ? L"Text" : L"Number") + std::to_wstring(v));
    plat::RegistryTransaction fill;
    for (int k = 0; k < kKeys; ++k) {
      keys.push_back(L"SOFTWARE\\QORV\\Nimbrel\\Locations\\Location" + std::to_wstring(k));
      for (int v = 0; v < kValuesPerKey; ++v) {
        if (v % 2) {
          RegCreateWriteString(keys.back().c_str(), names[v].c_str(), L"12.5|-3.25|Partly cloudy|1013.2");
        } else {
          RegCreateWriteDword(keys.back().c_str(), names[v].c_str(), static_cast<DWORD>(k * v));
        }
      }
    }
    fill.Commit();
  }
  ~Store() {
    plat::CloseRegistryStore();
    std::filesystem::remove_all(root);
  }
};

enum Pass { kWarm = 0, kAfterWrite = 1, kFresh = 2 };

// What comes before a pass: nothing (reads after the first come from this process's caches), a
// write by this process (as after an update: every cache is void), or a closed store (as in a
// process that has just started: no connection, no cache).
void BeforePass(benchmark::State& state, Pass pass, DWORD* tick) {
  if (pass == kWarm) return;
  state.PauseTiming();
  if (pass == kAfterWrite) RegCreateWriteDword(kTickKey, L"Tick", ++*tick);
  if (pass == kFresh) plat::CloseRegistryStore();
  state.ResumeTiming();
}

void BM_ReadAllValues(benchmark::State& state) {
  Store store;
  const auto pass = static_cast<Pass>(state.range(0));
  std::int64_t failures = 0;
  DWORD tick = 0;
  for (auto _ : state) {
    BeforePass(state, pass, &tick);
    for (const std::wstring& key : store.keys) {
      for (int v = 0; v < kValuesPerKey; ++v) {
        if (v % 2) {
          wchar_t* text = nullptr;
          if (!RegReadString(HKEY_CURRENT_USER, key.c_str(), store.names[v].c_str(), &text)) ++failures;
          delete[] text;
        } else {
          DWORD value = 0;
          if (!RegReadDword(HKEY_CURRENT_USER, key.c_str(), store.names[v].c_str(), &value)) ++failures;
          benchmark::DoNotOptimize(value);
        }
      }
    }
  }
  if (failures) state.SkipWithError("a value did not read");
  state.SetItemsProcessed(state.iterations() * kKeys * kValuesPerKey);
}
BENCHMARK(BM_ReadAllValues)->Arg(kWarm)->Arg(kAfterWrite)->Arg(kFresh)->Unit(benchmark::kMillisecond);

// The reference: a connection of its own to the same file, the key ids looked up beforehand, and
// one prepared point query per value, its text taken as bytes. Arg 0: each statement in a
// transaction of its own; arg 1: all of them inside one read transaction. A write through the
// registry comes before each pass, so the page cache is as cold as the registry layer's.
void BM_RawSqlitePointReads(benchmark::State& state) {
  Store store;
  const bool oneTransaction = state.range(0) != 0;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((store.root / "registry.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK) {
    state.SkipWithError("cannot open the store");
    return;
  }
  sqlite3_busy_timeout(db, 10000);
  std::vector<std::int64_t> ids;
  sqlite3_stmt* child = nullptr;
  sqlite3_prepare_v2(db, "SELECT id FROM keys WHERE parent=?1 AND fold=?2", -1, &child, nullptr);
  for (const std::wstring& key : store.keys) {
    std::int64_t id = 1;
    std::vector<std::wstring> parts;
    plat::reg::SplitKeyPath(key, &parts);
    for (const std::wstring& part : parts) {
      const std::string fold = plat::reg::FoldName(part);
      sqlite3_bind_int64(child, 1, id);
      sqlite3_bind_text(child, 2, fold.data(), static_cast<int>(fold.size()), SQLITE_TRANSIENT);
      id = sqlite3_step(child) == SQLITE_ROW ? sqlite3_column_int64(child, 0) : -1;
      sqlite3_reset(child);
    }
    ids.push_back(id);
  }
  sqlite3_finalize(child);
  std::vector<std::string> folds;
  for (const std::wstring& name : store.names) folds.push_back(plat::reg::FoldName(name));
  sqlite3_stmt* get = nullptr;
  sqlite3_prepare_v2(db, "SELECT type,data FROM vals WHERE key=?1 AND fold=?2", -1, &get, nullptr);
  std::int64_t failures = 0;
  DWORD tick = 0;
  for (auto _ : state) {
    BeforePass(state, kAfterWrite, &tick);
    if (oneTransaction) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (size_t k = 0; k < ids.size(); ++k) {
      for (size_t v = 0; v < folds.size(); ++v) {
        sqlite3_bind_int64(get, 1, ids[k]);
        sqlite3_bind_text(get, 2, folds[v].data(), static_cast<int>(folds[v].size()), SQLITE_STATIC);
        if (sqlite3_step(get) != SQLITE_ROW) {
          ++failures;
        } else if (sqlite3_column_int(get, 0) == REG_SZ) {
          benchmark::DoNotOptimize(sqlite3_column_text(get, 1));
          benchmark::DoNotOptimize(sqlite3_column_bytes(get, 1));
        } else {
          benchmark::DoNotOptimize(sqlite3_column_int64(get, 1));
        }
        sqlite3_reset(get);
      }
    }
    if (oneTransaction) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(get);
  sqlite3_close(db);
  if (failures) state.SkipWithError("a value did not read");
  state.SetItemsProcessed(state.iterations() * kKeys * kValuesPerKey);
}
BENCHMARK(BM_RawSqlitePointReads)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
