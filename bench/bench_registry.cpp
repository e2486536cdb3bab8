// Reading settings through the registry helpers: 200 keys of 100 values (half DWORDs, half
// texts), all 20,000 read once per iteration, each read opening and closing its key.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/registry_access.h"
#include "platform/registry/registry.h"
#include "tests/support/temp_folders.h"

namespace {

constexpr int kKeys = 200;
constexpr int kValuesPerKey = 100;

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

// Arg 0: nothing is written between passes, so reads after the first come from this
// process's caches. Arg 1: a write before each pass (as after an update), so every read goes
// to the store.
void BM_ReadAllValues(benchmark::State& state) {
  Store store;
  const bool writeBetween = state.range(0) != 0;
  std::int64_t failures = 0;
  DWORD tick = 0;
  for (auto _ : state) {
    if (writeBetween) {
      state.PauseTiming();
      RegCreateWriteDword(L"SOFTWARE\\QORV\\Nimbrel", L"Tick", ++tick);
      state.ResumeTiming();
    }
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
BENCHMARK(BM_ReadAllValues)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
