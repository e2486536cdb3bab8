// The METAR and TAF scans: header skip, sky and weather groups, precipitation codes. Every scan
// must move forward, stay inside the text and end.
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "fuzz/fuzz_text.h"
#include "weatherdata/metar_codes.h"

namespace {

template <class Next>
void Scan(const std::wstring& report, int start, Next next) {
  const int length = static_cast<int>(std::wcslen(report.c_str()));
  int position = start;
  for (int found = 0; found <= length + 1; ++found) {
    const int before = position;
    MetarGroup group;
    if (!next(report.c_str(), &position, &group)) return;
    if (position <= before || position > length) std::abort();
    if (group.code[7] != 0) std::abort();
  }
  std::abort();  // more groups than characters: the scan does not end
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring report = fuzzing::WideText(data, size);
  const int length = static_cast<int>(std::wcslen(report.c_str()));
  const int body = MetarBodyStart(report.c_str());
  if (body < 0 || body > length) std::abort();
  for (bool alternative : {false, true}) {
    Scan(report, body,
         [&](const wchar_t* r, int* p, MetarGroup* g) { return NextSkyGroup(r, p, alternative, g); });
    Scan(report, body,
         [&](const wchar_t* r, int* p, MetarGroup* g) { return NextWeatherGroup(r, p, alternative, g); });
    MetarGroup group;
    MatchPrecipitation(report.c_str(), alternative, &group);
    if (group.code[7] != 0) std::abort();
  }
  return 0;
}
