// The stand-in updater's pictures: one radar frame, and the whole map set of a location (eight
// radar frames, the region map and their thumbnails), the work of a download of all maps.
#include <benchmark/benchmark.h>

#include "tests/support/system_time.h"
#include "tools/nbupdater/sources/demo_source.h"

namespace {

SYSTEMTIME Noon() { return nbtest::MakeSystemTime(2026, 3, 1, 12); }

nbupdater::PlaceInfo Place() {
  nbupdater::demo::CDemoSource source(1);
  return source.DefaultPlaces().front();
}

void BM_RadarFrame(benchmark::State& state) {
  nbupdater::demo::CDemoSource source(1);
  const nbupdater::PlaceInfo place = Place();
  const std::int64_t epoch = nbupdater::demo::ToEpoch(Noon());
  for (auto _ : state) benchmark::DoNotOptimize(source.RenderMap(place.maps[0], epoch).argb.data());
  state.counters["pixels/s"] = benchmark::Counter(place.maps[0].width * place.maps[0].height,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RadarFrame)->Unit(benchmark::kMillisecond);

// The home location: radar, region and world map.
void BM_LocationMaps(benchmark::State& state) {
  nbupdater::demo::CDemoSource source(1);
  const nbupdater::PlaceInfo place = Place();
  for (auto _ : state) {
    nbupdater::WeatherUpdate update;
    source.Weather(place, Noon(), nbupdater::kFetchMaps, -1, &update);
    benchmark::DoNotOptimize(update.maps.data());
  }
}
BENCHMARK(BM_LocationMaps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
