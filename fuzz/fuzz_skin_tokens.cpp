// Skin text tokens, numeric values and conditions on whatever the fuzzer makes, against a
// location built in memory whose values the fuzzer also sets (not finite ones among them).
//
// Input: one flags byte (bits 0-2 the record: the current conditions, today's forecast, the
// next hour, this month's climate, a record of fuzzed values, none; bit 3 the day flag; bit 4 the
// forecast flag), eight doubles for the fuzzed record's temperature, high, low, wind, gust,
// pressure (each invalid when not finite, as loaded), rain days and sunshine (as they stand),
// then the text (fuzz_text.h).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

#include "core/nimbrel_options.h"
#include "fuzz/fuzz_text.h"
#include "platform/sys/device_root.h"
#include "skin/skin_condition.h"
#include "skin/skin_kinds.h"
#include "skin/skin_layout.h"
#include "skin/skin_object.h"
#include "skin/skin_object_factory.h"
#include "skin/skin_tokens.h"
#include "tests/support/location_builder.h"
#include "tests/support/system_time.h"

namespace {

using nbtest::MakeSystemTime;
using nbtest::RecordBuilder;

struct World {
  World() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    folder = base / ("nb_fuzz_skin_tokens_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    plat::SetDeviceRoot(folder);
    g_dpiX = g_dpiY = 96;
    const SYSTEMTIME now = MakeSystemTime(2026, 7, 14, 9, 20);
    location = nbtest::LocationBuilder(L"FUZZ")
                   .Name(L"Fuzzville", L"Nowhere")
                   .Position(51.5, 0.1, 1.0f)
                   .TimeZone(L"Fuzz Standard Time", 1)
                   .Station(L"FZZZ", L"Fuzz",
                            RecordBuilder::Observation(now).Temperature(20).Metar(L"FZZZ 1").Build())
                   .Forecast(RecordBuilder::Day(2026, 7, 14).HighLow(25, 14).Build())
                   .Forecast(RecordBuilder::Hourly(MakeSystemTime(2026, 7, 14, 12)).Temperature(22).Build())
                   .Historical(RecordBuilder::Month(7).HighLow(23, 13).Build())
                   .Map(L"http://radar.example.invalid/fuzz.jpg")
                   .Build(&now);
    layout.m_loadWidth = 240;
    layout.m_loadHeight = 320;
    object = CreateSkinObject(kSkinKindText, &layout, 3, false);
  }
  ~World() {
    object.reset();
    location.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::filesystem::path folder;
  std::unique_ptr<CWeatherForecast> location;
  CSkinLayout layout{nullptr, 0, nullptr};
  std::unique_ptr<CSkinObject> object;
};

World& TheWorld() {
  static World world;
  return world;
}

CWeatherRecord* Pick(World& w, int which, CWeatherRecord* fuzzed) {
  CWeatherForecast& l = *w.location;
  switch (which) {
    case 0:
      return l.GetActiveCurrentRecord();
    case 1:
      return l.forecast.At(0);
    case 2:
      return l.forecast.At(1);
    case 3:
      return l.historical.At(0);
    case 4:
      return fuzzed;
    default:
      return nullptr;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = TheWorld();
  fuzzing::Bytes in(data, size);
  const std::uint8_t flags = in.Byte();
  CWeatherRecord fuzzed = RecordBuilder::Hourly(MakeSystemTime(2026, 7, 14, 15)).Build();
  // Measurements as the loaders leave them: a finite number, or invalid.
  for (CMeasurement* m :
       {&fuzzed.temperature, &fuzzed.high, &fuzzed.low, &fuzzed.wind, &fuzzed.gust, &fuzzed.pressure})
    m->Set(in.Value<double>(), m->unit);
  fuzzed.rainDays = static_cast<float>(in.Value<double>());
  fuzzed.sunshineHours = static_cast<float>(in.Value<double>());
  fuzzed.valid = true;
  const std::size_t used = 1 + 8 * sizeof(double);
  const std::wstring text = size > used ? fuzzing::WideText(data + used, size - used) : std::wstring();

  CWeatherRecord* record = Pick(w, flags & 7, &fuzzed);
  const CSharedString out = ExpandSkinTokens(w.object.get(), text.c_str(), w.location.get(), record,
                                             (flags & 8) != 0, (flags & 16) != 0);
  if (out.GetLength() < 0) __builtin_trap();
  volatile float value = CSkinObject::GetTokenValue(w.object.get(), text.c_str(), w.location.get(), record);
  (void)value;
  SkinConditionInputs inputs;
  inputs.object = w.object.get();
  inputs.location = w.location.get();
  inputs.record = record;
  const SYSTEMTIME shown = MakeSystemTime(2026, 7, 14, 10, 20);
  inputs.shownTime = &shown;
  volatile bool holds = EvaluateSkinCondition(text.c_str(), inputs);
  (void)holds;
  return 0;
}
