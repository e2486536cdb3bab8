// Text hot paths: string copies (shared blocks), formatting, scanning, path resolution.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/shared_string.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/device_root.h"
#include "platform/sys/wformat.h"
#include "tests/support/temp_folders.h"

// Each iteration makes a copy and destroys it, while s stays alive throughout. Handing the buffer
// to DoNotOptimize keeps the compiler from dropping the unused copy.
static void BM_SharedStringCopy(benchmark::State& state) {
  CSharedString s(L"Seattle, Washington, United States");
  for (auto _ : state) {
    CSharedString copy(s);
    benchmark::DoNotOptimize(copy.GetBuffer());
  }
}
BENCHMARK(BM_SharedStringCopy);

static void BM_SharedStringAppend(benchmark::State& state) {
  for (auto _ : state) {
    // The string is made anew each time; appending to one kept string would make it longer, and
    // slower to extend, with every iteration. The result is "LocationForecast003".
    CSharedString s(L"Location");
    s.Append(L"Forecast", -1);
    s.Append(L"003", -1);
    benchmark::DoNotOptimize(s.GetBuffer());
  }
}
BENCHMARK(BM_SharedStringAppend);

static void BM_FormatLogLine(benchmark::State& state) {
  wchar_t buf[2048];
  for (auto _ : state) {
    // The size is counted in characters, not bytes. Here %s takes a wide string, as in the Windows
    // wide functions, where standard C would want %ls. The line begins "0x00001234:0x0000ABCD
    // 2024/12/31 23:59:58".
    int n = plat::Format(buf, 2048, L"0x%08X:0x%08X %04d/%02d/%02d %02d:%02d:%02d: %s\n", 0x1234u, 0xABCDu,
                         2024, 12, 31, 23, 59, 58, L"Reloading location 3 after update");
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_FormatLogLine);

static void BM_FormatFloats(benchmark::State& state) {
  wchar_t buf[256];
  for (auto _ : state) {
    // Covers a width with rounding, the default six decimals (-9999.990000), a fixed two decimals
    // and the shortest form.
    int n = plat::Format(buf, 256, L"%3.1f|%f|%.2f|%g", 21.55, -9999.99, 1013.25, 0.000123);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_FormatFloats);

static void BM_ScanDateTime(benchmark::State& state) {
  // These are only targets for the scan; nothing reads them afterwards, so they need no starting
  // values.
  int y, mo, d, h, mi, s;
  for (auto _ : state) {
    int n = plat::ScanW(L"2024/12/31 23:59:58", L"%d/%d/%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ScanDateTime);

// The path asked for differs in case from the one on disk in the folders and in the file name:
// "150.png" against "150.PNG". The 200 files give the last step a well-filled folder to search.
static void BM_ResolveCaseInsensitive(benchmark::State& state) {
  const auto root = nbtest::MakeTempFolder("bench_text");
  std::filesystem::create_directories(root / "Program Files/QORV/Nimbrel/cache");
  // Creates empty files 0.PNG to 199.PNG. Each stream is a temporary, so the file is closed before
  // the next is opened.
  for (int i = 0; i < 200; ++i)
    std::ofstream(root / ("Program Files/QORV/Nimbrel/cache/" + std::to_string(i) + ".PNG"));
  plat::SetDeviceRoot(root);
  for (auto _ : state) {
    auto p = plat::DevicePathToHost(L"\\program files\\qorv\\nimbrel\\cache\\150.png");
    benchmark::DoNotOptimize(p);
  }
  // The root is unset before its folder is removed, so it never names a deleted folder.
  plat::SetDeviceRoot({});
  nbtest::RemoveFolder(root);
}
BENCHMARK(BM_ResolveCaseInsensitive);

BENCHMARK_MAIN();
