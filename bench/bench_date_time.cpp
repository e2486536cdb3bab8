// Cost of the date calls that views make per row and per paint.
#include <benchmark/benchmark.h>

#include "core/date_time.h"
#include "platform/sys/locale.h"
#include "platform/sys/system_time.h"
#include "tests/support/system_time.h"

namespace {

// Times date formatting, zone conversion, parsing and hour differences on one fixed summer moment.
// The benchmarks that need a time zone set it before their loop and reset it afterwards, so the
// setting does not carry over to the next one.
SYSTEMTIME Sample() { return nbtest::MakeSystemTime(2009, 7, 14, 18, 5); }

void BM_FormatUtcDateTime(benchmark::State& state) {
  plat::SetTimeZoneForTesting("Europe/London");
  const SYSTEMTIME t = Sample();
  wchar_t out[64];
  for (auto _ : state)
    benchmark::DoNotOptimize(FormatUtcDateTime(&t, out, 64, static_cast<int>(state.range(0))));
  plat::ResetTimeZoneForTesting();
}
BENCHMARK(BM_FormatUtcDateTime)->Arg(0)->Arg(10);

void BM_UtcToLocal(benchmark::State& state) {
  plat::SetTimeZoneForTesting("America/New_York");
  SYSTEMTIME t = Sample();
  for (auto _ : state) {
    // The way back keeps t from moving by the zone offset at every iteration; one iteration is
    // thus two conversions.
    UtcToLocal(&t);
    LocalToUtc(&t);
    benchmark::DoNotOptimize(t);
  }
  plat::ResetTimeZoneForTesting();
}
BENCHMARK(BM_UtcToLocal);

void BM_ParseDateTime(benchmark::State& state) {
  SYSTEMTIME t{};
  for (auto _ : state) benchmark::DoNotOptimize(ParseDateTime(L"2009/7/14 6:05:00", &t));
}
BENCHMARK(BM_ParseDateTime);

void BM_HoursBetween(benchmark::State& state) {
  const SYSTEMTIME a = Sample();
  SYSTEMTIME b = Sample();
  // From 14 July 2008 to 14 July 2009 is 365 days, or 8760 hours.
  b.wYear = 2008;
  for (auto _ : state) benchmark::DoNotOptimize(HoursBetween(&a, &b));
}
BENCHMARK(BM_HoursBetween);

}  // namespace

BENCHMARK_MAIN();
