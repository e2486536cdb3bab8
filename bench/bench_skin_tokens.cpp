// Skin text tokens: expanding a 200-token text (the tokens of a full page: current conditions,
// times and dates, sun and moon, the forecast's high and low, the month's climate) against a
// location built in memory, with the English language library; and the numeric value and
// condition of a gauge. Target: a 200-token text in under 200 us.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/language.h"
#include "core/nb_paths.h"
#include "core/update_options.h"
#include "platform/sys/system_time.h"
#include "skin/skin_condition.h"
#include "skin/skin_kinds.h"
#include "skin/skin_layout.h"
#include "skin/skin_object.h"
#include "skin/skin_object_factory.h"
#include "skin/skin_record_usable.h"
#include "skin/skin_tokens.h"
#include "tests/support/location_builder.h"
#include "tests/support/system_time.h"
#include "tests/support/temp_folders.h"

namespace {

using nbtest::LocationBuilder;
using nbtest::MakeSystemTime;
using nbtest::RecordBuilder;

// Forty names, stored without the # marks that the constructor puts around them.
const wchar_t* const kPageTokens[] = {
    L"CITY",
    L"CITYCOUNTRY",
    L"TEXT",
    L"TEMP",
    L"S-DEG",
    L"FEELSLIKE",
    L"HUMIDITY",
    L"DEWPOINT",
    L"WINDDIR-TEXT",
    L"WINDSPEEDUNITS",
    L"WINDGUSTSPEEDUNITS",
    L"BAROMETER",
    L"S-PRESSURE",
    L"BAROMETER-TEXT",
    L"VISIBILITY",
    L"S-DIST",
    L"METARSTATIONNAME",
    L"TIME-METAR",
    L"HIGH",
    L"LOW",
    L"HIGHLOW",
    L"HISTORICALHIGH",
    L"TIME",
    L"TIME-LOCAL",
    L"DATE-LONG",
    L"DATE-DAYOFWEEK-STRING",
    L"DAY",
    L"SUNRISE",
    L"SUNSET",
    L"SUNHOURS",
    L"MOON-TEXT",
    L"MOON-PERCENT",
    L"UPDATE-TIME",
    L"TIMEZONEABB",
    L"UV",
    L"RAIN",
    L"WINDDIR-NUMBER",
    L"S-SPEED",
    L"CITYCODE",
    L"T-|",
};
// Five times the length of kPageTokens, so each token occurs equally often in the text.
constexpr int kTokensPerText = 200;

// Keeps one location, one text object and one prepared text, so that the benchmarks measure only
// expansion or evaluation. Like the clock, the update options and paths it sets are global to the
// process.
class TokenBench {
 public:
  TokenBench() : root_("bench_skin_tokens") {
    // Fixed on the day of the first forecast record and 15 minutes after the observation, so
    // tokens that depend on the time give the same text in every iteration.
    plat::SetClockForTesting(MakeSystemTime(2026, 7, 14, 9, 35));
    const std::filesystem::path install = root_.path() / "program files" / "qorv" / "nimbrel";
    std::filesystem::create_directories(install);
    std::error_code ec;
    // The error_code overload reports a failed copy in ec instead of throwing.
    std::filesystem::copy_file(NB_LANGUAGE_LIBRARY_ENU, install / "NB_ENU.dll",
                               std::filesystem::copy_options::overwrite_existing, ec);
    g_paths.Load();
    FreeLanguageModule();
    g_updateOptions.Other.UpdateRate = 60;
    g_updateOptions.Cellular.UpdateRate = 60;
    g_updateOptions.ExpireCurrentConditions = 240;

    const SYSTEMTIME observed = MakeSystemTime(2026, 7, 14, 9, 20);
    location_ =
        LocationBuilder(L"GBTST")
            .Name(L"Testville", L"United Kingdom")
            .Position(51.5, 0.12, 1.0f)
            .TimeZone(L"British Summer Time", 85)
            .Station(L"EGLL", L"Heathrow",
                     RecordBuilder::Observation(observed)
                         .Temperature(21.4)
                         .DewPoint(12)
                         .Wind(18, 9)
                         .Gust(35)
                         .Pressure(1016, 1013)
                         .Visibility(10)
                         .Condition(11)
                         .Uv(5)
                         .Build())
            .Forecast(RecordBuilder::Day(2026, 7, 14).HighLow(25, 14).Rain(20, 1).Condition(22).Build())
            .Forecast(RecordBuilder::Day(2026, 7, 15).HighLow(27, 15).Condition(24).Build())
            .Historical(RecordBuilder::Month(7).HighLow(23, 13).Build())
            .Stamps(MakeSystemTime(2026, 7, 14, 9, 25))
            .Build();
    // The object is created with the address of layout_, so the layout has to outlive it.
    object_ = CreateSkinObject(kSkinKindText, &layout_, 1, false);
    // Builds "#CITY# #CITYCOUNTRY# " and so on. The index wraps after 40 names, so i = 40 adds
    // CITY again. This is done once here, so string building does not count in the results.
    for (int i = 0; i < kTokensPerText; ++i)
      text_ += L"#" + std::wstring(kPageTokens[i % (sizeof kPageTokens / sizeof kPageTokens[0])]) + L"# ";
  }
  // The object goes first, while the language module and the layout are both still there. The
  // clock is given back last.
  ~TokenBench() {
    object_.reset();
    FreeLanguageModule();
    plat::ResetClockForTesting();
  }

