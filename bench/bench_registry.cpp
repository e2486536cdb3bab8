// Reading settings through the registry helpers: 200 keys of 100 values (half DWORDs, half
// texts), all 20,000 read once per iteration, each read opening and closing its key. Beside them,
// the same 20,000 values read from the store file with SQLite alone, one statement each: the
// floor that the registry layer is measured against.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/registry_access.h"
#include "platform/registry/names.h"
#include "platform/registry/registry.h"
#include "platform/sys/utf.h"
#include "platform/testing/raw_registry_store.h"
#include "tests/support/temp_folders.h"

namespace {

constexpr int kKeys = 200;
constexpr int kValuesPerKey = 100;
const wchar_t* const kTickKey = L"SOFTWARE\\QORV\\Nimbrel";

struct Store {
  nbtest::TestDeviceRoot root{"bench_registry"};
  std::vector<std::wstring> keys;
  std::vector<std::wstring> names;

  Store() {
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
  plat::test_os::RawRegistryStore raw;
  if (!raw.IsOpen()) {
    state.SkipWithError("cannot open the store");
    return;
  }
  std::vector<long long> ids;
  for (const std::wstring& key : store.keys) ids.push_back(raw.KeyId(plat::WideToUtf8(key)));
  std::vector<std::string> folds;
  for (const std::wstring& name : store.names) folds.push_back(plat::reg::FoldName(name));
  std::int64_t failures = 0;
  DWORD tick = 0;
  for (auto _ : state) {
    BeforePass(state, kAfterWrite, &tick);
    if (oneTransaction) raw.Run("BEGIN");
    for (long long id : ids) {
      for (const std::string& fold : folds) {
        const long long read = raw.PointRead(id, fold);
        if (read < 0) ++failures;
        benchmark::DoNotOptimize(read);
      }
    }
    if (oneTransaction) raw.Run("COMMIT");
  }
  if (failures) state.SkipWithError("a value did not read");
  state.SetItemsProcessed(state.iterations() * kKeys * kValuesPerKey);
}
BENCHMARK(BM_RawSqlitePointReads)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
