// The small parsers of registry texts: earthquake values, station lines, measurements, alert flag
// words, unit words, wind directions and date stamps. Each result must be in its documented range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "core/date_time.h"
#include "fuzz/fuzz_text.h"
#include "weatherdata/alert_flags.h"
#include "weatherdata/earthquake.h"
#include "weatherdata/geo_math.h"
#include "weatherdata/icao_station.h"
#include "weatherdata/measurement.h"
#include "weatherdata/units.h"

namespace {

// Aborting makes the fuzzer record the input as a crash, and unlike assert it also works in builds
// with NDEBUG.
void Check(bool condition) {
  if (!condition) std::abort();
}

void Earthquake(const wchar_t* text) {
  CEarthquake quake;
  const int fields = quake.Parse(text);
  Check(fields >= 0 && fields <= 12);
  Check(quake.region.GetLength() <= kMaxEarthquakeRegionChars);
  // A copy must agree on validity even when few or no fields were parsed.
  CEarthquake copy;
  copy.Assign(quake);
  Check(copy.IsInvalid() == quake.IsInvalid());
  (void)quake.IsSame(copy);
}

void Station(const wchar_t* text) {
  CICAOStation station;
  if (station.Parse(text)) {
    // The last elements must hold the terminators, after at most four and five characters.
    Check(station.code[4] == 0 && station.alternativeId[5] == 0);
    Check(std::isfinite(station.longitude) && std::isfinite(station.latitude) &&
          std::isfinite(station.elevation));
  }
  // Outside the branch on purpose: a station whose text was refused must still be copyable, with a
  // terminated code.
  CICAOStation copy(station);
  Check(std::wcscmp(copy.code, station.code) == 0);
}

void Measurement(const wchar_t* text) {
  // Runs for refused texts too, whatever value they left behind.
  CMeasurement m;
  if (m.Parse(text)) Check(m.IsValid() && std::isfinite(m.value) && m.unit == 0);
  (void)TruncateToInt(m.value);
}

void AlertFlags(const std::wstring& text) {
  DWORD flags = 0;
  const wchar_t* message = SplitAlertFlags(text.c_str(), &flags);
  // The message must point into the text itself; its end is allowed and means an empty message.
  // The length is taken with wcslen because the text may hold an embedded null.
  Check(message >= text.c_str() && message <= text.c_str() + std::wcslen(text.c_str()));
  for (int mask : {0, -1, 0x400000, 0x800000, 0x123}) (void)AlertMaskSelects(mask, flags);
}

void Units(const wchar_t* text) {
  const int distance = ParseDistanceUnit(text);
  Check(distance >= kMiles && distance <= kMillimetres);
  const int pressure = ConvertPressureUnitString(text);
  Check(pressure >= 0 && pressure <= 4);
  const int speed = ConvertSpeedUnitString(text);
  Check(speed >= 0 && speed <= 4);
  const int wind = ParseWindDirection(text);
  Check(wind >= -1 && wind <= 17);
  // The result of the parser is fed straight on, including -1; a full circle must not come out as
  // 360.
  Check(WindDirectionToDegrees(wind) >= -1 && WindDirectionToDegrees(wind) < 360);
}

// Only looks for crashes and bad memory access; the result is not checked.
void DateStamp(const wchar_t* text) {
  SYSTEMTIME t{};
  (void)ParseDateTime(text, &t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring text = fuzzing::WideText(data, size);
  Earthquake(text.c_str());
  Station(text.c_str());
  Measurement(text.c_str());
  AlertFlags(text);
  Units(text.c_str());
  DateStamp(text.c_str());
  return 0;
}