  bool Fresh() { return IsCurrentConditionsFresh(location_.get()); }
  // Looks up the record for 14 July, which the constructor added with a high of 25 and a low of
  // 14, and expands the shared text against it. The lookup is part of the measured time. The last
  // argument is true here and false in Expand().
  CSharedString ExpandDay() {
    const SYSTEMTIME today = MakeSystemTime(2026, 7, 14);
    return ExpandSkinTokens(object_.get(), text_.c_str(), location_.get(),
                            location_->forecast.FindFirstForDate(&today), true, true);
  }
  // Expands the text against the active station's observation instead of a forecast day.
  CSharedString Expand() {
    return ExpandSkinTokens(object_.get(), text_.c_str(), location_.get(),
                            location_->GetActiveCurrentRecord(), true, false);
  }
  // Evaluates one expression to a number, with the same object, location and record that Expand()
  // uses.
  float Value(const wchar_t* expression) {
    return CSkinObject::GetTokenValue(object_.get(), expression, location_.get(),
                                      location_->GetActiveCurrentRecord());
  }
  // Fills the inputs anew on each call, so that small cost is part of the comparison's time.
  bool Condition(const wchar_t* condition) {
    SkinConditionInputs in;
    in.object = object_.get();
    in.location = location_.get();
    in.record = location_->GetActiveCurrentRecord();
    return EvaluateSkinCondition(condition, in);
  }

 private:
  // Comes first so that the folder outlives the members declared after it.
  nbtest::TestDeviceRoot root_;
  std::unique_ptr<CWeatherForecast> location_;
  CSkinLayout layout_{nullptr, 0, nullptr};
  // Declared after layout_, so even without the explicit reset it would be destroyed before the
  // layout it refers to.
  std::unique_ptr<CSkinObject> object_;
  std::wstring text_;
};

TokenBench& Bench() {
  static TokenBench bench;
  return bench;
}

void BM_Expand200Tokens(benchmark::State& state) {
  TokenBench& bench = Bench();
  size_t chars = 0;
  for (auto _ : state) {
    // The result is created and released within the iteration, so its allocation and release are
    // timed too.
    const CSharedString out = bench.Expand();
    // Only the last length is kept. A changed "chars" counter between runs shows that the tokens
    // expanded to a different text, and that the times are not directly comparable.
    chars = static_cast<size_t>(out.GetLength());
    benchmark::DoNotOptimize(out.GetBuffer());
  }
  state.counters["chars"] = static_cast<double>(chars);
  // The total number of tokens, which kIsRate divides by the elapsed time: at 200 microseconds per
  // text this reports one million tokens per second.
  state.counters["tokens"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTokensPerText,
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Expand200Tokens)->Unit(benchmark::kMicrosecond);

// The same text against today's forecast: no freshness test of the current conditions.
void BM_Expand200TokensForecastDay(benchmark::State& state) {
  TokenBench& bench = Bench();
  // The returned string is a temporary that lives to the end of the full expression, so the buffer
  // pointer is still valid inside DoNotOptimize.
  for (auto _ : state) benchmark::DoNotOptimize(bench.ExpandDay().GetBuffer());
}
BENCHMARK(BM_Expand200TokensForecastDay)->Unit(benchmark::kMicrosecond);

// What the usability of the current conditions costs once per expansion: the age state reads the
// connection state and the home location from the registry.
void BM_CurrentConditionsFreshness(benchmark::State& state) {
  TokenBench& bench = Bench();
  for (auto _ : state) benchmark::DoNotOptimize(bench.Fresh());
}
BENCHMARK(BM_CurrentConditionsFreshness)->Unit(benchmark::kMicrosecond);

void BM_GaugeValue(benchmark::State& state) {
  TokenBench& bench = Bench();
  // The expression is passed bare, without the # marks that delimit tokens in a text.
  for (auto _ : state) benchmark::DoNotOptimize(bench.Value(L"ROTATE-WINDDIR-NUMBER"));
}
BENCHMARK(BM_GaugeValue);

void BM_Comparison(benchmark::State& state) {
  TokenBench& bench = Bench();
  // The location has a July high of 23 and an observed temperature of 21.4, so both sides of the
  // comparison have a value to look up.
  for (auto _ : state) benchmark::DoNotOptimize(bench.Condition(L"HISTORICALHIGH < TEMP"));
}
BENCHMARK(BM_Comparison);

}  // namespace
BENCHMARK_MAIN();
