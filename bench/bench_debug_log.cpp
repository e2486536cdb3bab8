// What a caller of Log pays: formatting into memory and queueing, with the writer draining.
#include <benchmark/benchmark.h>

#include <mutex>

#include "core/debug_log.h"
#include "core/nimbrel_options.h"
#include "tests/support/temp_folders.h"

namespace {

void PrepareOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Made before the log writer starts, so removed only after the writer has ended at exit.
    static const nbtest::TestDeviceRoot root("bench_debug_log");
    g_debugLog.SetPath(L"\\");
    g_debugLog.SetMaxSize(1u << 30);
  });
}

void BM_LogWhileOff(benchmark::State& state) {
  PrepareOnce();
  g_options.Debug = false;
  for (auto _ : state) Log(L"CheckIfUpdateRequired - %s %d", L"location", 42);
}
BENCHMARK(BM_LogWhileOff);

void BM_LogQueued(benchmark::State& state) {
  PrepareOnce();
  g_options.Debug = true;
  for (auto _ : state) Log(L"CheckIfUpdateRequired - %s %d", L"location", 42);
  if (state.thread_index() == 0) {
    g_debugLog.Flush(10000);
    state.counters["dropped"] = static_cast<double>(g_debugLog.GetDroppedCount());
  }
}
BENCHMARK(BM_LogQueued)->Threads(1)->Threads(3);

}  // namespace

BENCHMARK_MAIN();
